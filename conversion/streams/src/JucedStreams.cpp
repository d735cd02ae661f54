/*
 * Lets JUCE streams and files serve where an IBStream is expected, with position rules and
 * argument checks shared through the Detail helpers. The input side passes reads and seeks on to
 * the wrapped JUCE stream. The output side gathers the bytes in memory and replaces the target
 * only in its destructor, so a caller must destroy the stream before looking at the file. One
 * refused write gives up the whole file.
 */
#include <streams/JucedStreams.h>

#include "StreamHelpers.h"
#include "foundation/FileReplacement.h"

namespace Brivant
{
JucedInputStream::JucedInputStream(juce::InputStream* source, bool ownsSource) : mSource(source, ownsSource)
{
    if (mSource != nullptr)
        mSource->setPosition(0);
}

JucedInputStream::~JucedInputStream() = default;

Steinberg::tresult JucedInputStream::read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead)
{
    return Detail::ReadFrom(mSource.get(), buffer, numBytes, numBytesRead);
}

Steinberg::tresult JucedInputStream::write(const void*, Steinberg::int32, Steinberg::int32* numBytesWritten)
{
    return Detail::Refuse(numBytesWritten);
}

Steinberg::tresult JucedInputStream::seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    if (mSource == nullptr)
        return Steinberg::kResultFalse;

    const auto target = Detail::SeekTarget(pos, mode, mSource->getPosition(), mSource->getTotalLength(), true);
    // setPosition may still refuse a target that SeekTarget allowed; `result` is then left
    // untouched.
    if (!target || !mSource->setPosition(*target))
        return Steinberg::kResultFalse;

    if (result != nullptr)
        *result = mSource->getPosition();
    return Steinberg::kResultOk;
}

Steinberg::tresult JucedInputStream::tell(Steinberg::int64* pos)
{
    return Detail::TellOf(mSource.get(), pos);
}

JucedFileInputStream::JucedFileInputStream(const juce::File& file)
    : JucedInputStream(new juce::FileInputStream(file), true)
{
}

JucedFileOutputStream::JucedFileOutputStream(const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    mFile = std::make_unique<FileReplacement>(file.getFullPathName().toStdString(),
                                              HiddenTemporaryNames(file.getFileName().toStdString()));
    mFailed = !mFile->IsOpen();
}

// Each step runs only if the one before it succeeded, so Commit comes after the full content has
// been written and synced. A failure here has no way to reach the caller.
JucedFileOutputStream::~JucedFileOutputStream()
{
    // Otherwise the temporary file goes with mFile and the target stays as it was.
    if (!mFailed && mFile->Write(static_cast<const char*>(mBytes.getData()), mBytes.getDataSize()) && mFile->Sync() &&
        mFile->Commit())
        mFile->SyncFolder();
}

Steinberg::tresult JucedFileOutputStream::read(void*, Steinberg::int32, Steinberg::int32* numBytesRead)
{
    return Detail::Refuse(numBytesRead);
}

Steinberg::tresult JucedFileOutputStream::write(const void* buffer, Steinberg::int32 numBytes,
                                                Steinberg::int32* numBytesWritten)
{
    const auto size = static_cast<Steinberg::int64>(mBytes.getDataSize());
    if (!mFailed && numBytes > 0 && buffer != nullptr && mPosition > size)
    {
        // Past the end: the gap reads as zeros, as a file's hole does.
        mBytes.setPosition(size);
        // With 10 bytes held and mPosition at 14, this adds four zeros and the new data starts at
        // offset 14.
        mBytes.writeRepeatedByte(0, static_cast<size_t>(mPosition - size));
    }
    // mFailed goes in both as the refusal and as the flag to set, so after one failure the later
    // writes are refused too.
    const Steinberg::tresult written = Detail::WriteTo(mBytes, buffer, numBytes, numBytesWritten, mFailed, mFailed);
    if (written == Steinberg::kResultOk)
        mPosition = mBytes.getPosition();
    return written;
}

Steinberg::tresult JucedFileOutputStream::seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    if (result == nullptr || mFailed)
        return Steinberg::kResultFalse;

    // The -1 and false refuse a seek from the end; a relative seek counts from mPosition, which
    // may lie past the buffered data.
    const auto target = Detail::SeekTarget(pos, mode, mPosition, -1, false);
    if (!target)
        return Steinberg::kResultFalse;

    // A position past the end is taken at the next write.
    if (*target <= static_cast<Steinberg::int64>(mBytes.getDataSize()))
        mBytes.setPosition(*target);
    mPosition = *target;
    *result = *target;
    return Steinberg::kResultOk;
}

Steinberg::tresult JucedFileOutputStream::tell(Steinberg::int64* pos)
{
    if (pos == nullptr)
        return Steinberg::kResultFalse;
    *pos = mPosition;
    return Steinberg::kResultOk;
}
} // namespace Brivant
