#include "conversion/riff/IWLV1Converter.h"

#include <boost/filesystem.hpp>

#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/TextEncoding.h"
#include "legacy/FolderWalk.h"
#include "streams/JucedStreams.h"

namespace Brivant
{
namespace fs = boost::filesystem;
using JuceBrivantLib::AppendPath;
using JuceBrivantLib::PresetData;

namespace
{
// The bytes of the preset file at path, read in place within the bound; FileRefused naming it otherwise.
std::string ReadPresetBytes(const std::string& path)
{
    return ReadOutsideFile(path, IWLV1Converter::kMaxPresetFileBytes);
}

// Reads the RIFF tree of a preset file's bytes into root.
void LoadTree(const std::string& bytes, PresetRiffChunk& root)
{
    JucedInputStream stream(new juce::MemoryInputStream(bytes.data(), bytes.size(), false), true);
    root.Load(&stream, -1);
}

bool Exists(const std::string& path)
{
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
    const std::uint8_t* bytes = cursor.Take(kNameTextSize);
    std::string text;
    for (std::size_t unit = 0; unit < kNameTextSize / 2 && bytes[2 * unit] != 0; ++unit)
        text += static_cast<char>(bytes[2 * unit]);
    // A unit below 0x100 is its Latin-1 character.
    return ToValidUtf8(text);
}

std::string IWLV1Converter::GetUserPresetFolder() const
{
    return AppendPath(AppendPath(AppendPath(mLegacyRoot, GetOldProductName()), "Preset Library"), "User");
}

void IWLV1Converter::Scan()
{
    ClearPresets();
    const std::string userFolder = GetUserPresetFolder();
    if (!Exists(userFolder) || !Exists(GetProductFolder()))
        return;
    const std::string extension = "." + GetPresetFileExtension();
    // Presets lie exactly one folder below "User"; a bank folder that cannot be read is left out alone.
    ForEachEntry(userFolder, [&](const fs::directory_entry& bank) {
        boost::system::error_code error;
        if (!fs::is_directory(bank.status(error)))
            return;
        ForEachEntry(bank.path(), [&](const fs::directory_entry& file) {
            if (file.path().extension().string() != extension)
                return;
            // Whatever is there is a candidate: the reader refuses a folder, a fifo or a device by name.
            boost::system::error_code fileError;
            if (file.status(fileError).type() != fs::file_not_found)
                ScanCandidate(file.path().string());
        });
    });
}

void IWLV1Converter::ScanCandidate(const std::string& path)
{
    // The type comes from this file's "PRUI" values alone.
    mWorkingPreset.id.type = JuceBrivantLib::PresetDataId().type;
    try
    {
        PresetRiffChunk root;
        LoadTree(ReadPresetBytes(path), root);
        FindSubChunk(&root, kPruiChunk);
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, "Error: Unable to load : ", path, " - ", error.what());
        return;
    }

    // Names from the file system and the file, in any encoding.
    const fs::path file(path);
    ConversionEntry entry;
    entry.mName = ToValidUtf8(file.stem().string());
    entry.mBank = ToValidUtf8(file.parent_path().filename().string());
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
        LoadPresetFile(source);
    }
    catch (const std::exception& error)
    {
        LogPresetError(source, error, "Something went wrong while converting ");
        return kFailed;
    }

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

void IWLV1Converter::LoadPresetFile(const std::string& path)
{
    // A file that cannot be read at all fails the preset; one that reads but is damaged converts as far as it goes.
    const std::string bytes = ReadPresetBytes(path);
    PresetRiffChunk root;
    try
    {
        LoadTree(bytes, root);
    }
    catch (const std::exception& error)
    {
        // What could be read is converted.
        WriteLineToStdout("Error: Unable to load : " + path + " - " + error.what());
    }
    const PresetRiffChunk* content = root.FindContentChunk();

    mWorkingPreset = PresetData();
    JuceBrivantLib::PresetDataId& id = mWorkingPreset.id;
    const fs::path file(path);
    id.mode = JuceBrivantLib::Single;
    id.bank = kDefaultBank;
    id.soundDesigner = ToValidUtf8(file.parent_path().filename().string());
    id.name = ToValidUtf8(file.stem().string());
    id.factory = false;
    id.instrument = static_cast<JuceBrivantLib::InstrumentIndex>(GetProductId());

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
        WriteLineToStdout("Error: Unable to find the subchunk");
        return;
    }
    // The data starts with a 4-byte header; the values follow, bounded by the chunk's data.
    const std::uint8_t* begin = values->GetValueData();
    const std::uint8_t* end = begin != nullptr ? values->GetData() + values->GetSize() : nullptr;
    ValueCursor cursor(begin, end, id.ToString());
    const std::size_t count = GetChunkParameterNames(type).size();
    for (std::size_t index = 0; index < count; ++index)
        ReadValue(cursor, type, static_cast<int>(index));
}
} // namespace Brivant
