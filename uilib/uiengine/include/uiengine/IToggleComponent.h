#pragma once

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/**
    A component with an on and off state, which it reports to its listeners through
    onSmartComponentToggleStateChanged (a toggle button).
*/
class IToggleComponent
{
public:
    virtual ~IToggleComponent() = default;

    /** True while the component is on. */
    virtual bool GetToggleState() const = 0;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
