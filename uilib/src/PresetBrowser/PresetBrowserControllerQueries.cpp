/*
 * Builds and runs the SQL behind the preset browser and keeps the pointers to the panel and the
 * filter grids. The selections in the grids become separate conditions, which are joined into one
 * query for the results and into others, each leaving out its own group, that tell the grids which
 * names still match. Results go into the rows of mModel, for the filtered view as well as for a
 * playlist. The last filter arguments and playlist index are remembered, so refresh() and
 * repeatLastFilter() can run them again. Grids have to be registered through the setters first;
 * until then, refresh() does nothing.
 */
#include <stdexcept>

#include "DeclarativeUI/SmartComponent.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentTable.h"
#include "PresetBrowser/PlaylistComponent.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Timing.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Both selects below put pi.key_id in front of these same columns, so one row reader,
// readResultRow, serves filtered results and playlists. A change in the order of columns has to be
// matched there.
const std::string kResultColumns =
    " pi.name AS pName, t.name AS tName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS pPath, sd.name AS "
    "sdName, p.name AS packName, t.name AS typeName, i.name AS iName, pi.key_id AS pID, pi.instrument_key, "
    "pi.favorite, p.factory, pi.mode ";
// Built from kResultColumns at start-up, so it must stay below it: constants in one source file
// are initialised from top to bottom.
const std::string kResultSelect = "SELECT DISTINCT(pi.key_id)," + kResultColumns + " FROM Preset_Id pi ";
const std::string kPlaylistSelect = "SELECT pi.key_id," + kResultColumns;
// Defines the aliases t, i, p and sd that the columns, the sort expressions and the facet queries
// use. As inner joins, they drop a preset whose type, instrument, pack or designer is not found.
const std::string kResultJoins =
    "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN "
    "Packs p ON p.key_id = pi.pack INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";
constexpr int kPlaylistNameLength = 21;

// The joins go in front because SQL expects them before the conditions.
SqlCondition WithJoins(const SqlCondition& stream)
{
    SqlCondition text = FixedCondition(kResultJoins);
    text += stream;
    return text;
}

bool IsShown(SmartFilledComponent* grid)
{
    return grid != nullptr && grid->isVisible();
}
} // namespace

// The playlists grid is not part of this test; refresh() checks it separately.
bool PresetBrowserController::AllGridsRegistered() const
{
    return mCharacteristicsFilter != nullptr && mTypesFilter != nullptr && mFactoryPacksFilter != nullptr &&
           mUserPacksFilter != nullptr && mInstrumentsFilter != nullptr;
}

SqlCondition PresetBrowserController::filterConditionAnd(SmartFilledComponent* grid)
{
    return grid != nullptr ? grid->GetSelectionCondition(" AND ") : SqlCondition{};
}

SqlCondition PresetBrowserController::filterConditionOr(SmartFilledComponent* grid)
{
    return grid != nullptr ? grid->GetSelectionCondition(" OR ") : SqlCondition{};
}

