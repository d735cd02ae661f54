#include "conversion/talvex/TalvexConverter.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "JuceFilePath.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "QuotedText.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "legacy/FolderWalk.h"
#include "processor_interface/IProcessorFactory.h"

namespace Brivant
{
namespace fs = boost::filesystem;
using JuceBrivantLib::AppendPath;
using JuceBrivantLib::PresetData;

namespace
{
const char* const kValidCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
const char* const kMultiType = "TalvexMulti";
const char* const kProgramType = "TalvexProgram";
const char* const kMultiExtension = ".tmu";
const char* const kProgramExtension = ".tpr";
const std::string kProgramPrefix = "PROG1_";
/** DATA flag of files that are neither listed nor indexed. */
constexpr std::int32_t kSkippedDataFlag = 2;
constexpr int kBlockSize = 32;
/** The longest section tag kept while reading a file's header. */
constexpr std::size_t kMaxTagLength = 8;
/** Decompression is bounded by this multiple of the file's size (and at least kMaxChunkStreamBytes). */
constexpr std::int64_t kMaxExpansion = 256;

// Switches of the multi range and of the first program slot.
const std::set<std::uint32_t> kMultiSwitches = {981, 984, 985, 987, 988, 989, 992, 993, 994,
                                                996, 999, 1000, 1002, 1004, 1007, 1008, 1009};
std::set<std::uint32_t> ProgramSwitches()
{
    std::set<std::uint32_t> switches;
    for (const std::uint32_t base : {328u, 423u})
        for (const std::uint32_t offset : {0u, 1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 14u, 15u})
            switches.insert(base + offset);
    return switches;
}
const std::set<std::uint32_t> kProgramSwitches = ProgramSwitches();

float Switch(float value)
{
    return value < 0.5f ? 0.0f : 1.0f;
}

bool Exists(const std::string& path)
{
    boost::system::error_code error;
    return fs::exists(path, error);
}

std::string Text(const juce::String& text)
{
    return text.toStdString();
}

std::string AttributeOr(const BrivantPreset& preset, const char* key, const std::string& fallback)
{
    const std::string value = Text(preset.GetAttribute(key));
    return value.empty() ? fallback : value;
}

// Reads up to and including the next zero byte; longer tags than any section tag never match.
std::string ReadTag(juce::InputStream& stream)
{
    std::string tag;
    bool tooLong = false;
    while (!stream.isExhausted())
    {
        const char c = stream.readByte();
        if (c == 0)
            break;
        if (tag.size() < kMaxTagLength)
            tag += c;
        else
            tooLong = true;
    }
    return tooLong ? std::string() : tag;
}

// The bytes of the multi or program file at path, within the bound; FileRefused naming it otherwise.
juce::MemoryBlock ReadPresetFile(const std::string& path)
{
    const std::string bytes = ReadOutsideFile(path, TalvexConverter::kMaxPresetFileBytes);
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

// Names the file whose XML part the preset could not read, and why: the rest of it is read all the same.
void LogXmlProblem(const BrivantPreset& preset, const std::string& path)
{
    if (!preset.GetXmlProblem().empty())
        BrivantLog("preset", kLogError, "The XML part of ", path, " is not read: ", preset.GetXmlProblem());
}

// True when the DATA flag word of a preset file's bytes says it is to be left alone.
bool IsSkippedFile(const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream stream(bytes, false);
    std::string tag = ReadTag(stream);
    if (tag == BrivantPreset::kXmlSectionTag)
    {
        if (stream.getNumBytesRemaining() < 4)
            return false;
        const std::int32_t length = stream.readInt();
        if (length < 0 || length > stream.getNumBytesRemaining())
            return false;
        stream.skipNextBytes(length);
        tag = ReadTag(stream);
    }
    if (tag != BrivantPreset::kDataSectionTag || stream.getNumBytesRemaining() < 4)
        return false;
    return (stream.readInt() & kSkippedDataFlag) != 0;
}
} // namespace

const TalvexConverter::Naming TalvexConverter::kMultiNaming = {JuceBrivantLib::Multi, "Default", "", "None",
                                                               &TalvexConverter::mUsedMultiNames};
const TalvexConverter::Naming TalvexConverter::kProgramNaming = {JuceBrivantLib::Single, "PROGRAMS", "PROG__", "",
                                                                 &TalvexConverter::mUsedProgramNames};

TalvexConverter::TalvexConverter(const std::string& legacyRoot, const std::string& newRoot,
                                 const std::string& libraryPath)
    : IConverter(legacyRoot, newRoot)
{
    // A resources folder not yet set gives no development path: no library is looked for relative
    // to the working folder.
    const std::string resources = CSingleton<Resources>::getInstance()->GetResourcesFolder();
    const std::string developmentPath = resources + "../../project/res/" + kLibraryFileName;
    if (!resources.empty() && Exists(developmentPath))
    {
        BrivantLog("preset", kLogInfo, "Using dev engine : ", developmentPath);
        LoadProcessorFactory(developmentPath);
    }
    else if (Exists(libraryPath))
        LoadProcessorFactory(libraryPath);
    else
        BrivantLog("preset", kLogError, libraryPath, " doesn't exist");
}

TalvexConverter::~TalvexConverter()
{
    if (mProcessor != nullptr)
        mProcessor->Terminate();
    mProgramIndex.clear();
    mConvertedPrograms.clear();
    // The processor's code lives in the library: it goes first.
    mProcessor.reset();
}

void TalvexConverter::LoadProcessorFactory(const std::string& path)
{
    if (!mLibrary.LoadLibrary(path.c_str(), false))
    {
        BrivantLog("preset", kLogError, "Failed to load library : ", path);
        return;
    }
    const auto getFactory =
        mLibrary.GetFunction<Processor::IProcessorFactory*()>(Processor::kGetProcessorFactoryName, true);
    std::unique_ptr<Processor::IProcessorFactory> factory(getFactory ? getFactory() : nullptr);
    if (factory == nullptr)
    {
        BrivantLog("preset", kLogError, "Failed to load Processor factory");
        return;
    }
    mProcessor.reset(factory->CreateProcessor());
    if (mProcessor == nullptr)
        return;
    mProcessor->Init(nullptr);
}

void TalvexConverter::KeepValidCharacters(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == '\0' || std::strchr(kValidCharacters, c) == nullptr; }),
               text.end());
}

