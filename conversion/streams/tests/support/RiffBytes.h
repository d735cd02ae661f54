#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

/** A little-endian byte builder for RIFF chunk files, for tests and fuzz seeds. */
namespace Brivant::Testing::RiffBytes
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes Le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

inline Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

/** Four id bytes, a size and the bytes as they are (no pad). */
inline Bytes RawChunk(const char* id, std::uint32_t size, const Bytes& content)
{
    return Concat({Bytes(id, id + 4), Le32(size), content});
}

/** A leaf: id, size, data and a zero pad byte when the size is odd. */
inline Bytes Leaf(const char* id, const Bytes& data)
{
    Bytes chunk = RawChunk(id, static_cast<std::uint32_t>(data.size()), data);
    if (data.size() % 2 != 0)
        chunk.push_back(0);
    return chunk;
}

/** A "RIFF" or "LIST" container of the given form type holding the children back to back. */
inline Bytes Container(const char* kind, const char* form, std::initializer_list<Bytes> children)
{
    const Bytes content = Concat(children);
    return RawChunk(kind, static_cast<std::uint32_t>(4 + content.size()), Concat({Bytes(form, form + 4), content}));
}
} // namespace Brivant::Testing::RiffBytes
