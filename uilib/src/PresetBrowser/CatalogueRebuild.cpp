#include "PresetBrowser/CatalogueRebuild.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Preset/IPresetManager.h"
#include "Preset/InstrumentTable.h"
#include "Preset/PresetFiles.h"
#include "PresetBrowser/PlaylistComponent.h"
#include "foundation/Log.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr std::uint64_t kClaimLifetimeSeconds = 120;
constexpr int kPresetsPerCommit = 30;
constexpr auto kReloadWait = std::chrono::milliseconds(50);

bool IsDirectory(const boost::filesystem::path& path)
{
    boost::system::error_code error;
    return boost::filesystem::is_directory(path, error);
}

/** Parses an unsigned decimal text; false when it is no number. */
bool ReadUnsignedText(const std::string& text, std::uint64_t& number)
{
    try
    {
        number = std::stoull(text);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

/** The entries of a directory, in the order the file system lists them; empty when it cannot be listed. */
std::vector<boost::filesystem::path> ListDirectory(const boost::filesystem::path& folder)
{
    std::vector<boost::filesystem::path> entries;
    boost::system::error_code error;
    for (boost::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        entries.push_back(entry->path());
    return entries;
}

/**
    One entry of the preset folders with its canonical path. The listing gives each entry's kind
    with its name, so only links cost a status query, and the canonical path of an entry that is no
    link is its folder's canonical path and its name.
*/
struct CanonicalEntry
{
    boost::filesystem::directory_entry entry;
    std::string canonical;

    bool IsDirectory() const
    {
        boost::system::error_code error;
        return boost::filesystem::is_directory(entry.status(error));
    }
    bool IsRegularFile() const
    {
        boost::system::error_code error;
        return boost::filesystem::is_regular_file(entry.status(error));
    }
};

/** The entries of a folder whose canonical path is known (empty: unknown), as ListDirectory lists them. */
std::vector<CanonicalEntry> ListCanonical(const boost::filesystem::path& folder, const std::string& canonicalFolder)
{
    std::vector<CanonicalEntry> entries;
    boost::system::error_code error;
    for (boost::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        boost::system::error_code linkError;
        const bool link = boost::filesystem::is_symlink(entry->symlink_status(linkError));
        std::string canonical;
        if (!link && !linkError && !canonicalFolder.empty())
            canonical = (boost::filesystem::path(canonicalFolder) / entry->path().filename()).string();
        else
            canonical = canonicalPresetPath(entry->path().string());
        entries.push_back({*entry, std::move(canonical)});
    }
    return entries;
}

/** What the walk of one instrument folder found: the new and the changed files, and the names they use. */
struct FolderChanges
{
    struct NewPreset
    {
        std::unique_ptr<PresetDataId> preset;
        std::string path;
        std::uint64_t time;
    };
    struct ChangedPreset
    {
        std::unique_ptr<PresetDataId> preset;
        std::string key;
        std::uint64_t time;
    };

    std::set<InstrumentIndex> instruments;
    std::set<std::pair<std::string, bool>> packs;
    std::set<std::string> types;
    std::set<std::string> soundDesigners;
    std::set<std::string> characteristics;
    std::vector<NewPreset> newPresets;
    std::vector<ChangedPreset> changedPresets;

    void CollectNames(const PresetDataId& preset)
    {
        instruments.insert(preset.instrument);
        packs.emplace(preset.bank, preset.factory);
        types.insert(preset.type);
        soundDesigners.insert(preset.soundDesigner);
        characteristics.insert(preset.characteristics.begin(), preset.characteristics.end());
    }
};

/** Adds one listed entry to changes when it is a preset file that the catalogue lacks or whose time changed. */
void CollectFile(const CanonicalEntry& listed, const CatalogueRebuild::KnownFiles& knownFiles, FolderChanges& changes)
{
    const boost::filesystem::path& file = listed.entry.path();
    const std::string fileName = file.filename().string();
    if (!listed.IsRegularFile() || fileName.empty() || fileName[0] == '.')
        return;
    const std::string& path = listed.canonical;
    boost::system::error_code error;
    const std::time_t modified = boost::filesystem::last_write_time(file, error);
    const std::uint64_t time = error ? 0 : static_cast<std::uint64_t>(modified);

    const auto known = knownFiles.find(path);
    if (known == knownFiles.end())
    {
        auto preset = std::make_unique<PresetDataId>();
        // A text holding a NUL byte would refuse a whole batch of names: the preset is left out.
        if (!ReadPresetDataId(file.string(), *preset) || HoldsNulByte(*preset))
            return;
        if (preset->soundDesigner.empty())
            preset->soundDesigner = fileName;
        changes.CollectNames(*preset);
        changes.newPresets.push_back({std::move(preset), path, time});
        return;
    }
    std::uint64_t stored = 0;
    if (!ReadUnsignedText(known->second.first, stored))
        return;
    if (stored == time)
        return;
    auto preset = std::make_unique<PresetDataId>();
    if (!ReadPresetDataId(file.string(), *preset) || HoldsNulByte(*preset))
        return;
    changes.CollectNames(*preset);
    changes.changedPresets.push_back({std::move(preset), known->second.second, time});
}

/** The changes of the files three levels below folder (bank kind, bank, preset). */
FolderChanges CollectFolder(const std::string& folder, const CatalogueRebuild::KnownFiles& knownFiles)
{
    FolderChanges changes;
    boost::system::error_code folderError;
    const boost::filesystem::path canonicalFolder = boost::filesystem::canonical(folder, folderError);
    for (const CanonicalEntry& first : ListCanonical(folder, folderError ? "" : canonicalFolder.string()))
    {
        if (!first.IsDirectory())
            continue;
        for (const CanonicalEntry& second : ListCanonical(first.entry.path(), first.canonical))
        {
            if (!second.IsDirectory())
                continue;
            for (const CanonicalEntry& listed : ListCanonical(second.entry.path(), second.canonical))
                CollectFile(listed, knownFiles, changes);
        }
    }
    return changes;
}

/** The names that the changes use, entered in one transaction. */
void RecordNames(Database& database, CatalogueRecords& records, const FolderChanges& changes)
{
    database.execute("BEGIN");
    records.InsertInstruments(changes.instruments);
    records.InsertTypes(changes.types);
    records.InsertSoundDesigners(changes.soundDesigners);
    records.InsertPacks(changes.packs);
    records.InsertCharacteristics(changes.characteristics);
    database.execute("COMMIT");
}

/** The changed rows, then the new ones, committed kPresetsPerCommit + 1 at a time. */
void RecordPresets(Database& database, CatalogueRecords& records, const FolderChanges& changes)
{
    auto transaction = std::make_unique<Transaction>(database);
    int counter = 0;
    const auto afterPreset = [&] {
        if (counter == kPresetsPerCommit)
        {
            transaction->commit();
            transaction = std::make_unique<Transaction>(database);
            counter = 0;
        }
        else
            ++counter;
    };
    for (const FolderChanges::ChangedPreset& changed : changes.changedPresets)
    {
        records.UpdateChangedPreset(*changed.preset, changed.key, changed.time, false);
        afterPreset();
    }
    for (const FolderChanges::NewPreset& added : changes.newPresets)
    {
        // The walk made the path canonical already.
        records.RecordPresetRow(*added.preset, added.path, added.time, false, true);
        afterPreset();
    }
    transaction->commit();
}
} // namespace

CatalogueRebuild::CatalogueRebuild(PresetDatabaseModel& model, CatalogueRecords& records, CataloguePlaylists& playlists)
    : mModel(model), mRecords(records), mPlaylists(playlists)
{
}

CatalogueRebuild::~CatalogueRebuild()
{
    Stop();
}

CatalogueRebuild::Start CatalogueRebuild::Begin(bool asynchronous)
{
    // The rebuild reconciles the catalogue with the user's playlist file: it is set up first.
    PlaylistComponent::EnsurePlaylistFile();
    if (!Claim())
        return Start::ClaimedElsewhere;
    if (asynchronous)
    {
        mPending = true;
        mTask = std::async(std::launch::async, [this] { CompleteUpdate(false); });
        return Start::InBackground;
    }
    CompleteUpdate(true);
    return Start::Finished;
}

bool CatalogueRebuild::Claim()
{
    std::string previous = "1";
    std::uint64_t previousTimestamp = 0;
    const std::int32_t claimed = ClaimUpdateStatus("DBUpdate", previous, previousTimestamp, 1);
    const std::uint64_t now = GetCurrentTimeInSeconds();
    const std::uint64_t age = now > previousTimestamp ? now - previousTimestamp : previousTimestamp - now;
    // A missing row reads as "" at time 0: free, like a claim older than its lifetime.
    return claimed == 0 && (previous == "0" || age > kClaimLifetimeSeconds);
}

CatalogueRebuild::Tick CatalogueRebuild::Poll()
{
    if (mTask.valid() && mTask.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready)
    {
        CollectTask();
        return Tick::TaskEnded;
    }
    if (mReloadNeeded.load())
        return Tick::ReloadNeeded;
    if (mTask.valid())
        return Tick::Nothing;

    std::string counter;
    std::uint64_t timestamp = 0;
    if (mModel.readStatus("UpdateCounter", counter, timestamp) != 0 || counter == mLastUpdateCounter)
        return Tick::Nothing;
    mLastUpdateCounter = counter;
    return Tick::CounterChanged;
}

void CatalogueRebuild::CollectTask()
{
    try
    {
        mTask.get();
    }
    catch (const std::exception& error)
    {
        BrivantLog("preset", kLogError, "Catalogue update ended with error : ", error.what());
    }
    catch (...)
    {
        BrivantLog("preset", kLogError, "Catalogue update ended with error");
    }
    mPending = false;
}

void CatalogueRebuild::Stop()
{
    if (!mTask.valid())
        return;
    mStop.exchange(true);
    try
    {
        mTask.get();
    }
    catch (...)
    {
    }
    mPending = false;
}

std::int32_t CatalogueRebuild::ClaimUpdateStatus(const std::string& name, std::string& value,
                                                 std::uint64_t& previousTimestamp, int checkpointMode)
{
    Database& database = mModel.getDatabase();
    database.walCheckpoint(checkpointMode);
    database.execute("BEGIN");
    std::string previous;
    const std::int32_t read = mModel.readStatus(name, previous, previousTimestamp);
    if (read != 0)
    {
        database.execute("COMMIT");
        return read;
    }
    const std::int32_t written = mModel.writeStatus(name, value);
    value = previous;
    database.execute("COMMIT");
    database.walCheckpoint(checkpointMode);
    return written;
}

void CatalogueRebuild::CompleteUpdate(bool synchronous)
{
    if (!mStop.load())
    {
        CTiming timing("complete Database update", true);
        RemoveMissingPresets(synchronous);
        KnownFiles knownFiles;
        mModel.getDatabase().execute("SELECT file_path, time_last_save, key_id FROM Preset_Id", fileStampCallback,
                                     &knownFiles);

        std::vector<PlaylistFileEntry> playlists;
        const bool playlistsRead = PlaylistComponent::ParseFromFile(playlists, false);
        mPlaylists.CleanPlaylists(playlists);
        if (playlistsRead)
            mPlaylists.LoadPlaylists(playlists, true);
        WalkInstrumentFolders(synchronous, knownFiles, playlistsRead ? &playlists : nullptr);
    }
    Finish();
}

void CatalogueRebuild::WalkInstrumentFolders(bool synchronous, const KnownFiles& knownFiles,
                                             const std::vector<PlaylistFileEntry>* playlists)
{
    const std::string root = mModel.getDatabaseFolder();
    for (const boost::filesystem::path& entry : ListDirectory(root))
    {
        if (mStop.load())
            break;
        const boost::filesystem::path folder = boost::filesystem::path(root) / entry.filename();
        if (IsDirectory(folder))
            ProcessFolder(folder.string(), synchronous, knownFiles);
        if (playlists != nullptr && GetCurrentInstrumentIndex() == kMultiHostInstrument)
            mPlaylists.LoadPlaylists(*playlists, true);
    }
    // The presets this walk recorded (all of them in a new catalogue) take their playlist slots too.
    if (playlists != nullptr && GetCurrentInstrumentIndex() != 1)
        mPlaylists.LoadPlaylists(*playlists, true);
}

void CatalogueRebuild::ProcessFolder(const std::string& folder, bool synchronous, const KnownFiles& knownFiles)
{
    if (!IsDirectory(folder))
    {
        BrivantLog("preset", kLogError, "[DIR NOT FOUND] Cannot process presets ", folder);
        return;
    }
    if (!synchronous)
        while (mReloadNeeded.load() && !mStop.load())
            std::this_thread::sleep_for(kReloadWait);
    if (mStop.load())
        return;
    CTiming timing("processPresetsFiles: " + boost::filesystem::path(folder).filename().string(), true);

    const FolderChanges changes = CollectFolder(folder, knownFiles);
    Database& database = mModel.getDatabase();
    RecordNames(database, mRecords, changes);
    RecordPresets(database, mRecords, changes);
    if (!changes.changedPresets.empty() || !changes.newPresets.empty())
    {
        IncrementUpdateCounter();
        mReloadNeeded.exchange(true);
    }
}

void CatalogueRebuild::RemoveMissingPresets(bool synchronous)
{
    CTiming timing("removeMissingPresets", true);
    Database& database = mModel.getDatabase();
    const std::string keys = mModel.getInstrumentKeyList();
    if (!keys.empty())
    {
        std::string count;
        database.execute("SELECT COUNT(*) FROM Preset_Id WHERE instrument_key IN (" + keys + ")", textCallback, &count);
        std::vector<std::pair<std::string, std::string>> rows;
        std::uint64_t expected = 0;
        if (ReadUnsignedText(count, expected))
            rows.reserve(static_cast<std::size_t>(expected));
        database.execute("SELECT key_id, file_path FROM Preset_Id WHERE instrument_key IN (" + keys + ")",
                         textPairCallback, &rows);
        database.execute("BEGIN");
        for (const auto& [key, path] : rows)
        {
            boost::system::error_code error;
            const auto status = boost::filesystem::status(path, error);
            if (error || status.type() == boost::filesystem::file_not_found)
                database.execute("DELETE FROM Preset_Id WHERE key_id = ?", {ReadDecimalInteger(key.c_str())});
        }
        database.execute("COMMIT");
    }
    mRecords.RemoveUnusedEntries(synchronous);
    IncrementUpdateCounter();
}

void CatalogueRebuild::IncrementUpdateCounter()
{
    std::string value;
    std::uint64_t timestamp = 0;
    if (mModel.readStatus("UpdateCounter", value, timestamp) == 0)
    {
        std::uint64_t counter = 0;
        const std::string next = ReadUnsignedText(value, counter) ? std::to_string(counter + 1) : "0";
        mModel.writeStatus("UpdateCounter", next);
    }
    mModel.getDatabase().walCheckpoint(0);
}

void CatalogueRebuild::Finish()
{
    mModel.writeStatus("DBUpdate", "0");
    mModel.writeStatus("UpdateCounter", "0");
    mModel.getDatabase().walCheckpoint(0);
}
} // namespace Brivant::JuceBrivantLib
