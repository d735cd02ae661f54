#pragma once

#include <functional>
#include <string>
#include <vector>

#include "presetfiles/PresetData.h"

/*
    Preset bundles: one zip archive of stored entries, one entry per preset, named
    <bank>/<name> and holding the preset's archive text (the bytes of its own file).
*/
namespace Brivant::JuceBrivantLib
{
/** The presets of the bundle at path, in ascending order of entry name; entries that are no preset are left out. */
std::vector<PresetData> ReadImportBundle(const std::string& path);

/**
    Writes presets as a bundle at path, the first of each entry name only. The bundle is written
    beside path and renamed over it once whole; false (logged) when it is not in place.
*/
bool WriteExportBundle(const std::string& path, const std::vector<PresetData>& presets);

/** text without a last "_" and the number after it ("Bass_3" gives "Bass"); text itself otherwise. */
std::string StripNumericSuffix(const std::string& text);

/**
    The free variant of a name: StripNumericSuffix of text, else text + "_" + n for the first n
    from 1, the first candidate that taken refuses.
*/
std::string MakeUniqueName(const std::string& text, const std::function<bool(const std::string&)>& taken);
} // namespace Brivant::JuceBrivantLib