std::string TalvexConverter::UniqueName(NameList& used, const std::string& bank, const std::string& base)
{
    std::string candidate = base;
    for (int n = 1; used.count({bank, candidate}) != 0; ++n)
        candidate = n == 1 ? base + " Copy" : base + " Copy " + std::to_string(n);
    used.insert({bank, candidate});
    return candidate;
}

void TalvexConverter::Scan()
{
    if (mProcessor == nullptr)
        return;
    ClearPresets();
    const std::string product = AppendPath(mLegacyRoot, GetOldProductName());
    const std::string userFolder = product + "/Save/User";
    const std::string factoryFolder = product + "/Save/Factory";
    if (!Exists(userFolder) || !Exists(GetProductFolder()))
        return;
    IndexPrograms(userFolder, true);
    if (!mPresets.empty() && Exists(factoryFolder))
        IndexPrograms(factoryFolder, false);
}

void TalvexConverter::IndexPrograms(const std::string& folder, bool listMultis)
{
    const auto isPresetFile = [&](const fs::path& file) {
        const std::string name = file.filename().string();
        const std::string extension = file.extension().string();
        return !name.empty() && name[0] != '.' &&
               (extension == kProgramExtension || (listMultis && extension == kMultiExtension));
    };
    const auto report = [](const fs::path& file, const std::exception& error) {
        WriteLineToStdout("Exception: " + QuotedText(file.filename().string()) + " " + error.what());
    };
    const auto visit = [&](const fs::path& file) {
        if (!isPresetFile(file))
            return;
        try
        {
            ScanFile(file.string(), listMultis);
        }
        catch (const std::exception& error)
        {
            report(file, error);
        }
    };
    // A fifo, a device or a folder under a preset file's name is named, not read.
    const auto passOver = [&](const fs::path& file, bool) {
        if (!isPresetFile(file))
            return;
        try
        {
            RefuseSpecialFile(file.string());
        }
        catch (const FileRefused& refused)
        {
            report(file, refused);
        }
    };
    ForEachRegularFile(folder, visit, passOver);
}

