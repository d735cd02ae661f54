#include "presetfiles/PresetFiles.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>

#include "presetfiles/PresetArchive.h"
#include "presetfiles/ReplacementFile.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "foundation/TextEncoding.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;
using boost::archive::archive_exception;

namespace
{
const char* const kChannel = "preset";

std::string FolderName(bool factory)
{
    return factory ? "Factory" : "User";
}

// The largest side file.
constexpr std::size_t kMaxInfoFileBytes = std::size_t(64) << 10;

// The whole content of the regular file at path, at most maxBytes; FileRefused, naming the file and why, otherwise.
std::string ReadFileContent(const std::string& path, std::size_t maxBytes = kMaxPresetFileBytes)
{
    return ReadOutsideFile(path, maxBytes);
}

// Logs the reason why a preset file was refused: it names the file.
void LogRefusedPreset(const FileRefused& refused)
{
    BrivantLog(kChannel, kLogError, "Invalid preset : ", refused.what());
}

// Logs a preset file that could not be read, after the reason when its file was refused.
void LogInvalidPreset(const std::string& path, const std::exception& failure)
{
    if (const auto* refused = dynamic_cast<const FileRefused*>(&failure))
        LogRefusedPreset(*refused);
    const fs::path file(path);
    BrivantLog(kChannel, kLogError, "Invalid preset : could not read data ", file.parent_path().filename().string(),
               " ", file.filename().string());
}

// The identity's texts as valid UTF-8 (a file of another program may hold Latin-1).
void MakeTextsValid(PresetDataId& id)
{
    for (std::string* text : {&id.name, &id.bank, &id.soundDesigner, &id.type, &id.comment, &id.version})
        *text = ToValidUtf8(*text);
    for (std::string& characteristic : id.characteristics)
        characteristic = ToValidUtf8(characteristic);
}

// Every text of the preset as valid UTF-8: identities and parameter names (string values are data).
void MakeTextsValid(PresetData& preset)
{
    MakeTextsValid(preset.id);
    for (PresetDataId& child : preset.children)
        MakeTextsValid(child);
    for (std::vector<PresetDataId>& group : preset.groups)
        for (PresetDataId& member : group)
            MakeTextsValid(member);
    const auto validNames = [](auto& values) {
        for (auto value = values.begin(); value != values.end();)
        {
            if (IsValidUtf8(value->first))
            {
                ++value;
                continue;
            }
            auto node = values.extract(value++);
            node.key() = ToValidUtf8(node.key());
            values.insert(std::move(node));
        }
    };
    validNames(preset.values);
    validNames(preset.stringValues);
}

// Writes content into the replacement file; an output stream error when that fails.
void WriteReplacement(ReplacementFile& file, const std::string& content)
{
    if (!file.Write(content))
        throw archive_exception(archive_exception::output_stream_error);
}

// The system's text for an error number.
std::string SystemReason(int error)
{
    return boost::system::error_code(error, boost::system::system_category()).message();
}

// Opens the replacement of path with the log lines of a save.
void LogSaveOpening(const ReplacementFile& file, const std::string& path)
{
    if (!file.IsOpen())
        BrivantLog(kChannel, kLogError, "could not reopen preset for save for error checking permissions: ", path);
    else
        BrivantLog(kChannel, kLogNotice, "save preset to file : ", path);
}

// Creates the folder of the file at path with its missing parents; false (logged, with the system's reason) when
// that fails.
bool CreateParentFolder(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    boost::system::error_code error;
    if (parent.empty() || fs::is_directory(parent, error))
        return true;
    boost::system::error_code creation;
    fs::create_directories(parent, creation);
    if (!creation)
        return true;
    BrivantLog(kChannel, kLogError, "Failed to write data to ", path, " with error : ", creation.message());
    return false;
}

// Writes presetData into file, the replacement of path, and checks it by reading it back; false (logged) on any
// failure.
bool WriteAndCheck(ReplacementFile& file, const std::string& path, const PresetData& presetData)
{
    LogSaveOpening(file, path);
    try
    {
        if (!file.Write(EncodePresetDataArchive(presetData)))
        {
            BrivantLog(kChannel, kLogError, "Failed to write data to ", path, " with error : ",
                       SystemReason(file.Error()));
            return false;
        }
    }
    catch (const std::exception& failure)
    {
        BrivantLog(kChannel, kLogError, "Failed to write data to ", path, " with error : ", failure.what());
        return false;
    }

    try
    {
        std::ifstream check(file.TemporaryPath(), std::ios::in | std::ios::binary);
        if (!check.is_open())
            BrivantLog(kChannel, kLogError, "could not reopen preset after save for error checking: ", path);
        PresetData readBack;
        ReadPresetDataArchive(readBack, check);
        if (!(readBack == presetData))
        {
            BrivantLog(kChannel, kLogError, "error while writing preset ", PresetDataIdToString(presetData.id));
            return false;
        }
    }
    catch (const std::exception& failure)
    {
        BrivantLog(kChannel, kLogError, "Failed to check for errors in file ", path, " with error : ", failure.what());
        return false;
    }
    return true;
}

// True when id has a name and a bank that are file names; logs the refusal otherwise.
bool CheckFileNames(const PresetDataId& id, const char* missingLine, const char* invalidLine)
{
    const char* refusal = nullptr;
    if (id.name.empty() || id.bank.empty())
        refusal = missingLine;
    else if (!IsValidPresetFileName(id.name) || !IsValidPresetFileName(id.bank))
        refusal = invalidLine;
    if (refusal == nullptr)
        return true;
    BrivantLog(kChannel, kLogError, refusal, PresetDataIdToString(id));
    return false;
}

// True when a preset of id may be saved; logs the refusal otherwise.
bool CheckSaveNames(const PresetDataId& id)
{
    return CheckFileNames(id, "can not save a preset that has no pack nor preset name : ",
                          "can not save a preset whose pack or preset name is not a file name : ");
}

// The ".info" side file of the preset file at path, or empty when path lies too shallow for one.
std::string InfoFilePath(const std::string& path, bool createFolders)
{
    const fs::path file(path);
    const fs::path bankFolder = file.parent_path();
    const fs::path kindFolder = bankFolder.parent_path();
    const fs::path instrumentFolder = kindFolder.parent_path();
    if (bankFolder.filename().empty() || kindFolder.filename().empty() || instrumentFolder.filename().empty())
        return {};
    const fs::path root = instrumentFolder.parent_path();

    const fs::path folder =
        root / "FactoryEdit" / instrumentFolder.filename() / kindFolder.filename() / bankFolder.filename();
    if (createFolders)
        fs::create_directories(folder);
    return (folder / file.filename()).string() + ".info";
}
} // namespace

