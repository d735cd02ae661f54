#pragma once

#include <boost/signals2.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A slot-level view of a modulation matrix held in a run of parameters: per slot a source, a
    destination, an amount and optionally a quantize switch. Tells which slots are in use, reads
    and writes slots' source and destination items, and signals per-slot source and destination
    changes while it is active.
*/
class ModulationsCache : public DeclarativeUI::IViewControlled, public DeclarativeUI::Signals
{
public:
    static constexpr const char* kTag = "modulations";
    static constexpr const char* kNbSlotsAttribute = "nb-slots";
    static constexpr const char* kQuantizeAttribute = "quantize";
    static constexpr const char* kOneSourceChangedSignal = "OneSourceChanged";
    static constexpr const char* kOneDestinationChangedSignal = "OneDestinationChanged";

    /** Most slots one matrix may have. */
    static constexpr int kMaxSlots = 4096;

    ModulationsCache(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                     int32_t paramsPerSlot);
    ~ModulationsCache() override;

    /** Reads a "modulations" element: its slot count, quantize flag and first parameter. */
    static ModulationsCache* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context);

    /** True when the slot's source or destination value is not 0. */
    bool IsSlotUsed(int slot);
    /** The lowest free slot, or -1. */
    int FindFirstFreeSlot();
    int32_t GetSourceIndex(int slot);
    int32_t GetDestinationIndex(int slot);
    /** The item count of slot 0's destination, or -1 without slots. */
    int GetNbDestinations();
    void SetSource(int slot, int sourceIndex);
    void SetDestination(int slot, int destinationIndex);
    /** Writes source then destination; false (nothing written) for a slot outside the matrix. */
    bool SetModulation(int slot, int sourceIndex, int destinationIndex);
    /** Writes item 0 to source and destination; false for a slot outside the matrix. */
    bool ClearSlot(int slot);

    /** Turns a source or destination change into its slot signal while the cache is active. */
    void OnParameterChanged(uint32_t paramId) override;

    /** The parameter at a position of the list (slot * parameters per slot + role). */
    uint32_t GetParamId(int position) const { return GetParamIdFromIndex(position); }

    bool mActive = true;
    int32_t mParamsPerSlot;
    int32_t mNbSlots = -1;

private:
    int32_t ReadIndex(int position);
    void WriteIndex(int position, int index);

    boost::signals2::signal<void(int)> mOneDestinationChanged;
    boost::signals2::signal<void(int)> mOneSourceChanged;
};
} // namespace Brivant::JuceBrivantLib
