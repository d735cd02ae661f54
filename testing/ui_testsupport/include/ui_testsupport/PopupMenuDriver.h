/*
 * Polls the desktop's components from a 20 ms timer until a showing one is named "menu", then
 * sends it the given key codes in order, once.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace Brivant::Testing
{
/** Waits for the open popup menu window and sends it key presses (message thread). */
class PopupMenuDriver : public juce::Timer
{
public:
    explicit PopupMenuDriver(std::vector<int> keys) : mKeys(std::move(keys)) { startTimer(20); }
    ~PopupMenuDriver() override { stopTimer(); }

    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            juce::Component* window = desktop.getComponent(i);
            if (window == nullptr || window->getName() != "menu" || !window->isShowing())
                continue;
            // Stopped before the keys go out: a key press that runs the message loop would
            // otherwise let another tick send them all again.
            stopTimer();
            mFound = true;
            for (int key : mKeys)
                window->keyPressed(juce::KeyPress(key));
            return;
        }
    }

    bool mFound = false;

private:
    std::vector<int> mKeys;
};
} // namespace Brivant::Testing
