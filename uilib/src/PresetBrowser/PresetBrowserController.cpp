/*
 * Keeps the preset catalogue, an SQL database, in step with the preset folders and the playlist
 * file, and is the single entry point through which the browser reads and edits it. At
 * construction it tries to claim the update through a status row, then rebuilds on a worker thread
 * or in place. The worker records presets folder by folder and raises a reload flag; the timer
 * refreshes the results and lowers the flag, which lets the worker go on. Once no rebuild runs
 * here, the timer watches a counter in the database for changes. The remaining methods forward to
 * the helper objects that share the model.
 */
#include "PresetBrowser/PresetBrowserController.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Preset/IPresetManager.h"
#include "Preset/InstrumentTable.h"
#include "Preset/PresetFiles.h"
#include "PresetBrowser/PlaylistComponent.h"
#include "PresetBrowser/PresetBrowser.h"
#include "foundation/Log.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kRebuildTimer = 0;
constexpr int kPendingSelectionTimer = 1;
// The short period applies while a worker runs, so its folders show up quickly. Afterwards the
// timer falls back to the slow one, which only looks at the counter in the database.
constexpr int kRebuildPollMs = 100;
constexpr int kStatusPollMs = 5000;
// Compared with the age of the claim found at start. A process that ended without releasing its
// claim therefore blocks later rebuilds for two minutes at most, counted from the time stored with
// it.
constexpr std::uint64_t kClaimLifetimeSeconds = 120;
constexpr int kPresetsPerCommit = 30;
constexpr auto kReloadWait = std::chrono::milliseconds(50);

const std::vector<std::string> kDefaultCharacteristics = {
    "Acid", "Aggressive", "Ambient", "Bizarre", "Bright", "Complex", "Dark", "Digital", "Ensemble",
    "Funky", "Hard", "Long", "Noise", "Quiet", "Short", "Simple", "Soft", "Soundtrack"};

bool IsDirectory(const boost::filesystem::path& path)
{
    boost::system::error_code error;
    return boost::filesystem::is_directory(path, error);
}

/** Parses an unsigned decimal text; false when it is no number. */
bool ReadUnsignedText(const std::string& text, std::uint64_t& number)
{
    // std::stoull throws on an empty text, on one that does not start with a number and on one too
    // large, and number is then left as it was. It stops at the first character that is no digit,
    // so "12ab" gives 12.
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
    // The overloads taking an error code do not throw. An error while opening gives an empty list,
    // and one in the middle ends the loop with the entries found so far.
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

    // status follows links, so a link to a folder counts as a folder here, and IsRegularFile
    // treats a link to a file the same way.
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
        // symlink_status looks at the entry itself, not at its target. Only an entry known to be
        // no link may take the cheap path below: in the folder "/p/A" the entry "x" becomes
        // "/p/A/x". A link, a failed query or an unknown folder path goes through
        // canonicalPresetPath.
        const bool link = boost::filesystem::is_symlink(entry->symlink_status(linkError));
        std::string canonical;
        if (!link && !linkError && !canonicalFolder.empty())
            canonical = (boost::filesystem::path(canonicalFolder) / entry->path().filename()).string();
        else
            canonical = canonicalPresetPath(entry->path().string());
        // The entry is copied because the iterator moves on to the next one.
        entries.push_back({*entry, std::move(canonical)});
    }
    return entries;
}
} // namespace

