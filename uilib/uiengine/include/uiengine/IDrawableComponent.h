#pragma once

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/**
    Mix-in of a component that the user draws on with the mouse: it draws only while drawing is
    enabled, so that a widget laid over it can take a drag for itself.
*/
class IDrawableComponent
{
public:
    virtual ~IDrawableComponent() = default;

    bool IsDrawingEnabled() const { return mDrawingEnabled; }
    void SetDrawingEnabled(bool enabled) { mDrawingEnabled = enabled; }

protected:
    bool mDrawingEnabled = true;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
