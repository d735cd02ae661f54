#include "OscillatorRig.h"

#include <Common/SynthModules/COscillator.h>
#include <Common/SynthModules/SemitoneTable.h>
#include <engine/Common/Kernel/HostClock.h>
#include <Generated/MinBlepTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

TEST(Oscillator, ReferenceTuningGivesMiddleC)
{
    OscillatorRig rig;
    EXPECT_NEAR(rig.record.baseFactor, 0.5946f, 1e-4f);
    float* sine = rig.Connect(2);
    const auto samples = rig.Render(sine, 1400);
    EXPECT_NEAR(ZeroCrossingFrequency(samples, 44100.0), 261.6, 0.1);
    EXPECT_NEAR(rig.Module().blockFrequency, 440.0f * 0.5946f, 0.01f);
}

struct TuningCase
{
    const char* name;
    OscSettings settings;
    float pitch;   ///< semitones on input 0
    int voice;
    double expected; ///< Hz
};

// Test listings show the case's name instead of its bytes.
void PrintTo(const TuningCase& c, std::ostream* out) { *out << c.name; }

class OscillatorTuning : public ::testing::TestWithParam<TuningCase>
{
};

TEST_P(OscillatorTuning, MeasuredFrequencyFollowsTuneAndPitch)
{
    const TuningCase& c = GetParam();
    OscillatorRig rig(c.settings, c.voice);
    rig.AddControl(0, c.pitch);
    float* saw = rig.Connect(0);
    const auto samples = rig.Render(saw, 1400);
    const double measured = ZeroCrossingFrequency(samples, 44100.0);
    EXPECT_NEAR(measured, c.expected, c.expected * 2e-4 + 0.01) << c.name;
    EXPECT_NEAR(rig.Module().blockFrequency, c.expected, c.expected * 1e-4 + 0.001) << c.name;
}

OscSettings With(int octave, std::int16_t coarse, int type = 8, int lowFrequency = 0)
{
    OscSettings s;
    s.octave = octave;
    s.coarse = coarse;
    s.type = type;
    s.lowFrequency = lowFrequency;
    return s;
}

const double kC = 440.0 * 0.5946;
const double kDetune = 0.3 * 0.14; // no global detune

INSTANTIATE_TEST_SUITE_P(
    Table, OscillatorTuning,
    ::testing::Values(
        TuningCase{"OctaveUp", With(1, 5461), 0.0f, 0, 2.0 * kC},
        TuningCase{"TwoOctavesOfCoarse", With(0, 16384), 0.0f, 0, 4.0 * kC},
        TuningCase{"CoarseHalfIsSixSemitones", With(0, 8192), 0.0f, 0, kC * std::pow(2.0, 6.0 / 12.0)},
        TuningCase{"Type8DropsTheCoarseFraction", With(0, 8520), 0.0f, 0, kC * std::pow(2.0, 6.0 / 12.0)},
        // 6.72 semitones, read between the table's entries for 6 and 7.
        TuningCase{"Type0KeepsTheCoarseFraction", With(0, 8520, 0), 0.0f, 0,
                   kC * (0.279296875 * std::pow(2.0, 6.0 / 12.0) + 0.720703125 * std::pow(2.0, 7.0 / 12.0))},
        TuningCase{"PitchInputInSemitones", With(0, 5461), 12.0f, 0, 2.0 * kC},
        TuningCase{"Voice1DetunesUp", With(0, 5461), 0.0f, 1, kC + kDetune * std::log(2.0)},
        TuningCase{"Voice2DetunesDown", With(0, 5461), 0.0f, 2, kC - kDetune * std::log(3.0)},
        TuningCase{"HighPitchClampsAt17900", With(0, 5461), 200.0f, 0, 17900.0},
        TuningCase{"LowPitchClampsAt4", With(0, 5461), -200.0f, 0, 4.0},
        TuningCase{"LowFrequencyModeIgnoresThePitch", With(0, 5461, 8, 1), 24.0f, 0, 26.0 * 0.5946}),
    [](const ::testing::TestParamInfo<TuningCase>& info) { return std::string(info.param.name); });

