#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Brivant::Testing
{
/** A mouse event at (x, y) on component, as JUCE would deliver it. */
inline juce::MouseEvent MakeMouseEvent(juce::Component* component, float x = 1.0f, float y = 1.0f)
{
    // The component is both target and origin, the press point equals the position and no button
    // is marked as held, so this is a single click without movement.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, juce::ModifierKeys(), 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, component, component, juce::Time::getCurrentTime(), {x, y},
                            juce::Time::getCurrentTime(), 1, false);
}

/** A listener that writes every notification it receives into a journal. */
class RecordingListener : public JuceBrivantLib::DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = JuceBrivantLib::DeclarativeUI::SmartComponent;

    // By default visibility requests are granted; pass false to play a listener that refuses them.
    explicit RecordingListener(const std::string& name, bool acceptVisibility = true)
        : ISmartComponentListener(name), mAcceptVisibility(acceptVisibility)
    {
    }

    // The mouse event is dropped here and in the handlers below, so the journal does not tell
    // position or modifiers.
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
        // The request is recorded before the answer is given, so a refused one appears in the
        // journal too. Hiding a component "P" gives "request 0 P".
        Record(std::string("request ") + (visible ? "1" : "0"), c);
        return mAcceptVisibility;
    }
    void onSmartComponentShowingChanged(SmartComponent* c, bool showing) override
    {
        Record(std::string("showing ") + (showing ? "1" : "0"), c);
    }
    // Record reads the component's name, so the notification has to come while the object can
    // still be used.
    void onSmartComponentDeleted(SmartComponent* c) override { Record("deleted", c); }
    // There is no component to name here, so the entry is the bare text.
    void onAllComponentsLoaded() override { mJournal.push_back("all loaded"); }

    std::vector<std::string> mJournal;

private:
    // Entries have the form "clicked P". The component is dereferenced without a check and must
    // not be null.
    void Record(const std::string& what, SmartComponent* c) { mJournal.push_back(what + " " + c->getName().toStdString()); }
    bool mAcceptVisibility;
};
} // namespace Brivant::Testing
