#pragma once
// Parameters of the envelope (kind 6).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct EnvelopeParameters : ModuleParameters
{
    std::int32_t model = 8;   ///< param 3
    float attackMs = 0.79f;   ///< param 8
    float maxSustainMs = 0.5f; ///< param 9
    float decayMs = 0.79f;    ///< param 10
    float releaseMs = 0.798f; ///< param 11
    float levels[3] = {};     ///< params 12-14
    float sustain = 0.0001f;  ///< param 15, mapped
    std::int32_t modes[4] = {}; ///< params 16-19
    float level20 = 0.0f;     ///< param 20
    std::int32_t polarity = 0; ///< param 21
};

/** Time of a stage parameter (8 attack, 9 maximum sustain, 10 decay, 11 release) in ms for a model. */
float EnvelopeTimeMs(int parameter, int model, float x);
/** Sustain level for a model. */
float EnvelopeSustainLevel(int model, float x);

void EnvelopePresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void EnvelopeGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                            KernelGlobals* globals);

} // namespace talvexsynth
