// Reads arbitrary bytes as a chunk stream, plain or (first byte odd) through zlib inflation.
#include "processor_common/ChunksReader.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader reports bad chunks on standard output.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    juce::MemoryInputStream bytes(data + 1, size - 1, false);
    juce::GZIPDecompressorInputStream inflated(&bytes, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::InputStream& source = (data[0] & 1) != 0 ? static_cast<juce::InputStream&>(inflated) : bytes;

    Brivant::ChunksReader reader(source);
    juce::MemoryBlock block;
    int32_t tag = 0;
    while (reader.getNextChunk(tag, block) == 0)
        block.reset();
    return 0;
}
