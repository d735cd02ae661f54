#pragma once

#include <cstddef>
#include <set>

namespace Brivant
{
/** Listener of one event type. */
template <typename E>
class IEventListener
{
public:
    virtual ~IEventListener() = default;

    /** Called synchronously by the source for each event. */
    virtual void notify(const E& event) = 0;
};

/** Base of a producer of events of type E: a set of listeners, notified in address order. */
template <typename E>
class EventSource
{
public:
    virtual ~EventSource() = default;

    /** Registers listener; registering it again changes nothing. */
    void AddListener(IEventListener<E>* listener) { mListeners.insert(listener); }

    /** Unregisters listener when present. */
    void RemoveListener(IEventListener<E>* listener) { mListeners.erase(listener); }

    /** Calls notify on every registered listener, on the calling thread. */
    void FireEvent(const E& event)
    {
        for (IEventListener<E>* listener : mListeners)
            if (listener != nullptr)
                listener->notify(event);
    }

    /** Number of registered listeners. */
    size_t GetListenerCount() const { return mListeners.size(); }

protected:
    std::set<IEventListener<E>*> mListeners;
};
} // namespace Brivant
