// The voice insert effects: ring modulator, parametric equaliser and distortion.

#include "EffectTestSupport.h"

#include <Common/SynthModules/CDistortion.h>
#include <Common/SynthModules/CParamEQ.h>
#include <Common/SynthModules/CRingMod.h>
#include <Common/SynthModules/EffectTools.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// ---------------------------------------------------------------------------------------------
// Ring modulator

TEST(RingMod, CarrierRunsAtItsFrequencyAndAQuarterOnInputThreeIsAnOctave)
{
    struct Case
    {
        int frequencyWord;
        float modulation;
        double hertz;
    };
    const Case cases[] = {{9011, 0.0f, 450.0},  {9011, 0.25f, 900.0},  {0x199A, 0.0f, 90.0},
                          {0x2000, -0.25f, 300.0 / 2}, {0x4000, 0.0f, 3000.0}, {0x4000, 0.25f, 3000.0},
                          {0x3000, 0.25f, 3000.0}};
    for (const Case& c : cases)
    {
        RingModRig rig(RingWords(c.frequencyWord));
        if (c.modulation != 0.0f)
            rig.AddControl(3, c.modulation);
        EffectRun run(rig, rig.inputs, {rig.output});
        run.Blocks(800, [](int, long) { return 1.0f; });
        const std::vector<float> steady(run.tracks[0].begin() + 4096, run.tracks[0].end());
        EXPECT_NEAR(ZeroCrossingFrequency(steady, kTestRate), c.hertz, c.hertz * 2e-3)
            << "word " << c.frequencyWord << " modulation " << c.modulation;
    }
}

TEST(RingMod, ExternalModulatorMultipliesAtFullScaleWhateverTheLevel)
{
    RingModRig rig(RingWords(0x2000, {{16, 0}}), true);
    EffectRun run(rig, rig.inputs, {rig.output});
    auto source = [](int port, long n) { return port == 0 ? SineAt(0.7, 220.0, n) : SineAt(0.9, 1300.0, n); };
    run.Blocks(10, source);
    for (long n = 0; n < run.Sample(); ++n)
        ASSERT_NEAR(run.tracks[0][std::size_t(n)], source(0, n) * source(1, n), 1e-6);
}

TEST(RingMod, BypassAndDryOnlyKeepTheLevel)
{
    for (auto words : {RingWords(0x2000, {{16, 0x2000}, {17, 1}}), RingWords(0x2000, {{16, 0x2000}, {15, 0}})})
    {
        RingModRig rig(words);
        EffectRun run(rig, rig.inputs, {rig.output});
        run.Blocks(10, [](int, long n) { return SineAt(0.5, 440.0, n); });
        const double level = rig.record.level;
        EXPECT_NEAR(level, 0.2511886, 1e-6);
        EXPECT_TRUE(IsScaledInput(run.tracks[0], [](long n) { return SineAt(0.5, 440.0, n); }, level));
        EXPECT_NE(rig.Module().carrierSin, 0.0) << "the carrier still advances";
    }
}

