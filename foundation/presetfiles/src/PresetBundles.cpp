#include "presetfiles/PresetBundles.h"

#include <boost/filesystem.hpp>
#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "presetfiles/PresetArchive.h"
#include "presetfiles/PresetFiles.h"
#include "presetfiles/ReplacementFile.h"
#include "foundation/Log.h"
#include "ziptool/ZipFile.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
const char* const kChannel = "preset";

// Puts bytes at path through a file written beside it; path is replaced only once the file is whole.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    // Whatever is at path gives way, as a user who exports over a file expects.
    ReplacementFile file(path, true);
    if (!file.IsOpen())
    {
        BrivantLog(kChannel, kLogError, "Export : could not create the bundle ", path);
        return false;
    }
    bool placed = file.Write(bytes);

    const fs::path target(path);
    boost::system::error_code error;
    // Only an empty folder gives way to the bundle.
    if (placed && fs::is_directory(fs::symlink_status(target, error)))
        placed = fs::remove(target, error) && !error;
    if (placed)
        placed = file.Commit();
    if (!placed)
        BrivantLog(kChannel, kLogError, "Export : could not write the bundle ", path);
    return placed;
}

// True when the last element of an entry name is a temporary file of an interrupted save.
bool IsTemporaryEntry(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return IsTemporaryFileName(slash == std::string::npos ? name : name.substr(slash + 1));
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

std::string MakeUniqueName(const std::string& text, const std::function<bool(const std::string&)>& taken)
{
    std::string candidate = StripNumericSuffix(text);
    for (int n = 1; taken(candidate); ++n)
        candidate = text + "_" + std::to_string(n);
    return candidate;
}

std::vector<PresetData> ReadImportBundle(const std::string& path)
{
    boost::system::error_code error;
    if (!fs::is_regular_file(path, error))
    {
        BrivantLog(kChannel, kLogError, "can only import regular files : ", path);
        return {};
    }

    std::ifstream file(path, std::ios::in | std::ios::binary);
    std::unique_ptr<ZipReader> zip;
    try
    {
        zip = std::make_unique<ZipReader>(file);
    }
    catch (const std::exception& failure)
    {
        BrivantLog(kChannel, kLogError, "Import : could not read the bundle ", path, " : ", failure.what());
        return {};
    }

    // The entries in ascending order of name, the first of each name; each is read on its own, so
    // the bundle holds one entry in memory at a time, none larger than a preset file.
    const std::vector<ZipDirectoryEntry>& records = zip->Records();
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t left, std::size_t right) { return records[left].fileName < records[right].fileName; });
    std::vector<PresetData> presets;
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        const ZipDirectoryEntry& record = records[order[k]];
        const std::string& name = record.fileName;
        if (k > 0 && records[order[k - 1]].fileName == name)
            continue;
        // Folder entries of archives made by other tools.
        if (!name.empty() && name.back() == '/' && record.compressedSize == 0)
            continue;
        if (IsTemporaryEntry(name))
        {
            BrivantLog(kChannel, kLogNotice, "Import : the bundle entry ", name,
                       " is the temporary file of an interrupted save and is left out");
            continue;
        }
        if (record.compressedSize > kMaxPresetFileBytes)
        {
            BrivantLog(kChannel, kLogError, "Import : the bundle entry ", name, " is not a preset : more than ",
                       kMaxPresetFileBytes >> 20, " MiB");
            continue;
        }
        try
        {
            PresetData preset;
            DecodePresetDataArchive(preset, zip->ReadEntry(order[k]));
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

} // namespace Brivant::JuceBrivantLib
