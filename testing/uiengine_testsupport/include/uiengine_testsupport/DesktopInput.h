#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>

#include "guitest/GuiTestEnvironment.h"

namespace Brivant::Testing
{
/**
    Drives a window on the desktop as the window system would: mouse and key events enter through
    the window's peer, so JUCE's own mouse source does the hit-testing, enter and exit, clicks,
    double clicks, drags and drag-and-drop, and keys go to the component with the focus.
    Points are given in the coordinates of a component inside the window.
*/
class DesktopInput
{
public:
    /** window must be on the desktop (addToDesktop) and visible. */
    explicit DesktopInput(juce::Component& window) : mWindow(window) {}

    /** Moves the pointer over (x, y) of component with no button down, then lets the messages run. */
    void MoveTo(juce::Component& component, int x, int y)
    {
        Send(PeerPoint(component, x, y), juce::ModifierKeys());
        PumpMessageLoop(20);
    }
    /**
        Presses the left button at (x, y) of component, with keys held (for instance shift). The press
        is stamped a second after the last event, so that it never counts as a second click.
    */
    void Press(juce::Component& component, int x, int y, juce::ModifierKeys keys = {})
    {
        mKeys = keys;
        Send(PeerPoint(component, x, y), juce::ModifierKeys());
        Send(PeerPoint(component, x, y), Left(), kSeparatePressMs);
    }
    /** With the button down, moves to (x, y) of component in steps, the way a hand drags. */
    void DragTo(juce::Component& component, int x, int y, int steps = 8)
    {
        const juce::Point<float> from = mLast;
        const juce::Point<float> to = PeerPoint(component, x, y);
        for (int step = 1; step <= steps; ++step)
            Send(from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps)), Left());
    }
    /** Releases the button where the pointer is, and the keys. */
    void Release()
    {
        Send(mLast, juce::ModifierKeys());
        mKeys = {};
        PumpMessageLoop(20);
    }
    /** A press and a release at (x, y) of component. */
    void Click(juce::Component& component, int x, int y, juce::ModifierKeys keys = {})
    {
        Press(component, x, y, keys);
        Release();
    }
    /** Two quick clicks at (x, y) of component. */
    void DoubleClick(juce::Component& component, int x, int y)
    {
        Press(component, x, y);
        Send(mLast, juce::ModifierKeys());
        Send(mLast, Left(), kQuickPressMs);
        Release();
    }
    /** Presses, drags in steps to (x, y) of target and releases there. */
    void DragAndDrop(juce::Component& source, int fromX, int fromY, juce::Component& target, int x, int y)
    {
        Press(source, fromX, fromY);
        DragTo(target, x, y);
        Release();
    }

    /** Types text into the component that has the keyboard focus, one key at a time. */
    void Type(const std::string& text)
    {
        for (const juce::juce_wchar character : juce::String::fromUTF8(text.c_str()))
            Key(juce::KeyPress(static_cast<int>(character), juce::ModifierKeys(), character));
    }
    /** Presses one key (for instance juce::KeyPress::returnKey). */
    void Key(const juce::KeyPress& key)
    {
        if (auto* peer = mWindow.getPeer())
            peer->handleKeyPress(key);
        PumpMessageLoop(10);
    }
    void Key(int keyCode) { Key(juce::KeyPress(keyCode)); }

private:
    static juce::ModifierKeys Left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }

    juce::Point<float> PeerPoint(juce::Component& component, int x, int y) const
    {
        return mWindow.getLocalPoint(&component, juce::Point<int>(x, y)).toFloat();
    }

    static constexpr int kEventGapMs = 5;
    static constexpr int kQuickPressMs = 60;
    static constexpr int kSeparatePressMs = 1000;

    /** Sends one event gapMs after the last one (the event times are the window system's, not the clock's). */
    void Send(juce::Point<float> position, juce::ModifierKeys buttons, int gapMs = kEventGapMs)
    {
        buttons = buttons.withFlags(mKeys.getRawFlags());
        juce::ComponentPeer* peer = mWindow.getPeer();
        ASSERT_NE(peer, nullptr) << "the window is not on the desktop";
        juce::ModifierKeys::currentModifiers = buttons;
        mTime = std::max(mTime + gapMs, juce::Time::currentTimeMillis());
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               mTime);
        mLast = position;
    }

    juce::Component& mWindow;
    juce::Point<float> mLast;
    juce::ModifierKeys mKeys;
    juce::int64 mTime = 0;
};
} // namespace Brivant::Testing