// Hands the conditions back in separate pieces, so that filterPresetList() can leave one out for
// each facet. Characteristics and favorites go straight into stream and therefore apply to each
// query built from it. With ignoreFilters, the grids are not consulted, but the model's instrument
// keys still apply.
void PresetBrowserController::buildSearchCondition(const std::string& searchText, bool favoritesOnly,
                                                   SqlCondition& stream, SqlCondition& packs, SqlCondition& types,
                                                   SqlCondition& instruments, SqlCondition& search,
                                                   bool ignoreFilters)
{
    search = {};
    SqlCondition characteristics;
    SqlCondition factory;
    SqlCondition user;
    if (!ignoreFilters)
    {
        characteristics = filterConditionAnd(mCharacteristicsFilter);
        factory = filterConditionOr(mFactoryPacksFilter);
        user = filterConditionOr(mUserPacksFilter);
    }
    // The brackets are needed because AND binds tighter than OR: with packs F and U and type T, F
    // OR U AND T would let F through with a type other than T.
    if (!factory.empty() && !user.empty())
    {
        packs = FixedCondition("( ");
        packs += factory;
        packs += " OR ";
        packs += user;
        packs += " )";
    }
    else
        packs = !factory.empty() ? factory : user;
    types = ignoreFilters ? SqlCondition{} : filterConditionOr(mTypesFilter);
    instruments = ignoreFilters ? SqlCondition{} : filterConditionOr(mInstrumentsFilter);
    // Without a selected instrument, the results are still limited to the instruments the model is
    // set up for, if it has such a list.
    if (instruments.empty() && !mModel.getInstrumentKeys().empty())
        instruments = FixedCondition("(pi.instrument_key IN (" + mModel.getInstrumentKeyList() + "))");

    stream += characteristics;
    if (favoritesOnly)
        appendWhereOrAnd(stream, FixedCondition("(favorite='1')"));
    // The text is bound as a value instead of being written into the SQL, so quotes in it cannot
    // break the statement. Searching for pad binds %pad%, which finds the text anywhere in the
    // name, and LOWER on both sides ignores case.
    if (!searchText.empty())
        search = SqlCondition{"LOWER(pi.name) LIKE LOWER(?)", {"%" + searchText + "%"}};
}

// The numbers are the column types of the result list header, so both switches have to change
// together. Another number, such as 0, gives an empty text and means no sorting by that column.
std::string PresetBrowserController::getSortColumn(int number)
{
    switch (number)
    {
        case 1: return "LOWER(pi.name)";
        case 2: return "LOWER(t.name)";
        case 3: return "LOWER(sd.name)";
        case 4: return "pi.favorite";
        case 5: return "LOWER(i.name)";
        case 6: return "LOWER(p.name)";
        default: return "";
    }
}

std::string PresetBrowserController::appendSortDirection(bool descending, const std::string& expression)
{
    if (expression.empty())
        return "";
    return expression + (descending ? " DESC " : " ASC ");
}

// For example, column 1 ascending with column 3 descending gives ORDER BY LOWER(pi.name) ASC ,
// LOWER(sd.name) DESC. Without a valid first column, the second one is dropped too.
std::string PresetBrowserController::appendOrderBy(int sortColumn1, bool sortDescending1, int sortColumn2,
                                                   bool sortDescending2)
{
    const std::string first = appendSortDirection(sortDescending1, getSortColumn(sortColumn1));
    if (first.empty())
        return "";
    const std::string second = appendSortDirection(sortDescending2, getSortColumn(sortColumn2));
    return " ORDER BY " + first + (second.empty() ? "" : ", " + second);
}

