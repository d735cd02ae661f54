/*
 * Turns the modulation inputs into one gain per block and adds the port 0 audio, scaled by it,
 * into accumulation buffer A. DoConfigure clears the buffer pointers, so SetAccumulationBuffers
 * must follow it or nothing is mixed. The gain is remembered between calls and ramped across the
 * next block. Each call that gets past the input checks then measures A and copies it to B.
 */
#include "CVca.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "ModulationCurves.h"

#include <cmath>
#include <cstring>

namespace talvexsynth
{

void CVca::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindVca, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    accumulationA = accumulationB = nullptr;
    lowpass = 0.0;
    previousGain = 0.0f;
    processed = 0;
    maxAmplitude = 0.0f;
    const float rate = kernelGlobals ? kernelGlobals->sampleRate : 44100.0f;
    lowpassCoefficient = float(std::pow(10.0, -160.0 / double(rate)));
}

void CVca::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

void CVca::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                     const std::uint8_t* counts)
{
    if (!counts)
        return;
    const int first0 = 0;
    // Connections lie port by port, so port 1 starts after those of port 0; the index is used only
    // when port 1 has a connection.
    const int first1 = counts[0];
    // Audio inputs must be fed by audio-rate sources.
    if ((counts[0] > 0 && (!buffers[first0] || !buffers[first0]->IsLarge()))
        || (counts[1] > 0 && (!buffers[first1] || !buffers[first1]->IsLarge())))
        return;
    const auto& p = *static_cast<const VcaParameters*>(parameters);
    float sums[7] = {};
    ProcessModulationsSmall(connections, buffers, counts, 7, sums);
    const float m2 = sums[2];
    const float m4 = counts[2] > 0 ? sums[4] : 1.0f;
    float h = 0.0f;
    if (counts[4] > 0)
    {
        // The index before port 4 is the last connection of port 3, or of port 2 if port 3 is
        // empty.
        if (counts[3] > 0)
            h = ConnectionAmount(connections[FirstConnectionOfPort(counts, 4) - 1]);
        else if (counts[2] > 0)
            h = ConnectionAmount(connections[FirstConnectionOfPort(counts, 3) - 1]);
    }
    // With m2 = 1, h = 0 and m4 = 1 the gain is 1.5; m2 = -3 gives -0.5, held at 0. fmax also
    // turns NaN into 0.
    const float gain = std::fmax(0.0f, (1.0f + (m2 - h) / 2.0f) * m4);

    float x5[kBlockLength] = {};
    if (counts[5] > 0)
    {
        const int first5 = FirstConnectionOfPort(counts, 5);
        if (const float* samples = AudioOf(buffers[first5]))
        {
            const float amount = ConnectionAmount(connections[first5]);
            for (int i = 0; i < kBlockLength; ++i)
                x5[i] = samples[i] * amount;
        }
    }

    const float amount0 = counts[0] > 0 ? ConnectionAmount(connections[first0]) : 0.0f;
    const bool second = counts[1] > 0 && ConnectionAmount(connections[first1]) != 0.0f;
    if (counts[0] > 0 && amount0 != 0.0f && !second && !outputs[0].HasBlock())
    {
        const float* in = AudioOf(buffers[first0]);
        // The first completed call only records its gain.
        if (processed && in && accumulationA)
        {
            const float level = p.level * 0.125f;
            for (int i = 0; i < kBlockLength; ++i)
            {
                // t stops at 31/32, so the next block's first sample lands on gain: from 0 to 1,
                // sample 16 has 0.5.
                const float t = float(i) / 32.0f;
                const float g = ((1.0f - t) * previousGain + t * gain + x5[i]) * level;
                // Adds to what A already holds; nothing here clears it.
                accumulationA[i] += in[i] * amount0 * g;
            }
        }
        previousGain = gain;
    }
    if (accumulationA)
    {
        float peak = 0.0f;
        for (int i = 0; i < kBlockLength; ++i)
            peak = accumulationA[i] > peak ? accumulationA[i] : peak; // NaN samples are skipped
        maxAmplitude = peak;
        // memcpy must not be given overlapping buffers, hence the test for A and B being the same.
        if (accumulationB && accumulationB != accumulationA)
            std::memcpy(accumulationB, accumulationA, sizeof(float) * kBlockLength);
    }
    processed = 1;
}

} // namespace talvexsynth
