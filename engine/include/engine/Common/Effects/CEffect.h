#pragma once
// Effect slot (kind 49): hosts one effect module of a selectable kind.

#include "engine/Common/ModuleParamMapFunct/EffectParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

class ModulePoolBase;

/**
    Processing, clean-up and output ports go to the hosted module. The owner sets hostedPool to the
    pool of the kind named in the record before configuring.
*/
struct CEffect : ModuleBase
{
    /** Owner index of a hosted module. */
    static constexpr int kHostedOwner = 1;

    std::int32_t hostedKind;    ///< -1 while the slot hosts nothing
    ModulePoolBase* hostedPool; ///< where the hosted module comes from and goes back to
    ModuleBase* hosted;

    /** Binds and takes a module of the hosted record's kind from hostedPool; hosts nothing when none is free. */
    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    /** Cleans up the hosted module and gives it back; the slot hosts nothing. */
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    /** The hosted module's port, nullptr while the slot hosts nothing. */
    AnalogBuffer* OutputBuffer(int port) { return hosted ? hosted->GetOutputBuffer(port) : nullptr; }
};

} // namespace talvexsynth
