/*
 * Sums the first connection of each input port into one audio block, weighted by connection amount
 * and the gain of the port's level. DoConfigure must supply the output's block first, as DoProcess
 * returns at once without one.
 */
#include "CVoiceMixer.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "ModulationCurves.h"

namespace talvexsynth
{

void CVoiceMixer::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindVoiceMixer, record, kernelGlobals);
    output.PostConstruct(kernelGlobals ? kernelGlobals->blockPool : nullptr);
}

void CVoiceMixer::DoCleanUp()
{
    header = 0;
    output.CleanUp();
}

void CVoiceMixer::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                            const std::uint8_t* counts)
{
    float* out = output.GetData();
    if (!out)
        return;
    const auto& p = *static_cast<const VoiceMixerParameters*>(parameters);
    // Cleared before the input checks, so missing inputs give silence instead of the last block.
    for (int i = 0; i < kBlockLength; ++i)
        out[i] = 0.0f;
    if (!counts || !connections || !buffers)
        return;
    int position = 0;
    for (int k = 0; k < kVoiceMixerInputs; ++k)
    {
        const int n = counts[k];
        if (n > 0)
        {
            const float* in = AudioOf(buffers[position]);
            const float c = ConnectionAmount(connections[position]) * VoiceMixerGain(p.levels[k]);
            if (in && c != 0.0f)
                for (int i = 0; i < kBlockLength; ++i)
                    out[i] += c * in[i];
        }
        // Skips every connection of the port, though only the first is mixed: counts 2, 1 put port
        // 1 at index 2.
        position += n;
    }
}

} // namespace talvexsynth