/** The rates of the instrument's sample-rate tests. */
constexpr double kRingModRates[] = {8000.0,  11025.0, 16000.0, 22050.0, 24000.0,  32000.0,
                                    44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

/** What a long run of the ring modulator gave: the peak of each second of audio, and its carrier at the end. */
struct SweptRun
{
    std::vector<float> peaks;
    bool finite = true;
    double carrierForm = 0.0; ///< c^2 + s^2 - k c s for the last block's step, over its value at its start
};

/**
    The radius of a carrier at frequency, of step k = 2 sin(pi f / rate): the square root of
    c^2 + s^2 - k c s that gives it the swing it has at 44.1 kHz, cos(pi f / rate) / cos(pi f / 44100).
*/
double CarrierRadiusAt(double k, double frequency, double rate)
{
    if (rate == 44100.0)
        return 1.0;
    return std::sqrt(1.0 - 0.25 * k * k) / std::cos(kPi * frequency / 44100.0);
}

/**
    A full-scale 330 Hz sine through the ring modulator at 600 Hz, fully wet, its carrier swept by
    an LFO on input 3 (a sum of -1 ... 1: four octaves down to four up, held at 3000 Hz) whose rate
    falls from 20 Hz to 1 Hz, for seconds of audio; the rate of block b is rateOf(b).
*/
SweptRun SweptCarrier(const std::function<double(long)>& rateOf, double seconds)
{
    RingModRig rig(RingWords(9830), false, rateOf(0));
    AnalogBuffer& lfo = rig.AddControl(3, 0.0f);
    SweptRun run;
    double time = 0.0, inputPhase = 0.0, lfoPhase = 0.0;
    for (long b = 0; time < seconds; ++b)
    {
        const double rate = rateOf(b);
        rig.globals.SetSampleRate(rate);
        lfo.value.f = float(std::sin(2.0 * kPi * lfoPhase));
        for (int i = 0; i < kBlockLength; ++i, inputPhase += 330.0 / rate)
            rig.inputs[0][i] = float(std::sin(2.0 * kPi * inputPhase));
        inputPhase -= std::floor(inputPhase);
        rig.Process();
        const std::size_t second = std::size_t(time);
        if (run.peaks.size() <= second)
            run.peaks.resize(second + 1, 0.0f);
        for (int i = 0; i < kBlockLength; ++i)
        {
            run.finite = run.finite && std::isfinite(rig.output[i]);
            run.peaks[second] = std::max(run.peaks[second], std::fabs(rig.output[i]));
        }
        time += kBlockLength / rate;
        lfoPhase += (20.0 - 19.0 * time / seconds) * kBlockLength / rate;
    }
    const CRingMod& m = rig.Module();
    const double rate = rig.globals.sampleRate;
    const double radius = CarrierRadiusAt(m.carrierStep, std::asin(0.5 * m.carrierStep) * rate / kPi, rate);
    run.carrierForm =
        (m.carrierCos * m.carrierCos + m.carrierSin * m.carrierSin - m.carrierStep * m.carrierCos * m.carrierSin) /
        (radius * radius);
    return run;
}

TEST(RingMod, CarrierSweptForAMinuteKeepsItsSwingAtEveryRate)
{
    // Each change of the carrier's step moved its swing, and the changes that followed the LFO
    // added up: louder by 17 dB within a minute at 44.1 kHz and by hundreds of dB at 8 kHz, or
    // fading (to 0.7 of its swing at 176.4 kHz).
    struct Case
    {
        std::string name;
        std::function<double(long)> rateOf;
    };
    std::vector<Case> cases;
    for (double rate : kRingModRates)
        cases.push_back({std::to_string(int(rate)) + " Hz", [rate](long) { return rate; }});
    cases.push_back({"11025 and 176400 Hz in turn every 10 blocks",
                     [](long b) { return (b / 10) % 2 == 0 ? 11025.0 : 176400.0; }});
    cases.push_back({"every rate in turn, a new one every block",
                     [](long b) { return kRingModRates[std::size_t(b) % std::size(kRingModRates)]; }});
    for (const Case& c : cases)
    {
        const SweptRun run = SweptCarrier(c.rateOf, 60.0);
        ASSERT_TRUE(run.finite) << c.name;
        const float first = run.peaks.front();
        const float loudest = *std::max_element(run.peaks.begin(), run.peaks.end());
        EXPECT_GT(first, 0.5f) << c.name;
        EXPECT_LE(loudest, 1.25f * first) << c.name;
        // The bound of the voice lines at every rate: a full-scale input stays below 4.
        EXPECT_LT(loudest, 4.0f) << c.name;
        EXPECT_NEAR(run.carrierForm, 1.0, 1e-9) << c.name;
    }
}

TEST(RingMod, CarrierAtAConstantFrequencyRunsThePlainPairBitForBit)
{
    // An unchanged step leaves the pair as the recurrence made it: the output is the literal
    // per-sample form, sample for sample, and the carrier the literal pair, block for block, over 20 s.
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int frequencyWord : {9830, 0x4000, 100})
        {
            RingModRig rig(RingWords(frequencyWord), false, rate);
            const RingModParameters& p = rig.record;
            const double k = 2.0 * std::sin(kPi * double(p.frequency) / double(float(rate)));
            const float amount = p.amount;
            const double w = double(p.dryWet), level = p.level;
            const double a = double(rig.Module().pole), oneMinusA = double(rig.Module().oneMinusPole);
            // The pair starts at (1, 0) scaled to the swing the carrier has at 44.1 kHz.
            double c = CarrierRadiusAt(k, double(p.frequency), rate), s = 0.0, h = 0.0;
            long mismatches = 0;
            long n = 0;
            for (int b = 0; b < int(20.0 * rate / kBlockLength); ++b)
            {
                for (int i = 0; i < kBlockLength; ++i)
                    rig.inputs[0][i] = SineAt(0.8, 330.0, n + i, rate);
                rig.Process();
                for (int i = 0; i < kBlockLength; ++i, ++n)
                {
                    const double x = double(rig.inputs[0][i]);
                    c = c - k * s;
                    s = s + k * c;
                    const double y2 = 0.6 * (double(1.4f * float(s) + 0.2f - amount) * x);
                    h = oneMinusA * y2 + a * h;
                    h = std::fabs(h) < 1e-30 ? 0.0 : h;
                    const float expected = float((x * (1.0 - w) + (y2 - h) * w) * level);
                    mismatches += rig.output[i] == expected ? 0 : 1;
                }
                mismatches += rig.Module().carrierCos == c && rig.Module().carrierSin == s ? 0 : 1;
            }
            EXPECT_EQ(mismatches, 0) << "word " << frequencyWord << " at " << rate << " Hz";
        }
}

