#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <vector>

/** The system's zlib, as an independent peer of the streams under test. */
namespace Brivant::Testing::ZlibPeer
{
inline std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& plain, int level = Z_DEFAULT_COMPRESSION)
{
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> packed(length);
    if (compress2(packed.data(), &length, plain.data(), static_cast<uLong>(plain.size()), level) != Z_OK)
        return {};
    packed.resize(length);
    return packed;
}

/** The bytes of one complete zlib stream, or none when it is incomplete or invalid. */
inline std::optional<std::vector<std::uint8_t>> Decompress(const std::vector<std::uint8_t>& packed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::vector<std::uint8_t> plain;
    std::uint8_t buffer[16384];
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK)
    {
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        result = inflate(&stream, Z_NO_FLUSH);
        plain.insert(plain.end(), buffer, buffer + (sizeof(buffer) - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return plain;
}
} // namespace Brivant::Testing::ZlibPeer
