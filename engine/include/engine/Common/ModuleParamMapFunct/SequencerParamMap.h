#pragma once
// Parameters of the step sequencer (kind 41).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

constexpr int kSequencerSteps = 32;
constexpr int kSequencerTracks = 3;
constexpr int kSequencerTrackWords = 133;
constexpr int kSequencerFirstTrackWord = 18;

/** Step directions. */
enum SequencerDirection : int
{
    kSequencerUp = 1,
    kSequencerDown = 2,
    kSequencerUpDown = 3,
    kSequencerRandom = 4
};

struct SequencerTrack
{
    float range = 24.0f;   ///< semitones for a step value of 1
    float glideMs = 0.001f;
    float attackMs = 0.001f;
    float amount = 0.0f;
    float decayMs = 0.001f;
    std::uint32_t envelopeFlags = 0;
    std::uint32_t glideFlags = 0;
    std::uint32_t triggerFlags = 0;
    float values[kSequencerSteps] = {};
    std::int32_t active = 0;
};

/**
    bits: 0 report the step, 1-5 loop start, 6-10 last step, 11-14 direction, 15 host tempo,
    16 restart on key, 17 play only while keys are held, 18-19 active tracks.
*/
struct SequencerParameters : ModuleParameters
{
    std::uint32_t bits = 0;
    float tempo = 0.0f; ///< bpm
    float rate = 0.0f;  ///< steps per beat
    float swing = 0.0f;
    SequencerTrack tracks[kSequencerTracks];

    bool Reports() const { return bits & 1u; }
    int LoopStart() const { return int((bits >> 1) & 31u); }
    int LastStep() const { return int((bits >> 6) & 31u); }
    int Direction() const { return int((bits >> 11) & 15u); }
    bool HostTempo() const { return (bits >> 15) & 1u; }
    bool RestartOnKey() const { return (bits >> 16) & 1u; }
    bool KeysOnly() const { return (bits >> 17) & 1u; }
    int TrackCount() const { return int((bits >> 18) & 3u); }
    void SetBits(int shift, std::uint32_t mask, std::uint32_t value)
    {
        bits = (bits & ~(mask << shift)) | ((value & mask) << shift);
    }
};

/** Slope law of the sequencer times: at least 0.001 ms. */
float SequencerTimeMs(float v);

void SequencerPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void SequencerGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                             KernelGlobals* globals);

} // namespace talvexsynth
