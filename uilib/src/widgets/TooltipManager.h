#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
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
template <typename T>
class TooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit TooltipManager(juce::Component* display) : ISmartComponentListener("Tooltip_Listener"), mDisplay(display) {}

    ~TooltipManager() override
    {
        stopTimer();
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
    juce::Component* GetDisplay() const { return mDisplay; }
    DeclarativeUI::SmartComponent* GetHovered() const { return mHovered; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* /*component*/, const juce::MouseEvent& /*event*/) override {}

    /** A watched component that goes away leaves the registry. */
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override
    {
        mEntries.erase(component);
        if (mHovered == component)
            mHovered = nullptr;
    }

    void timerCallback() override { stopTimer(); }

protected:
    bool mEnabled = true;
    juce::Component* mDisplay;
    std::map<DeclarativeUI::SmartComponent*, T*> mEntries;
    DeclarativeUI::SmartComponent* mHovered = nullptr;
};

/** The keys under which the UI builder keeps the tooltip managers among its shared services. */
inline constexpr const char* kTextTooltipService = "TextTooltipManager";
inline constexpr const char* kParamTooltipService = "ParamTooltipManager";

/** The manager of described components' "tooltip" texts. */
class TextTooltipManager : public TooltipManager<DeclarativeUI::SmartComponent>
{
public:
    using TooltipManager::TooltipManager;
};

/** The manager of the parameter name and value of bound widgets. */
class ParamTooltipManager : public TooltipManager<DeclarativeUI::IViewControlled>
{
public:
    using TooltipManager::TooltipManager;
};
} // namespace Brivant::JuceBrivantLib
