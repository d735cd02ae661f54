#include "PresetBrowser/CatalogueRebuild.h"

#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Preset/IPresetManager.h"
#include "Preset/files/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/PlaylistComponent.h"
#include "PresetBrowser/ProcessIdentity.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr std::uint64_t kClaimLifetimeSeconds = 120;
constexpr int kPresetsPerCommit = 30;
constexpr auto kReloadWait = std::chrono::milliseconds(50);
// A batch that failed (another program wrote in between, a full disk) is tried again whole.
constexpr auto kBatchPause = std::chrono::milliseconds(100);
// The Status rows beside the claim: who holds it, and whether the last rebuild recorded every file.
const char* const kClaimOwner = "DBUpdateProcess";
const char* const kUpdateComplete = "DBUpdateComplete";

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

/**
    Runs writes in one write transaction ("BEGIN IMMEDIATE": it never has to turn a read into a
    write after another program committed), and again, whole, while a statement of it or its
    commit fails, up to attempts times; false when the last attempt failed too (its writes are
    rolled back). After such a failure (a full disk, say) attempts drops to 1: the rest of the
    rebuild does not wait on each batch.
*/
bool WriteBatch(Database& database, int& attempts, const std::function<void()>& writes)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(kBatchPause);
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
bool RecordNames(Database& database, int& attempts, CatalogueRecords& records, const FolderChanges& changes)
{
    return WriteBatch(database, attempts,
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
    whose batch could not be written.
*/
std::size_t RecordPresets(Database& database, int& attempts, CatalogueRecords& records, const FolderChanges& changes)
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
        if (!WriteBatch(database, attempts,
                        [&]
                        {
                            for (std::size_t index = first; index < end; ++index)
                                writes[index]();
                        }))
            unrecorded += end - first;
    }
    return unrecorded;
}

/** What tells that a file changed: its identity, size and modification time; empty when it cannot be read. */
std::string FileStamp(const std::string& path)
{
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) +
           ":" + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}
} // namespace

struct CatalogueRebuild::PlaylistFile
{
    std::vector<PlaylistFileEntry> entries;
    PlaylistComponent::FileRead read = PlaylistComponent::FileRead::Missing;
    std::string stamp;

    void Read()
    {
        stamp = FileStamp(PlaylistComponent::sPlaylistConfFile);
        read = PlaylistComponent::ReadPlaylistFile(entries, false);
    }

    /** The file's playlists are there to load: it was read whole, or as far as the bound. */
    bool Loadable() const
    {
        return read == PlaylistComponent::FileRead::Whole || read == PlaylistComponent::FileRead::Cut;
    }

    /** Another program wrote the file since (with its user's changes, at its close): it is read again. */
    void ReadIfChanged()
    {
        if (FileStamp(PlaylistComponent::sPlaylistConfFile) == stamp)
            return;
        PlaylistFile again;
        again.Read();
        if (again.Loadable())
            *this = std::move(again);
    }
};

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
    // Until a rebuild has reconciled the catalogue with the file, the file stays as it is.
    mPlaylists.SetFileInStep(false);
    mAsynchronous = asynchronous;
    if (!Claim())
    {
        // The other program reconciles the catalogue with the file; this one's playlist changes wait.
        mAwaitingOtherRebuild = true;
        mPlaylists.SetHeldElsewhere(true);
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
                              // A missing row reads as "" at time 0: free, like a claim older than its lifetime.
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
                              return free ? mModel.writeStatus(kClaimOwner, CurrentProcessIdentity()) : 0;
                          });
    return claimed == 0 && free;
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
        // The other program's rebuild ended; complete, it took the file's playlists in. Its
        // reconciliation may have undone this program's changes: they go back in, then to the file.
        std::string complete;
        std::uint64_t timestamp = 0;
        const bool inStep = mModel.readStatus(kUpdateComplete, complete, timestamp) == 0 && complete == "1" &&
                            !PlaylistComponent::sPlaylistConfFile.empty();
        mAwaitingOtherRebuild = false;
        mPlaylists.SetHeldElsewhere(false);
        mPlaylists.SetFileInStep(inStep);
        if (mPlaylists.HoldsUnsavedChanges())
        {
            mPlaylists.RestoreEdits();
            mPlaylists.SaveFileIfIdle();
        }
        return Tick::Nothing;
    }
    std::string owner;
    std::uint64_t ownerTime = 0;
    const ProcessState state =
        mModel.readStatus(kClaimOwner, owner, ownerTime) == 0 ? GetProcessState(owner) : ProcessState::Unknown;
    const std::uint64_t now = GetCurrentTimeInSeconds();
    const std::uint64_t age = now > claimed ? now - claimed : claimed - now;
    if (state == ProcessState::Running || (state == ProcessState::Unknown && age <= kClaimLifetimeSeconds))
        return Tick::Nothing;
    // The program that claimed the rebuild is gone: this one takes the claim and rebuilds.
    if (!Claim())
        return Tick::Nothing;
    BrivantLog("preset", kLogWarning, "[Catalogue] The rebuild of a program that no longer runs is taken over");
    mAwaitingOtherRebuild = false;
    mPlaylists.SetHeldElsewhere(false);
    mPlaylists.RestoreEdits();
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
    std::int32_t written = mModel.writeStatus(name, value);
    if (written == 0 && decide)
        written = decide(previous, previousTimestamp);
    value = previous;
    const std::int32_t committed = transaction.commit();
    database.walCheckpoint(checkpointMode);
    return written != 0 ? written : committed;
}

