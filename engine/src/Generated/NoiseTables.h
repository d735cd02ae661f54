#pragma once
// The ambient noise module's recordings, as 16-bit samples (read back as sample / 32768).

#include <cstdint>

namespace talvexsynth
{

constexpr int kNoiseTableLength = 88100;
constexpr int kAmbientTableLength = 15938;
constexpr float kNoiseSampleScale = 1.0f / 32768.0f;

extern const std::int16_t gTableNoiseTalvexWhite44100[kNoiseTableLength];
extern const std::int16_t gTableNoiseTalvexPink44100[kNoiseTableLength];
extern const std::int16_t gTableNoiseTalvexAmbient44100[kAmbientTableLength];
extern const std::int16_t gTableNoiseTalvexWhite96000[kNoiseTableLength];
extern const std::int16_t gTableNoiseTalvexPink96000[kNoiseTableLength];
extern const std::int16_t gTableNoiseTalvexAmbient96000[kAmbientTableLength];

} // namespace talvexsynth