// Runs the result query and then one query per grid for the names that still occur. The arguments
// are stored first, for repeatLastFilter().
void PresetBrowserController::filterPresetList(const std::string& searchText, bool favoritesOnly, int sortColumn1,
                                               bool sortDescending1, int sortColumn2, bool sortDescending2)
{
    mSearchText = searchText;
    mFavoritesOnly = favoritesOnly;
    mSortColumn1 = sortColumn1;
    mSortDescending1 = sortDescending1;
    mSortColumn2 = sortColumn2;
    mSortDescending2 = sortDescending2;
    CTiming timing("Time to filterPresetList", true);

    SqlCondition stream;
    SqlCondition packs;
    SqlCondition types;
    SqlCondition instruments;
    SqlCondition search;
    // If a grid is missing, the conditions stay empty and the results are loaded unfiltered.
    if (AllGridsRegistered())
        buildSearchCondition(searchText, favoritesOnly, stream, packs, types, instruments, search, false);
    const std::string orderBy = appendOrderBy(sortColumn1, sortDescending1, sortColumn2, sortDescending2);

    // Copied before the four conditions are appended, so that each facet can add all of them but
    // its own.
    SqlCondition instrumentsFacet = stream;
    SqlCondition typesFacet = stream;
    SqlCondition packsFacet = stream;
    for (const SqlCondition* condition : {&packs, &types, &instruments, &search})
        appendWhereOrAnd(stream, *condition);

    mModel.clearResults();
    // Demands all the selected characteristics at once: with 2 selected, a preset must come out of
    // the joins in exactly 2 rows. It is appended after the conditions because GROUP BY has to
    // follow WHERE, and after the facet copies, which therefore do not carry it.
    if (mCharacteristicsFilter != nullptr && mCharacteristicsFilter->GetNumSelected() > 0)
        stream += " GROUP BY pi.key_id  HAVING COUNT(pi.key_id) = " +
                  std::to_string(mCharacteristicsFilter->GetNumSelected()) + " ";

    Database& database = mModel.getDatabase();
    database.execute(kResultSelect + kResultJoins + stream.text + orderBy, stream.values, readResultRow,
                     &mModel.getResultRows());

    // Must only be called with a registered grid, since grid is used without a test. The alias
    // names the table from which the grid takes its names.
    const auto facet = [&](SmartFilledComponent* grid, const SqlCondition& conditions, const char* alias) {
        const SqlCondition query = grid->GetFacetQuery(WithJoins(conditions), alias);
        std::vector<std::string> names;
        database.execute(query.text, query.values, firstColumnListCallback, &names);
        return names;
    };

    std::vector<std::string> instrumentNames;
    if (mInstrumentsFilter != nullptr)
    {
        // The instrument condition is left out, so choosing one instrument does not make the
        // others look unmatched. The types and packs below work in the same way.
        for (const SqlCondition* condition : {&packs, &types, &search})
            appendWhereOrAnd(instrumentsFacet, *condition);
        instrumentNames = facet(mInstrumentsFilter, instrumentsFacet, "i");
    }
    if (mCharacteristicsFilter != nullptr && mTypesFilter != nullptr && mFactoryPacksFilter != nullptr &&
        mUserPacksFilter != nullptr)
    {
        for (const SqlCondition* condition : {&packs, &instruments, &search})
            appendWhereOrAnd(typesFacet, *condition);
        const auto typeNames = facet(mTypesFilter, typesFacet, "t");
        for (const SqlCondition* condition : {&types, &instruments, &search})
            appendWhereOrAnd(packsFacet, *condition);
        const auto factoryNames = facet(mFactoryPacksFilter, packsFacet, "p");
        const auto userNames = facet(mUserPacksFilter, packsFacet, "p");
        // Uses the full stream, unlike the other facets, because characteristics are combined with
        // AND: only those that occur together with the ones already chosen still match.
        const auto characteristicNames = facet(mCharacteristicsFilter, stream, "c");

        // Hidden grids keep their old matching names, although their queries have been run.
        if (IsShown(mFactoryPacksFilter))
            mFactoryPacksFilter->SetMatchingNames(factoryNames);
        if (IsShown(mUserPacksFilter))
            mUserPacksFilter->SetMatchingNames(userNames);
        if (IsShown(mTypesFilter))
            mTypesFilter->SetMatchingNames(typeNames);
        if (IsShown(mInstrumentsFilter))
            mInstrumentsFilter->SetMatchingNames(instrumentNames);
        if (IsShown(mCharacteristicsFilter))
            mCharacteristicsFilter->SetMatchingNames(characteristicNames);
    }
}

// Joins all the conditions into one, without select or sort order; refresh() uses it as the base
// of its facet queries.
SqlCondition PresetBrowserController::buildResultQuery(const std::string& searchText, bool favoritesOnly,
                                                       bool ignoreFilters)
{
    SqlCondition stream;
    SqlCondition packs;
    SqlCondition types;
    SqlCondition instruments;
    SqlCondition search;
    buildSearchCondition(searchText, favoritesOnly, stream, packs, types, instruments, search, ignoreFilters);
    for (const SqlCondition* condition : {&packs, &types, &instruments, &search})
        appendWhereOrAnd(stream, *condition);
    return WithJoins(stream);
}

