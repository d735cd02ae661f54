/*
 * Unpacks sequencer settings: a few globals, several of them packed as bits into one field, then a
 * run of words for each track with times, step flags and step values. The chunk reader stores the
 * globals first, because it then asks the record for its track count to decide which tracks to
 * fill. A parameter change takes the same store functions, but flags are judged differently and
 * parameters 7 and 8 are ignored.
 */
#include "engine/Common/ModuleParamMapFunct/SequencerParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"
#include "engine/Common/ModuleParamMapFunct/KeyboardFollowParamMap.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
struct BitField
{
    int parameter;
    int shift;
    std::uint32_t mask;
};

// The fields adjoin without overlap, from bit 0 for parameter 7 up to bit 17; word 8 of a chunk
// goes to bits 18 and 19. Masks are written unshifted.
const BitField kBitFields[] = {{7, 0, 1u},   {11, 1, 31u}, {12, 6, 31u},  {14, 11, 15u},
                               {15, 15, 1u}, {16, 16, 1u}, {17, 17, 1u}};

const BitField* FieldOf(int parameter)
{
    for (const BitField& field : kBitFields)
        if (field.parameter == parameter)
            return &field;
    return nullptr;
}

// step must be 0 to 31, or the shift is undefined. The callers ensure it by giving each flag set
// 32 offsets: 5 to 36, 37 to 68 and 69 to 100.
void SetFlag(std::uint32_t& flags, int step, bool on)
{
    flags = on ? (flags | (1u << step)) : (flags & ~(1u << step));
}

/** Stores track word offset (0-132) of a track; flags from a chunk are set by a non-zero word. */
void StoreTrackWord(SequencerTrack& track, int offset, std::int16_t word, bool fromChunk, float& display, int& unit)
{
    const float v = FixedToFloat(word);
    // A parameter change looks at the lowest bit only: word 2 sets the flag from a chunk but
    // clears it from a change.
    const bool flag = fromChunk ? word != 0 : (word & 1) != 0;
    if (offset == 0)
        track.range = float(word);
    else if (offset == 1 || offset == 2 || offset == 4)
    {
        float& time = offset == 1 ? track.glideMs : (offset == 2 ? track.attackMs : track.decayMs);
        time = SequencerTimeMs(v);
        display = time;
        unit = 5;
    }
    else if (offset == 3)
    {
        track.amount = v;
        display = v;
        unit = 4;
    }
    else if (offset < 37)
        SetFlag(track.envelopeFlags, offset - 5, flag);
    else if (offset < 69)
        SetFlag(track.glideFlags, offset - 37, flag);
    else if (offset < 101)
        SetFlag(track.triggerFlags, offset - 69, flag);
    else if (offset < kSequencerTrackWords)
        track.values[offset - 101] = 2.0f * v - 1.0f;
}

void StoreGlobal(SequencerParameters& p, int parameter, std::int16_t word, float& display, int& unit)
{
    const float v = FixedToFloat(word);
    if (const BitField* field = FieldOf(parameter))
        p.SetBits(field->shift, field->mask, std::uint32_t(word));
    else if (parameter == 9)
    {
        // The floor keeps the tempo above zero; v = 0.5 gives 120.
        p.tempo = std::fmax(240.0f * v, 0.001f);
        display = p.tempo;
        unit = 2;
    }
    else if (parameter == 10)
        p.rate = float(word) * 0.25f;
    else if (parameter == 13)
    {
        // Held to 0.98, so a full-scale word shows 98.
        p.swing = std::fmin(v, 0.98f);
        display = p.swing * 100.0f;
        unit = 9;
    }
}
} // namespace

float SequencerTimeMs(float v)
{
    return std::fmax(StandardSlopeTimeMs(v), 0.001f);
}

void SequencerPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<SequencerParameters*>(record);
    const ChunkView chunk(block, length);
    float display = 0.0f;
    int unit = 0;
    for (int n = 7; n <= 17; ++n)
        if (chunk.Has(n) && n != 8)
            StoreGlobal(p, n, chunk.Word(n), display, unit);
    // Clamped to what the two-bit mask can hold: -5 becomes 0 and 9 becomes 3.
    if (chunk.Has(8))
        p.SetBits(18, 3u, std::uint32_t(chunk.Word(8) < 0 ? 0 : (chunk.Word(8) > 3 ? 3 : chunk.Word(8))));
    if (chunk.Has(9))
        p.tempo = 240.0f * chunk.Fixed(9);
    for (int t = 0; t < kSequencerTracks; ++t)
    {
        SequencerTrack& track = p.tracks[t];
        // Set before the skip, so tracks beyond the count are marked inactive while their other
        // fields keep their old contents.
        track.active = t < p.TrackCount() ? 1 : 0;
        if (!track.active)
            continue;
        const int base = kSequencerFirstTrackWord + kSequencerTrackWords * t;
        for (int offset = 0; offset < kSequencerTrackWords; ++offset)
            if (chunk.Has(base + offset))
                StoreTrackWord(track, offset, chunk.Word(base + offset), true, display, unit);
    }
}

void SequencerGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                             KernelGlobals*)
{
    auto& p = *static_cast<SequencerParameters*>(record);
    if (parameter == 7 || parameter == 8)
        return;
    // Stands for parameters whose branch sets no unit of its own, such as the step flags.
    unit = 11;
    if (parameter < kSequencerFirstTrackWord)
    {
        StoreGlobal(p, parameter, value, display, unit);
        return;
    }
    // Splits the number into track and word: with 133 words to a track, 135 past the first track
    // word is track 1, offset 2, its attack time.
    const int offset = parameter - kSequencerFirstTrackWord;
    const int track = offset / kSequencerTrackWords;
    if (track < kSequencerTracks)
        StoreTrackWord(p.tracks[track], offset % kSequencerTrackWords, value, false, display, unit);
}

} // namespace talvexsynth