void TalvexConverter::ScanFile(const std::string& path, bool listMultis)
{
    const fs::path file(path);
    if (!listMultis)
    {
        // Factory programs are indexed without being opened.
        mProgramIndex[file.stem().string()] = path;
        return;
    }
    juce::MemoryBlock bytes = ReadPresetFile(path);
    if (IsSkippedFile(bytes))
        return;
    if (file.extension().string() == kProgramExtension)
    {
        mProgramIndex[file.stem().string()] = path;
        return;
    }
    const BrivantPreset multi(mPresetManager, JuceFileAt(path), kMultiType, std::move(bytes));
    LogXmlProblem(multi, path);
    ConversionEntry entry;
    entry.mName = Text(multi.mName);
    entry.mBank = Text(multi.GetAttribute("Project"));
    entry.mType.clear();
    entry.mSourcePath = path;
    AddPreset(entry);
}

void TalvexConverter::Convert()
{
    if (mProcessor == nullptr || !ConvertEntries())
        return;
    for (const auto& [name, value] : GetTalvexWrongValues())
        BrivantLog("preset", kLogError, "Talvex parameter with wrong value :: ", name, " : ", value);
}

ConversionState TalvexConverter::ConvertEntry(ConversionEntry& entry, const ConversionRun& run)
{
    BrivantLog("preset", kLogInfo, "Converting  ", entry.mName);
    entry.mState = kNotConverted;
    ConvertMulti(entry.mSourcePath, run.productFolder, entry, run.time, run.version);
    return entry.mState == kNotConverted ? kConverted : static_cast<ConversionState>(entry.mState);
}

void TalvexConverter::LogConversionError(const ConversionEntry& entry, const std::exception& error) const
{
    BrivantLog("preset", kLogError, "Failed to convert ", entry.mSourcePath, " (", entry.mName, ") with error : ",
               error.what());
}

ByteVector TalvexConverter::LoadChunkStream(BrivantPreset& preset, std::size_t fileSize)
{
    ByteVector stream;
    const std::int64_t budget =
        std::max<std::int64_t>(kMaxChunkStreamBytes, kMaxExpansion * static_cast<std::int64_t>(fileSize));
    ChunkStreamCollector collector(stream, budget);
    preset.LoadChunk(&collector);
    return stream;
}

TalvexConverter::OpenedProgram TalvexConverter::OpenProgram(const std::string& id)
{
    auto found = mProgramIndex.find(id);
    if (found == mProgramIndex.end())
        found = mProgramIndex.find(kDefaultProgramId);
    if (found == mProgramIndex.end())
        throw std::runtime_error("Failed to find Default preset");
    OpenedProgram program;
    program.path = found->second;
    juce::MemoryBlock bytes = ReadPresetFile(found->second);
    const std::size_t size = bytes.getSize();
    program.preset = std::make_unique<BrivantPreset>(mPresetManager, JuceFileAt(found->second), kProgramType,
                                                     std::move(bytes));
    LogXmlProblem(*program.preset, found->second);
    program.stream = LoadChunkStream(*program.preset, size);
    return program;
}

