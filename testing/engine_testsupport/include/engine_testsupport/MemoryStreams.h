#pragma once
// Program streams in memory, for tests and fuzz targets.

#include <engine/Software/PresetStreams.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace talvexsynth::testing
{

/** Bytes in memory read as a program stream; reads past the end give 0 and status 0, like the processor's adapter. */
class MemoryInputStream : public PresetInputStream
{
public:
    explicit MemoryInputStream(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}
    int readSInt16(std::int16_t& value) override;
    bool isExhausted() override { return mPosition >= mBytes.size(); }
    int read(void* destination, int bytes) override;
    void skipNextBytes(int bytes) override;

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mPosition = 0;
};

/** Collects written bytes; a write after failAfter bytes fails. */
class MemoryOutputStream : public PresetOutputStream
{
public:
    int writeSInt16(std::int16_t value) override;
    int write(const void* source, int count) override;

    std::vector<std::uint8_t> bytes;
    std::size_t failAfter = SIZE_MAX;
};

/** Little-endian bytes of words. */
std::vector<std::uint8_t> BytesOf(const std::vector<std::int16_t>& words);
/** Words of little-endian bytes. */
std::vector<std::int16_t> WordsOfBytes(const std::vector<std::uint8_t>& bytes);

} // namespace talvexsynth::testing
