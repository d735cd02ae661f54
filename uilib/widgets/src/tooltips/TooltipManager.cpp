/*
 * Supplies the texts and mouse reactions of the two hover managers, whose registry, timer and
 * hovered component live in the shared base. The display's kind is found by dynamic_cast at each
 * use: the text manager writes to a bubble or a message manager, the parameter manager to a
 * message manager alone. When that display is a MessageManagerControlled, the parameter manager
 * hands it the hovered view to follow and leaves its own refresh timer unused on enter and exit.
 */
#include "tooltips/TooltipManager.h"

#include "uiengine/IViewControlled.h"
#include "widgets/core/Combobox.h"
#include "core/MessageManager.h"
#include "tooltips/Tooltip.h"

namespace Brivant::JuceBrivantLib
{
namespace TooltipDisplay
{
// A null display, as when the component has been deleted, fails both casts and nothing happens.
void Hide(juce::Component* display, int delayMs)
{
    if (auto* messages = dynamic_cast<MessageManager*>(display))
        messages->timerCallback();
    else if (auto* bubble = dynamic_cast<Tooltip*>(display))
        bubble->HideAfter(delayMs);
}

bool IsCombobox(DeclarativeUI::SmartComponent* component)
{
    return dynamic_cast<Combobox*>(component) != nullptr;
}

void LogMissingEntry(DeclarativeUI::SmartComponent* component)
{
    BrivantLog("gui", kLogError, "Component ", component->getName().toStdString(), " not found in map, should never happened");
}
} // namespace TooltipDisplay

// The destructors hide through the base while the derived parts are still whole.
TextTooltipManager::~TextTooltipManager() = default;
ParamTooltipManager::~ParamTooltipManager() = default;

void TextTooltipManager::onSmartComponentClicked(DeclarativeUI::SmartComponent* /*component*/, const juce::MouseEvent&)
{
    HideTooltip(kRefreshMs);
}

void TextTooltipManager::ShowTooltip(DeclarativeUI::SmartComponent* value)
{
    juce::Component* display = GetDisplay();
    // The base timer keeps running while disabled, so after re-enabling, the text of a still
    // hovered component returns within about 50 ms.
    if (!mEnabled || display == nullptr || value == nullptr)
        return;
    if (auto* messages = dynamic_cast<MessageManager*>(display))
        messages->ShowNotification(value->mTooltip);
    else if (auto* bubble = dynamic_cast<Tooltip*>(display))
        bubble->ShowAt(mHovered, juce::String(value->mTooltip));
}

void ParamTooltipManager::ShowTooltip(DeclarativeUI::IViewControlled* value)
{
    auto* messages = dynamic_cast<MessageManager*>(GetDisplay());
    // The parameter count is checked before the id is requested below.
    if (!mEnabled || messages == nullptr || value == nullptr || !value->mShowParamTooltip || value->GetNbParams() == 0)
        return;
    const uint32_t id = value->GetParameterController().GetParamId();
    // The view's own value text: sliders print by their precision and item offset.
    messages->ShowNotification(value->GetTooltipName(id) + ": " + value->GetParamValueText(id));
}

void ParamTooltipManager::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    auto* follower = dynamic_cast<MessageManagerControlled*>(GetDisplay());
    if (follower == nullptr)
    {
        TooltipManager::onSmartComponentMouseEnter(component, event);
        return;
    }
    auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(component);
    if (view == nullptr || !view->mShowParamTooltip)
        return;
    mHovered = component;
    follower->FollowParameter(view);
}

void ParamTooltipManager::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    auto* follower = dynamic_cast<MessageManagerControlled*>(GetDisplay());
    if (follower == nullptr)
    {
        TooltipManager::onSmartComponentMouseExit(component, event);
        return;
    }
    auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(component);
    // If B is entered before A's exit arrives, mHovered is already B and the late exit leaves B's
    // display alone.
    if (component != mHovered || view == nullptr || !view->mShowParamTooltip)
        return;
    mHovered = nullptr;
    // This branch bypasses HideTooltip, so the follower's index, text and timer are reset here one
    // by one.
    follower->mFollowedIndex = -1;
    follower->ShowText("");
    follower->stopTimer();
}
} // namespace Brivant::JuceBrivantLib
