/*
 * Reads and writes preset bundles: zip archives in which each entry is one preset in its own
 * archive encoding. Import decodes entry by entry and leaves out those that fail. Export builds
 * the complete zip in memory and only then hands it to ReplaceFile, which brings it to its
 * destination by a rename. Failures the functions handle end in an empty list or false.
 */
#include "Preset/PresetBundles.h"

#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Preset/PresetArchive.h"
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
    const fs::path target(path);
    std::string temporary;
    std::FILE* file = nullptr;
    // Each attempt draws a new random name. The "x" in the open mode makes fopen fail on a name
    // already taken, so a foreign file is not overwritten.
    for (int attempt = 0; attempt < 4 && file == nullptr; ++attempt)
    {
        // The temporary sits in the target's own folder so that the rename stays within one file
        // system. Its leading dot makes ConvertPresetFolder pass over it if it is left behind.
        temporary = (target.parent_path() / fs::unique_path(".%%%%-%%%%-%%%%-%%%%.tmp")).string();
        file = std::fopen(temporary.c_str(), "wbx");
    }
    if (file == nullptr)
    {
        BrivantLog(kChannel, kLogError, "Export : could not create the bundle ", path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here; the close must succeed as
    // well as the write.
    const bool closed = std::fclose(file) == 0;

    boost::system::error_code error;
    // The folder test looks at the path itself without following links, so a link to a folder is
    // not taken for a folder.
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

} // namespace

// "Bass_12" becomes "Bass", while "Bass" and "Bass_x" come back unchanged. std::logic_error covers
// both failures of stoi, so a number too large for an int also leaves the text whole.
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
    // With an error code the test does not throw; a missing path simply counts as not regular and
    // ends the import here.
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
    // Each entry's bytes are let go once read, so the bundle is held once at the most.
    while (!zip.mDatas.empty())
    {
        auto entry = zip.mDatas.extract(zip.mDatas.begin());
        const std::string& name = entry.key();
        // Folder entries of archives made by other tools.
        if (!name.empty() && name.back() == '/' && entry.mapped().empty())
            continue;
        // The try sits inside the loop so that a damaged entry costs only itself and the rest are
        // still imported.
        try
        {
            PresetData preset;
            DecodePresetDataArchive(preset, entry.mapped());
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

    // Nothing at path is touched until the whole archive exists in memory, so an early return
    // leaves an older bundle as it was.
    std::ostringstream archive;
    try
    {
        ZipFile zip;
        for (const PresetData& preset : presets)
        {
            const std::string name = preset.id.bank + "/" + preset.id.name;
            // Two presets named "Pad" in bank "A" would share the entry "A/Pad"; the first in the
            // list is kept.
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
