/*
 * Hands each received piece of a program's connection list to the program's manager, telling it
 * where the descriptors start and how many there are.
 */
#include "engine/Common/Connections/ConnectionsParameters.h"

#include "engine/Common/ProgramStuff/Program.h"

namespace talvexsynth
{

void ConnectionsParameters::PresetChunk(const std::int16_t* block, int length, ModuleParameters* record,
                                        KernelGlobals*)
{
    auto& p = *static_cast<ConnectionsParameters*>(record);
    if (!p.program || !block || length < 0)
        return;
    const std::uint16_t pieceWord = std::uint16_t(block[1]);
    const bool firstPiece = pieceWord < 256;
    const int firstWord = firstPiece ? 5 : 2;
    // Three words come before the descriptors of a first piece, so a length of 43 there gives (43
    // - 3) / 8 = 5 descriptors.
    const int count = firstPiece ? (length - 3) / 8 : length / 8;
    p.program->Manager().ConnectionsPresetChunk(block, firstWord, count < 0 ? 0 : count, p.descriptors);
    if (pieceWord & 0xFF)
        p.program->UpdateParamInOutCounters();
}

} // namespace talvexsynth
