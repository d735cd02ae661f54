/*
 * Gives the preset browser a single entry point to the preset catalogue and keeps the panel
 * current while the catalogue is rebuilt. Calls are passed to parts for records, playlists,
 * look-ups, queries and the rebuild, which share one model. The constructor may start a rebuild,
 * and a timer then polls it; when a poll reports a change, the grids are refreshed and the
 * registered panel is told to query again. The panel and its grids are held as registrations that
 * the panel itself must withdraw before it dies. Query methods change the result rows but leave it
 * to the caller to redraw them.
 */
#include "presets/browser/PresetBrowserController.h"

#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Two timers share one callback and are told apart by these ids.
constexpr int kRebuildTimer = 0;
constexpr int kPendingSelectionTimer = 1;
// The short interval is used while a rebuild runs in this controller; the long one only watches
// for changes made elsewhere or later.
constexpr int kRebuildPollMs = 100;
constexpr int kStatusPollMs = 5000;

// Passed to addCharacteristics each time a controller is constructed, whether or not a rebuild
// follows.
const std::vector<std::string> kDefaultCharacteristics = {
    "Acid", "Aggressive", "Ambient", "Bizarre", "Bright", "Complex", "Dark", "Digital", "Ensemble",
    "Funky", "Hard", "Long", "Noise", "Quiet", "Short", "Simple", "Soft", "Soundtrack"};
} // namespace

// The parts keep references to the model and to one another, so the model has to be constructed
// before them and destroyed after them. Since C++ initialises members in the order of their
// declaration, that order matters, not the one written here.
PresetBrowserController::PresetBrowserController(const std::string& databasePath,
                                                 const std::vector<std::string>& instrumentNames,
                                                 const std::string& multiInstrumentName, bool updateAtStart,
                                                 bool asynchronous, const SqliteLibraryLocation& location)
    : mModel(databasePath, instrumentNames, multiInstrumentName, location),
      mRegistrations(mModel),
      mRecords(mModel, RebuildIdle()),
      mPlaylists(mModel),
      mLookups(mModel),
      mQueries(mModel, mRegistrations),
      mRebuild(mModel, mRecords, mPlaylists)
{
    // Lets the queries ask for a playlist's missing items without depending on the playlist part.
    // The callback captures this, which is sound because both parts are members of the same
    // controller.
    mQueries.SetMissingItems([this](int playlist) { return mPlaylists.GetMissingItems(playlist); });
    addCharacteristics(kDefaultCharacteristics);
    // Without an update at the start no rebuild timer runs, so this controller does not poll for
    // later changes.
    if (!updateAtStart)
        return;
    // The start result sets the polling rate: slow if the update is claimed elsewhere, fast if it
    // runs in the background here. If it has already finished, no timer is started.
    switch (mRebuild.Begin(asynchronous))
    {
        case CatalogueRebuild::Start::ClaimedElsewhere: startTimer(kRebuildTimer, kStatusPollMs); break;
        case CatalogueRebuild::Start::InBackground: startTimer(kRebuildTimer, kRebuildPollMs); break;
        case CatalogueRebuild::Start::Finished: break;
    }
}

// The timers stop first, so that no callback can poll the rebuild while it is being stopped.
PresetBrowserController::~PresetBrowserController()
{
    stopTimer(kRebuildTimer);
    stopTimer(kPendingSelectionTimer);
    // Every playlist change is in the file since it was made: nothing is written at the close.
    mRebuild.Stop();
}

// The records are given this test while the rebuild may not be constructed yet. That works because
// the lambda stores only this and touches mRebuild when it is called, so it must not be called
// before construction is complete.
std::function<bool()> PresetBrowserController::RebuildIdle()
{
    return [this] { return mRebuild.IsIdle(); };
}

void PresetBrowserController::timerCallback(int timerID)
{
    // Runs once per start: the timer is stopped as soon as the selection has been applied.
    if (timerID == kPendingSelectionTimer)
    {
        applyPendingSelection();
        stopTimer(kPendingSelectionTimer);
        return;
    }
    if (timerID != kRebuildTimer)
        return;
    // Each poll reports at most one event. Calling startTimer on a running timer replaces its
    // interval, which is how the cases change between fast and slow polling.
    switch (mRebuild.Poll())
    {
        // The background task is done, so its results are loaded and polling drops from 100 to
        // 5000 ms.
        case CatalogueRebuild::Tick::TaskEnded:
            ReloadAfterRebuild();
            startTimer(kRebuildTimer, kStatusPollMs);
            return;
        // Loads the data in the same way but leaves the polling rate as it is.
        case CatalogueRebuild::Tick::ReloadNeeded: ReloadAfterRebuild(); return;
        // This controller now does the work itself, so the poll goes back to the fast rate.
        // Nothing is reloaded yet; that follows when the task ends.
        case CatalogueRebuild::Tick::TakenOver: startTimer(kRebuildTimer, kRebuildPollMs); return;
        // The data changed without a rebuild to conclude, so grids and panel are updated but
        // ReloadDone is not called.
        case CatalogueRebuild::Tick::CounterChanged:
        case CatalogueRebuild::Tick::PlaylistsFollowed:
            refresh();
            UpdateRegisteredPanel();
            return;
        case CatalogueRebuild::Tick::Nothing: return;
    }
}