// Loads the names for a grid, fits its height to its rows and shows them. A null grid is ignored.
void PresetBrowserController::fillFilterComponent(SmartFilledComponent* grid, const SqlCondition& query)
{
    if (grid == nullptr)
        return;
    std::vector<std::string> names;
    mModel.getDatabase().execute(query.text, query.values, textListCallback, &names);

    const auto& data = grid->GetData();
    // Raised just around setBounds(), so that a resize callback triggered by it runs while the
    // flag is set.
    grid->mLayoutGuard = true;
    const int rows = data.elemByRow > 0 ? grid->GetNumRowsFixed(data.elemByRow) : grid->GetNumRowsFlow();
    // Padding lies above, between and below the rows: 3 rows of height 20 with padding 4 take 3 *
    // 24 + 4 = 76, and a scale of 1.5 makes that 114. Without rows, a strip of padding + 1
    // remains.
    const int height = rows > 0 ? rows * (data.itemHeight + data.padding) + data.padding : data.padding + 1;
    grid->setBounds(grid->getX(), grid->getY(), grid->getWidth(),
                    static_cast<int>(static_cast<float>(height) * data.scale));
    grid->mLayoutGuard = false;
    grid->ShowItems(names, false, false);
}

// Refills the grids with each name available for the model's instruments, then repeats the
// playlist or filter that was last shown. The base query ignores the grids, as otherwise a
// selection would remove the other names from its own grid.
void PresetBrowserController::refresh()
{
    if (!AllGridsRegistered() || mPlaylistsFilter == nullptr)
        return;
    const SqlCondition base = buildResultQuery("", false, true);
    fillFilterComponent(mFactoryPacksFilter, mFactoryPacksFilter->GetFacetQuery(base, "p"));
    fillFilterComponent(mUserPacksFilter, mUserPacksFilter->GetFacetQuery(base, "p"));
    fillFilterComponent(mTypesFilter, mTypesFilter->GetFacetQuery(base, "t"));
    fillFilterComponent(mCharacteristicsFilter, mCharacteristicsFilter->GetFacetQuery(base, "c"));
    fillFilterComponent(mPlaylistsFilter, mPlaylistsFilter->GetFacetQuery(base, "Playlists"));
    fillFilterComponent(mInstrumentsFilter, mInstrumentsFilter->GetFacetQuery(base, "i"));
    if (mPlaylistView)
        filterPlaylist(mPlaylistIndex);
    else
        repeatLastFilter();
}

// The outer joins keep a playlist entry whose preset is not found as a row of its own, so the rows
// after it keep their places. Only whole numbers are put into the statement text. The index is
// stored so that refresh() can load the same playlist again.
void PresetBrowserController::filterPlaylist(int playlistIndex)
{
    mPlaylistIndex = playlistIndex;
    mModel.clearResults();
    mModel.getDatabase().execute(
        kPlaylistSelect +
            " FROM Preset_Playlists ppl LEFT OUTER JOIN Preset_id pi ON pi.key_id = ppl.preset_key LEFT OUTER JOIN "
            "Types t ON t.key_id = pi.type LEFT OUTER JOIN Instruments i ON i.key_id = pi.instrument_key LEFT OUTER "
            "JOIN Packs p ON p.key_id = pi.pack LEFT OUTER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
            "INNER JOIN Playlists pl ON pl.key_id = ppl.playlist_key WHERE pl.idx = " +
            std::to_string(playlistIndex) + " and pl.instrument_id = " + std::to_string(GetCurrentInstrumentIndex()) +
            " ORDER BY ppl.idx ASC",
        readResultRow, &mModel.getResultRows());
    if (mPlaylistsFilter != nullptr)
        mPlaylistsFilter->SetSelectedPlaylist(playlistIndex);
    if (mPresetBrowser != nullptr)
        mPresetBrowser->UpdateResults(false);
}

// Passes the stored arguments back in, so it filters with whatever the grids have selected now.
void PresetBrowserController::repeatLastFilter()
{
    filterPresetList(mSearchText, mFavoritesOnly, mSortColumn1, mSortDescending1, mSortColumn2, mSortDescending2);
}

