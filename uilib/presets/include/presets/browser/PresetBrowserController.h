#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <juce_events/juce_events.h>

#include "presetfiles/PresetData.h"
#include "presets/browser/BrowserRegistrations.h"
#include "catalogue/CatalogueLookups.h"
#include "presets/browser/CataloguePlaylists.h"
#include "presets/browser/CatalogueQueries.h"
#include "presets/browser/CatalogueRebuild.h"
#include "presets/browser/CatalogueRecords.h"
#include "catalogue/PresetDatabaseModel.h"
#include "presets/browser/PresetInfoViewer.h"
#include "catalogue/SqlCondition.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
class SmartComponent;
}

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;
class PresetBrowser;

class SmartFilledComponent;
class FilterCharacteristicsHolder;
class PlaylistComponent;

/** The item under the filter cursor: its text, its grid's display name and whether it is selected. */
struct FilterCursorInfo
{
    std::string text;
    std::string filterName;
    bool selected = false;
};

/**
    The preset catalogue's controller: it records presets, answers the browser's queries, keeps the
    playlists and rebuilds the catalogue from the preset folders (on a background task when asked).
    Timer 0 drives the rebuild and polls the Status table, timer 1 applies a pending selection.

    Its methods hand the work to collaborators, one for each part of the catalogue: the records
    (CatalogueRecords), the playlists and their file (CataloguePlaylists), the menus' look-ups
    (CatalogueLookups), the result list and the grids (CatalogueQueries, over BrowserRegistrations)
    and the rebuild (CatalogueRebuild); the selection and the navigation commands are its own.

    Threads: created, used and destroyed on the message thread. A background rebuild calls the
    records, the playlists and the model's connection from its task; the members say who touches
    them. Neither copied nor moved.
*/
class PresetBrowserController : public juce::MultiTimer
{
public:
    PresetBrowserController(const std::string& databasePath, const std::vector<std::string>& instrumentNames,
                            const std::string& multiInstrumentName, bool updateAtStart, bool asynchronous,
                            const SqliteLibraryLocation& location = SqliteLibraryLocation());
    ~PresetBrowserController() override;
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    void timerCallback(int timerID) override;

    /** Records the preset file (adding its names); returns its key. */
    virtual int addOrUpdatePreset(const PresetDataId& preset, const std::string& filePath, std::uint64_t time,
                                  bool ownTransaction);
    /** Inserts the preset's row with names already recorded; returns its key. */
    virtual int addOrUpdatePresetRow(const PresetDataId& preset, const std::string& filePath, std::uint64_t time,
                                     bool ownTransaction);
    /** The file of the preset with that name, instrument and pack; empty when there is none. */
    virtual std::string findPresetFile(const PresetDataId& preset);
    /** True when some preset has this name. */
    virtual bool findPresetFileByName(const std::string& name);
    /** True when a pack of that name exists. */
    virtual bool packExists(const std::string& pack);
    /** One preset's record with its characteristics; a default identity for an unknown key. */
    virtual PresetDataId getPresetRow(std::uint32_t key);
    /** Creates playlist idx of the current instrument, or renames it when it exists. */
    virtual void savePlaylist(const std::string& name, int idx, bool factory);
    /** Puts the preset into a slot of a playlist, or empties the slot for an unknown preset. */
    virtual void setPlaylistPreset(const std::string& filePath, int playlistIdx, int slotIdx);
    /** Deletes a playlist with its slots. */
    virtual void deletePlaylist(int idx);
    /** Empties every slot of one playlist that holds the preset. */
    virtual void removePresetFromPlaylists(const std::string& filePath, int playlistIdx);
    /** The playlists of the current instrument, by number. */
    virtual std::vector<PlaylistInfo> listPlaylists();
    /** The playlists (of any instrument) that hold the preset. */
    virtual std::vector<PlaylistRef> getPlaylistsOfPreset(const std::string& filePath);
    /** The slots of a playlist, by slot number. */
    virtual std::vector<PlaylistSlot> getPlaylistContent(int idx);
    /** Moves the playlist shown at currentIdx to newIdx, a number that no playlist holds. */
    virtual void setPlaylistIndex(const std::string& name, int currentIdx, int newIdx);
    /** The pack names used by presets (factory mode 0 factory, 1 user, else all). */
    virtual std::vector<std::string> getPackNames(int factoryMode, int kind, int instrument);
    /** The type names used by presets. */
    virtual std::vector<std::string> getTypeNames(int kind, int instrument);
    /** The number of presets of the controller's instruments. */
    virtual std::uint32_t getPresetCount();

