// The kernel between the thread that renders and the threads that post to it: posts wait for a
// renderer that runs and are interpreted by it, a poster with nothing rendering interprets them
// itself, and the audio side is worked on by one thread at a time.

#include "KernelFixture.h"
#include "testmain/TimeBounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{
using Clock = std::chrono::steady_clock;

/** Notes the value and the interpreting thread of every set-parameter of the arpeggiator's word 3. */
class ThreadProbeKernel : public TalvexSynthKernel
{
public:
    struct Seen
    {
        int value;
        std::thread::id thread;
    };

    explicit ThreadProbeKernel(IHostClock* clock) : TalvexSynthKernel(clock) { seen.reserve(1024); }

    void SetParameter(int slot, int parameter, int value, float& display, int& unit) override
    {
        if (slot == kSlotArpeggio && parameter == 3 && seen.size() < seen.capacity())
        {
            seen.push_back({value, std::this_thread::get_id()});
            count.store(int(seen.size()));
        }
        TalvexSynthKernel::SetParameter(slot, parameter, value, display, unit);
    }

    /** Only the interpreting thread writes it; read it after that thread is joined. */
    std::vector<Seen> seen;
    std::atomic<int> count{0};
};

KernelMessageSetParam Numbered(int value)
{
    return KernelMessageSetParam(0, 40, 3, value, -1);
}

class PostingThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel = std::make_unique<ThreadProbeKernel>(&clock);
        kernel->PostConstruct();
        kernel->prepareToPlay(44100.0, 32);
    }

    void ExpectInOrder(int count) const
    {
        ASSERT_EQ(int(kernel->seen.size()), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(kernel->seen[std::size_t(i)].value, i + 1);
    }

    ManualHostClock clock;
    std::unique_ptr<ThreadProbeKernel> kernel;
    float left[32] = {};
    float right[32] = {};
};

TEST_F(PostingThreads, APosterWaitsForARunningRendererWhichInterpretsEveryMessage)
{
    constexpr int kPosts = 700;
    std::atomic<bool> running{false};
    std::thread::id rendererId;
    std::thread renderer([&] {
        rendererId = std::this_thread::get_id();
        float l[32];
        float r[32];
        while (kernel->count.load() < kPosts)
        {
            RenderBlock(*kernel, l, r);
            running.store(true);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    while (!running.load())
        std::this_thread::yield();
    for (int i = 1; i <= kPosts; ++i)
        kernel->PostMessage(Numbered(i));
    renderer.join();

    ExpectInOrder(kPosts);
    for (const ThreadProbeKernel::Seen& seen : kernel->seen)
        ASSERT_EQ(seen.thread, rendererId) << seen.value;
    EXPECT_EQ(kernel->SilentBlocks(), 0);
}

TEST_F(PostingThreads, WithTheRendererStoppedThePosterInterpretsTheOldestMessagesItself)
{
    std::thread([&] { RenderBlock(*kernel, left, right); }).join();
    const auto start = Clock::now();
    for (int i = 1; i <= 300; ++i)
        kernel->PostMessage(Numbered(i));
    const auto waited = Clock::now() - start;
    // It waited for the stopped renderer only until that one counted as stopped.
    EXPECT_GT(waited, SoftwareKernel::kRendererIdle / 2);
    EXPECT_LT(waited, SoftwareKernel::kRendererIdle + Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(waited);

    ExpectInOrder(45);
    for (const ThreadProbeKernel::Seen& seen : kernel->seen)
        EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(kernel->QueuedMessages(), 255);
    RenderBlock(*kernel, left, right);
    ExpectInOrder(300);
}

class AudioSide : public DefaultInstrument
{
protected:
    bool Held(int note) const { return kernel->GetProgram(0)->HeldKeys().HasEventForNote(note); }
};

TEST_F(AudioSide, ABlockWhileAnotherThreadWorksOnItIsSilentAndItsNotesWait)
{
    kernel->processMidiNoteEvent(0x90, 48, 100);
    for (int b = 0; b < 20; ++b)
        Render();
    ASSERT_GT(peak, 0.0f);

    std::atomic<bool> taken{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        kernel->AudioSide().Take();
        taken.store(true);
        while (!release.load())
            std::this_thread::yield();
        kernel->AudioSide().Give();
    });
    while (!taken.load())
        std::this_thread::yield();
    kernel->processMidiNoteEvent(0x90, 60, 100);
    EXPECT_EQ(kernel->WaitingEvents(), 1);
    EXPECT_FALSE(Held(60));
    ResetMeters();
    Render();
    EXPECT_EQ(peak, 0.0f);
    EXPECT_EQ(kernel->SilentBlocks(), 1);
    release.store(true);
    other.join();

    Render();
    EXPECT_TRUE(Held(60));
    EXPECT_EQ(kernel->WaitingEvents(), 0);
    EXPECT_GT(peak, 0.0f);
}

TEST_F(AudioSide, AHoldSetOnAnotherThreadTravelsWithTheMessages)
{
    kernel->processMidiNoteEvent(0x90, 60, 100);
    std::thread([&] { kernel->HoldProg(0, 1); }).join();
    EXPECT_EQ(kernel->HoldProg(0), 0);
    EXPECT_EQ(kernel->QueuedMessages(), 1);
    // The release drains the queued messages first: it meets the hold.
    kernel->processMidiNoteEvent(0x80, 60, 0);
    EXPECT_EQ(kernel->HoldProg(0), 1);
    EXPECT_TRUE(Held(60));
    std::thread([&] { kernel->HoldProg(0, 0); }).join();
    EXPECT_TRUE(Held(60));
    Render();
    EXPECT_EQ(kernel->HoldProg(0), 0);
    EXPECT_FALSE(Held(60));
}

TEST_F(AudioSide, ANotePlayedBeforeTheFirstBlockAfterALoadReachesTheLoadedProgram)
{
    MemoryInputStream empty({});
    ASSERT_EQ(state->LoadProgram(1, empty), 0); // new preset and preset end, queued
    kernel->processMidiNoteEvent(0x90, 60, 100);
    ResetMeters();
    for (int b = 0; b < 4; ++b)
        Render();
    EXPECT_TRUE(Held(60));
    EXPECT_GT(peak, 0.0f);
}
} // namespace
