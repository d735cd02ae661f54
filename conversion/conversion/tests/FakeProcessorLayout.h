#pragma once

#include <cstdint>
#include <string>

/**
    The parameter layout of the test processor library: 1158 parameters named after their part,
    as the synthesizer's read-back expects them. The first program slot's indices are 0-91, 211-221
    and 249-609 ("PROG1_A<n>", "PROG1_B<n>", "PROG1_C<n>", n counted from the run's start), the
    second slot's 92-183, 222-232 and 610-970 with the same n ("PROG2_..."), the multi's 184-210,
    233-248 and 971-1010 ("MULTI_A<n>", "MULTI_B<n>", "MULTI_C<n>", index 184 being "MasDTune");
    1011 onwards are "EXTRA_<index>".

    A state is decoded by position, as the real processor takes it: the multi block's 'mult' chunk
    and each program block's 'prog' chunk hold (32-bit index, float value) pairs, little-endian.
    Multi pairs name processor indices; program pairs name first-slot indices and land in the slot
    that the block fills. Every other parameter keeps its default. A block that does not end with
    its end chunk stops the decoding there, and SetState answers false.
*/
namespace FakeProcessorLayout
{
constexpr std::uint32_t kNbParameters = 1158;
constexpr float kDefaultValue = 0.25f;

/** Test modes: a normal processor, one that ignores states, one that refuses them, one without names. */
enum Mode : int
{
    kNormal = 0,
    kIgnoreState = 1,
    kRefuseState = 2,
    kNoNames = 3
};

/** The first-slot index of a second-slot index, or the index itself. */
inline std::uint32_t FirstSlotIndex(std::uint32_t index)
{
    if (index >= 92 && index <= 183)
        return index - 92;
    if (index >= 222 && index <= 232)
        return index - 11;
    if (index >= 610 && index <= 970)
        return index - 361;
    return index;
}

/** The second-slot index of a first-slot index; kNbParameters when it has none. */
inline std::uint32_t SecondSlotIndex(std::uint32_t index)
{
    if (index <= 91)
        return index + 92;
    if (index >= 211 && index <= 221)
        return index + 11;
    if (index >= 249 && index <= 609)
        return index + 361;
    return kNbParameters;
}

inline std::string NameOf(std::uint32_t index)
{
    const auto run = [](const char* prefix, std::uint32_t n) { return std::string(prefix) + std::to_string(n); };
    if (index <= 91)
        return run("PROG1_A", index);
    if (index <= 183)
        return run("PROG2_A", index - 92);
    if (index == 184)
        return "MasDTune";
    if (index <= 210)
        return run("MULTI_A", index - 184);
    if (index <= 221)
        return run("PROG1_B", index - 211);
    if (index <= 232)
        return run("PROG2_B", index - 222);
    if (index <= 248)
        return run("MULTI_B", index - 233);
    if (index <= 609)
        return run("PROG1_C", index - 249);
    if (index <= 970)
        return run("PROG2_C", index - 610);
    if (index <= 1010)
        return run("MULTI_C", index - 971);
    return run("EXTRA_", index);
}
} // namespace FakeProcessorLayout
