// The multi-effects in the kernel: the control side selects an effect kind for the first slot
// and the rendered master output changes as that kind does.

#include "KernelFixture.h"

#include <engine/Common/Effects/CEffect.h>
#include <engine/Common/ModuleParamMapFunct/DelayParamMap.h>
#include <engine/Common/ModuleParamMapFunct/ReverbParamMap.h>
#include <Common/SynthModules/CFakeSource.h>
#include <engine/Software/KernelMessage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

class EffectSlotRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel = MakeKernel(clock);
        state = std::make_unique<TalvexKernelProgram>(*kernel);
        state->InitializeDefault();
        float left[kBlockLength], right[kBlockLength];
        RenderBlock(*kernel, left, right); // the queued default multi and programs reach the kernel
        // Part 1 at full level into bus 1, only effect 1 in the final mix.
        std::vector<std::int16_t> mixer(29, 0);
        mixer[0] = 511;
        mixer[1] = 48 * 256;
        mixer[2] = 29;
        mixer[7] = 16384;  // level of pair 0
        mixer[8] = 16384;  // send of pair 0 to bus 1
        mixer[25] = 16384; // effect 1 in the final mix
        mixer[28] = 16384; // master
        const KernelMessagePresetChunk message(0, 34, mixer.data(), int(mixer.size()));
        kernel->ProcessCommands(message.Words(), message.WordCount());
    }

    /** Selects the kind of effect 1 through the control side and lets the kernel take it. */
    void Select(int kind)
    {
        state->SetEffectKind(0, kind);
        float left[kBlockLength], right[kBlockLength];
        RenderBlock(*kernel, left, right);
    }

    /** Master output of the top level for a unit impulse on part 1 left, over blocks. */
    void Impulse(int blocks)
    {
        left.clear();
        right.clear();
        CFakeSource* source = kernel->Source();
        for (int b = 0; b < blocks; ++b)
        {
            for (int port = 0; port < 4; ++port)
                if (float* samples = source->outputs[port].GetData())
                    for (int i = 0; i < kBlockLength; ++i)
                        samples[i] = (port == 0 && b == 0 && i == 0) ? 1.0f : 0.0f;
            kernel->ProcessTopModulesToRenderLast();
            left.insert(left.end(), kernel->MasterLeft(), kernel->MasterLeft() + kBlockLength);
            right.insert(right.end(), kernel->MasterRight(), kernel->MasterRight() + kBlockLength);
        }
    }

    /** First sample from index from on that is not 0, or -1. */
    static long FirstFrom(const std::vector<float>& track, long from)
    {
        for (std::size_t i = std::size_t(from); i < track.size(); ++i)
            if (track[i] != 0.0f)
                return long(i);
        return -1;
    }

    template <typename Record>
    const Record& Hosted() const
    {
        return *static_cast<const Record*>(kernel->EffectRecord(0).Hosted());
    }

    ManualHostClock clock;
    std::unique_ptr<RecordingKernel> kernel;
    std::unique_ptr<TalvexKernelProgram> state;
    std::vector<float> left, right;
};

TEST_F(EffectSlotRender, NoEffectPassesTheImpulseUnchanged)
{
    Select(0);
    EXPECT_EQ(kernel->EffectSlot(0)->hostedKind, kKindBypass);
    Impulse(100);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(FirstFrom(left, 1), -1);
    EXPECT_EQ(FirstFrom(right, 0), -1);
}

TEST_F(EffectSlotRender, DelayEchoesTheLeftInputOnTheRightAtItsTime)
{
    const int delayFree = kernel->Pools().Pool(6)->FreeCount();
    Select(2);
    ASSERT_EQ(kernel->EffectSlot(0)->hostedKind, kKindDelay);
    EXPECT_EQ(kernel->Pools().Pool(6)->FreeCount(), delayFree - 1);
    const DelayParameters& delay = Hosted<DelayParameters>();
    const long echo = long(delay.time[0]);
    ASSERT_GT(echo, 30000);
    Impulse(int(echo / kBlockLength) + 4);
    // Line 0 takes the left input and is heard on the right: the dry part at once, then the echo.
    EXPECT_FLOAT_EQ(right[0], 1.0f - delay.dryWet);
    EXPECT_EQ(FirstFrom(right, 1), echo);
    EXPECT_EQ(FirstFrom(left, 0), -1);
}

TEST_F(EffectSlotRender, ReverbAnswersAfterItsPredelayAndShortestLeftLine)
{
    Select(3);
    ASSERT_EQ(kernel->EffectSlot(0)->hostedKind, kKindReverb);
    const ReverbParameters& reverb = Hosted<ReverbParameters>();
    const long predelay = long(reverb.predelayMs * 44.1f);
    Impulse(300);
    EXPECT_FLOAT_EQ(left[0], 1.0f - reverb.dryWet);
    const long onset = FirstFrom(left, 1);
    EXPECT_GE(onset, predelay + 2473 + 22);
    EXPECT_LE(onset, predelay + 2473 + 67);
    // The right lines take the left impulse only through the feedback matrix, one pass later.
    EXPECT_GT(FirstFrom(right, 0), predelay + 2473 + 1933);
}

TEST_F(EffectSlotRender, ChorusAndPhaserKeepTheChannelsApart)
{
    struct Case
    {
        int kind;        // the control side's effect kind
        int module;      // the hosted module kind
        long latestOnset; // the wet part starts by then
    };
    const Case cases[] = {{1, kKindChorus, 1000}, {4, kKindAnalogDualPhaser, 2}};
    for (const Case& c : cases)
    {
        Select(c.kind);
        ASSERT_EQ(kernel->EffectSlot(0)->hostedKind, c.module);
        Impulse(100);
        const long onset = FirstFrom(left, 1);
        EXPECT_GE(onset, 1) << c.module;
        EXPECT_LE(onset, c.latestOnset) << c.module;
        EXPECT_EQ(FirstFrom(right, 0), -1) << c.module;
    }
}

} // namespace
