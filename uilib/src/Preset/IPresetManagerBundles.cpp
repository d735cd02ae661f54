// The preset store's import and export through bundles, with the unique names that imported presets take.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/files/PresetBundles.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
const char* const kChannel = "preset";

// A bank or preset name from a bundle without the separators and parent steps that would lead out of its folder.
std::string CleanImportedName(std::string name)
{
    std::string cleaned;
    // Separators go first, because dropping one can join two dots: "./." becomes ".." here and is
    // then erased by the loop below.
    for (char c : name)
        if (c != '/' && c != '\\')
            cleaned += c;
    // The search starts over after each erase until no pair is left: "Song..." loses its first two
    // dots and ends as "Song.", a single dot being kept.
    for (std::size_t at = cleaned.find(".."); at != std::string::npos; at = cleaned.find(".."))
        cleaned.erase(at, 2);
    return cleaned;
}
} // namespace

// The returned presets carry the bank and name they were given in the store, which may differ from
// those in the bundle. A preset that could not be saved is logged and stays in the list.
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
    std::set<std::string> imported;
    // Tells whether a user preset of this name in pack has its file already. The id comes by
    // value, so the caller's preset is untouched, and a name that is no valid file name counts as
    // free, without a path being made from it.
    const auto fileTaken = [&](PresetDataId id, const std::string& pack) {
        if (!IsValidPresetFileName(id.name) || !IsValidPresetFileName(pack))
            return false;
        id.bank = pack;
        id.factory = false;
        const std::string file = GetPresetFilePath(id, GetInstrumentFolder(id.instrument));
        return imported.count(file) != 0 || IsPathTaken(file);
    };
    // Without a controller nothing is known to the catalogue, and the files alone decide.
    const auto known = [&](const PresetDataId& id) {
        return controller != nullptr && !controller->findPresetFile(id).empty();
    };

    // The whole bundle goes into one pack, that of its first preset: presets of banks A and B,
    // with one of A first, all end in A.
    std::string pack = presets.front().id.bank;
    // One collision is enough to move the whole bundle to a new pack, so that it stays together
    // and is not mixed into the existing one.
    if (std::any_of(presets.begin(), presets.end(),
                    [&](const PresetData& preset) { return known(preset.id) || fileTaken(preset.id, pack); }))
    {
        const std::string given = pack;
        pack = MakeUniqueName(given, [&](const std::string& candidate) {
            return (controller != nullptr && controller->packExists(candidate)) ||
                   (IsValidPresetFileName(candidate) &&
                    std::any_of(presets.begin(), presets.end(), [&](const PresetData& preset) {
                        // The folder is looked at for the instrument of each preset, since one
                        // bundle may hold presets of several instruments and the new pack name
                        // must be free for them all.
                        return IsPathTaken(AppendPath(GetInstrumentFolder(preset.id.instrument), "User/" + candidate));
                    }));
        });
        if (pack != given)
            BrivantLog(kChannel, kLogWarning, "Import : presets of pack ", given,
                       " are already in the store, the bundle is imported into pack ", pack);
    }

    for (PresetData& preset : presets)
    {
        preset.id.bank = pack;
        const std::string given = preset.id.name;
        // The file is created where nothing is: one that another program put at the name meanwhile
        // makes the preset take the next free name.
        for (;;)
        {
            if (known(preset.id) || fileTaken(preset.id, pack))
            {
                // The search starts from the bundle's name at each pass, not from the last name
                // tried, so suffixes do not pile up.
                preset.id.name = MakeUniqueName(given, [&](const std::string& candidate) {
                    PresetDataId id = preset.id;
                    id.name = candidate;
                    return (controller != nullptr && controller->findPresetFileByName(candidate)) ||
                           fileTaken(id, pack);
                });
                if (preset.id.name != given)
                    BrivantLog(kChannel, kLogWarning, "Import : a preset ", given, " is already in pack ", pack,
                               ", the imported one is saved as ", preset.id.name);
            }
            preset.id.factory = false;
            // Entered before the file is created: after kTaken the next pass finds the path here
            // and takes another name, even if the other program's file has gone again by then.
            imported.insert(GetPresetFilePath(preset.id, GetInstrumentFolder(preset.id.instrument)));
            const PresetCreation created = CreatePresetInStore(preset, 0);
            if (created == PresetCreation::kFailed)
                BrivantLog(kChannel, kLogError, "Import : could not save to file ", PresetDataIdToString(preset.id));
            // A failed save leaves the loop as well; only kTaken is worth another pass, because
            // another name can cure it.
            if (created != PresetCreation::kTaken)
                break;
        }
    }

    if (controller != nullptr)
        controller->refresh();
    return presets;
}

bool IPresetManager::ExportPresets(const std::string& path, const std::vector<PresetData>& presets)
{
    std::vector<PresetData> copy = presets;
    if (mPresetParamWrapper != nullptr)
    {
        mPresetParamWrapper->OnBeforeSavePreset();
        const PresetDataId& current = mState.preset.id;
        // The match is by bank and name, and only the first one is replaced. It receives the
        // captured state, so that changes not yet saved go into the bundle; the caller's list
        // stays as it was.
        for (PresetData& preset : copy)
            if (preset.id.bank == current.bank && preset.id.name == current.name)
            {
                preset = mPresetParamWrapper->CaptureCurrentPreset(0);
                break;
            }
    }
    return WriteExportBundle(path, copy);
}

// Asks the catalogue only, not the folders as ImportPresets does; without a controller every
// candidate counts as free.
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
