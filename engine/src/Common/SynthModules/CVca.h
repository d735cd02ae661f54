#pragma once
// Voice amplifier (kind 7): scales the voice's audio and adds it into the program's accumulation buffers.

#include "engine/Common/ModuleParamMapFunct/VcaParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CVca : ModuleBase
{
    float* accumulationA; ///< added into
    float* accumulationB; ///< receives a copy of A
    LargeAnalogBuffer outputs[3];
    float previousGain;
    double lowpass;
    float lowpassCoefficient;
    std::int32_t processed;
    float maxAmplitude;

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    void SetAccumulationBuffers(float* a, float* b)
    {
        accumulationA = a;
        accumulationB = b;
    }
    /** The largest sample of buffer A after the last block, at least 0. */
    float GetMaxAmplitude() const { return maxAmplitude; }

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }
};

} // namespace talvexsynth
