#pragma once

#include <atomic>
#include <memory>
#include <mutex>

/**
    Base of a class that has one process-wide instance, created on first use.

    Used as `class CLog : public CSingleton<CLog>`. Creation is race-free: the unlocked fast path
    reads an atomic pointer (acquire), creation stores it under the mutex (release).
*/
template <typename T>
class CSingleton
{
public:
    /** The one instance, created with T's default constructor on first use; never null. */
    static T* getInstance()
    {
        if (T* instance = sInstance.load(std::memory_order_acquire))
            return instance;

        std::lock_guard<std::mutex> lock(mMutex);
        if (!m_pSingleton)
        {
            std::unique_ptr<T> created(new T());
            m_pSingleton = std::move(created);
            sInstance.store(m_pSingleton.get(), std::memory_order_release);
        }
        return m_pSingleton.get();
    }

    /** Deletes the instance now; a later getInstance builds a fresh one. No other thread may use it. */
    static void ReleaseInstance()
    {
        std::unique_ptr<T> released;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            sInstance.store(nullptr, std::memory_order_release);
            released = std::move(m_pSingleton);
        }
        // Deleted outside the lock: the destructor may log through other singletons.
    }

    /** True while an instance exists. */
    static bool HasInstance() { return sInstance.load(std::memory_order_acquire) != nullptr; }

protected:
    CSingleton() = default;
    ~CSingleton() = default;

    inline static std::unique_ptr<T> m_pSingleton;
    inline static std::mutex mMutex;

private:
    inline static std::atomic<T*> sInstance{nullptr};
};