TEST(Oscillator, Type0CoarseFractionAndTypeLaws)
{
    OscSettings type0 = With(0, 8520, 0);
    OscillatorRig rig(type0);
    EXPECT_NEAR(std::log2(rig.record.coarseRatio) * 12.0, 6.72, 0.01);
    EXPECT_FLOAT_EQ(OscillatorCoarseSemitones(1.5f, 8), 24.0f);
    EXPECT_FLOAT_EQ(OscillatorCoarseSemitones(-0.5f, 8), -12.0f);
    EXPECT_NEAR(OscillatorWidthTalvex(0.5f), 0.7194f, 1e-6f);
    EXPECT_NEAR(OscillatorPwmDepth(0.5f), 0.2164f, 1e-6f);
    EXPECT_FLOAT_EQ(OscillatorPwmDepth(-0.1f), 0.0f);
    EXPECT_FLOAT_EQ(SemitonePower(12.0f), 2.0f);
    EXPECT_FLOAT_EQ(SemitonePower(300.0f), gTablePuissanceRacineDeux[312]);
    EXPECT_FLOAT_EQ(SemitonePower(-300.0f), gTablePuissanceRacineDeux[0]);
}

TEST(Oscillator, Saw441WrapsEveryHundredSamples)
{
    OscillatorRig rig;
    TuneTo(rig, 441.0);
    float* saw = rig.Connect(0);
    const auto samples = rig.Render(saw, 400);
    std::vector<double> wraps;
    for (std::size_t i = 4000; i < samples.size(); ++i)
        if (samples[i - 1] > 0.0f && samples[i] <= 0.0f && samples[i - 1] - samples[i] > 0.3f)
            wraps.push_back(double(i));
    ASSERT_GE(wraps.size(), 50u);
    for (std::size_t k = 1; k < wraps.size(); ++k)
        EXPECT_NEAR(wraps[k] - wraps[k - 1], 100.0, 1.0) << k;
    EXPECT_NEAR((wraps.back() - wraps.front()) / double(wraps.size() - 1), 100.0, 0.05);
    float peak = 0.0f;
    for (std::size_t i = 4000; i < samples.size(); ++i)
        peak = std::fmax(peak, std::fabs(samples[i]));
    EXPECT_GT(peak, 0.45f);
    EXPECT_LT(peak, 0.65f);
}

// Aliasing of a high saw: the power outside the harmonics, relative to the harmonics.
double AliasingDb(float* out, OscillatorRig& rig, double hz)
{
    const std::size_t n = 16384;
    rig.Render(out, 64); // settle
    const auto samples = rig.Render(out, int(n / kBlockLength));
    const auto window = BlackmanHarris(n);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = double(samples[i]) * window[i];
    const auto power = PowerSpectrum(x);
    const double binHz = 44100.0 / double(n);
    double harmonic = 0.0, other = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k)
    {
        const double f = double(k) * binHz;
        if (f < 0.5 * hz)
            continue; // direct current is no alias
        const double nearest = std::round(f / hz) * hz;
        if (std::fabs(f - nearest) <= 5.0 * binHz)
            harmonic += power[k];
        else
            other += power[k];
    }
    return 10.0 * std::log10(other / harmonic);
}

TEST(Oscillator, HighSawAliasingStaysBelowTheBound)
{
    // A 4186 Hz saw (C8) keeps 5 harmonics below Nyquist; everything else in the spectrum is folded back.
    const double kBoundDb = -60.0; // measured about -70 dB for both waves
    OscillatorRig rig;
    TuneTo(rig, 4186.0);
    float* saw = rig.Connect(0);
    const double aliasing = AliasingDb(saw, rig, 4186.0);
    EXPECT_LT(aliasing, kBoundDb) << "aliasing " << aliasing << " dB";

    OscSettings pulse;
    pulse.codes[0] = 1;
    OscillatorRig pulseRig(pulse);
    TuneTo(pulseRig, 4186.0);
    float* square = pulseRig.Connect(0);
    EXPECT_LT(AliasingDb(square, pulseRig, 4186.0), kBoundDb);
}

