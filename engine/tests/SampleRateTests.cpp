// A patch sounds alike at every sample rate the engine runs at: each waveform of the oscillator
// keeps its level, and the ring modulator its wet level, its carrier's swing and a carrier free
// of the tone a direct current in its input would give, against the same at 44.1 kHz.

#include "EffectTestSupport.h"
#include "KernelFixture.h"
#include "OscillatorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

constexpr double kRates[] = {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
constexpr double kReferenceRate = 44100.0;
constexpr double kToleranceDb = 1.5;

double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

/** Amplitude of the component at frequency, through a Blackman-Harris window. */
double ToneAmplitude(const std::vector<float>& samples, double frequency, double rate)
{
    const std::vector<double> window = BlackmanHarris(samples.size());
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    const double omega = 2.0 * kPi * frequency / rate;
    for (std::size_t n = 0; n < samples.size(); ++n)
    {
        sum += window[n] * double(samples[n]) * std::polar(1.0, -omega * double(n));
        weight += window[n];
    }
    return 2.0 * std::abs(sum) / weight;
}

/** One waveform of the oscillator: its code, pitch mode and hard sync. */
struct Wave
{
    const char* name;
    int code;
    bool fast;
    bool sync;
};

const Wave kWaves[] = {
    {"slow saw", 0, false, false},          {"slow pulse", 1, false, false},
    {"slow sine", 2, false, false},         {"slow triangle", 3, false, false},
    {"fast saw", 0, true, false},           {"fast pulse", 1, true, false},
    {"fast sine", 2, true, false},          {"fast triangle", 3, true, false},
    {"slow synced saw", 0, false, true},    {"slow synced pulse", 1, false, true},
    {"slow synced sine", 2, false, true},   {"fast synced saw", 0, true, true},
    {"fast synced pulse", 1, true, true},
};

/**
    An oscillator playing a wave at 261.6 Hz at a rate, in blocks: fast mode through a silent
    audio-rate pitch input, hard sync from a master at 2.37 times lower. The pulse is a square
    (width word 0: 0.504).
*/
class WaveSource
{
public:
    WaveSource(const Wave& wave, double rate, double hz = 261.6)
    {
        OscSettings settings;
        settings.codes[0] = wave.code;
        settings.width = 0;
        settings.sync = wave.sync ? 1 : 0;
        mSlave = std::make_unique<OscillatorRig>(settings);
        TuneTo(AtRate(*mSlave, rate), hz);
        if (wave.fast)
            mSlave->AddAudio(0, 0);
        if (wave.sync)
        {
            mMaster = std::make_unique<OscillatorRig>();
            TuneTo(AtRate(*mMaster, rate), hz / 2.37);
            mStream = mMaster->Connect(4);
            mSyncIn = mSlave->AddAudio(3);
        }
        mOut = mSlave->Connect(0);
    }

    /** The host's rate from the next block on. */
    void SetRate(double rate)
    {
        if (mMaster)
            mMaster->globals.SetSampleRate(rate);
        mSlave->globals.SetSampleRate(rate);
    }

    /** The next block. */
    const float* Next()
    {
        if (mMaster)
        {
            mMaster->Process();
            std::copy(mStream, mStream + kBlockLength, mSyncIn);
        }
        mSlave->Process();
        return mOut;
    }

private:
    std::unique_ptr<OscillatorRig> mMaster;
    std::unique_ptr<OscillatorRig> mSlave;
    float* mStream = nullptr;
    float* mSyncIn = nullptr;
    float* mOut = nullptr;
};

/** Blocks covering seconds at rate. */
int BlocksOf(double seconds, double rate)
{
    return int(seconds * rate / kBlockLength);
}

/** The wave's level (RMS in dB) over a second after a fifth of a second. */
double WaveLevelDb(const Wave& wave, double rate)
{
    WaveSource source(wave, rate);
    for (int b = 0; b < BlocksOf(0.2, rate); ++b)
        source.Next();
    std::vector<float> samples;
    for (int b = 0; b < BlocksOf(1.0, rate); ++b)
    {
        const float* block = source.Next();
        samples.insert(samples.end(), block, block + kBlockLength);
    }
    return Db(Rms(samples));
}

TEST(SampleRates, EachWaveformKeepsItsLevelAtEveryRate)
{
    // The slow saw carried a direct current that only 44.1 kHz took away (at 8 kHz it stood
    // 0.75 above the wave), the triangle's integrator and the synced sine's ring grew with the
    // rate (+12.5 dB at 192 kHz, -14 to -22 dB at 8 kHz).
    for (const Wave& wave : kWaves)
    {
        const double reference = WaveLevelDb(wave, kReferenceRate);
        for (double rate : kRates)
            EXPECT_NEAR(WaveLevelDb(wave, rate), reference, kToleranceDb) << wave.name << " at " << rate << " Hz";
    }
}

/** What the ring modulator of the effect forms (300 Hz carrier, amount 0.7, wet 0.75) makes of a wave. */
struct RingModSound
{
    double wetDb;  ///< output level against input level
    double leakDb; ///< the tone at the carrier frequency against the output level
};

RingModSound RingModOf(const Wave& wave, double rate)
{
    const EffectForm& form = Forms().front();
    WaveSource source(wave, rate);
    RingModRig rig(WordsOf(form), false, rate);
    std::vector<float> in, out;
    for (int b = 0; b < BlocksOf(1.2, rate); ++b)
    {
        const float* block = source.Next();
        std::copy(block, block + kBlockLength, rig.inputs[0]);
        rig.Process();
        if (b < BlocksOf(0.2, rate))
            continue;
        in.insert(in.end(), block, block + kBlockLength);
        out.insert(out.end(), rig.output, rig.output + kBlockLength);
    }
    const double level = Rms(out);
    return {Db(level / Rms(in)), Db(ToneAmplitude(out, double(rig.record.frequency), rate) / level)};
}

TEST(SampleRates, TheRingModulatorOfEachWaveformKeepsItsLevelAndNoCarrierLeaksAtEveryRate)
{
    // The slow saw's direct current became a tone at the carrier's frequency: from -60 dB of the
    // output at 44.1 kHz to -22 dB at 48 kHz and +1.4 dB at 8 kHz, and the synced saws' from
    // -1.7 dB to +1.5 dB; the wet level rose by 1.9 dB. The tone stays 40 dB below the output, or,
    // where the wave carries a direct current of its own (a synced wave cut short, the pulse at
    // its narrowest width of 0.504), no more than 1.5 dB above its level at 44.1 kHz.
    ASSERT_EQ(Forms().front().kind, kKindRingMod);
    for (const Wave& wave : kWaves)
    {
        const RingModSound reference = RingModOf(wave, kReferenceRate);
        for (double rate : kRates)
        {
            const RingModSound sound = RingModOf(wave, rate);
            EXPECT_NEAR(sound.wetDb, reference.wetDb, kToleranceDb) << wave.name << " at " << rate << " Hz";
            EXPECT_LT(sound.leakDb, std::max(-40.0, reference.leakDb + kToleranceDb))
                << wave.name << " at " << rate << " Hz, " << reference.leakDb << " dB at 44.1 kHz";
        }
    }
}

/** The level (dB) of a 440 Hz sine at half scale through the ring modulator at a carrier word, fully wet. */
double CarrierLevelDb(int frequencyWord, double rate)
{
    RingModRig rig(RingWords(frequencyWord), false, rate);
    std::vector<float> out;
    long n = 0;
    for (int b = 0; b < BlocksOf(1.2, rate); ++b)
    {
        for (int i = 0; i < kBlockLength; ++i, ++n)
            rig.inputs[0][i] = SineAt(0.5, 440.0, n, rate);
        rig.Process();
        if (b >= BlocksOf(0.2, rate))
            out.insert(out.end(), rig.output, rig.output + kBlockLength);
    }
    return Db(Rms(out));
}

TEST(SampleRates, TheRingModulatorsCarrierKeepsItsSwingAtEveryRate)
{
    // The coupled pair swings by 1 / cos(pi f / rate): at 8 kHz a 3 kHz carrier sat 8.45 dB above
    // a 30 Hz one, 0.28 dB at 44.1 kHz.
    for (int frequencyWord : {0x4000, 4915, 0x2000})
    {
        const double reference = CarrierLevelDb(frequencyWord, kReferenceRate);
        for (double rate : kRates)
            EXPECT_NEAR(CarrierLevelDb(frequencyWord, rate), reference, 0.5)
                << "carrier word " << frequencyWord << " at " << rate << " Hz";
    }
}

} // namespace

