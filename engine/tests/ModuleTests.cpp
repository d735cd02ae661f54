/*
 * Runs single synth modules through the module rig, with no voice or kernel around them, and
 * compares their output with known numbers. Each module has a helper that builds its chunk words
 * and most have a small rig that sends the chunk, configures the module, and connects inputs and
 * outputs, in that order. A test then changes input values between calls of Process, each of which
 * renders 32 samples or one control value. State such as phases, smoothing and table positions
 * carries over from block to block, so tests that compare settings use a new rig for each.
 */
#include "ModuleRig.h"

#include <Common/SynthModules/CAmbientNoise.h>
#include <Common/SynthModules/CEnvelope.h>
#include <Common/SynthModules/CFilter.h>
#include <Common/SynthModules/CLfo.h>
#include <Common/SynthModules/FilterLoops.h>
#include <Common/SynthModules/CSequencer.h>
#include <Common/Parameters/ParamMath.h>
#include <Common/SynthModules/CVca.h>
#include <Common/SynthModules/LfoWaveTables.h>
#include <Generated/NoiseTables.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// Zero is not subnormal, so an output that has ended at exact zero passes.
bool IsSubnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}

// ---------------------------------------------------------------------------------------------
// Envelope

std::vector<std::int16_t> EnvelopeWords(std::int16_t attack, std::int16_t decay, std::int16_t sustain,
                                        std::int16_t release, int polarity = 0)
{
    std::vector<std::int16_t> words(19, 0); // words 3 ... 21
    // Indices are written as n - 3 so that n is the word's number in the chunk; element 0 is word
    // 3.
    words[8 - 3] = attack;
    words[10 - 3] = decay;
    words[11 - 3] = release;
    words[15 - 3] = sustain;
    words[21 - 3] = std::int16_t(polarity);
    return words;
}

// An envelope with a gate on input 0 and its output in use. The gate pointer stays good when more
// inputs are added, because the rig holds each buffer by its own allocation.
struct EnvelopeRig : ModuleRig<CEnvelope, EnvelopeParameters>
{
    explicit EnvelopeRig(std::vector<std::int16_t> words) : ModuleRig(kKindEnvelope, 6)
    {
        // The chunk fills the record that Configure reads, so it has to come first.
        Chunk(EnvelopePresetChunk, std::move(words));
        Configure();
        gate = &AddTrigger(0, kTriggerAttack);
        Connect(0);
    }
    // Sets the gate for one block and returns the value after it. A caller passes kTriggerAttack
    // for one block and kTriggerHeld afterwards, or the attack would start again.
    float Step(int trigger)
    {
        gate->value.i = trigger;
        Process();
        return Value(0);
    }
    AnalogBuffer* gate;
};

TEST(Envelope, AttackTimesBelowOneMillisecondAreRaisedToOne)
{
    // Attack word 0 maps to 0.79 ms; the effective time is 1 ms = 44.1 samples.
    EnvelopeRig rig(EnvelopeWords(0, 8000, 8000, 8000));
    EXPECT_FLOAT_EQ(rig.record.attackMs, 0.79f);
    std::vector<float> curve;
    curve.push_back(rig.Step(kTriggerAttack));
    for (int b = 0; b < 3; ++b)
        curve.push_back(rig.Step(kTriggerHeld));
    // The output is the value at the start of the block, so the attack block itself still gives 0.
    EXPECT_EQ(curve[0], 0.0f);
    // The curve aims at 1.1111 and reaches 1 after one attack time, since 1.1111 * (1 - 0.1) = 1.
    // After 32 of 44.1 samples it is at about 0.902.
    EXPECT_NEAR(curve[1], 1.111111f * (1.0f - std::pow(0.1f, 32.0f / 44.1f)), 1e-3f);
    EXPECT_EQ(curve[2], 1.0f); // reached in the third block
    EXPECT_EQ(rig.Module().Stage(), CEnvelope::kDecay);

    // A longer attack at 1 ms exactly, and an attack shortened to nothing by input 2, measure the same.
    for (int variant = 0; variant < 2; ++variant)
    {
        EnvelopeRig other(EnvelopeWords(variant == 0 ? 0 : 1500, 8000, 8000, 8000));
        // At full value this input takes the longer attack of variant 1 below the 1 ms floor,
        // which then decides the time.
        if (variant == 1)
            other.AddControl(2, 1.0f);
        std::vector<float> measured;
        measured.push_back(other.Step(kTriggerAttack));
        for (int b = 0; b < 3; ++b)
            measured.push_back(other.Step(kTriggerHeld));
        EXPECT_EQ(measured, curve) << variant;
    }
}

TEST(Envelope, SustainNeverReachesOneAndReleaseEndsAtExactZero)
{
    EnvelopeRig rig(EnvelopeWords(0, 0, 16384, 8192));
    // The largest sustain word still maps below 1.
    EXPECT_NEAR(rig.record.sustain, 0.98253f, 1e-6f);
    rig.Step(kTriggerAttack);
    // 200 blocks are 6400 samples, enough for the shortest attack and decay to finish.
    for (int b = 0; b < 200; ++b)
        rig.Step(kTriggerHeld);
    EXPECT_EQ(rig.Module().Stage(), CEnvelope::kSustain);
    EXPECT_FLOAT_EQ(rig.Value(0), 0.98253f);

    // Release: c falls by 0.1 per release time; at c <= 0.0001 the output is exactly 0, idle.
    const float releaseSamples = rig.record.releaseMs * 44.1f * std::fabs(1.0f + 0.0f);
    // From 1 down to 0.0001 are four factors of 0.1, hence four release times, counted in blocks
    // of 32 samples.
    const int expectedBlocks = int(std::ceil(4.0f * releaseSamples / 32.0f));
    int blocks = 1;
    float out = rig.Step(kTriggerRelease);
    // The release trigger lasts one block and the release runs on under kTriggerIdle. The loop
    // leaves at the first exact zero, so every value inside it must be positive and normal.
    while (out != 0.0f && blocks < 100000)
    {
        EXPECT_FALSE(IsSubnormal(out));
        EXPECT_GT(out, 0.0f);
        out = rig.Step(kTriggerIdle);
        ++blocks;
    }
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(rig.Module().Stage(), CEnvelope::kIdle);
    // Two blocks of slack cover the rounding to whole blocks and the block in which the release
    // starts.
    EXPECT_NEAR(blocks, expectedBlocks, 2);
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(rig.Step(kTriggerIdle), 0.0f);
}

