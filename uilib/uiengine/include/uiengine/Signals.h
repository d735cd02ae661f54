#pragma once

#include <boost/any.hpp>
#include <boost/signals2.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "description/LogLocation.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/** Call signature codes of registered signals and slots; a signal connects only to a slot of the same code. */
enum SignalType
{
    kSignalVoid = 0,            // void()
    kSignalInt = 1,             // void(int)
    kSignalIntInt = 2,          // void(int, int)
    kSignalIntFloat = 3,        // void(int, float)
    kSignalString = 4,          // void(const std::string&)
    kSignalStringString = 5,    // void(const std::string&, const std::string&)
    kSignalStringInt = 6,       // void(const std::string&, int)
    kSignalDouble = 7,          // void(double)
    kSignalDoubleDouble = 8     // void(double, double)
};

/** One registry entry: the name, the signature code and the signal pointer or slot callable. */
struct SignalSlotInfo
{
    std::string name;
    int type = 0;
    boost::any value;
};

class Signals;
class Slots;

/** Identifies one connection: source object, signal name, destination object, slot name. */
struct ConnectionKey
{
    Signals* source = nullptr;
    std::string signal;
    Slots* destination = nullptr;
    std::string slot;

    bool operator<(const ConnectionKey& other) const;
};

/**
    The registry of named slots of an object.

    The registry also carries a lifetime token: connections made to these slots hold a weak
    reference to it, so that a signal emitted after this object is gone calls nothing.
*/
class Slots
{
public:
    Slots() : mLifetime(std::make_shared<int>(0)) {}
    virtual ~Slots() = default;
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    /** Records a copy of the callable under name; a name registered twice keeps its first entry. */
    template <typename Sig>
    void RegisterSlot(const std::string& name, int type, const std::function<Sig>& callable)
    {
        if (mSlots.count(name) != 0)
        {
            BrivantLog("internal", kLogWarning, BRIVANT_LOG_LOCATION("RegisterSlot"),
                       "slot is registered for the second time : ", name);
            return;
        }
        mSlots[name] = SignalSlotInfo{name, type, boost::any(callable)};
    }

    /** Copies the entry of name into info; false (with a warning) when the name is unknown. */
    bool GetSlot(const std::string& name, SignalSlotInfo& info) const;

    /** Whether a slot of that name is registered; logs nothing. */
    bool HasSlot(const std::string& name) const { return mSlots.count(name) != 0; }

    /** Weak handle that expires when this object is destroyed. */
    std::weak_ptr<void> GetLifetimeToken() const { return mLifetime; }

private:
    std::map<std::string, SignalSlotInfo> mSlots;
    std::shared_ptr<void> mLifetime;
};

/** The registry of named signals of an object and the connections made from them. */
class Signals
{
public:
    Signals() = default;
    virtual ~Signals() = default;
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    /** Records a pointer to the caller's signal object under name; a name registered twice keeps its first entry. */
    template <typename Sig>
    void RegisterSignal(const std::string& name, int type, boost::signals2::signal<Sig>* signal)
    {
        if (mSignals.count(name) != 0)
        {
            BrivantLog("internal", kLogWarning, BRIVANT_LOG_LOCATION("RegisterSignal"),
                       "signal is registered for the second time : ", name);
            return;
        }
        mSignals[name] = SignalSlotInfo{name, type, boost::any(signal)};
    }

    /** True when a signal is registered under name. */
    bool HasSignal(const std::string& name) const { return mSignals.count(name) != 0; }

    /** Copies the entry of name into info; false (with a warning) when the name is unknown. */
    bool GetSignal(const std::string& name, SignalSlotInfo& info) const;

    /** The code of a registered signal; false (with a warning) when the name is unknown. */
    bool GetType(const std::string& name, int& type) const;

    /** The keys of the connections made from this object's signals, in key order. */
    std::set<ConnectionKey> GetConnections() const;

    /** Disconnects one connection of this object by its key. */
    bool DisconnectConnection(const ConnectionKey& key);

private:
    friend class SignalConnector;

    std::map<std::string, SignalSlotInfo> mSignals;
    std::map<ConnectionKey, boost::signals2::connection> mConnections;
};

/** Joins a named signal of a source to a named slot of a destination after checking both names and their codes. */
class SignalConnector
{
public:
    SignalConnector(Signals* source, Slots* destination) : mSource(source), mDestination(destination) {}
    virtual ~SignalConnector() = default;

    /** Connects the source's signal to the destination's slot; true when the connection was made. */
    bool Connect(const std::string& signal, const std::string& slot);

    /** Removes the connection of the pair; true when one was removed. */
    bool Disconnect(const std::string& signal, const std::string& slot);

    /** Looks both names up and compares their codes. */
    bool CheckConnection(const std::string& signal, const std::string& slot, SignalSlotInfo& signalInfo,
                         SignalSlotInfo& slotInfo);

private:
    template <typename Sig>
    bool ConnectTyped(const SignalSlotInfo& signalInfo, const SignalSlotInfo& slotInfo);

    bool DisconnectTyped(const std::string& signal, const std::string& slot);

    Signals* mSource;
    Slots* mDestination;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
