#pragma once
// Oscillator (kind 3): tuning, pitch modulation, sync and the band-limited waveform generators.

#include "engine/Common/ModuleParamMapFunct/OscillatorParamMap.h"
#include "engine/Common/Kernel/BufferPool.h"
#include "engine/Common/SynthModules/ModuleBase.h"

#include <cstdint>

namespace talvexsynth
{

struct COscillator : ModuleBase
{
    static constexpr int kNumOutputs = 5;
    static constexpr int kSyncOutput = 4;
    static constexpr int kRingSize = 64;
    static constexpr int kSyncSineRingSize = 128;
    static constexpr std::int32_t kFirstUseMarker = 923824;

    LargeAnalogBuffer outputs[kNumOutputs];

    // Block state.
    std::int32_t firstBlock;
    float previousFrequency;
    float targetWidth;
    float smoothedWidth;
    float widthGlide; ///< the smoothed width's step per block at the state's rate
    const float* syncSamples;
    std::int32_t marker;

    // Generator state.
    float sawRing[kRingSize];
    float pulseRing[kRingSize];
    float triangleRing[kRingSize];
    int sawWrite, sawRead, pulseWrite, pulseRead, triangleWrite, triangleRead;
    float sawRingRate; ///< rate whose step offset the saw ring's unread samples carry, 0 for none
    float sawPhase;
    float syncPhase;
    float pulseLevel, pulseCounter;
    float triangleLevel, triangleWidth, triangleCounter;
    double sinePhase;
    float sineY1, sineY2, sineTwoCos;
    double dpwPhaseA, dpwParabolaA, dpwPhaseB, dpwParabolaB;
    float previousBlockWidth;
    float triangleIntegrator, triangleLowpass;
    float sineAuxPhase, sineAuxIncrement, triangleAuxPhase, triangleAuxIncrement;
    float syncSineRing[kSyncSineRingSize];
    int syncSineWrite, syncSineRead;
    double syncSineAccumulator;
    double allpassIn[7], allpassOut[7];
    float syncSineLowpass;
    float emphasis1, emphasis2;
    float dcCoefficient, dcComplement;
    float stateRate; ///< the rate the pulse counters and the direct-current pole were made for
    float ringRate;  ///< the rate the rings' samples read in this block were written at
    float emphasisRate, emphasisB1, emphasisB2; ///< emphasis poles, kept for the rate they were made for
    int detuneVoice;                            ///< voice whose detune logarithm is held
    float detuneLog;

    // Values of the current block.
    float frequencies[kBlockLength]; ///< per sample in fast mode
    float blockFrequency;
    bool fastMode;
    int lastSyncPeriod;
    bool fastSyncRan;
    float increment;
    float period;
    int period64;
    float sine[kBlockLength];
    float external[kBlockLength];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** After a block that left the generators NaN or infinite: generators of a fresh module, silent outputs. */
    void KeepFinite();

    /** Frequency of sample i: ramped from the previous block in slow mode, per sample in fast mode. */
    float FrequencyAt(int i) const
    {
        return fastMode ? frequencies[i] : previousFrequency + float(i) * (blockFrequency - previousFrequency) / 32.0f;
    }

    // Generators (one block each).
    void GenerationScieModuleLente();
    void GenerationCarreModuleLente();
    void GenerationTriangleModuleLente();
    void GenerationSinusModuleLente();
    void GenerationScieModuleLenteSynchro();
    void GenerationCarreModuleLenteSynchro();
    void GenerationSinusModuleLenteSynchro();
    void GenerationScieModuleRapide();
    void GenerationCarreModuleRapide();
    void GenerationSinusModuleRapide();
    void GenerationScieModuleRapideSynchro();
    void GenerationCarreModuleRapideSynchro();
    void GenerationSynchroModuleLente(float* out);
    void GenerationSynchroModuleRapide(float* out);

    // Output copies.
    void CopySaw(float* out);
    void CopyPulse(float* out);
    void CopyTriangle(float* out);
    /** The emphasis filter of fast mode over output 0, with the poles of the rate its wave was made at. */
    void Emphasis(float* out, float rate);

private:
    /** The saw's term against the direct current of its band-limited steps, per hertz, at this rate. */
    float SawOffsetPerHertz() const;
    /** The synced saw's term per hertz: none at the reference rate, as much again as the saw's moves elsewhere. */
    float SyncedSawOffsetPerHertz() const;
    /** Brings the offset of the saw ring's unread samples from the rate they were written at to this one. */
    void MoveSawOffsetToRate();
    /** The saw phase passed -0.5 by r 64ths of a sample: wrap it and correct the step. */
    void WrapSaw(int write, float r);
    /** A sync reset at position (64ths) of the sample just written. */
    void ResetSaw(int write, float position, float inc);
    void InitialiseGenerators();
    /** The direct-current blocker's pole at rate: 20^(-320 / rate), a corner of 152 Hz. */
    static float DirectCurrentPole(float rate);
    /** The direct-current pole for rate, which the state is then made for. */
    void SetRate(float rate);
    /** After a change of the sample rate between blocks: the state made for the new rate. */
    void FollowRate(float rate);
    void ResetGeneratorFilters();
    /** Clears the three rings of the steps and marks the next block as the first. */
    void ClearRings();
    float SyncSample(int i) const { return syncSamples ? syncSamples[i] : 0.0f; }
};

/** Adds h x step(r, k) for k = 0 ... 30 to the 31 ring entries ending with the one at write. */
void InsertMinBlep(float* ring, int write, float r, float height);

} // namespace talvexsynth