TEST(Envelope, NoGateMeansSilenceAndPolarityNegates)
{
    // Built from the plain rig because EnvelopeRig always connects a gate, and here input 0 must
    // have no connection.
    ModuleRig<CEnvelope, EnvelopeParameters> rig(kKindEnvelope, 6);
    rig.Chunk(EnvelopePresetChunk, EnvelopeWords(0, 8000, 8000, 8000));
    rig.Configure();
    rig.Connect(0);
    rig.Process();
    EXPECT_EQ(rig.Value(0), 0.0f);
    EXPECT_EQ(rig.Module().elapsed, 0.0f);

    EnvelopeRig positive(EnvelopeWords(4000, 8000, 8000, 8000));
    EnvelopeRig negative(EnvelopeWords(4000, 8000, 8000, 8000, 1));
    for (int b = 0; b < 40; ++b)
    {
        const int t = b == 0 ? kTriggerAttack : kTriggerHeld;
        // Compared exactly: the polarity only flips the sign of the same calculation.
        EXPECT_EQ(negative.Step(t), -positive.Step(t));
        // lastOutput is kept before the sign is applied, so it stays at or above 0 in the negated
        // envelope as well.
        EXPECT_GE(negative.Module().lastOutput, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Filter

std::vector<std::int16_t> FilterWords(std::int16_t cutoff, std::int16_t resonance, int type = 1, int algorithm = 2)
{
    std::vector<std::int16_t> words(15, 0); // words 3 ... 17
    words[0] = 8;
    words[7 - 3] = cutoff;
    words[8 - 3] = resonance;
    words[11 - 3] = std::int16_t(type);
    words[17 - 3] = std::int16_t(algorithm);
    return words;
}

// A filter with one audio input and its output connected. in and out point to the blocks of 32
// samples that Process reads and writes, and phase runs on across calls of Sine so that a second
// tone continues without a jump.
struct FilterRig : ModuleRig<CFilter, FilterParameters>
{
    explicit FilterRig(std::vector<std::int16_t> words, double rate = 44100.0) : ModuleRig(kKindFilter, 5)
    {
        // The rate is set before the chunk and Configure, so nothing is worked out for the default
        // rate first.
        globals.SetSampleRate(rate);
        Chunk(FilterPresetChunk, std::move(words));
        Configure();
        in = AddAudio(0);
        out = Connect(0);
    }
    /** Renders a sine of hz for blocks and returns the output. */
    std::vector<float> Sine(double hz, int blocks, double amplitude = 0.5)
    {
        std::vector<float> result;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlockLength; ++i)
                in[i] = float(amplitude *
                              std::sin(2.0 * 3.14159265358979 * hz * double(phase++) / double(globals.sampleRate)));
            Process();
            // Copied at once, since the next Process writes over the same output block.
            result.insert(result.end(), out, out + kBlockLength);
        }
        return result;
    }
    float* in;
    float* out;
    long phase = 0;
};

// The second argument selects the law by which a value from 0 to 1 becomes Hz or a resonance. With
// 4 the cutoff at 1.0 is 5 * 1.059^82, about 550 Hz, and with 2 the resonance is the value itself.
TEST(Filter, CutoffAndResonanceLaws)
{
    EXPECT_FLOAT_EQ(FilterCutoffHz(8, 1, 1.0f), 16050.0f);
    EXPECT_FLOAT_EQ(FilterResonance(8, 1, 1.0f), 0.883955f * 4.0f);
    EXPECT_FLOAT_EQ(FilterCutoffHz(8, 6, 0.0f), 3.0f);
    EXPECT_NEAR(FilterCutoffHz(8, 4, 1.0f), 5.0f * std::pow(1.059f, 82.0f), 1e-2f);
    EXPECT_FLOAT_EQ(FilterResonance(8, 2, 0.25f), 0.25f);
}

TEST(Filter, CutoffStopsAt18500HzWhateverTheModulation)
{
    // Cutoff 16050 Hz: +12 and +24 semitones both end at the 18500 Hz limit; 0 does not.
    std::vector<std::vector<float>> outputs;
    // 12 semitones double 16050 Hz to 32100 Hz, well past the limit. The run at 0 is the control:
    // it has to differ, or the equality of the other two could just mean that the input had no
    // effect.
    for (float semitones : {12.0f, 24.0f, 0.0f})
    {
        FilterRig rig(FilterWords(16384, 0));
        rig.AddControl(1, semitones);
        outputs.push_back(rig.Sine(9000.0, 200));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_NE(outputs[0], outputs[2]);
}

TEST(Filter, ResonanceStopsAtThreePointFive)
{
    // Resonance word 0x4000 is 3.5358: modulation +1 and +5 both end at the 3.5 limit.
    std::vector<std::vector<float>> outputs;
    // -0.5 takes 3.5358 to about 3.04, below the limit, and so has to sound different from the two
    // limited runs.
    for (float modulation : {1.0f, 5.0f, -0.5f})
    {
        FilterRig rig(FilterWords(9000, 16384));
        rig.Configure(); // a second configure starts the smoothing at the resonance itself
        // The output is connected again after the second Configure, and out is taken from that
        // connection.
        rig.out = rig.Connect(0);
        rig.AddControl(2, modulation);
        outputs.push_back(rig.Sine(300.0, 200));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_NE(outputs[0], outputs[2]);
    float peak = 0.0f;
    for (float v : outputs[0])
    {
        EXPECT_TRUE(std::isfinite(v));
        peak = std::fmax(peak, std::fabs(v));
    }
    // The input peaks at 0.5, so this bound tells strong resonance from a filter that runs away.
    EXPECT_LT(peak, 10.0f);
}

TEST(Filter, LowPassAttenuatesAboveTheCutoffAndDecaysToExactZero)
{
    FilterRig rig(FilterWords(7000, 0)); // about 1 kHz
    // RMS from sample from onwards. Skipping 4000 samples, 125 blocks, leaves the start-up of the
    // filter out of the measurement.
    auto rms = [](const std::vector<float>& v, std::size_t from) {
        double sum = 0.0;
        for (std::size_t i = from; i < v.size(); ++i)
            sum += double(v[i]) * v[i];
        return std::sqrt(sum / double(v.size() - from));
    };
    const double low = rms(rig.Sine(100.0, 400), 4000);
    FilterRig high(FilterWords(7000, 0));
    const double attenuated = rms(high.Sine(8000.0, 400), 4000);
    // A sine of amplitude 0.5 has an RMS of 0.354, so the low tone passes almost whole, while the
    // tone at 8 kHz ends about 30 dB or more below it.
    EXPECT_GT(low, 0.3);
    EXPECT_LT(attenuated, 0.01);

    // Silence after the tone: the output reaches exact zero and never passes through denormals.
    std::memset(rig.in, 0, sizeof(float) * kBlockLength);
    int blocks = 0;
    bool zero = false;
    // Ends after the first block whose 32 samples are all exactly zero; a single zero sample may
    // just be a crossing. The cap of 1400 blocks is about a second.
    for (; blocks < 1400 && !zero; ++blocks)
    {
        rig.Process();
        zero = true;
        for (int i = 0; i < kBlockLength; ++i)
        {
            EXPECT_FALSE(IsSubnormal(rig.out[i]));
            zero = zero && rig.out[i] == 0.0f;
        }
    }
    EXPECT_TRUE(zero);
    // 60 blocks are 1920 samples, about 44 ms.
    EXPECT_LT(blocks, 60); // well within 50 ms
}

TEST(Filter, RingsOutAtEveryRate)
{
    // The ladder at full resonance and the high-pass, at cutoffs across the range (the last one
    // past every limit): a burst of noise, then a second and a half of silence. The ringing dies
    // away at every rate.
    struct Form
    {
        int type, algorithm;
    };
    const Form forms[] = {{0, kFilterLadder}, {1, kFilterLadder}, {4, kFilterOnePoleHighPass}};
    const double rates[] = {8000, 16000, 22050, 24000, 26000, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
    const float cutoffs[] = {500, 3000, 6000, 8600, 9600, 11000, 13000, 16050, 30000};
    for (const Form& form : forms)
        for (double rate : rates)
            for (float cutoff : cutoffs)
            {
                FilterRig rig(FilterWords(16384, 16384, form.type, form.algorithm), rate);
                // Written straight into the record, past the cutoff word and its law, so that a
                // cutoff such as 30000 Hz can be tried.
                rig.record.cutoff = cutoff;
                rig.Configure(); // starts the smoothing at the cutoff itself
                rig.out = rig.Connect(0);
                // The block count follows the rate, so each run lasts the same 1.5 seconds.
                const int blocks = int(1.5 * rate) / kBlockLength;
                std::uint32_t noise = 1;
                float early = 0.0f, late = 0.0f;
                bool finite = true;
                for (int b = 0; b < blocks; ++b)
                {
                    for (int i = 0; i < kBlockLength; ++i)
                    {
                        // A fixed seed and a linear congruential step give the same burst in each
                        // run, so a failure repeats.
                        noise = noise * 1664525u + 1013904223u;
                        // The top 24 bits fit a float exactly and give a value from -0.5 up to,
                        // but not including, 0.5.
                        rig.in[i] = b < 4 ? float(noise >> 8) / 16777216.0f - 0.5f : 0.0f;
                    }
                    rig.Process();
                    for (int i = 0; i < kBlockLength; ++i)
                    {
                        // Needed beside the peaks, because fmax passes over a NaN and would hide
                        // it.
                        finite = finite && std::isfinite(rig.out[i]);
                        // The first tenth, 150 ms, holds the burst and its first ringing; the rest
                        // is the tail that has to be lower.
                        float& peak = b < blocks / 10 ? early : late;
                        peak = std::fmax(peak, std::fabs(rig.out[i]));
                    }
                }
                // late < early is strict, so a filter that puts out nothing at all fails as well.
                EXPECT_TRUE(finite && early < 10.0f && late < early)
                    << "type " << form.type << " at " << rate << " Hz, cutoff " << cutoff << ": " << early << " then "
                    << late;
            }
}

TEST(Filter, ANonFiniteBlockLeavesNothingBehind)
{
    // A block of NaN or infinite input: that block comes out silent, and the filter runs on from
    // the state of a fresh one.
    for (int algorithm : {kFilterLadder, kFilterOnePoleHighPass})
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        {
            FilterRig rig(FilterWords(12000, 12000, algorithm == kFilterLadder ? 1 : 4, algorithm));
            rig.Sine(200.0, 50);
            // The whole block is bad, after 50 blocks of tone have filled the filter's state.
            std::fill(rig.in, rig.in + kBlockLength, bad);
            rig.Process();
            EXPECT_TRUE(std::all_of(rig.out, rig.out + kBlockLength, [](float v) { return v == 0.0f; }))
                << "algorithm " << algorithm;
            const std::vector<float> after = rig.Sine(200.0, 200);
            EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return std::isfinite(v); }))
                << "algorithm " << algorithm;
            // Finite output could still be silence, so the tone has to be heard again.
            EXPECT_GT(*std::max_element(after.begin(), after.end()), 0.01f) << "algorithm " << algorithm;
        }
}

/** The ladder block in the literal stage form s += g (x - s). */
void LiteralLadderBlock(LadderStages& s, const LadderRamp& r, const float* in, float* out)
{
    for (int i = 0; i < kBlockLength; ++i)
    {
        // The ramp starts at the previous block's coefficients and ends one step short of the new
        // ones, at 31/32. The next block begins with those values, so the coefficients stay
        // continuous.
        const double t = double(i) / 32.0;
        const double hi = (1.0 - t) * r.previousH + t * r.h;
        const double gi = (1.0 - t) * r.previousG + t * r.g + r.audioModulation[i];
        const double K = r.k * hi;
        const double u = r.gain * double(in[i]);
        // Each sample goes through the four stages twice. This first pass uses the feedback left
        // by the sample before.
        s.s1 += gi * (u - s.feedback * K - s.s1);
        // Kept apart from s2 because the output below needs the second stage of both passes.
        const double s2Pass1 = s.s2 + gi * (s.s1 - s.s2);
        s.s3 += gi * (s2Pass1 - s.s3);
        s.s4a += gi * (s.s3 - s.s4a);
        // The second pass starts from the stages the first one left and takes its feedback from
        // the mean of the last sample's final output and the first pass's output. Moving this line
        // above the update of s4a would change the feedback.
        s.s1 += gi * (u - ((s.s4b + s.s4a) / 2.0) * K - s.s1);
        s.s2 = s2Pass1 + gi * (s.s1 - s2Pass1);
        s.s3 += gi * (s.s2 - s.s3);
        s.s4b = s.s4a + gi * (s.s3 - s.s4a);
        s.feedback = (s.s4a + s.s4b) / 2.0;
        // The output is the mean of both passes, with c2 weighting the tap after two stages and c4
        // the tap after four.
        out[i] = float((r.c4 * s.s4b + r.c2 * s.s2 + r.c4 * s.s4a + r.c2 * s2Pass1) / 2.0);
        // The next sample's first pass continues from the fourth stage of this second pass.
        s.s4a = s.s4b;
    }
}

// Feeds the same input and ramps to both loops from zeroed state for 600 blocks. A small error in
// the state would build up over that time, so agreement at the end says more than one matching
// block.
TEST(Filter, LadderLoopMatchesTheLiteralStageForm)
{
    struct Case
    {
        double g0, g1; // stage coefficient swept from g0 to g1 over the run
        double k;
        double gain, c2, c4;
        float audioDepth;
        double hz;
    };
    const Case cases[] = {
        {0.01, 0.01, 0.00001, 1.0, 0.0, 1.0, 0.0f, 220.0},  // low cutoff, no resonance
        {0.05, 0.6, 3.5, 1.0, 0.0, 1.0, 0.0f, 110.0},       // sweep up at the resonance limit
        {0.9, 0.02, 2.8, 1.1, 1.0, 0.0, 0.0f, 3000.0},      // two-stage taps, sweep down
        {0.3, 0.3, 3.5, 1.0, 0.0, 1.0, 0.02f, 440.0},       // audio-rate coefficient modulation
        {0.7, 0.7, 1.0, 1.0, 0.5, 0.5, 0.0f, 15000.0},      // near Nyquist, mixed taps
    };
    for (const Case& c : cases)
    {
        LadderStages literal{}, loop{};
        float in[kBlockLength], modulation[kBlockLength], expected[kBlockLength], actual[kBlockLength];
        double previousG = c.g0, previousH = 1.0, peak = 0.0, worst = 0.0;
        const int blocks = 600;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlockLength; ++i)
            {
                const double n = double(b * kBlockLength + i);
                // The last 150 blocks are silent, so the comparison also covers the decay.
                in[i] = b < blocks - 150 ? float(0.5 * std::sin(6.283185307179586 * c.hz * n / 44100.0)) : 0.0f;
                modulation[i] = c.audioDepth * float(std::sin(n * 0.37));
            }
            // The coefficient moves in steps from block to block and the ramp smooths each step:
            // from 0.05 to 0.6 it rises by about 0.0009 a block.
            const double g = c.g0 + (c.g1 - c.g0) * double(b) / double(blocks);
            const double h = 1.0 + 0.1 * g;
            const LadderRamp ramp{previousG, g, previousH, h, c.k, c.gain, c.c2, c.c4, modulation};
            LiteralLadderBlock(literal, ramp, in, expected);
            RunLadderBlock(loop, ramp, in, actual);
            // The new values become the start of the next ramp; left out, each block would ramp
            // from the first coefficients again.
            previousG = g;
            previousH = h;
            for (int i = 0; i < kBlockLength; ++i)
            {
                ASSERT_TRUE(std::isfinite(actual[i]));
                peak = std::fmax(peak, std::fabs(double(expected[i])));
                worst = std::fmax(worst, std::fabs(double(actual[i]) - double(expected[i])));
            }
        }
        // The tolerances below are relative to this peak, so it must not be near zero.
        EXPECT_GT(peak, 0.01) << "g0 " << c.g0 << " k " << c.k;
        EXPECT_LE(worst, 1e-5 * peak) << "g0 " << c.g0 << " k " << c.k;
        // The output is rounded to float and gets 1e-5; the stages carry on into later blocks and
        // have to agree far more closely.
        const double stageTolerance = 1e-9 * peak;
        EXPECT_NEAR(loop.s1, literal.s1, stageTolerance);
        EXPECT_NEAR(loop.s2, literal.s2, stageTolerance);
        EXPECT_NEAR(loop.s3, literal.s3, stageTolerance);
        EXPECT_NEAR(loop.s4b, literal.s4b, stageTolerance);
        EXPECT_NEAR(loop.feedback, literal.feedback, stageTolerance);
    }
}

