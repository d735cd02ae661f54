/*
 * Drives a whole software kernel through its public calls (MIDI bytes, setters and audio blocks)
 * and checks what reaches the programs, the globals and the output buffers. The Routing tests
 * share a fixture and look mostly at program 0's key list, bend and pressure; the others build a
 * bare kernel on a clock set by hand. Queued messages wait for a rendered block, so a test must
 * render before it can see their effect.
 */
#include "KernelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

class Routing : public DefaultInstrument
{
protected:
    // Reads the key list, not the voices, so it stays true for a key whose release is still
    // deferred.
    bool Held(int note) { return kernel->GetProgram(0)->HeldKeys().HasEventForNote(note); }
};

TEST_F(Routing, HoldDefersReleasesUntilItIsLifted)
{
    kernel->HoldProg(0, 1);
    kernel->processMidiNoteEvent(0x90, 60, 100);
    kernel->processMidiNoteEvent(0x80, 60, 0);
    kernel->processMidiNoteEvent(0x90, 62, 0); // velocity 0 is a release too
    EXPECT_TRUE(Held(60));
    kernel->processMidiNoteEvent(0x90, 60, 90); // strikes again; the first release stays deferred
    EXPECT_TRUE(Held(60));
    kernel->HoldProg(0, 0);
    // Lifting the hold queues the two deferred releases, of 60 and 62, instead of running them, so
    // 60 stays listed until Render.
    EXPECT_EQ(kernel->QueuedMessages(), 2);
    EXPECT_TRUE(Held(60));
    Render();
    EXPECT_FALSE(Held(60));
}

TEST_F(Routing, MonoHoldReleasesThePreviousNoteBeforeTheNextOne)
{
    kernel->HoldProg(0, 2);
    kernel->processMidiNoteEvent(0x90, 60, 100);
    kernel->processMidiNoteEvent(0x80, 60, 0);
    EXPECT_TRUE(Held(60));
    // The deferred release of 60 runs inside this call, with no Render in between.
    kernel->processMidiNoteEvent(0x90, 64, 100);
    EXPECT_FALSE(Held(60));
    EXPECT_TRUE(Held(64));
}

TEST_F(Routing, AFullDeferredRingReleasesItsOldestNote)
{
    kernel->HoldProg(0, 1);
    kernel->processMidiNoteEvent(0x90, 30, 100);
    kernel->processMidiNoteEvent(0x80, 30, 0);
    // With the release of 30 these make 128, by which time the ring has overflowed and let its
    // oldest go although the hold is still on.
    for (int i = 0; i < 127; ++i)
        kernel->processMidiNoteEvent(0x80, 100, 0);
    EXPECT_FALSE(Held(30));
}

TEST_F(Routing, NotesOutsideTheKeyRangeAndDisabledProgramsGetNothing)
{
    kernel->GetProgram(0)->Header().SetKeyRange(60, 127);
    kernel->processMidiNoteEvent(0x90, 59, 100);
    EXPECT_FALSE(Held(59));
    kernel->processMidiNoteEvent(0x9F, 60, 100); // every channel reaches every program
    EXPECT_TRUE(Held(60));
    EXPECT_FALSE(kernel->GetProgram(1)->HeldKeys().HasEventForNote(60));
}

