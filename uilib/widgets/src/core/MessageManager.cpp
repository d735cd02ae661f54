/*
 * Shows texts over the parent component, either in a message window or as a notification scaled
 * with the parent's width. Both are children of the parent, not of this component, which supplies
 * the font, colours and base bounds for the notification. The two slots reach the Show methods by
 * signal, and UpdateAfterChildrenLoading() must find a parent before anything can be shown. The
 * controlled variant reuses the notification to report a followed parameter, and its timer sends
 * that parameter's index instead of hiding the text.
 */
#include "core/MessageManager.h"

#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name), mMessageWindow(name + "_TopLevel", true, false),
      mNotification(name + "_Notif")
{
    using StringSlot = std::function<void(const std::string&)>;
    RegisterSlot(kShowWindowSlot, DeclarativeUI::kSignalString,
                 StringSlot([this](const std::string& text) { ShowMessageWindow(text); }));
    // The call is virtual, so in the controlled variant this slot is ignored while a parameter is
    // followed.
    RegisterSlot(kShowNotificationSlot, DeclarativeUI::kSignalString,
                 StringSlot([this](const std::string& text) { ShowNotification(text); }));
    // Clicks on this component itself pass through to what lies beneath, while its children can
    // still be hit.
    setInterceptsMouseClicks(false, true);
}

MessageManager::~MessageManager()
{
    stopTimer();
}

void MessageManager::parentHierarchyChanged()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    // A missing parent, or one that is not a SmartComponent, leaves the earlier parent and the
    // font ratio as they were.
    if (parent == nullptr || parent == mParent.getComponent())
        return;
    // Rescales the ratio so that the font height stays the same at the moment of the move: 0.02 at
    // width 1000 is 20, and in a parent 500 wide the ratio becomes 0.04, again 20.
    if (mParent != nullptr && parent->getWidth() > 0)
        mFontRatio = static_cast<float>(mParent->getWidth()) * mFontRatio / static_cast<float>(parent->getWidth());
    mParent = parent;
    parent->addAndMakeVisible(&mMessageWindow, -1);
    // Added without being made visible; ShowScaledNotification() shows it.
    parent->addChildComponent(&mNotification, -1);
    mMessageWindow.UpdateAfterChildrenLoading();
}

void MessageManager::UpdateAfterChildrenLoading()
{
    // Called directly so that the parent is known here even if no hierarchy callback has set it
    // yet.
    parentHierarchyChanged();
    if (mParent == nullptr)
        BRIVANT_THROW("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent");
    mMessageWindow.setAlwaysOnTop(true);
    mNotification.setAlwaysOnTop(true);
    mNotification.mBackgroundColour = mBackgroundColour;
    mNotification.SetTextColour(mTextColour);
    mNotification.mJustification = mJustification;
    const juce::Font font = GetFont();
    mNotification.SetFont(font);
    // The ratio ties the font height to the parent's width: a height of 14 at width 700 gives
    // 0.02. A parent without width gives 0 rather than a division by zero.
    mFontRatio = mParent->getWidth() > 0 ? font.getHeight() / static_cast<float>(mParent->getWidth()) : 0.0f;
}

void MessageManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    mMessageWindow.onSmartComponentClicked(component, event);
}

void MessageManager::SetText(const std::string& text)
{
    mMessageWindow.mText = text;
    mNotification.mText = text;
    mMessageWindow.repaint();
    mNotification.repaint();
}

void MessageManager::ShowMessageWindow(const std::string& text)
{
    if (mParent == nullptr)
        return;
    SetText(text);
    // The text width plus 40, but no wider than the parent: a text of 500 in a parent of 400 gives
    // 400.
    const int width = juce::jmin(mNotification.GetFont().getStringWidth(ToJuceString(text)) + 40,
                                 mParent->getWidth());
    const int height = static_cast<int>(GetFont().getHeight()) + 46;
    mMessageWindow.centreWithSize(width, height);
    mMessageWindow.SetDarkeningParent(true);
    mMessageWindow.OpenComponent("");
}

