/*
 * Supplies hand-made mouse events and two recorders for tests of components and their signals. The
 * event makers fill in a juce::MouseEvent that a test passes straight to a handler, so no window
 * or real pointer movement is involved. SlotProbe sits at the receiving end of signals and
 * RecordingListener at that of component notifications. Both turn each call into a short text
 * appended to a vector, so a test can compare content and order in one step.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::Testing
{
/** A mouse event at (x, y) on component, as JUCE would deliver it. */
inline juce::MouseEvent MakeMouseEvent(juce::Component* component, float x = 1.0f, float y = 1.0f)
{
    // The position and the mouse-down position are the same point, with one click and no drag, so
    // handlers see a plain click without any button or key held.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, juce::ModifierKeys(), 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, component, component, juce::Time::getCurrentTime(), {x, y},
                            juce::Time::getCurrentTime(), 1, false);
}

/** A press at (x, y) on component dragged by (dx, dy) so far, with modifiers. */
inline juce::MouseEvent MakeDragEvent(juce::Component* component, float x, float y, float dx, float dy,
                                      juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    // Read once, so that the press and the event carry the same time and the press has a length of
    // zero.
    const juce::Time now = juce::Time::getCurrentTime();
    // The event's position is the press point plus the offset: x 10, y 20, dx 5, dy -3 give a
    // position of (15, 17) with the press still at (10, 20). A zero offset in both directions
    // leaves the dragged flag false.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x + dx, y + dy}, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, component, component, now, {x, y}, now, 1, dx != 0.0f || dy != 0.0f);
}

/** Slots "Void", "Int" and "Text" that record their calls as texts. */
struct SlotProbe : JuceBrivantLib::DeclarativeUI::Slots
{
    SlotProbe()
    {
        using namespace JuceBrivantLib::DeclarativeUI;
        // The explicit std::function types match what CallVoidSlot and CallIntSlot any_cast to; a
        // bare lambda has a type of its own. The lambdas capture this, so the probe must outlive
        // every call to its slots.
        RegisterSlot("Void", kSignalVoid, std::function<void()>([this] { calls.push_back("void"); }));
        RegisterSlot("Int", kSignalInt, std::function<void(int)>([this](int v) { calls.push_back(std::to_string(v)); }));
        RegisterSlot("Text", kSignalString,
                     std::function<void(const std::string&)>([this](const std::string& t) { calls.push_back(t); }));
    }
    /** Connects a named signal of source to one of the probe's slots. */
    void Listen(JuceBrivantLib::DeclarativeUI::Signals& source, const std::string& signal, const std::string& slot)
    {
        // A failed assertion returns from Listen only; the calling test runs on unless it checks
        // for the failure itself.
        ASSERT_TRUE(JuceBrivantLib::DeclarativeUI::SignalConnector(&source, this).Connect(signal, slot)) << signal;
    }
    // Holds the bare argument without the slot's name, so Int with 7 and Text with "7" both leave
    // "7".
    std::vector<std::string> calls;
};

/** A listener that writes every notification it receives into a journal. */
class RecordingListener : public JuceBrivantLib::DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = JuceBrivantLib::DeclarativeUI::SmartComponent;

    explicit RecordingListener(const std::string& name, bool acceptVisibility = true)
        : ISmartComponentListener(name), mAcceptVisibility(acceptVisibility)
    {
    }

    void onSmartComponentClicked(SmartComponent* c, const juce::MouseEvent&) override { Record("clicked", c); }
    void onSmartComponentDoubleClicked(SmartComponent* c, const juce::MouseEvent&) override { Record("double", c); }
    void onSmartComponentMouseEnter(SmartComponent* c, const juce::MouseEvent&) override { Record("enter", c); }
    void onSmartComponentMouseExit(SmartComponent* c, const juce::MouseEvent&) override { Record("exit", c); }
    void onSmartComponentMouseDown(SmartComponent* c, const juce::MouseEvent&) override { Record("down", c); }
    void onSmartComponentMouseUp(SmartComponent* c, const juce::MouseEvent&) override { Record("up", c); }
    void onSmartComponentMouseDrag(SmartComponent* c, const juce::MouseEvent&) override { Record("drag", c); }
    void onSmartComponentResized(SmartComponent* c) override { Record("resized", c); }
    void onSmartComponentMoved(SmartComponent* c) override { Record("moved", c); }
    bool onSmartComponentVisibilityRequest(SmartComponent* c, bool visible) override
    {
        // Recorded before the answer is given, so a refused request shows up in the journal too,
        // for instance as "request 1 Knob".
        Record(std::string("request ") + (visible ? "1" : "0"), c);
        return mAcceptVisibility;
    }
    void onSmartComponentShowingChanged(SmartComponent* c, bool showing) override
    {
        Record(std::string("showing ") + (showing ? "1" : "0"), c);
    }
    void onSmartComponentDeleted(SmartComponent* c) override { Record("deleted", c); }
    void onAllComponentsLoaded() override { mJournal.push_back("all loaded"); }

    std::vector<std::string> mJournal;

private:
    // Copies the name at the time of the call, so entries stay valid after the component is gone.
    // c must not be null, and must still be readable when its deletion is reported.
    void Record(const std::string& what, SmartComponent* c) { mJournal.push_back(what + " " + c->getName().toStdString()); }
    bool mAcceptVisibility;
};
} // namespace Brivant::Testing
