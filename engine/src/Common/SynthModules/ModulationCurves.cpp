/*
 * Defines the two lookup tables behind ConnectionWeight: a seven-point curve bends a connection's
 * amount, then a factor stretches the result to the range of its destination.
 */
#include "ModulationCurves.h"


namespace talvexsynth
{

#define BRIVANT_LOG_CURVE {0.0f, 0.047f, 0.269f, 0.51f, 0.735f, 0.947f, 1.0f}

// The row number is the curve selector, so rows must keep their places. Row 0 only holds the first
// place: ConnectionWeight skips the curve for selector 0.
const float normalizedMappingTableStore[kNumModulationCurves][7] = {
    BRIVANT_LOG_CURVE,                                      // dummyTable
    BRIVANT_LOG_CURVE,                                      // normalizedLogTable
    {0.0f, 0.0833f, 0.125f, 0.25f, 0.33333f, 0.66666f, 1.0f}, // normalizedLfoToOscFreqTalvex
    {0.0f, 0.0637f, 0.2808f, 0.4996f, 0.7243f, 0.9431f, 1.0f}, // normalizedLfoToFilterTalvex
    {0.0f, 0.0833f, 0.27778f, 0.44444f, 0.66667f, 0.9166667f, 1.0f}, // normalizedEnvToOscFreqTalvex
    BRIVANT_LOG_CURVE,                                      // normalizedPitchBendToOscFiltFreq
    BRIVANT_LOG_CURVE, BRIVANT_LOG_CURVE, BRIVANT_LOG_CURVE, BRIVANT_LOG_CURVE, BRIVANT_LOG_CURVE,
    BRIVANT_LOG_CURVE, BRIVANT_LOG_CURVE, BRIVANT_LOG_CURVE, BRIVANT_LOG_CURVE, // normalizedLogTable6-14
    {-1.0f, -0.666f, -0.333f, 0.0f, 0.333f, 0.666f, 1.0f}, // normalizedPosAndNegTable15
};

#undef BRIVANT_LOG_CURVE

// With scale index 3 and no curve, an amount of 8192 weighs 8192 / 16384 x 48 = 24.
const float connAmtScaleStore[kNumConnectionScales] = {1.0f,  7.0f,  9.0f,  48.0f, 72.4f,   100.0f, 108.0f,
                                                      11.9f, 35.99f, 27.1f, 24.0f, 0.34481f, 56.1f};

} // namespace talvexsynth