TEST(Filter, HighPassLoopMatchesTheLiteralForm)
{
    struct Case
    {
        double alpha0, alpha1; // coefficient swept over the run
        double hz;
    };
    const Case cases[] = {
        {0.0007, 0.0007, 50.0}, // 5 Hz floor
        {0.01, 0.9, 3000.0},    // sweep up
        {0.9, 0.05, 12000.0},   // sweep down
    };
    for (const Case& c : cases)
    {
        OnePoleState state{0.0, 0.0};
        double previous = 0.0, lowpass = 0.0, previousAlpha = c.alpha0, worst = 0.0;
        float in[kBlockLength], out[kBlockLength];
        for (int b = 0; b < 400; ++b)
        {
            const double alpha = c.alpha0 + (c.alpha1 - c.alpha0) * b / 400.0;
            for (int i = 0; i < kBlockLength; ++i)
                in[i] = float(0.8 * std::sin(6.283185307179586 * c.hz * double(b * kBlockLength + i) / 44100.0));
            RunOnePoleHighPassBlock(state, previousAlpha, alpha, in, out);
            const double step = (alpha - previousAlpha) / 32.0;
            double coefficient = previousAlpha;
            for (int i = 0; i < kBlockLength; ++i)
            {
                // The step is added before use, so the last of the 32 samples works with alpha
                // itself, unlike the ladder, whose ramp starts on the previous value.
                coefficient += step;
                const double u = double(in[i]) * 0.25;
                // The weights are 3/13 and 10/13 and add up to 1, so a steady input passes at its
                // own level.
                const double pre = 0.23076923 * previous + 0.76923077 * u;
                lowpass += coefficient * (pre - lowpass);
                // The high-pass is the quartered input less its low-pass part.
                worst = std::fmax(worst, std::fabs(double(out[i]) - (u - lowpass)));
                previous = u;
            }
            previousAlpha = alpha;
        }
        EXPECT_LE(worst, 1e-7) << c.alpha0;
        EXPECT_NEAR(state.lowpass, lowpass, 1e-12) << c.alpha0;
        // What carries over is the input after the factor 0.25, not the raw sample.
        EXPECT_EQ(state.previousInput, previous);
    }
}

