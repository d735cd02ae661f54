/*
 * Builds one parameter record per program slot inside mStorage, packed back to back, with each
 * size passed through AlignRecord.
 */
#include "engine/Common/Parameters/ProgramParameters.h"

namespace talvexsynth
{

ProgramParameters::ProgramParameters()
{
    std::size_t offset = 0;
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
    {
        const int kind = ModulesConf::sModuleKind[slot];
        records[slot] = ConstructRecord(kind, mStorage + offset);
        offset += AlignRecord(RecordSizeOfKind(kind));
    }
}

} // namespace talvexsynth
