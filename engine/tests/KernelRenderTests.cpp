/*
 * Renders whole blocks through a kernel set up with the default instrument and checks the sound,
 * the voices and the held keys that result. The tests play notes in with processMidiNoteEvent,
 * change settings through state, and advance time only by calling Render, so durations are counted
 * in blocks. Levels come from the fixture's meters, which a test clears with ResetMeters before
 * the stretch it measures.
 */
#include "AllocationCounter.h"
#include "KernelFixture.h"

#include <engine/Common/Effects/CEffect.h>
#include <Common/Effects/CFXMixer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

double Dbfs(double sum, int blocks)
{
    // The factor 10 treats sum as squared samples, so a mean of 0.0001 gives -40 dB. A silent run
    // gives minus infinity, which fails the level checks; blocks must be above zero.
    return 10.0 * std::log10(sum / (blocks * kBlockLength));
}

TEST_F(DefaultInstrument, StartsWithPartOneEnabledPartTwoConfiguredAndBypassEffects)
{
    Program* part1 = kernel->GetProgram(0);
    Program* part2 = kernel->GetProgram(1);
    EXPECT_TRUE(part1->IsConfigured());
    EXPECT_TRUE(part1->IsEnabled());
    EXPECT_TRUE(part2->IsConfigured());
    EXPECT_FALSE(part2->IsEnabled());
    EXPECT_FALSE(kernel->GetProgram(2)->IsConfigured());
    EXPECT_EQ(part1->Manager().Count(), 45);
    EXPECT_EQ(part2->Manager().Count(), 45);
    for (int e = 0; e < 3; ++e)
    {
        ASSERT_NE(kernel->EffectSlot(e), nullptr);
        EXPECT_EQ(kernel->EffectSlot(e)->hostedKind, kKindBypass) << e;
    }
    EXPECT_FLOAT_EQ(kernel->MixerRecord().master, 0.5f);
    EXPECT_FLOAT_EQ(state->GetMasterGain(), 0.5f);
    EXPECT_EQ(FreeVoices(), kNumVoices);
    EXPECT_EQ(peak, 0.0f);
}

TEST_F(DefaultInstrument, NoteSixtySoundsOnBothChannelsThenReleasesEveryVoice)
{
    // With 32-sample blocks at 44.1 kHz, 1378 blocks are 44096 samples, just under a second.
    constexpr int kOneSecond = 1378;
    ResetMeters();
    kernel->processMidiNoteEvent(0x90, 60, 100);
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        for (int b = 0; b < kOneSecond; ++b)
            Render();
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(Dbfs(sumLeft, kOneSecond), -40.0);
    EXPECT_GT(Dbfs(sumRight, kOneSecond), -40.0);
    EXPECT_LT(FreeVoices(), kNumVoices);

    kernel->processMidiNoteEvent(0x80, 60, 0);
    int blocks = 0;
    // Starting above the threshold makes the loop render at least one block. The meters are
    // cleared per block, so lastPeak describes that block alone and not the louder start of the
    // release.
    float lastPeak = 1.0f;
    while (blocks < 10 * kOneSecond && (lastPeak >= 1e-5f || FreeVoices() < kNumVoices))
    {
        ResetMeters();
        Render();
        lastPeak = peak;
        ++blocks;
    }
    EXPECT_LT(lastPeak, 1e-5f);
    EXPECT_EQ(FreeVoices(), kNumVoices);
    EXPECT_EQ(kernel->GetProgram(0)->ActiveVoices(), 0);
    EXPECT_LT(blocks, 10 * kOneSecond);
}

TEST_F(DefaultInstrument, TheArpeggiatorPlaysThePartAndReportsEachNote)
{
    RecordingListener listener;
    kernel->AddListener(&listener);
    state->SetArpegioMode(1); // up, on part 1
    Render();
    kernel->processMidiNoteEvent(0x90, 60, 100);
    kernel->processMidiNoteEvent(0x90, 64, 90);
    Program& part = *kernel->GetProgram(0);
    // The held keys feed the arpeggiator, not the voices.
    EXPECT_EQ(part.HeldKeys().Count(), 0);
    std::vector<int> played;
    for (int b = 0; b < 3000 && played.size() < 4; ++b)
    {
        Render();
        // Reports reach the listener through idle, so it runs after each block. The list is then
        // cleared, so that no note is counted twice.
        kernel->idle();
        for (const auto& info : listener.infos)
            if (info.moduleId == 40 && info.data.size() == 2 && info.data[1] == 0x90)
                played.push_back(info.data[0]);
        listener.infos.clear();
    }
    EXPECT_EQ(played, (std::vector<int>{60, 64, 60, 64}));
    // Only the note the arpeggiator is playing now is held, although two keys are down.
    EXPECT_EQ(part.HeldKeys().Count(), 1);
    EXPECT_LT(FreeVoices(), kNumVoices);
}

TEST_F(DefaultInstrument, SwitchingTheArpeggiatorOffRestrikesTheHeldKeys)
{
    state->SetArpegioMode(1);
    Render();
    kernel->processMidiNoteEvent(0x90, 60, 100);
    kernel->processMidiNoteEvent(0x90, 67, 100);
    for (int b = 0; b < 10; ++b)
        Render();
    state->setParameter(0, 40, 7, 0); // the arpeggiator stops running for part 1
    Render();
    Program& part = *kernel->GetProgram(0);
    for (const int key : {60, 67})
    {
        int velocity = 0;
        EXPECT_TRUE(part.HeldKeys().HasEventForNote(key, &velocity)) << key;
        // The keys went down at velocity 100; the restrike is expected at 85 instead.
        EXPECT_EQ(velocity, 85) << key;
    }
    EXPECT_EQ(part.HeldKeys().Count(), 2);
}

} // namespace
