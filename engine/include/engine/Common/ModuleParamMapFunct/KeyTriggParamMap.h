#pragma once
// Parameters of the key trigger (kind 1): the manual gate, word 5.

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct KeyTriggParameters : ModuleParameters
{
    float gate = 0.0f; ///< manual gate, word / 16384
};

/** A chunk only resets the gate to 0. */
void KeyTriggPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);

/** Parameter 5 stores value / 16384 as the gate; no display value is written. */
void KeyTriggGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                            KernelGlobals* globals);

} // namespace talvexsynth