TEST(Filter, HighPassGivesAQuarterAtHighFrequencies)
{
    FilterRig rig(FilterWords(2000, 0, 4, 0));
    const auto out = rig.Sine(15000.0, 300);
    float peak = 0.0f;
    for (std::size_t i = 4000; i < out.size(); ++i)
        peak = std::fmax(peak, std::fabs(out[i]));
    // Well above the cutoff a quarter of the input is left: 0.25 * 0.5 = 0.125.
    EXPECT_NEAR(peak, 0.25f * 0.5f, 0.02f);

    FilterRig other(FilterWords(2000, 0, 1, 1)); // algorithm 1 writes nothing
    // A marker in the output block: it survives only if no block writes there.
    other.out[3] = 7.0f;
    other.Sine(1000.0, 2);
    EXPECT_EQ(other.out[3], 7.0f);
}

// ---------------------------------------------------------------------------------------------
// VCA

struct VcaRig : ModuleRig<CVca, VcaParameters>
{
    explicit VcaRig(std::int16_t level) : ModuleRig(kKindVca, 8)
    {
        Chunk(VcaPresetChunk, {8, 0, 0, 0, level, 0, 8128, 0});
        Configure();
        audio = AddAudio(0);
        for (int i = 0; i < kBlockLength; ++i)
            audio[i] = 1.0f;
        Module().SetAccumulationBuffers(a, b);
    }
    void Block()
    {
        // The module adds to a, so it is zeroed to leave the share of a single block.
        std::memset(a, 0, sizeof(a));
        Process();
    }
    float* audio;
    float a[kBlockLength] = {};
    float b[kBlockLength] = {};
};