TEST(Oscillator, PulseWidthSetsTheHighShareOfThePeriod)
{
    for (auto [width, share] : {std::pair{0.25f, 0.25}, {0.5f, 0.5}})
    {
        OscSettings s;
        s.codes[0] = 1;
        s.type = 0; // plain width law
        s.width = std::int16_t(width * 16384.0f);
        OscillatorRig rig(s);
        TuneTo(rig, 441.0);
        float* out = rig.Connect(0);
        const auto samples = rig.Render(out, 200);
        int high = 0;
        for (std::size_t i = 3200; i < samples.size(); ++i)
            high += samples[i] > 0.0f;
        EXPECT_NEAR(double(high) / double(samples.size() - 3200), share, 0.02) << width;
    }
}

TEST(Oscillator, PulseWidthModulationDepthFollowsTheConnectionAmount)
{
    OscillatorRig rig;
    rig.AddControl(2, -1.0f, 0x2000); // amount 0.5, modulation sum -0.5
    rig.Connect(1);
    rig.Process();
    // depth(0.5) = 0.2164; sum -0.5 -> 0.506 + 0.75 x 0.2164
    EXPECT_NEAR(rig.Module().targetWidth, 0.506f + 0.75f * 0.2164f, 1e-5f);
    EXPECT_NEAR(rig.Module().smoothedWidth, rig.Module().targetWidth, 1e-6f);
}

TEST(Oscillator, FirstConnectedOutputTakesTheWaveOfHighestPrecedence)
{
    OscSettings s;
    s.codes[0] = 3; // triangle
    s.codes[1] = 0; // saw
    OscillatorRig rig(s);
    float* out0 = rig.Connect(0);
    float* out1 = rig.Connect(1);
    out1[0] = 123.0f;
    const auto samples = rig.Render(out0, 50);
    EXPECT_EQ(out1[0], 123.0f); // not written
    OscSettings sawOnly;
    OscillatorRig reference(sawOnly);
    float* sawOut = reference.Connect(0);
    const auto saw = reference.Render(sawOut, 50);
    EXPECT_EQ(samples, saw);
}

TEST(Oscillator, SyncOutputKeepsItsStreamUnlessItsCodeIsExternal)
{
    OscillatorRig master;
    TuneTo(master, 441.0);
    float* stream = master.Connect(4);
    const auto samples = master.Render(stream, 100);
    int resets = 0;
    for (float v : samples)
        if (v != 0.0f)
        {
            ++resets;
            EXPECT_GT(v, 0.0f);
            EXPECT_LT(v, 64.0f);
        }
    EXPECT_NEAR(resets, int(samples.size() / 100), 1);

    OscSettings external;
    external.syncCode = 5;
    OscillatorRig passThrough(external);
    float* in = passThrough.AddAudio(4, 0x2000);
    for (int i = 0; i < kBlockLength; ++i)
        in[i] = float(i);
    float* out = passThrough.Connect(4);
    passThrough.Process();
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f * float(i));
}

TEST(Oscillator, HardSyncResetsTheSlaveAtTheMastersPeriod)
{
    OscillatorRig master;
    TuneTo(master, 300.0);
    float* stream = master.Connect(4);
    OscSettings slaveSettings;
    slaveSettings.sync = 1;
    OscillatorRig slave(slaveSettings);
    TuneTo(slave, 1000.0);
    float* syncIn = slave.AddAudio(3);
    float* saw = slave.Connect(0);
    std::vector<float> out;
    for (int b = 0; b < 600; ++b)
    {
        master.Process();
        std::copy(stream, stream + kBlockLength, syncIn);
        slave.Process();
        out.insert(out.end(), saw, saw + kBlockLength);
    }
    std::vector<float> tail(out.begin() + 8192, out.end());
    // The slave repeats at the master's period: the waveform one master period later is the same.
    const double period = 44100.0 / 300.0;
    double error = 0.0;
    for (std::size_t i = 0; i + 600 < tail.size(); ++i)
    {
        const double shifted = i + 3.0 * period;
        const std::size_t j = std::size_t(shifted);
        const double t = shifted - double(j);
        error = std::fmax(error, std::fabs(tail[i] - ((1.0 - t) * tail[j] + t * tail[j + 1])));
    }
    EXPECT_LT(error, 0.1);
}

