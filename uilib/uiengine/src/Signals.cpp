/*
 * Connects named signals to named slots at run time, on top of boost::signals2. Signals and Slots
 * look up registered entries by name, each with a type tag and a type-erased value;
 * SignalConnector compares the tags, casts the values back to the matching signature and makes the
 * connection. The resulting handles live in the source's mConnections table under a key of source,
 * signal, destination and slot, which is what prevents duplicates and lets Disconnect find them
 * again.
 */
#include "uiengine/Signals.h"

#include <tuple>

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
// Compares all four fields in turn, so two keys are equivalent only if each field matches. The
// order depends on object addresses and can differ from run to run.
bool ConnectionKey::operator<(const ConnectionKey& other) const
{
    return std::tie(source, signal, destination, slot) < std::tie(other.source, other.signal, other.destination, other.slot);
}

// On an unknown name info is left untouched, so callers must check the result before using it.
bool Slots::GetSlot(const std::string& name, SignalSlotInfo& info) const
{
    const auto it = mSlots.find(name);
    if (it == mSlots.end())
    {
        BrivantLog("internal", kLogWarning, BRIVANT_LOG_LOCATION("GetSlot"), "this slot is not registered: ", name);
        return false;
    }
    info = it->second;
    return true;
}

bool Signals::GetSignal(const std::string& name, SignalSlotInfo& info) const
{
    const auto it = mSignals.find(name);
    if (it == mSignals.end())
    {
        BrivantLog("internal", kLogWarning, BRIVANT_LOG_LOCATION("GetSignal"), "this signal is not registered: ", name);
        return false;
    }
    info = it->second;
    return true;
}

bool Signals::GetType(const std::string& name, int& type) const
{
    const auto it = mSignals.find(name);
    if (it == mSignals.end())
    {
        BrivantLog("internal", kLogWarning, BRIVANT_LOG_LOCATION("GetType"), "this signal is not registered: ", name);
        return false;
    }
    type = it->second.type;
    return true;
}

// Returns copies of the keys, so a caller can disconnect while going through them. The set can
// include connections whose destination has gone, as entries are not checked here.
std::set<ConnectionKey> Signals::GetConnections() const
{
    std::set<ConnectionKey> keys;
    for (const auto& entry : mConnections)
        keys.insert(entry.first);
    return keys;
}

bool Signals::DisconnectConnection(const ConnectionKey& key)
{
    // Only a key whose source is this object is accepted. The destination must still exist,
    // because the connector looks up the slot in it.
    if (key.source == nullptr || key.source != this || key.destination == nullptr)
        return false;
    SignalConnector connector(this, key.destination);
    return connector.Disconnect(key.signal, key.slot);
}

bool SignalConnector::CheckConnection(const std::string& signal, const std::string& slot, SignalSlotInfo& signalInfo,
                                      SignalSlotInfo& slotInfo)
{
    // If the signal is missing the slot is not looked up, and slotInfo stays unfilled.
    if (!mSource->GetSignal(signal, signalInfo) || !mDestination->GetSlot(slot, slotInfo))
    {
        BrivantLog("description", kLogError, BRIVANT_LOG_LOCATION("CheckConnection"),
                   "This signal or slot does not exist in this component");
        return false;
    }
    // The tags must be equal; there is no conversion, so a kSignalInt signal cannot drive a
    // kSignalDouble slot.
    if (signalInfo.type != slotInfo.type)
    {
        BrivantLog("description", kLogError, BRIVANT_LOG_LOCATION("CheckConnection"),
                   "This signal type is not compatible with this slot type");
        return false;
    }
    return true;
}

