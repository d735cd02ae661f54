#pragma once

#include <cstdint>
#include <string>

namespace Brivant
{
/** A 7-bit MIDI value as a normalised value: value / 127. */
float MidiValueToNormalized(int midiValue);

/** A normalised value as a 7-bit MIDI value, rounded half away from zero, low 8 bits kept. */
uint8_t NormalizedToMidiValue(float normalized);

/** The table (n + 1 entries) read at position in [0, 1], renormalised between its first and last entry. */
float InterpolateInTable(const float* table, float position, float n);

/** The position at which the (monotonic) table reaches the normalised value. */
float InverseInterpolateInTable(const float* table, float normalized, float n);

/** Equal-tempered frequency of a MIDI note; 0 outside 0..127. */
float MidiNoteToFrequency(int note);

/** value / 16. */
float SixteenthsToFloat(int value);

/** value * 16 rounded half away from zero, low 8 bits kept. */
uint8_t FloatToSixteenths(float value);

/** A packed MIDI message turned into a note-off on the same channel. */
uint32_t ToNoteOff(uint32_t message);

/** The value as upper-case hexadecimal ("%X"). */
std::string ToHexString(int value);
} // namespace Brivant