TEST(Oscillator, TriangleUnderAMovingPitchKeepsItsIntegratorNearTheMiddle)
{
    // The triangle integrates a square, and a pitch that moves while a half-wave runs leaves the
    // integrator off the middle of its swing. Those offsets added up without bound (6500 after a
    // minute of a 20 Hz vibrato of an octave at 44.1 kHz, 29000 at 192 kHz), and the float
    // integrator kept ever fewer bits for the wave. Its swing is 0.3 x 44100 / 520 whatever the
    // pitch and the rate.
    for (double rate : {8000.0, 44100.0, 192000.0})
    {
        OscSettings s;
        s.codes[0] = 3;
        OscillatorRig rig(s);
        AtRate(rig, rate);
        float* out = rig.Connect(0);
        AnalogBuffer& pitch = rig.AddControl(0, 0.0f);
        const double swing = 0.3 * 44100.0 / 520.0;
        float firstPeak = 0.0f, loudest = 0.0f, farthest = 0.0f;
        double t = 0.0;
        while (t < 60.0)
        {
            pitch.value.f = float(12.0 * std::sin(2.0 * 3.14159265358979 * 20.0 * t));
            rig.Process();
            for (int i = 0; i < kBlockLength; ++i)
                (t < 1.0 ? firstPeak : loudest) = std::max(t < 1.0 ? firstPeak : loudest, std::fabs(out[i]));
            farthest = std::max(farthest, std::fabs(rig.Module().triangleIntegrator));
            t += kBlockLength / rate;
        }
        EXPECT_LT(farthest, 8.0 * swing) << rate << " Hz";
        EXPECT_LT(loudest, 1.25f * firstPeak) << rate << " Hz";
    }
}

TEST(Oscillator, SyncedSineKeepsItsAccumulatorNearTheMiddle)
{
    // Each reset cuts a cycle of the sine the synced sine integrates, and the integrals of the cut
    // cycles added up without bound (4e5 after a minute of a 1000 Hz slave on a 300 Hz master at
    // 44.1 kHz): the ring that holds 0.004 of it in floats kept ever fewer bits for the wave. A
    // whole cycle swings the accumulator by 2 / w, w = pi f / rate.
    for (double rate : {44100.0, 192000.0})
    {
        OscillatorRig master;
        TuneTo(AtRate(master, rate), 300.0);
        float* stream = master.Connect(4);
        OscSettings slaveSettings;
        slaveSettings.sync = 1;
        slaveSettings.codes[0] = 2;
        OscillatorRig slave(slaveSettings);
        TuneTo(AtRate(slave, rate), 1000.0);
        float* syncIn = slave.AddAudio(3);
        float* out = slave.Connect(0);
        const double swing = 2.0 / (3.14159265358979 * 1000.0 / rate);
        float firstPeak = 0.0f, loudest = 0.0f;
        double farthest = 0.0;
        for (double t = 0.0; t < 60.0; t += kBlockLength / rate)
        {
            master.Process();
            std::copy(stream, stream + kBlockLength, syncIn);
            slave.Process();
            for (int i = 0; i < kBlockLength; ++i)
                (t < 1.0 ? firstPeak : loudest) = std::max(t < 1.0 ? firstPeak : loudest, std::fabs(out[i]));
            farthest = std::max(farthest, std::fabs(slave.Module().syncSineAccumulator));
        }
        EXPECT_LT(farthest, 8.0 * swing) << rate << " Hz";
        EXPECT_LT(loudest, 1.25f * firstPeak) << rate << " Hz";
    }
}

