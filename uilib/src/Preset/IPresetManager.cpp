/*
 * Turns an instrument's numeric version into decimal text, "0" past the instrument table.
 */
#include "Preset/IPresetManager.h"

#include "Preset/InstrumentTable.h"

namespace Brivant::JuceBrivantLib
{
std::string IPresetManager::GetInstrumentVersionString(InstrumentIndex instrument)
{
    return std::to_string(GetInstrumentVersion(instrument));
}
} // namespace Brivant::JuceBrivantLib
