/*
 * Forwards mouse events from one listened-to component to a list of targets chosen by mouse
 * button. Create finds the mask and the targets by name under the root, so they must exist before
 * this element is read. The three mouse callbacks all go through Dispatch, which picks the targets
 * and hands each one to the caller's delivery function. Deletion of the mask ends the forwarding.
 */
#include "actions/MouseDispatcher.h"

#include <memory>

#include "description/BuildContext.h"
#include "actions/ActionAttributes.h"
#include "uiengine/SmartComponent.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

using ActionAttributes::FindInRoot;

MouseDispatcher::MouseDispatcher(const std::string& name, SmartComponent* mask)
    : ISmartComponentListener(name), mMaskComponent(mask)
{
    if (mMaskComponent != nullptr)
        mMaskComponent->AddListener(this);
}

MouseDispatcher::~MouseDispatcher()
{
    // The pointer is already null if the mask was deleted first, so the listener is removed only
    // from a living component.
    if (mMaskComponent != nullptr)
        mMaskComponent->RemoveListener(this);
    mTargets.clear();
}

MouseDispatcher* MouseDispatcher::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::BuildContext& context)
{
    const std::string maskName = xml_tools::RequiredAttribute(node, kMaskNameAttribute)->value();
    SmartComponent* mask = FindInRoot(context, maskName);
    if (mask == nullptr)
        throw CException("Maskcomponent " + maskName + " not found for MouseDispatcher " + name, "Create", __LINE__);
    // Released (and so removed from the mask) when reading the targets fails.
    auto dispatcher = std::make_unique<MouseDispatcher>(name, mask);
    GetDispatcherTargets(node, context, *dispatcher);
    return dispatcher.release();
}

void MouseDispatcher::GetDispatcherTargets(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context,
                                           MouseDispatcher& dispatcher)
{
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are skipped; any element other than a target is
        // an error.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(child);
        if (tag != kTargetNode)
            throw CException("[MOUSE DISPATCHER] Unknown node " + tag, "GetDispatcherTargets", __LINE__);
        const std::string title = xml_tools::RequiredAttribute(child, kTitleAttribute)->value();
        SmartComponent* target = FindInRoot(context, title);
        if (target == nullptr)
            BRIVANT_THROW("The MouseDispatcher target component " + title + " has not been found.");
        const std::string eventType = xml_tools::RequiredAttribute(child, kEventTypeAttribute)->value();
        // Every event type other than the right-click value makes a left-button target.
        dispatcher.AddTarget(target, eventType == kRightClickValue ? kRightButtonTarget : kLeftButtonTarget);
    }
}

void MouseDispatcher::AddTarget(juce::Component* component, int eventType)
{
    mTargets.push_back(MouseDispatcherTarget{component, eventType});
}

template <typename Deliver>
void MouseDispatcher::Dispatch(const juce::MouseEvent& event, Deliver deliver)
{
    // A copy: a target's reaction may change the list (a deletion clears it).
    const std::vector<MouseDispatcherTarget> targets = mTargets;
    const auto serve = [&](int eventType) {
        // The copied entries are still safe pointers, so a target deleted by an earlier target's
        // reaction reads as null here and is passed over.
        for (const MouseDispatcherTarget& target : targets)
            if (target.eventType == eventType && target.component != nullptr)
                deliver(*target.component);
    };
    // The two tests are independent: with both buttons down, a component listed for each button
    // receives the event twice.
    if (event.mods.isRightButtonDown())
        serve(kRightButtonTarget);
    if (event.mods.isLeftButtonDown())
        serve(kLeftButtonTarget);
}

void MouseDispatcher::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent& event)
{
    Dispatch(event, [&](juce::Component& target) { target.mouseDown(event); });
}

void MouseDispatcher::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent& event)
{
    // JUCE keeps the released button in the modifiers of a mouse-up event, so the same button
    // tests work for releases.
    Dispatch(event, [&](juce::Component& target) { target.mouseUp(event); });
}

void MouseDispatcher::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent& event)
{
    Dispatch(event, [&](juce::Component& target) {
        // Raising the target would leave it above the mask, so the mask is brought back to the
        // front after each target. The mask is tested each time because a target's reaction may
        // have deleted it.
        target.toFront(true);
        target.mouseDrag(event);
        if (mMaskComponent != nullptr)
            mMaskComponent->toFront(true);
    });
}

void MouseDispatcher::onSmartComponentDeleted(SmartComponent*)
{
    // Keeps the destructor from touching the deleted mask. The argument can be ignored, since the
    // mask is the only component this class registers with.
    mMaskComponent = nullptr;
    mTargets.clear();
}
} // namespace Brivant::JuceBrivantLib