TEST_F(Routing, PitchWheelBendsBothParts)
{
    struct Case
    {
        int lsb, msb;
        int word;
    };
    // The word is the 14-bit wheel value doubled: {127, 127} gives (127 * 128 + 127) * 2 = 32766,
    // a bend just below +1, while {0, 0} gives exactly -1.
    const Case cases[] = {{0, 64, 16384}, {0, 0, 0}, {127, 127, 32766}, {0, 96, 24576}};
    for (const Case& c : cases)
    {
        kernel->processMidiPitchWheel(0xE0, c.lsb, c.msb);
        const float bend = float(c.word) / 16384.0f - 1.0f;
        EXPECT_FLOAT_EQ(kernel->GetProgram(0)->PitchBend(), bend) << c.msb;
        EXPECT_FLOAT_EQ(kernel->GetProgram(1)->PitchBend(), bend) << c.msb;
    }
    kernel->postPitchWheel(1.0f);
    const auto queued = kernel->TakeQueued();
    // The MIDI bends above left nothing queued, so both messages come from postPitchWheel. A bend
    // of 1.0 becomes (1 + 1) * 16384 = 32768, which fits a 16-bit word only as the bit pattern
    // 0x8000.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(WordsOf(queued[0]), (std::vector<std::int16_t>{36 + 256, std::int16_t(0x8000)}));
    EXPECT_EQ(WordsOf(queued[1]), (std::vector<std::int16_t>{36 + 512, std::int16_t(0x8000)}));
}

TEST_F(Routing, PressureFollowsTheProgramsChannel)
{
    kernel->processMidiNoteEvent(0x90, 60, 100);
    kernel->processAftertouch(0xD0, 127, 0);
    EXPECT_FLOAT_EQ(kernel->GetProgram(0)->ChannelPressure(), 1.0f);
    kernel->processAftertouch(0xD1, 0, 0); // channel 2: no program listens
    EXPECT_FLOAT_EQ(kernel->GetProgram(0)->ChannelPressure(), 1.0f);
    kernel->processAftertouch(0xA0, 60, 127);
    // The sum over all voices shows that 127 arrives as 1.0 on the voice playing 60 and adds
    // nothing elsewhere.
    float total = 0.0f;
    for (const float p : kernel->Globals().voicePressure)
        total += p;
    EXPECT_FLOAT_EQ(total, 1.0f);
    kernel->processAftertouch(0x80, 60, 0);
    kernel->processAllNoteOff();
    EXPECT_FALSE(Held(60));
    EXPECT_EQ(FreeVoices(), kNumVoices);
}

TEST(SoftwareKernel, DetuneFollowsTheLevelCurveBothWays)
{
    ManualHostClock clock;
    auto kernel = MakeKernel(clock);
    EXPECT_EQ(kernel->Globals().detuneGain, 0.0f);
    // The initial gain of 0 has no finite level, hence minus infinity.
    EXPECT_EQ(kernel->GetGlobalDetuneAmount(), -std::numeric_limits<float>::infinity());
    struct Case
    {
        float amount, gain;
    };
    // The gains follow a decibel scale: 0.75 is 0 dB, 1.0 is +12 dB (10^(12/20) = 3.981) and 0.05
    // is -80 dB. Amount 0 still gives 1e-5, not the initial 0.
    const Case cases[] = {{0.3f, 0.007742f}, {0.75f, 1.0f}, {0.0f, 1e-5f}, {1.0f, 3.981072f}, {0.05f, 1e-4f}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(kernel->SetGlobalDetuneAmount(c.amount), c.gain, c.gain * 1e-3f) << c.amount;
        EXPECT_NEAR(kernel->GetGlobalDetuneAmount(), c.amount, 1e-4f) << c.amount;
    }
    EXPECT_EQ(kernel->SetGlobalTune(442.0f), 442.0f);
    EXPECT_EQ(kernel->GetGlobalTune(), 442.0f);
    kernel->SetGlobalBpm(90.0f);
    EXPECT_EQ(kernel->Globals().tempo, 90.0f);
}

TEST(SoftwareKernel, SampleRateChangesEveryDerivedValue)
{
    ManualHostClock clock;
    auto kernel = MakeKernel(clock);
    kernel->prepareToPlay(48000.0, 512);
    const KernelGlobals& g = kernel->Globals();
    EXPECT_FLOAT_EQ(g.sampleRate, 48000.0f);
    EXPECT_FLOAT_EQ(g.doubleSampleRate, 96000.0f);
    EXPECT_FLOAT_EQ(g.samplesPerMs, 48.0f);
    // A block stays 32 samples long although prepareToPlay is given 512, so it lasts about 0.67
    // ms.
    EXPECT_FLOAT_EQ(g.blockDuration, 32.0f / 48000.0f);
    EXPECT_FLOAT_EQ(g.blockLength, 32.0f);
}

