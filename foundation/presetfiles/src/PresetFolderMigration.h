#pragma once

#include <map>
#include <string>

#include "presetfiles/PresetData.h"

namespace Brivant::JuceBrivantLib
{
/** Name aliases: the first entry whose key is empty or equal to a name gives its new name. */
using PresetAliasTable = std::map<std::string, std::string>;

/** Marks a preset and its children factory and renames its type and the packs through the tables. */
void ConvertPresetData(PresetData& preset, const PresetAliasTable& types, const PresetAliasTable& packs);

/** Converts every preset file below folder and saves it again as a factory preset below folder's parent. */
void ConvertPresetFolder(const std::string& folder, const PresetAliasTable& types, const PresetAliasTable& packs);
} // namespace Brivant::JuceBrivantLib
