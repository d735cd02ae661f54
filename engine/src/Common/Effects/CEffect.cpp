/*
 * Wraps one effect body taken from a pool, chosen by the kind in the parameter record, and
 * forwards processing to it. DoConfigure borrows and configures the body, and DoCleanUp returns
 * it.
 */
#include "engine/Common/Effects/CEffect.h"

#include "engine/Common/Kernel/ModulePool.h"

namespace talvexsynth
{

void CEffect::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindEffect, record, kernelGlobals);
    // The old pointer is overwritten here without going back to the pool, so DoCleanUp has to run
    // before a second configuration.
    hostedKind = -1;
    hosted = nullptr;
    auto* p = static_cast<EffectParameters*>(record);
    const int kind = p ? p->HostedKind() : -1;
    if (!IsEffectBodyKind(kind) || !hostedPool)
        return;
    auto* module = static_cast<ModuleBase*>(hostedPool->Get());
    if (!module)
        return;
    module->ResetHeader();
    hosted = module;
    hostedKind = kind;
    hosted->Configure(kind, p->Hosted(), kHostedOwner, kernelGlobals);
}

void CEffect::DoCleanUp()
{
    if (hosted)
    {
        hosted->CleanUp();
        if (hostedPool)
            hostedPool->Put(hosted);
    }
    hosted = nullptr;
    hostedKind = -1;
}

void CEffect::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                        const std::uint8_t* counts)
{
    if (hosted)
        hosted->Process(connections, buffers, counts);
}

} // namespace talvexsynth
