/*
 * Lets one press-and-drag gesture act on several buttons and sliders under a common parent. The
 * selector listens to its children: the click records a selection value, each drag event looks up
 * what lies under the pointer and applies the gesture to it, and the mouse-up clears the gesture's
 * state. Buttons copy the on or off state of the pressed control, while sliders receive simulated
 * presses through ForwardToSlider. The children are not owned, so listeners must be removed while
 * those children are still alive.
 */
#include "core/ClickAndDragSelector.h"

#include <algorithm>
#include <map>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "widgets/core/ButtonControlled.h"
#include "widgets/core/Slider.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

ClickAndDragSelector::ClickAndDragSelector(const std::string& name, juce::Component* parent)
    : ISmartComponentListener(name), mParent(parent)
{
}

ClickAndDragSelector::~ClickAndDragSelector()
{
    // The list holds only living children, because onSmartComponentDeleted empties it as soon as
    // one of them goes.
    for (SmartComponent* child : mChildren)
        child->RemoveListener(this);
}

void ClickAndDragSelector::AddChild(SmartComponent* child)
{
    // The click handler reads the button's toggle state as the value to spread, so the state must
    // already have changed on the press, not on the release.
    if (!child->mClickOnMouseDown)
        throw CException("Button " + child->getName().toStdString() +
                             " should be trigonmousedown to be used on ClickAndDragSelector",
                         "AddChild", __LINE__);
    mChildren.push_back(child);
    child->AddListener(this);
}

void ClickAndDragSelector::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    if (auto* button = dynamic_cast<Button*>(component))
    {
        mSelectionValue = button->GetToggleState() ? 1.0f : 0.0f;
        BrivantLog("gui", kLogError, "Click on button ", component->getName().toStdString(), " on the ClickAndDragSelector : ",
                   mSelectionValue);
    }
    else if (auto* slider = dynamic_cast<Slider*>(component))
    {
        // A drag that left this slider earlier may have left it suspended, since ReleaseTargets
        // resets only the sliders in mTargets. A new press therefore clears the flag.
        slider->mDragSuspended = false;
        slider->mPressOnCursorKeepsValue = true;
        const float value = slider->GetParameterController().GetValue();
        // A reversed slider at 1.0 gives 0.0, which counts as off when the drag crosses buttons.
        mSelectionValue = slider->IsReversed() ? 1.0f - value : value;
        BrivantLog("gui", kLogError, "Click on slider ", component->getName().toStdString(), " on the ClickAndDragSelector : ",
                   mSelectionValue);
    }
}

void ClickAndDragSelector::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (mParent == nullptr)
        return;
    // JUCE keeps sending drag events to the component that was pressed, so the one under the
    // pointer has to be found by position in the parent.
    const juce::MouseEvent inParent = event.getEventRelativeTo(mParent.getComponent());
    juce::Component* under = mParent->getComponentAt(inParent.getPosition());
    const bool on = mSelectionValue > 0.0f;
    if (auto* button = dynamic_cast<Button*>(under))
    {
        // Only a differing button is touched, so staying over one button does not set it again on
        // every drag event.
        if (button->GetToggleState() != on)
        {
            BrivantLog("gui", kLogInfo, "Drag on button ", component->getName().toStdString(), "->",
                       button->getName().toStdString(), " on the ClickAndDragSelector : ", mSelectionValue);
            button->SetToggleState(on);
            if (auto* bound = dynamic_cast<ButtonControlled*>(button))
                bound->SendValueToParameter();
        }
    }
    if (auto* pressed = dynamic_cast<Slider*>(component))
        ForwardToSlider(pressed, event);
}

