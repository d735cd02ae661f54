#pragma once
// The kernel program's word streams over JUCE streams, for the span of one load or save.

#include <engine/Software/PresetStreams.h>

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Brivant
{
/** Writes 16-bit little-endian words and raw bytes to a JUCE output stream (not owned). */
class BTPresetOutputStream : public talvexsynth::PresetOutputStream
{
public:
    explicit BTPresetOutputStream(juce::OutputStream& stream) : mStream(stream) {}
    BTPresetOutputStream(const BTPresetOutputStream&) = delete;
    BTPresetOutputStream& operator=(const BTPresetOutputStream&) = delete;

    /** Writes the word; always 0. */
    int writeSInt16(int16_t value) override;
    /** 0 when the stream took the count bytes, -1 otherwise (also for a negative count). */
    int write(const void* source, int count) override;

private:
    juce::OutputStream& mStream;
};

/** Reads 16-bit little-endian words and raw bytes from a JUCE input stream (not owned). */
class BTPresetInputStream : public talvexsynth::PresetInputStream
{
public:
    explicit BTPresetInputStream(juce::InputStream& stream) : mStream(stream) {}
    BTPresetInputStream(const BTPresetInputStream&) = delete;
    BTPresetInputStream& operator=(const BTPresetInputStream&) = delete;

    /** Reads one word (0 when fewer than 2 bytes remain); always 0: the end is found with isExhausted. */
    int readSInt16(int16_t& value) override;
    bool isExhausted() override { return mStream.isExhausted(); }
    /** 0 when count bytes were read, -1 otherwise (also for a negative count). */
    int read(void* destination, int count) override;
    /** Skips count bytes, or up to the end of the stream. */
    void skipNextBytes(int count) override;

private:
    juce::InputStream& mStream;
};
} // namespace Brivant
