/*
 * Implements a seekable stream on a byte vector with one position shared by reads and writes.
 * Successful reads and writes advance that position, and seek may place it beyond the end, where
 * reads yield nothing and writes enlarge the vector. Writes and seeks can be made to fail through
 * the two public settings, which may be changed between calls.
 */
#pragma once

#include <streams/RefCountedBStream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Brivant::Testing
{
/**
    An IBStream over bytes in memory, for tests and fuzz targets. Writes overwrite or extend at the
    position; `writeLimit` bytes may be written in all, the rest is refused; seeks can be made to fail.
*/
class MemoryBStream : public RefCountedBStream
{
public:
    MemoryBStream() = default;
    explicit MemoryBStream(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        if (numBytes < 0)
            return Steinberg::kResultFalse;
        // A position at or past the end leaves 0 bytes available rather than a negative count.
        // Short reads still succeed: with 10 bytes and position 8, asking for 5 returns 2.
        const auto available = mPosition < static_cast<std::int64_t>(mBytes.size())
                                   ? static_cast<std::int64_t>(mBytes.size()) - mPosition
                                   : 0;
        const auto count = static_cast<Steinberg::int32>(std::min<std::int64_t>(numBytes, available));
        if (count > 0)
            std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(count));
        mPosition += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult write(const void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        // Cleared first so that a refused write reports 0 bytes.
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;
        // A write is taken whole or not at all: with a limit of 10 and 8 bytes written, a write of
        // 3 stores nothing. mWritten also counts overwritten bytes, and seeking back does not
        // lower it.
        if (numBytes < 0 || mWritten + numBytes > writeLimit)
            return Steinberg::kResultFalse;
        const auto end = static_cast<size_t>(mPosition + numBytes);
        // Growing fills any gap with zeros: 4 bytes, position 6 and a write of 2 give 8 bytes,
        // with bytes 4 and 5 zero.
        if (end > mBytes.size())
            mBytes.resize(end);
        if (numBytes > 0)
            std::memcpy(mBytes.data() + mPosition, buffer, static_cast<size_t>(numBytes));
        mPosition += numBytes;
        mWritten += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        if (failSeeks)
            return Steinberg::kResultFalse;
        // An unknown mode yields -1, which the next check refuses.
        const Steinberg::int64 base = mode == kIBSeekSet   ? 0
                                      : mode == kIBSeekCur ? mPosition
                                      : mode == kIBSeekEnd ? static_cast<Steinberg::int64>(mBytes.size())
                                                           : -1;
        // A target before the start fails and leaves the position as it was; there is no upper
        // bound.
        if (base < 0 || base + pos < 0)
            return Steinberg::kResultFalse;
        mPosition = base + pos;
        if (result != nullptr)
            *result = mPosition;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult tell(Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kResultFalse;
        *pos = mPosition;
        return Steinberg::kResultOk;
    }

    // Returns a reference to the live buffer, so later writes show through it.
    const std::vector<std::uint8_t>& Bytes() const { return mBytes; }
    std::int64_t Position() const { return mPosition; }

    /** Bytes that writes may add up to; later writes are refused. */
    std::int64_t writeLimit = std::numeric_limits<std::int64_t>::max();
    /** When set, every seek fails. */
    bool failSeeks = false;

private:
    std::vector<std::uint8_t> mBytes;
    std::int64_t mPosition = 0;
    std::int64_t mWritten = 0;
};
} // namespace Brivant::Testing
