#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
class SmartComponent;
} // namespace DeclarativeUI

/** One component that receives the mask's mouse events of one button. */
struct MouseDispatcherTarget
{
    juce::Component::SafePointer<juce::Component> component;
    int eventType = 1;
};

/**
    Listens to one component, the mask, and re-sends its clicks, releases and drags to target
    components: right-button events to the "right_click" targets, left-button events to the others.
*/
class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTag = "mouse_dispatcher";
    static constexpr const char* kMaskNameAttribute = "mask-name";
    static constexpr const char* kTargetNode = "smartcomponent";
    static constexpr const char* kTitleAttribute = "title";
    static constexpr const char* kEventTypeAttribute = "event_type";
    static constexpr const char* kRightClickValue = "right_click";

    enum EventType
    {
        kRightButtonTarget = 0,
        kLeftButtonTarget = 1
    };

    MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask);
    ~MouseDispatcher() override;
    MouseDispatcher(const MouseDispatcher&) = delete;
    MouseDispatcher& operator=(const MouseDispatcher&) = delete;

    /** Reads a "mouse_dispatcher" element; throws on every description error. */
    static MouseDispatcher* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context);
    /** Reads the element's children into the dispatcher's targets. */
    static void GetDispatcherTargets(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context,
                                     MouseDispatcher& dispatcher);

    void AddTarget(juce::Component* component, int eventType);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    DeclarativeUI::SmartComponent* GetMaskComponent() const { return mMaskComponent; }
    const std::vector<MouseDispatcherTarget>& GetTargets() const { return mTargets; }

private:
    /** Delivers to the right-button targets first, then to the left-button targets, by the event's buttons. */
    template <typename Deliver>
    void Dispatch(const juce::MouseEvent& event, Deliver deliver);

    DeclarativeUI::SmartComponent* mMaskComponent;
    std::vector<MouseDispatcherTarget> mTargets;
};
} // namespace Brivant::JuceBrivantLib
