#include "PresetFolderMigration.h"

#include <boost/filesystem.hpp>
#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "presetfiles/PresetArchive.h"
#include "presetfiles/FreeNameSearch.h"
#include "presetfiles/PresetBundles.h"
#include "presetfiles/PresetFiles.h"
#include "presetfiles/RunMark.h"
#include "foundation/FileReplacement.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
// The mark of the places that hold a preset of id's identity: its type, pack and kind (the name is
// the place's own).
std::string IdentityMark(const PresetDataId& id)
{
    return "identity\n" + id.type + '\0' + id.bank + '\0' + (id.factory ? "1" : "0");
}

// The mark of the places that hold preset's content under their own name.
std::string ContentMarkOf(PresetData preset)
{
    preset.id.name.clear();
    return "content\n" + ContentMark(EncodePresetDataArchive(preset));
}

// A path as a key: the same file however the path was composed.
std::string PathKey(const std::string& path)
{
    return fs::path(path).lexically_normal().string();
}

/**
    The presets in the bank folders of a migration's destination as they were before the run saved
    there, by what they hold but for their name: a preset that the user renamed after an earlier
    run migrated it is found under its new name. Each folder is read once, when first asked for.
*/
class PresetsByContent
{
public:
    /** The names in bankFolder of the files that hold a preset of contentMark. */
    std::vector<std::string> NamesOf(const std::string& bankFolder, const std::string& contentMark)
    {
        auto [folder, added] = mFolders.try_emplace(PathKey(bankFolder));
        if (added)
            Read(bankFolder, folder->second);
        std::vector<std::string> names;
        const auto [first, last] = folder->second.equal_range(contentMark);
        for (auto found = first; found != last; ++found)
            names.push_back(found->second);
        return names;
    }

private:
    static void Read(const std::string& bankFolder, std::multimap<std::string, std::string>& byContent)
    {
        boost::system::error_code error;
        for (fs::directory_iterator entry(bankFolder, error), end; !error && entry != end; entry.increment(error))
        {
            const std::string name = entry->path().filename().string();
            PresetData stored;
            if (!IsValidPresetFileName(name) || name.front() == '.' || !fs::is_regular_file(entry->symlink_status()) ||
                !ReadStoredPresetData(entry->path().string(), stored))
                continue;
            byContent.emplace(ContentMarkOf(stored), name);
        }
    }

    std::map<std::string, std::multimap<std::string, std::string>> mFolders;
};

