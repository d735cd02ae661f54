#pragma once

#include <cstdint>

namespace Brivant
{
/** A four-character code as a chunk tag: the first character in the most significant byte. */
constexpr int32_t MakeChunkTag(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24)
                                | (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16)
                                | (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8)
                                | static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

/** The magic number that opens every chunk. */
constexpr int32_t kChunkMagic = 0x6163686B;

/** The preset's format version: a key text and an int. */
constexpr int32_t kChunkTagInfo = MakeChunkTag("info");
/** One program's parameters. */
constexpr int32_t kChunkTagProgram = MakeChunkTag("prog");
/** One program's parameter cache, read according to the info chunk's version. */
constexpr int32_t kChunkTagCache = MakeChunkTag("cach");
/** The multi's own settings. */
constexpr int32_t kChunkTagMulti = MakeChunkTag("mult");
/** The multi's parameter cache. */
constexpr int32_t kChunkTagMultiCache = MakeChunkTag("cmul");
/** An empty chunk that closes the sequence: a preset without it was cut short. */
constexpr int32_t kChunkTagEnd = MakeChunkTag("end ");

static_assert(kChunkTagInfo == 0x696E666F && kChunkTagEnd == 0x656E6420, "tags hold their first character on top");
} // namespace Brivant