// The grids are refreshed before the rebuild is told that the reload is done, and the panel's new
// query comes last.
void PresetBrowserController::ReloadAfterRebuild()
{
    refresh();
    mRebuild.ReloadDone();
    UpdateRegisteredPanel();
}

// Does nothing while no panel is registered. The panel is asked to query again, not just to
// redraw, because its rows predate the change.
void PresetBrowserController::UpdateRegisteredPanel()
{
    if (PresetBrowser* browser = mRegistrations.GetPresetBrowser())
        browser->UpdateResults(true);
}

// The rebuild ------------------------------------------------------------------------------------

std::int32_t PresetBrowserController::claimUpdateStatus(const std::string& name, std::string& value,
                                                        std::uint64_t& previousTimestamp, int checkpointMode)
{
    return mRebuild.ClaimUpdateStatus(name, value, previousTimestamp, checkpointMode);
}

void PresetBrowserController::completeDatabaseUpdate(bool synchronous)
{
    mRebuild.CompleteUpdate(synchronous);
}

void PresetBrowserController::processPresetsFiles(
    const std::string& folder, bool synchronous,
    const std::map<std::string, std::pair<std::string, std::string>>& knownFiles)
{
    mRebuild.ProcessFolder(folder, synchronous, knownFiles);
}

void PresetBrowserController::removeMissingPresets(bool synchronous)
{
    mRebuild.RemoveMissingPresets(synchronous);
}

void PresetBrowserController::incrementUpdateCounter()
{
    mRebuild.IncrementUpdateCounter();
}

void PresetBrowserController::finishDatabaseUpdate()
{
    mRebuild.Finish();
}

// Gives the same answer as the test handed to the records in the constructor.
bool PresetBrowserController::isBackgroundRebuildIdle() const
{
    return mRebuild.IsIdle();
}

// The playlists ----------------------------------------------------------------------------------

void PresetBrowserController::savePlaylist(const std::string& name, int idx, bool factory)
{
    mPlaylists.SavePlaylist(name, idx, factory);
}

// The slot index is the row in the playlist's list. PresetBrowser passes an empty path to empty a
// slot, so an empty string is a meaningful argument and must reach the playlists unchanged.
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

// Returned by value, so callers can walk the list while playlists are changed. An entry is
// identified by its idx; PresetBrowser searches for that instead of using the position.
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

void PresetBrowserController::setPlaylistIndex(const std::string& name, int currentIdx, int newIdx)
{
    mPlaylists.SetPlaylistIndex(name, currentIdx, newIdx);
}

std::string PresetBrowserController::takePlaylistSaveError()
{
    return mPlaylists.TakeSaveError();
}

// Fills the caller's vector; the returned bool is separate from the entries and should be tested
// before they are used.
bool PresetBrowserController::readPlaylistsForFile(std::vector<PlaylistFileEntry>& entries)
{
    return mPlaylists.ReadForFile(entries);
}

bool PresetBrowserController::writePlaylistsToFile(std::string& reason)
{
    return mPlaylists.WriteCatalogueToFile(reason);
}

// Each pair consists of two path strings of the same type, so a swapped pair would compile without
// a warning.
void PresetBrowserController::movePresetsInPlaylists(const std::vector<std::pair<std::string, std::string>>& moves)
{
    mPlaylists.MovePresets(moves);
}

void PresetBrowserController::removeDeletedPresetsFromPlaylists(const std::vector<std::string>& paths)
{
    mPlaylists.RemovePresets(paths);
}

bool PresetBrowserController::followPlaylistFile()
{
    return mPlaylists.FollowFile();
}

// Uses the same source as the callback the queries received in the constructor, so both see the
// same missing items.
std::vector<PlaylistSlot> PresetBrowserController::getMissingPlaylistItems(int idx)
{
    return mPlaylists.GetMissingItems(idx);
}

