/*
 * Routes each operation on a module to its concrete type through a switch on the module's kind, in
 * place of virtual functions. Configure comes first: it goes by its kind argument and fills the
 * header, while the later calls ask Kind(). Process or ProcessGroup then runs a block, and
 * GetOutputBuffer gives access to the result. The helpers at the end are for the modules
 * themselves: they reduce incoming connections to one value per input, or to one trigger, and send
 * data to the control side. A new kind needs a case in each switch that concerns it, as a kind
 * without one is silently ignored.
 */
#include "engine/Common/SynthModules/ModuleBase.h"

#include "CAnalogDualPhaser.h"
#include "CAnalogPhaser.h"
#include "engine/Common/Kernel/KernelGlobals.h"
#include "engine/Common/Kernel/KernelMessenger.h"
#include "engine/Common/Effects/CEffect.h"
#include "Common/Effects/CFXMixer.h"
#include "Common/Effects/CMulti.h"
#include "CAmbientNoise.h"
#include "CBypass.h"
#include "CChorus.h"
#include "CDelay.h"
#include "CDistortion.h"
#include "CFxReverb.h"
#include "CEnvelope.h"
#include "CFakeSource.h"
#include "CFilter.h"
#include "engine/Common/SynthModules/CKeyTrigg.h"
#include "CKeyboardFollow.h"
#include "CLfo.h"
#include "CModulationFader.h"
#include "CParamEQ.h"
#include "CRingMod.h"
#include "COscillator.h"
#include "CSequencer.h"
#include "CVca.h"
#include "CVoiceMixer.h"
#include "ModulationCurves.h"

#include <cstring>

