#pragma once
// Parameters of the distortion (kind 32).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct DistortionParameters : ModuleParameters
{
    float feedback = 0.0f;       ///< 7: sTableFeedBackDistortion
    float drive = 1.0f;          ///< 8: mapped by the type
    float driveFraction = 0.0f;  ///< 8: the word / 16384, kept to re-derive the drive when the type changes
    std::int32_t type = 0;       ///< 9: 0-7
    float param10 = 0.0f;        ///< stored only
    float feedbackFrac = 0.0f;   ///< 11: feedback smoothing coefficient k
    std::int32_t quality = 0;    ///< 12: 0 plain, else 4x oversampled (type 0) or other scaling (type 3)
    std::int32_t param13 = 0;    ///< stored only
    float dryWet = 0.0f;         ///< 14
    float offset = 0.001f;       ///< 15: input offset
    float wetScale = 0.3f;       ///< 16: replaced by the type's constant for types 0-5
    float outputGain = 1.0f;     ///< 17
    std::int32_t bypass = 0;     ///< 18
};

/** Drive of a type at fraction f (ParamToMappedDistortionDrive). */
float ParamToMappedDistortionDrive(int type, float f);

void DistortionPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void DistortionGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                              KernelGlobals* globals);

} // namespace talvexsynth