// The result list and the filter grids --------------------------------------------------------------

void PresetBrowserController::filterPresetList(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                               bool sortDescending1, int sortColumn2, bool sortDescending2)
{
    mQueries.FilterPresetList(searchText, favoritesOnly, sortColumn1, sortDescending1, sortColumn2, sortDescending2);
}

// Used after changes to the catalogue, ahead of the panel's own query: the timer callback and
// PresetBrowser::AddPreset both follow it with an UpdateResults.
void PresetBrowserController::refresh()
{
    mQueries.Refresh();
}

// Fills the same result rows as filterPresetList, so whichever of the two runs last decides what
// the panel shows.
void PresetBrowserController::filterPlaylist(int playlistIndex)
{
    mQueries.FilterPlaylist(playlistIndex);
}

void PresetBrowserController::repeatLastFilter()
{
    mQueries.RepeatLastFilter();
}

// Clearing and querying are one call, so the panel need not query again and can follow it with
// UpdateResults(false).
void PresetBrowserController::clearFiltersAndFilter(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                                    bool sortDescending1, int sortColumn2, bool sortDescending2)
{
    mQueries.ClearFiltersAndFilter(searchText, favoritesOnly, sortColumn1, sortDescending1, sortColumn2,
                                   sortDescending2);
}

// Only builds the statement. Sorting is separate: PresetBrowser::GetResultQuery adds appendOrderBy
// to the condition it gets from here.
SqlCondition PresetBrowserController::buildResultQuery(const std::string& searchText, bool favoritesOnly,
                                                       bool ignoreFilters)
{
    return mQueries.BuildResultQuery(searchText, favoritesOnly, ignoreFilters);
}

// Writes its result into the SqlCondition references. They all have the same type, so a mistaken
// order of stream, packs, types, instruments and search would still compile.
void PresetBrowserController::buildSearchCondition(const std::string& searchText, bool favoritesOnly,
                                                   SqlCondition& stream, SqlCondition& packs, SqlCondition& types,
                                                   SqlCondition& instruments, SqlCondition& search, bool ignoreFilters)
{
    mQueries.BuildSearchCondition(searchText, favoritesOnly, stream, packs, types, instruments, search, ignoreFilters);
}

// This and the two methods below need no state of the controller; the work is done by static
// functions of CatalogueQueries.
std::string PresetBrowserController::getSortColumn(int number)
{
    return CatalogueQueries::GetSortColumn(number);
}

std::string PresetBrowserController::appendSortDirection(bool descending, const std::string& expression)
{
    return CatalogueQueries::AppendSortDirection(descending, expression);
}

// Called by PresetBrowser through the class name. The first column and direction are the primary
// sort, the second pair is the secondary one.
std::string PresetBrowserController::appendOrderBy(int sortColumn1, bool sortDescending1, int sortColumn2,
                                                   bool sortDescending2)
{
    return CatalogueQueries::AppendOrderBy(sortColumn1, sortDescending1, sortColumn2, sortDescending2);
}

void PresetBrowserController::fillFilterComponent(SmartFilledComponent* grid, const SqlCondition& query)
{
    mQueries.FillFilterComponent(grid, query);
}

// Depends on the grid alone, not on the controller's model, as does the Or variant below.
SqlCondition PresetBrowserController::filterConditionAnd(SmartFilledComponent* grid)
{
    return CatalogueQueries::FilterConditionAnd(grid);
}

SqlCondition PresetBrowserController::filterConditionOr(SmartFilledComponent* grid)
{
    return CatalogueQueries::FilterConditionOr(grid);
}

// Called by the panel while it loads, once the result list has been found.
void PresetBrowserController::ReserveResultRows()
{
    mQueries.ReserveResultRows();
}

std::uint32_t PresetBrowserController::getPresetCount()
{
    return mQueries.GetPresetCount();
}

// Switches between playlist and filter view and updates the registered panel at once. The flag is
// set first because UpdateResults reads it.
void PresetBrowserController::setPlaylistView(bool on)
{
    mQueries.SetPlaylistView(on);
    // UpdateResults itself calls setPlaylistView(false), so this can come back to a panel in the
    // middle of an update. Its updating flag ends the nested call; without that guard the two
    // methods would call each other endlessly.
    UpdateRegisteredPanel();
}

// The registered panel and grids ------------------------------------------------------------------

void PresetBrowserController::setPresetBrowser(PresetBrowser* browser)
{
    mRegistrations.SetPresetBrowser(browser);
}

