#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "testmain/TimeBounds.h"
#include "updatemanager/ActiveDownloader.h"

namespace Brivant::UpdateManager
{
TEST(ActiveObject, RunsJobsOneAtATimeInTheOrderSent)
{
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    {
        auto worker = ActiveDownloader::createActive("ordered");
        for (int i = 0; i < 50; ++i)
            worker->Send([&, i] {
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                order.push_back(i);
                running.fetch_sub(1);
            });
        worker->Send(std::function<void()>());
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_FALSE(overlapped);
}

TEST(ActiveObject, DestructionRunsQueuedJobsAndAnIdleWorkerEndsAtOnce)
{
    std::atomic<int> done{0};
    {
        auto worker = ActiveDownloader::createActive("busy");
        worker->Send([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        for (int i = 0; i < 5; ++i)
            worker->Send([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 5);

    const auto start = std::chrono::steady_clock::now();
    ActiveDownloader::createActive("idle").reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
}

TEST(SharedQueues, NonBlockingPairSeesAndDiscardsTheFront)
{
    SharedQueue<int> queue;
    EXPECT_TRUE(queue.IsEmpty());
    queue.TryPop();
    EXPECT_TRUE(queue.IsEmpty());
    queue.Push(1);
    queue.Push(2);
    EXPECT_FALSE(queue.IsEmpty());
    queue.TryPop();
    int value = 0;
    queue.WaitAndPop(value);
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(SharedQueues, WaitAndPopWaitsForAProducer)
{
    SharedQueue<int> queue;
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Push(7);
    });
    int value = 0;
    queue.WaitAndPop(value);
    producer.join();
    EXPECT_EQ(value, 7);
}
} // namespace Brivant::UpdateManager
