/*
 * Builds the parameter record that belongs to a module kind inside memory the caller supplies, and
 * returns it through the common base type.
 */
#include "engine/Common/Parameters/ParameterRecordTypes.h"

#include <new>

namespace talvexsynth
{

// Placement new allocates nothing: storage must be large enough and suitably aligned for the
// chosen type, and the result must not be passed to delete. Building over an older record does not
// run that record's destructor. The type chosen here must agree with the one the kind's readers
// cast to, for example ReverbParameters for reverb, because those casts are unchecked.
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
        // These three kinds share one record type.
        case kKindFakeDestination:
        case kKindFakeSource:
        case kKindBypass: return new (storage) EmptyParameters();
        case kKindRingMod: return new (storage) RingModParameters();
        case kKindChorus: return new (storage) ChorusParameters();
        case kKindDelay: return new (storage) DelayParameters();
        case kKindReverb: return new (storage) ReverbParameters();
        case kKindDistortion: return new (storage) DistortionParameters();
        case kKindParamEQ: return new (storage) ParamEQParameters();
        case kKindAnalogPhaser: return new (storage) AnalogPhaserParameters();
        case kKindAnalogDualPhaser: return new (storage) AnalogDualPhaserParameters();
        case kKindOscillator: return new (storage) OscillatorParameters();
        case kKindFilter: return new (storage) FilterParameters();
        case kKindEnvelope: return new (storage) EnvelopeParameters();
        case kKindVca: return new (storage) VcaParameters();
        case kKindLfo: return new (storage) LfoParameters();
        case kKindSequencer: return new (storage) SequencerParameters();
        case kKindGalaxy: return new (storage) GalaxyParameters();
        case kKindAmbientNoise: return new (storage) AmbientNoiseParameters();
        // An unlisted kind still gets a constructed record, so the result is not null for an
        // unknown number.
        default: return new (storage) ReservedSmallParameters();
    }
}

} // namespace talvexsynth
