#pragma once
// Slot, kind and level vocabulary shared by every part of the engine.

#include <cstdint>

namespace talvexsynth
{

/** Level of instantiation of a module slot. */
enum ModuleLevel : int
{
    kLevelVoice = 0,
    kLevelProgram = 1,
    kLevelTop = 2
};

/** Module kinds used by this instrument (6-bit numbers). */
enum ModuleKind : int
{
    kKindAudioIn = 0,
    kKindKeyTrigg = 1,
    kKindKeyboardFollow = 2,
    kKindOscillator = 3,
    kKindFilter = 4,
    kKindEnvelope = 6,
    kKindVca = 7,
    kKindLfo = 8,
    kKindVoiceMixer = 9,
    kKindRingMod = 13,
    kKindBypass = 22,
    kKindChorus = 24,
    kKindDelay = 28,
    kKindReverb = 29,
    kKindDistortion = 32,
    kKindParamEQ = 34,
    kKindAnalogPhaser = 38,
    kKindAnalogDualPhaser = 40,
    kKindSequencer = 41,
    kKindGalaxy = 42,
    kKindAmbientNoise = 44,
    kKindProgramHeader = 45,
    kKindMulti = 46,
    kKindFXMixer = 48,
    kKindEffect = 49,
    kKindConnections = 50,
    kKindFakeSource = 58,
    kKindModulationFader = 59,
    kKindArpeggio = 61,
    kKindFakeDestination = 62
};

constexpr int kNumKinds = 64;
constexpr int kNumSlots = 48;          ///< slots per program, 41-47 unused
constexpr int kNumUsedSlots = 41;      ///< slots 0-40
constexpr int kNumProgramSlots = 32;   ///< voice and program slots 0-31
constexpr int kFirstProgramSlot = 20;
constexpr int kFirstTopSlot = 32;
constexpr int kNumInputCounters = 201;
constexpr int kNumModulePools = 7;
constexpr std::uint8_t kNoPool = 255;

constexpr int kSlotVoiceKeyTrigg = 0;
constexpr int kSlotKeyboardFollow = 1;
constexpr int kSlotEnvelope0 = 6;
constexpr int kSlotProgramHeader = 27;
constexpr int kSlotProgramConnections = 28;
constexpr int kSlotSequencer = 24;
constexpr int kSlotTopKeyTrigg = 32;
constexpr int kSlotTopConnections = 38;
constexpr int kSlotFakeSource = 39;

/** The fixed slot -> (kind, instance, level) table and per-kind tables. */
struct ModulesConf
{
    static constexpr std::uint8_t sModuleKind[kNumSlots] = {
        1, 2, 3, 3, 4, 4, 6, 6, 7, 9, 13, 13, 24, 24, 32, 32, 34, 34, 38, 38,
        1, 1, 1, 8, 41, 42, 44, 45, 50, 59, 59, 62,
        1, 46, 48, 49, 49, 49, 50, 58, 61,
        0, 0, 0, 0, 0, 0, 0};
    static constexpr std::uint8_t sModuleInstanceNum[kNumSlots] = {
        0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
        0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0,
        0, 0, 0, 0, 1, 2, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0};
    static constexpr std::uint8_t sModuleLevel[kNumSlots] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        2, 2, 2, 2, 2, 2, 2, 2, 2,
        0, 0, 0, 0, 0, 0, 0};
    /** Pool index 0-6 by kind, kNoPool for kinds that never get a module object. */
    static constexpr std::uint8_t sModulePoolsId[kNumKinds] = {
        1, 1, 1, 0, 4, 4, 2, 2, 3, 1, 1, 4, 3, 3, 3, 3, 1, 1, 2, 1, 1, 1, 1, 1, 5, 5, 5, 5, 6, 6, 1, 1,
        1, 1, 3, 3, 1, 1, 1, 1, 1, 3, 3, 1, 3, 255, 1, 1, 1, 1, 255, 255, 255, 1, 1, 255, 255, 255, 1, 1,
        1, 255, 255, 1};
    static constexpr std::uint8_t sModuleChunkVersion[kNumKinds] = {
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    /** First index of a slot's ports in the input counter array, -1 without inputs. */
    static constexpr std::int16_t sIndexToInputCountersForModule[kNumSlots] = {
        -1, 0, 1, 7, 13, 17, 21, 30, 39, 46, 51, 57, 63, 69, 75, 79, 83, 95, 107, 113,
        -1, -1, -1, 119, 125, 127, -1, -1, -1, 132, 134, 136,
        -1, 137, 149, 171, 181, 191, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1};
    /** Number of modulation input ports of each slot. */
    static constexpr std::uint8_t sModuleInputCount[kNumSlots] = {
        0, 1, 6, 6, 4, 4, 9, 9, 7, 5, 6, 6, 6, 6, 4, 4, 12, 12, 6, 6,
        0, 0, 0, 6, 2, 5, 0, 0, 0, 2, 2, 1,
        0, 12, 22, 10, 10, 10, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0};
    /** Chunk length in words (header included) of slots 0-31; 0 for the connection slot. */
    static constexpr std::int32_t sParamNumberForId[kNumProgramSlots] = {
        6, 39, 20, 20, 18, 18, 22, 22, 11, 12, 18, 18, 20, 20, 19, 19, 25, 25, 20, 20,
        6, 6, 6, 19, 417, 23, 17, 24, 0, 12, 12, 3};

    /** Slot of (level, kind, instance), or -1 when no slot matches. */
    static int GetModuleId(int level, int kind, int instance);

    /** Normalised level of a slot: 0, 1 or 2 (slots beyond the table count as voice). */
    static int LevelOfSlot(int slot)
    {
        return (slot >= 0 && slot < kNumSlots) ? int(sModuleLevel[slot]) : int(kLevelVoice);
    }
};

/** Four-character kind names used in diagnostic dumps. */
extern const char* const ShortModuleName[kNumKinds];

} // namespace talvexsynth
