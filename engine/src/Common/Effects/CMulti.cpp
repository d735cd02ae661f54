/*
 * Sums the stereo pairs of the programs into one stereo output, each scaled by its own gain times
 * the master gain. DoConfigure ties the two outputs to the block pool, and DoProcess clears them
 * before it adds, since each program accumulates onto the last.
 */
#include "CMulti.h"

#include "engine/Common/Kernel/KernelGlobals.h"

namespace talvexsynth
{

void CMulti::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindMulti, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
}

void CMulti::DoCleanUp()
{
    header = 0;
    CleanUpAll(outputs);
}

void CMulti::DoProcess(const ConnectionDescriptor*, ConnectionBuffer const* buffers, const std::uint8_t* counts)
{
    if (!counts || !buffers || !parameters)
        return;
    float* left = outputs[0].GetData();
    float* right = outputs[1].GetData();
    for (int i = 0; i < kBlockLength; ++i)
    {
        if (left)
            left[i] = 0.0f;
        if (right)
            right[i] = 0.0f;
    }
    const auto& p = *static_cast<const MultiParameters*>(parameters);
    for (int k = 0; k < kMultiPrograms; ++k)
    {
        const int leftInput = 2 * k;
        if (counts[leftInput] == 0)
            continue;
        // A program gain of 0.5 with a master gain of 0.8 scales both sides by 0.4.
        const float gain = p.programs[k].gain * p.masterGain;
        const float* inLeft = AudioOf(buffers[FirstConnectionOfPort(counts, leftInput)]);
        // With no right connection the program is added to the left output only.
        const float* inRight =
            counts[leftInput + 1] ? AudioOf(buffers[FirstConnectionOfPort(counts, leftInput + 1)]) : nullptr;
        for (int i = 0; i < kBlockLength; ++i)
        {
            if (left && inLeft)
                left[i] += inLeft[i] * gain;
            if (right && inRight)
                right[i] += inRight[i] * gain;
        }
    }
}

} // namespace talvexsynth
