/*
 * Packs one connection into two 32-bit words and converts it to and from eight 16-bit words. The
 * serial form names both endpoints by level, kind and instance instead of slot number, so
 * Deserialize has to look the slots up again and can fail. Make and NormaliseLevel derive the
 * level bits from the destination slot, whereas Deserialize takes them from the serial words.
 */
#include "engine/Common/Connections/ConnectionDescriptor.h"

#include "engine/Common/Parameters/ModulesConf.h"

namespace talvexsynth
{

namespace
{
int HighByte(std::int16_t word)
{
    return (std::uint16_t(word) >> 8) & 0xFF;
}
int LowByte(std::int16_t word)
{
    return std::uint16_t(word) & 0xFF;
}
std::int16_t Word(int high, int low)
{
    return std::int16_t(std::uint16_t(((high & 0xFF) << 8) | (low & 0xFF)));
}
} // namespace

void ConnectionDescriptor::NormaliseLevel()
{
    word0 = (word0 & ~3u) | (std::uint32_t(ModulesConf::LevelOfSlot(DestinationSlot())) & 3u);
}

ConnectionDescriptor ConnectionDescriptor::Make(int sourceSlot, int sourceOutput, int tag, int destinationSlot,
                                                int destinationInput, std::int16_t amount, std::uint16_t offset,
                                                int flags)
{
    ConnectionDescriptor d;
    d.word0 = (std::uint32_t(sourceSlot & 127) << 3) | (std::uint32_t(sourceOutput & 15) << 10)
              | (std::uint32_t(flags & 7) << 14) | (std::uint32_t(destinationSlot & 127) << 17)
              | (std::uint32_t(destinationInput & 15) << 24) | (std::uint32_t(tag & 15) << 28);
    d.NormaliseLevel();
    // The cast to unsigned keeps a negative amount out of the offset half: amount -1 with offset 2
    // gives 0x0002FFFF.
    d.word1 = std::uint16_t(amount) | (std::uint32_t(offset) << 16);
    return d;
}

void ConnectionDescriptor::Serialize(std::int16_t* words, int at) const
{
    // A slot number outside the tables is written as slot 0, which keeps the lookups below in
    // range.
    const int src = SourceSlot() < kNumSlots ? SourceSlot() : 0;
    const int dst = DestinationSlot() < kNumSlots ? DestinationSlot() : 0;
    std::int16_t* w = words + at;
    w[0] = Word(ModulesConf::sModuleLevel[src], int((word0 >> 2) & 1u));
    w[1] = Word(ModulesConf::sModuleInstanceNum[src], ModulesConf::sModuleKind[src]);
    w[2] = Word(DestinationLevel(), SourceOutput());
    w[3] = Word(ModulesConf::sModuleLevel[dst], Flags());
    w[4] = Word(ModulesConf::sModuleInstanceNum[dst], ModulesConf::sModuleKind[dst]);
    w[5] = Word(Tag(), DestinationInput());
    w[6] = Amount();
    w[7] = std::int16_t(Offset());
}

int ConnectionDescriptor::Deserialize(const std::int16_t* words, int at)
{
    const std::int16_t* w = words + at;
    const int src = ModulesConf::GetModuleId(HighByte(w[0]), LowByte(w[1]), HighByte(w[1]));
    const int dst = ModulesConf::GetModuleId(HighByte(w[3]), LowByte(w[4]), HighByte(w[4]));
    const int input = w[5] & 15;
    word0 = (std::uint32_t(HighByte(w[2]) & 3)) | (std::uint32_t(w[0] & 1) << 2)
            | (std::uint32_t(src < 0 ? 0 : src) << 3) | (std::uint32_t(w[2] & 15) << 10)
            | (std::uint32_t(w[3] & 7) << 14) | (std::uint32_t(dst < 0 ? 0 : dst) << 17)
            | (std::uint32_t(input) << 24) | (std::uint32_t(HighByte(w[5]) & 15) << 28);
    word1 = std::uint16_t(w[6]) | (std::uint32_t(std::uint16_t(w[7])) << 16);
    // An unknown endpoint was packed as slot 0 above, so the fields are usable only when 1 is
    // returned. Leaving here also keeps a negative dst from indexing the input table.
    if (src < 0 || dst < 0)
        return 0;
    return input < ModulesConf::sModuleInputCount[dst] ? 1 : 0;
}

} // namespace talvexsynth
