#pragma once

#include <streams/IBStream.h>

#include <juce_core/juce_core.h>

namespace Brivant
{
/**
    A JUCE input stream that reads from an IBStream (neither owned nor reference-counted), so that
    JUCE's decompressor can read from it.
*/
class IBInputStreamWrapper : public juce::InputStream
{
public:
    /** stream must outlive the wrapper; a null one reads nothing. */
    explicit IBInputStreamWrapper(Steinberg::IBStream* stream);

    /** Always -1: the length is not known. */
    juce::int64 getTotalLength() override;
    /** True when no further byte can be read; the position is left where it was. */
    bool isExhausted() override;
    /** Reads up to `maxBytesToRead` bytes; 0 when the stream fails. */
    int read(void* destBuffer, int maxBytesToRead) override;
    /** The position the stream tells, 0 when it cannot tell. */
    juce::int64 getPosition() override;
    /** Moves the stream to an absolute position. */
    bool setPosition(juce::int64 newPosition) override;

    /** How many bytes this wrapper has delivered so far. */
    juce::int64 GetNumBytesDelivered() const noexcept { return mNumBytesDelivered; }

private:
    Steinberg::IBStream* mStream;
    juce::int64 mNumBytesDelivered = 0;

    JUCE_DECLARE_NON_COPYABLE(IBInputStreamWrapper)
};

/**
    A JUCE output stream that writes to an IBStream (neither owned nor reference-counted), so that
    JUCE's compressor can write to it.
*/
class IBOutputStreamWrapper : public juce::OutputStream
{
public:
    /** stream must outlive the wrapper; every write to a null one fails. */
    explicit IBOutputStreamWrapper(Steinberg::IBStream* stream);

    /** Does nothing: the IBStream has no flush. */
    void flush() override;
    /** Moves the stream to an absolute position. */
    bool setPosition(juce::int64 newPosition) override;
    /** The position the stream tells, 0 when it cannot tell. */
    juce::int64 getPosition() override;
    /** True only when the stream took all `numBytes`. */
    bool write(const void* dataToWrite, size_t numBytes) override;

    /** True once any write was refused or cut short. */
    bool HasFailed() const noexcept { return mFailed; }

private:
    Steinberg::IBStream* mStream;
    bool mFailed = false;

    JUCE_DECLARE_NON_COPYABLE(IBOutputStreamWrapper)
};
} // namespace Brivant
