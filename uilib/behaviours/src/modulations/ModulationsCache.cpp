/*
 * Presents a flat run of parameters as numbered modulation slots and turns parameter changes into
 * per-slot signals. A position in the run is slot * parameters per slot + role, where role 0 is
 * the source, 1 the destination, 2 the amount and 3 the optional quantize switch. Reads and writes
 * convert between item indices and normalised parameter values. The active flag silences only the
 * signals; reading and writing work regardless.
 */
#include "modulations/ModulationsCache.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "uiengine/BasicParametersDescriptors.h"
#include "description/BuildContext.h"
#include "uiengine/ParametersAttributes.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
ModulationsCache::ModulationsCache(DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds, int32_t paramsPerSlot)
    : IViewControlled(generator, paramIds, nullptr), mParamsPerSlot(paramsPerSlot)
{
    RegisterSignal(kOneDestinationChangedSignal, DeclarativeUI::kSignalInt, &mOneDestinationChanged);
    RegisterSignal(kOneSourceChangedSignal, DeclarativeUI::kSignalInt, &mOneSourceChanged);
    // Only complete slots count: 64 parameters at 4 per slot give 16 slots, and a remainder would
    // be ignored. A size per slot of 0 or less gives no slots, which also keeps OnParameterChanged
    // from dividing by zero.
    mNbSlots = mParamsPerSlot > 0 ? static_cast<int32_t>(paramIds.size()) / mParamsPerSlot : 0;
}

ModulationsCache::~ModulationsCache()
{
    mOneSourceChanged.disconnect_all_slots();
    mOneDestinationChanged.disconnect_all_slots();
}

ModulationsCache* ModulationsCache::Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* slots = xml_tools::RequiredAttribute(node, kNbSlotsAttribute);
    const int nbSlots = CheckedNumbers::ReadInt(slots->value(), INT_MIN, INT_MAX);
    bool quantize = false;
    if (const xml_tools::XmlAttribute* a = node->first_attribute(kQuantizeAttribute))
        quantize = xml_tools::ParseBoolAttribute(a->value(), DeclarativeUI::UIBuilderUtils::NodeName(node), kQuantizeAttribute);

    const DeclarativeUI::BuildContext copy = context;
    const uint32_t first = DeclarativeUI::ReadParametersAttributes(node, name, copy).id;

    const int32_t perSlot = 3 + (quantize ? 1 : 0);
    // A negative count has to be refused before the cast to size_t below, where it would become a
    // huge size. A count of 0 passes and gives an empty matrix.
    if (nbSlots < 0)
        throw std::length_error("cannot create std::vector larger than max_size()");
    if (nbSlots > kMaxSlots)
        BRIVANT_THROW("Modulations nb-slots too large : " + std::to_string(nbSlots));
    std::vector<uint32_t> ids(static_cast<size_t>(nbSlots) * static_cast<size_t>(perSlot));
    // Identifiers are consecutive, which OnParameterChanged relies on. With a first parameter of
    // 100 and 3 per slot, slot 2 holds 106, 107 and 108.
    for (size_t k = 0; k < ids.size(); ++k)
        ids[k] = first + static_cast<uint32_t>(k);
    return new ModulationsCache(context.mGenerator, ids, perSlot);
}

int32_t ModulationsCache::ReadIndex(int position)
{
    DeclarativeUI::IParameterController& controller = GetParameterController(GetParamIdFromIndex(position));
    return DeclarativeUI::DiscreteIndex(controller.GetValue(), controller.GetNbValues());
}

// Item indices are spread evenly over 0 to 1: item 2 of 5 is written as 2 / 4 = 0.5. The index is
// not clamped, so callers must keep it below the item count.
void ModulationsCache::WriteIndex(int position, int index)
{
    const uint32_t id = GetParamIdFromIndex(position);
    const int count = GetParameterController(id).GetNbValues();
    // A parameter without items has no item value: it is written 0 as a single-item one.
    const float value = count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    DeclarativeUI::IParameterController& first = GetParameterController(GetParamIdFromIndex(0));
    first.BeginEdit();
    SetParamValue(id, value, true);
    first.EndEdit();
}

// A slot with a destination but no source still counts as used, which reserves it while its source
// is being chosen.
bool ModulationsCache::IsSlotUsed(int slot)
{
    const float source = GetParameterController(GetParamIdFromIndex(slot * mParamsPerSlot)).GetValue();
    const float destination = GetParameterController(GetParamIdFromIndex(slot * mParamsPerSlot + 1)).GetValue();
    return source != 0.0f || destination != 0.0f;
}

int ModulationsCache::FindFirstFreeSlot()
{
    for (int slot = 0; slot < mNbSlots; ++slot)
        if (!IsSlotUsed(slot))
            return slot;
    return -1;
}

int32_t ModulationsCache::GetSourceIndex(int slot) { return ReadIndex(slot * mParamsPerSlot); }
int32_t ModulationsCache::GetDestinationIndex(int slot) { return ReadIndex(slot * mParamsPerSlot + 1); }

int ModulationsCache::GetNbDestinations()
{
    if (mNbSlots < 1)
        return -1;
    return GetParameterController(GetParamIdFromIndex(1)).GetNbValues();
}

void ModulationsCache::SetSource(int slot, int sourceIndex) { WriteIndex(slot * mParamsPerSlot, sourceIndex); }
void ModulationsCache::SetDestination(int slot, int destinationIndex) { WriteIndex(slot * mParamsPerSlot + 1, destinationIndex); }

bool ModulationsCache::SetModulation(int slot, int sourceIndex, int destinationIndex)
{
    if (slot < 0 || slot >= mNbSlots)
        return false;
    // These are two separate writes, so a listener reacting to the first can still read the slot's
    // old destination.
    SetSource(slot, sourceIndex);
    SetDestination(slot, destinationIndex);
    return true;
}

// Item 0 is written as value 0, so IsSlotUsed then reports the slot as free. Amount and quantize
// keep their values.
bool ModulationsCache::ClearSlot(int slot) { return SetModulation(slot, 0, 0); }

void ModulationsCache::OnParameterChanged(uint32_t paramId)
{
    if (!mActive || mNbSlots < 1)
        return;
    const uint32_t first = GetParamIdFromIndex(0);
    // Unsigned arithmetic lets one range check cover both ends, as an identifier below the first
    // wraps to a huge number. With a first of 100 and 3 per slot, 107 gives slot 2 and is its
    // destination; 108, the amount, raises no signal.
    const uint32_t slot = (paramId - first) / static_cast<uint32_t>(mParamsPerSlot);
    if (slot >= static_cast<uint32_t>(mNbSlots))
        return;
    const int position = static_cast<int>(slot) * mParamsPerSlot;
    if (paramId == GetParamIdFromIndex(position))
        mOneSourceChanged(static_cast<int>(slot));
    else if (paramId == GetParamIdFromIndex(position + 1))
        mOneDestinationChanged(static_cast<int>(slot));
}
} // namespace Brivant::JuceBrivantLib
