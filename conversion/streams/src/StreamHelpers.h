#pragma once

#include <streams/IBStream.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <optional>

namespace Brivant::Detail
{
/**
    The absolute position that an IBStream seek asks for, or none when the mode is not allowed
    (from the end needs `allowFromEnd` and a known length), or the position would fall before 0.
*/
inline std::optional<Steinberg::int64> SeekTarget(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64 current,
                                                  Steinberg::int64 totalLength, bool allowFromEnd)
{
    Steinberg::int64 base = 0;
    switch (mode)
    {
    case Steinberg::IBStream::kIBSeekSet:
        break;
    case Steinberg::IBStream::kIBSeekCur:
        base = current;
        break;
    case Steinberg::IBStream::kIBSeekEnd:
        if (!allowFromEnd || totalLength < 0)
            return std::nullopt;
        base = totalLength;
        break;
    default:
        return std::nullopt;
    }

    if ((pos > 0 && base > INT64_MAX - pos) || base + pos < 0)
        return std::nullopt;
    return base + pos;
}
/** A refused transfer: no byte moved. */
inline Steinberg::tresult Refuse(Steinberg::int32* count)
{
    if (count != nullptr)
        *count = 0;
    return Steinberg::kResultFalse;
}

/** Reads up to `numBytes` from `source` as an IBStream read does. */
inline Steinberg::tresult ReadFrom(juce::InputStream* source, void* buffer, Steinberg::int32 numBytes,
                                   Steinberg::int32* numBytesRead)
{
    if (source == nullptr || numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return Refuse(numBytesRead);

    const int delivered = numBytes > 0 ? std::clamp(source->read(buffer, numBytes), 0, static_cast<int>(numBytes)) : 0;
    if (numBytesRead != nullptr)
        *numBytesRead = delivered;
    return Steinberg::kResultOk;
}

/**
    Writes all `numBytes` to `destination` as an IBStream write does; `refused` refuses at once.
    A failure sets `failed`.
*/
inline Steinberg::tresult WriteTo(juce::OutputStream& destination, const void* buffer, Steinberg::int32 numBytes,
                                  Steinberg::int32* numBytesWritten, bool refused, bool& failed)
{
    if (refused || numBytes < 0 || (buffer == nullptr && numBytes > 0) ||
        !destination.write(buffer, static_cast<size_t>(numBytes)))
    {
        failed = true;
        return Refuse(numBytesWritten);
    }

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return Steinberg::kResultOk;
}

/** Stores the position of a JUCE stream as an IBStream tell does. */
template <typename JuceStream>
Steinberg::tresult TellOf(JuceStream* stream, Steinberg::int64* pos)
{
    if (pos == nullptr || stream == nullptr)
        return Steinberg::kResultFalse;
    *pos = stream->getPosition();
    return Steinberg::kResultOk;
}
} // namespace Brivant::Detail
