#include "presets/browser/CatalogueRebuild.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PlaylistComponent.h"
#include "catalogue/ProcessIdentity.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kPresetsPerCommit = 30;
constexpr auto kReloadWait = std::chrono::milliseconds(50);
// A batch that failed (another program wrote in between, a full disk) is tried again whole.
constexpr auto kBatchPause = std::chrono::milliseconds(100);
// The Status rows beside the claim: who holds it, and whether the last rebuild recorded every file
// and brought the playlists to their file.
const char* const kClaimOwner = "DBUpdateProcess";
const char* const kUpdateComplete = "DBUpdateComplete";

bool PresetFileIsThere(const std::string& path)
{
    boost::system::error_code error;
    const auto status = boost::filesystem::status(path, error);
    return !error && status.type() != boost::filesystem::file_not_found;
}

std::chrono::steady_clock::time_point SteadyNow()
{
    return std::chrono::steady_clock::now();
}

std::mutex sCallsMutex;
CatalogueRebuild::SystemCalls sCalls{&PresetFileIsThere, &SteadyNow};

CatalogueRebuild::SystemCalls Calls()
{
    const std::lock_guard<std::mutex> lock(sCallsMutex);
    return sCalls;
}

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
    if (fileName.empty() || fileName[0] == '.')
        return;
    if (!listed.IsRegularFile())
    {
        // A fifo, a device or a folder where the presets lie is passed over by name, not read.
        try
        {
            RefuseSpecialFile(file.string());
        }
        catch (const FileRefused& refused)
        {
            BrivantLog("preset", kLogError, "Invalid preset : ", refused.what());
        }
        return;
    }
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

/** The changes of the files three levels below folder (bank kind, bank, preset); progress is called for each file. */
FolderChanges CollectFolder(const std::string& folder, const CatalogueRebuild::KnownFiles& knownFiles,
                            const std::function<void()>& progress)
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
            {
                CollectFile(listed, knownFiles, changes);
                progress();
            }
        }
    }
    return changes;
}

/**
    Runs writes in one write transaction ("BEGIN IMMEDIATE": it never has to turn a read into a
    write after another program committed), and again, whole, while a statement of it or its
    commit fails, up to attempts times; false when the last attempt failed too (its writes are
    rolled back). After such a failure (a full disk, say) attempts drops to 1: the rest of the
    rebuild does not wait on each batch. Each attempt holds the connection's write turn, so that no
    statement of the message thread falls into it.
*/
bool WriteBatch(Database& database, std::mutex& turn, int& attempts, const std::function<void()>& writes)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(kBatchPause);
        const std::lock_guard<std::mutex> lock(turn);
        Transaction transaction(database, Transaction::Kind::Immediate);
        if (transaction.GetBeginResult() != 0)
            continue;
        const std::uint64_t failures = database.GetFailureCount();
        writes();
        // A failed statement: the guard rolls the batch back.
        if (database.GetFailureCount() != failures)
            continue;
        // A commit that failed is rolled back by the guard when SQLite has not done so itself.
        if (transaction.commit() == 0)
            return true;
    }
    attempts = 1;
    return false;
}

/** The names that the changes use, entered in one transaction; false when they could not be. */
bool RecordNames(Database& database, std::mutex& turn, int& attempts, CatalogueRecords& records,
                 const FolderChanges& changes)
{
    return WriteBatch(database, turn, attempts,
                      [&]
                      {
                          records.InsertInstruments(changes.instruments);
                          records.InsertTypes(changes.types);
                          records.InsertSoundDesigners(changes.soundDesigners);
                          records.InsertPacks(changes.packs);
                          records.InsertCharacteristics(changes.characteristics);
                      });
}

/**
    The changed rows, then the new ones, committed kPresetsPerCommit + 1 at a time and a last time
    after them (with nothing left to write when the last batch was full); the number of presets
    whose batch could not be written; progress is called between batches.
*/
std::size_t RecordPresets(Database& database, std::mutex& turn, int& attempts, CatalogueRecords& records,
                          const FolderChanges& changes, const std::function<void()>& progress)
{
    std::vector<std::function<void()>> writes;
    writes.reserve(changes.changedPresets.size() + changes.newPresets.size());
    // A preset the user changed since the walk read it keeps the user's row.
    for (const FolderChanges::ChangedPreset& changed : changes.changedPresets)
        writes.emplace_back(
            [&]
            {
                records.WriteUnlessEdited(changed.key, "",
                                          [&]
                                          {
                                              records.UpdateChangedPreset(*changed.preset, changed.key, changed.time,
                                                                          false);
                                          });
            });
    // The walk made the paths of new presets canonical already.
    for (const FolderChanges::NewPreset& added : changes.newPresets)
        writes.emplace_back(
            [&]
            {
                records.WriteUnlessEdited("", added.path,
                                          [&]
                                          {
                                              records.RecordPresetRow(*added.preset, added.path, added.time, false,
                                                                      true);
                                          });
            });

    constexpr std::size_t kBatch = kPresetsPerCommit + 1;
    std::size_t unrecorded = 0;
    for (std::size_t first = 0; first <= writes.size(); first += kBatch)
    {
        const std::size_t end = std::min(writes.size(), first + kBatch);
        if (!WriteBatch(database, turn, attempts,
                        [&]
                        {
                            for (std::size_t index = first; index < end; ++index)
                                writes[index]();
                        }))
            unrecorded += end - first;
        progress();
    }
    return unrecorded;
}

} // namespace

