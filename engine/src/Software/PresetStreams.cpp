/*
 * Moves up to eight signed 16-bit words to or from a preset stream as low-byte-first pairs, with
 * one stream call for the group.
 */
#include "engine/Software/PresetStreams.h"

namespace talvexsynth
{

namespace
{
constexpr int kMaxWords = 8;
}

int ReadWords(PresetInputStream& in, std::int16_t* words, int n)
{
    if (n < 0 || n > kMaxWords)
        return -1;
    std::uint8_t bytes[2 * kMaxWords] = {};
    const int status = in.read(bytes, 2 * n);
    // On failure the caller's words stay untouched.
    if (status != 0)
        return status;
    // Bytes 0x34, 0x12 become 0x1234.
    for (int i = 0; i < n; ++i)
        words[i] = std::int16_t(std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return 0;
}

int WriteWords(PresetOutputStream& out, const std::int16_t* words, int n)
{
    // A bad count is refused before anything is written.
    if (n < 0 || n > kMaxWords)
        return -1;
    std::uint8_t bytes[2 * kMaxWords];
    for (int i = 0; i < n; ++i)
    {
        const auto w = std::uint16_t(words[i]);
        bytes[2 * i] = std::uint8_t(w & 0xFF);
        bytes[2 * i + 1] = std::uint8_t(w >> 8);
    }
    return out.write(bytes, 2 * n);
}

} // namespace talvexsynth