TEST(Vca, LevelWordGivesTheFactorEighteenDecibelsDown)
{
    VcaRig rig(16256);
    EXPECT_NEAR(rig.record.levelDb, 11.625f, 1e-3f);
    // 11.625 dB is a factor of 10^(11.625 / 20) = 3.8129. The gain that reaches the buffers is an
    // eighth of it, 0.4766, which is the 18 dB of the name.
    EXPECT_NEAR(rig.record.level, 3.8129f, 1e-3f);
    rig.Block();
    for (float v : rig.a) // the first block after a configure adds nothing
        EXPECT_EQ(v, 0.0f);
    rig.Block();
    // The gain is judged in the third block, when it is the same over all 32 samples.
    rig.Block();
    for (int i = 0; i < kBlockLength; ++i)
    {
        EXPECT_NEAR(rig.a[i], 0.4766f, 1e-3f) << i;
        EXPECT_EQ(rig.b[i], rig.a[i]);
    }
    EXPECT_NEAR(rig.Module().GetMaxAmplitude(), 0.4766f, 1e-3f);
}

TEST(Vca, TremoloLowersTheGainAndAnEnvelopeAtZeroGivesExactSilence)
{
    VcaRig rig(16256);
    AnalogBuffer& tremolo = rig.AddControl(2, -1.0f, 0x2000); // LFO at -1, amount 0.5: sum -0.5
    AnalogBuffer& envelope = rig.AddControl(4, 1.0f);
    rig.Block();
    rig.Block();
    rig.Block();
    // The sum of -0.5 halves the gain. The last sample is read because the gain has settled by
    // then.
    EXPECT_NEAR(rig.a[31], 0.5f * 0.4766f, 1e-3f);
    tremolo.value.f = 1.0f; // sum +0.5: G = m4
    rig.Block();
    rig.Block();
    // A positive sum does not raise the gain above its unmodulated value; it only takes the
    // reduction away.
    EXPECT_NEAR(rig.a[31], 0.4766f, 1e-3f);
    envelope.value.f = 0.0f;
    // The first block fades from the old gain to 0, and the second is then zero in each sample.
    rig.Block();
    rig.Block();
    for (float v : rig.a)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(rig.record.level, DbToGain(LevelCurveDb(16256.0f / 16384.0f)));
    VcaRig quiet(0);
    // A level word of 0 maps to a finite -100 dB, not to minus infinity.
    EXPECT_FLOAT_EQ(quiet.record.levelDb, -100.0f);
}

// ---------------------------------------------------------------------------------------------
// LFO

std::vector<std::int16_t> LfoWords(std::int16_t rate, std::int16_t sync, int wave0, int wave1 = -1, int wave2 = -1)
{
    std::vector<std::int16_t> words(16, 0); // words 3 ... 18
    words[0] = 8;
    words[8 - 3] = rate;
    words[11 - 3] = sync;
    // One wave for each of the three outputs; -1 is the default for the second and third.
    words[16 - 3] = std::int16_t(wave0);
    words[17 - 3] = std::int16_t(wave1);
    words[18 - 3] = std::int16_t(wave2);
    return words;
}

// An LFO with its three outputs connected. It gives one value a block, so Run returns a signal
// sampled at rate / 32 Hz.
struct LfoRig : ModuleRig<CLfo, LfoParameters>
{
    explicit LfoRig(std::vector<std::int16_t> words, double rate = 44100.0) : ModuleRig(kKindLfo, 23)
    {
        globals.SetSampleRate(rate);
        Chunk(LfoPresetChunk, std::move(words));
        Configure();
        for (int j = 0; j < 3; ++j)
            Connect(j);
    }
    std::vector<float> Run(int blocks, int port = 0)
    {
        std::vector<float> values;
        for (int b = 0; b < blocks; ++b)
        {
            Process();
            values.push_back(Value(port));
        }
        return values;
    }
};

TEST(Lfo, SyncedRateFollowsTheTempo)
{
    // Division 1 (x in [7/16, 8/16)) at 120 bpm: 2 Hz, one cycle every 689.06 blocks.
    LfoRig rig(LfoWords(7373, 1, kLfoWaveSine));
    EXPECT_EQ(rig.record.division, 1);
    const auto values = rig.Run(6000);
    // ZeroCrossingFrequency needs the rate of the values it gets, here about 1378 blocks a second.
    const double blocksPerSecond = 44100.0 / 32.0;
    EXPECT_NEAR(ZeroCrossingFrequency(values, blocksPerSecond), 2.0, 0.01);

    // 6400 / 16384 is 0.39, in the sixteenth below the first case. 12000 blocks are 8.7 seconds,
    // so that the slower wave still gives about eight periods to measure.
    LfoRig slow(LfoWords(6400, 1, kLfoWaveSine)); // division -2: a cycle every two beats, 1 s at 120 bpm
    EXPECT_EQ(slow.record.division, -2);
    EXPECT_NEAR(ZeroCrossingFrequency(slow.Run(12000), blocksPerSecond), 1.0, 0.005);
}

TEST(Lfo, RateDelayAndFadeInTakeTheSameTimeAtEveryRate)
{
    // The LFO counts its phase, its delay and its fade-in in seconds (32 / rate a block): at every
    // rate as at 44.1 kHz.
    for (double rate : {8000.0, 22050.0, 44100.0, 96000.0, 192000.0})
    {
        const double blocksPerSecond = rate / 32.0;
        std::vector<std::int16_t> words = LfoWords(12000, 0, kLfoWaveSine);
        words[13 - 3] = 6000; // delay about 160 ms
        words[14 - 3] = 5000; // fade-in about 125 ms
        LfoRig rig(words, rate);
        const auto values = rig.Run(int(2.0 * blocksPerSecond));
        EXPECT_NEAR(ZeroCrossingFrequency(values, blocksPerSecond), double(rig.record.freeRate),
                    0.01 * rig.record.freeRate)
            << rate << " Hz";
        // The level rises once the delay has passed and is full once it has passed again.
        LfoRig fading(words, rate);
        double started = -1.0, full = -1.0;
        for (int b = 0; b < int(blocksPerSecond); ++b)
        {
            fading.Process();
            // Time at the end of block b, because level is read after Process.
            const double time = double(b + 1) / blocksPerSecond;
            if (started < 0.0 && fading.Module().level > 0.0f)
                started = time;
            if (full < 0.0 && fading.Module().level >= 1.0f)
                full = time;
        }
        // The level can change only once a block, so the tolerance is counted in blocks: 1.5 of
        // them are 6 ms at 8 kHz but 0.25 ms at 192 kHz.
        EXPECT_NEAR(started, fading.record.delayMs / 1000.0, 1.5 / blocksPerSecond + 0.0001) << rate << " Hz";
        EXPECT_NEAR(full, 2.0 * fading.record.delayMs / 1000.0, 2.5 / blocksPerSecond + 0.0001) << rate << " Hz";
    }
}