CatalogueRebuild::SystemCalls CatalogueRebuild::SystemsOwnCalls()
{
    return {&PresetFileIsThere, &SteadyNow};
}

CatalogueRebuild::SystemCalls CatalogueRebuild::SetSystemCalls(const SystemCalls& calls)
{
    const std::lock_guard<std::mutex> lock(sCallsMutex);
    const SystemCalls previous = sCalls;
    sCalls = calls;
    return previous;
}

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
    // The rebuild brings the playlists to the user's playlist file: it is set up first.
    PlaylistComponent::EnsurePlaylistFile(mPlaylists.HoldsUserPlaylists());
    mAsynchronous = asynchronous;
    if (!Claim())
    {
        // The other program rebuilds; this one shows the playlists as the file holds them.
        mAwaitingOtherRebuild = true;
        mPlaylists.FollowFile();
        return Start::ClaimedElsewhere;
    }
    if (asynchronous)
    {
        StartTask();
        return Start::InBackground;
    }
    CompleteUpdate(true);
    return Start::Finished;
}

void CatalogueRebuild::StartTask()
{
    mPending = true;
    mTask = std::async(std::launch::async, [this] { CompleteUpdate(false); });
}

bool CatalogueRebuild::Claim()
{
    if (mIdentity.empty())
        mIdentity = CurrentProcessIdentity();
    std::string previous = "1";
    std::uint64_t previousTimestamp = 0;
    bool free = false;
    // Decided inside the claim's transaction, so that two programs never both take it.
    const std::int32_t claimed =
        ClaimUpdateStatus("DBUpdate", previous, previousTimestamp, 1,
                          [&](const std::string& value, std::uint64_t time)
                          {
                              const std::uint64_t now = GetCurrentTimeInSeconds();
                              const std::uint64_t age = now > time ? now - time : time - now;
                              // A missing row reads as "" at time 0: free, like a claim left unrenewed past
                              // its lifetime.
                              free = value == "0" || age > kClaimLifetimeSeconds;
                              std::string owner;
                              std::uint64_t ownerTime = 0;
                              if (!free && mModel.readStatus(kClaimOwner, owner, ownerTime) == 0 &&
                                  GetProcessState(owner) == ProcessState::Gone)
                              {
                                  BrivantLog("preset", kLogWarning,
                                             "The catalogue update of a program that no longer runs is taken over");
                                  free = true;
                              }
                              // The claim names the program that rebuilds; one that only polls leaves the name as it
                              // is.
                              return free ? mModel.writeStatus(kClaimOwner, mIdentity) : 0;
                          });
    return claimed == 0 && free;
}

void CatalogueRebuild::RenewClaimIfDue()
{
    const auto now = Calls().now();
    if (now - mRenewed < std::chrono::seconds(kClaimRenewalSeconds))
        return;
    mRenewed = now;
    const std::lock_guard<std::mutex> turn(mModel.getWriteTurn());
    Transaction transaction(mModel.getDatabase(), Transaction::Kind::Immediate);
    if (transaction.GetBeginResult() != 0)
        return;
    // Renewed while the claim is this program's: a program that took it over keeps it.
    std::string owner;
    std::string claim;
    std::uint64_t timestamp = 0;
    if (mModel.readStatus(kClaimOwner, owner, timestamp) != 0 || owner != mIdentity ||
        mModel.readStatus("DBUpdate", claim, timestamp) != 0 || claim != "1")
        return;
    if (mModel.writeStatus("DBUpdate", "1") == 0)
        transaction.commit();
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

    if (mAwaitingOtherRebuild)
    {
        const Tick other = CheckOtherRebuild();
        if (other != Tick::Nothing)
            return other;
    }
    // Another program changed the playlist file: the catalogue's playlists follow it.
    if (mPlaylists.NeedsToFollow() && mPlaylists.FollowFile())
        return Tick::PlaylistsFollowed;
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
    mRecords.ForgetEditsDuringRebuild();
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
    mRecords.ForgetEditsDuringRebuild();
}

