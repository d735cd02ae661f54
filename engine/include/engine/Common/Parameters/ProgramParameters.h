#pragma once
// The parameter records of a program's slots 0-31 and its module tables.

#include "engine/Common/Parameters/ModuleParameters.h"
#include "engine/Common/Parameters/ParameterRecordTypes.h"

#include <cstddef>

namespace talvexsynth
{

struct ModuleBase;

/** Program modules (slots 20-31) and, appended after them at configure, the top modules. */
constexpr int kMaxProgramModules = kNumProgramSlots - kFirstProgramSlot;
constexpr int kMaxTopModules = kNumUsedSlots - kFirstTopSlot;
constexpr int kProgramModuleTableSize = kMaxProgramModules + kMaxTopModules;

namespace detail
{
constexpr std::size_t ProgramRecordBytes()
{
    std::size_t total = 0;
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
        total += AlignRecord(RecordSizeOfKind(ModulesConf::sModuleKind[slot]));
    return total;
}
} // namespace detail

class ProgramParameters
{
public:
    ProgramParameters();
    ProgramParameters(const ProgramParameters&) = delete;
    ProgramParameters& operator=(const ProgramParameters&) = delete;

    /** Record of a slot: slots 0-31 are bound, 32-40 (kernel records) stay nullptr. */
    ModuleParameters* records[kNumUsedSlots] = {};
    /** The program-level modules, followed by the top modules once configured. */
    ModuleBase* programModules[kProgramModuleTableSize] = {};
    /** The kernel's top modules that the program's connections reach. */
    ModuleBase* topModules[kMaxTopModules] = {};

    ModuleParameters* Record(int slot) const
    {
        return (slot >= 0 && slot < kNumUsedSlots) ? records[slot] : nullptr;
    }
    template <typename Record>
    Record& As(int slot) const
    {
        return *static_cast<Record*>(records[slot]);
    }

private:
    alignas(kRecordAlignment) unsigned char mStorage[detail::ProgramRecordBytes()];
};

} // namespace talvexsynth