TEST(Lfo, RateTableAndModulationLimit)
{
    EXPECT_FLOAT_EQ(LfoFreeRate(8, 0.0f), 0.0419217f);
    EXPECT_FLOAT_EQ(LfoFreeRate(8, 1.0f), 32.8947372f);
    LfoRig rig(LfoWords(16384, 0, kLfoWaveSaw));
    rig.AddControl(2, 2.0f);
    rig.Process();
    // The free rate for this word is 32.89 Hz and the input would raise it further, yet the
    // modulated frequency is 20 Hz.
    EXPECT_FLOAT_EQ(rig.Module().frequency, 20.0f);
}

TEST(Lfo, KeyRestartsPhaseAndLevelAndLaterOutputsRepeatTheEarlier)
{
    LfoRig rig(LfoWords(12000, 0, kLfoWaveTriangle, 4, 6));
    AnalogBuffer& key = rig.AddTrigger(0, kTriggerIdle);
    rig.Run(300);
    // The second and third outputs have waves 4 and 6 set and still give the value of the first.
    EXPECT_EQ(rig.Value(1), rig.Value(0));
    EXPECT_EQ(rig.Value(2), rig.Value(0));
    key.value.i = kTriggerAttack;
    rig.Process();
    EXPECT_EQ(rig.Value(0), 0.0f); // level 0 and phase 0
    // The value is taken at phase 0 and the phase moves on afterwards, so it now stands exactly
    // one increment past the restart.
    EXPECT_EQ(rig.Module().phase, LfoPhaseIncrement(rig.Module().frequency, 32.0f / 44100.0f));
    // A report goes out every 51 blocks and 301 have run, which makes five.
    EXPECT_EQ(rig.recorder.reports.size(), 300u / 51u);
    const auto& report = rig.recorder.reports.front();
    EXPECT_EQ(report.kind, kKindLfo);
    EXPECT_EQ(report.payload.size(), 4u);
}

TEST(Lfo, FadeInAfterAKeyKeepsTheLevelBetweenZeroAndOne)
{
    // The fade-in flag outlives a key, and a key's fade-in is timed from the key: with the delay at
    // or past the fade-in time the step was negative, with a fade-in ending within the block after
    // the delay it went far past 1, and one block of the output was many times the wave (-5.3 for
    // equal times, 11.4 for a fade-in 0.2 ms longer than the delay).
    struct Case
    {
        float delayMs;
        float fadeInMs;
    };
    const Case cases[] = {{100.0f, 50.0f}, {100.0f, 100.0f}, {100.0f, 100.2f}, {300.0f, 299.9f}, {10.0f, 200.0f}};
    for (const Case& c : cases)
    {
        LfoRig rig(LfoWords(12000, 0, kLfoWaveTriangle));
        // The times go straight into the record, so that pairs as close as 100 and 100.2 ms can be
        // set exactly.
        rig.record.delayMs = c.delayMs;
        rig.record.fadeInMs = c.fadeInMs;
        AnalogBuffer& key = rig.AddTrigger(0, kTriggerIdle);
        float lowest = 0.0f, highest = 0.0f;
        // Several presses, because a later one meets the state that an earlier fade-in left
        // behind.
        for (int press = 0; press < 3; ++press)
        {
            key.value.i = kTriggerAttack;
            rig.Process();
            key.value.i = kTriggerHeld;
            // 1000 blocks are about 726 ms, longer than any delay and fade-in in the table.
            for (int b = 0; b < 1000; ++b)
            {
                rig.Process();
                lowest = std::min(lowest, rig.Module().level);
                highest = std::max(highest, rig.Module().level);
            }
            // Exactly 1, so the fade-in ends on its target and not merely close to it.
            EXPECT_EQ(rig.Module().level, 1.0f) << "delay " << c.delayMs << " ms, fade-in " << c.fadeInMs << " ms";
        }
        EXPECT_GE(lowest, 0.0f) << "delay " << c.delayMs << " ms, fade-in " << c.fadeInMs << " ms";
        EXPECT_LE(highest, 1.0f) << "delay " << c.delayMs << " ms, fade-in " << c.fadeInMs << " ms";
    }
}

// ---------------------------------------------------------------------------------------------
// Sequencer

std::vector<std::int16_t> SequencerWords(int direction, int last, int loopStart, std::int16_t tempoWord,
                                         std::int16_t rateWord, int tracks = 1)
{
    std::vector<std::int16_t> words(414, 0); // words 3 ... 416
    // Addresses a word by its chunk number, as the array starts at word 3.
    auto at = [&words](int n) -> std::int16_t& { return words[std::size_t(n - 3)]; };
    at(7) = 1; // report the step
    at(8) = std::int16_t(tracks);
    at(9) = tempoWord;
    at(10) = rateWord;
    at(11) = std::int16_t(loopStart);
    at(12) = std::int16_t(last);
    at(14) = std::int16_t(direction);
    for (int step = 0; step < 32; ++step)
        at(18 + 101 + step) = std::int16_t(8192 + 256 * step); // values rise by 1/32 per step
    at(18) = 24;
    return words;
}

// A sequencer with its 12 outputs connected and a key on input 0 that begins in the attack state.
// Whoever calls Process sets the key to held afterwards, so that a restart happens just once.
struct SequencerRig : ModuleRig<CSequencer, SequencerParameters>
{
    explicit SequencerRig(std::vector<std::int16_t> words) : ModuleRig(kKindSequencer, 24)
    {
        Chunk(SequencerPresetChunk, std::move(words));
        Configure();
        key = &AddTrigger(0, kTriggerAttack);
        for (int j = 0; j < 12; ++j)
            Connect(j);
    }
    // Returns the numbers of the next count steps, taken from the module's reports; this relies on
    // word 7 of the chunk being 1. The block limit ends the loop when no more steps come.
    std::vector<int> Steps(int count)
    {
        std::vector<int> steps;
        int blocks = 0;
        while (int(steps.size()) < count && blocks++ < 100000)
        {
            const auto before = recorder.reports.size();
            Process();
            key->value.i = kTriggerHeld;
            if (recorder.reports.size() > before)
            {
                std::int32_t step;
                // The payload is a plain byte vector, so the number is copied out rather than read
                // through a cast pointer.
                std::memcpy(&step, recorder.reports.back().payload.data(), 4);
                steps.push_back(step);
            }
        }
        return steps;
    }
    AnalogBuffer* key;
};

