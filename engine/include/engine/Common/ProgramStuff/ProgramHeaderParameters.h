#pragma once
// Parameters of the program header (kind 45): the voice assignment settings of a program.

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/**
    settings: bits 0-2 assignment mode, 3-4 flags, 5 legato, 6-9 flags, 10-12 unison voice count,
    13 flag, 14-17 and 18-21 two 4-bit fields. keys: byte 0 low key, 1 high key, 2 maximum
    polyphony, 3 voice priority (4 bits).
*/
struct ProgramHeaderParameters : ModuleParameters
{
    std::uint32_t settings = 0;
    std::uint32_t keys = 0;

    int AssignMode() const { return int(settings & 7u); }
    bool Legato() const { return (settings >> 5) & 1u; }
    int Unison() const { return int((settings >> 10) & 7u); }
    int LowKey() const { return int(keys & 0xFFu); }
    int HighKey() const { return int((keys >> 8) & 0xFFu); }
    int MaxPolyphony() const { return int((keys >> 16) & 0xFFu); }
    int Priority() const { return int((keys >> 24) & 0xFu); }

    void SetKeyRange(int low, int high)
    {
        keys = (keys & 0xFFFF0000u) | std::uint32_t(low & 0xFF) | (std::uint32_t(high & 0xFF) << 8);
    }
    void SetMaxPolyphony(int m) { keys = (keys & ~(0xFFu << 16)) | (std::uint32_t(m & 0xFF) << 16); }
    void SetPriority(int p) { keys = (keys & ~(0xFFu << 24)) | (std::uint32_t(p & 0xF) << 24); }

    /** Reads the settings from a chunk; key range 0-127 and priority 0, maximum polyphony word 17. */
    static void PresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
};

} // namespace talvexsynth
