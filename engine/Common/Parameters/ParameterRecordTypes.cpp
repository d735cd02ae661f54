/*
 * Builds the parameter record for a kind by placement new in memory the caller supplies, so
 * nothing is allocated here and the storage stays the caller's.
 */
#include "ParameterRecordTypes.h"

#include <new>

namespace talvexsynth
{

// The storage must also be aligned for the record type, and the result must not be passed to
// delete.
ModuleParameters* ConstructRecord(int kind, void* storage)
{
    switch (kind)
    {
        case kKindKeyTrigg: return new (storage) KeyTriggParameters();
        case kKindKeyboardFollow: return new (storage) KeyboardFollowParameters();
        case kKindVoiceMixer: return new (storage) VoiceMixerParameters();
        case kKindProgramHeader: return new (storage) ProgramHeaderParameters();
        case kKindConnections: return new (storage) ConnectionsParameters();
        case kKindModulationFader: return new (storage) ModulationFaderParameters();
        case kKindFakeDestination:
        case kKindFakeSource:
        case kKindBypass: return new (storage) EmptyParameters();
        case kKindSequencer: return new (storage) ReservedSequencerParameters();
        default: return new (storage) ReservedSmallParameters();
    }
}

} // namespace talvexsynth