TEST(RingMod, WithoutAudioInputTheOutputKeepsItsContents)
{
    ModuleRig<CRingMod, RingModParameters> rig(kKindRingMod, kRingModSlot);
    rig.Chunk(&RingModPresetChunk, RingWords(0x2000));
    rig.Configure();
    rig.AddTrigger(0, kTriggerHeld);
    float* out = rig.Connect(0);
    for (int i = 0; i < kBlockLength; ++i)
        out[i] = 0.25f;
    rig.Process();
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(out[i], 0.25f);
}

// ---------------------------------------------------------------------------------------------
// Parametric equaliser

constexpr int kEqSlot = 16;

struct EqRig : MonoEffectRig<CParamEQ, ParamEQParameters>
{
    explicit EqRig(std::vector<std::int16_t> words, double rate = kTestRate)
        : MonoEffectRig(kKindParamEQ, kEqSlot, &ParamEQPresetChunk, std::move(words), rate)
    {
    }
};

/** Every gain at 0 dB (word 0x2000), all bands off, fully wet at unity level. */
std::vector<std::int16_t> FlatEqWords(std::initializer_list<std::pair<int, int>> more = {})
{
    return Override(
        ChunkWords(25, {{8, 0x2000}, {10, 0x2000}, {13, 0x2000}, {16, 0x2000}, {21, 0x4000}, {23, 0x3000}}), more);
}

/** Steady-state gain in dB of a sine at hertz through the rig. */
double MeasuredGainDb(EqRig& rig, double hertz, double rate = kTestRate)
{
    EffectRun run(rig, {rig.input}, {rig.output});
    const int blocks = int(rate / kBlockLength);
    run.Blocks(blocks, [&](int, long n) { return SineAt(0.25, hertz, n, rate); });
    return 20.0 * std::log10(PeakFrom(run.tracks[0], std::size_t(blocks * kBlockLength / 2)) / 0.25);
}

TEST(ParamEQ, PeakGainAtTheCentreFollowsTheDesign)
{
    struct Case
    {
        int band;   // 1 or 2
        int frequencyWord;
        int gainWord;
        int qWord;
        double rate;
    };
    const Case cases[] = {
        {1, 6554, 10923, 6554, 44100.0},  // 1000 Hz, +12 dB, Q 4
        {1, 6554, 5461, 0, 44100.0},      // 1000 Hz, about -12 dB, Q 1
        {2, 9000, 0x4000, 0x4000, 44100.0}, // about 5200 Hz, +20 dB, Q 20
        {2, 3277, 12000, 3277, 44100.0},  // 100 Hz, about +14 dB, Q 2
        {1, 4915, 0, 9830, 44100.0},      // 500 Hz, -20 dB, Q 8
        {1, 6554, 10923, 6554, 48000.0},  // at 48 kHz the band sits where it sits at 44.1 kHz
        {1, 6554, 10923, 6554, 8000.0},
    };
    for (const Case& c : cases)
    {
        const int base = c.band == 1 ? 9 : 12;
        EqRig rig(FlatEqWords({{base, c.frequencyWord}, {base + 1, c.gainWord}, {base + 2, c.qWord},
                               {c.band == 1 ? 18 : 19, 1}}),
                  c.rate);
        const int frequency = c.band == 1 ? kEqPeak1Frequency : kEqPeak2Frequency;
        const double centre = double(rig.record.bands[frequency]);
        const double design = double(rig.record.bands[frequency + 1]);
        EXPECT_NEAR(MeasuredGainDb(rig, centre, c.rate), design, 0.1)
            << "band " << c.band << " at " << centre << " Hz, " << design << " dB";
    }
}

