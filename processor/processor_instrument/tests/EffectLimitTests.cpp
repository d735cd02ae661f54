// States whose effect words lie outside their ranges, for every effect type: the words are held
// to their ranges when the state is loaded, and the output stays where in-range words keep it.

#include "InstrumentRig.h"

#include <processor_mappers/EffectMappers.h>
#include <processor_mappers/FxMappers.h>

#include <engine/Common/Parameters/ModulesConf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace Brivant::Processor::Testing
{
namespace
{
using Patch = std::function<void(int16_t* words, int length)>;

int16_t WordAt(const Bytes& bytes, size_t at)
{
    return int16_t(uint16_t(bytes[at] | (bytes[at + 1] << 8)));
}

void SetWordAt(Bytes& bytes, size_t at, int16_t word)
{
    bytes[at] = uint8_t(uint16_t(word) & 0xFF);
    bytes[at + 1] = uint8_t(uint16_t(word) >> 8);
}

/** Patches the module chunk of kind and instance inside the chunk bodies of a section's stream. */
bool PatchModuleChunk(Bytes& stream, int kind, int instance, const Patch& patch)
{
    bool patched = false;
    for (size_t at = 0; at + 12 <= stream.size();)
    {
        const auto length = size_t(uint32_t(stream[at + 8] | (stream[at + 9] << 8) | (stream[at + 10] << 16)
                                            | (uint32_t(stream[at + 11]) << 24)));
        const size_t body = at + 12;
        const size_t end = std::min(stream.size(), body + length);
        for (size_t c = body; c + 6 <= end;)
        {
            const int w1 = uint16_t(WordAt(stream, c + 2));
            const int w2 = WordAt(stream, c + 4);
            if (w2 < 3 || c + 2 * size_t(w2) > end)
                break;
            if ((w1 >> 8) == kind && (w1 & 0xFF) == instance)
            {
                std::vector<int16_t> words(static_cast<size_t>(w2));
                for (int n = 0; n < w2; ++n)
                    words[size_t(n)] = WordAt(stream, c + 2 * size_t(n));
                patch(words.data(), w2);
                for (int n = 0; n < w2; ++n)
                    SetWordAt(stream, c + 2 * size_t(n), words[size_t(n)]);
                patched = true;
            }
            c += 2 * size_t(w2);
        }
        at = body + length;
    }
    return patched;
}

/** What a case does to the level words: every level to one word, or outputs up and dry/wet down. */
enum class Levels
{
    kAllHigh,  // 32767, just under 2.0
    kAllLow,   // -32768, -2.0
    kOutputsUpDryWetDown, // outputs 1.93, dry/wet -0.80
};

int16_t LevelWordFor(Levels levels, bool output, bool dryWet, int16_t word, bool inRange)
{
    int16_t result = word;
    switch (levels)
    {
        case Levels::kAllHigh: result = 32767; break;
        case Levels::kAllLow: result = -32768; break;
        case Levels::kOutputsUpDryWetDown: result = output ? int16_t(31621) : (dryWet ? int16_t(-13107) : word); break;
    }
    // The same state with every level at the nearest end of its range.
    return inRange ? int16_t(std::clamp(int(result), 0, 16384)) : result;
}

struct EffectCase
{
    const char* name;
    bool global;   // a global effect (slot 35 or 36) or a voice effect line of part 1
    int which;     // effect 0 or 1, or line 0 or 1
    int type;      // global: kind index 1-4; line: type 1-5
};

const EffectCase kCases[] = {
    {"FX1 chorus", true, 0, 1},    {"FX1 delay", true, 0, 2},     {"FX1 reverb", true, 0, 3},
    {"FX1 phaser", true, 0, 4},    {"FX2 chorus", true, 1, 1},    {"FX2 delay", true, 1, 2},
    {"FX2 reverb", true, 1, 3},    {"FX2 phaser", true, 1, 4},    {"line 1 chorus", false, 0, 1},
    {"line 1 distortion", false, 0, 2}, {"line 1 EQ", false, 0, 3}, {"line 1 phaser", false, 0, 4},
    {"line 1 ring mod", false, 0, 5}, {"line 2 chorus", false, 1, 1}, {"line 2 distortion", false, 1, 2},
    {"line 2 EQ", false, 1, 3},    {"line 2 phaser", false, 1, 4}, {"line 2 ring mod", false, 1, 5},
};

constexpr int kLineModuleKinds[6] = {0, talvexsynth::kKindChorus, talvexsynth::kKindDistortion,
                                     talvexsynth::kKindParamEQ, talvexsynth::kKindAnalogPhaser,
                                     talvexsynth::kKindRingMod};
constexpr int kGlobalBodyKinds[5] = {talvexsynth::kKindBypass, talvexsynth::kKindChorus, talvexsynth::kKindDelay,
                                     talvexsynth::kKindReverb, talvexsynth::kKindAnalogDualPhaser};

/** The sections of the state of a rig with the case's effect selected. */
BlobSections SelectedEffect(ProcessorRig& rig, const EffectCase& c)
{
    if (c.global)
        rig.processor->SetParameter(c.which == 0 ? 980 : 995, float(c.type) / 4.0f);
    else
        rig.processor->SetParameter(c.which == 0 ? 249 : 344, float(c.type) / 5.0f);
    rig.Process();
    return SplitBlob(StateOf(rig.processor->GetFilter()));
}

/** That state with the effect's level words set as levels says (held in range when asked). */
Bytes StateWithLevels(BlobSections sections, const EffectCase& c, Levels levels, bool inRange = false)
{
    bool patched = false;
    if (c.global)
    {
        int count = 0;
        const FxParameter* rows = FxBodyParameters(kGlobalBodyKinds[c.type], count);
        patched = PatchModuleChunk(sections.streams[0], talvexsynth::kKindEffect, c.which, [&](int16_t* w, int n) {
            for (int i = 0; i < count; ++i)
                if (rows[i].kind == FxParameter::kLevel || rows[i].kind == FxParameter::kLevelTwice)
                    for (int p : {rows[i].parameter, rows[i].second})
                        if (p >= 0 && FxChunkWord(p) < n)
                            w[FxChunkWord(p)] = LevelWordFor(levels, rows[i].local == 199, rows[i].local == 189,
                                                             w[FxChunkWord(p)], inRange);
        });
    }
    else
    {
        int count = 0;
        const int kind = kLineModuleKinds[c.type];
        const EffectParameter* rows = EffectModuleParameters(kind, count);
        // Section 2 holds program 1, part 1.
        patched = PatchModuleChunk(sections.streams[2], kind, c.which, [&](int16_t* w, int n) {
            for (int i = 0; i < count; ++i)
                if (rows[i].kind == EffectParameter::kLevel && rows[i].word < n)
                    w[rows[i].word] =
                        LevelWordFor(levels, rows[i].local == 69, rows[i].local == 48, w[rows[i].word], inRange);
        });
    }
    EXPECT_TRUE(patched) << c.name;
    return JoinBlob(sections);
}

/**
    Four held notes for a quarter of a second, then their release for a tenth. Loading the state
    releases every voice and starts the global effects afresh, so one rig plays state after state.
*/
Sound Play(ProcessorRig& rig, const Bytes& state)
{
    rig.processor->SetState(state.data(), state.size());
    return PlayChord(rig, {48, 55, 60, 64}, 30, 22, 512);
}

TEST(EffectLimits, OutOfRangeLevelsFromAStateSoundAsTheNearestInRangeLevels)
{
    for (const EffectCase& c : kCases)
    {
        ProcessorRig rig;
        const BlobSections selected = SelectedEffect(rig, c);
        for (Levels levels : {Levels::kAllHigh, Levels::kAllLow, Levels::kOutputsUpDryWetDown})
        {
            const Sound sound = Play(rig, StateWithLevels(selected, c, levels));
            const Sound nearest = Play(rig, StateWithLevels(selected, c, levels, true));
            EXPECT_EQ(sound.nonFinite, 0) << c.name << " levels " << int(levels);
            // Within 12 dB, and a margin for near silence: the oscillators start at phases taken
            // from the host clock, so two plays of one state differ, and a loaded machine has been
            // seen to put one play past 6 dB. Unlimited, these states are 40 dB and more above.
            EXPECT_LE(sound.peak, 4.0f * nearest.peak + 0.5f) << c.name << " levels " << int(levels);
            EXPECT_LE(sound.rms, 4.0 * nearest.rms + 0.1) << c.name << " levels " << int(levels);
        }
    }
}

TEST(EffectLimits, LoadedLevelsReadBackWithinTheirRange)
{
    for (const EffectCase& c : kCases)
    {
        ProcessorRig rig;
        const BlobSections selected = SelectedEffect(rig, c);
        for (Levels levels : {Levels::kAllHigh, Levels::kAllLow})
        {
            const Bytes state = StateWithLevels(selected, c, levels);
            rig.processor->SetState(state.data(), state.size());
            // The generic parameters of the effect: dry/wet, the values and the output.
            const uint32_t first = c.global ? 189 + 11 * uint32_t(c.which) : 48 + 22 * uint32_t(c.which);
            const uint32_t last = first + (c.global ? 10 : 21);
            for (uint32_t index = first; index <= last; ++index)
            {
                float value = 0.0f;
                ASSERT_TRUE(rig.processor->GetParameter(index, value));
                EXPECT_LE(value, 1.0f) << c.name << " " << index << " levels " << int(levels);
                EXPECT_GE(value, 0.0f) << c.name << " " << index << " levels " << int(levels);
            }
        }
    }
}

TEST(EffectLimits, HostLevelsOutsideTheirRangeAreLimited)
{
    for (uint32_t output : {69u, 91u, 199u, 210u})
        for (float value : {2.0f, -1.0f})
        {
            ProcessorRig rig;
            rig.processor->SetParameter(output == 69 ? 249 : output == 91 ? 344 : output == 199 ? 980 : 995, 0.4f);
            rig.processor->SetParameter(output, value);
            float read = 0.0f;
            ASSERT_TRUE(rig.processor->GetParameter(output, read));
            EXPECT_EQ(read, value > 1.0f ? 1.0f : 0.0f) << output;
        }
}
} // namespace
} // namespace Brivant::Processor::Testing
