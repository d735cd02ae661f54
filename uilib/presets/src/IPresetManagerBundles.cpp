// The preset store's import and export through bundles, with the unique names that imported presets take.
#include <algorithm>
#include <boost/filesystem.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "presets/IPresetManager.h"
#include "presets/IPresetParamWrapper.h"
#include "presetfiles/FreeNameSearch.h"
#include "presetfiles/PresetArchive.h"
#include "presetfiles/PresetBundles.h"
#include "presetfiles/PresetFiles.h"
#include "presetfiles/ReplacementFile.h"
#include "presetfiles/RunMark.h"
#include "presets/browser/PresetBrowserController.h"
#include "foundation/FileReplacement.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
const char* const kChannel = "preset";

// A bank or preset name from a bundle without the separators and parent steps that would lead out of its folder.
std::string CleanImportedName(std::string name)
{
    std::string cleaned;
    for (char c : name)
        if (c != '/' && c != '\\')
            cleaned += c;
    for (std::size_t at = cleaned.find(".."); at != std::string::npos; at = cleaned.find(".."))
        cleaned.erase(at, 2);
    return cleaned;
}

// True when something is at folder, the folder of a pack: a file, or a folder with anything but the
// temporary files of saves cut short (an import killed before it saved a preset leaves an empty folder).
bool IsPackTaken(const std::string& folder)
{
    boost::system::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (!fs::exists(status))
        return false;
    if (!fs::is_directory(status))
        return true;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (!IsTemporaryFileName(entry->path().filename().string()))
            return true;
    return error.value() != 0;
}

// The mark of an import of presets under way, in the presets root: one a bundle, whatever its name.
std::string ImportMarkPath(const std::string& root, const std::vector<PresetData>& presets)
{
    std::string content;
    for (const PresetData& preset : presets)
        content += EncodePresetDataArchive(preset);
    return AppendPath(root, ".import-" + ContentMark(content) + ".mark");
}

// What a file holds when it holds preset under the name of the file: the mark of its place.
std::string StoredContentMark(PresetData preset)
{
    preset.id.name.clear();
    return ContentMark(EncodePresetDataArchive(preset));
}
} // namespace

