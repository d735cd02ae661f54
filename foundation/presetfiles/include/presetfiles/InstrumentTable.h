#pragma once

#include <cstdint>
#include <string>

#include "presetfiles/PresetData.h"

namespace Brivant::JuceBrivantLib
{
/**
    The rows of the instrument table, by product. The numbers are stored in preset files and in
    the preset catalogue: they never change.
*/
enum class Instrument : InstrumentIndex
{
    kNone = 0,
    kPolydeck = 1, ///< the multi host
    kCastrel = 2,
    kBrenno = 3,
    kPellam = 4,
    kDorvik = 5,
    kLumeq = 6,
    kTalvex = 7,
    kVantor = 8,
    kGashel = 9,
    kFerrow = 10,
    kTembra = 11,
    kFrisal = 12,
    kQuintar = 13,
    kKeplin = 14,
    kOrvano = 15,
    kLyrand = 16,
    kMerrow = 17,
    kWelbor = 18,
    kHollowPlug = 19
};

/** The instrument index of an instrument. */
constexpr InstrumentIndex ToIndex(Instrument instrument)
{
    return static_cast<InstrumentIndex>(instrument);
}

/** The multi host: its presets hold presets of the other instruments in their slots. */
constexpr InstrumentIndex kMultiHostInstrument = ToIndex(Instrument::kPolydeck);

/** Number of rows of the instrument table. */
constexpr InstrumentIndex kNbInstruments = ToIndex(Instrument::kHollowPlug) + 1;

/** The display name; empty past the table. */
std::string GetInstrumentName(InstrumentIndex index);

/** The product code; empty past the table. */
std::string GetInstrumentCode(InstrumentIndex index);

/** The product version; 0 past the table. */
unsigned int GetInstrumentVersion(InstrumentIndex index);

/** The instrument's folder name under the presets root ("Castrel V3", "Polydeck 2"). */
std::string GetInstrumentFullName(InstrumentIndex index);

/** The first index whose display name is name; 0 when none. */
InstrumentIndex GetInstrumentIndexFromName(const std::string& name);

/** The first index whose full name is fullName; 0 when none. */
InstrumentIndex GetInstrumentIndexFromFullName(const std::string& fullName);

/** True for the instruments a user can pick, and for every index past the table. */
bool IsSelectableInstrument(InstrumentIndex index);

/** The slot count of a multi-slot instrument; 0 for the others. */
unsigned int GetNbSlotsForInstrument(InstrumentIndex index);

/** The type text of multi presets. */
std::string GetMultiTypeName();

/** The prefix of the parameters of the preset on a slot of a multi; empty for slot 0. */
std::string GetSlotParameterPrefix(unsigned int slot);

/** The prefix of a part's parameters for instruments with parts; empty for the others. */
std::string GetPartParameterPrefix(unsigned int part, InstrumentIndex instrument);

/** Decimal text of n. */
std::string IntToString(std::int32_t n);

/** The wall clock in whole seconds since 1970-01-01 00:00 UTC. */
std::uint64_t GetCurrentTimeInSeconds();
} // namespace Brivant::JuceBrivantLib