CatalogueRebuild::Tick CatalogueRebuild::CheckOtherRebuild()
{
    std::string claim;
    std::uint64_t claimed = 0;
    if (mModel.readStatus("DBUpdate", claim, claimed) != 0)
        return Tick::Nothing;
    if (claim == "0")
    {
        // The other program's rebuild ended: the items whose presets it recorded are no longer missing.
        mAwaitingOtherRebuild = false;
        return mPlaylists.FollowFile() ? Tick::PlaylistsFollowed : Tick::Nothing;
    }
    std::string owner;
    std::uint64_t ownerTime = 0;
    const ProcessState state =
        mModel.readStatus(kClaimOwner, owner, ownerTime) == 0 ? GetProcessState(owner) : ProcessState::Unknown;
    const std::uint64_t now = GetCurrentTimeInSeconds();
    const std::uint64_t age = now > claimed ? now - claimed : claimed - now;
    // A rebuild renews its claim while it runs: only one whose program ended, or that left its claim
    // unrenewed past its lifetime, is taken over.
    if (state != ProcessState::Gone && age <= kClaimLifetimeSeconds)
        return Tick::Nothing;
    if (!Claim())
        return Tick::Nothing;
    BrivantLog("preset", kLogWarning,
               "[Catalogue] The rebuild of a program that no longer runs, or no longer renews its claim, is taken over");
    mAwaitingOtherRebuild = false;
    if (mAsynchronous)
    {
        StartTask();
        return Tick::TakenOver;
    }
    CompleteUpdate(true);
    return Tick::TaskEnded;
}

std::int32_t CatalogueRebuild::ClaimUpdateStatus(const std::string& name, std::string& value,
                                                 std::uint64_t& previousTimestamp, int checkpointMode,
                                                 const ClaimDecision& decide)
{
    Database& database = mModel.getDatabase();
    database.walCheckpoint(checkpointMode);
    std::int32_t written = 0;
    std::int32_t committed = 0;
    {
        const std::lock_guard<std::mutex> turn(mModel.getWriteTurn());
        // A write transaction from the start: another program's claim cannot come in between.
        Transaction transaction(database, Transaction::Kind::Immediate);
        if (transaction.GetBeginResult() != 0)
            return transaction.GetBeginResult();
        std::string previous;
        const std::int32_t read = mModel.readStatus(name, previous, previousTimestamp);
        if (read != 0)
        {
            transaction.commit();
            return read;
        }
        written = mModel.writeStatus(name, value);
        if (written == 0 && decide)
            written = decide(previous, previousTimestamp);
        value = previous;
        committed = transaction.commit();
    }
    database.walCheckpoint(checkpointMode);
    return written != 0 ? written : committed;
}

void CatalogueRebuild::WriteStatus(const std::string& name, const std::string& value)
{
    const std::lock_guard<std::mutex> turn(mModel.getWriteTurn());
    mModel.writeStatus(name, value);
}

void CatalogueRebuild::CompleteUpdate(bool synchronous)
{
    if (mStop.load())
    {
        // Stopped before it began: the catalogue is as the last rebuild left it.
        Finish();
        return;
    }

    CTiming timing("complete Database update", true);
    Database& database = mModel.getDatabase();
    // Until this rebuild has recorded every file, the catalogue counts as not rebuilt.
    WriteStatus(kUpdateComplete, "0");
    mUnrecorded = 0;
    mIncomplete = false;
    mBatchAttempts = kBatchAttempts;
    mRenewed = Calls().now();

    // Each phase renews the claim as it goes, and between phases: a slow disk makes any of them long.
    RemoveMissingPresets(synchronous);
    RenewClaimIfDue();
    KnownFiles knownFiles;
    const bool known = database.execute("SELECT file_path, time_last_save, key_id FROM Preset_Id", fileStampCallback,
                                        &knownFiles) == 0;
    RenewClaimIfDue();

    // The playlists as the file holds them, shown while the walk records the presets they name.
    // Without a playlist file (not set up yet) the catalogue keeps its playlists.
    const bool fileKnown = !PlaylistComponent::sPlaylistConfFile.empty();
    bool followed = fileKnown && mPlaylists.FollowFile();
    RenewClaimIfDue();
    mRecordedSinceFollow = false;
    // A catalogue that cannot be read would take every file for a new one.
    if (known)
        WalkInstrumentFolders(synchronous, knownFiles, fileKnown);
    // The presets the walk recorded take their slots, in the file as it is now.
    if (fileKnown && (mRecordedSinceFollow || mPlaylists.NeedsToFollow()))
        followed = mPlaylists.FollowFile();
    if (fileKnown && mPlaylists.MissingCount() != 0)
        BrivantLog("preset", kLogWarning, "[Playlist] ", mPlaylists.MissingCount(),
                   " playlist items name presets that are not found: they stay in the playlist file, shown as missing, "
                   "and play again once their presets are back");

    const bool stopped = mStop.load();
    const bool recorded = known && !mIncomplete && mUnrecorded == 0;
    if (!recorded)
        BrivantLog("preset", kLogError, "Catalogue update incomplete: ", mUnrecorded,
                   " preset files not recorded; the next start updates the catalogue again");
    // Complete: every preset recorded and the playlists brought to their file.
    WriteStatus(kUpdateComplete, recorded && followed && !stopped ? "1" : "0");
    Finish();
}