TEST(SoftwareKernel, RatesOutsideTheRangeRunAtItsNearerEndAndNonsenseIsIgnored)
{
    // In turn on one kernel: each request and the rate the kernel runs at after it.
    const struct
    {
        double requested, running;
    } steps[] = {
        {8000.0, 8000.0},     {192000.0, 192000.0}, {4000.0, 8000.0}, {1.0, 8000.0},
        {384000.0, 192000.0}, {22050.0, 22050.0},   {0.0, 22050.0},   {-48000.0, 22050.0},
        {NAN, 22050.0},       {INFINITY, 22050.0},  {1e-300, 8000.0}, {96000.0, 96000.0},
    };
    ManualHostClock clock;
    auto kernel = MakeKernel(clock);
    const KernelGlobals& g = kernel->Globals();
    // Finite positive rates are clamped to 8000 ... 192000, even 1e-300. Zero, negative, NaN and
    // infinite ones keep the previous rate, so the order of the steps matters: 22050 must be set
    // before them.
    for (const auto& step : steps)
    {
        kernel->prepareToPlay(step.requested, 0);
        EXPECT_EQ(g.sampleRate, float(step.running)) << step.requested;
        EXPECT_FLOAT_EQ(g.samplesPerMs, float(step.running / 1000.0)) << step.requested;
        EXPECT_FLOAT_EQ(g.blockDuration, float(32.0 / step.running)) << step.requested;
    }
}

TEST(SoftwareKernel, TestToneGoesToTheOutputsThereAreAndAdvancesOnlyWhileOn)
{
    ManualHostClock clock;
    auto kernel = MakeKernel(clock);
    float out0[32], out1[32];
    float* one[1] = {out0};
    float* two[2] = {out0, out1};
    // The phase is shared by all kernels in the process, so the test measures from wherever it
    // stands now.
    const std::uint32_t start = SoftwareKernel::TestTonePhase();
    kernel->processAudio(0, nullptr, 2, two, 32);
    EXPECT_EQ(SoftwareKernel::TestTonePhase(), start);
    kernel->SetTestTone(true);
    for (float& s : out1)
        s = 7.0f;
    kernel->processAudio(0, nullptr, 1, one, 32);
    EXPECT_EQ(out1[5], 7.0f); // a single output: nothing else is written
    const double n = double(std::int32_t(start + 5));
    // Sample 5 of a 440 Hz sine with amplitude 0.2. The rounded 6.283 and the float sample period
    // belong to the expected value; a more exact two pi would drift from it as the phase grows.
    EXPECT_FLOAT_EQ(out0[5], float(0.2 * std::sin(double(1.0f / 44100.0f) * (n * 6.283 * 440.0))));
    kernel->processAudio(0, nullptr, 2, two, 32);
    // Two blocks of 32 with the tone on; the block with it off did not count.
    EXPECT_EQ(SoftwareKernel::TestTonePhase(), start + 64);
    EXPECT_FLOAT_EQ(out1[0], out0[0]);
}

TEST(SoftwareKernel, ABareKernelRendersSilence)
{
    ManualHostClock clock(123456789);
    auto kernel = MakeKernel(clock);
    float left[32], right[32];
    for (int i = 0; i < 32; ++i)
        left[i] = right[i] = 1.0f;
    clock.SetTime(987654321);
    RenderBlock(*kernel, left, right);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(left[i], 0.0f);
        EXPECT_EQ(right[i], 0.0f);
    }
    // The time is read when the block is rendered, not when the kernel is made.
    EXPECT_EQ(kernel->Globals().blockTime, 987654321u);
    EXPECT_NE(kernel->MasterLeft(), nullptr);
    EXPECT_NE(kernel->MasterRight(), nullptr);
}

} // namespace
