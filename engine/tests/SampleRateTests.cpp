// A patch sounds alike at every sample rate the engine runs at: each waveform of the oscillator
// keeps its level, and the ring modulator its wet level, its carrier's swing and a carrier free
// of the tone a direct current in its input would give, against the same at 44.1 kHz.

#include "EffectTestSupport.h"
#include "KernelFixture.h"
#include "OscillatorRig.h"

#include <Common/SynthModules/CChorus.h>
#include <Common/SynthModules/CParamEQ.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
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

namespace
{

/**
    Noise of the same spectrum in hertz and the same level at every rate: white noise through two
    one-pole low-passes at 1.5 kHz, scaled by the square root of the rate.
*/
class ProbeNoise
{
public:
    explicit ProbeNoise(double rate) : mPole(std::exp(-2.0 * kPi * 1500.0 / rate)), mScale(std::sqrt(rate / 44100.0)) {}

    float Next(int channel)
    {
        const double x = double(mNoise.Next()) * mScale;
        mFirst[channel] += (1.0 - mPole) * (x - mFirst[channel]);
        mSecond[channel] += (1.0 - mPole) * (mFirst[channel] - mSecond[channel]);
        return float(mSecond[channel]);
    }

private:
    TestNoise mNoise;
    double mPole;
    double mScale;
    double mFirst[2] = {};
    double mSecond[2] = {};
};

/** The gain (dB) of an effect form over four seconds of probe noise, after the first second. */
double EffectGainDb(const EffectForm& form, double rate)
{
    KernelPools pools;
    pools.CreatePools();
    PooledEffect effect(form, WordsOf(form), pools, rate);
    ProbeNoise probe(rate);
    double in = 0.0, out = 0.0;
    const int blocks = BlocksOf(4.0, rate);
    for (int b = 0; b < blocks; ++b)
    {
        float first[kBlockLength];
        effect.Fill([&](int port, int i) {
            const float x = probe.Next(port);
            if (port == 0)
                first[i] = x;
            return x;
        });
        effect.Process();
        if (b < blocks / 4)
            continue;
        for (int i = 0; i < kBlockLength; ++i)
        {
            in += double(first[i]) * first[i];
            out += double(effect.Output(0)[i]) * effect.Output(0)[i];
        }
    }
    return 10.0 * std::log10(out / in);
}

TEST(SampleRates, EachEffectKeepsItsGainAtEveryRate)
{
    // The equaliser's bands were placed for 44.1 kHz (a band of 1 kHz sat at 181 Hz at 8 kHz), the
    // reverb's low cut too, the delay's damping ran as if at 88.2 kHz, and the phasers' top corner
    // lay past the rate at its lower end.
    for (const EffectForm& form : Forms())
    {
        const double reference = EffectGainDb(form, kReferenceRate);
        for (double rate : kRates)
            EXPECT_NEAR(EffectGainDb(form, rate), reference, kToleranceDb) << form.name << " at " << rate << " Hz";
    }
}

/** The response of an effect form's output to a unit impulse on its first input, for seconds. */
std::vector<float> ImpulseResponse(const EffectForm& form, double rate, double seconds, std::size_t output)
{
    KernelPools pools;
    pools.CreatePools();
    PooledEffect effect(form, WordsOf(form), pools, rate);
    std::vector<float> response;
    for (int b = 0; b < BlocksOf(seconds, rate); ++b)
    {
        effect.Fill([b](int port, int i) { return port == 0 && b == 0 && i == 0 ? 1.0f : 0.0f; });
        effect.Process();
        response.insert(response.end(), effect.Output(output), effect.Output(output) + kBlockLength);
    }
    return response;
}

/** The time (s) of the largest magnitude from a time on. */
double PeakTime(const std::vector<float>& response, double rate, double from)
{
    std::size_t at = std::size_t(from * rate);
    for (std::size_t n = at; n < response.size(); ++n)
        if (std::fabs(response[n]) > std::fabs(response[at]))
            at = n;
    return double(at) / rate;
}

/** Mean square (dB) of a response over 100 ms from a time (s). */
double EnergyDbAt(const std::vector<float>& response, double rate, double time)
{
    const std::size_t from = std::size_t(time * rate), count = std::size_t(0.1 * rate);
    double sum = 1e-30;
    for (std::size_t n = from; n < from + count && n < response.size(); ++n)
        sum += double(response[n]) * response[n];
    return 10.0 * std::log10(sum / double(count));
}

/** How fast (dB a second) a response's energy falls from 0.3 s to 1.5 s: its least-squares slope. */
double DecayRate(const std::vector<float>& response, double rate)
{
    double n = 0.0, t = 0.0, e = 0.0, tt = 0.0, te = 0.0;
    for (double time = 0.3; time < 1.45; time += 0.1)
    {
        const double energy = EnergyDbAt(response, rate, time);
        n += 1.0;
        t += time;
        e += energy;
        tt += time * time;
        te += time * energy;
    }
    return -(n * te - t * e) / (n * tt - t * t);
}

const EffectForm& FormNamed(const std::string& name)
{
    for (const EffectForm& form : Forms())
        if (form.name == name)
            return form;
    return Forms().front();
}

TEST(SampleRates, DelaysAndTailsTakeTheSameTimeAtEveryRate)
{
    // The delay's times, the chorus's distances and the reverb's lines were counted in samples:
    // at 192 kHz the echo came 4.35 times sooner and the reverb's tail died 4.35 times faster,
    // at 8 kHz 5.5 times later and slower. The reverb's feedback sum lagged the lines by a sample,
    // whose phase at a given frequency grows as the rate falls: with the lines' times alone its
    // tail still fell by 25 dB a second at 8 and 11.025 kHz, against 33.5 at 44.1 kHz.
    const EffectForm& delay = FormNamed("delay");
    const EffectForm& chorus = FormNamed("mono chorus");
    const EffectForm& reverb = FormNamed("reverb");
    const double echo = PeakTime(ImpulseResponse(delay, kReferenceRate, 1.0, 1), kReferenceRate, 0.01);
    const double voice = PeakTime(ImpulseResponse(chorus, kReferenceRate, 0.1, 0), kReferenceRate, 0.001);
    const double tail = DecayRate(ImpulseResponse(reverb, kReferenceRate, 1.6, 0), kReferenceRate);
    EXPECT_NEAR(echo, 34000.0 / 44100.0, 0.0002);
    EXPECT_GT(tail, 10.0);
    EXPECT_LT(tail, 100.0);
    for (double rate : kRates)
    {
        EXPECT_NEAR(PeakTime(ImpulseResponse(delay, rate, 1.0, 1), rate, 0.01), echo, 0.00005) << rate << " Hz";
        EXPECT_NEAR(PeakTime(ImpulseResponse(chorus, rate, 0.1, 0), rate, 0.001), voice, 0.05 * voice)
            << rate << " Hz";
        EXPECT_NEAR(DecayRate(ImpulseResponse(reverb, rate, 1.6, 0), rate), tail, 0.1 * tail) << rate << " Hz";
    }
}

} // namespace