// PresetBrowser passes null for a grid that its layout does not contain, so null has to be
// accepted here. The same goes for the types, characteristics and playlist grids.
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

// The label comes from its own lookup, so it can be null even when the grid was found.
void PresetBrowserController::setInstrumentFilter(SmartFilledComponent* instruments, SmartComponent* label)
{
    mRegistrations.SetInstrumentFilter(instruments, label);
}

// Attaching only sets the flag, which makes later panels skip their registration; the panel
// registers its grids right after. Detaching also drops every registration, so that neither a
// timer tick nor a query reaches a destroyed panel or grid.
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

// Returns the path as text. PresetBrowser looks up paths here before it stores a selection or
// fills a playlist slot.
std::string PresetBrowserController::findPresetFile(const PresetDataId& preset)
{
    return mLookups.FindPresetFile(preset);
}

// Tells only whether a file is found under the name; use findPresetFile to get the path.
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

// The keys travel together in one string, and the names are delivered through the vector
// reference.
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

// Table and columns are given as text, so a misspelt name is not caught by the compiler.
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

// Goes to RecordPresetRow with its last argument fixed to false, unlike addOrUpdatePreset, which
// uses a different method of the records.
int PresetBrowserController::addOrUpdatePresetRow(const PresetDataId& preset, const std::string& filePath,
                                                  std::uint64_t time, bool ownTransaction)
{
    return mRecords.RecordPresetRow(preset, filePath, time, ownTransaction, false);
}

// The type, instrument, sound designer and pack keys are neighbouring int parameters, so the
// compiler does not notice if two are swapped. The name-to-key methods below, such as getTypeKey,
// supply such keys.
int PresetBrowserController::insertPresetRow(const PresetDataId& preset, int typeKey, int instrument,
                                             int soundDesignerKey, int packKey, const std::string& filePath,
                                             const std::string& comment, std::uint64_t time, const std::string& mode,
                                             bool favorite)
{
    return mRecords.InsertPresetRow(preset, typeKey, instrument, soundDesignerKey, packKey, filePath, comment, time,
                                    mode, favorite);
}

// Takes its keys as text where insertPresetRow takes integers. The two flags at the end are passed
// along with comment and favorite, so a caller has to set them to match what it means to write.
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

// The caller chooses the index here, while addInstrumentByName takes only a name and version and
// returns an int.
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

// Convenience form for a preset that carries its own characteristics. The numeric key is turned
// into text, for example 42 into "42", and the call ends in the same record method as
// linkPresetToCharacteristics.
void PresetBrowserController::linkPresetIdToCharacteristics(const PresetDataId& preset, int key, bool ownTransaction)
{
    mRecords.LinkPresetToCharacteristics(preset.characteristics, std::to_string(key), ownTransaction);
}

// This and the insert methods below take sets, so a name collected from many presets arrives once.
// For packs, name and flag count together: the same name can occur once with true and once with
// false.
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

// The three delete methods differ in how the preset is named: by key and path, by key alone or by
// path alone.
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

// Keys are text, so PresetBrowser converts the key of the clicked row with std::to_string and
// passes a list of one. The panel is not updated from here; the caller does that.
bool PresetBrowserController::setFavorite(const std::vector<std::string>& keys, bool favorite)
{
    return mRecords.SetFavorite(keys, favorite);
}

// Writes one value for all given keys. The column is named by a string, so its spelling is up to
// the caller.
void PresetBrowserController::setColumnForKeys(const std::vector<std::string>& keys, const std::string& column,
                                               const std::string& value)
{
    mRecords.SetColumnForKeys(keys, column, value);
}

// Hands over the registered panel as well, which is null while no panel is attached.
void PresetBrowserController::updatePresetInfo(PresetInfoViewer::InfoFields& fields, const std::string& key,
                                               bool updateComment, bool updateCharacteristics)
{
    mRecords.UpdatePresetInfo(fields, key, updateComment, updateCharacteristics, mRegistrations.GetPresetBrowser());
}

void PresetBrowserController::removeUnusedEntries(bool ownTransaction)
{
    mRecords.RemoveUnusedEntries(ownTransaction);
}

void PresetBrowserController::deleteUnused(const std::string& table, const std::string& column,
                                           const std::string& source, const std::string& extra)
{
    mRecords.DeleteUnused(table, column, source, extra);
}

// Meant for statements whose result is a single integer, since nothing else can be returned.
int PresetBrowserController::queryInt(const SqlCondition& statement)
{
    return mRecords.QueryInt(statement);
}
} // namespace Brivant::JuceBrivantLib
