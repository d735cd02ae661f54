#pragma once
// What a voice receives of its program: records, module tables, connections, bend and pressure.

#include "engine/Common/Connections/ModuleManager.h"
#include "engine/Common/Parameters/ProgramParameters.h"

namespace talvexsynth
{

constexpr int kMaxAccumulationBuses = 4;

/** One (left, right) pair of 32-float accumulation buffers per VCA index; nullptr for none. */
using AccumulationPairs = float* [kMaxAccumulationBuses][2];

struct ProgramGlobals
{
    ProgramParameters parameters;
    ModuleManager manager;
    float pitchBend = 0.0f;       ///< -1 ... 1, 0 = centre
    float channelPressure = 0.0f; ///< 0 ... 1
};

} // namespace talvexsynth