TEST(ParamEQ, FlatGainsAndSwitchedOffBandsLeaveTheSignal)
{
    // Gains at 0 dB with every band on, and strong gains with every band off: both give x x level.
    const auto flatOn = FlatEqWords({{7, 0x1000}, {9, 0x2000}, {11, 0x4000}, {12, 0x3000}, {15, 0x3800},
                                     {17, 1}, {18, 1}, {19, 1}, {20, 1}});
    const auto strongOff = FlatEqWords({{8, 0x4000}, {10, 0}, {13, 0x4000}, {16, 0}, {23, 0x2000}});
    for (const auto& words : {flatOn, strongOff})
    {
        EqRig rig(words);
        EffectRun run(rig, {rig.input}, {rig.output});
        TestNoise noise;
        std::vector<float> input;
        run.Blocks(40, [&](int, long) {
            input.push_back(0.5f * noise.Next());
            return input.back();
        });
        const double level = rig.record.level;
        for (std::size_t n = 0; n < input.size(); ++n)
            ASSERT_NEAR(run.tracks[0][n], input[n] * level, 2e-6) << n;
    }
}

TEST(ParamEQ, FrequenciesGlideExceptTheLowShelfAndStayInTheAudioBand)
{
    EqRig rig(FlatEqWords({{7, 3277}, {9, 3277}}));
    ASSERT_NEAR(rig.record.bands[kEqPeak1Frequency], 100.0f, 0.1f);
    const float start = rig.Module().current[kEqPeak1Frequency];
    float display;
    int unit;
    ParamEQGetMappedValue(6554, 9, display, unit, &rig.record, &rig.globals);
    ParamEQGetMappedValue(6554, 7, display, unit, &rig.record, &rig.globals);
    const float target = rig.record.bands[kEqPeak1Frequency];
    rig.Process();
    EXPECT_NEAR(rig.Module().current[kEqPeak1Frequency], start + 0.0436965f * (target - start), 0.01f);
    EXPECT_EQ(rig.Module().current[kEqLowShelfFrequency], rig.record.bands[kEqLowShelfFrequency]);

    rig.AddControl(2, -10.0f); // low-shelf frequency far below 20 Hz
    rig.AddControl(4, 10.0f);  // peak 1 frequency far above 20 kHz
    for (int b = 0; b < 400; ++b)
    {
        rig.Process();
        ASSERT_LE(rig.Module().current[kEqPeak1Frequency], 20000.0f);
    }
    EXPECT_EQ(rig.Module().current[kEqLowShelfFrequency], 20.0f);
    EXPECT_EQ(rig.Module().current[kEqPeak1Frequency], 20000.0f);
}

TEST(ParamEQ, ModulatedQAndGainsAtTheirExtremesStayFinite)
{
    struct Case
    {
        int port;
        float modulation;
    };
    const Case cases[] = {{6, -1.0f}, {6, -5.0f}, {9, -1.0f}, {5, 300.0f}, {3, -300.0f}, {11, 1e6f}};
    for (const Case& c : cases)
    {
        EqRig rig(FlatEqWords({{8, 0x4000}, {10, 0x4000}, {13, 0}, {16, 0x4000}, {17, 1}, {18, 1}, {19, 1}, {20, 1}}));
        rig.AddControl(c.port, c.modulation);
        EffectRun run(rig, {rig.input}, {rig.output});
        TestNoise noise;
        run.Blocks(200, [&](int, long) { return 0.5f * noise.Next(); });
        for (float s : run.tracks[0])
            ASSERT_TRUE(std::isfinite(s)) << "port " << c.port << " modulation " << c.modulation;
    }
}

// ---------------------------------------------------------------------------------------------
// Distortion

constexpr int kDistortionSlot = 14;

struct DistortionRig : MonoEffectRig<CDistortion, DistortionParameters>
{
    explicit DistortionRig(std::vector<std::int16_t> words)
        : MonoEffectRig(kKindDistortion, kDistortionSlot, &DistortionPresetChunk, std::move(words))
    {
    }
};

/** Type and quality, drive word 0, offset word 0 (0.001), fully wet at unity level. */
std::vector<std::int16_t> DistortionWords(int type, int quality, std::initializer_list<std::pair<int, int>> more = {})
{
    return Override(ChunkWords(19, {{9, type}, {12, quality}, {14, 0x4000}, {17, 0x3000}}), more);
}