// Ends in one of three ways: it only watches the database because the update is claimed elsewhere,
// it starts a worker thread, or it rebuilds before returning. The helpers receive callbacks
// instead of values, so they ask whether a rebuild is running at the moment they need to know.
PresetBrowserController::PresetBrowserController(const std::string& databasePath,
                                                 const std::vector<std::string>& instrumentNames,
                                                 const std::string& multiInstrumentName, bool updateAtStart,
                                                 bool asynchronous, const SqliteLibraryLocation& location)
    : mModel(databasePath, instrumentNames, multiInstrumentName, location), mRegistrations(mModel),
      mRecords(mModel, [this] { return isBackgroundRebuildIdle(); }),
      mPlaylists(
          mModel, [this] { return isBackgroundRebuildIdle(); }, [this] { PlaylistComponent::SaveToFile(*this); }),
      mLookups(mModel), mQueries(mModel, mRegistrations)
{
    addCharacteristics(kDefaultCharacteristics);
    if (!updateAtStart)
        return;
    // The rebuild reconciles the catalogue with the user's playlist file: it is set up first.
    PlaylistComponent::EnsurePlaylistFile();

    std::string previous = "1";
    std::uint64_t previousTimestamp = 0;
    // previous goes in as the new value "1" and comes back as the value that was stored before,
    // together with its time.
    const std::int32_t claimed = claimUpdateStatus("DBUpdate", previous, previousTimestamp, 1);
    const std::uint64_t now = GetCurrentTimeInSeconds();
    // The difference is taken in the direction that cannot wrap below zero, as the stored time may
    // lie ahead of this clock: 1030 against 1000 gives 30, not a huge unsigned number. A claim "1"
    // that is 30 seconds old is respected, one of 200 seconds is taken over, and "0" is free at
    // any age.
    const std::uint64_t age = now > previousTimestamp ? now - previousTimestamp : previousTimestamp - now;
    // A missing row reads as "" at time 0: free, like a claim older than its lifetime.
    if (claimed != 0 || (previous != "0" && age <= kClaimLifetimeSeconds))
    {
        startTimer(kRebuildTimer, kStatusPollMs);
        return;
    }
    if (asynchronous)
    {
        // Raised before the worker starts, so there is no moment at which the rebuild runs while
        // isBackgroundRebuildIdle still answers true.
        mRebuildPending = true;
        mUpdateTask = std::async(std::launch::async, [this] { completeDatabaseUpdate(false); });
        startTimer(kRebuildTimer, kRebuildPollMs);
        return;
    }
    completeDatabaseUpdate(true);
}

// The order matters: the timers stop first, then the worker is told to stop and waited for, and
// the playlist file is written last, when no worker uses the catalogue any more. That last step
// may call back into this object, so it has to happen while its members still exist.
PresetBrowserController::~PresetBrowserController()
{
    stopTimer(kRebuildTimer);
    stopTimer(kPendingSelectionTimer);
    if (mUpdateTask.valid())
    {
        // Also releases a worker that is waiting for its reload flag to be lowered, which no timer
        // will do now. Without it the get below could wait forever.
        mStopUpdate.exchange(true);
        try
        {
            // get waits for the worker and rethrows what ended it. The exception is dropped
            // because none may leave a destructor.
            mUpdateTask.get();
        }
        catch (...)
        {
        }
        mRebuildPending = false;
    }
    mPlaylists.SaveFileOnClose();
}

// Serves two timers. For the rebuild timer the cases are tried in order: a finished worker, a
// folder waiting to be shown, a worker still busy, and finally a changed counter in the database.
void PresetBrowserController::timerCallback(int timerID)
{
    if (timerID == kPendingSelectionTimer)
    {
        // This timer fires once: the selection is applied and the timer stopped.
        applyPendingSelection();
        stopTimer(kPendingSelectionTimer);
        return;
    }
    if (timerID != kRebuildTimer)
        return;

    // valid stays true until get is called, so the end of the worker is handled exactly once. The
    // wait of one millisecond keeps the calling thread responsive.
    if (mUpdateTask.valid() && mUpdateTask.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready)
    {
        try
        {
            mUpdateTask.get();
        }
        catch (const std::exception& error)
        {
            BrivantLog("preset", kLogError, "Catalogue update ended with error : ", error.what());
        }
        catch (...)
        {
            BrivantLog("preset", kLogError, "Catalogue update ended with error");
        }
        // Cleared after a failed update too; otherwise isBackgroundRebuildIdle would go on
        // answering false until this object is destroyed.
        mRebuildPending = false;
        refresh();
        // The refresh has just covered whatever the last folder added, so a flag still raised
        // would only cause a second one.
        mReloadNeeded.exchange(false);
        UpdateRegisteredPanel();
        startTimer(kRebuildTimer, kStatusPollMs);
        return;
    }
    if (mReloadNeeded.load())
    {
        refresh();
        // Lowered only after the refresh, because the worker waits on this flag before it starts
        // its next folder.
        mReloadNeeded.exchange(false);
        UpdateRegisteredPanel();
        return;
    }
    // The worker raises the counter itself as it goes, so the counter is not polled while it runs.
    if (mUpdateTask.valid())
        return;

    std::string counter;
    std::uint64_t timestamp = 0;
    // The counter is compared as text and for inequality, not for growth, so a reset to "0" also
    // counts as a change. A failed read leaves the remembered value alone and is tried again at
    // the next tick.
    if (mModel.readStatus("UpdateCounter", counter, timestamp) == 0 && counter != mLastUpdateCounter)
    {
        mLastUpdateCounter = counter;
        refresh();
        UpdateRegisteredPanel();
    }
}

