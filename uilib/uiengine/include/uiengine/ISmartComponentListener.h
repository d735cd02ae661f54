#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
class SmartComponent;

/** Observer of a SmartComponent's clicks, mouse events, moves, resizes, visibility and destruction. */
class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(const std::string& name) : mListenerName(name) {}
    virtual ~ISmartComponentListener() = default;

    virtual void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) = 0;
    virtual void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentToggleStateChanged(SmartComponent*) {}
    virtual void onSmartComponentTextChanged(SmartComponent*) {}
    virtual void onSmartComponentTextEditEnded(SmartComponent*) {}
    /** Sent by a text box after Return committed its text. */
    virtual void onReturnKeyPressed(SmartComponent* /*textBox*/) {}
    virtual void onSmartComponentResized(SmartComponent*) {}
    virtual void onSmartComponentMoved(SmartComponent*) {}
    /** Asked before a visibility change; false refuses it. */
    virtual bool onSmartComponentVisibilityRequest(SmartComponent*, bool /*visible*/) { return true; }
    virtual void onSmartComponentShowingChanged(SmartComponent*, bool /*showing*/) {}
    /** Sent by the component's destructor before anything is destroyed. */
    virtual void onSmartComponentDeleted(SmartComponent*) {}
    /** Sent by the builder once every component has run InitAfterAllGUILoaded. */
    virtual void onAllComponentsLoaded() {}

    /** The name used in log lines. */
    const std::string& GetListenerName() const { return mListenerName; }

private:
    std::string mListenerName;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