template <typename Sig>
bool SignalConnector::ConnectTyped(const SignalSlotInfo& signalInfo, const SignalSlotInfo& slotInfo)
{
    using Signal = boost::signals2::signal<Sig>;
    // This form of any_cast throws on a different stored type, so the tag given at registration
    // must agree with the value registered. The test below covers a stored null pointer.
    Signal* signal = boost::any_cast<Signal*>(signalInfo.value);
    if (signal == nullptr)
    {
        BrivantLog("internal", kLogError, "any_cast<boost::signals2::signal<??? *> failed ");
        return false;
    }
    const std::function<Sig> callable = boost::any_cast<std::function<Sig>>(slotInfo.value);
    if (!callable)
    {
        BrivantLog("internal", kLogError, "any_cast<boost::signals2::slot<??? *> failed ");
        return false;
    }

    const ConnectionKey key{mSource, signalInfo.name, mDestination, slotInfo.name};
    auto& table = mSource->mConnections;
    const auto existing = table.find(key);
    if (existing != table.end())
    {
        // A connection whose destination has gone is no connection any more.
        if (existing->second.connected())
        {
            BrivantLog("internal", kLogError, "connection already exists");
            return false;
        }
        // The stale entry is removed so that the same pair can be connected anew.
        table.erase(existing);
    }

    typename Signal::slot_type trackedSlot(callable);
    // The signal watches the destination's lifetime token without keeping it alive: once the token
    // has expired the slot is no longer called, and during a call it is held so the destination's
    // token cannot expire midway.
    trackedSlot.track_foreign(mDestination->GetLifetimeToken());
    // The handle is the only way Disconnect later has to reach this connection.
    table[key] = signal->connect(trackedSlot);
    return true;
}

bool SignalConnector::Connect(const std::string& signal, const std::string& slot)
{
    SignalSlotInfo signalInfo;
    SignalSlotInfo slotInfo;
    if (!CheckConnection(signal, slot, signalInfo, slotInfo))
        return false;

    // Turns the run-time tag into a compile-time signature. A new signal type needs a case here
    // and has to fall within the range tested in Disconnect.
    switch (signalInfo.type)
    {
        case kSignalVoid: return ConnectTyped<void()>(signalInfo, slotInfo);
        case kSignalInt: return ConnectTyped<void(int)>(signalInfo, slotInfo);
        case kSignalIntInt: return ConnectTyped<void(int, int)>(signalInfo, slotInfo);
        case kSignalIntFloat: return ConnectTyped<void(int, float)>(signalInfo, slotInfo);
        case kSignalString: return ConnectTyped<void(const std::string&)>(signalInfo, slotInfo);
        case kSignalStringString: return ConnectTyped<void(const std::string&, const std::string&)>(signalInfo, slotInfo);
        case kSignalStringInt: return ConnectTyped<void(const std::string&, int)>(signalInfo, slotInfo);
        case kSignalDouble: return ConnectTyped<void(double)>(signalInfo, slotInfo);
        case kSignalDoubleDouble: return ConnectTyped<void(double, double)>(signalInfo, slotInfo);
        default:
            BrivantLog("description", kLogError, BRIVANT_LOG_LOCATION("Connect"), "This signal type does not exist");
            return false;
    }
}

bool SignalConnector::DisconnectTyped(const std::string& signal, const std::string& slot)
{
    // Built from the names passed in, while ConnectTyped uses the names held in the registered
    // info; the lookup succeeds only if the two agree.
    const ConnectionKey key{mSource, signal, mDestination, slot};
    auto& table = mSource->mConnections;
    const auto it = table.find(key);
    if (it == table.end())
    {
        BrivantLog("internal", kLogNotice, BRIVANT_LOG_LOCATION("Disconnect"), "connection does not exist");
        return false;
    }
    // Must come before the erase: dropping a plain boost connection handle does not disconnect the
    // slot, and the handle would be lost.
    it->second.disconnect();
    table.erase(it);
    return true;
}

bool SignalConnector::Disconnect(const std::string& signal, const std::string& slot)
{
    SignalSlotInfo signalInfo;
    SignalSlotInfo slotInfo;
    // Both names must still be registered with equal types, otherwise the connection is left in
    // place.
    if (!CheckConnection(signal, slot, signalInfo, slotInfo))
        return false;
    // Relies on the type constants running without gaps from kSignalVoid to kSignalDoubleDouble.
    if (signalInfo.type < kSignalVoid || signalInfo.type > kSignalDoubleDouble)
    {
        BrivantLog("description", kLogError, BRIVANT_LOG_LOCATION("Disconnect"), "This signal type does not exist");
        return false;
    }
    // Every signature disconnects the same way: through the stored handle.
    return DisconnectTyped(signal, slot);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
