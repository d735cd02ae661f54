/*
 * Stores a new toggle state before telling the listeners, so their callbacks already read it;
 * setting the same state does nothing.
 */
#include "widgets/Button.h"

namespace Brivant::JuceBrivantLib
{
void Button::SetToggleState(bool on)
{
    if (on == mToggleState)
        return;
    mToggleState = on;
    // Iterating over a copy lets a callback add or remove listeners without breaking the loop.
    const std::set<DeclarativeUI::ISmartComponentListener*> listeners = GetListeners();
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
        listener->onSmartComponentToggleStateChanged(this);
    repaint();
}
} // namespace Brivant::JuceBrivantLib
