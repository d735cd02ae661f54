#pragma once
// The word and byte streams that programs and multis are saved to and loaded from.

#include <cstdint>

namespace talvexsynth
{

/** A source of 16-bit words and raw bytes; statuses are 0 when the operation was done. */
class PresetInputStream
{
public:
    virtual ~PresetInputStream() = default;
    virtual int readSInt16(std::int16_t& value) = 0;
    virtual bool isExhausted() = 0;
    virtual int read(void* destination, int bytes) = 0;
    virtual void skipNextBytes(int bytes) = 0;
};

/** A sink of 16-bit words and raw bytes; statuses are 0 when the operation was done. */
class PresetOutputStream
{
public:
    virtual ~PresetOutputStream() = default;
    virtual int writeSInt16(std::int16_t value) = 0;
    virtual int write(const void* source, int bytes) = 0;
};

/** Reads n little-endian words with one read of 2n bytes (n at most 8); the read's status. */
int ReadWords(PresetInputStream& in, std::int16_t* words, int n);

/** Writes n words little-endian with one write of 2n bytes (n at most 8); the write's status. */
int WriteWords(PresetOutputStream& out, const std::int16_t* words, int n);

} // namespace talvexsynth