    // Record maintenance.
    int insertPresetRow(const PresetDataId& preset, int typeKey, int instrument, int soundDesignerKey, int packKey,
                        const std::string& filePath, const std::string& comment, std::uint64_t time,
                        const std::string& mode, bool favorite);
    void updatePresetRow(const std::string& key, const std::string& soundDesignerKey, bool favorite,
                         const std::string& comment, std::uint64_t time, const std::string& mode,
                         const std::string& typeKey, const std::string& packKey, const std::string& name,
                         const std::string& filePath, bool withComment, bool withFavorite);
    void addInstrumentRow(int index, const std::string& name, const std::string& version);
    int addInstrumentByName(const std::string& name, const std::string& version);
    int getPackKey(const std::string& name, bool factory);
    int getSoundDesignerKey(const std::string& name);
    int getTypeKey(const std::string& name);
    void addCharacteristics(const std::vector<std::string>& names);
    void linkPresetToCharacteristics(const std::vector<std::string>& names, const std::string& key,
                                     bool ownTransaction);
    void linkPresetIdToCharacteristics(const PresetDataId& preset, int key, bool ownTransaction);
    void insertInstruments(const std::set<InstrumentIndex>& instruments);
    void insertTypes(const std::set<std::string>& names);
    void insertSoundDesigners(const std::set<std::string>& names);
    void insertPacks(const std::set<std::pair<std::string, bool>>& packs);
    void insertCharacteristics(const std::set<std::string>& names);
    void deletePreset(const std::string& key, const std::string& filePath);
    void deletePresetByKey(const std::string& key);
    void deletePresetByPath(const std::string& filePath);
    std::string getPresetFilePath(const std::string& key);
    /** Marks the presets' files, then their rows; false at the first file that did not take the mark. */
    bool setFavorite(const std::vector<std::string>& keys, bool favorite);
    void setColumnForKeys(const std::vector<std::string>& keys, const std::string& column, const std::string& value);
    void updatePresetInfo(PresetInfoViewer::InfoFields& fields, const std::string& key, bool updateComment,
                          bool updateCharacteristics);
    void removeUnusedEntries(bool ownTransaction);
    void deleteUnused(const std::string& table, const std::string& column, const std::string& source,
                      const std::string& extra);
    int queryInt(const SqlCondition& statement);

    // Result and facet queries.
    void filterPresetList(const std::string& searchText, bool favoritesOnly, int sortColumn1, bool sortDescending1,
                          int sortColumn2, bool sortDescending2);
    void refresh();
    void filterPlaylist(int playlistIndex);
    void repeatLastFilter();
    void clearFiltersAndFilter(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                               bool sortDescending1, int sortColumn2, bool sortDescending2);
    SqlCondition buildResultQuery(const std::string& searchText, bool favoritesOnly, bool ignoreFilters);
    void buildSearchCondition(const std::string& searchText, bool favoritesOnly, SqlCondition& stream,
                              SqlCondition& packs, SqlCondition& types, SqlCondition& instruments,
                              SqlCondition& search, bool ignoreFilters);
    static std::string getSortColumn(int number);
    static std::string appendSortDirection(bool descending, const std::string& expression);
    static std::string appendOrderBy(int sortColumn1, bool sortDescending1, int sortColumn2, bool sortDescending2);
    void fillFilterComponent(SmartFilledComponent* grid, const SqlCondition& query);
    SqlCondition filterConditionAnd(SmartFilledComponent* grid);
    SqlCondition filterConditionOr(SmartFilledComponent* grid);
    void setPresetBrowser(PresetBrowser* browser);
    void setPackFilters(SmartFilledComponent* factoryPacks, SmartFilledComponent* userPacks);
    void setTypesFilter(SmartFilledComponent* types);
    void setCharacteristicsFilter(FilterCharacteristicsHolder* characteristics);
    void setPlaylistFilter(PlaylistComponent* playlists);
    void setInstrumentFilter(SmartFilledComponent* instruments, SmartComponent* label);
    void setPlaylistView(bool on);
    bool isPlaylistView() const { return mQueries.IsPlaylistView(); }
    void setBrowserAttached(bool attached);
    bool isBrowserAttached() const { return mBrowserAttached; }
    void ReserveResultRows();
    void clearRegistrations();

