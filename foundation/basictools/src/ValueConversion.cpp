/*
 * Small conversions between MIDI bytes, normalised floats, sixteenths and note frequencies, plus a
 * pair of table readers that are each other's inverse on a rising table. The two float-to-byte
 * conversions share RoundLow8, and the frequencies come from a table built on first use.
 */
#include "basictools/ValueConversion.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Brivant
{
namespace
{
uint8_t RoundLow8(float product)
{
    // The half is added in double, because in float a value just below 0.5 would round up to 1 in
    // the addition.
    const double value = static_cast<double>(product);
    const double rounded = value + (value >= 0.0 ? 0.5 : -0.5);
    // Only a value that a 64-bit integer holds may be truncated to one: NaN gives 0, and beyond
    // the 64-bit range the value saturates (so +inf gives 0xFF and -inf 0x00).
    constexpr double kLimit = 9223372036854775807.0; // 2^63
    int64_t whole = 0;
    if (rounded >= kLimit)
        whole = std::numeric_limits<int64_t>::max();
    else if (rounded <= -kLimit)
        whole = std::numeric_limits<int64_t>::min();
    else if (rounded == rounded)
        whole = static_cast<int64_t>(rounded); // truncation towards zero
    // Values wrap instead of saturating at 255: FloatToSixteenths(16.0) makes 256 and returns 0,
    // and -1 becomes 0xFF.
    return static_cast<uint8_t>(whole & 0xFF);
}

const std::array<float, 128>& NoteFrequencies()
{
    static const std::array<float, 128> table = [] {
        std::array<float, 128> t{};
        for (int n = 0; n < 128; ++n)
            t[static_cast<size_t>(n)] = static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0));
        return t;
    }();
    return table;
}
} // namespace

float MidiValueToNormalized(int midiValue)
{
    return static_cast<float>(midiValue / 127.0);
}

uint8_t NormalizedToMidiValue(float normalized)
{
    return RoundLow8(normalized * 127.0f);
}

float InterpolateInTable(const float* table, float position, float n)
{
    if (position >= 1.0f)
        return 1.0f;
    if (!(position > 0.0f)) // NaN too: it has no table index
        return 0.0f;
    const float p = position * n;
    const int i = static_cast<int>(p);
    const int m = static_cast<int>(n);
    // The neighbour stops at the last entry m, so the read stays within the n + 1 entries.
    const int next = i + 1 <= m ? i + 1 : m;
    const float v = table[i] + (p - static_cast<float>(i)) * (table[next] - table[i]);
    const float span = table[m] - table[0];
    return span == 0.0f ? 0.0f : (v - table[0]) / span;
}

// With the table {0, 10, 30}, n = 2 and normalized 0.5, the target is 15; the search settles on
// entry 1, a quarter of the way from 10 to 30, and the result is (0.25 + 1) / 2 = 0.625.
// InterpolateInTable turns 0.625 back into 0.5.
float InverseInterpolateInTable(const float* table, float normalized, float n)
{
    if (normalized >= 1.0f)
        return 1.0f;
    if (!(normalized > 0.0f)) // NaN too: it has no table index
        return 0.0f;
    const int N = static_cast<int>(n);
    const float target = table[0] + (table[N] - table[0]) * normalized;

    // The search starts at the largest power of two within N (1024 for 1250) and halves its
    // stride, moving whenever an entry lies closer to the target.
    int step = 1;
    while (step * 2 <= N)
        step *= 2;
    int h = step;
    if (h > N)
        h = N;
    float best = std::fabs(target - table[h]);
    if (best == 0.0f)
        return static_cast<float>(h) / n;

    while (step != 0)
    {
        bool won = false;
        const int lower = h - step;
        if (lower >= 0)
        {
            const float distance = std::fabs(target - table[lower]);
            if (distance < best)
            {
                if (distance == 0.0f)
                    return static_cast<float>(lower) / n;
                h = lower;
                best = distance;
                won = true;
            }
        }
        // In a strictly monotonic table only one side can be closer, so the upper entry is tried
        // only when the lower one did not win.
        if (!won)
        {
            const int upper = h + step;
            if (upper <= N)
            {
                const float distance = std::fabs(target - table[upper]);
                if (distance < best)
                {
                    if (distance == 0.0f)
                        return static_cast<float>(upper) / n;
                    h = upper;
                    best = distance;
                }
            }
        }
        step >>= 1;
    }

    // The nearest entry may lie above the target; stepping back makes h the lower end of the
    // segment to interpolate.
    if (table[h] > target)
    {
        if (h == 0)
            return 0.0f;
        --h;
    }
    if (h >= N)
        return 1.0f;
    const float span = table[h + 1] - table[h];
    const float fraction = span == 0.0f ? 0.0f : (target - table[h]) / span;
    return (fraction + static_cast<float>(h)) / n;
}

float MidiNoteToFrequency(int note)
{
    // As unsigned, a negative note becomes a huge number, so one comparison covers both ends.
    if (static_cast<unsigned>(note) > 127u)
        return 0.0f;
    return NoteFrequencies()[static_cast<size_t>(note)];
}

float SixteenthsToFloat(int value)
{
    return static_cast<float>(value) * 0.0625f;
}

uint8_t FloatToSixteenths(float value)
{
    return RoundLow8(value * 16.0f);
}

uint32_t ToNoteOff(uint32_t message)
{
    // The mask keeps the channel and both data bytes, velocity included: 0x643C93 becomes
    // 0x643C83.
    return (message & 0x7f7f0fu) | 0x80u;
}

std::string ToHexString(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%X", static_cast<unsigned>(value));
    return buffer;
}
} // namespace Brivant
