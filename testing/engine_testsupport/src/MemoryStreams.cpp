/*
 * Keeps program streams in byte vectors: the input stream moves a position through its bytes, the
 * output stream appends, and two helpers convert whole vectors. Words are stored low byte first
 * throughout.
 */
#include "engine_testsupport/MemoryStreams.h"

#include <algorithm>
#include <cstring>

namespace talvexsynth::testing
{

// With fewer than two bytes left, the value is 0, a single leftover byte is dropped and the status
// is still 0, so only isExhausted reveals the end.
int MemoryInputStream::readSInt16(std::int16_t& value)
{
    value = 0;
    if (mBytes.size() - std::min(mPosition, mBytes.size()) < 2)
    {
        mPosition = mBytes.size();
        return 0;
    }
    value = std::int16_t(std::uint16_t(mBytes[mPosition] | (mBytes[mPosition + 1] << 8)));
    mPosition += 2;
    return 0;
}

// Reads everything or nothing: a request beyond the end copies no bytes, moves to the end and
// returns -1.
int MemoryInputStream::read(void* destination, int bytes)
{
    if (bytes < 0 || mBytes.size() - std::min(mPosition, mBytes.size()) < std::size_t(bytes))
    {
        mPosition = mBytes.size();
        return -1;
    }
    std::memcpy(destination, mBytes.data() + mPosition, std::size_t(bytes));
    mPosition += std::size_t(bytes);
    return 0;
}

void MemoryInputStream::skipNextBytes(int bytes)
{
    if (bytes > 0)
        mPosition = std::min(mBytes.size(), mPosition + std::size_t(bytes));
}

int MemoryOutputStream::writeSInt16(std::int16_t value)
{
    const auto w = std::uint16_t(value);
    const std::uint8_t pair[2] = {std::uint8_t(w & 0xFF), std::uint8_t(w >> 8)};
    return write(pair, 2);
}

// A write that would pass failAfter adds nothing. With failAfter at 3, the first word fits and the
// second fails, leaving 2 bytes.
int MemoryOutputStream::write(const void* source, int count)
{
    if (count < 0 || bytes.size() + std::size_t(count) > failAfter)
        return -1;
    const auto* b = static_cast<const std::uint8_t*>(source);
    bytes.insert(bytes.end(), b, b + count);
    return 0;
}

std::vector<std::uint8_t> BytesOf(const std::vector<std::int16_t>& words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::int16_t word : words)
    {
        bytes.push_back(std::uint8_t(std::uint16_t(word) & 0xFF));
        bytes.push_back(std::uint8_t(std::uint16_t(word) >> 8));
    }
    return bytes;
}

std::vector<std::int16_t> WordsOfBytes(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> words;
    // An odd last byte is ignored: 5 bytes give 2 words.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(std::int16_t(std::uint16_t(bytes[i] | (bytes[i + 1] << 8))));
    return words;
}

} // namespace talvexsynth::testing