double DistortionPeak(std::vector<std::int16_t> words, double amplitude, double hertz)
{
    DistortionRig rig(std::move(words));
    EffectRun run(rig, {rig.input}, {rig.output});
    run.Blocks(1400, [&](int, long n) { return SineAt(amplitude, hertz, n); });
    return PeakFrom(run.tracks[0], run.tracks[0].size() / 2);
}

TEST(Distortion, TanhLimitsFullScaleAndCutsTheLowEndOnBothSides)
{
    EXPECT_LT(DistortionPeak(DistortionWords(0, 0), 1.0, 1000.0), 1.0);
    EXPECT_GT(DistortionPeak(DistortionWords(0, 0), 1.0, 1000.0), 0.6);
    // Two one-pole high-passes at 58.6 Hz: about 0.1 at 20 Hz against unity at 1 kHz.
    const double low = DistortionPeak(DistortionWords(0, 0), 0.01, 20.0);
    const double mid = DistortionPeak(DistortionWords(0, 0), 0.01, 1000.0);
    EXPECT_NEAR(low / mid, 0.104, 0.01);
}

TEST(Distortion, SteadyInputLeavesNoOffsetAtTheOutput)
{
    for (int quality : {0, 1})
    {
        DistortionRig rig(DistortionWords(0, quality, {{15, 0x2000}}));
        EffectRun run(rig, {rig.input}, {rig.output});
        run.Blocks(1400, [](int, long) { return 0.5f; });
        EXPECT_LT(PeakFrom(run.tracks[0], run.tracks[0].size() - 4096), 1e-4) << "quality " << quality;
    }
}

TEST(Distortion, OversampledTanhIsOnePointTwoTimesLouderAtSmallSignals)
{
    const double plain = DistortionPeak(DistortionWords(0, 0), 0.001, 1000.0);
    const double oversampled = DistortionPeak(DistortionWords(0, 1), 0.001, 1000.0);
    EXPECT_NEAR(oversampled / plain, 1.2, 0.02);
}

/** The 23-tap half-band interpolator of the oversampled tanh, symmetric around tap 11. */
constexpr double kHalfBandTaps[23] = {
    -0.00062701990838, 1.03e-12,         0.00473231950196, -5.55e-12,        -0.01964123360432, 1.59e-11,
    0.06010721422232,  -3.113e-11,       -0.16302273418814, 4.545e-11,       0.61844801950169,  0.99999999994862,
    0.61844801950169,  4.545e-11,        -0.16302273418814, -3.113e-11,      0.06010721422232,  1.59e-11,
    -0.01964123360432, -5.55e-12,        0.00473231950196,  1.03e-12,        -0.00062701990838};

/** Doubles the rate of a stream: each value followed by a zero, through the half-band filter. */
struct LiteralInterpolator
{
    std::vector<double> stuffed;
    void Push(double value, double& first, double& second)
    {
        for (double v : {value, 0.0})
            stuffed.push_back(v);
        first = At(stuffed.size() - 2);
        second = At(stuffed.size() - 1);
    }
    double At(std::size_t j) const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < 23 && i <= j; ++i)
            sum += kHalfBandTaps[i] * stuffed[j - i];
        return sum;
    }
};

