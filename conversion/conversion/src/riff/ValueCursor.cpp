#include "conversion/riff/ValueCursor.h"

#include <cassert>
#include <cstring>
#include <stdexcept>

namespace Brivant
{
ValueCursor::ValueCursor(const std::uint8_t* begin, const std::uint8_t* end, std::string chunkName)
    : mPosition(begin), mEnd(begin == nullptr || end < begin ? begin : end), mChunkName(std::move(chunkName))
{
}

const std::uint8_t* ValueCursor::Take(std::size_t count)
{
    if (count > GetRemaining())
        throw std::runtime_error("The value chunk " + mChunkName + " ends before its values");
    const std::uint8_t* taken = mPosition;
    mPosition += count;
    return taken;
}

float ValueCursor::ReadFloat()
{
    const std::uint32_t bits = ReadUInt32();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::uint32_t ValueCursor::ReadUInt32()
{
    return LoadUInt32(Take(4));
}

std::uint32_t ValueCursor::LoadUInt32(const std::uint8_t* bytes)
{
    assert(bytes != nullptr);
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
           (std::uint32_t(bytes[3]) << 24);
}

void ValueCursor::StoreUInt32(std::uint8_t* bytes, std::uint32_t value)
{
    assert(bytes != nullptr);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
} // namespace Brivant