void PresetBrowserController::UpdateRegisteredPanel()
{
    // No panel is registered while the browser is closed.
    if (PresetBrowser* browser = mRegistrations.GetPresetBrowser())
        browser->UpdateResults(true);
}

// Swaps a status value inside one transaction: value holds the new text on entry and the old one
// on return. When the read fails nothing is written and value is unchanged. When the write fails
// value still returns the old text, so only the result code tells whether the swap succeeded.
std::int32_t PresetBrowserController::claimUpdateStatus(const std::string& name, std::string& value,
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

// Runs on the worker thread or inside the constructor. It first drops rows whose files are gone,
// then brings the playlists in line with their file, then walks the preset folders. The closing
// step also runs after a stop request, so the claim is given back, but an exception skips it.
void PresetBrowserController::completeDatabaseUpdate(bool synchronous)
{
    if (!mStopUpdate.load())
    {
        CTiming timing("complete Database update", true);
        removeMissingPresets(synchronous);
        const std::string root = mModel.getDatabaseFolder();
        std::map<std::string, std::pair<std::string, std::string>> knownFiles;
        // Maps each recorded path to its stored time and its key. Loaded after the missing presets
        // were removed, so a file that lost its row there is met as new in the walk.
        mModel.getDatabase().execute("SELECT file_path, time_last_save, key_id FROM Preset_Id", fileStampCallback,
                                     &knownFiles);

        // The file is parsed once, and the same entries serve each later load.
        std::vector<PlaylistFileEntry> playlists;
        const bool playlistsRead = PlaylistComponent::ParseFromFile(playlists, false);
        mPlaylists.CleanPlaylists(playlists);
        if (playlistsRead)
            mPlaylists.LoadPlaylists(playlists, true);

        for (const boost::filesystem::path& entry : ListDirectory(root))
        {
            // Checked between folders, so a stop request does not have to wait for the whole walk.
            if (mStopUpdate.load())
                break;
            const boost::filesystem::path folder = boost::filesystem::path(root) / entry.filename();
            if (IsDirectory(folder))
                processPresetsFiles(folder.string(), synchronous, knownFiles);
            // For current instrument 1 the playlists are loaded again after each entry of the
            // root, so their slots can fill while the walk goes on. For the others a single load
            // after the walk does this.
            if (playlistsRead && GetCurrentInstrumentIndex() == 1)
                mPlaylists.LoadPlaylists(playlists, true);
        }
        // The presets this walk recorded (all of them in a new catalogue) take their playlist slots too.
        if (playlistsRead && GetCurrentInstrumentIndex() != 1)
            mPlaylists.LoadPlaylists(playlists, true);
    }
    finishDatabaseUpdate();
}

// Works in three phases: read the files that are new or changed, insert the names they use, then
// write the preset rows in batches. The files are read before the first transaction begins, so
// none is held open during the slow disk work.
void PresetBrowserController::processPresetsFiles(
    const std::string& folder, bool synchronous,
    const std::map<std::string, std::pair<std::string, std::string>>& knownFiles)
{
    if (!IsDirectory(folder))
    {
        BrivantLog("preset", kLogError, "[DIR NOT FOUND] Cannot process presets ", folder);
        return;
    }
    // Lets the timer show the previous folder before this one is processed. A synchronous rebuild
    // must not wait here: it runs inside the constructor, before any timer could lower the flag.
    if (!synchronous)
        while (mReloadNeeded.load() && !mStopUpdate.load())
            std::this_thread::sleep_for(kReloadWait);
    if (mStopUpdate.load())
        return;
    CTiming timing("processPresetsFiles: " + boost::filesystem::path(folder).filename().string(), true);

    // Sets, so a name shared by hundreds of presets is inserted once.
    std::set<InstrumentIndex> instruments;
    std::set<std::pair<std::string, bool>> packs;
    std::set<std::string> types;
    std::set<std::string> soundDesigners;
    std::set<std::string> characteristics;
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
    std::vector<NewPreset> newPresets;
    std::vector<ChangedPreset> changedPresets;
    const auto collectNames = [&](const PresetDataId& preset) {
        instruments.insert(preset.instrument);
        packs.emplace(preset.bank, preset.factory);
        types.insert(preset.type);
        soundDesigners.insert(preset.soundDesigner);
        characteristics.insert(preset.characteristics.begin(), preset.characteristics.end());
    };

    boost::system::error_code folderError;
    const boost::filesystem::path canonicalFolder = boost::filesystem::canonical(folder, folderError);
    // Files are expected exactly two folders below this one: folder/first/second/file. Files lying
    // higher up are passed over, and anything deeper is not entered. The canonical path found at
    // one level is handed to the next, which saves resolving it for each file.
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
                const boost::filesystem::path& file = listed.entry.path();
                const std::string fileName = file.filename().string();
                // Names starting with a dot are hidden files, not presets.
                if (!listed.IsRegularFile() || fileName.empty() || fileName[0] == '.')
                    continue;
                const std::string& path = listed.canonical;
                boost::system::error_code error;
                // A time that cannot be read becomes 0. The preset is still recorded, and a later
                // rebuild that can read the time finds a difference and reads the file again.
                const std::time_t modified = boost::filesystem::last_write_time(file, error);
                const std::uint64_t time = error ? 0 : static_cast<std::uint64_t>(modified);

                // The stored paths are the keys of the map, so the lookup needs the canonical
                // path; the path as listed could miss a preset reached through a link and record
                // it as new.
                const auto known = knownFiles.find(path);
                if (known == knownFiles.end())
                {
                    auto preset = std::make_unique<PresetDataId>();
                    // A text holding a NUL byte would refuse a whole batch of names: the preset is left out.
                    if (!ReadPresetDataId(file.string(), *preset) || HoldsNulByte(*preset))
                        continue;
                    if (preset->soundDesigner.empty())
                        preset->soundDesigner = fileName;
                    // Called after the empty sound designer was replaced, so the file name that
                    // stands in for it is inserted with the other names.
                    collectNames(*preset);
                    newPresets.push_back({std::move(preset), path, time});
                    continue;
                }
                std::uint64_t stored = 0;
                if (!ReadUnsignedText(known->second.first, stored))
                    continue;
                // Any difference counts, not only a later time: with 1700 stored, a file of 1700
                // is skipped, while 1800 and 1600 are both read again. An older file can appear
                // when a backup is restored.
                if (stored == time)
                    continue;
                auto preset = std::make_unique<PresetDataId>();
                if (!ReadPresetDataId(file.string(), *preset) || HoldsNulByte(*preset))
                    continue;
                collectNames(*preset);
                changedPresets.push_back({std::move(preset), known->second.second, time});
            }
        }
    }

    // The names go in first and in a transaction of their own, so they are committed before the
    // first row of a preset that uses them.
    Database& database = mModel.getDatabase();
    database.execute("BEGIN");
    insertInstruments(instruments);
    insertTypes(types);
    insertSoundDesigners(soundDesigners);
    insertPacks(packs);
    insertCharacteristics(characteristics);
    database.execute("COMMIT");

    // Held by pointer because a transaction is ended and replaced by a new one several times
    // during the loops below.
    auto transaction = std::make_unique<Transaction>(database);
    int counter = 0;
    const auto afterPreset = [&] {
        if (counter == kPresetsPerCommit)
        {
            // The explicit commit has to come first: the new object is built before the assignment
            // destroys the old one, and SQLite does not allow a transaction to begin inside
            // another.
            transaction->commit();
            transaction = std::make_unique<Transaction>(database);
            counter = 0;
        }
        else
            ++counter;
    };
    for (const ChangedPreset& changed : changedPresets)
    {
        // The last argument tells the helper not to open a transaction of its own, since the batch
        // already holds one.
        updateChangedPreset(*changed.preset, changed.key, changed.time, false);
        afterPreset();
    }
    for (const NewPreset& added : newPresets)
    {
        // The walk made the path canonical already.
        mRecords.RecordPresetRow(*added.preset, added.path, added.time, false, true);
        afterPreset();
    }
    // Writes the last batch, which is usually not full.
    transaction->commit();

    // A folder without changes raises neither the counter nor the flag, so nothing is refreshed
    // for it and the worker does not wait before the next one.
    if (!changedPresets.empty() || !newPresets.empty())
    {
        incrementUpdateCounter();
        mReloadNeeded.exchange(true);
    }
}

