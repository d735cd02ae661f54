#pragma once

#include <streams/RefCountedBStream.h>

#include <juce_core/juce_core.h>

#include <memory>

namespace Brivant
{
class FileReplacement;

/** An IBStream that reads from a JUCE input stream; writes are refused. */
class JucedInputStream : public RefCountedBStream
{
public:
    /** Reads from `source`, deleted with this object when `ownsSource`; moves it to position 0. */
    JucedInputStream(juce::InputStream* source, bool ownsSource);

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult write(const void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    /** Modes from the start, the current position and the end; moves the source even without `result`. */
    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult tell(Steinberg::int64* pos) override;

    ~JucedInputStream() override;

private:
    juce::OptionalScopedPointer<juce::InputStream> mSource;
};

/** An IBStream that reads a file; a file that cannot be opened delivers no bytes. */
class JucedFileInputStream : public JucedInputStream
{
public:
    explicit JucedFileInputStream(const juce::File& file);
};

/**
    An IBStream that writes a file; reads are refused and only seeks from the start or from the
    current position are allowed.

    The bytes are kept until this object is destroyed after every write succeeded: then they go to
    a temporary file beside the target, which replaces the target; otherwise the target is left as
    it was. A write after a seek past the end fills the gap with zeros. The target's parent folder
    is created.
*/
class JucedFileOutputStream : public RefCountedBStream
{
public:
    explicit JucedFileOutputStream(const juce::File& file);

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult write(const void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult tell(Steinberg::int64* pos) override;

    ~JucedFileOutputStream() override;

private:
    std::unique_ptr<FileReplacement> mFile;
    juce::MemoryOutputStream mBytes;
    Steinberg::int64 mPosition = 0;
    bool mFailed = false;
};
} // namespace Brivant
