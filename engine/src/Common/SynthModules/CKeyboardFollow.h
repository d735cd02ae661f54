#pragma once
// Keyboard follow (kind 2): key, velocity, pitch bend and aftertouch as control values.

#include "engine/Common/ModuleParamMapFunct/KeyboardFollowParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CKeyboardFollow : ModuleBase
{
    static constexpr int kNumOutputs = 7;
    enum Output
    {
        kOutKeyFollow0 = 0,
        kOutVelocity = 4,
        kOutPitchBend = 5,
        kOutAftertouch = 6
    };

    AnalogBuffer outputs[kNumOutputs];
    float targetKey;
    float currentKey;
    float glideStep;
    std::int32_t velocity;
    float smoothedBend;
    std::int32_t initialised; ///< 1 once the glide state has been set up
    float firstBlock;         ///< 1.0 after a configure, until the first block
    const float* programBend;
    const float* programPressure;

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp() {}
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    /** The program's pitch bend (-1 ... 1) and channel pressure (0 ... 1) this module reads. */
    void SetProgramValues(const float* bend, const float* pressure)
    {
        programBend = bend;
        programPressure = pressure;
    }

    /** A note starts or the voice moves to another key: glide towards key. */
    void NoteOnEvent(int key, int second, int noteVelocity);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** Linear interpolation between the 7 points of a curve table. */
    static float ReadCurve(const float* table, float x);
};

} // namespace talvexsynth