// Looks at the disk for each recorded preset of the known instruments and deletes the rows without
// a file. Names that no preset uses any more are cleaned up afterwards, because these deletions
// are what can leave them unused.
void PresetBrowserController::removeMissingPresets(bool synchronous)
{
    CTiming timing("removeMissingPresets", true);
    Database& database = mModel.getDatabase();
    const std::string keys = mModel.getInstrumentKeyList();
    // An empty list would give "IN ()", which selects nothing; the clean-up below still runs.
    if (!keys.empty())
    {
        std::string count;
        database.execute("SELECT COUNT(*) FROM Preset_Id WHERE instrument_key IN (" + keys + ")", textCallback,
                         &count);
        // The rows are collected before anything is deleted, so the table does not change under a
        // running SELECT. The count only sizes the vector: if it cannot be read, the vector grows
        // as needed.
        std::vector<std::pair<std::string, std::string>> rows;
        std::uint64_t expected = 0;
        if (ReadUnsignedText(count, expected))
            rows.reserve(static_cast<std::size_t>(expected));
        database.execute("SELECT key_id, file_path FROM Preset_Id WHERE instrument_key IN (" + keys + ")",
                         textPairCallback, &rows);
        // One transaction around all the deletions spares a commit for each row.
        database.execute("BEGIN");
        for (const auto& [key, path] : rows)
        {
            boost::system::error_code error;
            const auto status = boost::filesystem::status(path, error);
            // A path whose status cannot be read counts as missing, like one that is not there. If
            // the file can be read again during the walk that follows, it is recorded as a new
            // preset.
            if (error || status.type() == boost::filesystem::file_not_found)
                database.execute("DELETE FROM Preset_Id WHERE key_id = ?", {ReadDecimalInteger(key.c_str())});
        }
        database.execute("COMMIT");
    }
    removeUnusedEntries(synchronous);
    incrementUpdateCounter();
}

