// Re-frames arbitrary bytes as a legacy chunk stream, plainly and through zlib as preset files
// store it. The output must be whole kept chunks back to back, at most one closing 'end ' header
// last, and never longer than what was taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzinput/FuzzInput.h"
#include "conversion/talvex/TalvexStateDecoding.h"
#include "processor_common/ChunkTags.h"

namespace
{
std::uint32_t Word(const Brivant::ByteVector& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
           (std::uint32_t(bytes[at + 3]) << 24);
}

void Check(const Brivant::ByteVector& out, std::int64_t bound)
{
    if (static_cast<std::int64_t>(out.size()) > bound)
        std::abort();
    std::size_t at = 0;
    while (at < out.size())
    {
        if (out.size() - at < 12 || Word(out, at) != static_cast<std::uint32_t>(Brivant::kChunkMagic))
            std::abort();
        const auto tag = static_cast<std::int32_t>(Word(out, at + 4));
        const std::uint32_t length = Word(out, at + 8);
        at += 12;
        if (tag == Brivant::kChunkTagEnd)
        {
            if (at != out.size())
                std::abort();
            break;
        }
        if (tag != Brivant::kChunkTagInfo && tag != Brivant::kChunkTagProgram && tag != Brivant::kChunkTagCache &&
            tag != Brivant::kChunkTagMulti && tag != Brivant::kChunkTagMultiCache)
            std::abort();
        if (length > out.size() - at)
            std::abort();
        at += length;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The chunk reader reports each damaged chunk on standard output.
    Brivant::Fuzzing::DropStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brivant::ByteVector out;
    {
        juce::MemoryInputStream plain(data, size, false);
        Brivant::ReadChunkStream(out, plain);
        Check(out, static_cast<std::int64_t>(size));
    }
    {
        constexpr std::int64_t kBound = 64 * 1024;
        juce::MemoryInputStream packed(data, size, false);
        juce::GZIPDecompressorInputStream inflated(&packed, false, juce::GZIPDecompressorInputStream::zlibFormat);
        Brivant::ReadChunkStream(out, inflated, kBound);
        Check(out, kBound);
    }
    return 0;
}