bool MessageManager::ShowScaledNotification(const std::string& text)
{
    if (mParent == nullptr)
        return false;
    SetText(text);
    // This is a copy of the element's own font, which stays unscaled, so repeated calls do not
    // multiply the scale.
    juce::Font font = GetFont();
    const float newHeight = static_cast<float>(mParent->getWidth()) * mFontRatio;
    const float oldHeight = font.getHeight();
    font.setHeight(newHeight);
    mNotification.SetFont(font);
    const float scale = oldHeight > 0.0f ? newHeight / oldHeight : 1.0f;
    const auto scaled = [scale](int value) { return static_cast<int>(static_cast<float>(value) * scale); };
    // The element's own bounds serve as the base. With a font of 14, a ratio of 0.02 and a parent
    // now 1400 wide, the new height is 28 and the scale 2, so bounds of 10, 20, 300, 40 become 20,
    // 40, 600, 80.
    mNotification.setBounds(scaled(getX()), scaled(getY()), scaled(getWidth()), scaled(getHeight()));
    mNotification.setVisible(true);
    return true;
}

void MessageManager::ShowNotification(const std::string& text)
{
    if (ShowScaledNotification(text))
        stopTimer();
}

void MessageManager::timerCallback()
{
    stopTimer();
    mNotification.setVisible(false);
}

MessageManager* MessageManager::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder, const DeclarativeUI::BuildContext& context)
{
    std::unique_ptr<MessageManager> manager;
    // The child node alone decides which class is built; both then read the common attributes
    // below.
    if (node->first_node(kMultipleParamsTag) != nullptr)
    {
        const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParametersAttributes(node, name, context);
        manager = std::make_unique<MessageManagerControlled>(name, &builder, attributes.ids);
    }
    else
        manager = std::make_unique<MessageManager>(name);
    SmartComponent::GetSmartComponentAttribute(node, manager.get(), context);
    return manager.release();
}

// MessageManagerControlled -------------------------------------------------------------------

MessageManagerControlled::MessageManagerControlled(const std::string& name,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   const std::vector<uint32_t>& parameterIds)
    : MessageManager(name), IViewControlled(generator, parameterIds, this)
{
}

void MessageManagerControlled::ShowNotification(const std::string& text)
{
    if (mFollowedIndex == -1)
        MessageManager::ShowNotification(text);
}

void MessageManagerControlled::ShowText(const std::string& text)
{
    // Bypasses ShowNotification(), which would refuse the text while following and whose base
    // version stops the timer that following relies on.
    ShowScaledNotification(text);
}

void MessageManagerControlled::FollowParameter(DeclarativeUI::IViewControlled* view)
{
    if (view != nullptr && view->GetNbParams() > 0)
    {
        // Only the name and the index are kept, not the view, so the view need not outlive this
        // call.
        DeclarativeUI::IParameterController& controller = view->GetParameterController(view->GetParamIdFromIndex(0));
        mFollowedName = controller.GetName();
        mFollowedIndex = static_cast<int>(controller.GetAuxiliaryId());
        startTimer(20);
        return;
    }
    // Null and a view without parameters both end here. The text is blanked and the index updates
    // stop.
    mFollowedIndex = -1;
    ShowText("");
    stopTimer();
}

void MessageManagerControlled::timerCallback()
{
    // Replaces the base callback, so the notification stays visible and the timer keeps running
    // until FollowParameter() stops it.
    if (GetNbParams() > 0)
        SetParamValue(GetParamIdFromIndex(0), static_cast<float>(mFollowedIndex), false);
}

void MessageManagerControlled::OnParameterChanged(uint32_t paramId)
{
    // The count is tested before index 1 is looked up. A followed "Gain" whose second parameter
    // reads "-3 dB" is shown as "Gain : -3 dB".
    if (mFollowedIndex == -1 || GetNbParams() < 2 || paramId != GetParamIdFromIndex(1))
        return;
    ShowText(mFollowedName + " : " + GetParameterController(paramId).GetDataAsString());
}
} // namespace Brivant::JuceBrivantLib