// Tells whoever polls the counter that the catalogue changed: "41" becomes "42", and a text that
// is no number starts again at "0". When the status cannot be read nothing is written.
void PresetBrowserController::incrementUpdateCounter()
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

// Gives the claim back: "0" is the value the constructor takes as free whatever its age. This has
// to come after the last change of the rebuild, since another instance may start its own from here
// on.
void PresetBrowserController::finishDatabaseUpdate()
{
    mModel.writeStatus("DBUpdate", "0");
    mModel.writeStatus("UpdateCounter", "0");
    mModel.getDatabase().walCheckpoint(0);
}

// Tells whether the helpers may treat the catalogue as settled. It turns true when the timer has
// collected the worker's result, which is a little later than the end of the worker itself.
bool PresetBrowserController::isBackgroundRebuildIdle() const
{
    return !mRebuildPending.load();
}

// The playlists ----------------------------------------------------------------------------------

void PresetBrowserController::savePlaylist(const std::string& name, int idx, bool factory)
{
    mPlaylists.SavePlaylist(name, idx, factory);
}

void PresetBrowserController::setPlaylistPreset(const std::string& filePath, int playlistIdx, int slotIdx)
{
    mPlaylists.SetPlaylistPreset(filePath, playlistIdx, slotIdx);
}

void PresetBrowserController::deletePlaylist(int idx)
{
    mPlaylists.DeletePlaylist(idx);
}

void PresetBrowserController::removePresetFromPlaylists(const std::string& filePath, int playlistIdx)
{
    mPlaylists.RemovePresetFromPlaylists(filePath, playlistIdx);
}

std::vector<PlaylistInfo> PresetBrowserController::listPlaylists()
{
    return mPlaylists.ListPlaylists();
}

std::vector<PlaylistRef> PresetBrowserController::getPlaylistsOfPreset(const std::string& filePath)
{
    return mPlaylists.GetPlaylistsOfPreset(filePath);
}

std::vector<PlaylistSlot> PresetBrowserController::getPlaylistContent(int idx)
{
    return mPlaylists.GetPlaylistContent(idx);
}

// The middle argument is not used: the playlist is identified by its name.
void PresetBrowserController::setPlaylistIndex(const std::string& name, int, int newIdx)
{
    mPlaylists.SetPlaylistIndex(name, newIdx);
}

void PresetBrowserController::savePlaylistFileIfIdle()
{
    mPlaylists.SaveFileIfIdle();
}

void PresetBrowserController::cleanPlaylists(const std::vector<PlaylistFileEntry>& entries)
{
    mPlaylists.CleanPlaylists(entries);
}

// The rebuild calls the same helper directly, with checkFiles set.
bool PresetBrowserController::loadPlaylists(const std::vector<PlaylistFileEntry>& entries, bool checkFiles)
{
    return mPlaylists.LoadPlaylists(entries, checkFiles);
}

