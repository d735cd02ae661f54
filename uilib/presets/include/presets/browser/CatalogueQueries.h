#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "presets/browser/BrowserRegistrations.h"
#include "catalogue/PresetDatabaseModel.h"
#include "catalogue/SqlCondition.h"

namespace Brivant::JuceBrivantLib
{
class SmartFilledComponent;

/** The row callback of the result queries: appends one result row to a std::vector<PresetResultRow>. */
int readResultRow(void* rows, int count, char** values, char** names);
/** readResultRow through a ColumnReader; false for a row with another number of columns, which is skipped. */
bool readResultColumns(std::vector<PresetResultRow>& rows, const ColumnReader& row);

/**
    What the browser panel reads from the catalogue: the result list (filtered and sorted, or one
    playlist's slots) with the facets that mark the filter grids' matching names, and the grids'
    own lists. It remembers the last filter and sort, or the playlist shown, to repeat them on a
    refresh; it keeps answers while the catalogue is unchanged.

    Threads: the message thread only; every member below is read and written there. The rebuild
    task's writes reach it only through the catalogue's stamp (Database::GetStamp), which frames
    them, and through the refresh that the controller's timer runs when the task asks for one.
    Neither copied nor moved.
*/
class CatalogueQueries
{
public:
    /** Reads the grids' selections from registrations and fills the model's result rows. */
    CatalogueQueries(PresetDatabaseModel& model, const BrowserRegistrations& registrations);
    CatalogueQueries(const CatalogueQueries&) = delete;
    CatalogueQueries& operator=(const CatalogueQueries&) = delete;

    /** Fills the result rows with the presets that the search, the favourites flag and the grids select, sorted. */
    void FilterPresetList(const std::string& searchText, bool favoritesOnly, int sortColumn1, bool sortDescending1,
                          int sortColumn2, bool sortDescending2);
    /** Fills every grid's list, then the result list as last asked for; nothing until every grid is registered. */
    void Refresh();
    /** Fills the result rows with a playlist's slots and shows the playlist as selected. */
    void FilterPlaylist(int playlistIndex);
    /** FilterPresetList with the last search, flag and sort. */
    void RepeatLastFilter();
    /** Clears every grid's selection, then FilterPresetList. */
    void ClearFiltersAndFilter(const std::string& searchText, bool favoritesOnly, int sortColumn1, bool sortDescending1,
                               int sortColumn2, bool sortDescending2);
    /** The joins and conditions of the result list (those of the grids unless ignoreFilters). */
    SqlCondition BuildResultQuery(const std::string& searchText, bool favoritesOnly, bool ignoreFilters);
    /** The parts of the result's conditions: the characteristics and favourites in stream, then each grid's. */
    void BuildSearchCondition(const std::string& searchText, bool favoritesOnly, SqlCondition& stream,
                              SqlCondition& packs, SqlCondition& types, SqlCondition& instruments, SqlCondition& search,
                              bool ignoreFilters);
    /** The sort expression of a sort column number (1 to 6); empty for any other. */
    static std::string GetSortColumn(int number);
    /** The expression with its direction; empty for an empty expression. */
    static std::string AppendSortDirection(bool descending, const std::string& expression);
    /** The ORDER BY of two sort columns; empty without a first one. */
    static std::string AppendOrderBy(int sortColumn1, bool sortDescending1, int sortColumn2, bool sortDescending2);
    /** Shows the names that the grid's list statement gives, kept while the catalogue is unchanged. */
    void FillFilterComponent(SmartFilledComponent* grid, const SqlCondition& query);
    /** A grid's selection as a condition, its items joined by AND or by OR; empty without a grid. */
    static SqlCondition FilterConditionAnd(SmartFilledComponent* grid);
    static SqlCondition FilterConditionOr(SmartFilledComponent* grid);
    /** Makes room for every preset in the result rows, then fills them without a search, by name. */
    void ReserveResultRows();
    /** The number of presets of the served instruments, kept while the catalogue is unchanged. */
    std::uint32_t GetPresetCount();

    /** Whether the result list shows a playlist rather than the filtered presets. */
    void SetPlaylistView(bool on) { mPlaylistView = on; }
    bool IsPlaylistView() const { return mPlaylistView; }
    /** The playlist that the result list shows, or showed last. */
    int GetPlaylistIndex() const { return mPlaylistIndex; }
    /** The items of a playlist whose preset the catalogue lacks (slot, full path): their rows show them as missing. */
    using MissingItems = std::function<std::vector<IndexedName>(int playlist)>;
    void SetMissingItems(MissingItems items) { mMissingItems = std::move(items); }

private:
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
        /** GetPresetCount's answer, once asked, and the instrument keys it counted. */
        bool presetCountKept = false;
        std::uint32_t presetCount = 0;
        std::string presetCountKeys;
    };
    FilterStatements BuildFilterStatements(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                           bool sortDescending1, int sortColumn2, bool sortDescending2);
    /** The instruments facet of statements (kept, beside the result, or run); empty without the grid. */
    std::vector<std::string> InstrumentFacetNames(const FilterStatements& statements);
    /** Marks each shown grid's names that the facets of statements give. */
    void MarkMatchingNames(const FilterStatements& statements, const std::vector<std::string>& instrumentNames);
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
    /** Fills the result rows when the last filter selects what the grids' lists do (no filter, no search). */
    void FillResultsOfGridLists(const SqlCondition& base);
    /** Marks the rows of the shown playlist's items whose preset the catalogue lacks. */
    void MarkMissingItems(int playlistIndex);
    /** Shows a grid's item list on base (GridListNames). */
    void ShowGridList(SmartFilledComponent* grid, const SqlCondition& base, const char* alias);
    /** The last steps of FillFilterComponent: the grid's height, then its names. */
    void ShowGridNames(SmartFilledComponent* grid, const std::vector<std::string>& names);

    PresetDatabaseModel& mModel;
    const BrowserRegistrations& mRegistrations;
    // The result list as last asked for: the playlist view and its playlist, or the filter and sort.
    bool mPlaylistView = false;
    int mPlaylistIndex = 0;
    std::string mSearchText;
    bool mFavoritesOnly = false;
    int mSortColumn1 = 1;
    bool mSortDescending1 = false;
    int mSortColumn2 = 0;
    bool mSortDescending2 = false;
    KeptAnswers mKeptAnswers;
    MissingItems mMissingItems;
    /** Whether the library's LOWER folds ASCII letters only (-1 until asked). */
    int mAsciiLower = -1;
};
} // namespace Brivant::JuceBrivantLib
