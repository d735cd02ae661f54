/*
 * Lists the user's legacy presets, RIFF files one bank folder deep, and turns each into a preset
 * of the new product. Scanning opens a file only far enough to learn its type; converting loads it
 * again, fills in the identity fields and saves it. Both steps work through the single
 * mWorkingPreset, so one preset must be finished before the next is loaded. A file that fails is
 * logged and does not stop the others during a scan.
 */
#include "conversion/riff/IWLV1Converter.h"

#include <boost/filesystem.hpp>

#include "Preset/files/InstrumentTable.h"
#include "JuceFilePath.h"
#include "legacy/FolderWalk.h"
#include "Preset/files/PresetFiles.h"
#include "PrivateTemporaryCopy.h"
#include "QuotedText.h"
#include "foundation/Log.h"
#include "streams/JucedStreams.h"

namespace Brivant
{
namespace fs = boost::filesystem;
using JuceBrivantLib::AppendPath;
using JuceBrivantLib::PresetData;

namespace
{
// True when the character filter would change the path, in which case the file is read through a
// temporary copy.
bool NeedsTemporaryCopy(const std::string& path)
{
    return KeepAllowedCharacters(path, true) != path;
}

// The preset's own path for a message, with the copy it was read from when there was one.
std::string PresetPathText(const std::string& path, const std::string& readPath)
{
    return readPath == path ? path : path + " (read from its copy " + QuotedText(readPath) + ")";
}

bool Exists(const std::string& path)
{
    // With an error code, a path that cannot be queried counts as absent instead of throwing.
    boost::system::error_code error;
    return fs::exists(path, error);
}
} // namespace

IWLV1Converter::IWLV1Converter(const std::string& legacyRoot, const std::string& newRoot)
    : IConverter(legacyRoot, newRoot)
{
}

ChunkId IWLV1Converter::GetChunkId(int type)
{
    switch (type)
    {
    case kVstpChunk:
        return ChunkId("VSTP");
    case kPruiChunk:
        return ChunkId("PRUI");
    case kProcChunk:
        return ChunkId("PROC");
    default:
        return ChunkId("ERRO");
    }
}

// Returns one of the arguments by reference, so the caller's tables must outlive the result. An
// unknown type is reported and falls back to the vstp table.
const std::vector<std::string>& IWLV1Converter::SelectChunkTable(int type, const std::vector<std::string>& vstp,
                                                                const std::vector<std::string>& prui,
                                                                const std::vector<std::string>& proc)
{
    switch (type)
    {
    case kVstpChunk:
        return vstp;
    case kPruiChunk:
        return prui;
    case kProcChunk:
        return proc;
    default:
        WriteLineToStdout("Error: Bad ChunkType");
        return vstp;
    }
}

std::string IWLV1Converter::ReadNameText(ValueCursor& cursor)
{
    // The whole field is taken whatever the text length, so the cursor stands on the next value
    // afterwards. Each two-byte unit gives its low byte, and the first zero low byte ends the
    // text: 41 00 42 00 00 00 gives "AB".
    const std::uint8_t* bytes = cursor.Take(kNameTextSize);
    std::string text;
    for (std::size_t unit = 0; unit < kNameTextSize / 2 && bytes[2 * unit] != 0; ++unit)
        text += static_cast<char>(bytes[2 * unit]);
    return text;
}

std::string IWLV1Converter::GetUserPresetFolder() const
{
    return AppendPath(AppendPath(AppendPath(mLegacyRoot, GetOldProductName()), "Preset Library"), "User");
}

void IWLV1Converter::Scan()
{
    // Clearing comes first, so a repeated scan does not list presets twice and a missing folder
    // leaves the list empty.
    ClearPresets();
    const std::string userFolder = GetUserPresetFolder();
    if (!Exists(userFolder) || !Exists(GetProductFolder()))
        return;
    // The dot is included because extension() returns it too; the comparison is case-sensitive.
    const std::string extension = "." + GetPresetFileExtension();
    // Presets lie exactly one folder below "User"; a bank folder that cannot be read is left out alone.
    ForEachEntry(userFolder, [&](const fs::directory_entry& bank) {
        boost::system::error_code error;
        if (!fs::is_directory(bank.status(error)))
            return;
        ForEachEntry(bank.path(), [&](const fs::directory_entry& file) {
            boost::system::error_code fileError;
            if (fs::is_regular_file(file.status(fileError)) && file.path().extension().string() == extension)
                ScanCandidate(file.path().string());
        });
    });
}

void IWLV1Converter::ScanCandidate(const std::string& path)
{
    // Declared outside the blocks below so that the copy lasts until the stream has been read; its
    // destructor removes it on every return.
    PrivateTemporaryCopy copy;
    std::string readPath = path;
    if (NeedsTemporaryCopy(path))
    {
        try
        {
            copy.Make(path);
        }
        catch (const fs::filesystem_error& error)
        {
            BrivantLog("preset", kLogError, "Error : ", error.what(), " when copying ", path, " to ",
                       QuotedText(copy.GetPath()));
            return;
        }
        readPath = copy.GetPath();
    }

    // The type comes from this file's "PRUI" values alone.
    mWorkingPreset.id.type = JuceBrivantLib::PresetDataId().type;
    try
    {
        JucedFileInputStream stream(JuceFileAt(readPath));
        PresetRiffChunk root;
        root.Load(&stream, -1);
        // Without this chunk the type keeps its default and the preset is still listed; only an
        // exception leaves the file out.
        FindSubChunk(&root, kPruiChunk);
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, "Error: Unable to load : ", PresetPathText(path, readPath), " - ", error.what());
        return;
    }

