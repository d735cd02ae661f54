/*
 * Turns a folder tree of presets into factory presets with renamed types and banks, saved under
 * the folder's parent. All files are loaded before the first save, so the walk cannot meet its own
 * output. A preset that fails to load or save is skipped and the others go on, but a failure of
 * the walk itself ends the run before anything is saved.
 */
#include "Preset/PresetFolderMigration.h"

#include <boost/filesystem.hpp>
#include <exception>
#include <vector>

#include "Preset/PresetFiles.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
// The first matching entry decides, and its value is not looked up again: with A to B and B to C,
// A becomes B. An empty key matches any name, so entries behind it are not reached.
void ApplyAlias(const PresetAliasTable& table, std::string& name)
{
    for (const auto& [key, value] : table)
    {
        if (key.empty() || key == name)
        {
            name = value;
            return;
        }
    }
}
} // namespace

void ConvertPresetData(PresetData& preset, const PresetAliasTable& types, const PresetAliasTable& packs)
{
    // Taken before the changes, since the log line needs the old identity.
    const std::string before = PresetDataIdToString(preset.id);
    preset.id.factory = true;
    for (auto& child : preset.children)
        child.factory = true;
    ApplyAlias(types, preset.id.type);
    ApplyAlias(packs, preset.id.bank);
    // Children take the bank aliases only; their types stay as loaded.
    for (auto& child : preset.children)
        ApplyAlias(packs, child.bank);
    BrivantLog("common", kLogError, "Convert file ", before, " to  ", PresetDataIdToString(preset.id));
}

void ConvertPresetFolder(const std::string& folder, const PresetAliasTable& types, const PresetAliasTable& packs)
{
    std::vector<PresetData> presets;
    try
    {
        for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry)
        {
            const fs::path& file = entry->path();
            // Hidden files are no presets: among them the temporaries of interrupted saves.
            if (!fs::is_regular_file(entry->status()) || file.filename().string().front() == '.')
                continue;
            try
            {
                PresetData preset;
                // A false result skips the file without a log line; only an exception is logged.
                if (LoadPresetFile(file.string(), preset, true))
                    presets.push_back(std::move(preset));
            }
            catch (const std::exception&)
            {
                BrivantLog("preset", kLogError, "Invalid preset : could not read data ",
                           file.parent_path().filename().string(), " ", file.stem().string());
            }
        }
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog("preset", kLogError, "Could not walk the preset folder ", folder, " : ", error.what());
        return;
    }

    const std::string destination = GetParentFolder(folder);
    for (auto& preset : presets)
    {
        ConvertPresetData(preset, types, packs);
        try
        {
            SavePresetData(preset, destination);
        }
        catch (const std::exception& error)
        {
            BrivantLog("preset", kLogError, "Could not save ", PresetDataIdToString(preset.id), " : ", error.what());
        }
    }
}
} // namespace Brivant::JuceBrivantLib
