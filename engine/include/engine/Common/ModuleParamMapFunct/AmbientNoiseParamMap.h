#pragma once
// Parameters of the ambient noise (kind 44).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/** Noise sources of the ambient noise outputs. */
enum NoiseSource : int
{
    kNoiseNone = -1,
    kNoiseWhite = 0,
    kNoisePink = 1,
    kNoiseRandom = 2,
    kNoiseAmbient = 3
};

/** One set of recorded noise tables. */
struct NoiseTableSet
{
    const std::int16_t* white;
    const std::int16_t* pink;
    const std::int16_t* ambient;
};

struct AmbientNoiseParameters : ModuleParameters
{
    std::int32_t tableMode = 8;         ///< param 3
    float levels[5] = {};               ///< params 7-11
    std::int32_t sources[5] = {-1, -1, -1, -1, -1}; ///< params 12-16
    const NoiseTableSet* tables = nullptr; ///< selected by sample rate while the mode is 8
};

/** The table set of a sample rate: 44.1/48 kHz or 88.2/96 kHz; nullptr for other rates. */
const NoiseTableSet* NoiseTablesForRate(float sampleRate);

void AmbientNoisePresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void AmbientNoiseGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                ModuleParameters* record, KernelGlobals* globals);

} // namespace talvexsynth
