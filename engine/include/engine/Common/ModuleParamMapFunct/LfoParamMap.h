#pragma once
// Parameters of the LFO (kind 8) and the Galaxy modulator (kind 42).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct LfoParameters : ModuleParameters
{
    std::int32_t model = 8;     ///< param 3
    float rateValue = 0.0f;     ///< param 8 as word / 16384
    float freeRate = 0.0419217f; ///< Hz
    std::int32_t division = -8; ///< tempo division
    std::int32_t param9 = 0;
    float shape = 0.01f;        ///< param 10
    float sync = 0.0f;          ///< param 11, the word itself
    float param12 = 0.0f;
    float delayMs = 1.0f;       ///< param 13
    float fadeInMs = 3.5f;      ///< param 14
    float freeRunning = 0.0f;   ///< param 15
    std::int32_t waves[3] = {2, -1, -1}; ///< params 16-18
    std::int32_t period = 1;    ///< samples per cycle of the free rate
};

struct GalaxyParameters : ModuleParameters
{
    std::int32_t waves[3] = {};     ///< params 8-10
    float freeRates[3] = {};        ///< params 11-13, Hz
    std::int32_t divisions[3] = {}; ///< params 11-13, tempo divisions
    float unused[6] = {};           ///< params 14-19
    float angle = 0.0f;             ///< param 20, radians
    std::int32_t sync = 0;          ///< param 21
    std::int32_t freeRunning = 0;   ///< param 22
};

/** Tempo division by sixteenths of x: -8 ... -2, 1 ... 9. */
int LfoDivision(float x);
float LfoFreeRate(int model, float x);
float LfoDelayMs(int model, float x);
float LfoFadeInMs(int model, float x);
float GalaxyFreeRate(float x);

void LfoPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void LfoGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                       KernelGlobals* globals);
void GalaxyPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void GalaxyGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals* globals);

} // namespace talvexsynth
