// Decompresses arbitrary bytes through the preset streams with reads and seeks chosen by the input,
// and checks that compressing the input and reading it back gives the input again.
#include <streams/CryZipStreams.h>
#include <streams/JucedStreams.h>
#include <streams/VantorGzipCryptStreamFactory.h>

#include "streams_testsupport/MemoryBStream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Puts each input through three separate checks: reading it as if it were already compressed,
// compressing and restoring it, and moving a wrapped stream to its middle. A broken expectation
// aborts, which the fuzzer reports as a crash.
void DecompressArbitrary(const std::vector<std::uint8_t>& bytes)
{
    Brivant::Testing::MemoryBStream source(bytes);
    Brivant::CryZipInputStream input(&source, true);
    std::vector<std::uint8_t> buffer(4096);
    const std::uint8_t pattern = bytes.empty() ? 0 : bytes[0];
    for (int round = 0; round < 512; ++round)
    {
        // The step stays within 1 to 4096, the buffer's size. A first byte of 10 gives 11 in round
        // 0 and 48 in round 1.
        const auto step = static_cast<Steinberg::int32>(1 + ((pattern + round * 37) % 4096));
        Steinberg::int32 delivered = -1;
        // Damaged data must still return kResultOk, with a count from 0 to step. Starting at -1
        // exposes a read that never sets the count.
        if (input.read(buffer.data(), step, &delivered) != Steinberg::kResultOk || delivered < 0 || delivered > step)
            std::abort();
        if (delivered == 0)
            break;
        Steinberg::int64 position = 0;
        // Rounds 3, 11, 19 and so on skip 0 to 4 bytes forward.
        if ((round & 7) == 3)
            input.seek(pattern % 5, Steinberg::IBStream::kIBSeekCur, &position);
        // Going back to the start makes the stream deliver from the beginning again after it has
        // advanced.
        if (round == 100)
            input.seek(0, Steinberg::IBStream::kIBSeekSet, &position);
    }
}

void RoundTrip(const std::vector<std::uint8_t>& bytes)
{
    auto* factory = Brivant::VantorGzipCryptStreamFactory::getInstance();
    Brivant::Testing::MemoryBStream stored;
    Brivant::CryZipOutputStream* output = factory->CreateOutputStream(&stored, true);
    if (output->write(bytes.data(), static_cast<Steinberg::int32>(bytes.size()), nullptr) != Steinberg::kResultOk)
        std::abort();
    // Released before the stored bytes are taken, so that anything written on release is among
    // them.
    factory->ReleaseOutputStream(output);

    Brivant::Testing::MemoryBStream source(stored.Bytes());
    Brivant::CryZipInputStream* input = factory->CreateInputStream(&source, true);
    // The 16 spare bytes let a stream that delivers too much show up as a difference in the
    // comparison.
    std::vector<std::uint8_t> back(bytes.size() + 16);
    Steinberg::int32 delivered = 0;
    input->read(back.data(), static_cast<Steinberg::int32>(back.size()), &delivered);
    factory->ReleaseInputStream(input);
    back.resize(static_cast<size_t>(delivered));
    if (back != bytes)
        std::abort();
}

void WrapperPositions(const std::vector<std::uint8_t>& bytes)
{
    Brivant::JucedInputStream stream(new juce::MemoryInputStream(bytes.data(), bytes.size(), true), true);
    Brivant::IBInputStreamWrapper wrapper(&stream);
    const juce::int64 middle = static_cast<juce::int64>(bytes.size() / 2);
    // Five bytes give middle 2 with data left. An empty input gives middle 0, the one case where
    // the stream must be exhausted.
    if (!wrapper.setPosition(middle) || wrapper.isExhausted() != bytes.empty() || wrapper.getPosition() != middle)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    DecompressArbitrary(bytes);
    RoundTrip(bytes);
    WrapperPositions(bytes);
    return 0;
}