void CatalogueRebuild::CompleteUpdate(bool synchronous)
{
    mPlaylists.SetFileInStep(false);
    std::string previous;
    std::uint64_t timestamp = 0;
    const bool wasComplete = mModel.readStatus(kUpdateComplete, previous, timestamp) == 0 && previous == "1";
    // Without a playlist file (not set up yet) there is nothing to reconcile the playlists with.
    const bool fileKnown = !PlaylistComponent::sPlaylistConfFile.empty();
    boost::system::error_code error;
    const bool fileAbsent =
        fileKnown && boost::filesystem::status(PlaylistComponent::sPlaylistConfFile, error).type() ==
                         boost::filesystem::file_not_found;
    if (mStop.load())
    {
        // Stopped before it began: the catalogue is as the last rebuild left it.
        mPlaylists.SetFileInStep(fileAbsent || (fileKnown && wasComplete));
        Finish();
        return;
    }

    CTiming timing("complete Database update", true);
    Database& database = mModel.getDatabase();
    // Until this rebuild has recorded every file, the catalogue counts as not rebuilt.
    mModel.writeStatus(kUpdateComplete, "0");
    mUnrecorded = 0;
    mIncomplete = false;
    mBatchAttempts = kBatchAttempts;

    RemoveMissingPresets(synchronous);
    KnownFiles knownFiles;
    const bool known = database.execute("SELECT file_path, time_last_save, key_id FROM Preset_Id", fileStampCallback,
                                        &knownFiles) == 0;

    PlaylistFile playlists;
    if (fileKnown)
    {
        playlists.Read();
        ReconcileWithFile(playlists);
    }
    // A catalogue that cannot be read would take every file for a new one.
    if (known)
        WalkInstrumentFolders(synchronous, knownFiles, playlists.Loadable() ? &playlists : nullptr);

    const bool stopped = mStop.load();
    const bool recorded = known && !mIncomplete && mUnrecorded == 0;
    if (!recorded)
        BrivantLog("preset", kLogError, "Catalogue update incomplete: ", mUnrecorded,
                   " preset files not recorded; the next start updates the catalogue again");
    // Complete: every preset recorded and the playlists reconciled with the whole file (or with none yet).
    const bool reconciled = playlists.read == PlaylistComponent::FileRead::Whole || fileAbsent;
    const bool complete = recorded && reconciled && !stopped;
    mModel.writeStatus(kUpdateComplete, complete ? "1" : "0");
    // The file is written again only from a catalogue that holds its playlists: a complete
    // rebuild, or one stopped early after a complete one; or where there was no file to lose.
    mPlaylists.SetFileInStep(complete || fileAbsent || (stopped && wasComplete && recorded && reconciled));
    Finish();
}

void CatalogueRebuild::ReconcileWithFile(const PlaylistFile& file)
{
    switch (file.read)
    {
        case PlaylistComponent::FileRead::Whole:
            mPlaylists.CleanPlaylists(file.entries);
            mPlaylists.LoadPlaylists(file.entries, true);
            break;
        case PlaylistComponent::FileRead::Cut:
            // What the file holds beyond the bound is unknown: nothing is deleted for lacking in it.
            mPlaylists.LoadPlaylists(file.entries, true);
            break;
        case PlaylistComponent::FileRead::Missing: mPlaylists.CleanPlaylists({}); break;
        case PlaylistComponent::FileRead::Unreadable:
            // A damaged file is no reason to delete the user's playlists: the catalogue keeps them,
            // and a change of the user's writes the file whole from them.
            BrivantLog("preset", kLogError, "[Playlist] The playlist file cannot be read, the catalogue keeps its "
                                            "playlists and the next save writes it whole : ",
                       PlaylistComponent::sPlaylistConfFile);
            break;
    }
}

void CatalogueRebuild::WalkInstrumentFolders(bool synchronous, const KnownFiles& knownFiles, PlaylistFile* playlists)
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
        {
            playlists->ReadIfChanged();
            mPlaylists.LoadPlaylists(playlists->entries, true);
        }
    }
    // The presets this walk recorded (all of them in a new catalogue) take their playlist slots too.
    if (playlists != nullptr && GetCurrentInstrumentIndex() != kMultiHostInstrument)
    {
        playlists->ReadIfChanged();
        mPlaylists.LoadPlaylists(playlists->entries, true);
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
            std::this_thread::sleep_for(kReloadWait);
    if (mStop.load())
        return;
    CTiming timing("processPresetsFiles: " + boost::filesystem::path(folder).filename().string(), true);

    const FolderChanges changes = CollectFolder(folder, knownFiles);
    Database& database = mModel.getDatabase();
    if (!RecordNames(database, mBatchAttempts, mRecords, changes))
        mIncomplete = true;
    const std::size_t unrecorded = RecordPresets(database, mBatchAttempts, mRecords, changes);
    if (unrecorded != 0)
        BrivantLog("preset", kLogError, "[Catalogue] ", unrecorded, " preset files of ", folder,
                   " could not be recorded");
    mUnrecorded += unrecorded;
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
        std::vector<std::int64_t> missing;
        for (const auto& [key, path] : rows)
        {
            boost::system::error_code error;
            const auto status = boost::filesystem::status(path, error);
            if (error || status.type() == boost::filesystem::file_not_found)
                missing.push_back(ReadDecimalInteger(key.c_str()));
        }
        if (!WriteBatch(database, mBatchAttempts,
                        [&]
                        {
                            for (const std::int64_t key : missing)
                                database.execute("DELETE FROM Preset_Id WHERE key_id = ?", {key});
                        }))
            mIncomplete = true;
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
