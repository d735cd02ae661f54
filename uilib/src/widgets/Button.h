#pragma once

#include "DeclarativeUI/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** A SmartComponent with a toggle state; a change of state is told to every listener. */
class Button : public DeclarativeUI::SmartComponent
{
public:
    explicit Button(const std::string& name) : SmartComponent(name) {}
    ~Button() override = default;

    /** Changes the state and, when it changed, notifies the listeners' toggle-state callback. */
    virtual void SetToggleState(bool on);
    bool GetToggleState() const { return mToggleState; }

private:
    bool mToggleState = false;
};
} // namespace Brivant::JuceBrivantLib
