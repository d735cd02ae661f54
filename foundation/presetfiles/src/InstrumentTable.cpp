#include "presetfiles/InstrumentTable.h"

#include <chrono>
#include <iterator>

namespace Brivant::JuceBrivantLib
{
namespace
{
struct InstrumentRow
{
    Instrument instrument;
    const char* name; ///< the display name
    const char* code; ///< the product code
    unsigned int version;
    bool selectable; ///< the user can pick it
    unsigned int slots; ///< the slot count of a multi-slot instrument, else 0
};

constexpr InstrumentRow kInstrumentRows[] = {
    {Instrument::kNone, "", "", 0, false, 0},
    {Instrument::kPolydeck, "Polydeck", "polydeck2", 2, false, 2},
    {Instrument::kCastrel, "Castrel", "castrelv", 3, true, 0},
    {Instrument::kBrenno, "Brenno", "brennov", 3, true, 0},
    {Instrument::kPellam, "Pellam", "pellamv", 3, true, 0},
    {Instrument::kDorvik, "Dorvik", "dorvikv", 3, true, 0},
    {Instrument::kLumeq, "Lumeq", "lumeqv", 3, true, 0},
    {Instrument::kTalvex, "Talvex", "talvexsynth", 3, true, 0},
    {Instrument::kVantor, "Vantor", "vantorv", 2, true, 0},
    {Instrument::kGashel, "Gashel", "gashel", 2, true, 0},
    {Instrument::kFerrow, "Ferrow", "ferrow", 0, false, 0},
    {Instrument::kTembra, "Tembra", "tembra", 2, true, 0},
    {Instrument::kFrisal, "Frisal", "frisal", 2, true, 0},
    {Instrument::kQuintar, "Quintar", "quintar", 2, true, 12},
    {Instrument::kKeplin, "Keplin", "keplin", 1, true, 0},
    {Instrument::kOrvano, "Orvano", "orvano", 1, true, 0},
    {Instrument::kLyrand, "Lyrand", "lyrand", 1, true, 0},
    {Instrument::kMerrow, "Merrow", "merrow", 1, true, 0},
    {Instrument::kWelbor, "Welbor", "welborv", 1, true, 0},
    {Instrument::kHollowPlug, "Hollow Plug", "hollowplug", 1, false, 0}};

constexpr bool EveryRowAtItsIndex()
{
    if (std::size(kInstrumentRows) != kNbInstruments)
        return false;
    for (InstrumentIndex index = 0; index < kNbInstruments; ++index)
        if (ToIndex(kInstrumentRows[index].instrument) != index)
            return false;
    return true;
}
static_assert(EveryRowAtItsIndex(), "the table holds one row an instrument, at the instrument's index");
} // namespace

std::string GetInstrumentName(InstrumentIndex index)
{
    return index < kNbInstruments ? kInstrumentRows[index].name : "";
}

std::string GetInstrumentCode(InstrumentIndex index)
{
    return index < kNbInstruments ? kInstrumentRows[index].code : "";
}

unsigned int GetInstrumentVersion(InstrumentIndex index)
{
    return index < kNbInstruments ? kInstrumentRows[index].version : 0;
}

std::string GetInstrumentFullName(InstrumentIndex index)
{
    if (index == ToIndex(Instrument::kNone))
        return {};
    const unsigned int version = GetInstrumentVersion(index);
    std::string name = GetInstrumentName(index);
    if (index == ToIndex(Instrument::kPolydeck) || index == ToIndex(Instrument::kHollowPlug))
        return version >= 2 ? name + " " + std::to_string(version) : name;
    name += " V";
    if (version >= 2)
        name += std::to_string(version);
    return name;
}

InstrumentIndex GetInstrumentIndexFromName(const std::string& name)
{
    for (InstrumentIndex index = 0; index < kNbInstruments; ++index)
        if (name == kInstrumentRows[index].name)
            return index;
    return 0;
}

InstrumentIndex GetInstrumentIndexFromFullName(const std::string& fullName)
{
    for (InstrumentIndex index = 0; index < kNbInstruments; ++index)
        if (fullName == GetInstrumentFullName(index))
            return index;
    return 0;
}

bool IsSelectableInstrument(InstrumentIndex index)
{
    return index >= kNbInstruments || kInstrumentRows[index].selectable;
}

unsigned int GetNbSlotsForInstrument(InstrumentIndex index)
{
    return index < kNbInstruments ? kInstrumentRows[index].slots : 0;
}

std::string GetMultiTypeName()
{
    return "MULTI";
}

std::string GetSlotParameterPrefix(unsigned int slot)
{
    if (slot == 0)
        return {};
    return "_Slot" + std::to_string(slot) + "_";
}

std::string GetPartParameterPrefix(unsigned int part, InstrumentIndex instrument)
{
    const std::string number = std::to_string(part);
    switch (static_cast<Instrument>(instrument))
    {
    case Instrument::kPolydeck:
        return "_Slot" + number + "_";
    case Instrument::kPellam:
        return "Patch" + number + "_";
    case Instrument::kTalvex:
        return "PROG" + number + "_";
    case Instrument::kQuintar:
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