namespace
{

/** The rates a host takes in turn, a new one every seven blocks. */
double SwitchedRate(int block)
{
    return (block / 7) % 2 == 0 ? 8000.0 : 192000.0;
}

/** The peak of a wave over 4000 blocks, at a fixed rate or at rates switched every seven blocks. */
float WavePeak(const Wave& wave, double rate, bool switching)
{
    WaveSource source(wave, switching ? SwitchedRate(0) : rate);
    float peak = 0.0f;
    for (int b = 0; b < 4000; ++b)
    {
        if (switching)
            source.SetRate(SwitchedRate(b));
        const float* block = source.Next();
        if (b >= 100)
            for (int i = 0; i < kBlockLength; ++i)
                peak = std::max(peak, std::fabs(block[i]));
    }
    return peak;
}

TEST(SampleRates, EachWaveformUnderRatesSwitchedEverySevenBlocksKeepsItsPeak)
{
    // The saw ring's unread samples carried the offset of the rate they were written at: from
    // 8 kHz to 192 kHz they stood 28.27 f / 8000 below the wave (a 261.6 Hz saw peaked at 1.54
    // instead of 0.66). The pulse counters counted 64ths of a sample of the old rate, so the
    // pulse jumped within its period (1.10 instead of 0.72).
    for (const Wave& wave : kWaves)
    {
        const float fixed = std::max(WavePeak(wave, 8000.0, false), WavePeak(wave, 192000.0, false));
        EXPECT_LT(WavePeak(wave, 0.0, true), 1.25f * fixed) << wave.name << ", " << fixed << " at a fixed rate";
    }
}

} // namespace

