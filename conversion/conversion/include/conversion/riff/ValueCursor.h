#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Brivant
{
/**
    The read position in the values of one value chunk. Every read is checked against the chunk's
    data: a value that would run past its end throws std::runtime_error and nothing is read.
*/
class ValueCursor
{
public:
    /** The bytes from begin to end of the chunk named chunkName (for the error text). */
    ValueCursor(const std::uint8_t* begin, const std::uint8_t* end, std::string chunkName);

    /** The next count bytes, the cursor moved past them. */
    const std::uint8_t* Take(std::size_t count);
    /** A little-endian IEEE 754 single-precision value. */
    float ReadFloat();
    /** A little-endian unsigned 32-bit value. */
    std::uint32_t ReadUInt32();
    /** Bytes left after the cursor. */
    std::size_t GetRemaining() const { return static_cast<std::size_t>(mEnd - mPosition); }

    /** The little-endian unsigned 32-bit value at bytes. */
    static std::uint32_t LoadUInt32(const std::uint8_t* bytes);
    /** Writes value little-endian to bytes. */
    static void StoreUInt32(std::uint8_t* bytes, std::uint32_t value);

private:
    const std::uint8_t* mPosition;
    const std::uint8_t* mEnd;
    std::string mChunkName;
};
} // namespace Brivant
