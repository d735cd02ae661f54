/*
 * Maps preset words and live changes to distortion parameters, some of which depend on the
 * distortion type. The drive curve is picked by type, and types 0 to 5 also force the wet scale.
 * The record therefore keeps the raw drive fraction beside the mapped drive, so that the drive can
 * be worked out again when the type changes. On load, the type has to be stored before drive and
 * wet scale are derived.
 */
#include "engine/Common/ModuleParamMapFunct/DistortionParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const float sTableFeedBackDistortion[11] = {0.0f, 0.003f, 0.01f, 0.05f, 0.1f, 0.2f, 0.25f, 0.5f, 0.8f, 0.9f, 1.0f};
// Same as sTableFeedBackDistortion except for the last entry, 5.0 instead of 1.0.
const float sTableFeedBackFracDistortion[11] = {0.0f,  0.003f, 0.01f, 0.05f, 0.1f, 0.2f,
                                                0.25f, 0.5f,   0.8f,  0.9f,  5.0f};
// Follows sTableFeedBackDistortion but starts at 0.001, so no entry is zero.
const float sTableDCOffsetDistortion[11] = {0.001f, 0.003f, 0.01f, 0.05f, 0.1f, 0.2f,
                                            0.25f,  0.5f,   0.8f,  0.9f,  1.0f};
const float sTableDriveFunct0Distortion[11] = {1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.6f, 3.0f, 3.7f, 4.9f, 5.0f, 6.0f};
const float sTableDriveFunct2Distortion[11] = {1.0f, 1.01f, 1.1f, 1.25f, 1.3f, 1.5f, 1.75f, 2.0f, 3.0f, 5.0f, 10.0f};

/** Wet scale of types 0-5; other types keep the word's fraction. */
bool TypeWetScale(int type, float& scale)
{
    // Returning false leaves scale untouched, so a caller can keep or store a value of its own.
    switch (type)
    {
        case 0: scale = 0.3f; return true;
        case 1: scale = 0.000001f; return true;
        case 2:
        case 3:
        case 4:
        case 5: scale = 1.0f; return true;
        default: return false;
    }
}

float Feedback(float f)
{
    return TableLookup(sTableFeedBackDistortion, f);
}

float FeedbackFrac(float f)
{
    return TableLookup(sTableFeedBackFracDistortion, f);
}

float Offset(float f)
{
    return TableLookup(sTableDCOffsetDistortion, f);
}

// Maps the stored fraction again through the new type's curve. With a fraction of 0.5, type 3
// gives a drive of about 4.62, type 4 gives 1, and going back to 3 gives 4.62 again. For a type
// outside 0 to 5 the wet scale stays as it was.
void SetType(DistortionParameters& p, int type)
{
    p.type = type;
    TypeWetScale(type, p.wetScale);
    p.drive = ParamToMappedDistortionDrive(type, p.driveFraction);
}
} // namespace

float ParamToMappedDistortionDrive(int type, float f)
{
    switch (type)
    {
        case 0: return TableLookup(sTableDriveFunct0Distortion, f);
        case 2: return TableLookup(sTableDriveFunct2Distortion, f);
        case 3: return float(6.359997 * double(f) + 1.44);
        case 4:
        case 5: return 1.0f; // their drive tables hold 1 at every breakpoint
        // Type 1 lands here too, with the fraction itself as its drive.
        default: return f;
    }
}

void DistortionPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<DistortionParameters*>(record);
    const ChunkView chunk(block, length);
    auto integer = [](std::int16_t w) { return std::int32_t(w); };
    chunk.Read(7, p.feedback, [](std::int16_t w) { return Feedback(FixedToFloat(w)); });
    chunk.Read(9, p.type, integer);
    chunk.Read(8, p.driveFraction, FixedToFloat);
    // Comes after words 8 and 9, since it needs both the fraction and the type.
    p.drive = ParamToMappedDistortionDrive(p.type, p.driveFraction);
    chunk.Read(10, p.param10, FixedToFloat);
    chunk.Read(11, p.feedbackFrac, [](std::int16_t w) { return FeedbackFrac(FixedToFloat(w)); });
    chunk.Read(12, p.quality, integer);
    chunk.Read(13, p.param13, integer);
    chunk.Read(14, p.dryWet, FixedToFloat);
    chunk.Read(15, p.offset, [](std::int16_t w) { return Offset(FixedToFloat(w)); });
    chunk.Read(16, p.wetScale, FixedToFloat);
    // Runs after word 16 so that types 0 to 5 override it; for other types the word's fraction
    // stands.
    TypeWetScale(p.type, p.wetScale);
    chunk.Read(17, p.outputGain, [](std::int16_t w) { return LevelCurveGain(FixedToFloat(w)); });
    chunk.Read(18, p.bypass, integer);
}

void DistortionGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                              KernelGlobals*)
{
    auto& p = *static_cast<DistortionParameters*>(record);
    const float f = FixedToFloat(value);
    switch (parameter)
    {
        case 7: p.feedback = Feedback(f); display = p.feedback; unit = 4; break;
        case 8:
            p.driveFraction = f;
            p.drive = ParamToMappedDistortionDrive(p.type, f);
            display = p.drive;
            unit = 4;
            break;
        case 9: SetType(p, value); display = float(value); unit = 7; break;
        case 10: p.param10 = f; display = f; unit = 4; break;
        case 11: p.feedbackFrac = FeedbackFrac(f); display = p.feedbackFrac; unit = 4; break;
        case 12: p.quality = value; display = float(value); unit = 7; break;
        case 13: p.param13 = value; display = float(value); unit = 8; break;
        // Stored as a fraction but shown as a percentage: 0.25 is displayed as 25.
        case 14: p.dryWet = f; display = 100.0f * f; unit = 9; break;
        case 15: p.offset = Offset(f); display = p.offset; unit = 4; break;
        case 16:
            // For types 0 to 5 the incoming value has no effect and the fixed scale is displayed,
            // such as 0.3 for type 0.
            if (!TypeWetScale(p.type, p.wetScale))
                p.wetScale = f;
            display = p.wetScale;
            unit = 4;
            break;
        case 17: p.outputGain = LevelCurveGain(f); display = LevelCurveDb(f); unit = 0; break;
        case 18: p.bypass = value; display = float(value); unit = 8; break;
        default: break;
    }
}

} // namespace talvexsynth
