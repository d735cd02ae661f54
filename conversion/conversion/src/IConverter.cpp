#include "conversion/IConverter.h"

#include <array>
#include <boost/filesystem.hpp>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "presetfiles/FreeNameSearch.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetArchive.h"
#include "presetfiles/PresetFiles.h"
#include "FreeNamedLines.h"
#include "RecordWriteAhead.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant
{
namespace fs = boost::filesystem;
using JuceBrivantLib::AppendPath;
using JuceBrivantLib::GetPresetFilePath;
using JuceBrivantLib::PresetDataId;

const char* const kDefaultBank = "From KS4";
const char* const kDefaultComment = "Converted preset from Kestrum 4 installation.";
const char* const kFallbackPresetName = "Preset";

namespace
{
constexpr std::size_t kNameLimit = 21;
constexpr std::size_t kSoundDesignerLimit = 21;
constexpr std::size_t kTypeLimit = 16;
constexpr std::size_t kBankLimit = 16;

const char* const kAllowedCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._ - (){}[] & '";
const char* const kPathCharacters = ":/\\";

// Bit 0: allowed in names; bit 1: allowed in path texts.
std::array<std::uint8_t, 256> BuildCharacterClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (const char* c = kAllowedCharacters; *c != '\0'; ++c)
        classes[static_cast<unsigned char>(*c)] = 3;
    for (const char* c = kPathCharacters; *c != '\0'; ++c)
        classes[static_cast<unsigned char>(*c)] = 2;
    return classes;
}

const std::array<std::uint8_t, 256> kCharacterClasses = BuildCharacterClasses();

std::string ValueText(float value)
{
    return std::to_string(value); // fixed, six decimals
}

std::string RefusedValueText(const std::string& name, float value)
{
    return "Trying to set value " + ValueText(value) + " for param " + name + " which is not between 0 and 1";
}

// text cut to its allowed characters, at most limit; a text that keeps none of its characters
// takes fallback, where there is one, so that a name or bank of other letters alone still saves.
std::string CutText(const std::string& text, std::size_t limit, const char* fallback)
{
    std::string cut = KeepAllowedCharacters(text, limit, false);
    if (cut.empty() && !text.empty() && fallback != nullptr)
        cut = fallback;
    return cut;
}

// The identity under which entry's preset is saved, and recorded, unless its name is taken.
PresetDataId SavedIdentity(const ConversionEntry& entry)
{
    PresetDataId id;
    id.bank = CutText(entry.mBank.empty() ? std::string(kDefaultBank) : entry.mBank, kBankLimit, kDefaultBank);
    id.name = CutText(entry.mName, kNameLimit, kFallbackPresetName);
    return id;
}

// True when the preset store saves a preset of id (with a name and a bank that are file names).
bool IsSavable(const PresetDataId& id)
{
    return JuceBrivantLib::IsValidPresetFileName(id.name) && JuceBrivantLib::IsValidPresetFileName(id.bank);
}

// Gives id the first free name in productFolder (the name, then name_1, name_2, ...), found through
// names: a path where something is (a file, a folder, a link), or for which taken holds, is not free.
// Returns the free path.
template <typename Taken>
std::string MakeNameFree(PresetDataId& id, const std::string& productFolder, JuceBrivantLib::FreeNameSearch& names,
                         Taken taken)
{
    using Place = JuceBrivantLib::FreeNameSearch::Place;
    PresetDataId candidate = id;
    const auto look = [&](const std::string& name) {
        candidate.name = name;
        const std::string path = GetPresetFilePath(candidate, productFolder);
        return JuceBrivantLib::IsPathTaken(path) || taken(path) ? Place::Taken() : Place::Free();
    };
    candidate.name.clear();
    const std::string bankFolder = GetPresetFilePath(candidate, productFolder);
    id.name = names.Find(bankFolder, JuceBrivantLib::FreeNameSearch::Candidates({id.name}, id.name), {}, look).name;
    return GetPresetFilePath(id, productFolder);
}

// What the record says of the presets saved under a free name instead of the record path path,
// whose lines hold stamps (their saves wrote a line of theirs beside): none of them (no line of
// path + "_" + a number holds one of stamps), or whether one of them is still there.
enum class FreeNamedSave
{
    kNone,
    kGone,
    kFound
};

FreeNamedSave FindFreeNamedSave(const ConversionRecord& record, const std::string& path,
                                const std::vector<std::uint64_t>& stamps)
{
    FreeNamedSave found = FreeNamedSave::kNone;
    ForEachFreeNamedLine(record, path, [&](const ConversionRecord::value_type& line) {
        if (std::find(stamps.begin(), stamps.end(), line.second) == stamps.end())
            return true;
        PresetDataId stored;
        if (JuceBrivantLib::IsPathTaken(line.first) && JuceBrivantLib::ReadPresetDataId(line.first, stored))
            found = FreeNamedSave::kFound;
        else
            found = FreeNamedSave::kGone;
        return found != FreeNamedSave::kFound;
    });
    return found;
}

// True when the record has a line of a preset saved under a free name instead of path.
bool HasFreeNamedLines(const ConversionRecord& record, const std::string& path)
{
    bool any = false;
    ForEachFreeNamedLine(record, path, [&](const ConversionRecord::value_type&) {
        any = true;
        return false;
    });
    return any;
}

// The timestamp of the preset file at path; none when it does not read as one.
std::optional<std::uint64_t> StoredTimestamp(const std::string& path)
{
    PresetDataId stored;
    if (!JuceBrivantLib::ReadPresetDataId(path, stored))
        return std::nullopt;
    return stored.timestamp;
}

// The timestamp of the file at path when it holds preset as a conversion writes it there, but for
// its time: an earlier conversion of the same preset. None otherwise.
std::optional<std::uint64_t> EarlierConversionAt(const std::string& path, const JuceBrivantLib::PresetData& preset)
{
    try
    {
        const std::string expected = JuceBrivantLib::EncodePresetDataArchive(preset);
        std::string text;
        // Its timestamp may have up to twenty digits more than the one expected.
        if (!ReadRegularFile(path, expected.size() + 32, text))
            return std::nullopt;
        JuceBrivantLib::PresetDataParseHelper helper;
        JuceBrivantLib::DecodePresetDataArchive(helper, text);
        JuceBrivantLib::PresetData stamped = preset;
        stamped.id.timestamp = helper.id.timestamp;
        if (JuceBrivantLib::EncodePresetDataArchive(stamped) != text)
            return std::nullopt;
        return helper.id.timestamp;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// What preset holds but for its name and time, as a key; two presets of one key are compared whole.
std::size_t ContentKey(JuceBrivantLib::PresetData preset)
{
    preset.id.name.clear();
    preset.id.timestamp = 0;
    return std::hash<std::string>{}(JuceBrivantLib::EncodePresetDataArchive(preset));
}

// The content key of the preset file at path; none when it does not read as one.
std::optional<std::size_t> StoredContentKey(const std::string& path)
{
    try
    {
        std::string text;
        if (!ReadRegularFile(path, JuceBrivantLib::kMaxPresetFileBytes, text))
            return std::nullopt;
        JuceBrivantLib::PresetData stored;
        JuceBrivantLib::DecodePresetDataArchive(stored, text);
        return ContentKey(std::move(stored));
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// Fails the save of the preset at path, which the record file cannot list (logged).
ConversionState RefuseUnrecorded(const std::string& path)
{
    BrivantLog("preset", kLogError, "Not saved, the conversion record cannot list it : ", path);
    return kFailed;
}

// Cuts text to its allowed characters (see CutText); true when that changed it.
bool Cut(std::string& text, std::size_t limit, const char* fallback)
{
    std::string cut = CutText(text, limit, fallback);
    if (cut == text)
        return false;
    text = std::move(cut);
    return true;
}
} // namespace

std::string KeepAllowedCharacters(const std::string& text, std::size_t maxCount, bool allowPathCharacters)
{
    const std::uint8_t mask = allowPathCharacters ? 2 : 1;
    std::string kept;
    for (const char c : text)
    {
        if (kept.size() >= maxCount)
            break;
        if ((kCharacterClasses[static_cast<unsigned char>(c)] & mask) != 0)
            kept += c;
    }
    return kept;
}

std::string KeepAllowedCharacters(const std::string& text, bool allowPathCharacters)
{
    return KeepAllowedCharacters(text, text.size(), allowPathCharacters);
}

std::string GetSystemReason(const std::exception& error)
{
    // A file that the user may not use is named: another user's, or one made with a narrow mode.
    if (const auto* file = dynamic_cast<const fs::filesystem_error*>(&error))
        if ((file->code().value() == EACCES || file->code().value() == EPERM) && !file->path1().empty())
            return file->code().message() + " (" + file->path1().string() + ")";
    if (const auto* system = dynamic_cast<const boost::system::system_error*>(&error))
        return system->code().message();
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return system->code().message();
    return error.what();
}

IConverter::IConverter(const std::string& legacyRoot, const std::string& newRoot)
    : mLegacyRoot(legacyRoot), mNewRoot(newRoot)
{
}

std::string IConverter::GetProductFolder() const
{
    return AppendPath(mNewRoot, GetNewProductName());
}

// What a conversion run knows of its product folder.
struct IConverter::RunState
{
    /** The files under one preset's names (name, name_1, ...) as far as they were read, by what they hold. */
    struct Chain
    {
        unsigned int read = 0;                               ///< the names read: the suffixes below it
        std::multimap<std::size_t, unsigned int> byContent; ///< suffixes by content key, in name order
    };

    /** The free names of the run, found without trying every name from the first for each preset. */
    JuceBrivantLib::FreeNameSearch names;
    /** Each file under a preset's names is read once a run, not once for each later preset of the name. */
    std::map<std::string, Chain> chains; ///< by the preset's own path
    /** The files that the run saved a preset to or kept as a preset's conversion: no other preset's. */
    std::set<std::string> claimed;
    /** The own-name paths of two entries or more of the list: its file is only the conversion of one. */
    std::set<std::string> shared;
    /** The stamps that still proved a file at each own-name path when the run first tied a save to it. */
    std::map<std::string, std::vector<std::uint64_t>> proving;

    /**
        The lines of own once a file of stamp is tied to it: a save under a free name, or the file
        at own itself. Those that tie the presets saved under free names before stay.
    */
    std::vector<std::uint64_t> TiedLines(const std::string& own, std::uint64_t stamp)
    {
        if (!HasFreeNamedLines(GetConversionRecord(), own))
            return {stamp};
        auto [lines, added] = proving.try_emplace(own);
        if (added)
            lines->second = GetProvingStamps(own);
        std::vector<std::uint64_t> tied = lines->second;
        tied.push_back(stamp);
        return tied;
    }
};

bool IConverter::ConvertEntries()
{
    ConversionRun run;
    run.productFolder = GetProductFolder();
    if (!SourceExists(run.productFolder))
        return false;
    run.time = RunTime();
    run.version = std::to_string(
        JuceBrivantLib::GetInstrumentVersion(static_cast<JuceBrivantLib::InstrumentIndex>(GetProductId())));

    RunState state;
    std::set<std::string> ownPaths;
    for (const ConversionEntry& entry : mPresets)
    {
        const PresetDataId id = SavedIdentity(entry);
        if (IsSavable(id) && !ownPaths.insert(GetPresetFilePath(id, run.productFolder)).second)
            state.shared.insert(GetPresetFilePath(id, run.productFolder));
    }
    mRun = &state;
    const struct RunEnd
    {
        IConverter* converter;
        ~RunEnd() { converter->mRun = nullptr; }
    } runEnd{this};

    const RecordWriteAhead& writeAhead = GetRecordWriteAhead();
    const bool keepRecordAhead = writeAhead.IsActive();
    std::size_t reservedUntil = 0;
    for (std::size_t index = 0; index < mPresets.size(); ++index)
    {
        ConversionEntry& entry = mPresets[index];
        // A preset that cannot be read, converted or saved fails alone.
        try
        {
            if (!entry.mSelected || !SourceExists(entry.mSourcePath))
            {
                entry.mState = kNotConverted;
                continue;
            }
            if (keepRecordAhead && !writeAhead.IsBroken() && index >= reservedUntil)
                reservedUntil = ReserveAhead(index, run);
            // No preset is saved that the record file does not list.
            entry.mState = keepRecordAhead && writeAhead.IsBroken() ? kFailed : ConvertEntry(entry, run);
        }
        catch (const std::exception& error)
        {
            entry.mState = kFailed;
            LogConversionError(entry, error);
        }
    }
    return true;
}

std::size_t IConverter::ReserveAhead(std::size_t first, const ConversionRun& run) const
{
    // The paths the next saves will take, as SavePreset finds them: a name taken by an earlier
    // preset of the batch makes the next one seek a free name as well.
    RecordWriteAhead& writeAhead = GetRecordWriteAhead();
    const std::size_t batch = writeAhead.GetBatchSize();
    std::set<std::string> paths;
    // Names found ahead of the saves leave the run's search as it is.
    JuceBrivantLib::FreeNameSearch ahead(mRun != nullptr ? &mRun->names : nullptr);
    const auto claimed = [&](const std::string& path) {
        return paths.count(path) != 0 || (mRun != nullptr && mRun->claimed.count(path) != 0);
    };
    std::vector<RecordWriteAhead::Save> saves;
    std::size_t index = first;
    for (; index < mPresets.size() && saves.size() < batch; ++index)
    {
        const ConversionEntry& entry = mPresets[index];
        PresetDataId id = SavedIdentity(entry);
        if (!entry.mSelected || !IsSavable(id))
            continue;
        try
        {
            const std::string own = GetPresetFilePath(id, run.productFolder);
            RecordWriteAhead::Save save{own, {}};
            // A file that another preset of the list may hold is not planned for replacement.
            if (!entry.mOverwrite || claimed(own) || (mRun != nullptr && mRun->shared.count(own) != 0))
            {
                save.path = MakeNameFree(id, run.productFolder, ahead, claimed);
                if (save.path != own)
                    save.scanPath = own;
            }
            if (paths.insert(save.path).second)
                saves.push_back(std::move(save));
        }
        catch (const std::exception&)
        {
            // Not reserved ahead: the save reserves the path it takes.
        }
    }
    writeAhead.Reserve(saves, run.time);
    return index;
}

ConversionState IConverter::ConvertEntry(ConversionEntry&, const ConversionRun&)
{
    return kNotConverted;
}

bool IConverter::SourceExists(const std::string& sourcePath) const
{
    boost::system::error_code error;
    return fs::exists(sourcePath, error);
}

std::uint64_t IConverter::RunTime() const
{
    return JuceBrivantLib::GetCurrentTimeInSeconds();
}

void IConverter::LogConversionError(const ConversionEntry& entry, const std::exception& error) const
{
    BrivantLog("preset", kLogError, "Something went wrong while converting ", entry.mSourcePath, " : ", error.what());
}

void IConverter::StampIdentity(const ConversionEntry& entry, const ConversionRun& run)
{
    PresetDataId& id = mWorkingPreset.id;
    id.factory = false;
    id.name = entry.mName;
    id.type = entry.mType;
    id.soundDesigner = entry.mBank;
    id.bank = entry.mBank;
    id.timestamp = run.time;
    id.version = run.version;
    id.instrument = static_cast<JuceBrivantLib::InstrumentIndex>(GetProductId());
    id.comment = kDefaultComment;
}

void IConverter::LogPresetError(const std::string& sourcePath, const std::exception& error, const char* what)
{
    if (dynamic_cast<const fs::filesystem_error*>(&error) != nullptr)
        what = "Something went wrong with file manipulation ";
    BrivantLog("preset", kLogError, what, sourcePath, " : ", error.what());
}

void IConverter::ClearPresets()
{
    std::lock_guard<std::mutex> lock(mPresetsMutex);
    mPresets.clear();
}

void IConverter::AddPreset(const ConversionEntry& entry)
{
    ConversionEntry added = entry;
    const std::string path = GetPresetFilePath(SavedIdentity(entry), GetProductFolder());

    const std::vector<std::uint64_t> stamps = GetRecordStamps(path);
    if (!stamps.empty())
    {
        // Saved under a free name, because another preset held the path: the file at the path is
        // not read (nor rewritten), and is not replaced by a conversion of this entry.
        const FreeNamedSave freeNamed = FindFreeNamedSave(GetConversionRecord(), path, stamps);
        PresetDataId stored;
        if (freeNamed == FreeNamedSave::kFound)
        {
            added.mSelected = false;
            added.mOverwrite = false;
        }
        else if (freeNamed == FreeNamedSave::kNone && fs::exists(path) &&
                 JuceBrivantLib::ReadPresetDataId(path, stored))
        {
            // Only a file that carries a stamp of its lines is this conversion's, and may be
            // replaced; one saved again since is kept. A file of an earlier time is another preset.
            const bool proved = std::find(stamps.begin(), stamps.end(), stored.timestamp) != stamps.end();
            if (proved || stored.timestamp > *std::max_element(stamps.begin(), stamps.end()))
            {
                added.mSelected = false;
                added.mOverwrite = proved;
            }
        }
    }

    std::lock_guard<std::mutex> lock(mPresetsMutex);
    mPresets.push_back(added);
}

bool IConverter::TrySetParameterValue(const std::string& name, float value)
{
    if (value < 0.0f || value > 1.0f)
    {
        BrivantLog("preset", kLogError, RefusedValueText(name, value));
        return false;
    }
    if (std::isnan(value))
    {
        BrivantLog("preset", kLogWarning, "Param ", name, " is NaN ");
        value = 0.0f;
    }
    mWorkingPreset.values[name] = value;
    return true;
}

void IConverter::SetParameterValue(const std::string& name, float value)
{
    if (!TrySetParameterValue(name, value))
        throw std::runtime_error(RefusedValueText(name, value));
}

ConversionState IConverter::SavePreset(const std::string& productFolder, bool overwrite)
{
    PresetDataId& id = mWorkingPreset.id;
    if (id.comment.empty())
        id.comment = kDefaultComment;
    if (id.bank.empty())
        id.bank = kDefaultBank;

    ConversionState state = kConverted;
    const struct
    {
        std::string* text;
        std::size_t limit;
        const char* fallback;
    } texts[] = {{&id.name, kNameLimit, kFallbackPresetName},
                 {&id.soundDesigner, kSoundDesignerLimit, nullptr},
                 {&id.type, kTypeLimit, nullptr},
                 {&id.bank, kBankLimit, kDefaultBank}};
    for (const auto& [text, limit, fallback] : texts)
        if (Cut(*text, limit, fallback))
            state = kConvertedModified;

    // During a run the record file lists the preset before its file is written. A failed save
    // leaves whatever lay at the preset's path before untouched.
    RecordWriteAhead& writeAhead = GetRecordWriteAhead();
    const std::string own = GetPresetFilePath(id, productFolder);
    RunState alone;
    RunState& run = mRun != nullptr ? *mRun : alone;
    // Without a valid name or bank the save is refused (and logged); no free name is sought for it.
    if (!IsSavable(id))
        return JuceBrivantLib::SavePresetData(mWorkingPreset, productFolder) ? state : kFailed;

    if (run.claimed.count(own) == 0 && JuceBrivantLib::IsPathTaken(own))
    {
        // A file is replaced only by a conversion of the preset it holds: one that the record proves
        // the program's (its stamp is of the path's lines) and that no other preset of the list may
        // hold, or one that holds this very conversion but for its time.
        const auto earlier = EarlierConversionAt(own, mWorkingPreset);
        const auto stored = overwrite ? StoredTimestamp(own) : std::nullopt;
        if (stored && writeAhead.ProvedBefore(own, *stored) && (run.shared.count(own) == 0 || earlier))
        {
            if (!writeAhead.BeforeSave({own, {}}, id.timestamp))
                return RefuseUnrecorded(own);
            const bool saved = JuceBrivantLib::SavePresetData(mWorkingPreset, productFolder);
            if (saved)
            {
                SetRecordStamps(own, run.TiedLines(own, id.timestamp));
                run.claimed.insert(own);
            }
            writeAhead.AfterSave(own, saved);
            return saved ? state : kFailed;
        }
        // A target that holds this conversion already is not saved again under a free name, whatever
        // stamp the record gives it: its record lines are written again.
        if (earlier)
        {
            writeAhead.KeepEarlierConversion(own, own, *earlier, run.TiedLines(own, *earlier));
            run.claimed.insert(own);
            return state;
        }
    }

    // The same under the names that an earlier run gave it in turn (name_1, name_2, ...).
    const std::string name = id.name;
    {
        RunState::Chain& chain = run.chains[own];
        const auto nameAt = [&](unsigned int suffix) { return suffix == 0 ? name : name + "_" + std::to_string(suffix); };
        // The names read before are read no more; the chain goes on from its first free name.
        for (;; ++chain.read)
        {
            id.name = nameAt(chain.read);
            const std::string path = GetPresetFilePath(id, productFolder);
            if (!JuceBrivantLib::IsPathTaken(path))
                break;
            if (const auto key = StoredContentKey(path))
                chain.byContent.emplace(*key, chain.read);
        }
        const auto [first, last] = chain.byContent.equal_range(ContentKey(mWorkingPreset));
        for (auto candidate = first; candidate != last; ++candidate)
        {
            id.name = nameAt(candidate->second);
            const std::string path = GetPresetFilePath(id, productFolder);
            if (run.claimed.count(path) != 0)
                continue;
            if (const auto earlier = EarlierConversionAt(path, mWorkingPreset))
            {
                writeAhead.KeepEarlierConversion(own, path, *earlier, run.TiedLines(own, *earlier));
                run.claimed.insert(path);
                id.name = name;
                return state;
            }
        }
        id.name = name;
    }

    // A new file, which replaces nothing: a name that another program took since it was found free
    // gives way to the next.
    const auto claimed = [&](const std::string& path) { return run.claimed.count(path) != 0; };
    for (;;)
    {
        id.name = name;
        const RecordWriteAhead::Save save = [&] {
            const std::string path = MakeNameFree(id, productFolder, run.names, claimed);
            return RecordWriteAhead::Save{path, path != own ? own : std::string()};
        }();
        if (!writeAhead.BeforeSave(save, id.timestamp))
            return RefuseUnrecorded(save.path);
        const JuceBrivantLib::PresetCreation created = JuceBrivantLib::CreatePresetData(mWorkingPreset, productFolder);
        const bool saved = created == JuceBrivantLib::PresetCreation::kCreated;
        if (saved)
        {
            SetRecordLine(save.path, id.timestamp);
            // The own name's lines keep proving what its file is, and the earlier free-named saves.
            if (!save.scanPath.empty())
                SetRecordStamps(save.scanPath, run.TiedLines(save.scanPath, id.timestamp));
            run.claimed.insert(save.path);
        }
        writeAhead.AfterSave(save.path, saved);
        if (created != JuceBrivantLib::PresetCreation::kTaken)
            return saved ? state : kFailed;
    }
}

int IConverter::GetNbSelectedPresets() const
{
    return CountPresets([](const ConversionEntry& entry) { return static_cast<bool>(entry.mSelected); });
}

int IConverter::GetNbConvertedPresets() const
{
    return CountPresets([](const ConversionEntry& entry) { return entry.mState == kConverted; });
}

int IConverter::GetNbModifiedPresets() const
{
    return CountPresets([](const ConversionEntry& entry) { return entry.mState == kConvertedModified; });
}

int IConverter::GetNbFailedPresets() const
{
    return CountPresets([](const ConversionEntry& entry) { return entry.mState == kFailed; });
}

void IConverter::ResetConversionStates()
{
    std::lock_guard<std::mutex> lock(mPresetsMutex);
    for (auto& entry : mPresets)
        entry.mState = kNotConverted;
}
} // namespace Brivant
