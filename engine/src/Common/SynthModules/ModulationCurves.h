#pragma once
// Curves and scales that shape a connection's amount.

#include "engine/Common/Connections/ConnectionDescriptor.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

constexpr int kNumModulationCurves = 16;
constexpr int kNumConnectionScales = 13;

/** 16 curves of 7 points, indexed by the connection's curve selector (0 = no curve). */
extern const float normalizedMappingTableStore[kNumModulationCurves][7];

/** 13 scale factors, indexed by the connection's scale index (0 = plain). */
extern const float connAmtScaleStore[kNumConnectionScales];

/** Plain amount of a connection: amount / 16384. */
inline float ConnectionAmount(const ConnectionDescriptor& connection)
{
    return float(connection.Amount()) / 16384.0f;
}

/** Scale factor of a connection (1 for an index outside the table). */
inline float ConnectionScale(const ConnectionDescriptor& connection)
{
    const int scale = connection.ScaleIndex();
    return (scale >= 0 && scale < kNumConnectionScales) ? connAmtScaleStore[scale] : 1.0f;
}

/**
    Weight of a connection: amount / 16384, shaped by its curve when the selector is not 0, times
    its scale. A scale index outside the table counts as the plain scale 1.
*/
inline float ConnectionWeight(const ConnectionDescriptor& connection)
{
    float a = ConnectionAmount(connection);
    const int curve = connection.Curve();
    if (curve != 0)
        a = SevenPointCurve(normalizedMappingTableStore[curve], a);
    return a * ConnectionScale(connection);
}

} // namespace talvexsynth