TEST(Oscillator, StartPhaseComesFromTheInjectedClockAndSurvivesReuse)
{
    OscillatorRig a;
    OscillatorRig b;
    EXPECT_FLOAT_EQ(a.Module().sawPhase, b.Module().sawPhase);
    EXPECT_FLOAT_EQ(a.Module().sawPhase, float((12345u - 12345u) % 256u) * 0.0038f);
    ModuleRig<COscillator, OscillatorParameters> c(kKindOscillator, 2);
    ManualHostClock clock(1000);
    c.globals.SetHostClock(&clock);
    clock.SetTime(1000 + 300);
    c.Chunk(OscillatorPresetChunk, std::vector<std::int16_t>(17, 0));
    c.Configure();
    EXPECT_NEAR(c.Module().sawPhase, float(300 % 256) * 0.0038f, 1e-6f);
    c.Module().sawPhase = 0.123f;
    c.Module().CleanUp();
    c.Configure(); // a later voice keeps the running phase
    EXPECT_FLOAT_EQ(c.Module().sawPhase, 0.123f);
    EXPECT_EQ(c.Module().marker, COscillator::kFirstUseMarker);
}

TEST(Oscillator, FastSawMatchesTheLiteralPhaseFraction)
{
    // The DPW saw with the phase fraction taken literally as x - trunc(x).
    struct Case
    {
        float from, to; // frequency swept over the run
        double phase;
    };
    const Case cases[] = {
        {4.0f, 4.0f, 0.01187},       // slowest
        {30.0f, 17900.0f, 0.5},      // sweep over the whole range
        {44100.0f, 44100.0f, 0.999}, // half steps of exactly 0.5
        {90000.0f, 130000.0f, 0.2},  // steps of more than a sample
    };
    for (const Case& c : cases)
    {
        OscillatorRig rig;
        COscillator& osc = rig.Module();
        osc.dpwPhaseA = c.phase;
        osc.dpwParabolaA = 0.953;
        osc.sawWrite = 0;
        double phase = c.phase, parabola = 0.953;
        for (int b = 0; b < 300; ++b)
        {
            float expected[kBlockLength];
            for (int i = 0; i < kBlockLength; ++i)
            {
                const float f = c.from + (c.to - c.from) * float(b * kBlockLength + i) / (300.0f * kBlockLength);
                osc.frequencies[i] = f;
                const double h = 0.5 * double(f) / 44100.0f;
                const double scale = 44100.0f / (8000.0 * (1.0 - h) * f);
                const double a1 = (phase + h) - std::trunc(phase + h);
                const double p1 = (2.0 * a1 - 1.0) * (2.0 * a1 - 1.0);
                const double a2 = (a1 + h) - std::trunc(a1 + h);
                const double p2 = (2.0 * a2 - 1.0) * (2.0 * a2 - 1.0);
                expected[i] = float(1000.0 * scale * ((p2 - p1) + (p1 - parabola)));
                phase = a2;
                parabola = p2;
            }
            const int start = osc.sawWrite;
            osc.GenerationScieModuleRapide();
            for (int i = 0; i < kBlockLength; ++i)
                ASSERT_EQ(osc.sawRing[(start + i) & (COscillator::kRingSize - 1)], expected[i])
                    << "from " << c.from << " block " << b << " sample " << i;
        }
        EXPECT_EQ(osc.dpwPhaseA, phase);
    }
}

TEST(Oscillator, TopFrequencyStaysBelowHalfTheRateAtEveryRate)
{
    // A pitch far past the top, slow (control-rate) and fast (audio-rate): the frequency stops at
    // 17900 Hz or 0.45 of the rate, whichever is lower, and the saw stays bounded (near the top
    // its band-limited steps overlap to peaks of about 12; a phase that falls by more than a turn
    // a sample runs away without end).
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (bool fast : {false, true})
        {
            OscillatorRig rig;
            rig.globals.SetSampleRate(rate);
            rig.Configure();
            if (fast)
                std::fill_n(rig.AddAudio(0, 0x4000), kBlockLength, 200.0f);
            else
                rig.AddControl(0, 200.0f);
            const auto samples = rig.Render(rig.Connect(0), int(rate / 2.0) / kBlockLength);
            const float top = std::fmin(17900.0f, 0.45f * float(rate));
            EXPECT_EQ(fast ? rig.Module().frequencies[31] : rig.Module().blockFrequency, top) << rate;
            float peak = 0.0f;
            for (float v : samples)
                peak = std::isfinite(v) ? std::fmax(peak, std::fabs(v)) : INFINITY;
            EXPECT_LT(peak, 20.0f) << rate << (fast ? " Hz, fast" : " Hz, slow");
        }
}