namespace talvexsynth
{

namespace
{
// Downcast without a runtime check: Module must be the type that belongs to the module's kind,
// which the callers establish through a case label or a comparison of kinds.
template <typename Module>
Module* As(ModuleBase* module)
{
    return static_cast<Module*>(module);
}

/** DoProcess of a kind whose state could leave the finite range, then its KeepFinite. */
template <typename Module>
void ProcessKeepingFinite(ModuleBase* module, const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                          const std::uint8_t* counts)
{
    Module* m = As<Module>(module);
    m->DoProcess(connections, buffers, counts);
    // Comes after the block because a NaN or infinity left in feedback state would be carried into
    // the following blocks.
    m->KeepFinite();
}
} // namespace

// Works in three steps: bind the header, let the concrete type configure itself from the record,
// then store the owner.
void ModuleBase::Configure(int kind, ModuleParameters* record, int ownerIndex, KernelGlobals* kernelGlobals)
{
    // The four kinds listed here have no case in the second switch either, so the owner bits
    // written at the end are all they receive.
    switch (kind)
    {
        case kKindProgramHeader:
        case kKindConnections:
        case kKindArpeggio:
        case kKindFakeDestination: break;
        default: BindHeader(kind, record, kernelGlobals); break;
    }
    // Runs after the binding, so a DoConfigure finds the header already set for its kind.
    switch (kind)
    {
        case kKindKeyTrigg: As<CKeyTrigg>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindKeyboardFollow: As<CKeyboardFollow>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindOscillator: As<COscillator>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindFilter: As<CFilter>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindEnvelope: As<CEnvelope>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindVca: As<CVca>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindLfo: As<CLfo>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindSequencer: As<CSequencer>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindGalaxy: As<CGalaxy>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindAmbientNoise: As<CAmbientNoise>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindVoiceMixer: As<CVoiceMixer>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindBypass: As<CBypass>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindFakeSource: As<CFakeSource>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindMulti: As<CMulti>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindFXMixer: As<CFXMixer>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindEffect: As<CEffect>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindModulationFader: As<CModulationFader>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindRingMod: As<CRingMod>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindChorus: As<CChorus>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindDelay: As<CDelay>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindReverb: As<CFxReverb>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindDistortion: As<CDistortion>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindParamEQ: As<CParamEQ>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindAnalogPhaser: As<CAnalogPhaser>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindAnalogDualPhaser: As<CAnalogDualPhaser>(this)->DoConfigure(record, kernelGlobals); break;
        default: break;
    }
    // The owner occupies bits 11 to 16. The old bits are cleared first, so configuring again
    // replaces the owner instead of mixing two; owner 5 sets 5 << 11 = 0x2800. The mask keeps a
    // larger index from spilling into bit 17: 64 is stored as 0. Being last, this write holds
    // whatever the steps above put in these bits.
    header = (header & ~(63u << 11)) | (std::uint32_t(ownerIndex & 63) << 11);
}

// Runs one block. Kinds with state that could run away go through ProcessKeepingFinite; the others
// call DoProcess directly, so a new kind with feedback belongs in the first set.
void ModuleBase::Process(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                         const std::uint8_t* counts)
{
    switch (Kind())
    {
        // Advances without looking at its inputs, so connections, buffers and counts are not
        // passed on.
        case kKindKeyTrigg: As<CKeyTrigg>(this)->Step(); break;
        case kKindKeyboardFollow: As<CKeyboardFollow>(this)->DoProcess(connections, buffers, counts); break;
        case kKindOscillator: ProcessKeepingFinite<COscillator>(this, connections, buffers, counts); break;
        case kKindFilter: ProcessKeepingFinite<CFilter>(this, connections, buffers, counts); break;
        case kKindEnvelope: As<CEnvelope>(this)->DoProcess(connections, buffers, counts); break;
        case kKindVca: As<CVca>(this)->DoProcess(connections, buffers, counts); break;
        case kKindLfo: As<CLfo>(this)->DoProcess(connections, buffers, counts); break;
        case kKindSequencer: As<CSequencer>(this)->DoProcess(connections, buffers, counts); break;
        case kKindGalaxy: As<CGalaxy>(this)->DoProcess(connections, buffers, counts); break;
        case kKindAmbientNoise: As<CAmbientNoise>(this)->DoProcess(connections, buffers, counts); break;
        case kKindVoiceMixer: As<CVoiceMixer>(this)->DoProcess(connections, buffers, counts); break;
        case kKindBypass: As<CBypass>(this)->DoProcess(connections, buffers, counts); break;
        case kKindMulti: As<CMulti>(this)->DoProcess(connections, buffers, counts); break;
        case kKindFXMixer: As<CFXMixer>(this)->DoProcess(connections, buffers, counts); break;
        case kKindEffect: As<CEffect>(this)->DoProcess(connections, buffers, counts); break;
        case kKindModulationFader: As<CModulationFader>(this)->DoProcess(connections, buffers, counts); break;
        case kKindRingMod: ProcessKeepingFinite<CRingMod>(this, connections, buffers, counts); break;
        case kKindChorus: ProcessKeepingFinite<CChorus>(this, connections, buffers, counts); break;
        case kKindDelay: ProcessKeepingFinite<CDelay>(this, connections, buffers, counts); break;
        case kKindReverb: ProcessKeepingFinite<CFxReverb>(this, connections, buffers, counts); break;
        case kKindDistortion: ProcessKeepingFinite<CDistortion>(this, connections, buffers, counts); break;
        case kKindParamEQ: ProcessKeepingFinite<CParamEQ>(this, connections, buffers, counts); break;
        case kKindAnalogPhaser: ProcessKeepingFinite<CAnalogPhaser>(this, connections, buffers, counts); break;
        case kKindAnalogDualPhaser: ProcessKeepingFinite<CAnalogDualPhaser>(this, connections, buffers, counts); break;
        // kKindFakeSource ends up here: it is configured and has an output buffer, but no work per
        // block.
        default: break;
    }
}

// Goes together with the branch in ProcessGroup. A kind added here alone would still run, but one
// member at a time.
bool ModuleBase::ProcessesInGroups(int kind)
{
    return kind == kKindAnalogPhaser;
}

// Runs one block for several modules, in a single batch when they are all analog phasers and
// otherwise one after another in the order given.
void ModuleBase::ProcessGroup(const GroupMember* members, int count)
{
    // members[0] is read next, so an empty group has to leave here.
    if (count <= 0)
        return;
    const int kind = members[0].module->Kind();
    // One member of another kind is enough to rule out the batch, since DoProcessGroup belongs to
    // CAnalogPhaser and a different module must not be handed to it as one.
    bool sameKind = true;
    for (int i = 1; i < count; ++i)
        sameKind = sameKind && members[i].module->Kind() == kind;
    // A group of one takes the ordinary path through Process, which ends in the same KeepFinite.
    if (count > 1 && sameKind && kind == kKindAnalogPhaser)
    {
        CAnalogPhaser::DoProcessGroup(members, count);
        // The batch bypasses ProcessKeepingFinite, so its second half is made up for here, member
        // by member.
        for (int i = 0; i < count; ++i)
            As<CAnalogPhaser>(members[i].module)->KeepFinite();
        return;
    }
    for (int i = 0; i < count; ++i)
        members[i].module->Process(members[i].connections, members[i].buffers, members[i].counts);
}

// Covers the same kinds as the second switch of Configure, so each DoConfigure has its DoCleanUp.
// A kind added to one must be added to the other.
void ModuleBase::CleanUp()
{
    switch (Kind())
    {
        case kKindKeyTrigg: As<CKeyTrigg>(this)->DoCleanUp(); break;
        case kKindKeyboardFollow: As<CKeyboardFollow>(this)->DoCleanUp(); break;
        case kKindOscillator: As<COscillator>(this)->DoCleanUp(); break;
        case kKindFilter: As<CFilter>(this)->DoCleanUp(); break;
        case kKindEnvelope: As<CEnvelope>(this)->DoCleanUp(); break;
        case kKindVca: As<CVca>(this)->DoCleanUp(); break;
        case kKindLfo: As<CLfo>(this)->DoCleanUp(); break;
        case kKindSequencer: As<CSequencer>(this)->DoCleanUp(); break;
        case kKindGalaxy: As<CGalaxy>(this)->DoCleanUp(); break;
        case kKindAmbientNoise: As<CAmbientNoise>(this)->DoCleanUp(); break;
        case kKindVoiceMixer: As<CVoiceMixer>(this)->DoCleanUp(); break;
        case kKindBypass: As<CBypass>(this)->DoCleanUp(); break;
        case kKindFakeSource: As<CFakeSource>(this)->DoCleanUp(); break;
        case kKindMulti: As<CMulti>(this)->DoCleanUp(); break;
        case kKindFXMixer: As<CFXMixer>(this)->DoCleanUp(); break;
        case kKindEffect: As<CEffect>(this)->DoCleanUp(); break;
        case kKindModulationFader: As<CModulationFader>(this)->DoCleanUp(); break;
        case kKindRingMod: As<CRingMod>(this)->DoCleanUp(); break;
        case kKindChorus: As<CChorus>(this)->DoCleanUp(); break;
        case kKindDelay: As<CDelay>(this)->DoCleanUp(); break;
        case kKindReverb: As<CFxReverb>(this)->DoCleanUp(); break;
        case kKindDistortion: As<CDistortion>(this)->DoCleanUp(); break;
        case kKindParamEQ: As<CParamEQ>(this)->DoCleanUp(); break;
        case kKindAnalogPhaser: As<CAnalogPhaser>(this)->DoCleanUp(); break;
        case kKindAnalogDualPhaser: As<CAnalogDualPhaser>(this)->DoCleanUp(); break;
        default: break;
    }
}

// Reaches only the kinds that have a ClearTail of their own; for the rest the call does nothing.
void ModuleBase::ClearTail()
{
    switch (Kind())
    {
        case kKindEffect:
            // An effect passes the call to the module it hosts, which comes back through this
            // switch under its own kind: an effect hosting a delay ends in CDelay::ClearTail. An
            // effect that hosts nothing is skipped.
            if (ModuleBase* hosted = As<CEffect>(this)->hosted)
                hosted->ClearTail();
            break;
        case kKindChorus: As<CChorus>(this)->ClearTail(); break;
        case kKindDelay: As<CDelay>(this)->ClearTail(); break;
        case kKindReverb: As<CFxReverb>(this)->ClearTail(); break;
        case kKindAnalogDualPhaser: As<CAnalogDualPhaser>(this)->ClearTail(); break;
        default: break;
    }
}

// The port number is handed on unchanged, and its meaning is up to the concrete type. Kinds
// without outputs give nullptr, so callers must be ready for it.
AnalogBuffer* ModuleBase::GetOutputBuffer(int port)
{
    switch (Kind())
    {
        case kKindKeyTrigg: return As<CKeyTrigg>(this)->OutputBuffer(port);
        case kKindKeyboardFollow: return As<CKeyboardFollow>(this)->OutputBuffer(port);
        case kKindOscillator: return As<COscillator>(this)->OutputBuffer(port);
        case kKindFilter: return As<CFilter>(this)->OutputBuffer(port);
        case kKindEnvelope: return As<CEnvelope>(this)->OutputBuffer(port);
        case kKindVca: return As<CVca>(this)->OutputBuffer(port);
        case kKindLfo: return As<CLfo>(this)->OutputBuffer(port);
        case kKindSequencer: return As<CSequencer>(this)->OutputBuffer(port);
        case kKindGalaxy: return As<CGalaxy>(this)->OutputBuffer(port);
        case kKindAmbientNoise: return As<CAmbientNoise>(this)->OutputBuffer(port);
        case kKindVoiceMixer: return As<CVoiceMixer>(this)->OutputBuffer(port);
        case kKindBypass: return As<CBypass>(this)->OutputBuffer(port);
        case kKindFakeSource: return As<CFakeSource>(this)->OutputBuffer(port);
        case kKindMulti: return As<CMulti>(this)->OutputBuffer(port);
        case kKindFXMixer: return As<CFXMixer>(this)->OutputBuffer(port);
        case kKindEffect: return As<CEffect>(this)->OutputBuffer(port);
        case kKindModulationFader: return As<CModulationFader>(this)->OutputBuffer(port);
        case kKindRingMod: return As<CRingMod>(this)->OutputBuffer(port);
        case kKindChorus: return As<CChorus>(this)->OutputBuffer(port);
        case kKindDelay: return As<CDelay>(this)->OutputBuffer(port);
        case kKindReverb: return As<CFxReverb>(this)->OutputBuffer(port);
        case kKindDistortion: return As<CDistortion>(this)->OutputBuffer(port);
        case kKindParamEQ: return As<CParamEQ>(this)->OutputBuffer(port);
        case kKindAnalogPhaser: return As<CAnalogPhaser>(this)->OutputBuffer(port);
        case kKindAnalogDualPhaser: return As<CAnalogDualPhaser>(this)->OutputBuffer(port);
        default: return nullptr;
    }
}

// Does nothing for kinds other than the VCA, so it can be called without testing the kind first.
void ModuleBase::SetAccumulationBuffers(float* a, float* b)
{
    if (Kind() == kKindVca)
        As<CVca>(this)->SetAccumulationBuffers(a, b);
}

// -1 stands for a module that is not an envelope.
int ModuleBase::EnvelopeStage()
{
    return Kind() == kKindEnvelope ? As<CEnvelope>(this)->Stage() : -1;
}

// Modules other than a VCA report 0, which leaves a maximum taken over several modules unchanged.
float ModuleBase::GetMaxAmplitude()
{
    return Kind() == kKindVca ? As<CVca>(this)->GetMaxAmplitude() : 0.0f;
}

// Writes one weighted sum per input from its control-rate connections. Both arrays are flat and
// parallel, ordered by input, with counts[i] entries for input i. Counts of 2, 0, 1 give positions
// 0 and 1 to input 0, nothing to input 1 and position 2 to input 2, and the result is 3, the
// number of positions passed over.
int ModuleBase::ProcessModulationsSmall(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                                        const std::uint8_t* counts, int inputCount, float* sums)
{
    // Comes before the null check, so the caller gets usable zeros even when there are no
    // connections.
    for (int i = 0; i < inputCount; ++i)
        sums[i] = 0.0f;
    if (!counts || !connections || !buffers)
        return 0;
    int position = 0;
    for (int i = 0; i < inputCount; ++i)
    {
        // One pass: values below 1e-30 count as 0 only when no connection of the port is
        // audio-rate, so both sums are kept (same order of additions) and one is chosen after.
        const int n = counts[i];
        bool anyLarge = false;
        float sum = 0.0f, flushedSum = 0.0f;
        for (int c = 0; c < n; ++c)
        {
            // An empty slot adds nothing but keeps its position, because position advances by n
            // and not by the number of sources found.
            const AnalogBuffer* source = buffers[position + c];
            if (!source)
                continue;
            // An audio-rate source has no single value to add. It stays out of both sums and only
            // affects which of them is chosen.
            if (source->IsLarge())
            {
                anyLarge = true;
                continue;
            }
            const float v = source->value.f;
            // Amount 8192 with no curve and scale index 1 weighs 0.5 x 7 = 3.5, so a value of 0.5
            // adds 1.75.
            const float weight = ConnectionWeight(connections[position + c]);
            sum += weight * v;
            // The limit applies to the value before weighting. A NaN fails both comparisons and
            // therefore passes through.
            flushedSum += weight * ((v > -1e-30f && v < 1e-30f) ? 0.0f : v);
        }
        // A lone value of 1e-31 at weight 1 gives 0, but stays 1e-31 when an audio-rate source
        // shares the input.
        sums[i] = anyLarge ? sum : flushedSum;
        position += n;
    }
    return position;
}

// Sends a block of bytes to the control side, addressed by the owner, level, kind and instance in
// the module's record. Returns false when nothing was sent.
bool ReportToControl(const ModuleBase& module, const void* payload, int length)
{
    // All three pointers are followed below, so a module that is not fully bound stops here.
    if (!module.globals || !module.globals->kernel || !module.parameters)
        return false;
    const ModuleParameters& record = *module.parameters;
    void* target = module.globals->kernel->ReserveMessage(record.owner, record.level, record.kind, record.instance, 0,
                                                          length);
    // Without a reserved slot the message is dropped, and the caller learns of it only through the
    // result.
    if (!target)
        return false;
    // The bytes are copied into the reserved slot, so the payload need only live until the call
    // returns. It must hold at least length bytes.
    std::memcpy(target, payload, std::size_t(length));
    return true;
}

// Reduces the triggers arriving at the first input to one. Amounts play no part: a connection
// passes its trigger on whatever its weight.
int ModuleBase::ProcessTrig(const ConnectionDescriptor*, ConnectionBuffer const* buffers, const std::uint8_t* counts)
{
    if (!counts || !buffers)
        return kTriggerIdle;
    bool any1 = false, any2 = false, any3 = false;
    for (int c = 0; c < counts[0]; ++c)
    {
        const AnalogBuffer* source = buffers[c];
        if (!source)
            continue;
        // Triggers are integer codes, read from value.i, whereas modulations use value.f of the
        // same buffer.
        const int v = source->value.i;
        any1 = any1 || v == kTriggerAttack;
        any2 = any2 || v == kTriggerHeld;
        any3 = any3 || v == kTriggerRelease;
    }
    // Release outranks attack, attack outranks held, and idle is left when none is present. Attack
    // with held gives attack; attack with release gives release, so a note ending on one
    // connection wins over a start on another.
    if (any1)
        return any3 ? kTriggerRelease : kTriggerAttack;
    if (any3)
        return kTriggerRelease;
    if (any2)
        return kTriggerHeld;
    return kTriggerIdle;
}

} // namespace talvexsynth