// The result list and the filter grids --------------------------------------------------------------

void PresetBrowserController::filterPresetList(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                               bool sortDescending1, int sortColumn2, bool sortDescending2)
{
    mQueries.FilterPresetList(searchText, favoritesOnly, sortColumn1, sortDescending1, sortColumn2, sortDescending2);
}

void PresetBrowserController::refresh()
{
    mQueries.Refresh();
}

void PresetBrowserController::filterPlaylist(int playlistIndex)
{
    mQueries.FilterPlaylist(playlistIndex);
}

void PresetBrowserController::repeatLastFilter()
{
    mQueries.RepeatLastFilter();
}

void PresetBrowserController::clearFiltersAndFilter(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                                    bool sortDescending1, int sortColumn2, bool sortDescending2)
{
    mQueries.ClearFiltersAndFilter(searchText, favoritesOnly, sortColumn1, sortDescending1, sortColumn2,
                                   sortDescending2);
}

SqlCondition PresetBrowserController::buildResultQuery(const std::string& searchText, bool favoritesOnly,
                                                       bool ignoreFilters)
{
    return mQueries.BuildResultQuery(searchText, favoritesOnly, ignoreFilters);
}

void PresetBrowserController::buildSearchCondition(const std::string& searchText, bool favoritesOnly,
                                                   SqlCondition& stream, SqlCondition& packs, SqlCondition& types,
                                                   SqlCondition& instruments, SqlCondition& search, bool ignoreFilters)
{
    mQueries.BuildSearchCondition(searchText, favoritesOnly, stream, packs, types, instruments, search, ignoreFilters);
}

std::string PresetBrowserController::getSortColumn(int number)
{
    return CatalogueQueries::GetSortColumn(number);
}

std::string PresetBrowserController::appendSortDirection(bool descending, const std::string& expression)
{
    return CatalogueQueries::AppendSortDirection(descending, expression);
}

std::string PresetBrowserController::appendOrderBy(int sortColumn1, bool sortDescending1, int sortColumn2,
                                                   bool sortDescending2)
{
    return CatalogueQueries::AppendOrderBy(sortColumn1, sortDescending1, sortColumn2, sortDescending2);
}

void PresetBrowserController::fillFilterComponent(SmartFilledComponent* grid, const SqlCondition& query)
{
    mQueries.FillFilterComponent(grid, query);
}

SqlCondition PresetBrowserController::filterConditionAnd(SmartFilledComponent* grid)
{
    return CatalogueQueries::FilterConditionAnd(grid);
}

SqlCondition PresetBrowserController::filterConditionOr(SmartFilledComponent* grid)
{
    return CatalogueQueries::FilterConditionOr(grid);
}

void PresetBrowserController::ReserveResultRows()
{
    mQueries.ReserveResultRows();
}

std::uint32_t PresetBrowserController::getPresetCount()
{
    return mQueries.GetPresetCount();
}

void PresetBrowserController::setPlaylistView(bool on)
{
    // The view has to be switched before the panel updates, so that the panel shows the results of
    // the new mode.
    mQueries.SetPlaylistView(on);
    UpdateRegisteredPanel();
}

// The registered panel and grids ------------------------------------------------------------------

void PresetBrowserController::setPresetBrowser(PresetBrowser* browser)
{
    mRegistrations.SetPresetBrowser(browser);
}

void PresetBrowserController::setPackFilters(SmartFilledComponent* factoryPacks, SmartFilledComponent* userPacks)
{
    mRegistrations.SetPackFilters(factoryPacks, userPacks);
}

void PresetBrowserController::setTypesFilter(SmartFilledComponent* types)
{
    mRegistrations.SetTypesFilter(types);
}

void PresetBrowserController::setCharacteristicsFilter(FilterCharacteristicsHolder* characteristics)
{
    mRegistrations.SetCharacteristicsFilter(characteristics);
}

void PresetBrowserController::setPlaylistFilter(PlaylistComponent* playlists)
{
    mRegistrations.SetPlaylistFilter(playlists);
}

void PresetBrowserController::setInstrumentFilter(SmartFilledComponent* instruments, SmartComponent* label)
{
    mRegistrations.SetInstrumentFilter(instruments, label);
}

// Detaching drops the registered panel and grids at once. The controller holds them as plain
// pointers, and the timer would otherwise go on using components that may be gone.
void PresetBrowserController::setBrowserAttached(bool attached)
{
    mBrowserAttached = attached;
    if (!attached)
        clearRegistrations();
}