namespace
{

/**
    The peak of part 1's default program with both effect slots on one kind (0: none), its voices
    through the ring modulator of the effect forms on both lines or not: a chord of four keys held
    for 3000 blocks and released for 3000, at a fixed rate or at rates switched every seven blocks.
*/
float InstrumentPeak(int effectKind, bool ringModulators, double rate, bool switching)
{
    ManualHostClock clock(1000);
    auto kernel = MakeKernel(clock);
    kernel->prepareToPlay(switching ? SwitchedRate(0) : rate, kBlockLength);
    TalvexKernelProgram state(*kernel);
    state.InitializeDefault();
    float left[kBlockLength], right[kBlockLength];
    RenderBlock(*kernel, left, right);
    if (ringModulators)
        for (int line : {0, 1})
            InsertIntoLine(state, Forms().front(), line);
    state.SetEffectKind(0, effectKind);
    state.SetEffectKind(1, effectKind);
    RenderBlock(*kernel, left, right);
    float peak = 0.0f;
    for (int b = 0; b < 6000; ++b)
    {
        if (switching)
            kernel->prepareToPlay(SwitchedRate(b), kBlockLength);
        for (int key : {48, 60, 67, 76})
            if (b == 0 || b == 3000)
                kernel->processMidiNoteEvent(b == 0 ? 0x90 : 0x80, key, b == 0 ? 110 : 0);
        RenderBlock(*kernel, left, right);
        for (int i = 0; i < kBlockLength; ++i)
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    return peak;
}

TEST(SampleRates, TheMultiEffectsUnderRatesSwitchedEverySevenBlocksStayAtTheirPeak)
{
    // Every switch moved the saws' offset against their band-limited steps (at 8 kHz 28.27 f / 8000,
    // 0.9 for middle C), jumped the pulses within their periods, scaled the synced sine's
    // accumulator and the DPW pulse's step by 24: the multi effects peaked at 2 to 4 times their
    // peak at a fixed rate. What stays is a block's worth of each ring written at the rate before
    // and the recursive filters' states made for the coefficients of the rate before (the stereo
    // phaser's stages, far from their analog form near 8 kHz, peak at 1.3 times).
    static const char* const kKinds[] = {"no effect", "chorus", "delay", "reverb", "stereo phaser"};
    for (bool ringModulators : {false, true})
        for (int kind = 0; kind <= 4; ++kind)
        {
            const float fixed = std::max({InstrumentPeak(kind, ringModulators, 8000.0, false),
                                          InstrumentPeak(kind, ringModulators, 44100.0, false),
                                          InstrumentPeak(kind, ringModulators, 192000.0, false)});
            EXPECT_LT(InstrumentPeak(kind, ringModulators, 0.0, true), 1.4f * fixed)
                << kKinds[kind] << (ringModulators ? ", ring modulators on both lines" : "") << ", " << fixed
                << " at a fixed rate";
        }
}

} // namespace

namespace
{

/**
    The samples of an effect form's insert module configured at one rate and run at 192 kHz, fed
    noise: the same as of one configured at 192 kHz when its poles follow the rate.
*/
std::vector<float> InsertAt192kHz(const EffectForm& form, double configuredRate)
{
    KernelPools pools;
    pools.CreatePools();
    PooledEffect effect(form, WordsOf(form), pools, configuredRate);
    effect.globals.SetSampleRate(192000.0);
    TestNoise noise;
    std::vector<float> samples;
    for (int b = 0; b < 200; ++b)
    {
        effect.Block(&noise, 0.5f);
        const float* out = effect.Output(0);
        samples.insert(samples.end(), out, out + kBlockLength);
    }
    return samples;
}

/** The same of the oscillator playing a wave. */
std::vector<float> WaveAt192kHz(const Wave& wave, double configuredRate)
{
    WaveSource source(wave, configuredRate);
    source.SetRate(192000.0);
    std::vector<float> samples;
    for (int b = 0; b < 200; ++b)
    {
        const float* block = source.Next();
        samples.insert(samples.end(), block, block + kBlockLength);
    }
    return samples;
}

TEST(SampleRates, AModuleConfiguredAtOneRateRunsAtAnotherAsIfConfiguredThere)
{
    // A host changes the rate between blocks, with no configure: the ring modulator's high-pass,
    // the distortion's and the oscillator's direct-current poles stayed those of the rate they
    // were configured at (from 8 kHz to 192 kHz a corner of 76 Hz moved to 1.8 kHz).
    for (const EffectForm& form : Forms())
    {
        if (form.name == "ring modulator" || form.name == "distortion tanh")
        {
            EXPECT_EQ(InsertAt192kHz(form, 8000.0), InsertAt192kHz(form, 192000.0)) << form.name;
        }
    }
    for (const Wave& wave : kWaves)
    {
        if (std::string(wave.name) == "slow triangle" || std::string(wave.name) == "slow synced sine")
        {
            EXPECT_EQ(WaveAt192kHz(wave, 8000.0), WaveAt192kHz(wave, 192000.0)) << wave.name;
        }
    }
}

} // namespace
