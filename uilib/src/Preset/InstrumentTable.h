#pragma once

#include <cstdint>
#include <string>

#include "Preset/PresetData.h"

namespace Brivant::JuceBrivantLib
{
/** Number of rows of the instrument table. */
constexpr InstrumentIndex kNbInstruments = 20;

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