std::vector<PresetData> IPresetManager::ImportPresets(const std::string& path)
{
    std::vector<PresetData> presets = ReadImportBundle(path);
    if (presets.empty())
        return presets;
    for (PresetData& preset : presets)
    {
        preset.id.bank = CleanImportedName(preset.id.bank);
        preset.id.name = CleanImportedName(preset.id.name);
    }

    // An import replaces no preset: a name is taken when the catalogue knows it, when its file is
    // in the store, or when a preset of this bundle was saved under it.
    PresetBrowserController* controller = mPresetBrowserController.get();
    // The files that this import saved a preset to or found one at.
    std::set<std::string> imported;
    const auto fileOf = [&](PresetDataId id, const std::string& pack) {
        id.bank = pack;
        id.factory = false;
        return GetPresetFilePath(id, GetInstrumentFolder(id.instrument));
    };
    const auto fileTaken = [&](const PresetDataId& id, const std::string& pack) {
        if (!IsValidPresetFileName(id.name) || !IsValidPresetFileName(pack))
            return false;
        const std::string file = fileOf(id, pack);
        return imported.count(file) != 0 || IsPathTaken(file);
    };
    const auto known = [&](const PresetDataId& id) {
        return controller != nullptr && !controller->findPresetFile(id).empty();
    };
    const auto inPack = [](PresetData preset, const std::string& pack) {
        preset.id.bank = pack;
        preset.id.factory = false;
        return preset;
    };
    // A pack that holds some presets of this bundle byte for byte and not all, as an import cut
    // short left it, is completed rather than imported again beside it. (A pack that holds them all
    // is one the bundle was imported into, or exported from: it is imported again into another.)
    const auto holdsPartOfBundle = [&](const std::string& pack) {
        if (!IsValidPresetFileName(pack))
            return false;
        const auto held = [&](const PresetData& preset) {
            return IsValidPresetFileName(preset.id.name) && HoldsPreset(fileOf(preset.id, pack), inPack(preset, pack));
        };
        return std::any_of(presets.begin(), presets.end(), held) &&
               !std::all_of(presets.begin(), presets.end(), held);
    };

    const std::string bundlePack = presets.front().id.bank;
    std::string pack = bundlePack;
    // An import of this bundle that a kill cut short, after its last save as well, left its mark
    // and the pack it chose: this one completes that pack.
    const std::string markPath = ImportMarkPath(mPresetsRootFolder, presets);
    const std::optional<std::string> leftPack = RunMark::LeftAt(markPath);
    const bool resumed = leftPack && IsValidPresetFileName(*leftPack);
    if (resumed)
        pack = *leftPack;
    bool completed = resumed || holdsPartOfBundle(pack);
    if (!completed && std::any_of(presets.begin(), presets.end(), [&](const PresetData& preset) {
            return known(preset.id) || fileTaken(preset.id, pack);
        }))
    {
        pack = MakeUniqueName(bundlePack, [&](const std::string& candidate) {
            if (holdsPartOfBundle(candidate))
            {
                completed = true;
                return false;
            }
            return (controller != nullptr && controller->packExists(candidate)) ||
                   (IsValidPresetFileName(candidate) &&
                    std::any_of(presets.begin(), presets.end(), [&](const PresetData& preset) {
                        return IsPackTaken(AppendPath(GetInstrumentFolder(preset.id.instrument), "User/" + candidate));
                    }));
        });
    }
    if (resumed)
        BrivantLog(kChannel, kLogWarning, "Import : an import of the bundle into pack ", pack,
                   " was cut short, the import completes it");
    else if (completed)
        BrivantLog(kChannel, kLogWarning, "Import : pack ", pack,
                   " holds presets of the bundle already, the import completes it");
    else if (pack != bundlePack)
        BrivantLog(kChannel, kLogWarning, "Import : presets of pack ", bundlePack,
                   " are already in the store, the bundle is imported into pack ", pack);

    // Under way until the import ends, whatever ends it.
    const RunMark underWay(markPath, pack);

    // Files that hold a preset of the same values under another form of archive: no place of that preset.
    std::set<std::string> otherBytes;
    FreeNameSearch names;
    std::vector<PresetData> stored;
    for (PresetData& preset : presets)
    {
        preset = inPack(preset, pack);
        const std::string given = preset.id.name;
        const std::string mark = StoredContentMark(preset);
        const auto look = [&](const std::string& name) {
            PresetDataId id = preset.id;
            id.name = name;
            if (!IsValidPresetFileName(name) || !IsValidPresetFileName(pack))
                return FreeNameSearch::Place::Free(); // refused and logged by the save
            const std::string file = fileOf(id, pack);
            if (imported.count(file) != 0 || otherBytes.count(file) != 0)
                return FreeNameSearch::Place::Taken();
            // The empty placeholder of a new file whose save the import cut short left: its own.
            if (resumed && IsEmptyRegularFile(file) && RemoveAbandonedPlaceholder(file))
                BrivantLog(kChannel, kLogNotice, "Import : removed the placeholder of a save cut short : ", file);
            if (IsPathTaken(file))
            {
                PresetData there;
                if (ReadStoredPresetData(file, there) && there.id.name == name)
                    return FreeNameSearch::Place::Holds(StoredContentMark(there));
                return FreeNameSearch::Place::Taken();
            }
            const bool catalogued =
                name == given ? known(id) : controller != nullptr && controller->findPresetFileByName(name);
            return catalogued ? FreeNameSearch::Place::Taken() : FreeNameSearch::Place::Free();
        };
        const FreeNameSearch::Candidates candidates({given, StripNumericSuffix(given)}, given);
        const std::string bankFolder = AppendPath(GetInstrumentFolder(preset.id.instrument), "User/" + pack);
        // The file is created where nothing is: one that another program put at the name meanwhile
        // makes the preset take the next free name.
        for (;;)
        {
            const FreeNameSearch::Found found = names.Find(bankFolder, candidates, {mark}, look);
            preset.id.name = found.name;
            const std::string file = fileOf(preset.id, pack);
            if (found.holds)
            {
                if (!HoldsPreset(file, preset))
                {
                    otherBytes.insert(file);
                    continue;
                }
                imported.insert(file);
                stored.push_back(preset);
                if (controller != nullptr)
                    controller->addOrUpdatePreset(preset.id, file, 0, true);
                BrivantLog(kChannel, kLogNotice, "Import : ", file, " holds the imported preset ", given, " already");
                break;
            }
            if (preset.id.name != given)
                BrivantLog(kChannel, kLogWarning, "Import : a preset ", given, " is already in pack ", pack,
                           ", the imported one is saved as ", preset.id.name);
            imported.insert(file);
            const PresetCreation created = CreatePresetInStore(preset, 0);
            if (created == PresetCreation::kCreated)
                stored.push_back(preset);
            else if (created == PresetCreation::kFailed)
                BrivantLog(kChannel, kLogError, "Import : could not save to file ", PresetDataIdToString(preset.id));
            if (created != PresetCreation::kTaken)
                break;
            imported.erase(file);
        }
    }

    if (controller != nullptr)
        controller->refresh();
    return stored;
}

bool IPresetManager::ExportPresets(const std::string& path, const std::vector<PresetData>& presets)
{
    std::vector<PresetData> copy = presets;
    if (mPresetParamWrapper != nullptr)
    {
        mPresetParamWrapper->OnBeforeSavePreset();
        const PresetDataId& current = mState.preset.id;
        for (PresetData& preset : copy)
            if (preset.id.bank == current.bank && preset.id.name == current.name)
            {
                preset = mPresetParamWrapper->CaptureCurrentPreset(0);
                break;
            }
    }
    return WriteExportBundle(path, copy);
}

std::string IPresetManager::MakeUniquePackName(const std::string& pack)
{
    PresetBrowserController* controller = mPresetBrowserController.get();
    return MakeUniqueName(pack, [controller](const std::string& candidate) {
        return controller != nullptr && controller->packExists(candidate);
    });
}

std::string IPresetManager::MakeUniquePresetName(const std::string& name)
{
    PresetBrowserController* controller = mPresetBrowserController.get();
    return MakeUniqueName(name, [controller](const std::string& candidate) {
        return controller != nullptr && controller->findPresetFileByName(candidate);
    });
}
} // namespace Brivant::JuceBrivantLib
