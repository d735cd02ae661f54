#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Brivant::UpdateManager
{
/** An unbounded blocking queue guarded by a mutex and a condition variable. */
template <typename T>
class SharedQueue
{
public:
    /** Appends value and wakes one waiting consumer. */
    void Push(T value)
    {
        std::lock_guard<std::mutex> lock(mItemsMutex);
        mItems.push_back(std::move(value));
        mItemsAvailable.notify_one();
    }

    /** Waits for an element and moves the oldest into out. */
    void WaitAndPop(T& out)
    {
        std::unique_lock<std::mutex> lock(mItemsMutex);
        mItemsAvailable.wait(lock, [this] { return !mItems.empty(); });
        out = std::move(mItems.front());
        mItems.pop_front();
    }

    /** Whether the queue holds no element; does not wait. */
    bool IsEmpty()
    {
        std::lock_guard<std::mutex> lock(mItemsMutex);
        return mItems.empty();
    }

    /** Discards the oldest element when there is one; does not wait. */
    void TryPop()
    {
        std::lock_guard<std::mutex> lock(mItemsMutex);
        if (!mItems.empty())
            mItems.pop_front();
    }

private:
    std::deque<T> mItems;
    std::mutex mItemsMutex;
    std::condition_variable mItemsAvailable;
};

/** An active object: one thread running the jobs sent to it, one at a time, in the order sent. */
class ActiveDownloader
{
public:
    /** Creates a worker named name and starts its thread. */
    static std::unique_ptr<ActiveDownloader> createActive(const std::string& name);

    /** Runs every job already sent, then ends and joins the thread. Never call it on the worker thread. */
    virtual ~ActiveDownloader();
    ActiveDownloader(const ActiveDownloader&) = delete;
    ActiveDownloader& operator=(const ActiveDownloader&) = delete;

    /** Queues job; it runs on the worker thread after every job sent before it. */
    void Send(std::function<void()> job);

private:
    explicit ActiveDownloader(const std::string& name);
    void Run();
    void DoDone();

    std::string mWorkerName;
    SharedQueue<std::function<void()>> mJobs;
    std::thread mThread;
    bool mDone = false;
};
} // namespace Brivant::UpdateManager
