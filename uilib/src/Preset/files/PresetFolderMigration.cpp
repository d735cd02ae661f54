#include "Preset/files/PresetFolderMigration.h"

#include <boost/filesystem.hpp>
#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetBundles.h"
#include "Preset/files/PresetFiles.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
// What a migrated preset finds at a target it may take.
enum class Target
{
    kFree,
    kTaken,      ///< another preset is there, or a preset of this migration was saved there
    kSame,       ///< the preset, as this migration writes it, is there already
    kItsOwnFile  ///< the file the preset was read from: it is rewritten in place
};

// True when the file at path holds preset's archive, byte for byte.
bool HoldsPreset(const std::string& path, const PresetData& preset)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    const std::string content(std::istreambuf_iterator<char>(file), {});
    return !file.bad() && content == EncodePresetDataArchive(preset);
}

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

    // A migration replaces no preset but the one it rewrites in place, and saves no preset twice: a
    // target that already holds the preset as this migration would write it (an earlier run wrote
    // it there, under its own name or a free one, or it is a preset of the folder) is the preset's,
    // and it is not written again.
    const std::string destination = GetParentFolder(folder);
    // Targets that a preset of this migration was saved to or found at.
    std::set<std::string> claimed;
    for (auto& read : presets)
    {
        const std::string& source = read.first;
        PresetData& preset = read.second;
        ConvertPresetData(preset, types, packs);
        const auto locate = [&](const PresetDataId& id) {
            if (!IsValidPresetFileName(id.name) || !IsValidPresetFileName(id.bank))
                return Target::kFree; // refused and logged by the save
            const std::string target = GetPresetFilePath(id, destination);
            if (IsPathTaken(target))
            {
                boost::system::error_code error;
                if (fs::equivalent(source, target, error) && !error)
                    return Target::kItsOwnFile;
                // Found there also when another preset of this run claimed it: they are one preset.
                PresetData candidate = preset;
                candidate.id.name = id.name;
                if (HoldsPreset(target, candidate))
                    return Target::kSame;
                return Target::kTaken;
            }
            return claimed.count(target) != 0 ? Target::kTaken : Target::kFree;
        };
        const std::string given = preset.id.name;
        const std::string place = GetPresetFilePath(preset.id, destination);
        try
        {
            for (;;)
            {
                preset.id.name = given;
                if (locate(preset.id) == Target::kTaken)
                    preset.id.name = MakeUniqueName(given, [&](const std::string& candidate) {
                        PresetDataId id = preset.id;
                        id.name = candidate;
                        return locate(id) == Target::kTaken;
                    });
                const Target found = locate(preset.id);
                const std::string target = GetPresetFilePath(preset.id, destination);
                claimed.insert(target);
                if (found == Target::kSame)
                {
                    BrivantLog("preset", kLogNotice, "Migration : ", target, " holds the preset of ", source,
                               " already");
                    break;
                }
                if (target != place)
                    BrivantLog("preset", kLogWarning, "Migration : ", place, " is taken, the preset of ", source,
                               " is saved as ", target);
                if (found == Target::kItsOwnFile)
                {
                    if (!HoldsPreset(target, preset))
                        SavePresetData(preset, destination);
                    break;
                }
                // Another program put a file there since it was looked at: look again.
                if (CreatePresetData(preset, destination) != PresetCreation::kTaken)
                    break;
                claimed.erase(target);
            }
        }
        catch (const std::exception& error)
        {
            BrivantLog("preset", kLogError, "Could not save ", PresetDataIdToString(preset.id), " : ", error.what());
        }
    }
}
} // namespace Brivant::JuceBrivantLib