TEST(Distortion, OversampledTanhMatchesTheLiteralInterpolatorChain)
{
    // High-pass, two rate doublings by direct convolution over the zero-stuffed streams, the sum
    // of the four shaped values, high-pass, mix.
    struct Case
    {
        const char* name;
        int driveWord;
        int offsetWord;
        int wetWord;
        double amplitude;
    };
    const Case cases[] = {{"soft drive", 0, 0, 0x4000, 0.5},
                          {"full drive", 0x4000, 0, 0x4000, 1.0},
                          {"full drive, loud", 0x4000, 0x3000, 0x4000, 8.0},
                          {"mid drive, quiet", 0x2000, 0x1000, 0x4000, 1e-4},
                          {"half wet", 0x3000, 0x2000, 0x2000, 0.7}};
    for (const Case& c : cases)
    {
        DistortionRig rig(DistortionWords(0, 1, {{8, c.driveWord}, {15, c.offsetWord}, {14, c.wetWord}}));
        const DistortionParameters& p = rig.record;
        const double c1 = rig.Module().c1;
        const double mix = double(p.dryWet);
        double inputHighPass = 0.0, previousInput = 0.0, outputHighPass = 0.0, previousShaped = 0.0;
        LiteralInterpolator first, second;
        double worst = 0.0, peak = 0.0;
        long n = 0;
        for (int b = 0; b < 300; ++b)
        {
            for (int i = 0; i < kBlockLength; ++i, ++n)
                rig.input[i] = SineAt(c.amplitude, 440.0, n) + SineAt(c.amplitude * 0.5, 7300.0, n);
            rig.Process();
            for (int i = 0; i < kBlockLength; ++i)
            {
                const float x = rig.input[i];
                const double v = double(x * p.drive - p.offset);
                inputHighPass = c1 * (inputHighPass + (v - previousInput));
                inputHighPass = std::fabs(inputHighPass) < 1e-30 ? 0.0 : inputHighPass;
                previousInput = v;
                double a1, a2, b1, b2, b3, b4;
                first.Push(inputHighPass, a1, a2);
                second.Push(a1, b1, b2);
                second.Push(a2, b3, b4);
                const double drive = p.drive;
                const float shaped = float(TanhSeries5(drive * b1) + TanhSeries5(drive * b2) +
                                           TanhSeries5(drive * b3) + TanhSeries5(drive * b4));
                outputHighPass = c1 * (outputHighPass + (double(shaped) - previousShaped));
                outputHighPass = std::fabs(outputHighPass) < 1e-30 ? 0.0 : outputHighPass;
                previousShaped = shaped;
                const double expected =
                    (double(x) * (1.0 - mix) + outputHighPass * mix * double(p.wetScale)) * double(p.outputGain);
                peak = std::max(peak, std::fabs(expected));
                worst = std::max(worst, std::fabs(double(rig.output[i]) - expected));
            }
        }
        ASSERT_GT(peak, 0.0) << c.name;
        EXPECT_LE(worst, 1e-6 * peak) << c.name;
    }
}

TEST(Distortion, BypassLeavesOnlyTheDryPartOfEachType)
{
    struct Case
    {
        int type;
        int quality;
        bool levelApplies; // the type's output law scales the dry part by the level
    };
    const Case cases[] = {{0, 0, true}, {0, 1, true}, {2, 0, false}, {3, 0, true}, {3, 1, false}, {4, 0, false},
                          {6, 0, false}};
    for (const Case& c : cases)
    {
        DistortionRig rig(DistortionWords(c.type, c.quality, {{8, 0x3000}, {17, 0x2000}, {18, 1}}));
        EffectRun run(rig, {rig.input}, {rig.output});
        run.Blocks(20, [](int, long n) { return SineAt(0.6, 500.0, n); });
        const double gain = c.levelApplies ? double(rig.record.outputGain) : 1.0;
        EXPECT_TRUE(IsScaledInput(run.tracks[0], [](long n) { return SineAt(0.6, 500.0, n); }, gain)) << "type " << c.type;
    }
}

TEST(Distortion, TypeOnePassesTheInputAndTypeSevenWritesNothing)
{
    DistortionRig one(DistortionWords(1, 0, {{17, 0x2000}}));
    EffectRun run(one, {one.input}, {one.output});
    run.Blocks(4, [](int, long n) { return SineAt(0.6, 500.0, n); });
    for (long n = 0; n < run.Sample(); ++n)
        ASSERT_FLOAT_EQ(run.tracks[0][std::size_t(n)], SineAt(0.6, 500.0, n));

    DistortionRig seven(DistortionWords(7, 0));
    for (int i = 0; i < kBlockLength; ++i)
    {
        seven.input[i] = 0.5f;
        seven.output[i] = -3.0f;
    }
    seven.Process();
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(seven.output[i], -3.0f);
}

TEST(Distortion, SoftClipperDoublesSmallInputsAndHoldsFullScale)
{
    // Type 2 at drive 1 without feedback, fully wet: y = clip(v) with v = x - 0.001.
    DistortionRig rig(DistortionWords(2, 0));
    struct Case
    {
        float x;
        float y;
    };
    const Case cases[] = {{0.101f, 0.2f}, {-0.099f, -0.2f}, {0.501f, 1.0f - 1.0f / 12.0f}, {0.9f, 1.0f}, {-3.0f, -1.0f}};
    for (const Case& c : cases)
    {
        for (int i = 0; i < kBlockLength; ++i)
            rig.input[i] = c.x;
        rig.Process();
        EXPECT_NEAR(rig.output[kBlockLength - 1], c.y, 1e-5) << "x " << c.x;
    }
}

} // namespace
