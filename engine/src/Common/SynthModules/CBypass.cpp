/*
 * Copies one block per port from the packed connection buffers straight to the output of the same
 * index.
 */
#include "CBypass.h"

#include "engine/Common/Kernel/KernelGlobals.h"

#include <cstring>

namespace talvexsynth
{

void CBypass::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindBypass, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
}

void CBypass::DoCleanUp()
{
    header = 0;
    CleanUpAll(outputs);
}

void CBypass::DoProcess(const ConnectionDescriptor*, ConnectionBuffer const* buffers, const std::uint8_t* counts)
{
    if (!counts || !buffers)
        return;
    int position = 0;
    for (int k = 0; k < 2; ++k)
    {
        if (counts[k] > 0)
        {
            // Only the port's first connection is copied; further ones are not summed in.
            const float* in = AudioOf(buffers[position]);
            float* out = outputs[k].GetData();
            if (in && out)
                std::memcpy(out, in, sizeof(float) * kBlockLength);
        }
        // Skips all of this port's buffers, even uncopied ones: with counts {2, 1}, port 1 reads
        // buffers[2].
        position += counts[k];
    }
}

} // namespace talvexsynth