void PresetBrowserController::clearRegistrations()
{
    mRegistrations.Clear();
}

// The look-ups ----------------------------------------------------------------------------------

std::vector<std::string> PresetBrowserController::getTypeList(int kind, const std::string& packName,
                                                              int factoryMode, int instrument)
{
    return mLookups.GetTypeList(kind, packName, factoryMode, instrument);
}

std::vector<PresetDataId> PresetBrowserController::getPresetListByPackAndType(int kind, const std::string& packName,
                                                                              int factoryMode,
                                                                              const std::string& typeName,
                                                                              int instrument)
{
    return mLookups.GetPresetListByPackAndType(kind, packName, factoryMode, typeName, instrument);
}

std::vector<PresetDataId> PresetBrowserController::getPresetList(int kind, int instrument)
{
    return mLookups.GetPresetList(kind, instrument);
}

std::string PresetBrowserController::findPresetFile(const PresetDataId& preset)
{
    return mLookups.FindPresetFile(preset);
}

bool PresetBrowserController::findPresetFileByName(const std::string& name)
{
    return mLookups.FindPresetFileByName(name);
}

bool PresetBrowserController::packExists(const std::string& pack)
{
    return mLookups.PackExists(pack);
}

PresetDataId PresetBrowserController::getPresetRow(std::uint32_t key)
{
    return mLookups.GetPresetRow(key);
}

void PresetBrowserController::getCharacteristicsOfPresets(const std::string& keys, std::vector<std::string>& names)
{
    mLookups.GetCharacteristicsOfPresets(keys, names);
}

std::vector<std::string> PresetBrowserController::getPackNames(int factoryMode, int kind, int instrument)
{
    return mLookups.GetPackNames(factoryMode, kind, instrument);
}

std::vector<std::string> PresetBrowserController::getTypeNames(int kind, int instrument)
{
    return mLookups.GetTypeNames(kind, instrument);
}

std::vector<std::string> PresetBrowserController::getUsedNames(const std::string& table, int kind, int instrument,
                                                               const std::string& keyColumn,
                                                               const std::string& filterColumn,
                                                               const std::string& filterValue)
{
    return mLookups.GetUsedNames(table, kind, instrument, keyColumn, filterColumn, filterValue);
}

std::vector<std::string> PresetBrowserController::getPackNameList(int factoryMode)
{
    return mLookups.GetPackNameList(factoryMode);
}

std::vector<std::string> PresetBrowserController::getTypeNameList()
{
    return mLookups.GetTypeNameList();
}

std::string PresetBrowserController::getInstrumentName(int instrumentKey)
{
    return mLookups.GetInstrumentName(instrumentKey);
}

void PresetBrowserController::getCharacteristicNames(std::vector<std::string>& names)
{
    mLookups.GetCharacteristicNames(names);
}

// The records ------------------------------------------------------------------------------------

int PresetBrowserController::addOrUpdatePreset(const PresetDataId& preset, const std::string& filePath,
                                               std::uint64_t time, bool ownTransaction)
{
    return mRecords.AddOrUpdatePreset(preset, filePath, time, ownTransaction);
}

// Passes false where the rebuild passes true, because a path coming from a caller is not known to
// be canonical.
int PresetBrowserController::addOrUpdatePresetRow(const PresetDataId& preset, const std::string& filePath,
                                                  std::uint64_t time, bool ownTransaction)
{
    return mRecords.RecordPresetRow(preset, filePath, time, ownTransaction, false);
}

int PresetBrowserController::insertPresetRow(const PresetDataId& preset, int typeKey, int instrument,
                                             int soundDesignerKey, int packKey, const std::string& filePath,
                                             const std::string& comment, std::uint64_t time, const std::string& mode,
                                             bool favorite)
{
    return mRecords.InsertPresetRow(preset, typeKey, instrument, soundDesignerKey, packKey, filePath, comment, time,
                                    mode, favorite);
}

// Many neighbouring arguments are strings, so two of them swapped would still compile. Keep the
// order here equal to that of the helper.
void PresetBrowserController::updatePresetRow(const std::string& key, const std::string& soundDesignerKey,
                                              bool favorite, const std::string& comment, std::uint64_t time,
                                              const std::string& mode, const std::string& typeKey,
                                              const std::string& packKey, const std::string& name,
                                              const std::string& filePath, bool withComment, bool withFavorite)
{
    mRecords.UpdatePresetRow(key, soundDesignerKey, favorite, comment, time, mode, typeKey, packKey, name, filePath,
                             withComment, withFavorite);
}

