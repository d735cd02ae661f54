/*
 * Holds what a step sequencer must remember from one block to the next. The step position, phase
 * and random state exist once, while each track keeps its own value, glide and envelope, so the
 * tracks move together but shape their signals separately. Members have no initialisers, so
 * DoConfigure has to come before the first DoProcess.
 */
#pragma once
// Step sequencer (kind 41): up to 32 steps driving three tracks of pitch, envelope and trigger.

#include "engine/Common/ModuleParamMapFunct/SequencerParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CSequencer : ModuleBase
{
    static constexpr int kNumOutputs = 12;
    static constexpr float kStepUnits = 512.0f;

    enum EnvelopePhase
    {
        kEnvelopeIdle = 0,
        kEnvelopeAttack = 1,
        kEnvelopeDecay = 2
    };

    struct TrackState
    {
        float previousValue;
        float quantised;
        float previousQuantised;
        std::int32_t glide;
        std::int32_t envelopePhase;
        float envelopeTime;
        float envelopeRate;
        float glideRate;
    };

    AnalogBuffer outputs[kNumOutputs];
    std::int32_t step;
    std::int32_t previousStep;
    std::int32_t running;
    std::int32_t goingUp;
    std::int32_t swingHalf;
    float stepPhase;
    float timeSinceStep;
    std::uint32_t randomState;
    TrackState tracks[kSequencerTracks];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    // Leaves header as it is, unlike the clean-up of CVca and CVoiceMixer, which set it to 0.
    void DoCleanUp() {}
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    // Points into the module itself, so it is valid only as long as the module.
    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** (e^(-x/10) - e^(-3.1)) / (1 - e^(-3.1)) for x = 0 ... 31, interpolated. */
    static float InverseExp(float x);

private:
    int Random(int modulo);
    void ClearOutputs(bool keepTriggers);
    void StepChanged(const SequencerParameters& p, float blockMs);
};

} // namespace talvexsynth