void PresetBrowserController::clearFiltersAndFilter(const std::string& searchText, bool favoritesOnly,
                                                    int sortColumn1, bool sortDescending1, int sortColumn2,
                                                    bool sortDescending2)
{
    // The casts give the list elements one common pointer type, without which the braced list does
    // not compile.
    for (SmartFilledComponent* grid :
         {mFactoryPacksFilter, mUserPacksFilter, mTypesFilter, static_cast<SmartFilledComponent*>(mCharacteristicsFilter),
          static_cast<SmartFilledComponent*>(mPlaylistsFilter), mInstrumentsFilter})
        if (grid != nullptr)
            grid->ClearSelection();
    filterPresetList(searchText, favoritesOnly, sortColumn1, sortDescending1, sortColumn2, sortDescending2);
}

// The setters throw on a null pointer before they store anything, so an earlier registration
// survives a failed call.
void PresetBrowserController::setPresetBrowser(PresetBrowser* browser)
{
    if (browser == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    mPresetBrowser = browser;
}

void PresetBrowserController::setPackFilters(SmartFilledComponent* factoryPacks, SmartFilledComponent* userPacks)
{
    // Both are tested before either is stored, so the two grids are replaced together or not at
    // all.
    if (factoryPacks == nullptr || userPacks == nullptr)
        throw std::runtime_error("Failed to load mandatory banks filters");
    mFactoryPacksFilter = factoryPacks;
    mUserPacksFilter = userPacks;
}

void PresetBrowserController::setTypesFilter(SmartFilledComponent* types)
{
    if (types == nullptr)
        throw std::runtime_error("Failed to load mandatory types filters");
    mTypesFilter = types;
}

void PresetBrowserController::setCharacteristicsFilter(FilterCharacteristicsHolder* characteristics)
{
    if (characteristics == nullptr)
        throw std::runtime_error("Failed to load mandatory characteristcs filter");
    mCharacteristicsFilter = characteristics;
}

void PresetBrowserController::setPlaylistFilter(PlaylistComponent* playlists)
{
    if (playlists == nullptr)
        throw std::runtime_error("Failed to load mandatory playlists filter");
    mPlaylistsFilter = playlists;
    // Limits playlist names to the characters in valid_chars and to 21 of them.
    playlists->SetInputRestriction(valid_chars, kPlaylistNameLength);
}

// The label is optional, the grid is not.
void PresetBrowserController::setInstrumentFilter(SmartFilledComponent* instruments, SmartComponent* label)
{
    if (instruments == nullptr)
        throw std::runtime_error("Failed to load mandatory instrument filter");
    mInstrumentsFilter = instruments;
    // With exactly one instrument there is nothing to choose, so grid and label are hidden. An
    // empty key list leaves them visible.
    const bool visible = mModel.getInstrumentKeys().size() != 1;
    instruments->setVisible(visible);
    if (!mModel.mMultiInstrumentName.empty())
        instruments->ReplaceItemName(mModel.mMultiInstrumentName, GetMultiTypeName());
    if (label != nullptr)
        label->setVisible(visible);
}

void PresetBrowserController::setPlaylistView(bool on)
{
    mPlaylistView = on;
    UpdateRegisteredPanel();
}

// Detaching drops the registered pointers, so the grids have to be registered again before
// refresh() works.
void PresetBrowserController::setBrowserAttached(bool attached)
{
    mBrowserAttached = attached;
    if (!attached)
        clearRegistrations();
}

// Makes room for the present presets and a few more before loading, so the rows need not be moved
// while they are read. The load replaces the remembered filter with no search text, no favorites
// and names in ascending order.
void PresetBrowserController::ReserveResultRows()
{
    const std::size_t wanted = static_cast<std::size_t>(getPresetCount()) + 5;
    auto& rows = mModel.getResultRows();
    if (rows.capacity() < wanted)
        rows.reserve(wanted);
    filterPresetList("", false, 1, false, 0, false);
}

// Only forgets the pointers and deletes nothing. AllGridsRegistered() is false from here on until
// the setters have been called again.
void PresetBrowserController::clearRegistrations()
{
    mPresetBrowser = nullptr;
    mFactoryPacksFilter = nullptr;
    mUserPacksFilter = nullptr;
    mTypesFilter = nullptr;
    mCharacteristicsFilter = nullptr;
    mInstrumentsFilter = nullptr;
}
} // namespace Brivant::JuceBrivantLib
