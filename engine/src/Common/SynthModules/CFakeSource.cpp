/*
 * Sets up the output buffers with the kernel's block pool, or a null pool without a kernel, and
 * cleans them up.
 */
#include "CFakeSource.h"

#include "engine/Common/Kernel/KernelGlobals.h"

namespace talvexsynth
{

void CFakeSource::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindFakeSource, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
}

void CFakeSource::DoCleanUp()
{
    header = 0;
    CleanUpAll(outputs);
}

} // namespace talvexsynth