void PresetBrowserController::updateChangedPreset(const PresetDataId& preset, const std::string& key,
                                                  std::uint64_t time, bool ownTransaction)
{
    mRecords.UpdateChangedPreset(preset, key, time, ownTransaction);
}

void PresetBrowserController::addInstrumentRow(int index, const std::string& name, const std::string& version)
{
    mRecords.AddInstrumentRow(index, name, version);
}

int PresetBrowserController::addInstrumentByName(const std::string& name, const std::string& version)
{
    return mRecords.AddInstrumentByName(name, version);
}

int PresetBrowserController::getPackKey(const std::string& name, bool factory)
{
    return mRecords.GetPackKey(name, factory);
}

int PresetBrowserController::getSoundDesignerKey(const std::string& name)
{
    return mRecords.GetSoundDesignerKey(name);
}

int PresetBrowserController::getTypeKey(const std::string& name)
{
    return mRecords.GetTypeKey(name);
}

void PresetBrowserController::addCharacteristics(const std::vector<std::string>& names)
{
    mRecords.AddCharacteristics(names);
}

void PresetBrowserController::linkPresetToCharacteristics(const std::vector<std::string>& names,
                                                          const std::string& key, bool ownTransaction)
{
    mRecords.LinkPresetToCharacteristics(names, key, ownTransaction);
}

// Turns the numeric key into text so that it can share the helper with
// linkPresetToCharacteristics.
void PresetBrowserController::linkPresetIdToCharacteristics(const PresetDataId& preset, int key, bool ownTransaction)
{
    mRecords.LinkPresetToCharacteristics(preset.characteristics, std::to_string(key), ownTransaction);
}

void PresetBrowserController::insertInstruments(const std::set<InstrumentIndex>& instruments)
{
    mRecords.InsertInstruments(instruments);
}

void PresetBrowserController::insertTypes(const std::set<std::string>& names)
{
    mRecords.InsertTypes(names);
}

void PresetBrowserController::insertSoundDesigners(const std::set<std::string>& names)
{
    mRecords.InsertSoundDesigners(names);
}

void PresetBrowserController::insertPacks(const std::set<std::pair<std::string, bool>>& packs)
{
    mRecords.InsertPacks(packs);
}

void PresetBrowserController::insertCharacteristics(const std::set<std::string>& names)
{
    mRecords.InsertCharacteristics(names);
}

void PresetBrowserController::deletePreset(const std::string& key, const std::string& filePath)
{
    mRecords.DeletePreset(key, filePath);
}

void PresetBrowserController::deletePresetByKey(const std::string& key)
{
    mRecords.DeletePresetByKey(key);
}

void PresetBrowserController::deletePresetByPath(const std::string& filePath)
{
    mRecords.DeletePresetByPath(filePath);
}

std::string PresetBrowserController::getPresetFilePath(const std::string& key)
{
    return mRecords.GetPresetFilePath(key);
}

void PresetBrowserController::setFavorite(const std::vector<std::string>& keys, bool favorite)
{
    mRecords.SetFavorite(keys, favorite);
}

void PresetBrowserController::setColumnForKeys(const std::vector<std::string>& keys, const std::string& column,
                                               const std::string& value)
{
    mRecords.SetColumnForKeys(keys, column, value);
}

// The registered panel is looked up at the time of the call and may be null when no browser is
// open.
void PresetBrowserController::updatePresetInfo(PresetInfoViewer::InfoFields& fields, const std::string& key,
                                               bool updateComment, bool updateCharacteristics)
{
    mRecords.UpdatePresetInfo(fields, key, updateComment, updateCharacteristics, mRegistrations.GetPresetBrowser());
}

// The rebuild passes its synchronous flag here, so a background run asks the helper not to open a
// transaction of its own.
void PresetBrowserController::removeUnusedEntries(bool ownTransaction)
{
    mRecords.RemoveUnusedEntries(ownTransaction);
}

void PresetBrowserController::deleteUnused(const std::string& table, const std::string& column,
                                           const std::string& source, const std::string& extra)
{
    mRecords.DeleteUnused(table, column, source, extra);
}

int PresetBrowserController::queryInt(const SqlCondition& statement)
{
    return mRecords.QueryInt(statement);
}
} // namespace Brivant::JuceBrivantLib