void TalvexConverter::ConvertMulti(const std::string& sourcePath, const std::string& productFolder,
                                   ConversionEntry& entry, std::uint64_t time, const std::string& version)
{
    mVersion = version;
    mConversionTime = time;
    if (!Exists(sourcePath))
        return;
    mValueClamped = false;
    mSlotRead = {true, true};

    juce::MemoryBlock bytes = ReadPresetFile(sourcePath);
    const std::size_t size = bytes.getSize();
    BrivantPreset multi(mPresetManager, JuceFileAt(sourcePath), kMultiType, std::move(bytes));
    const ByteVector multiStream = LoadChunkStream(multi, size);
    const auto programId = [&](const char* key) {
        const std::string name = Text(multi.GetAttribute(key));
        return name == "Default" ? std::string(kDefaultProgramId) : name;
    };
    OpenedProgram first = OpenProgram(programId("Program1"));
    OpenedProgram second = OpenProgram(programId("Program2"));
    if (second.stream.empty())
        second = OpenProgram(kDefaultProgramId);

    if (!RunProcessor(BuildStateBlob(multiStream, second.stream, first.stream)))
        ReportUnreadSlots(entry, {multiStream, second, first});

    // Programs read from slots the processor could not read serve this multi only.
    const auto forgetUnreadPrograms = [this] {
        for (const std::string& id : mUnreadPrograms)
            mConvertedPrograms.erase(id);
        mUnreadPrograms.clear();
    };
    PresetData firstResult;
    PresetData secondResult;
    try
    {
        firstResult = ConvertProgram(0, *first.preset, entry);
        secondResult = ConvertProgram(1, *second.preset, entry);
    }
    catch (...)
    {
        forgetUnreadPrograms();
        throw;
    }
    forgetUnreadPrograms();

    mWorkingPreset = PresetData();
    mNameReplaced = false;
    if (!StampIdentity(multi, kMultiNaming))
        throw std::runtime_error("The multi has no name");
    JuceBrivantLib::PresetDataId& id = mWorkingPreset.id;
    mWorkingPreset.children = {firstResult.id, secondResult.id};

    ReadMultiValues(entry);
    MergeProgramValues(firstResult, 1, entry);
    MergeProgramValues(secondResult, 2, entry);

    std::set<std::string> characteristics(id.characteristics.begin(), id.characteristics.end());
    characteristics.insert(firstResult.id.characteristics.begin(), firstResult.id.characteristics.end());
    characteristics.insert(secondResult.id.characteristics.begin(), secondResult.id.characteristics.end());
    id.characteristics.assign(characteristics.begin(), characteristics.end());

    mWorkingPreset.values["SplitKey"] = 0.5f;
    id.timestamp = time;
    const ConversionState saved = SavePreset(productFolder, entry.mOverwrite);
    entry.mState = saved == kConverted && (mValueClamped || mNameReplaced) ? kConvertedModified : saved;
}

void TalvexConverter::ReportUnreadSlots(const ConversionEntry& entry, const StateBlocks& blocks)
{
    // The processor reads the blocks in the blob's order and has no lengths to find the next one:
    // from the first damaged block on, none is read.
    const std::string preset = QuotedText(entry.mSourcePath) + " (" + entry.mName + ")";
    const auto report = [&](const std::string& slot, bool cached) {
        BrivantLog("preset", kLogWarning, "The processor could not read ", slot, " of ", preset,
                   cached ? ": its values are those of its earlier conversion"
                          : ": its values are those the processor held before");
    };
    // A program converted before is taken from the cache (ConvertProgram), whatever its slot held:
    // Program1 is converted first, so Program2 also finds the same program converted just before.
    const std::string firstId = Text(blocks.first.preset->mUid);
    const std::string secondId = Text(blocks.second.preset->mUid);
    const auto converted = [this](const std::string& id) { return !id.empty() && mConvertedPrograms.count(id) > 0; };
    const bool firstCached = converted(firstId);
    const bool secondCached =
        converted(secondId) || (!secondId.empty() && secondId == firstId && !Text(blocks.first.preset->mName).empty());
    bool unread = !IsWholeChunkStream(blocks.multi);
    if (unread)
        report("the multi's own settings", false);
    unread = unread || !IsWholeChunkStream(blocks.second.stream);
    if (unread)
        report("Program2 " + QuotedText(blocks.second.path), secondCached);
    mSlotRead[1] = !unread;
    unread = unread || !IsWholeChunkStream(blocks.first.stream);
    if (unread)
        report("Program1 " + QuotedText(blocks.first.path), firstCached);
    mSlotRead[0] = !unread;
    if (mSlotRead[0])
        BrivantLog("preset", kLogWarning, "The processor refused the state of ", preset);
}