TEST(Oscillator, LowFrequencyModeFarAboveTheTopStopsThereAndKeepsItsPhasesWithinATurn)
{
    // The low-frequency mode with its octave word far past its range (+192 semitones, some
    // 1 MHz): the frequency stops at the top as in the other modes, and the saw and sync phases
    // stay within a turn. They used to fall by many turns a sample and run on far out of range
    // into whatever settings took the storage next.
    for (double rate : {8000.0, 44100.0, 192000.0})
        for (bool fast : {false, true})
        {
            OscSettings settings;
            settings.octave = 16;
            settings.lowFrequency = 1;
            OscillatorRig rig(settings);
            rig.globals.SetSampleRate(rate);
            rig.Configure();
            if (fast)
                std::fill_n(rig.AddAudio(0, 0x4000), kBlockLength, 0.0f);
            float* saw = rig.Connect(0);
            float* stream = rig.Connect(4);
            const std::string name = std::to_string(int(rate)) + (fast ? " Hz, fast" : " Hz, slow");
            for (int b = 0; b < 200; ++b)
            {
                rig.Process();
                for (int i = 0; i < kBlockLength; ++i)
                {
                    ASSERT_TRUE(std::isfinite(saw[i])) << name;
                    ASSERT_TRUE(stream[i] >= 0.0f && stream[i] <= 64.0f) << name << ": " << stream[i];
                }
            }
            EXPECT_EQ(rig.Module().blockFrequency, std::fmin(17900.0f, 0.45f * float(rate))) << name;
            EXPECT_GE(rig.Module().sawPhase, -1.5f) << name;
            EXPECT_LE(rig.Module().sawPhase, 0.5f) << name;
            EXPECT_GE(rig.Module().syncPhase, -1.5f) << name;
            EXPECT_LE(rig.Module().syncPhase, 0.5f) << name;
        }
}

TEST(Oscillator, StepPositionsPastTheTableGiveTheWholeStep)
{
    // A step placed at or past the table's end adds its whole height to each of its 31 taps,
    // however far past (beyond int's range too, where a phase carried far out put it).
    for (float position : {float(kMinBlepSize), 1.0e9f, 3.0e9f, 1.0e30f, INFINITY})
    {
        float ring[COscillator::kRingSize] = {};
        InsertMinBlep(ring, 0, position, 0.5f);
        for (int k = 0; k < 31; ++k)
            EXPECT_EQ(ring[(34 + k) % COscillator::kRingSize], 0.5f) << position << ", tap " << k;
    }
}

TEST(Oscillator, ASyncPeriodNearIntsEndWithAPhaseCarriedFarOutStaysDefined)
{
    // The case a fuzz target met: a sync phase left hundreds of turns out by earlier settings of
    // the storage, then the fast synced generators at a frequency near 0 Hz (low-frequency mode,
    // -120 semitones), whose period in 64ths of a sample nears int's end. Every position and
    // period stays within its range (the sanitizers stop at a conversion out of int's), and the
    // stream's resets lie within a sample.
    for (int octave : {-10, 0})
    {
        OscSettings settings;
        settings.octave = octave;
        settings.lowFrequency = 1;
        settings.sync = 1;
        OscillatorRig rig(settings);
        std::fill_n(rig.AddAudio(0, 0x4000), kBlockLength, 0.0f); // audio-rate pitch: fast mode
        std::fill_n(rig.AddAudio(3), kBlockLength, 0.0f);         // no resets from a master
        float* saw = rig.Connect(0);
        float* pulse = rig.Connect(1);
        float* stream = rig.Connect(4);
        rig.Module().syncPhase = -317.0f;
        rig.Module().sawPhase = -317.0f;
        for (int b = 0; b < 100; ++b)
        {
            rig.Process();
            for (int i = 0; i < kBlockLength; ++i)
            {
                ASSERT_TRUE(std::isfinite(saw[i]) && std::isfinite(pulse[i])) << "octave " << octave;
                ASSERT_TRUE(stream[i] >= 0.0f && stream[i] < 64.0f) << "octave " << octave << ": " << stream[i];
            }
        }
        EXPECT_GE(rig.Module().lastSyncPeriod, 0) << "octave " << octave;
    }
}

