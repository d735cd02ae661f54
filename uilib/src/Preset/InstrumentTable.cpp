/*
 * Answers instrument lookups from parallel tables and a bit mask that share one index. Index 0 is
 * the empty row and doubles as the answer of a failed name search. Full names are not stored but
 * put together from name and version, and the reverse search rebuilds them row by row, so both
 * directions follow the same rule.
 */
#include "Preset/InstrumentTable.h"

#include <chrono>

namespace Brivant::JuceBrivantLib
{
namespace
{
// Row n must describe the same instrument in all three tables. An entry left out at the end would
// be a null pointer, from which a std::string cannot be built.
const char* const kInstrumentNames[kNbInstruments] = {
    "",       "Polydeck", "Castrel", "Brenno",  "Pellam",  "Dorvik", "Lumeq",  "Talvex", "Vantor", "Gashel",
    "Ferrow", "Tembra",   "Frisal",  "Quintar", "Keplin",  "Orvano", "Lyrand", "Merrow", "Welbor", "Hollow Plug"};

const char* const kInstrumentCodes[kNbInstruments] = {
    "",       "polydeck2", "castrelv", "brennov", "pellamv", "dorvikv", "lumeqv", "talvexsynth", "vantorv", "gashel",
    "ferrow", "tembra",    "frisal",   "quintar", "keplin",  "orvano",  "lyrand", "merrow",      "welborv", "hollowplug"};

const unsigned int kInstrumentVersions[kNbInstruments] = {0, 2, 3, 3, 3, 3, 3, 3, 2, 2, 0, 2, 2, 2, 1, 1, 1, 1, 1, 1};

// Bit n set: instrument n can be picked by the user.
constexpr std::uint32_t kSelectableMask = 0x7FBFC;

constexpr InstrumentIndex kHostInstrument = 1;
constexpr InstrumentIndex kHollowPlug = 19;
} // namespace

std::string GetInstrumentName(InstrumentIndex index)
{
    return index < kNbInstruments ? kInstrumentNames[index] : "";
}

std::string GetInstrumentCode(InstrumentIndex index)
{
    return index < kNbInstruments ? kInstrumentCodes[index] : "";
}

unsigned int GetInstrumentVersion(InstrumentIndex index)
{
    return index < kNbInstruments ? kInstrumentVersions[index] : 0;
}

std::string GetInstrumentFullName(InstrumentIndex index)
{
    if (index == 0)
        return {};
    const unsigned int version = GetInstrumentVersion(index);
    std::string name = GetInstrumentName(index);
    // These two carry a plain number and only from version 2 on: "Polydeck 2", but "Hollow Plug"
    // at version 1. The others get a V in any case: "Castrel V3", and "Keplin V" at version 1.
    if (index == kHostInstrument || index == kHollowPlug)
        return version >= 2 ? name + " " + std::to_string(version) : name;
    name += " V";
    if (version >= 2)
        name += std::to_string(version);
    return name;
}

InstrumentIndex GetInstrumentIndexFromName(const std::string& name)
{
    // An empty name matches row 0, which gives the same result as no match.
    for (InstrumentIndex index = 0; index < kNbInstruments; ++index)
        if (name == kInstrumentNames[index])
            return index;
    return 0;
}

InstrumentIndex GetInstrumentIndexFromFullName(const std::string& fullName)
{
    // The match is exact: "Castrel V3" finds 2, while "Castrel" alone finds nothing and gives 0.
    for (InstrumentIndex index = 0; index < kNbInstruments; ++index)
        if (fullName == GetInstrumentFullName(index))
            return index;
    return 0;
}

bool IsSelectableInstrument(InstrumentIndex index)
{
    // Must come before the shift, which is undefined for an index of 32 or more.
    if (index >= kNbInstruments)
        return true;
    // The mask has bits 2 to 9 and 11 to 18 set, so 0, 1, 10 and 19 cannot be picked.
    return ((kSelectableMask >> index) & 1u) != 0;
}

unsigned int GetNbSlotsForInstrument(InstrumentIndex index)
{
    switch (index)
    {
    case 1:
        return 2;
    case 13:
        return 12;
    default:
        return 0;
    }
}

std::string GetMultiTypeName()
{
    return "MULTI";
}

std::string GetSlotParameterPrefix(unsigned int slot)
{
    if (slot == 0)
        return {};
    // The closing underscore keeps slots apart: without it the prefix of slot 1 would also match
    // names of slot 12.
    return "_Slot" + std::to_string(slot) + "_";
}

std::string GetPartParameterPrefix(unsigned int part, InstrumentIndex instrument)
{
    const std::string number = std::to_string(part);
    switch (instrument)
    {
    // Same text as GetSlotParameterPrefix gives for slots from 1 on; the two have to change
    // together.
    case 1:
        return "_Slot" + number + "_";
    case 4:
        return "Patch" + number + "_";
    case 7:
        return "PROG" + number + "_";
    case 13:
        return "Voice" + number + "_";
    default:
        return {};
    }
}

std::string IntToString(std::int32_t n)
{
    return std::to_string(n);
}

std::uint64_t GetCurrentTimeInSeconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}
} // namespace Brivant::JuceBrivantLib
