/*
 * Routes each module call to the concrete type without virtual functions: Configure picks the type
 * from its kind argument, and the later calls switch on Kind() and downcast. Configure therefore
 * has to run before the others. A kind with no case does nothing, or gets a neutral result such as
 * nullptr. The two static helpers at the end need no module; they fold the blocks of a connection
 * list, stored port after port, into control sums or one trigger state.
 */
#include "ModuleBase.h"

#include "CBypass.h"
#include "CFakeSource.h"
#include "CKeyTrigg.h"
#include "CKeyboardFollow.h"
#include "CModulationFader.h"
#include "CVoiceMixer.h"
#include "ModulationCurves.h"

namespace talvexsynth
{

namespace
{
// Unchecked downcast, valid only inside the case that matches the object's real type.
template <typename Module>
Module* As(ModuleBase* module)
{
    return static_cast<Module*>(module);
}
} // namespace

void ModuleBase::Configure(int kind, ModuleParameters* record, int ownerIndex, KernelGlobals* kernelGlobals)
{
    switch (kind)
    {
        // These four kinds skip BindHeader and have no case in the second switch, so only the
        // owner bits of their header change.
        case kKindProgramHeader:
        case kKindConnections:
        case kKindArpeggio:
        case kKindFakeDestination: break;
        default: BindHeader(kind, record, kernelGlobals); break;
    }
    switch (kind)
    {
        case kKindKeyTrigg: As<CKeyTrigg>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindKeyboardFollow: As<CKeyboardFollow>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindVoiceMixer: As<CVoiceMixer>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindBypass: As<CBypass>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindFakeSource: As<CFakeSource>(this)->DoConfigure(record, kernelGlobals); break;
        case kKindModulationFader: As<CModulationFader>(this)->DoConfigure(record, kernelGlobals); break;
        default: break;
    }
    // The owner index goes into bits 11 to 16 and the other bits stay. Written last, so that
    // nothing DoConfigure does to the header can undo it. Index 5 adds 5 << 11 = 10240; index 64
    // is masked to 0.
    header = (header & ~(63u << 11)) | (std::uint32_t(ownerIndex & 63) << 11);
}

void ModuleBase::Process(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                         const std::uint8_t* counts)
{
    switch (Kind())
    {
        case kKindKeyTrigg: As<CKeyTrigg>(this)->Step(); break;
        case kKindKeyboardFollow: As<CKeyboardFollow>(this)->DoProcess(connections, buffers, counts); break;
        case kKindVoiceMixer: As<CVoiceMixer>(this)->DoProcess(connections, buffers, counts); break;
        case kKindBypass: As<CBypass>(this)->DoProcess(connections, buffers, counts); break;
        case kKindModulationFader: As<CModulationFader>(this)->DoProcess(connections, buffers, counts); break;
        default: break;
    }
}

void ModuleBase::CleanUp()
{
    switch (Kind())
    {
        case kKindKeyTrigg: As<CKeyTrigg>(this)->DoCleanUp(); break;
        case kKindKeyboardFollow: As<CKeyboardFollow>(this)->DoCleanUp(); break;
        case kKindVoiceMixer: As<CVoiceMixer>(this)->DoCleanUp(); break;
        case kKindBypass: As<CBypass>(this)->DoCleanUp(); break;
        case kKindFakeSource: As<CFakeSource>(this)->DoCleanUp(); break;
        case kKindModulationFader: As<CModulationFader>(this)->DoCleanUp(); break;
        default: break;
    }
}

AnalogBuffer* ModuleBase::GetOutputBuffer(int port)
{
    switch (Kind())
    {
        case kKindKeyTrigg: return As<CKeyTrigg>(this)->OutputBuffer(port);
        case kKindKeyboardFollow: return As<CKeyboardFollow>(this)->OutputBuffer(port);
        case kKindVoiceMixer: return As<CVoiceMixer>(this)->OutputBuffer(port);
        case kKindBypass: return As<CBypass>(this)->OutputBuffer(port);
        case kKindFakeSource: return As<CFakeSource>(this)->OutputBuffer(port);
        case kKindModulationFader: return As<CModulationFader>(this)->OutputBuffer(port);
        default: return nullptr;
    }
}

void ModuleBase::SetAccumulationBuffers(float*, float*)
{
    switch (Kind())
    {
        default: break;
    }
}

int ModuleBase::EnvelopeStage()
{
    switch (Kind())
    {
        default: return -1;
    }
}

float ModuleBase::GetMaxAmplitude()
{
    switch (Kind())
    {
        default: return 0.0f;
    }
}

// Returns how many connections were walked. With counts {2, 0, 1}, port 0 takes entries 0 and 1,
// port 1 sums to 0, port 2 takes entry 2, and the result is 3.
int ModuleBase::ProcessModulationsSmall(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                                        const std::uint8_t* counts, int inputCount, float* sums)
{
    // Cleared before the null check, so the caller reads zeros even on the early return.
    for (int i = 0; i < inputCount; ++i)
        sums[i] = 0.0f;
    if (!counts || !connections || !buffers)
        return 0;
    int position = 0;
    for (int i = 0; i < inputCount; ++i)
    {
        const int n = counts[i];
        // One large source anywhere on the port turns off the flush of tiny values for its small
        // sources too.
        bool anyLarge = false;
        for (int c = 0; c < n; ++c)
            if (buffers[position + c] && buffers[position + c]->IsLarge())
                anyLarge = true;
        float sum = 0.0f;
        for (int c = 0; c < n; ++c)
        {
            const AnalogBuffer* source = buffers[position + c];
            // Skipped sources add nothing but still hold their place in the list.
            if (!source || source->IsLarge())
                continue;
            float v = source->value.f;
            if (!anyLarge && v > -1e-30f && v < 1e-30f)
                v = 0.0f;
            // With amount 8192, no curve and scale 1, the weight is 0.5, so a value of 0.8 adds
            // 0.4.
            sum += ConnectionWeight(connections[position + c]) * v;
        }
        sums[i] = sum;
        position += n;
    }
    return position;
}

// Looks at the first port only. Release wins over attack, attack over held, held over idle,
// whatever the order of the connections.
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
        const int v = source->value.i;
        any1 = any1 || v == kTriggerAttack;
        any2 = any2 || v == kTriggerHeld;
        any3 = any3 || v == kTriggerRelease;
    }
    // One source in attack and another in release gives release; attack beside held gives attack.
    if (any1)
        return any3 ? kTriggerRelease : kTriggerAttack;
    if (any3)
        return kTriggerRelease;
    if (any2)
        return kTriggerHeld;
    return kTriggerIdle;
}

} // namespace talvexsynth
