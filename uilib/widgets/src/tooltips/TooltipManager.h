#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class IViewControlled;
}

/**
    The registry of a hover-tooltip manager: the components it watches (not owned), each with the
    object whose text it shows, and the display the texts go to (not owned).
*/
/** What the managers do with their display, whatever its kind. */
namespace TooltipDisplay
{
/** A message manager runs its timer callback; a bubble fades after delayMs. */
void Hide(juce::Component* display, int delayMs);
/** Whether a component is a combobox, whose click hides the display at once. */
bool IsCombobox(DeclarativeUI::SmartComponent* component);
/** Logs a hovered component that has no entry. */
void LogMissingEntry(DeclarativeUI::SmartComponent* component);
} // namespace TooltipDisplay

/**
    A hover-tooltip manager: the components it watches (not owned), each with the object whose text
    it shows, and the display the texts go to (not owned). Entering a watched component shows its
    text at once; the text is refreshed every 50 ms until the mouse leaves.
*/
template <typename T>
class TooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kRefreshMs = 50;

    explicit TooltipManager(juce::Component* display) : ISmartComponentListener("Tooltip_Listener"), mDisplay(display) {}

    ~TooltipManager() override
    {
        HideTooltip(kRefreshMs);
        for (const auto& entry : mEntries)
            entry.first->RemoveListener(this);
        mEntries.clear();
    }

    TooltipManager(const TooltipManager&) = delete;
    TooltipManager& operator=(const TooltipManager&) = delete;

    /** Watches component; a second registration of one component is logged and ignored. */
    void RegisterComponent(DeclarativeUI::SmartComponent* component, T* value)
    {
        if (mEntries.count(component) != 0)
        {
            BrivantLog("gui", kLogError, "Component already recorded in tooltip manager", component->getName().toStdString());
            return;
        }
        component->AddListener(this);
        mEntries.emplace(component, value);
    }

    /** While false the manager shows nothing. */
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    const std::map<DeclarativeUI::SmartComponent*, T*>& GetEntries() const { return mEntries; }
    juce::Component* GetDisplay() const { return mDisplay.getComponent(); }
    DeclarativeUI::SmartComponent* GetHovered() const { return mHovered; }

    /** Stops the refresh and hides the display (a bubble after delayMs). */
    void HideTooltip(int delayMs)
    {
        stopTimer();
        TooltipDisplay::Hide(mDisplay.getComponent(), delayMs);
        mHovered = nullptr;
    }

    /** Shows the text of one entry's value. */
    virtual void ShowTooltip(T* value) = 0;

    void timerCallback() override
    {
        if (mHovered != nullptr)
        {
            const auto it = mEntries.find(mHovered);
            if (it == mEntries.end())
                TooltipDisplay::LogMissingEntry(mHovered);
            else
                ShowTooltip(it->second);
        }
        startTimer(kRefreshMs);
    }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& /*event*/) override
    {
        if (TooltipDisplay::IsCombobox(component))
        {
            HideTooltip(kRefreshMs);
            if (juce::Component* display = mDisplay.getComponent())
            {
                display->setVisible(false);
                display->repaint();
            }
            mHovered = nullptr;
            return;
        }
        Show(component);
    }
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override
    {
        Show(component);
    }
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override
    {
        if (isTimerRunning())
            return;
        mHovered = component;
        startTimer(kRefreshMs);
    }
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override
    {
        Show(component);
    }
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
        HideTooltip(kRefreshMs);
    }

    /** A watched component that goes away hides the tooltip and leaves the registry. */
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override
    {
        HideTooltip(kRefreshMs);
        mEntries.erase(component);
    }

protected:
    /** Makes component the hovered one and shows its text now. */
    void Show(DeclarativeUI::SmartComponent* component)
    {
        mHovered = component;
        timerCallback();
    }

    bool mEnabled = true;
    // Not owned; the display may go before the manager.
    juce::Component::SafePointer<juce::Component> mDisplay;
    std::map<DeclarativeUI::SmartComponent*, T*> mEntries;
    DeclarativeUI::SmartComponent* mHovered = nullptr;
};

/** The keys under which the UI builder keeps the tooltip managers among its shared services. */
inline constexpr const char* kTextTooltipService = "TextTooltipManager";
inline constexpr const char* kParamTooltipService = "ParamTooltipManager";

/** The manager of described components' "tooltip" texts, shown in a bubble or a message manager. */
class TextTooltipManager : public TooltipManager<DeclarativeUI::SmartComponent>
{
public:
    using TooltipManager::TooltipManager;
    ~TextTooltipManager() override;

    /** Any click hides the tooltip. */
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ShowTooltip(DeclarativeUI::SmartComponent* value) override;
};

/** The manager of the parameter name and value of bound widgets, shown in a message manager. */
class ParamTooltipManager : public TooltipManager<DeclarativeUI::IViewControlled>
{
public:
    using TooltipManager::TooltipManager;
    ~ParamTooltipManager() override;

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /** "<name>: <value>" in the message manager. */
    void ShowTooltip(DeclarativeUI::IViewControlled* value) override;
};
} // namespace Brivant::JuceBrivantLib