void CatalogueRebuild::WalkInstrumentFolders(bool synchronous, const KnownFiles& knownFiles, bool followPlaylists)
{
    const std::string root = mModel.getDatabaseFolder();
    for (const boost::filesystem::path& entry : ListDirectory(root))
    {
        if (mStop.load())
            break;
        const boost::filesystem::path folder = boost::filesystem::path(root) / entry.filename();
        if (IsDirectory(folder))
            ProcessFolder(folder.string(), synchronous, knownFiles);
        RenewClaimIfDue();
        // The host of several instruments shows presets of every folder in its playlists.
        if (followPlaylists && GetCurrentInstrumentIndex() == kMultiHostInstrument && mRecordedSinceFollow)
        {
            mPlaylists.FollowFile();
            mRecordedSinceFollow = false;
        }
    }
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
        {
            std::this_thread::sleep_for(kReloadWait);
            RenewClaimIfDue();
        }
    if (mStop.load())
        return;
    CTiming timing("processPresetsFiles: " + boost::filesystem::path(folder).filename().string(), true);

    const std::function<void()> progress = [this] { RenewClaimIfDue(); };
    const FolderChanges changes = CollectFolder(folder, knownFiles, progress);
    Database& database = mModel.getDatabase();
    std::mutex& turn = mModel.getWriteTurn();
    if (!RecordNames(database, turn, mBatchAttempts, mRecords, changes))
        mIncomplete = true;
    const std::size_t unrecorded = RecordPresets(database, turn, mBatchAttempts, mRecords, changes, progress);
    if (unrecorded != 0)
        BrivantLog("preset", kLogError, "[Catalogue] ", unrecorded, " preset files of ", folder,
                   " could not be recorded");
    mUnrecorded += unrecorded;
    if (!changes.changedPresets.empty() || !changes.newPresets.empty())
    {
        IncrementUpdateCounter();
        mReloadNeeded.exchange(true);
        mRecordedSinceFollow = true;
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
        std::vector<std::int64_t> missing;
        const SystemCalls calls = Calls();
        for (const auto& [key, path] : rows)
        {
            if (!calls.presetFileIsThere(path))
                missing.push_back(ReadDecimalInteger(key.c_str()));
            // One status query a preset: on a slow disk this phase alone may outlast a claim.
            RenewClaimIfDue();
        }
        if (!WriteBatch(database, mModel.getWriteTurn(), mBatchAttempts,
                        [&]
                        {
                            for (const std::int64_t key : missing)
                                database.execute("DELETE FROM Preset_Id WHERE key_id = ?", {key});
                        }))
            mIncomplete = true;
    }
    {
        const std::lock_guard<std::mutex> turn(mModel.getWriteTurn());
        mRecords.RemoveUnusedEntries(synchronous);
    }
    IncrementUpdateCounter();
}

void CatalogueRebuild::IncrementUpdateCounter()
{
    {
        const std::lock_guard<std::mutex> turn(mModel.getWriteTurn());
        std::string value;
        std::uint64_t timestamp = 0;
        if (mModel.readStatus("UpdateCounter", value, timestamp) == 0)
        {
            std::uint64_t counter = 0;
            const std::string next = ReadUnsignedText(value, counter) ? std::to_string(counter + 1) : "0";
            mModel.writeStatus("UpdateCounter", next);
        }
    }
    mModel.getDatabase().walCheckpoint(0);
}

void CatalogueRebuild::Finish()
{
    {
        const std::lock_guard<std::mutex> turn(mModel.getWriteTurn());
        mModel.writeStatus("DBUpdate", "0");
        mModel.writeStatus("UpdateCounter", "0");
    }
    mModel.getDatabase().walCheckpoint(0);
}
} // namespace Brivant::JuceBrivantLib