TEST(Sequencer, StepPeriodAtTempoAndRate)
{
    // 120 bpm (word 8192), rate 1 (word 4): a step every 500 ms = 689.06 blocks; the key restarts.
    auto words = SequencerWords(kSequencerUp, 7, 0, 8192, 4);
    // With word 16 at 1 the key restarts the sequence, which fixes block 0 as the start of the
    // timing.
    words[16 - 3] = 1;
    SequencerRig rig(words);
    std::vector<int> changes;
    for (int block = 0; block < 2200; ++block)
    {
        const auto before = rig.recorder.reports.size();
        rig.Process();
        rig.key->value.i = kTriggerHeld;
        if (rig.recorder.reports.size() > before)
            changes.push_back(block);
    }
    ASSERT_GE(changes.size(), 4u);
    EXPECT_EQ(changes[0], 0); // the restart
    // A step can only fall on a block start: 689.06 is rounded up to 690, and twice that, 1378.13,
    // to 1379, which makes the next gap 689.
    EXPECT_EQ(changes[1], 690);
    EXPECT_EQ(changes[2] - changes[1], 689); // the remainder carries over
    EXPECT_EQ(changes[3], 2068);             // 3 x 689.06 blocks, rounded up

    // Without a restart the first running block steps at once.
    SequencerRig free(SequencerWords(kSequencerUp, 7, 0, 8192, 4));
    const auto before = free.recorder.reports.size();
    free.Process();
    EXPECT_EQ(free.recorder.reports.size(), before + 1);
}

