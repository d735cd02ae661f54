/*
 * Unpacks a preset chunk into the program header: the table moves chosen words into bit fields of
 * one settings value, then key range, priority and polyphony are set.
 */
#include "engine/Common/ProgramStuff/ProgramHeaderParameters.h"

#include "Common/Parameters/ChunkView.h"

namespace talvexsynth
{

namespace
{
struct Field
{
    int word;
    int shift;
    std::uint32_t mask;
};

const Field kFields[] = {
    {3, 0, 7u},   {5, 3, 1u},   {7, 4, 1u},   {8, 5, 1u},   {9, 6, 1u},   {10, 7, 1u},
    {12, 8, 1u},  {13, 9, 1u},  {15, 10, 7u}, {21, 13, 1u}, {22, 14, 15u}, {23, 18, 15u},
};
} // namespace

void ProgramHeaderParameters::PresetChunk(const std::int16_t* block, int length, ModuleParameters* record,
                                          KernelGlobals*)
{
    auto& p = *static_cast<ProgramHeaderParameters*>(record);
    const ChunkView chunk(block, length);
    for (const Field& field : kFields)
        if (chunk.Has(field.word))
        {
            const std::uint32_t bits = std::uint32_t(chunk.Word(field.word)) & field.mask;
            // Old bits are cleared first. Word 15 holding 5 becomes 5 << 10 = 5120, while a word
            // absent from the chunk leaves its field unchanged.
            p.settings = (p.settings & ~(field.mask << field.shift)) | (bits << field.shift);
        }
    p.SetKeyRange(0, 127);
    p.SetPriority(0);
    if (chunk.Has(17))
        p.SetMaxPolyphony(chunk.Word(17));
}

} // namespace talvexsynth
