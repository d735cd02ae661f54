#pragma once

#include <string>

#include "presetfiles/PresetData.h"

namespace Brivant::JuceBrivantLib
{
/**
    Keeps, of preset's values and string values, only the keys that begin with prefix, each stored
    again under replacement followed by the rest of the key.
*/
void ReplaceParameterPrefix(PresetData& preset, const std::string& prefix, const std::string& replacement);
} // namespace Brivant::JuceBrivantLib
