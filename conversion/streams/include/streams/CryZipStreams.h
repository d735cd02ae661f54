#pragma once

#include <streams/IBStreamWrappers.h>
#include <streams/RefCountedBStream.h>

#include <juce_core/juce_core.h>

#include <memory>

namespace Brivant
{
/**
    An IBStream that reads from another IBStream, through zlib decompression (RFC 1950) when asked.

    Decompression is bounded: all decompressing streams stacked over one real source together deliver
    at most kMaxExpansionRatio times the compressed bytes taken from that source (never less than
    kMinDecompressedAllowance); past that, reads deliver nothing more. Writes are refused.
*/
class CryZipInputStream : public RefCountedBStream
{
public:
    /** How many decompressed bytes one compressed byte may give at most. */
    static constexpr juce::int64 kMaxExpansionRatio = 256;
    /** What decompression may always deliver, however few compressed bytes it took. */
    static constexpr juce::int64 kMinDecompressedAllowance = juce::int64(1) << 20;

    /** Reads from `source` (not owned), decompressing when `decompress` is true. */
    CryZipInputStream(Steinberg::IBStream* source, bool decompress);

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult write(const void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    /** Needs `result`; from the end only when the length is known. */
    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult tell(Steinberg::int64* pos) override;

    ~CryZipInputStream() override;

private:
    struct Budget;

    int ReadDecompressed(char* buffer, int numBytes);

    std::unique_ptr<IBInputStreamWrapper> mWrapper;
    std::unique_ptr<juce::GZIPDecompressorInputStream> mDecompressor;
    juce::InputStream* mCurrent = nullptr;
    std::shared_ptr<Budget> mBudget;
    bool mFeedsBudget = false;
};

/**
    An IBStream that writes to another IBStream, through zlib compression (RFC 1950, default level
    and window) when asked. The compressed stream is complete only after Finish or destruction.
    Reads are refused; seeks go from the start or the current position only.
*/
class CryZipOutputStream : public RefCountedBStream
{
public:
    /** Writes to `destination` (not owned), compressing when `compress` is true. */
    CryZipOutputStream(Steinberg::IBStream* destination, bool compress);

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult write(const void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult tell(Steinberg::int64* pos) override;

    /**
        Completes the compressed stream (no write may follow) and tells whether the destination
        took every byte, the compressor's last ones included.
    */
    bool Finish();

    ~CryZipOutputStream() override;

private:
    std::unique_ptr<IBOutputStreamWrapper> mWrapper;
    std::unique_ptr<juce::GZIPCompressorOutputStream> mCompressor;
    juce::OutputStream* mCurrent = nullptr;
    bool mFailed = false;
    bool mFinished = false;
};
} // namespace Brivant
