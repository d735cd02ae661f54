#pragma once
// Parameters of the multi settings (kind 46, slot 33): which programs play, their keys and gains.

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

class ChunkView;
struct KernelGlobals;

constexpr int kMultiPrograms = 4;

/** One program's entry in the multi chunk, words base ... base + 9 (base = 7 + 10k). */
struct ProgramMultiParameters
{
    /** Bit 0 used; bits 1-2, 3-7, 8-11, 12-19, 20 and 21-28: fields that the kernel keeps only. */
    std::uint32_t packed = 0;
    std::uint8_t lowKey = 0;
    std::uint8_t highKey = 127;
    float gain = 0.0f;

    bool Used() const { return (packed & 1u) != 0; }

    /** Reads the entry from its ten chunk words starting at base. */
    void SetFromChunk(const ChunkView& chunk, int base);
};

struct MultiParameters : ModuleParameters
{
    float masterGain = 1.0f; ///< gain of the two-part mix; no chunk word sets it
    ProgramMultiParameters programs[kMultiPrograms];
};

/** First chunk word of program entry k. */
constexpr int MultiEntryBase(int k)
{
    return 7 + 10 * k;
}

void MultiPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);

} // namespace talvexsynth
