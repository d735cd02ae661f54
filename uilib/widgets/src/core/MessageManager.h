#pragma once

#include <string>

#include "uiengine/IViewControlled.h"
#include "uiengine/BTopLevelComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

/**
    Shows texts over the interface: in a message window that darkens the parent and closes when
    clicked, or as a notification drawn with the element's own look at the element's bounds,
    both following the parent's width.
*/
class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public juce::Timer
{
public:
    static constexpr const char* kShowWindowSlot = "show-msg-window";
    static constexpr const char* kShowNotificationSlot = "show-msg-notif";
    static constexpr const char* kMultipleParamsTag = "multiple_params";

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    void parentHierarchyChanged() override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override { SmartComponent::DrawComponent(g); }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    /** Shows text as the notification, until the timer hides it. */
    virtual void ShowNotification(const std::string& text);
    /** Hides the notification. */
    void timerCallback() override;

    /** Sets the text of the message window and of the notification, showing neither. */
    void SetText(const std::string& text);
    /** Shows text in the message window, centred over the darkened parent. */
    void ShowMessageWindow(const std::string& text);

    /** Builds the element of a "messagemanager" node, with its common attributes. */
    static MessageManager* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder, const DeclarativeUI::BuildContext& context);

    BTopLevelComponent& GetMessageWindow() { return mMessageWindow; }
    DeclarativeUI::SmartComponent& GetNotification() { return mNotification; }
    float GetFontRatio() const { return mFontRatio; }

protected:
    /** Shows text as the notification scaled to the parent's width; false without a parent. */
    bool ShowScaledNotification(const std::string& text);

    BTopLevelComponent mMessageWindow;
    DeclarativeUI::SmartComponent mNotification;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mParent;
    float mFontRatio = 0.0f;
};

/**
    A message manager bound to two parameters: while a bound widget is followed its parameter index
    goes to the first every 20 ms, and a change of the second shows "<name> : <text>".
*/
class MessageManagerControlled : public MessageManager, public DeclarativeUI::IViewControlled
{
public:
    MessageManagerControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& parameterIds);
    ~MessageManagerControlled() override = default;

    /** Ignored while a parameter is followed. */
    void ShowNotification(const std::string& text) override;
    void timerCallback() override;
    void OnParameterChanged(uint32_t paramId) override;

    /** Follows the first parameter of view, or stops following with null. */
    void FollowParameter(DeclarativeUI::IViewControlled* view);
    /** Shows text as the notification without touching the timer. */
    void ShowText(const std::string& text);

    std::string mFollowedName;
    int mFollowedIndex = -1;
};
} // namespace Brivant::JuceBrivantLib