TEST(Sequencer, DirectionsPlayTheirOrder)
{
    struct Case
    {
        int direction, last, loopStart;
        std::vector<int> expected;
    };
    // After the last step, up goes back to the loop start and not to 0. Up-down plays each end
    // once per turn, and a random sequence of one step repeats that step.
    const Case cases[] = {
        {kSequencerUp, 7, 4, {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4}},
        {kSequencerUpDown, 3, 0, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {kSequencerDown, 3, 0, {3, 2, 1, 0, 3, 2}},
        {kSequencerRandom, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        auto words = SequencerWords(c.direction, c.last, c.loopStart, 16384, 16);
        words[16 - 3] = 1; // restart on key
        SequencerRig rig(words);
        EXPECT_EQ(rig.Steps(int(c.expected.size())), c.expected) << c.direction;
    }
    // With two steps to choose from, never repeating means strict alternation.
    SequencerRig random(SequencerWords(kSequencerRandom, 1, 0, 16384, 16));
    const auto steps = random.Steps(12);
    for (std::size_t i = 2; i < steps.size(); ++i)
        EXPECT_NE(steps[i], steps[i - 1]);
}

TEST(Sequencer, QuantisedValueAndSwing)
{
    auto words = SequencerWords(kSequencerUp, 3, 0, 8192, 4);
    // 0.65 of full scale is 0.65 * 2 - 1 = 0.3.
    words[18 + 101 - 3] = std::int16_t(0.65f * 16384.0f); // step 0 value 0.3
    words[18 + 102 - 3] = std::int16_t(0.35f * 16384.0f); // step 1 value -0.3
    words[13 - 3] = 8192;                                  // swing 0.5
    words[16 - 3] = 1;                                     // restart on key
    SequencerRig rig(words);
    std::vector<int> changes;
    for (int block = 0; block < 3000; ++block)
    {
        const auto before = rig.recorder.reports.size();
        rig.Process();
        rig.key->value.i = kTriggerHeld;
        if (rig.recorder.reports.size() > before)
        {
            changes.push_back(block);
            // Only steps 0 and 1 were given values of their own.
            if (changes.size() <= 2)
            {
                // With 24 in word 18, 0.3 * 24 = 7.2 becomes 7. The output is 7 / 48, half of 7 /
                // 24, and the negative step mirrors it.
                EXPECT_NEAR(rig.Value(1), (changes.size() == 1 ? 7.0f : -7.0f) / 48.0f, 1e-6f);
            }
        }
    }
    ASSERT_GE(changes.size(), 3u);
    // 750 ms then 250 ms at 120 bpm: 1033.6 and 344.5 blocks; the first step after the restart is long.
    EXPECT_EQ(changes[0], 0);
    EXPECT_NEAR(changes[1] - changes[0], 1034, 1);
    EXPECT_NEAR(changes[2] - changes[1], 345, 1);
}

// ---------------------------------------------------------------------------------------------
// Ambient noise

TEST(AmbientNoise, SourcesLevelsAndTables)
{
    ModuleRig<CAmbientNoise, AmbientNoiseParameters> rig(kKindAmbientNoise, 26);
    // Five levels are followed by five sources, one pair for each output: 327 goes with source 3
    // on output 0, and output 4 has source -1.
    rig.Chunk(AmbientNoisePresetChunk, {8, 0, 0, 0, 327, 16384, 16384, 16384, 16384, 3, 0, 1, 2, -1});
    rig.Configure();
    float* ambient = rig.Connect(0);
    float* white = rig.Connect(1);
    float* random = rig.Connect(3);
    float* unused = rig.Connect(4);
    unused[0] = 9.0f;
    rig.Process();
    // An output whose source is -1 is not written, not even with zeros, so the marker stays.
    EXPECT_EQ(unused[0], 9.0f);
    const float level0 = 327.0f / 16384.0f;
    for (int k = 0; k < kBlockLength; ++k)
    {
        EXPECT_FLOAT_EQ(white[k], float(gTableNoiseTalvexWhite44100[k]) / 32768.0f);
        const float recorded = float(gTableNoiseTalvexAmbient44100[k]) / 32768.0f * level0;
        // A small positive offset lies on top of the recording, between 0.000005 and 0.000015; the
        // 1e-7 allows for float rounding.
        EXPECT_GE(ambient[k] - recorded, 0.000005f - 1e-7f);
        EXPECT_LE(ambient[k] - recorded, 0.000015f + 1e-7f);
        // This source stays within 0.5 and 1.5, so it is centred on 1 and not on 0.
        EXPECT_GE(random[k], 0.5f);
        EXPECT_LT(random[k], 1.5f);
    }
    rig.globals.SetSampleRate(48000.0);
    rig.Process();
    // 48 kHz plays the 44.1 kHz table too. The position goes on where the first block stopped, at
    // sample 32.
    EXPECT_FLOAT_EQ(white[0], float(gTableNoiseTalvexWhite44100[32]) / 32768.0f);
    rig.globals.SetSampleRate(96000.0);
    rig.Process();
    // The change of table does not reset the position: the third block starts at 64.
    EXPECT_FLOAT_EQ(white[0], float(gTableNoiseTalvexWhite96000[64]) / 32768.0f);
    // Other rates play the set of the nearer pair of rates.
    rig.globals.SetSampleRate(8000.0);
    rig.Process();
    EXPECT_FLOAT_EQ(white[0], float(gTableNoiseTalvexWhite44100[96]) / 32768.0f);
    rig.globals.SetSampleRate(192000.0);
    rig.Process();
    EXPECT_FLOAT_EQ(white[0], float(gTableNoiseTalvexWhite96000[128]) / 32768.0f);
}

TEST(AmbientNoise, ARateOutsideTheRecordingsPlaysTheNearerSet)
{
    // Started at 8 kHz, the table sources found no recording and kept silent.
    for (double rate : {8000.0, 22050.0, 192000.0})
    {
        ModuleRig<CAmbientNoise, AmbientNoiseParameters> rig(kKindAmbientNoise, 26);
        rig.globals.SetSampleRate(rate);
        rig.Chunk(AmbientNoisePresetChunk, {8, 0, 0, 0, 16384, 16384, 0, 0, 0, 0, 1, 2, 2, 2});
        rig.Configure();
        float* white = rig.Connect(0);
        float* pink = rig.Connect(1);
        rig.Process();
        // 66150 is halfway between 44100 and 88200, so 8000 and 22050 take the lower set and
        // 192000 the upper one.
        const std::int16_t* whiteTable = rate < 66150.0 ? gTableNoiseTalvexWhite44100 : gTableNoiseTalvexWhite96000;
        const std::int16_t* pinkTable = rate < 66150.0 ? gTableNoiseTalvexPink44100 : gTableNoiseTalvexPink96000;
        for (int k = 0; k < kBlockLength; ++k)
        {
            // A new module starts at the beginning of the table, so sample k is entry k.
            EXPECT_FLOAT_EQ(white[k], float(whiteTable[k]) / 32768.0f) << rate;
            EXPECT_FLOAT_EQ(pink[k], float(pinkTable[k]) / 32768.0f) << rate;
        }
    }
}

TEST(GeneratedTables, NoiseRecordingsPeakNearPointSevenAndAverageZero)
{
    const std::int16_t* tables[] = {gTableNoiseTalvexWhite44100, gTableNoiseTalvexPink44100,
                                    gTableNoiseTalvexWhite96000, gTableNoiseTalvexPink96000};
    for (const std::int16_t* table : tables)
    {
        double peak = 0.0, sum = 0.0;
        for (int i = 0; i < kNoiseTableLength; ++i)
        {
            // Scaled by 32768, so the peak is a share of full scale.
            peak = std::fmax(peak, std::fabs(table[i] / 32768.0));
            sum += table[i] / 32768.0;
        }
        EXPECT_NEAR(peak, 0.7, 0.01);
        // A mean near 0 keeps a constant offset out of the signal.
        EXPECT_NEAR(sum / kNoiseTableLength, 0.0, 0.02);
    }
    // The ambient recording has a length of its own, and only its peak is checked.
    double peak = 0.0;
    for (int i = 0; i < kAmbientTableLength; ++i)
        peak = std::fmax(peak, std::fabs(gTableNoiseTalvexAmbient44100[i] / 32768.0));
    EXPECT_NEAR(peak, 0.7, 0.01);
}

} // namespace

namespace
{

// ---------------------------------------------------------------------------------------------
// Galaxy modulator

std::vector<std::int16_t> GalaxyWords(std::int16_t rate, int sync, std::int16_t angle, int wave = kLfoWaveSine)
{
    std::vector<std::int16_t> words(20, 0); // words 3 ... 22
    for (int k = 0; k < 3; ++k)
    {
        // All three LFOs get the same wave and rate.
        words[8 + k - 3] = std::int16_t(wave);
        words[11 + k - 3] = rate;
    }
    words[20 - 3] = angle;
    words[21 - 3] = std::int16_t(sync);
    return words;
}

TEST(Galaxy, RotationAroundTheCentreAndRates)
{
    ModuleRig<CGalaxy, GalaxyParameters> rig(kKindGalaxy, 25);
    rig.Chunk(GalaxyPresetChunk, GalaxyWords(16384, 0, 0));
    rig.Configure();
    for (int j = 0; j < CGalaxy::kNumOutputs; ++j)
        rig.Connect(j);
    EXPECT_FLOAT_EQ(rig.record.freeRates[0], 50.0f);
    for (int b = 0; b < 37; ++b)
    {
        rig.Process();
        // With angle 0 the point turns by (1 + a3) pi.
        const float a1 = rig.Value(0), a2 = rig.Value(1), a3 = rig.Value(2);
        // With a3 at 0 this is half a turn, which takes (a1, a2) to (-a1, -a2).
        const float theta = (1.0f + a3) * 3.14159265f;
        EXPECT_NEAR(rig.Value(4), a1 * std::cos(theta) - a2 * std::sin(theta), 1e-5f);
        EXPECT_NEAR(rig.Value(5), a1 * std::sin(theta) + a2 * std::cos(theta), 1e-5f);
        // The fourth output is the mean of the three LFOs.
        EXPECT_NEAR(rig.Value(3), (a1 + a2 + a3) / 3.0f, 1e-6f);
    }
    // Every 11 blocks a snapshot; five snapshots make one 80-byte report.
    rig.Process();
    // 37 + 1 + 17 blocks make 55, which is five snapshots 11 blocks apart. The 80 bytes are then
    // 16 for each.
    for (int b = 0; b < 17; ++b)
        rig.Process();
    ASSERT_EQ(rig.recorder.reports.size(), 1u);
    EXPECT_EQ(rig.recorder.reports[0].payload.size(), 80u);
    EXPECT_EQ(rig.recorder.reports[0].kind, kKindGalaxy);

    ModuleRig<CGalaxy, GalaxyParameters> still(kKindGalaxy, 25);
    // Sync is on here and the rate word is 0, which selects division 0.
    still.Chunk(GalaxyPresetChunk, GalaxyWords(0, 1, 0));
    still.Configure();
    still.Connect(0);
    for (int b = 0; b < 10; ++b)
        still.Process();
    EXPECT_EQ(still.Module().phases[0], 0u); // division 0: the LFO stands still
    EXPECT_EQ(still.Value(0), 0.0f);
}

TEST(Lfo, SampleAndHoldTakesOneValuePerPeriod)
{
    // Free rate 0.0419 Hz: a period of 1.05 million samples; the held value changes only at its start.
    // The counter is a multiple of the period at block 0 and still below 34 samples past it at block 1.
    LfoRig rig(LfoWords(0, 0, kLfoWaveSampleHold));
    AnalogBuffer& source = rig.AddControl(5, 0.8f);
    rig.Process();
    rig.Process();
    // The held value is half of the input: 0.8 gives 0.4.
    EXPECT_FLOAT_EQ(rig.Module().held, 0.4f);
    source.value.f = -0.6f;
    // 100 blocks are 3200 samples, a tiny part of the period, so the new input must not show.
    for (int b = 0; b < 100; ++b)
        rig.Process();
    EXPECT_FLOAT_EQ(rig.Module().held, 0.4f);
}

} // namespace