    // Name and bank come from the original path: ".../User/Pads/Warm" plus the extension gives
    // name "Warm" and bank "Pads". The original is also stored as the source, since the copy is
    // gone after this call.
    const fs::path file(path);
    ConversionEntry entry;
    entry.mName = file.stem().string();
    entry.mBank = file.parent_path().filename().string();
    entry.mType = mWorkingPreset.id.type;
    entry.mSourcePath = path;
    AddPreset(entry);
}

void IWLV1Converter::Convert()
{
    ConvertEntries();
}

ConversionState IWLV1Converter::ConvertEntry(ConversionEntry& entry, const ConversionRun& run)
{
    const std::string& source = entry.mSourcePath;
    try
    {
        if (!NeedsTemporaryCopy(source))
            LoadPresetFile(source, "");
        else
        {
            PrivateTemporaryCopy copy;
            copy.Make(source);
            LoadPresetFile(source, copy.GetPath());
            // Removed explicitly so that a failed removal throws and marks the entry as failed. If
            // loading throws first, the destructor cleans up.
            copy.Remove();
        }
    }
    catch (const std::exception& error)
    {
        LogPresetError(source, error, "Something went wrong while converting ");
        return kFailed;
    }

    // These fields must be set after loading, which replaces the whole working preset. The bank
    // found by the scan takes the place of the default one set there.
    JuceBrivantLib::PresetDataId& id = mWorkingPreset.id;
    id.factory = false;
    id.bank = entry.mBank.empty() ? std::string(kDefaultBank) : entry.mBank;
    id.timestamp = run.time;
    id.version = run.version;
    id.comment = kDefaultComment;
    try
    {
        return SavePreset(run.productFolder, entry.mOverwrite);
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, "Something went wrong while saving ", source, " : ", error.what());
        return kFailed;
    }
}

void IWLV1Converter::LoadPresetFile(const std::string& path, const std::string& readPath)
{
    // An empty readPath means the file is read in place. The name and sound designer are taken
    // from path in either case, never from the copy.
    const std::string toRead = readPath.empty() ? path : readPath;
    JucedFileInputStream stream(JuceFileAt(toRead));
    PresetRiffChunk root;
    try
    {
        root.Load(&stream, -1);
    }
    catch (const std::exception& error)
    {
        // What could be read is converted.
        WriteLineToStdout("Error: Unable to load : " + PresetPathText(path, toRead) + " - " + error.what());
    }
    const PresetRiffChunk* content = root.FindContentChunk();

    // Starting from a fresh preset keeps values of the previous one from showing through where
    // this file lacks a chunk.
    mWorkingPreset = PresetData();
    JuceBrivantLib::PresetDataId& id = mWorkingPreset.id;
    const fs::path file(path);
    id.mode = JuceBrivantLib::Single;
    id.bank = kDefaultBank;
    id.soundDesigner = file.parent_path().filename().string();
    id.name = file.stem().string();
    id.factory = false;
    id.instrument = static_cast<JuceBrivantLib::InstrumentIndex>(GetProductId());

    // This chunk is looked up from the root, the other two from the content chunk. A null content
    // chunk is accepted and reported as a missing subchunk.
    FindSubChunk(&root, kPruiChunk);
    FindSubChunk(content, kVstpChunk);
    FindSubChunk(content, kProcChunk);
}

void IWLV1Converter::FindSubChunk(const PresetRiffChunk* chunk, int type)
{
    const ChunkId id = GetChunkId(type);
    const PresetRiffChunk* values = chunk != nullptr ? chunk->FindPresetChild(id) : nullptr;
    if (values == nullptr)
    {
        // A missing chunk is not fatal: its values stay as they were in the working preset and the
        // caller goes on.
        WriteLineToStdout("Error: Unable to find the subchunk");
        return;
    }
    // The data starts with a 4-byte header; the values follow, bounded by the chunk's data.
    const std::uint8_t* begin = values->GetValueData();
    // The end is counted from the start of the data, not from the first value, so 20 bytes of data
    // leave 16 for values. Without value data both pointers are null and the range is empty.
    const std::uint8_t* end = begin != nullptr ? values->GetData() + values->GetSize() : nullptr;
    ValueCursor cursor(begin, end, id.ToString());
    // The name table decides how many values are read, not the chunk's size, and the index passed
    // on is the position in that table. Values are read in sequence from one cursor, so the table
    // order must match the file.
    const std::size_t count = GetChunkParameterNames(type).size();
    for (std::size_t index = 0; index < count; ++index)
        ReadValue(cursor, type, static_cast<int>(index));
}
} // namespace Brivant
