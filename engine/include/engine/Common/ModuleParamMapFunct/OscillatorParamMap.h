#pragma once
// Parameters of the oscillator (kind 3).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/** Waveform codes of the oscillator outputs. */
enum OscillatorWave : int
{
    kOscWaveSaw = 0,
    kOscWavePulse = 1,
    kOscWaveSine = 2,
    kOscWaveTriangle = 3,
    kOscWaveExternal = 5
};

struct OscillatorParameters : ModuleParameters
{
    std::int32_t type = 8;           ///< param 3: 0-8
    float octaveSemitones = 0.0f;    ///< param 7: word x 12
    float width = 0.5f;              ///< param 8
    float fineRatio = 1.0f;          ///< param 9
    float coarseRatio = 1.0f;        ///< param 10
    std::int32_t sync = 0;           ///< param 11
    std::int32_t waveCodes[4] = {0, 1, 2, 3}; ///< params 12-15
    std::int32_t syncOutputCode = 1; ///< param 16
    std::int32_t lowFrequency = 0;   ///< param 17
    float param18 = 0.0f;
    float driver = 0.2973f;          ///< driver constant of the type
    float baseFactor = 0.5946f;      ///< 2 x driver x fine x coarse x P(octave)

    void UpdateBaseFactor();
};

/** Coarse tune in semitones from v (type 0 keeps the fraction). */
float OscillatorCoarseSemitones(float v, int type);
/** Pulse width of type 8 from v. */
float OscillatorWidthTalvex(float v);
/** Pulse-width modulation depth from a connection amount. */
float OscillatorPwmDepth(float a);

void OscillatorPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void OscillatorGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                              KernelGlobals* globals);

} // namespace talvexsynth
