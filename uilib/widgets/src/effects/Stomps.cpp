/*
 * Shows one effect picture per slot and keeps two slots from holding the same value by swapping
 * them. Loading groups the described children by the digit that ends their name and records the
 * value of each slot's parameter. OnParameterChanged compares a new value with those records,
 * hands the old value to the slot that held the new one, then redraws the choice. Until loading
 * sets mReady, parameter changes are ignored, because the swap depends on the recorded values.
 */
#include "effects/Stomps.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/Stomps";
constexpr const char* kEffectPrefix = "Effect";

// Accepts the full int range, so a caller that needs a limit has to check it. The line argument is
// passed on to RequiredAttribute with the source name.
int RequiredInteger(const xml_tools::XmlNode* node, const char* name, int line)
{
    return CheckedNumbers::ReadInt(xml_tools::RequiredAttribute(node, name, kSource, line)->value(), INT_MIN, INT_MAX);
}
} // namespace

// nbEffects is the number of groups, one per slot; a negative number is taken as 0. Group i
// belongs to mSlotParamIds[i].
Stomps::Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& ids, int nbEffects)
    : SmartComponent(name), IViewControlled(generator, ids, this),
      mEffectGroups(static_cast<size_t>(std::max(nbEffects, 0))), mNbEffects(std::max(nbEffects, 0)), mSlotParamIds(ids)
{
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (const ChildRecord& record : GetChildRecords())
    {
        const std::string& name = record.name;
        // Searching at position 0 alone tests for a prefix. It also ensures the name is not empty
        // before back() is called.
        if (name.rfind(kEffectPrefix, 0) != 0)
            continue;
        // The slot is the name's last digit; a name ending otherwise names no slot.
        const char last = name.back();
        if (last < '0' || last > '9')
            continue;
        // A single digit is read, so slots 1 to 9 can be named and "Effect12" goes to slot 2,
        // stored in group 1. Within a group the order of the children is the index the parameter
        // selects by.
        const int n = last - '0';
        if (n < 1 || n > mNbEffects)
            continue;
        mEffectGroups[static_cast<size_t>(n - 1)].push_back(record.component.get());
        record.component->setVisible(false);
        record.component->setAlwaysOnTop(true);
    }
    // The starting values are needed for the first swap: without them the previous value would
    // read as 0.
    for (const uint32_t id : mSlotParamIds)
        mLastValues[id] = GetParameterController(id).GetValue();
    mReady = true;
}

// Repeats the display step after a layout; until loading has finished, the call returns at once.
void Stomps::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mEffectGroups.empty())
        OnParameterChanged(0);
}

void Stomps::OnParameterChanged(uint32_t paramId)
{
    if (!mReady)
        return;
    if (std::find(mSlotParamIds.begin(), mSlotParamIds.end(), paramId) != mSlotParamIds.end())
    {
        // With slots at 0.2 and 0.5, moving the first to 0.5 finds the second's record equal and
        // gives that slot 0.2. The comparison is exact, so the two floats must be identical for a
        // swap.
        const float value = GetParameterController(paramId).GetValue();
        const float previous = mLastValues[paramId];
        for (auto& [id, last] : mLastValues)
        {
            if (id == paramId || last != value)
                continue;
            last = previous;
            SetParamValue(id, previous, false);
        }
        mLastValues[paramId] = value;
    }
    for (auto& group : mEffectGroups)
        for (SmartComponent* child : group)
            child->setVisible(false);
    // Stops at the shorter of the two lists, as their sizes come from different attributes. An
    // index outside the group leaves the slot blank.
    for (size_t i = 0; i < mSlotParamIds.size() && i < mEffectGroups.size(); ++i)
    {
        const int d = GetParameterController(mSlotParamIds[i]).GetValueIndex();
        const auto& group = mEffectGroups[i];
        if (d >= 0 && d < static_cast<int>(group.size()))
            group[static_cast<size_t>(d)]->setVisible(true);
    }
    repaint();
}

Stomps* Stomps::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const int nbEffects = RequiredInteger(node, "nb-effects", 161);
    // Checked before construction because the constructor allocates one group per unit; negative
    // numbers pass and are clamped there.
    if (nbEffects > DeclarativeUI::kMaxElementCount)
        throw CException("Stomps - too many effects: " + std::to_string(nbEffects), kSource, __LINE__);
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    return new Stomps(name, context.mGenerator, ids, nbEffects);
}

// The slot numbers are kept as read, without a range check.
StompCable* StompCable::Create(const xml_tools::XmlNode* node, const std::string& name)
{
    const int from = RequiredInteger(node, "from-slot", 48);
    const int to = RequiredInteger(node, "to-slot", 52);
    return new StompCable(name, from, to);
}

BRIVANT_UI_REGISTRATION(widgets_stomps)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        Stomps::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                         DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return Stomps::Create(node, name, builder.GetBuildContext());
        });
    DeclarativeUI::ElementRegistry::RegisterComponent(
        StompCable::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                             DeclarativeUI::UIBuilder&) -> DeclarativeUI::SmartComponent* {
            return StompCable::Create(node, name);
        });
}
} // namespace Brivant::JuceBrivantLib
