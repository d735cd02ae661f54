#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "foundation/Singleton.h"

namespace Brivant::UpdateManager
{
class Installer;

/** A lock-free single-producer, single-consumer ring of N slots holding at most N - 1 elements. */
template <typename T, size_t N>
class RingQueue
{
public:
    /** Appends value; false, and nothing queued, when the ring is full. */
    bool Push(T value)
    {
        const size_t write = mWrite.load(std::memory_order_relaxed);
        const size_t next = (write + 1) % N;
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mSlots[write] = value;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    /** Takes the oldest element; false when the ring is empty. */
    bool Pop(T& value)
    {
        const size_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        value = mSlots[read];
        mRead.store((read + 1) % N, std::memory_order_release);
        return true;
    }

    /** Either side may ask; the answer may be stale by the time it is used. */
    bool IsEmpty() const { return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire); }

private:
    alignas(64) std::atomic<size_t> mWrite{0};
    alignas(64) std::atomic<size_t> mRead{0};
    std::array<T, N> mSlots{};
};

/** The process's one install worker: runs scheduled installers one after the other. */
class InstallThread : public CSingleton<InstallThread>
{
public:
    /** Installers a queue holds at most. */
    static constexpr size_t kQueueCapacity = 32;

    /** Starts the worker thread; the destructor stops and joins it. */
    InstallThread();
    virtual ~InstallThread();
    InstallThread(const InstallThread&) = delete;
    InstallThread& operator=(const InstallThread&) = delete;

    /** Queues installer (null is ignored); dropped without a report when the queue is full. */
    void ScheduleInstall(Installer* installer);

    /** True when a finished installer waits to be taken. */
    bool HasOutputCommand() const;

    /** The oldest finished installer; null when none. */
    Installer* PopOutputCommand();

    /**
        Makes the worker end after the installs already queued and waits for it; a helper request
        of a running or queued install is cancelled rather than waited for.
    */
    void ExitAndJoin();

private:
    void Run();

    std::thread mWorker;
    std::atomic<bool> mExit{false};
    /** The idle worker's sleep, which an exit ends at once. */
    std::mutex mSleepMutex;
    std::condition_variable mWakeUp;
    std::atomic<Installer*> mRunning{nullptr};
    RingQueue<Installer*, kQueueCapacity + 1> mInput;
    RingQueue<Installer*, kQueueCapacity + 1> mOutput;
};
} // namespace Brivant::UpdateManager
