#include "Preset/PresetBundles.h"

#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetArchive.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "foundation/Log.h"
#include "ziptool/ZipFile.h"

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

// Puts bytes at path through a file written beside it; path is replaced only once the file is whole.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    const fs::path target(path);
    std::string temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 4 && file == nullptr; ++attempt)
    {
        temporary = (target.parent_path() / fs::unique_path(".%%%%-%%%%-%%%%-%%%%.tmp")).string();
        file = std::fopen(temporary.c_str(), "wbx");
    }
    if (file == nullptr)
    {
        BrivantLog(kChannel, kLogError, "Export : could not create the bundle ", path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;

    boost::system::error_code error;
    bool placed = written && closed;
    // Only an empty folder gives way to the bundle.
    if (placed && fs::is_directory(fs::symlink_status(target, error)))
        placed = fs::remove(target, error) && !error;
    if (placed)
    {
        fs::rename(temporary, target, error);
        placed = !error;
    }
    if (!placed)
    {
        BrivantLog(kChannel, kLogError, "Export : could not write the bundle ", path);
        fs::remove(temporary, error);
    }
    return placed;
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

std::string StripNumericSuffix(const std::string& text)
{
    const std::size_t underscore = text.rfind('_');
    if (underscore == std::string::npos)
        return text;
    try
    {
        std::stoi(text.substr(underscore + 1));
    }
    catch (const std::logic_error&)
    {
        return text;
    }
    return text.substr(0, underscore);
}

std::vector<PresetData> ReadImportBundle(const std::string& path)
{
    boost::system::error_code error;
    if (!fs::is_regular_file(path, error))
    {
        BrivantLog(kChannel, kLogError, "can only import regular files : ", path);
        return {};
    }

    ZipFile zip;
    try
    {
        std::ifstream file(path, std::ios::in | std::ios::binary);
        zip << file;
    }
    catch (const std::exception& failure)
    {
        BrivantLog(kChannel, kLogError, "Import : could not read the bundle ", path, " : ", failure.what());
        return {};
    }

    std::vector<PresetData> presets;
    for (const auto& [name, bytes] : zip.mDatas)
    {
        // Folder entries of archives made by other tools.
        if (!name.empty() && name.back() == '/' && bytes.empty())
            continue;
        try
        {
            std::istringstream stream(bytes);
            PresetData preset;
            ReadPresetDataArchive(preset, stream);
            presets.push_back(std::move(preset));
        }
        catch (const std::exception& failure)
        {
            BrivantLog(kChannel, kLogError, "Import : the bundle entry ", name, " is not a preset : ", failure.what());
        }
    }
    return presets;
}

bool WriteExportBundle(const std::string& path, const std::vector<PresetData>& presets)
{
    boost::system::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_not_found && !error)
        BrivantLog(kChannel, kLogError, "This file is already existing, delete it before exporting: ", path);

    std::ostringstream archive;
    try
    {
        ZipFile zip;
        for (const PresetData& preset : presets)
        {
            const std::string name = preset.id.bank + "/" + preset.id.name;
            if (zip.mDatas.count(name) != 0)
                continue;
            std::stringstream entry;
            WritePresetDataArchive(entry, preset);
            if (!zip.AddFile(name, entry))
                return false;
        }
        archive << zip;
    }
    catch (const std::exception& failure)
    {
        BrivantLog(kChannel, kLogError, "Export : could not write the bundle ", path, " : ", failure.what());
        return false;
    }
    return ReplaceFile(path, archive.str());
}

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
