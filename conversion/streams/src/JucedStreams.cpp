#include <streams/JucedStreams.h>

#include "StreamHelpers.h"

namespace Brivant
{
namespace
{
constexpr int kOutputBufferSize = 16384;
} // namespace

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
    mTemporary = std::make_unique<juce::TemporaryFile>(file, juce::TemporaryFile::useHiddenFile);
    mStream = std::make_unique<juce::FileOutputStream>(mTemporary->getFile(), kOutputBufferSize);
    if (mStream->failedToOpen())
        mFailed = true;
    else
        mStream->setPosition(0);
}

JucedFileOutputStream::~JucedFileOutputStream()
{
    mStream->flush();
    const bool complete = !mFailed && mStream->getStatus().wasOk();
    mStream.reset();
    if (complete)
        mTemporary->overwriteTargetFileWithTemporary();
    // Otherwise the temporary file is deleted with mTemporary and the target stays as it was.
}

Steinberg::tresult JucedFileOutputStream::read(void*, Steinberg::int32, Steinberg::int32* numBytesRead)
{
    return Detail::Refuse(numBytesRead);
}

Steinberg::tresult JucedFileOutputStream::write(const void* buffer, Steinberg::int32 numBytes,
                                                Steinberg::int32* numBytesWritten)
{
    return Detail::WriteTo(*mStream, buffer, numBytes, numBytesWritten, mFailed, mFailed);
}

Steinberg::tresult JucedFileOutputStream::seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    if (result == nullptr || mFailed)
        return Steinberg::kResultFalse;

    const auto target = Detail::SeekTarget(pos, mode, mStream->getPosition(), -1, false);
    if (!target || !mStream->setPosition(*target))
        return Steinberg::kResultFalse;

    *result = *target;
    return Steinberg::kResultOk;
}

Steinberg::tresult JucedFileOutputStream::tell(Steinberg::int64* pos)
{
    return Detail::TellOf(mStream.get(), pos);
}
} // namespace Brivant
