#pragma once
// Curves and scales that shape a connection's amount.

#include "../Connections/ConnectionDescriptor.h"

namespace talvexsynth
{

constexpr int kNumModulationCurves = 16;
constexpr int kNumConnectionScales = 13;

/** 16 curves of 7 points, indexed by the connection's curve selector (0 = no curve). */
extern const float normalizedMappingTableStore[kNumModulationCurves][7];

/** 13 scale factors, indexed by the connection's scale index (0 = plain). */
extern const float connAmtScaleStore[kNumConnectionScales];

/**
    Weight of a connection: amount / 16384, shaped by its curve when the selector is not 0, times
    its scale. A scale index outside the table counts as the plain scale 1.
*/
float ConnectionWeight(const ConnectionDescriptor& connection);

/** Scale factor of a connection (1 for an index outside the table). */
float ConnectionScale(const ConnectionDescriptor& connection);

/** Plain amount of a connection: amount / 16384. */
inline float ConnectionAmount(const ConnectionDescriptor& connection)
{
    return float(connection.Amount()) / 16384.0f;
}

} // namespace talvexsynth
