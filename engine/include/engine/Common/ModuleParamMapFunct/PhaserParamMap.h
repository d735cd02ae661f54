#pragma once
// Parameters of the mono phaser (kind 38) and the dual phaser (kind 40).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct AnalogPhaserParameters : ModuleParameters
{
    std::int32_t stageCount = 6; ///< 7: output tap after 1-6 stages
    float feedback = 0.0f;       ///< 8
    float sweepStart = 20.0f;    ///< 9: 1000 f + 20 Hz
    float sweepDepth = 0.0f;     ///< 10
    float rate = 0.001f;         ///< 11: Hz
    float syncDivision = -8.0f;  ///< 11
    std::int32_t param12 = 0;    ///< stored only
    float dryWet = 0.0f;         ///< 13
    std::int32_t shape = 2;      ///< 14: 0 saw, 1 square, 2 sine, 3 triangle
    std::int32_t param15 = 0;    ///< stored only
    std::int32_t param16 = 0;    ///< stored only
    std::int32_t sync = 0;       ///< 17
    float outputGain = 1.0f;     ///< 18
    std::int32_t bypass = 0;     ///< 19: 1 on
};

/** One chain of the dual phaser. */
struct DualPhaserChain
{
    float feedback = 0.0f;
    float sweepStart = 20.0f;
    float sweepDepth = 0.0f;
    std::int32_t shape = 2;
    float rate = 0.001f;
    float syncDivision = -8.0f;
};

struct AnalogDualPhaserParameters : ModuleParameters
{
    float param7 = 0.0f;           ///< stored only
    DualPhaserChain chains[2];     ///< words 8-12 and 13-17
    float param18 = 0.0f;          ///< stored only
    std::int32_t param19 = 0;      ///< stored only
    std::int32_t sync = 0;         ///< 20: both LFOs
    std::int32_t link = 0;         ///< 21, 22: both outputs carry the sum of the chains
    float param23 = 0.0f;          ///< stored only
    float param24 = 0.0f;          ///< stored only
    float dryWet = 0.0f;           ///< 25
    std::int32_t param26 = 0;      ///< stored only
    std::int32_t param27 = 0;      ///< stored only
    float outputGain = 1.0f;       ///< 28
    std::int32_t bypass = 0;       ///< 29: 1 on
};

/** The mono phaser's sTableLfoRateAnalogPhaser at f, in Hz. */
float AnalogPhaserRate(float f);
/** The dual phaser's sTableLfoRateAnalogPhaser at f, in Hz. */
float AnalogDualPhaserRate(float f);

void AnalogPhaserPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void AnalogPhaserGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                ModuleParameters* record, KernelGlobals* globals);
void AnalogDualPhaserPresetChunk(const std::int16_t* block, int length, ModuleParameters* record,
                                 KernelGlobals* globals);
void AnalogDualPhaserGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                    ModuleParameters* record, KernelGlobals* globals);

} // namespace talvexsynth