std::string AppendPath(const std::string& left, const std::string& right)
{
    if (right.empty())
        return left;
    if (left.empty() || left.back() == '/' || right.front() == '/')
        return left + right;
    return left + "/" + right;
}

std::string GetPresetsRootFolder()
{
    auto* resources = CSingleton<Resources>::getInstance();
    std::string candidate = resources->GetProgramDataPath() + "/" + "Brivant" + "/" + "Presets";
    if (!fs::exists(candidate))
    {
        // Logs "Resources Folder not yet defined" itself while the folder is empty.
        candidate = GetParentFolder(resources->GetResourcesFolder()) + "/preset";
        if (!fs::exists(candidate))
            fs::create_directories(candidate);
    }
    BrivantLog("description", kLogInfo, "[CONF] Presets located on ", candidate);
    return candidate;
}

std::string GetPresetFilePath(const PresetDataId& id, const std::string& folder)
{
    return AppendPath(AppendPath(AppendPath(folder, FolderName(id.factory)), id.bank), id.name);
}

bool IsValidPresetFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && !IsTemporaryFileName(name);
}

bool IsPathTaken(const std::string& path)
{
    boost::system::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool SavePresetData(const PresetData& presetData, const std::string& folder)
{
    if (!CheckSaveNames(presetData.id))
        return false;
    return WritePresetFile(GetPresetFilePath(presetData.id, folder), presetData);
}

bool WritePresetFile(const std::string& path, const PresetData& presetData)
{
    // File-system errors (a name over the system's limit, a folder the user cannot write) refuse
    // this preset with the system's reason; they never reach the caller.
    if (IsPathTaken(path))
        BrivantLog(kChannel, kLogError, "The file exist but will be erased ", path);
    if (!CreateParentFolder(path))
        return false;
    ReplacementFile file(path);
    if (!WriteAndCheck(file, path, presetData))
        return false;
    if (!file.Commit())
    {
        BrivantLog(kChannel, kLogError, "Failed to write data to ", path, " with error : ", SystemReason(file.Error()));
        return false;
    }
    return true;
}

PresetCreation CreatePresetFile(const std::string& path, const PresetData& presetData)
{
    if (IsPathTaken(path))
        return PresetCreation::kTaken;
    if (!CreateParentFolder(path))
        return PresetCreation::kFailed;
    ReplacementFile file(path);
    if (!WriteAndCheck(file, path, presetData))
        return PresetCreation::kFailed;
    if (file.CommitNew())
        return PresetCreation::kCreated;
    if (file.Error() == EEXIST)
        return PresetCreation::kTaken;
    BrivantLog(kChannel, kLogError, "Failed to write data to ", path, " with error : ", SystemReason(file.Error()));
    return PresetCreation::kFailed;
}

PresetCreation CreatePresetData(const PresetData& presetData, const std::string& folder)
{
    if (!CheckSaveNames(presetData.id))
        return PresetCreation::kFailed;
    return CreatePresetFile(GetPresetFilePath(presetData.id, folder), presetData);
}

bool LoadPresetFile(const std::string& path, PresetData& presetData, bool reconcile)
{
    try
    {
        DecodePresetDataArchive(presetData, ReadFileContent(path));
        if (reconcile)
            ReconcilePresetIdWithPath(path, presetData.id);
        if (presetData.id.factory)
            ReadPresetInfoFile(path, presetData.id);
        // After the names were compared with the path's, which holds the file's own bytes.
        MakeTextsValid(presetData);
        BrivantLog(kChannel, kLogInfo, "+ preset ", presetData.id.name, " in bank ", presetData.id.bank,
                   " from file ", path);
        return true;
    }
    catch (const std::exception& failure)
    {
        LogInvalidPreset(path, failure);
        return false;
    }
}

bool ReadPresetDataId(const std::string& path, PresetDataId& id)
{
    try
    {
        PresetDataParseHelper helper;
        DecodePresetDataArchive(helper, ReadFileContent(path));
        id = helper.id;
        ReconcilePresetIdWithPath(path, id);
        if (id.factory)
            ReadPresetInfoFile(path, id);
        MakeTextsValid(id);
        return true;
    }
    catch (const FileRefused& refused)
    {
        // A file that cannot be read is named with why; an archive that does not read is not.
        LogRefusedPreset(refused);
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ReadStoredPresetData(const std::string& path, PresetData& presetData)
{
    try
    {
        DecodePresetDataArchive(presetData, ReadFileContent(path));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ReadStoredPresetDataId(const std::string& path, PresetDataId& id)
{
    try
    {
        PresetDataParseHelper helper;
        DecodePresetDataArchive(helper, ReadFileContent(path));
        id = helper.id;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool HoldsPreset(const std::string& path, const PresetData& presetData)
{
    try
    {
        return ReadFileContent(path) == EncodePresetDataArchive(presetData);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void ReconcilePresetIdWithPath(const std::string& path, PresetDataId& id)
{
    const fs::path file(path);
    const std::string fileName = file.filename().string();
    const std::string bankName = file.parent_path().filename().string();
    if (id.name == fileName && id.bank == bankName)
        return;

    PresetData stored;
    DecodePresetDataArchive(stored, ReadFileContent(path));
    stored.id.name = fileName;
    stored.id.bank = bankName;

    ReplacementFile replacement(path);
    LogSaveOpening(replacement, path);
    WriteReplacement(replacement, EncodePresetDataArchive(stored));
    if (!replacement.Commit())
        throw fs::filesystem_error("rename", replacement.TemporaryPath(), path,
                                   boost::system::error_code(replacement.Error(), boost::system::system_category()));

    id.name = fileName;
    id.bank = bankName;
}

bool ReadPresetInfoFile(const std::string& path, PresetDataId& id)
{
    try
    {
        const std::string infoPath = InfoFilePath(path, false);
        // Most presets have no side file.
        if (infoPath.empty() || !IsPathTaken(infoPath))
            return false;
        PresetDataFactoryModified record;
        DecodeFactoryModifiedArchive(record, ReadFileContent(infoPath, kMaxInfoFileBytes));
        id.favorite = record.favorite;
        return true;
    }
    catch (const FileRefused& refused)
    {
        BrivantLog(kChannel, kLogError, "Invalid preset side file : ", refused.what());
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool WritePresetInfoFile(const std::string& path, const PresetDataId& id)
{
    try
    {
        const std::string infoPath = InfoFilePath(path, true);
        if (infoPath.empty())
            return false;
        PresetDataFactoryModified record;
        record.favorite = id.favorite;
        ReplacementFile file(infoPath);
        WriteReplacement(file, EncodeFactoryModifiedArchive(record));
        return file.Commit();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool DeletePresetFile(const PresetData& presetData, const std::string& folder)
{
    const PresetDataId& id = presetData.id;
    if (!CheckFileNames(id, "can not delete a preset that has no bank nor preset name : ",
                        "can not delete a preset whose bank or preset name is not a file name : "))
        return false;
    const std::string path = GetPresetFilePath(id, folder);
    if (!fs::exists(path))
    {
        BrivantLog(kChannel, kLogError, "The file does not exist : ", PresetDataIdToString(id));
        return false;
    }
    fs::remove(path);
    BrivantLog(kChannel, kLogError, "File deleted : ", path);
    return true;
}
} // namespace Brivant::JuceBrivantLib
