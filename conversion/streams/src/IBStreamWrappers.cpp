/*
 * Translates JUCE stream calls into IBStream calls, and result codes into the counts and booleans
 * JUCE expects. Neither wrapper stores a position; both ask the stream each time, so moves made
 * elsewhere are seen here. The reader keeps a running byte count and the writer a failure flag,
 * which the compression streams consult.
 */
#include <streams/IBStreamWrappers.h>

#include <algorithm>
#include <limits>

namespace Brivant
{
namespace
{
juce::int64 TellOrZero(Steinberg::IBStream* stream)
{
    Steinberg::int64 position = 0;
    if (stream == nullptr || stream->tell(&position) != Steinberg::kResultOk)
        return 0;
    return position;
}

bool SeekAbsolute(Steinberg::IBStream* stream, juce::int64 position)
{
    // Passed although unused, because some streams, such as CryZipInputStream, refuse a seek
    // without it.
    Steinberg::int64 result = 0;
    return stream != nullptr && stream->seek(position, Steinberg::IBStream::kIBSeekSet, &result) == Steinberg::kResultOk;
}
} // namespace

IBInputStreamWrapper::IBInputStreamWrapper(Steinberg::IBStream* stream) : mStream(stream) {}

juce::int64 IBInputStreamWrapper::getTotalLength()
{
    return -1;
}

// Probes by reading one byte and stepping back, so the stream must support relative seeks. The
// probe bypasses `mNumBytesDelivered`.
bool IBInputStreamWrapper::isExhausted()
{
    if (mStream == nullptr)
        return true;

    Steinberg::int64 position = 0;
    mStream->tell(&position);

    char probe = 0;
    Steinberg::int32 delivered = 0;
    const Steinberg::tresult result = mStream->read(&probe, 1, &delivered);
    if (delivered < 1)
        return true;

    Steinberg::int64 back = 0;
    mStream->seek(-1, Steinberg::IBStream::kIBSeekCur, &back);
    // A byte that arrives with a failing result counts as the end, matching `read`, which returns
    // 0 then.
    return result != Steinberg::kResultOk;
}

int IBInputStreamWrapper::read(void* destBuffer, int maxBytesToRead)
{
    if (mStream == nullptr || destBuffer == nullptr || maxBytesToRead <= 0)
        return 0;

    Steinberg::int32 delivered = 0;
    if (mStream->read(destBuffer, maxBytesToRead, &delivered) != Steinberg::kResultOk)
        return 0;

    // Forces the reported count into the requested range: for a 64-byte request, 70 becomes 64 and
    // -5 becomes 0.
    delivered = std::clamp(delivered, 0, maxBytesToRead);
    // A running total, not a position: bytes read again after seeking back are counted again.
    mNumBytesDelivered += delivered;
    return delivered;
}

juce::int64 IBInputStreamWrapper::getPosition()
{
    return TellOrZero(mStream);
}

bool IBInputStreamWrapper::setPosition(juce::int64 newPosition)
{
    return SeekAbsolute(mStream, newPosition);
}

IBOutputStreamWrapper::IBOutputStreamWrapper(Steinberg::IBStream* stream) : mStream(stream) {}

void IBOutputStreamWrapper::flush() {}

bool IBOutputStreamWrapper::setPosition(juce::int64 newPosition)
{
    return SeekAbsolute(mStream, newPosition);
}

juce::int64 IBOutputStreamWrapper::getPosition()
{
    return TellOrZero(mStream);
}

bool IBOutputStreamWrapper::write(const void* dataToWrite, size_t numBytes)
{
    if (mStream == nullptr || (dataToWrite == nullptr && numBytes > 0))
    {
        // Stays set for good, so a failure can still be found after later calls.
        mFailed = true;
        return false;
    }

    // The IBStream counts in 32 bits: larger blocks go in pieces.
    constexpr size_t kMaxPiece = size_t(1) << 30;
    auto* bytes = static_cast<const char*>(dataToWrite);
    while (numBytes > 0)
    {
        // For example, 2.5 GiB goes out as two pieces of 1 GiB and one of 0.5 GiB.
        const auto piece = static_cast<Steinberg::int32>(std::min(numBytes, kMaxPiece));
        Steinberg::int32 written = 0;
        // A short write is not retried; it counts as a failure even when the result is kResultOk.
        if (mStream->write(bytes, piece, &written) != Steinberg::kResultOk || written != piece)
        {
            mFailed = true;
            return false;
        }
        bytes += piece;
        numBytes -= static_cast<size_t>(piece);
    }
    return true;
}
} // namespace Brivant