bool TalvexConverter::RunProcessor(const ByteVector& blob)
{
    assert(mProcessor != nullptr);
    // The answer does not decide the conversion: a damaged state loads as far as it goes.
    const bool taken = mProcessor->SetState(blob.data(), blob.size());
    const Processor::ProcessorInfo* info = mProcessor->GetInfo();
    const std::uint32_t count = info != nullptr ? info->numParameters : 0;
    std::uint32_t nameless = count;
    for (std::uint32_t index = 0; index < count; ++index)
        if (ReadParameter(index).first.empty() && nameless == count && index < kNbReadBackParameters)
            nameless = index;

    Processor::ProcessData data;
    data.context.sampleRate = 44100.0f;
    data.context.tempo = 120.0f;
    float left[kBlockSize] = {};
    float right[kBlockSize] = {};
    float* outputs[2] = {left, right};
    data.outputs = outputs;
    data.numOutputs = 2;
    data.numInputs = 0;
    data.numSamples = kBlockSize;
    mProcessor->Process(data);

    // Parameters read back without a name would be saved under none.
    if (count < kNbReadBackParameters)
        throw std::runtime_error("The processor has " + std::to_string(count) + " parameters, fewer than " +
                                 std::to_string(kNbReadBackParameters));
    if (nameless < count)
        throw std::runtime_error("The processor gives no name for parameter " + std::to_string(nameless));
    return taken;
}

std::pair<std::string, float> TalvexConverter::ReadParameter(std::uint32_t index) const
{
    Processor::ParamInfo info;
    mProcessor->GetParameterInfo(index, info);
    float value = 0.0f;
    mProcessor->GetParameter(index, value);
    return {std::string(info.name, strnlen(info.name, sizeof(info.name))), value};
}

float TalvexConverter::TransformProgramValue(std::uint32_t index, float value)
{
    if (std::isnan(value))
        return value;
    if (index == 579 || index == 940)
    {
        const double steps = std::clamp(std::trunc(static_cast<double>(value) * 5.0), 0.0, 4.0);
        return static_cast<float>((steps - 1.0) / 3.0);
    }
    if (index == 581 || index == 942)
    {
        static const std::map<int, float> kSteps = {{2, 0.0f},  {4, 0.1f},  {6, 0.2f},  {8, 0.3f},
                                                    {12, 0.4f}, {16, 0.5f}, {24, 0.6f}, {32, 0.7f},
                                                    {48, 0.8f}, {64, 0.9f}, {128, 1.0f}};
        const auto steps = static_cast<int>(std::clamp(std::trunc(static_cast<double>(value) * 129.0), 0.0, 128.0));
        const auto found = kSteps.find(steps);
        return found != kSteps.end() ? found->second : value;
    }
    return kProgramSwitches.count(index) != 0 ? Switch(value) : value;
}

float TalvexConverter::TransformMultiValue(std::uint32_t index, float value)
{
    return !std::isnan(value) && kMultiSwitches.count(index) != 0 ? Switch(value) : value;
}

void TalvexConverter::AcceptValue(const std::string& name, float value, ConversionEntry& entry)
{
    if (TrySetParameterValue(name, value))
        return;
    if (value < 0.0f && name == "MasDTune")
    {
        SetParameterValue(name, 0.0f);
        return;
    }
    SetParameterValue(name, std::clamp(value, 0.0f, 1.0f));
    GetTalvexWrongValues()[name] = value;
    entry.mState = kConvertedModified;
    mValueClamped = true;
}