TEST(Oscillator, GeneratorsLeftNonFiniteStartAfresh)
{
    // Whichever generator state is NaN or infinite, the block that meets it comes out silent and
    // the oscillator sounds again from the next one.
    const struct
    {
        const char* name;
        void (*spoil)(COscillator&);
    } cases[] = {
        {"saw phase", [](COscillator& o) { o.sawPhase = NAN; }},
        {"pulse counter", [](COscillator& o) { o.pulseCounter = INFINITY; }},
        {"sine phase", [](COscillator& o) { o.sinePhase = NAN; }},
        {"fast saw phase", [](COscillator& o) { o.dpwPhaseA = -INFINITY; }},
        {"triangle integrator", [](COscillator& o) { o.triangleIntegrator = NAN; }},
        {"synced sine accumulator", [](COscillator& o) { o.syncSineAccumulator = INFINITY; }},
        {"emphasis filter", [](COscillator& o) { o.emphasis2 = NAN; }},
        {"pulse width", [](COscillator& o) { o.smoothedWidth = NAN; }},
    };
    for (const auto& c : cases)
    {
        OscillatorRig rig;
        float* saw = rig.Connect(0);
        rig.Render(saw, 20);
        c.spoil(rig.Module());
        const auto spoilt = rig.Render(saw, 1);
        EXPECT_TRUE(std::all_of(spoilt.begin(), spoilt.end(), [](float v) { return v == 0.0f; })) << c.name;
        const auto after = rig.Render(saw, 100);
        float peak = 0.0f;
        for (float v : after)
            peak = std::isfinite(v) ? std::fmax(peak, std::fabs(v)) : INFINITY;
        EXPECT_GT(peak, 0.1f) << c.name;
        EXPECT_LT(peak, 3.0f) << c.name;
    }
}

TEST(Oscillator, AudioRatePitchSwitchesToFastMode)
{
    OscillatorRig rig;
    float* modulation = rig.AddAudio(0, 0x4000);
    for (int i = 0; i < kBlockLength; ++i)
        modulation[i] = -0.5f; // (x + 0.5) cancels: no pitch change
    float* saw = rig.Connect(0);
    const auto samples = rig.Render(saw, 700);
    EXPECT_TRUE(rig.Module().fastMode);
    EXPECT_NEAR(rig.Module().frequencies[17], 440.0f * 0.5946f, 0.01f);
    // The DPW saw plus the emphasis filter keeps a bounded, moving signal.
    float peak = 0.0f;
    for (float v : samples)
        peak = std::fmax(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 3.0f);
}

TEST(GeneratedTables, MinBlepHasTheShapeOfABandLimitedStep)
{
    const float* t = gTableMinblep1664;
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[kMinBlepSize - 1], 1.0f);
    auto row = [t](int r, float& lo, float& hi) {
        lo = 10.0f;
        hi = -10.0f;
        for (int i = 0; i < kMinBlepPhases; ++i)
        {
            lo = std::fmin(lo, t[r * kMinBlepPhases + i]);
            hi = std::fmax(hi, t[r * kMinBlepPhases + i]);
        }
    };
    float lo, hi;
    row(0, lo, hi);
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(hi, 0.1f);
    row(2, lo, hi);
    EXPECT_GT(lo, 0.45f);
    EXPECT_LT(lo, 0.65f);
    EXPECT_GT(hi, 1.05f);
    float peak = 0.0f;
    for (int r = 2; r <= 4; ++r)
    {
        row(r, lo, hi);
        peak = std::fmax(peak, hi);
    }
    EXPECT_GT(peak, 1.1f);
    EXPECT_LT(peak, 1.3f);
    for (int r = 20; r < kMinBlepRows; ++r)
    {
        row(r, lo, hi);
        EXPECT_GE(lo, 0.997f) << r;
        EXPECT_LE(hi, 1.002f) << r;
    }
    row(32, lo, hi);
    EXPECT_NEAR(lo, 1.0f, 1e-4f);
}

} // namespace