    // Selection, navigation and lookups.
    PresetDatabaseModel& getSelection() { return mModel; }
    PresetDatabaseModel& getModel() { return mModel; }
    std::vector<PresetResultRow>& getResultRows() { return mModel.getResultRows(); }
    const std::string& getMultiInstrumentName() const { return mModel.mMultiInstrumentName; }
    PresetBrowser* getPresetBrowser() const { return mRegistrations.GetPresetBrowser(); }
    // The registered filter grids (null until registered).
    SmartFilledComponent* getFactoryPacksFilter() const { return mRegistrations.GetFactoryPacks(); }
    SmartFilledComponent* getUserPacksFilter() const { return mRegistrations.GetUserPacks(); }
    SmartFilledComponent* getTypesFilter() const { return mRegistrations.GetTypes(); }
    FilterCharacteristicsHolder* getCharacteristicsFilter() const { return mRegistrations.GetCharacteristics(); }
    PlaylistComponent* getPlaylistFilter() const { return mRegistrations.GetPlaylists(); }
    SmartFilledComponent* getInstrumentsFilter() const { return mRegistrations.GetInstruments(); }
    /** Forgets the playlists grid, destroyed with its panel. */
    void forgetPlaylistFilter() { mRegistrations.ForgetPlaylistFilter(); }
    bool isSoundDesignMode() const { return mSoundDesignMode; }
    void setSoundDesignMode(bool on) { mSoundDesignMode = on; }
    void selectResult(int index);
    void selectResultIfValid(int index);
    void selectNextValidResult(int first);
    void selectPreviousValidResult(int start);
    int findResultIndex(const PresetDataId& preset, int hint);
    int getNextPresetIndex();
    int getPreviousPresetIndex();
    int getFilterCursorIndex();
    std::vector<std::string> getTypeList(int kind, const std::string& packName, int factoryMode, int instrument);
    std::vector<PresetDataId> getPresetListByPackAndType(int kind, const std::string& packName, int factoryMode,
                                                         const std::string& typeName, int instrument);
    std::vector<PresetDataId> getPresetList(int kind, int instrument);
    std::vector<std::string> getUsedNames(const std::string& table, int kind, int instrument,
                                          const std::string& keyColumn, const std::string& filterColumn,
                                          const std::string& filterValue);
    std::vector<std::string> getPackNameList(int factoryMode);
    std::vector<std::string> getTypeNameList();
    std::string getInstrumentName(int instrumentKey);
    void getCharacteristicNames(std::vector<std::string>& names);
    void getCharacteristicsOfPresets(const std::string& keys, std::vector<std::string>& names);

    // Playlists.
    /** Why the last playlist change was not made (or what the user is to know of it), then empty. */
    std::string takePlaylistSaveError();
    bool isBackgroundRebuildIdle() const;
    /** The playlists with their filled slots, as the playlist file holds them; false if the catalogue is unreadable. */
    bool readPlaylistsForFile(std::vector<PlaylistFileEntry>& entries);
    /** The playlist file's playlists become the catalogue's; false, reason set, when the file could not take them. */
    bool writePlaylistsToFile(std::string& reason);
    /** Presets renamed or moved, as (former path, path now): the playlist items that named them follow them. */
    void movePresetsInPlaylists(const std::vector<std::pair<std::string, std::string>>& moves);
    /** Presets deleted: the playlist items that named them go. */
    void removeDeletedPresetsFromPlaylists(const std::vector<std::string>& paths);
    /** Brings the catalogue's playlists to the playlist file; false when the catalogue could not take them. */
    bool followPlaylistFile();
    /** A playlist's items whose preset the catalogue does not hold: slot and full path, by slot. */
    std::vector<PlaylistSlot> getMissingPlaylistItems(int idx);

    // Refresh and instance synchronisation.
    std::int32_t claimUpdateStatus(const std::string& name, std::string& value, std::uint64_t& previousTimestamp,
                                   int checkpointMode);
    void completeDatabaseUpdate(bool synchronous);
    void processPresetsFiles(const std::string& folder, bool synchronous,
                             const std::map<std::string, std::pair<std::string, std::string>>& knownFiles);
    void updateChangedPreset(const PresetDataId& preset, const std::string& key, std::uint64_t time,
                             bool ownTransaction);
    void removeMissingPresets(bool synchronous);
    void incrementUpdateCounter();
    void finishDatabaseUpdate();

    // Navigation commands.
    void showPlaylist(int number);
    void showPlaylistRow(int row);
    std::string movePendingIndex(int step);
    void movePendingSelection(int step);
    void applyPendingSelection();
    int getSelectedResultIndex();
    FilterCursorInfo moveFilterCursor(int step);
    FilterCursorInfo setFilterCursor(int position, bool forward);
    FilterCursorInfo toggleFilterCursorItem();
    static FilterCursorInfo getCursorItemInfo(SmartFilledComponent* grid);

    /** The catalogue file's path. */
    const std::string& GetDatabasePath() const { return mModel.mDatabasePath; }

private:
    /** Asks the rebuild whether no background rebuild runs; called on both threads. */
    std::function<bool()> RebuildIdle();
    /** Reads the lists again after the rebuild recorded presets, and lets it go on. */
    void ReloadAfterRebuild();
    /** Rebuilds the registered panel's list from a new query. */
    void UpdateRegisteredPanel();
    /** The playlists grid while its studio view steps through one instrument's presets; null otherwise. */
    PlaylistComponent* StudioViewPlaylists() const;

    // The message thread only.
    bool mBrowserAttached = false;
    bool mSoundDesignMode = false;
    // Both threads: the connection, the served instruments and the catalogue's path (set on
    // construction) are read by the rebuild task as well; the result rows and the selection are
    // the message thread's.
    PresetDatabaseModel mModel;
    // The message thread only.
    BrowserRegistrations mRegistrations;
    // Both threads, keeping no state of their own (see each class).
    CatalogueRecords mRecords;
    CataloguePlaylists mPlaylists;
    // The message thread only.
    CatalogueLookups mLookups;
    CatalogueQueries mQueries;
    // Started, polled and stopped on the message thread; its task uses the members above it, so it
    // is declared last: destroyed first, it waits for the task before they go.
    CatalogueRebuild mRebuild;
};
} // namespace Brivant::JuceBrivantLib
