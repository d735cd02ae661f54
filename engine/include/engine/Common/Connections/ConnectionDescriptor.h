#pragma once
// One modulation connection: source slot and port into destination slot and port.

#include <cstdint>

namespace talvexsynth
{

/**
    Two 32-bit words. First word: bits 0-1 destination level, bit 2 carried flag, bits 3-9 source
    slot, bits 10-13 source output, bits 14-16 carried flags, bits 17-23 destination slot,
    bits 24-27 destination input, bits 28-31 tag. Second word: bits 0-15 amount (0x4000 = 1.0),
    bits 16-19 curve selector, bits 20-31 signed scale index.
*/
struct ConnectionDescriptor
{
    std::uint32_t word0 = 0;
    std::uint32_t word1 = 0;

    static constexpr int kSerialWords = 8;

    int DestinationLevel() const { return int(word0 & 3u); }
    int SourceSlot() const { return int((word0 >> 3) & 127u); }
    int SourceOutput() const { return int((word0 >> 10) & 15u); }
    int Flags() const { return int((word0 >> 14) & 7u); }
    int DestinationSlot() const { return int((word0 >> 17) & 127u); }
    int DestinationInput() const { return int((word0 >> 24) & 15u); }
    int Tag() const { return int((word0 >> 28) & 15u); }
    std::int16_t Amount() const { return std::int16_t(word1 & 0xFFFFu); }
    int Curve() const { return int((word1 >> 16) & 15u); }
    int ScaleIndex() const { return int(std::int32_t(word1) >> 20); }
    std::uint16_t Offset() const { return std::uint16_t(word1 >> 16); }

    void SetAmount(std::int16_t amount) { word1 = (word1 & 0xFFFF0000u) | std::uint16_t(amount); }
    void SetOffset(std::uint16_t offset) { word1 = (word1 & 0xFFFFu) | (std::uint32_t(offset) << 16); }
    void SetFlags(int flags) { word0 = (word0 & ~(7u << 14)) | ((std::uint32_t(flags) & 7u) << 14); }

    /** Rewrites the destination level bits from the destination slot's level. */
    void NormaliseLevel();

    /** Sort key: level, destination slot, destination input and tag. */
    std::uint32_t Key() const
    {
        return (std::uint32_t(DestinationLevel()) << 24) | (std::uint32_t(DestinationSlot()) << 16)
               | (std::uint32_t(DestinationInput()) << 8) | std::uint32_t(Tag());
    }

    /** Builds a descriptor from its fields; the level comes from the destination slot. */
    static ConnectionDescriptor Make(int sourceSlot, int sourceOutput, int tag, int destinationSlot,
                                     int destinationInput, std::int16_t amount, std::uint16_t offset, int flags);

    /** Writes the eight-word serial form at words[at]. */
    void Serialize(std::int16_t* words, int at) const;

    /**
        Reads the eight-word serial form at words[at]. Returns 1 when both slots resolve and the
        destination input is a port of the destination slot, else 0.
    */
    int Deserialize(const std::int16_t* words, int at);

    bool operator==(const ConnectionDescriptor& other) const
    {
        return word0 == other.word0 && word1 == other.word1;
    }
};

} // namespace talvexsynth
