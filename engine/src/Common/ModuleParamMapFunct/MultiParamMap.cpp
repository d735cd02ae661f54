/*
 * Reads one entry per program from a multi preset block, starting at the word given by
 * MultiEntryBase. Seven small settings are merged into the bits of packed, while the key range and
 * gain get fields of their own.
 */
#include "engine/Common/ModuleParamMapFunct/MultiParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

void ProgramMultiParameters::SetFromChunk(const ChunkView& chunk, int base)
{
    // Field (bit position, width) <- chunk word base + offset.
    struct Field
    {
        int offset;
        int shift;
        std::uint32_t mask;
    };
    // Rows follow bit order, not word order: the word at offset 1 fills bits 8 to 11. Together the
    // fields cover bits 0 to 28 without overlapping.
    static const Field kFields[] = {{0, 0, 0x1}, {2, 1, 0x3}, {3, 3, 0x1F}, {1, 8, 0xF},
                                    {7, 12, 0xFF}, {6, 20, 0x1}, {5, 21, 0xFF}};
    for (const Field& field : kFields)
        if (chunk.Has(base + field.offset))
        {
            // Masking keeps a large or negative word from spilling into neighbouring fields: 33 in
            // the five-bit field becomes 1.
            const std::uint32_t value = std::uint32_t(std::uint16_t(chunk.Word(base + field.offset))) & field.mask;
            // The field's old bits are cleared before the new ones go in; an absent word leaves
            // them as they were.
            packed = (packed & ~(field.mask << field.shift)) | (value << field.shift);
        }
    chunk.Read(base + 8, lowKey, [](std::int16_t w) { return std::uint8_t(w & 0xFF); });
    chunk.Read(base + 9, highKey, [](std::int16_t w) { return std::uint8_t(w & 0xFF); });
    chunk.Read(base + 4, gain, FixedToFloat);
}

void MultiPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<MultiParameters*>(record);
    const ChunkView chunk(block, length);
    for (int k = 0; k < kMultiPrograms; ++k)
        p.programs[k].SetFromChunk(chunk, MultiEntryBase(k));
}

} // namespace talvexsynth