namespace
{

/** The share of a step in a smoothed value covered after a time, from its value before and after. */
double Covered(double from, double to, double now)
{
    return (now - from) / (to - from);
}

/** The share that a glide of step k per block at 44.1 kHz covers in the time of blocks at rate. */
double ReferenceGlide(double k, int blocks, double rate)
{
    return 1.0 - std::pow(1.0 - k, double(blocks) * kReferenceRate / rate);
}

/** The pulse width's glide: its share covered in blocks after the width word moved. */
double WidthGlide(double rate, int blocks)
{
    OscSettings settings;
    settings.codes[0] = 1;
    OscillatorRig rig(settings);
    AtRate(rig, rate);
    rig.Connect(0);
    rig.Process();
    const double from = rig.Module().smoothedWidth;
    rig.record.width = 0.9f;
    for (int b = 0; b < blocks; ++b)
        rig.Process();
    return Covered(from, 0.9, rig.Module().smoothedWidth);
}

/**
    An effect form's glide: the share of a parameter's move to target that its smoothed value
    covers in blocks.
*/
double EffectGlide(const char* name, double rate, int blocks, float target,
                   const std::function<float&(ModuleParameters&)>& parameter,
                   const std::function<float(const ModuleBase&)>& smoothed)
{
    KernelPools pools;
    pools.CreatePools();
    const EffectForm& form = FormNamed(name);
    PooledEffect effect(form, WordsOf(form), pools, rate);
    effect.Block(nullptr);
    const double from = smoothed(*effect.module);
    parameter(*effect.record) = target;
    for (int b = 0; b < blocks; ++b)
        effect.Block(nullptr);
    return Covered(from, target, smoothed(*effect.module));
}

double ChorusDepthGlide(double rate, int blocks)
{
    return EffectGlide(
        "mono chorus", rate, blocks, 1.0f,
        [](ModuleParameters& record) -> float& { return static_cast<ChorusParameters&>(record).depth; },
        [](const ModuleBase& module) { return static_cast<const CChorus&>(module).smoothedDepth; });
}

double EqualiserGlide(double rate, int blocks)
{
    return EffectGlide(
        "equaliser", rate, blocks, 2000.0f,
        [](ModuleParameters& record) -> float& {
            return static_cast<ParamEQParameters&>(record).bands[kEqPeak1Frequency];
        },
        [](const ModuleBase& module) { return static_cast<const CParamEQ&>(module).current[kEqPeak1Frequency]; });
}

TEST(SampleRates, ParameterGlidesTakeTheSameTimeAtEveryRate)
{
    // The one-pole glides step once per block, so at 192 kHz they ran 4.35 times faster and at
    // 8 kHz 5.5 times slower: their step is that of the same time at every rate.
    for (double rate : kRates)
    {
        const int shortTime = BlocksOf(0.02, rate), longTime = BlocksOf(0.5, rate);
        EXPECT_NEAR(WidthGlide(rate, shortTime), ReferenceGlide(0.05, shortTime, rate), 1e-3) << rate << " Hz";
        EXPECT_NEAR(ChorusDepthGlide(rate, longTime), ReferenceGlide(0.001, longTime, rate), 1e-3) << rate << " Hz";
        EXPECT_NEAR(EqualiserGlide(rate, shortTime), ReferenceGlide(0.0436965, shortTime, rate), 1e-3)
            << rate << " Hz";
    }
}

} // namespace
