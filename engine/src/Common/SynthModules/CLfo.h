#pragma once
// LFO (kind 8): three waves with free or tempo-locked rate, key restart, delay and fade-in.

#include "engine/Common/ModuleParamMapFunct/LfoParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CLfo : ModuleBase
{
    static constexpr int kNumOutputs = 3;
    static constexpr int kReportInterval = 51;

    AnalogBuffer outputs[kNumOutputs];
    float level;
    float step;
    float elapsedMs;
    std::int32_t fadeStarted;
    float held;
    std::uint64_t sampleCounter;
    std::uint32_t phase;
    float frequency;
    float shape;
    std::int32_t reportCounter;

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp() {}
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }
};

/** Galaxy modulator (kind 42): three LFOs giving a point and its rotation. */
struct CGalaxy : ModuleBase
{
    static constexpr int kNumOutputs = 7;
    static constexpr int kSnapshotInterval = 11;
    static constexpr int kSnapshots = 5;

    AnalogBuffer outputs[kNumOutputs];
    std::uint32_t phases[3];
    float frequencies[3];
    std::int32_t blockCounter;
    std::int32_t snapshotCounter;
    float snapshots[kSnapshots * 4];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp() {}
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }
};

/** Frequency of a tempo division at bpm: d x b / 60 for d >= 0, b / (-60 d) otherwise. */
float DivisionFrequency(int division, float bpm);

} // namespace talvexsynth