/** The mark of a migration into destination under way. */
const char* const kMigrationMark = ".migration-under-way";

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

    // A migration replaces no preset but the one it rewrites in place, and saves no preset twice.
    // A place that was there before the run holds the preset when it holds a preset of the same
    // identity (type, pack, name, kind) whatever its values: an earlier run saved it there, under its
    // own name or a free one, and the user may have edited it since; a place holds one preset of the
    // run at the most. A place this run saved to holds that preset, and any preset of the same bytes.
    const std::string destination = GetParentFolder(folder);
    // The identities of the files read as they were before the run (some are rewritten in place).
    std::map<std::string, PresetDataId> before;
    for (const auto& read : presets)
        before.emplace(PathKey(read.first), read.second.id);
    // The places that a preset of this run took: the mark of what they hold.
    std::map<std::string, std::string> claimed;
    FreeNameSearch names;
    // The places of the presets' own names: none is another preset's under a name the user gave it.
    std::set<std::string> ownPlaces;
    for (auto& read : presets)
    {
        ConvertPresetData(read.second, types, packs);
        ownPlaces.insert(PathKey(GetPresetFilePath(read.second.id, destination)));
    }
    PresetsByContent byContent;
    // Of the files of names in bankFolder, one that neither this run took nor another preset's own name is.
    const auto renamedCopy = [&](const std::vector<std::string>& found, const std::string& bankFolder) {
        for (const std::string& name : found)
        {
            const std::string file = AppendPath(bankFolder, name);
            if (claimed.count(PathKey(file)) == 0 && ownPlaces.count(PathKey(file)) == 0)
                return file;
        }
        return std::string();
    };
    // Under way until the migration ends: a run that a kill cut short left the mark, and the empty
    // placeholders of its new files (where the file system has neither a rename that replaces
    // nothing nor links) are this run's to take.
    const std::string markPath = AppendPath(destination, kMigrationMark);
    const bool resumed = RunMark::LeftAt(markPath).has_value();
    const RunMark underWay(markPath, std::string());
    for (auto& read : presets)
    {
        const std::string& source = read.first;
        PresetData& preset = read.second;
        const std::string given = preset.id.name;
        const std::string place = GetPresetFilePath(preset.id, destination);
        try
        {
            boost::system::error_code error;
            if (IsValidPresetFileName(given) && IsValidPresetFileName(preset.id.bank) && IsPathTaken(place) &&
                fs::equivalent(source, place, error) && !error)
            {
                // The file it was read from: rewritten in place.
                if (!HoldsPreset(place, preset))
                    SavePresetData(preset, destination);
                continue;
            }

            const std::string contentMark = ContentMarkOf(preset);
            const std::vector<std::string> marks{IdentityMark(preset.id), contentMark};
            const auto look = [&](const std::string& name) {
                PresetDataId id = preset.id;
                id.name = name;
                if (!IsValidPresetFileName(id.name) || !IsValidPresetFileName(id.bank))
                    return FreeNameSearch::Place::Free(); // refused and logged by the save
                const std::string target = PathKey(GetPresetFilePath(id, destination));
                const auto taken = claimed.find(target);
                if (taken != claimed.end())
                    return FreeNameSearch::Place::Holds(taken->second);
                PresetDataId stored;
                const auto read = before.find(target);
                if (resumed && read == before.end() && IsEmptyRegularFile(target) && RemoveAbandonedPlaceholder(target))
                    BrivantLog("preset", kLogNotice, "Migration : removed the placeholder of a save cut short : ",
                               target);
                if (read != before.end())
                    stored = read->second;
                else if (!IsPathTaken(target))
                    return FreeNameSearch::Place::Free();
                else if (!ReadStoredPresetDataId(target, stored))
                    return FreeNameSearch::Place::Taken();
                if (stored.name != name)
                    return FreeNameSearch::Place::Taken();
                return FreeNameSearch::Place::Holds(IdentityMark(stored));
            };
            const FreeNameSearch::Candidates candidates({given, StripNumericSuffix(given)}, given);
            const std::string bankFolder = fs::path(place).parent_path().string();
            for (;;)
            {
                const FreeNameSearch::Found found = names.Find(bankFolder, candidates, marks, look);
                preset.id.name = found.name;
                const std::string target = GetPresetFilePath(preset.id, destination);
                if (found.holds)
                {
                    claimed[PathKey(target)] = contentMark;
                    BrivantLog("preset", kLogNotice, "Migration : ", target, " holds the preset of ", source,
                               " already");
                    break;
                }
                // A preset that the user renamed after an earlier run migrated it holds it already:
                // it is not made again.
                const std::string renamed = renamedCopy(byContent.NamesOf(bankFolder, contentMark), bankFolder);
                if (!renamed.empty())
                {
                    claimed[PathKey(renamed)] = contentMark;
                    BrivantLog("preset", kLogNotice, "Migration : ", renamed, " holds the preset of ", source,
                               " already, under another name");
                    break;
                }
                if (target != place)
                    BrivantLog("preset", kLogWarning, "Migration : ", place, " is taken, the preset of ", source,
                               " is saved as ", target);
                const PresetCreation created = CreatePresetData(preset, destination);
                if (created == PresetCreation::kCreated)
                    claimed[PathKey(target)] = contentMark;
                // Another program put a file there since it was looked at: look again.
                if (created != PresetCreation::kTaken)
                    break;
            }
        }
        catch (const std::exception& error)
        {
            BrivantLog("preset", kLogError, "Could not save ", PresetDataIdToString(preset.id), " : ", error.what());
        }
    }
}
} // namespace Brivant::JuceBrivantLib