void TalvexConverter::FillPresetIdentity(const BrivantPreset& preset)
{
    JuceBrivantLib::PresetDataId& id = mWorkingPreset.id;
    id.bank = AttributeOr(preset, "Project", kDefaultBank);
    id.soundDesigner = id.bank;
    id.comment = kDefaultComment;
    id.factory = false;
    id.instrument = static_cast<JuceBrivantLib::InstrumentIndex>(GetProductId());
    id.version = mVersion;
    juce::StringArray characteristics;
    preset.GetAttributes("Characteristics", characteristics);
    id.characteristics.clear();
    for (const juce::String& characteristic : characteristics)
        id.characteristics.push_back(Text(characteristic));
    id.timestamp = mConversionTime;
}

bool TalvexConverter::StampIdentity(const BrivantPreset& preset, const Naming& naming)
{
    JuceBrivantLib::PresetDataId& id = mWorkingPreset.id;
    id.mode = naming.mode;
    FillPresetIdentity(preset);
    std::string name = Text(preset.mName);
    if (name.empty())
        return false;
    std::string bank = AttributeOr(preset, "Project", naming.fallbackBank);
    KeepValidCharacters(bank);
    KeepValidCharacters(name);
    if (name.empty())
    {
        name = kFallbackPresetName;
        mNameReplaced = true;
    }
    id.name = naming.prefix + UniqueName(this->*naming.used, bank, name);
    id.soundDesigner = bank;
    id.type = AttributeOr(preset, "Type", naming.fallbackType);
    return true;
}

PresetData TalvexConverter::ConvertProgram(int slot, const BrivantPreset& program, ConversionEntry& entry)
{
    assert(slot == 0 || slot == 1);
    mWorkingPreset = PresetData();
    // Programs without an id cannot be told apart: they are read every time.
    const std::string programId = Text(program.mUid);
    if (!programId.empty())
    {
        const auto cached = mConvertedPrograms.find(programId);
        if (cached != mConvertedPrograms.end())
            return cached->second;
    }

    if (!StampIdentity(program, kProgramNaming))
        return mWorkingPreset;

    const auto s = static_cast<std::uint32_t>(slot);
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {211 + 11 * s, 221 + 11 * s}, {249 + 361 * s, 609 + 361 * s}, {92 * s, 92 * s + 91}};
    for (const auto& [first, last] : ranges)
        for (std::uint32_t index = first; index <= last; ++index)
        {
            auto [parameter, value] = ReadParameter(index);
            if (parameter.size() > 4 && parameter[4] == '2')
                parameter[4] = '1';
            AcceptValue(parameter, TransformProgramValue(index, value), entry);
        }

    // A slot the processor could not read shows no program of its own: this multi uses what it
    // read, other multis read the program again.
    if (!programId.empty())
    {
        mConvertedPrograms[programId] = mWorkingPreset;
        if (!mSlotRead[static_cast<std::size_t>(slot)])
            mUnreadPrograms.push_back(programId);
    }
    return mWorkingPreset;
}

void TalvexConverter::ReadMultiValues(ConversionEntry& entry)
{
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {{184, 210}, {233, 248}, {971, 1010}};
    for (const auto& [first, last] : ranges)
        for (std::uint32_t index = first; index <= last; ++index)
        {
            const auto [name, value] = ReadParameter(index);
            AcceptValue(name, TransformMultiValue(index, value), entry);
        }
}

void TalvexConverter::MergeProgramValues(const PresetData& program, int slotNumber, ConversionEntry& entry)
{
    const std::string prefix = "PROG" + std::to_string(slotNumber) + "_";
    for (const auto& [name, value] : program.values)
        if (name.compare(0, kProgramPrefix.size(), kProgramPrefix) == 0)
        {
            const std::string renamed = prefix + name.substr(kProgramPrefix.size());
            if (mWorkingPreset.values.count(renamed) == 0)
                AcceptValue(renamed, value, entry);
        }
    for (const auto& [name, text] : program.stringValues)
        if (name.compare(0, kProgramPrefix.size(), kProgramPrefix) == 0)
        {
            const std::string renamed = prefix + name.substr(kProgramPrefix.size());
            if (mWorkingPreset.values.count(renamed) == 0)
                mWorkingPreset.stringValues[renamed] = text;
        }
}
} // namespace Brivant
