// The preset store's import and export through bundles, with the unique names that imported presets take.
#include <functional>
#include <string>
#include <vector>

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetBundles.h"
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
    for (char c : name)
        if (c != '/' && c != '\\')
            cleaned += c;
    for (std::size_t at = cleaned.find(".."); at != std::string::npos; at = cleaned.find(".."))
        cleaned.erase(at, 2);
    return cleaned;
}

// text, or text + "_" + n for the first n from 1 whose candidate the test does not know.
std::string MakeUniqueName(const std::string& text, PresetBrowserController* controller,
                           const std::function<bool(PresetBrowserController&, const std::string&)>& exists)
{
    std::string candidate = StripNumericSuffix(text);
    if (controller == nullptr)
        return candidate;
    for (int n = 1; exists(*controller, candidate); ++n)
        candidate = text + "_" + std::to_string(n);
    return candidate;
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

    PresetBrowserController* controller = mPresetBrowserController.get();
    std::string pack = presets.front().id.bank;
    if (controller != nullptr)
        for (const PresetData& preset : presets)
            if (!controller->findPresetFile(preset.id).empty())
            {
                pack = MakeUniquePackName(pack);
                break;
            }

    for (PresetData& preset : presets)
    {
        preset.id.bank = pack;
        if (controller != nullptr && !controller->findPresetFile(preset.id).empty())
            preset.id.name = MakeUniquePresetName(preset.id.name);
        preset.id.factory = false;
        if (!SavePresetToStore(preset, 0))
            BrivantLog(kChannel, kLogError, "Import : could not save to file ", PresetDataIdToString(preset.id));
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
    return MakeUniqueName(pack, mPresetBrowserController.get(),
                          [](PresetBrowserController& controller, const std::string& name) {
                              return controller.packExists(name);
                          });
}

std::string IPresetManager::MakeUniquePresetName(const std::string& name)
{
    return MakeUniqueName(name, mPresetBrowserController.get(),
                          [](PresetBrowserController& controller, const std::string& candidate) {
                              return controller.findPresetFileByName(candidate);
                          });
}
} // namespace Brivant::JuceBrivantLib