// Passes the drag on to the slider under the pointer. The caller has already checked that mParent
// is not null.
void ClickAndDragSelector::ForwardToSlider(Slider* pressed, const juce::MouseEvent& event)
{
    const juce::MouseEvent inParent = event.getEventRelativeTo(mParent.getComponent());
    auto* target = dynamic_cast<Slider*>(mParent->getComponentAt(inParent.getPosition()));
    if (target == nullptr)
    {
        juce::Component* top = pressed->getTopLevelComponent();
        const juce::MouseEvent inTop = event.getEventRelativeTo(top);
        juce::Point<int> point(0, 0);
        // The pointer may have run past the end of a slider, so the search is repeated with the
        // position along the slider's travel held at the press point. For a vertical fader pressed
        // at (100, 200) and dragged to (160, 20), it looks at (160, 200) and still finds the
        // neighbour.
        switch (pressed->GetStyle())
        {
        case Slider::kVerticalFader:
        case Slider::kVerticalBar:
        case Slider::kVerticalFaderAndBar:
        case Slider::kDraggableIcon:
            point = {inTop.getMouseDownX() + inTop.getDistanceFromDragStartX(), inTop.getMouseDownY()};
            break;
        case Slider::kHorizontalFader:
        case Slider::kHorizontalBar:
        case Slider::kHorizontalFaderAndBar:
            point = {inTop.getMouseDownX(), inTop.getMouseDownY() + inTop.getDistanceFromDragStartY()};
            break;
        default:
            break;
        }
        target = dynamic_cast<Slider*>(top->getComponentAt(point));
    }
    if (target == nullptr)
        return;
    // Once the drag reaches another slider, the pressed one is suspended and its tooltip turned
    // off, so it stops reacting as the active control.
    if (target != pressed)
    {
        mDraggingOntoSliders = true;
        pressed->mDragSuspended = true;
        pressed->mShowParamTooltip = false;
        pressed->mouseExit(event);
    }
    // Until another slider is reached, the pressed one handles its own drag. Afterwards even a
    // return to it goes through here, as the flag stays set until the mouse-up.
    if (mDraggingOntoSliders)
    {
        target->mDragSuspended = true;
        target->mPressOnCursorKeepsValue = false;
        // Each target is listed once, however many drag events hit it, so its edit is ended once
        // on release.
        if (std::find(mTargets.begin(), mTargets.end(), target) == mTargets.end())
            mTargets.emplace_back(target);
        // A press in the target's own coordinates, repeated for each drag event, makes the target
        // follow the pointer.
        target->mouseDown(event.getEventRelativeTo(target));
    }
}

void ClickAndDragSelector::ReleaseTargets()
{
    // The simulated presses get no mouse-up from this class, so pending edits are ended here.
    // Entries that have become null are skipped.
    for (auto& target : mTargets)
        if (target != nullptr)
        {
            target->EndPendingEdit();
            target->mDragSuspended = false;
            target->mPressOnCursorKeepsValue = true;
        }
    mTargets.clear();
}

void ClickAndDragSelector::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    // A negative value marks that no gesture is running.
    mSelectionValue = -1.0f;
    mDraggingOntoSliders = false;
    ReleaseTargets();
    if (auto* bound = dynamic_cast<DeclarativeUI::IViewControlled*>(component))
        bound->mShowParamTooltip = true;
}

void ClickAndDragSelector::onSmartComponentDeleted(SmartComponent* component)
{
    // The other children stay alive: stop listening to them so that none keeps a freed listener.
    for (SmartComponent* child : mChildren)
        if (child != component)
            child->RemoveListener(this);
    // Emptying the list keeps the destructor away from the deleted child, and a null mParent makes
    // later drags return at once. Losing one child thus switches off the whole selector.
    mChildren.clear();
    mParent = nullptr;
}

ClickAndDragSelector* ClickAndDragSelector::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                   DeclarativeUI::BuildContext& context)
{
    // A copy, so the constants of the repeated nodes below do not end up in the shared context.
    std::map<std::string, std::string> constants = context.mMacros;
    const xml_tools::XmlAttribute* parentName = xml_tools::RequiredAttribute(node, "parent-name");
    const std::string parentText = DeclarativeUI::ReplaceAll(std::string(parentName->value()), constants);
    SmartComponent* parent = context.mRoot != nullptr ? context.mRoot->FindChildComponent(parentText, true) : nullptr;
    if (parent == nullptr)
        throw CException("Parentcomponent " + parentText + " not found for ClickAndDragSelector " + name, "Create", __LINE__);
    // If a later child is missing or unsuitable, the exception destroys the selector, whose
    // destructor detaches it from the children added so far.
    auto selector = std::make_unique<ClickAndDragSelector>(name, parent);
    for (const DeclarativeUI::NodeAliasMap& copy : DeclarativeUI::UIBuilderUtils::ReplaceNodeGetListOfAliasMap(node, context))
    {
        DeclarativeUI::UIBuilderUtils::ReplaceConstants(copy, constants);
        // One node can have several "children" elements, each naming one component, which is
        // searched for below the parent.
        for (const xml_tools::XmlNode* child = copy.node->first_node("children"); child != nullptr;
             child = child->next_sibling("children"))
        {
            const xml_tools::XmlAttribute* component = xml_tools::RequiredAttribute(child, "component");
            const std::string childName = DeclarativeUI::ReplaceAll(std::string(component->value()), constants);
            SmartComponent* found = parent->FindChildComponent(childName, true);
            if (found == nullptr)
                throw CException("Child component " + childName + " not found for ClickAndDragSelector " + name, "Create",
                                 __LINE__);
            selector->AddChild(found);
        }
    }
    return selector.release();
}

BRIVANT_UI_REGISTRATION(widgets_click_and_drag)
{
    DeclarativeUI::ElementRegistry::RegisterAction(
        "click_and_drag_selector", [](const xml_tools::XmlNode* node, const std::string& name,
                                      DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::ISmartComponentListener* {
            return ClickAndDragSelector::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
