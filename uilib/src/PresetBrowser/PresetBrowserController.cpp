#include "PresetBrowser/PresetBrowserController.h"

#include <algorithm>

namespace Brivant::JuceBrivantLib
{
PresetBrowserController::PresetBrowserController(const std::string& databasePath,
                                                 const std::vector<std::string>& /*instrumentNames*/,
                                                 const std::string& /*multiInstrumentName*/, bool /*updateAtStart*/,
                                                 bool /*asynchronous*/)
    : mDatabasePath(databasePath)
{
}

PresetBrowserController::~PresetBrowserController() = default;

int PresetBrowserController::addOrUpdatePreset(const PresetDataId& preset, const std::string& filePath,
                                               std::uint64_t /*time*/, bool /*ownTransaction*/)
{
    const auto row =
        std::find_if(mRows.begin(), mRows.end(), [&](const Row& candidate) { return candidate.filePath == filePath; });
    if (row != mRows.end())
    {
        row->preset = preset;
        return row->key;
    }
    mRows.push_back({mNextKey, preset, filePath});
    return mNextKey++;
}

std::string PresetBrowserController::findPresetFile(const PresetDataId& preset)
{
    for (const Row& row : mRows)
        if (row.preset.name == preset.name && row.preset.instrument == preset.instrument &&
            row.preset.bank == preset.bank)
            return row.filePath;
    return {};
}

bool PresetBrowserController::findPresetFileByName(const std::string& name)
{
    return std::any_of(mRows.begin(), mRows.end(), [&](const Row& row) { return row.preset.name == name; });
}

bool PresetBrowserController::packExists(const std::string& pack)
{
    return std::any_of(mRows.begin(), mRows.end(), [&](const Row& row) { return row.preset.bank == pack; });
}

void PresetBrowserController::refresh()
{
    // No result views are attached to this catalogue.
}
} // namespace Brivant::JuceBrivantLib
