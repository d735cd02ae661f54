#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <juce_events/juce_events.h>

#include "Preset/PresetData.h"
#include "PresetBrowser/CatalogueLookups.h"
#include "PresetBrowser/CataloguePlaylists.h"
#include "PresetBrowser/CatalogueRecords.h"
#include "PresetBrowser/PresetDatabaseModel.h"
#include "PresetBrowser/PresetInfoViewer.h"
#include "PresetBrowser/SqlCondition.h"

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

/** The row callback of the result queries: appends one result row to a std::vector<PresetResultRow>. */
int readResultRow(void* rows, int count, char** values, char** names);
/** readResultRow through a ColumnReader; false for a row with another number of columns, which is skipped. */
bool readResultColumns(std::vector<PresetResultRow>& rows, const ColumnReader& row);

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
    Created and destroyed on the message thread; neither copied nor moved.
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
    /** Gives every playlist of that name the new number. */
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
    void setFavorite(const std::vector<std::string>& keys, bool favorite);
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
    bool isPlaylistView() const { return mPlaylistView; }
    void setBrowserAttached(bool attached);
    bool isBrowserAttached() const { return mBrowserAttached; }
    void ReserveResultRows();
    void clearRegistrations();

    // Selection, navigation and lookups.
    PresetDatabaseModel& getSelection() { return mModel; }
    PresetDatabaseModel& getModel() { return mModel; }
    std::vector<PresetResultRow>& getResultRows() { return mModel.getResultRows(); }
    const std::string& getMultiInstrumentName() const { return mModel.mMultiInstrumentName; }
    PresetBrowser* getPresetBrowser() const { return mPresetBrowser; }
    // The registered filter grids (null until registered).
    SmartFilledComponent* getFactoryPacksFilter() const { return mFactoryPacksFilter; }
    SmartFilledComponent* getUserPacksFilter() const { return mUserPacksFilter; }
    SmartFilledComponent* getTypesFilter() const { return mTypesFilter; }
    FilterCharacteristicsHolder* getCharacteristicsFilter() const { return mCharacteristicsFilter; }
    PlaylistComponent* getPlaylistFilter() const { return mPlaylistsFilter; }
    SmartFilledComponent* getInstrumentsFilter() const { return mInstrumentsFilter; }
    /** Forgets the playlists grid, destroyed with its panel. */
    void forgetPlaylistFilter() { mPlaylistsFilter = nullptr; }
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
    void savePlaylistFileIfIdle();
    bool isBackgroundRebuildIdle() const;
    void cleanPlaylists(const std::vector<PlaylistFileEntry>& entries);
    bool loadPlaylists(const std::vector<PlaylistFileEntry>& entries, bool checkFiles);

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
    bool AllGridsRegistered() const;
    /** Rebuilds the registered panel's list from a new query. */
    void UpdateRegisteredPanel();
    std::vector<SmartFilledComponent*> CursorGrids() const;
    /** The playlists grid while its studio view steps through one instrument's presets; null otherwise. */
    PlaylistComponent* StudioViewPlaylists() const;

    // The query side shares work between statements that answer the same question: answers are
    // kept while the catalogue's stamp (Database::GetStamp) stays the same, and the lists whose
    // statements select the result's presets are taken from the result's rows.
    /** The statements of one filtered list: the result's conditions and each facet's. */
    struct FilterStatements
    {
        SqlCondition instrumentsFacet;
        /** The instruments facet's conditions with the result's instrument condition negated; empty without one. */
        SqlCondition otherInstruments;
        SqlCondition typesFacet;
        SqlCondition packsFacet;
        /** The result's conditions without the GROUP BY of the characteristics, and with it. */
        SqlCondition conditions;
        SqlCondition complete;
        std::string orderBy;
        int characteristicsSelected = 0;
    };
    /** The kept result: its statement and what its rows hold for the lists of the same presets. */
    struct ResultNames
    {
        bool valid = false;
        SqlCondition conditions;
        SqlCondition complete;
        int characteristicsSelected = 0;
        std::string orderBy;
        /** The first sort column and direction; whether no two rows tie on that column. */
        int firstSortColumn = 0;
        bool firstDescending = false;
        bool firstSortUnique = false;
        std::size_t rowCount = 0;
        std::uint64_t checksum = 0;
        std::vector<std::int64_t> keys;
        std::set<std::string, std::less<>> types;
        std::set<std::string, std::less<>> instruments;
        /** The text of a pack's factory column, a NUL and the pack's name. */
        std::set<std::string, std::less<>> packs;
    };
    struct KeptAnswers
    {
        Database::Stamp stamp;
        /** Name lists by callback tag, SQL text and values. */
        std::map<std::pair<std::string, SqlValues>, std::vector<std::string>> names;
        ResultNames result;
        bool linksLoaded = false;
        /** Every (preset key, characteristic key) link, and the characteristics' names by key. */
        std::vector<std::pair<std::int64_t, std::int64_t>> links;
        std::map<std::int64_t, std::string> characteristicNames;
        /** getPresetCount's answer, once asked, and the instrument keys it counted. */
        bool presetCountKept = false;
        std::uint32_t presetCount = 0;
        std::string presetCountKeys;
    };
    FilterStatements BuildFilterStatements(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                           bool sortDescending1, int sortColumn2, bool sortDescending2);
    /** Forgets the kept answers when the catalogue may have changed since they were kept. */
    void RenewKeptAnswers();
    const std::vector<std::string>* FindKept(char tag, const SqlCondition& query) const;
    void Keep(char tag, const SqlCondition& query, const std::vector<std::string>& names);
    /** The names a statement gives through callback (kept under tag), kept or run now. */
    std::vector<std::string> KeptNames(char tag, const SqlCondition& query, RowCallback callback);
    /**
        Fills the result rows from the result statement, unless they hold its answer already: the
        same statement's, or one whose first sort column (the preset name) orders every row on its
        own, so that the other sort columns change nothing.
    */
    void FillResults(const FilterStatements& statements, int sortColumn1, bool sortDescending1);
    /** True when no two rows tie on LOWER(pi.name), as the rows come ordered by it. */
    bool NamesOrderRows(const std::vector<PresetResultRow>& rows);
    /** True when the library's LOWER folds the ASCII letters only, as SQLite's own does. */
    bool LowerFoldsAsciiOnly();
    /** True when the kept result's rows are the presets that conditions (joins included) selects. */
    bool ResultHasRowsOf(const SqlCondition& conditions) const;
    /** The names a grid's list statement on conditions gives, taken from the kept result; false when it cannot. */
    bool NamesFromResult(SmartFilledComponent* grid, const SqlCondition& query, const SqlCondition& conditions,
                         const std::string& alias, std::vector<std::string>& names);
    /** A grid's facet on conditions (without the joins): kept, taken from the result, or run. */
    std::vector<std::string> FacetNames(SmartFilledComponent* grid, const SqlCondition& conditions, const char* alias);
    /**
        The instruments facet as the result's instruments and those of the presets that only the
        result's instrument condition leaves out (a short list, the condition being the served
        instruments mostly); false when the kept result is not that of statements.
    */
    bool InstrumentsBesideResult(const FilterStatements& statements, const SqlCondition& query,
                                 std::vector<std::string>& names);
    /** A grid's item list on base (joins included), in the statement's order: kept, taken from the result, or run. */
    std::vector<std::string> GridListNames(SmartFilledComponent* grid, const SqlCondition& base, const char* alias);
    /**
        The characteristics grid's list (tag kGridTag) or facet on conditions that only test the
        presets' own columns (no characteristic selected), joins included: kept, or found by one
        look-up per characteristic for a preset among those the conditions select, which ends at
        once when they select most presets.
    */
    std::vector<std::string> LinkedCharacteristics(char tag, const SqlCondition& conditions);
    void LoadCharacteristicLinks();
    /** The last steps of fillFilterComponent: the grid's height, then its names. */
    void ShowGridNames(SmartFilledComponent* grid, const std::vector<std::string>& names);

    bool mBrowserAttached = false;
    bool mPlaylistView = false;
    PresetDatabaseModel mModel;
    CatalogueRecords mRecords;
    CataloguePlaylists mPlaylists;
    CatalogueLookups mLookups;
    PresetBrowser* mPresetBrowser = nullptr;
    SmartFilledComponent* mFactoryPacksFilter = nullptr;
    SmartFilledComponent* mUserPacksFilter = nullptr;
    SmartFilledComponent* mTypesFilter = nullptr;
    FilterCharacteristicsHolder* mCharacteristicsFilter = nullptr;
    PlaylistComponent* mPlaylistsFilter = nullptr;
    SmartFilledComponent* mInstrumentsFilter = nullptr;
    bool mSoundDesignMode = false;
    std::string mSearchText;
    bool mFavoritesOnly = false;
    int mSortColumn1 = 1;
    bool mSortDescending1 = false;
    int mSortColumn2 = 0;
    bool mSortDescending2 = false;
    int mPlaylistIndex = 0;
    std::future<void> mUpdateTask;
    std::atomic<bool> mReloadNeeded{false};
    std::atomic<bool> mStopUpdate{false};
    std::string mLastUpdateCounter = "0";
    // Set before the background rebuild starts and cleared when it is collected, so that the task
    // itself reads "pending" without touching mUpdateTask.
    std::atomic<bool> mRebuildPending{false};
    KeptAnswers mKeptAnswers;
    /** Whether the library's LOWER folds ASCII letters only (-1 until asked). */
    int mAsciiLower = -1;
};
} // namespace Brivant::JuceBrivantLib
