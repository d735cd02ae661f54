#include "Preset/files/PresetFolderMigration.h"

#include <boost/filesystem.hpp>
#include <algorithm>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "Preset/files/PresetBundles.h"
#include "Preset/files/PresetFiles.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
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
    const std::string before = PresetDataIdToString(preset.id);
    preset.id.factory = true;
    for (auto& child : preset.children)
        child.factory = true;
    ApplyAlias(types, preset.id.type);
    ApplyAlias(packs, preset.id.bank);
    for (auto& child : preset.children)
        ApplyAlias(packs, child.bank);
    BrivantLog("common", kLogError, "Convert file ", before, " to  ", PresetDataIdToString(preset.id));
}

void ConvertPresetFolder(const std::string& folder, const PresetAliasTable& types, const PresetAliasTable& packs)
{
    // Each preset with the file it was read from.
    std::vector<std::pair<std::string, PresetData>> presets;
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
                if (LoadPresetFile(file.string(), preset, true))
                    presets.emplace_back(file.string(), std::move(preset));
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

    // In the order of their files, whatever the order of the walk, so that the same folder always
    // migrates the same way.
    std::sort(presets.begin(), presets.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });

    // A migration replaces no preset but the one it rewrites in place: a target is taken when
    // another file is there or an earlier preset of this migration was saved to it.
    const std::string destination = GetParentFolder(folder);
    std::set<std::string> written;
    for (auto& [source, preset] : presets)
    {
        ConvertPresetData(preset, types, packs);
        const std::string& from = source;
        const auto taken = [&](const PresetDataId& id) {
            if (!IsValidPresetFileName(id.name) || !IsValidPresetFileName(id.bank))
                return false;
            const std::string target = GetPresetFilePath(id, destination);
            if (written.count(target) != 0)
                return true;
            if (!IsPathTaken(target))
                return false;
            boost::system::error_code error;
            return !fs::equivalent(from, target, error) || error;
        };
        if (taken(preset.id))
        {
            const std::string place = GetPresetFilePath(preset.id, destination);
            PresetDataId& id = preset.id;
            id.name = MakeUniqueName(id.name, [&](const std::string& candidate) {
                PresetDataId free = id;
                free.name = candidate;
                return taken(free);
            });
            BrivantLog("preset", kLogWarning, "Migration : ", place, " is taken, the preset of ", source,
                       " is saved as ", GetPresetFilePath(id, destination));
        }
        written.insert(GetPresetFilePath(preset.id, destination));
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
