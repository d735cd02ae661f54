/*
 * Shows a component centred in its parent, above a panel that covers the parent and receives
 * clicks outside the component. The panel is added to the parent rather than to this component, so
 * UpdateAfterChildrenLoading must run once there is a parent and before opening. Escape and a
 * click on the panel both end in CloseComponent, each only if its flag is set.
 */
#include "uiengine/BTopLevelComponent.h"

#include <memory>

#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

BTopLevelComponent::BTopLevelComponent(const std::string& name, bool closeOnClick, bool closeOnEscape)
    : SmartComponent(name), ISmartComponentListener(name), mTransparentPanel(name + "_TransparentPanel"),
      mCloseOnClick(closeOnClick), mCloseOnEscape(closeOnEscape)
{
    mTransparentPanel.AddListener(this);
    mTransparentPanel.mClickOnMouseDown = true;
}

BTopLevelComponent::~BTopLevelComponent()
{
    // The panel is a member and outlives this body, so it is detached while both objects are
    // whole.
    mTransparentPanel.RemoveListener(this);
}

BTopLevelComponent* BTopLevelComponent::Create(const xml_tools::XmlNode* node, const std::string& name)
{
    const auto flag = [&](const char* attribute) {
        const auto* a = node->first_attribute(attribute);
        return a != nullptr && xml_tools::ParseBoolAttribute(a->value(), DeclarativeUI::UIBuilderUtils::NodeName(node), attribute);
    };
    // Owned until returned: a flag that is neither 0 nor 1 throws after construction.
    auto component = std::make_unique<BTopLevelComponent>(name, flag("close-on-click"), flag("close-on-escape"));
    component->SetDarkeningParent(flag("darkening-parent"));
    return component.release();
}

void BTopLevelComponent::SetDarkeningParent(bool darkening)
{
    mTransparentPanel.mBackgroundColour = darkening ? juce::Colours::black.withAlpha(0.5f) : kNoColour;
}

void BTopLevelComponent::UpdateAfterChildrenLoading()
{
    mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParent == nullptr)
        BRIVANT_THROW("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent");
    mParent->addChildComponent(&mTransparentPanel, -1);
}

void BTopLevelComponent::OpenComponent(const std::string& /*text*/)
{
    if (mParent != nullptr)
    {
        mTransparentPanel.setSize(mParent->getWidth(), mParent->getHeight());
        mTransparentPanel.setVisible(true);
        // Each size is halved separately in whole pixels: a parent 800 wide and a component 301
        // wide give x = 400 - 150 = 250.
        setTopLeftPosition(mParent->getWidth() / 2 - getWidth() / 2, mParent->getHeight() / 2 - getHeight() / 2);
    }
    SmartComponent::OpenComponent("");
    // The panel goes to the front first; always-on-top then keeps this component above it, where
    // it can still be clicked.
    mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    setWantsKeyboardFocus(true);
    // JUCE expects a component to be showing when it takes the focus.
    if (isShowing())
        grabKeyboardFocus();
}

void BTopLevelComponent::CloseComponent(const std::string& text)
{
    mTransparentPanel.setVisible(false);
    SmartComponent::CloseComponent(text);
}

bool BTopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers().isAnyModifierKeyDown() == false &&
        mCloseOnEscape)
    {
        CloseComponent("");
        return true;
    }
    // False lets JUCE offer the key to the parent components; Escape with a modifier ends up here
    // too.
    return false;
}

void BTopLevelComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != &mTransparentPanel)
        return;
    BrivantLog("gui", kLogInfo, "Click on transparent panel ", mTransparentPanel.getName().toStdString());
    if (mCloseOnClick)
        CloseComponent("");
}
} // namespace Brivant::JuceBrivantLib
