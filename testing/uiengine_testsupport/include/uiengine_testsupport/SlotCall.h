#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "uiengine/Signals.h"

namespace Brivant::Testing
{
/** Calls the void() slot name of slots; false when there is none of that type. */
inline bool CallVoidSlot(JuceBrivantLib::DeclarativeUI::Slots& slots, const std::string& name)
{
    JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
    if (!slots.GetSlot(name, info) || info.type != JuceBrivantLib::DeclarativeUI::kSignalVoid)
        return false;
    boost::any_cast<std::function<void()>>(info.value)();
    return true;
}

/** Calls the void(int) slot name of slots with argument; false when there is none of that type. */
inline bool CallIntSlot(JuceBrivantLib::DeclarativeUI::Slots& slots, const std::string& name, int argument)
{
    JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
    if (!slots.GetSlot(name, info) || info.type != JuceBrivantLib::DeclarativeUI::kSignalInt)
        return false;
    boost::any_cast<std::function<void(int)>>(info.value)(argument);
    return true;
}
} // namespace Brivant::Testing
