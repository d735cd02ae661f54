/*
 * Carries bytes between an IBStream and JUCE's zlib streams, decompressing on read and compressing
 * on write, or passing them through unchanged when the constructor flag is false. In both classes
 * `mCurrent` points at the outermost JUCE stream in use, so positioning works on either path.
 * Decompressed reads are metered against a budget that stacked streams share. Compressed output is
 * complete only after the final flush, which the destructor triggers if nobody has done so.
 */
#include <streams/CryZipStreams.h>

#include "StreamHelpers.h"

#include <algorithm>

namespace Brivant
{
/** What the decompressing streams over one real source have taken from it and delivered. */
struct CryZipInputStream::Budget
{
    juce::int64 consumed = 0;
    juce::int64 produced = 0;

    // The allowance grows with the compressed bytes taken in: at a ratio of 100, 50 bytes consumed
    // would permit 5000 in total, less what was produced. The floor matters at the start, when
    // `consumed` is still 0 and the product would permit nothing. The division test keeps the
    // multiplication from overflowing.
    juce::int64 Remaining() const
    {
        const juce::int64 limit = consumed > INT64_MAX / kMaxExpansionRatio ? INT64_MAX : consumed * kMaxExpansionRatio;
        return std::max(limit, kMinDecompressedAllowance) - produced;
    }
};

CryZipInputStream::CryZipInputStream(Steinberg::IBStream* source, bool decompress)
    : mWrapper(std::make_unique<IBInputStreamWrapper>(source))
{
    mCurrent = mWrapper.get();
    if (!decompress)
        return;

    mDecompressor = std::make_unique<juce::GZIPDecompressorInputStream>(*mWrapper);
    mCurrent = mDecompressor.get();

    // A decompressing stream over another one shares its budget, so that stacking does not multiply it.
    if (auto* outer = dynamic_cast<CryZipInputStream*>(source); outer != nullptr && outer->mBudget != nullptr)
        mBudget = outer->mBudget;
    else
    {
        mBudget = std::make_shared<Budget>();
        // Only the stream next to the real source sets `consumed`. A stacked one would overwrite
        // it with its own count of already decompressed input and so raise the limit.
        mFeedsBudget = true;
    }
}

CryZipInputStream::~CryZipInputStream()
{
    // The decompressor holds a reference to the wrapper, so it has to go first.
    mCurrent = nullptr;
    mDecompressor.reset();
    mWrapper.reset();
}

int CryZipInputStream::ReadDecompressed(char* buffer, int numBytes)
{
    int total = 0;
    while (total < numBytes)
    {
        // Asked again on each pass, because the last read may have raised `consumed`, and a
        // stacked source spends from the same budget while it is being read.
        const juce::int64 allowed = mBudget->Remaining();
        if (allowed <= 0)
            break;

        const int wanted = static_cast<int>(std::min<juce::int64>(numBytes - total, allowed));
        const int got = mDecompressor->read(buffer + total, wanted);
        if (mFeedsBudget)
            mBudget->consumed = mWrapper->GetNumBytesDelivered();
        // Tested after `consumed` is updated, so input taken by a read that yielded nothing still
        // counts.
        if (got <= 0)
            break;

        mBudget->produced += got;
        total += got;
    }
    return total;
}

Steinberg::tresult CryZipInputStream::read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead)
{
    if (mDecompressor == nullptr)
        return Detail::ReadFrom(mCurrent, buffer, numBytes, numBytesRead);
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return Detail::Refuse(numBytesRead);

    const int delivered = numBytes > 0 ? ReadDecompressed(static_cast<char*>(buffer), numBytes) : 0;
    if (numBytesRead != nullptr)
        *numBytesRead = delivered;
    // A short count is still a success, whether the data ended or the budget ran out; callers must
    // compare the count with what they asked for.
    return Steinberg::kResultOk;
}

Steinberg::tresult CryZipInputStream::write(const void*, Steinberg::int32, Steinberg::int32* numBytesWritten)
{
    return Detail::Refuse(numBytesWritten);
}

Steinberg::tresult CryZipInputStream::seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    // The interface makes `result` optional, but here a null one is refused before anything moves.
    if (result == nullptr)
        return Steinberg::kResultFalse;

    const auto target = Detail::SeekTarget(pos, mode, mCurrent->getPosition(), mCurrent->getTotalLength(), true);
    if (!target || !mCurrent->setPosition(*target))
        return Steinberg::kResultFalse;

    *result = mCurrent->getPosition();
    return Steinberg::kResultOk;
}

Steinberg::tresult CryZipInputStream::tell(Steinberg::int64* pos)
{
    return Detail::TellOf(mCurrent, pos);
}

CryZipOutputStream::CryZipOutputStream(Steinberg::IBStream* destination, bool compress)
    : mWrapper(std::make_unique<IBOutputStreamWrapper>(destination))
{
    mCurrent = mWrapper.get();
    if (compress)
    {
        mCompressor = std::make_unique<juce::GZIPCompressorOutputStream>(*mWrapper, -1, 0);
        mCurrent = mCompressor.get();
    }
}

CryZipOutputStream::~CryZipOutputStream()
{
    // Must precede the resets, since flushing still writes through the compressor into the
    // wrapper. The outcome is dropped here; call Finish beforehand to learn it.
    Finish();
    mCurrent = nullptr;
    mCompressor.reset();
    mWrapper.reset();
}

bool CryZipOutputStream::Finish()
{
    if (!mFinished)
    {
        mCurrent->flush();
        mFinished = true;
    }
    // The flush returns nothing, so a failure while writing the last compressed bytes shows only
    // in the wrapper's flag.
    return !mFailed && !mWrapper->HasFailed();
}

Steinberg::tresult CryZipOutputStream::read(void*, Steinberg::int32, Steinberg::int32* numBytesRead)
{
    return Detail::Refuse(numBytesRead);
}

Steinberg::tresult CryZipOutputStream::write(const void* buffer, Steinberg::int32 numBytes,
                                             Steinberg::int32* numBytesWritten)
{
    return Detail::WriteTo(*mCurrent, buffer, numBytes, numBytesWritten, mFinished, mFailed);
}

Steinberg::tresult CryZipOutputStream::seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    if (result == nullptr)
        return Steinberg::kResultFalse;

    const juce::int64 current = mCurrent->getPosition();
    const auto target = Detail::SeekTarget(pos, mode, current, -1, false);
    if (!target)
        return Steinberg::kResultFalse;

    // A compressed stream cannot move; staying where it is is all it can do.
    const bool moved = mCompressor != nullptr ? *target == current : mCurrent->setPosition(*target);
    if (!moved)
        return Steinberg::kResultFalse;

    *result = *target;
    return Steinberg::kResultOk;
}

Steinberg::tresult CryZipOutputStream::tell(Steinberg::int64* pos)
{
    return Detail::TellOf(mCurrent, pos);
}
} // namespace Brivant
