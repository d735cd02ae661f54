// The browser's lists on a generated catalogue, each form of filter, search and sort compared
// with the plain SQL of the catalogue's queries run on a copy of the file without its indexes
// (the catalogue as it was before they existed).
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "presets_testsupport/CatalogueReference.h"
#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "RegisteredGrids.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::RegisteredGrids;
namespace Reference = Brivant::Testing::CatalogueReference;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;

namespace
{
using Data = SmartFilledComponent::SFilledComponentData;

// Called by the database once for each result row, with the column values as texts. The context
// must be the std::vector<Reference::Row> that RunnerOf passes, as the static_cast can't check it.
int RowsCallback(void* context, int count, char** values, char**)
{
    Reference::Row row;
    // A NULL column becomes an empty text, since a std::string can't be made from a null pointer.
    // The reference rows therefore don't tell NULL from ''.
    for (int column = 0; column < count; ++column)
        row.emplace_back(values[column] != nullptr ? values[column] : "");
    static_cast<std::vector<Reference::Row>*>(context)->push_back(std::move(row));
    // Zero lets the statement go on to its next row; by SQLite's convention any other value stops
    // it.
    return 0;
}

/** A result row as the controller keeps it, from the 15 columns of the result statement. */
std::string Describe(const Reference::Row& row)
{
    // The numbers as their texts read: the decimal integer they start with.
    const auto number = [&](int column) { return ReadDecimalInteger(row[static_cast<std::size_t>(column)].c_str()); };
    // The fields stand in the order of the other Describe, not in column order: 4 is the key, 5
    // the file path and 6 the sound designer. Each number is narrowed to the type the controller
    // keeps. The flags count as set for the exact text "1", so a favourite stored as 1.5 or '1x'
    // reads as not set, while a mode of 2.5 reads as 2.
    return std::to_string(static_cast<std::int32_t>(number(4))) + "|" + row[1] + "|" + row[2] + "|" + row[3] + "|" +
           row[6] + "|" + row[5] + "|" + std::to_string(static_cast<InstrumentIndex>(number(11))) + "|" +
           (row[12] == "1" ? "fav" : "") + "|" + (row[13] == "1" ? "factory" : "") + "|" +
           std::to_string(static_cast<int>(static_cast<PresetMode>(number(14))));
}

// The counterpart of the text above for the controller's own rows. Both must keep the same fields,
// order and separators, or every comparison of the two lists fails.
std::string Describe(const PresetResultRow& row)
{
    const PresetDataId& id = row.preset;
    return std::to_string(row.key) + "|" + id.name + "|" + id.type + "|" + id.bank + "|" + id.soundDesigner + "|" +
           row.filePath + "|" + std::to_string(id.instrument) + "|" + (id.favorite ? "fav" : "") + "|" +
           (id.factory ? "factory" : "") + "|" + std::to_string(static_cast<int>(id.mode));
}

/** 600 generated presets over the instruments 2 and 3 (and 4, not served), the six grids registered and shown. */
class QueryForms : public ::testing::Test
{
protected:
    // Fills the catalogue first and registers the grids afterwards, so the refresh at the end is
    // the first that lists the presets in them.
    QueryForms()
    {
        mPresets = Reference::Generate(600, 99);
        Database& database = mController.getModel().getDatabase();
        // One transaction holds all 600 writes, and the commit has to come before a test calls
        // Before(), as SQLite refuses a VACUUM inside an open transaction.
        Transaction transaction(database);
        for (const PresetDataId& id : mPresets)
            mController.addOrUpdatePreset(id, (mTemp.Path() / (id.name + ".preset")).string(), 7, false);
        transaction.commit();

        mController.setPackFilters(&mGrids.factory, &mGrids.user);
        mController.setTypesFilter(&mGrids.types);
        mController.setCharacteristicsFilter(&mGrids.characteristics);
        mController.setPlaylistFilter(&mGrids.playlists);
        mController.setInstrumentFilter(&mGrids.instruments, nullptr);
        // The controller doesn't mark a hidden grid, so without this the comparison of matching
        // names would read stale marks.
        for (SmartFilledComponent* grid : Grids())
            grid->setVisible(true);
        // Gives the playlists grid one entry, which the test of the grid lists compares with the
        // reference.
        mController.savePlaylist("Live", 0, false);
        mController.refresh();
    }

    // The five grids that a BrowserState holds a selection for, and whose matching names are
    // compared.
    std::vector<SmartFilledComponent*> Grids()
    {
        return {&mGrids.factory, &mGrids.user, &mGrids.types, &mGrids.characteristics, &mGrids.instruments};
    }

    /** The catalogue as it is now, copied, without the indexes: the reference answers on it. */
    std::unique_ptr<Database> Before()
    {
        // The counter gives each copy a file of its own, before-1.db, before-2.db and so on,
        // because VACUUM INTO fails on a file that already has content.
        const std::string copy = (mTemp.Path() / ("before-" + std::to_string(++mCopies) + ".db")).string();
        // The copy is a snapshot: what is written to the catalogue later isn't in it. A test that
        // changes data must make its changes first, or call Before() again.
        mController.getModel().getDatabase().execute("VACUUM INTO ?", {copy});
        auto database = std::make_unique<Database>(copy, 1000);
        std::vector<std::string> indexes;
        // The names are gathered before anything is dropped, as SQLite won't drop an index while a
        // SELECT is still running on the connection. The sqlite_autoindex ones belong to UNIQUE
        // and PRIMARY KEY constraints and can't be dropped.
        database->execute("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%'",
                          textListCallback, &indexes);
        // With no index to drop, the copy would be the same as the catalogue and the comparison
        // would say nothing about the indexes.
        EXPECT_FALSE(indexes.empty());
        for (const std::string& index : indexes)
            database->execute("DROP INDEX `" + index + "`");
        return database;
    }

    // Wraps a connection as the function through which Reference::Queries runs its statements. The
    // database is captured by reference, so it must outlive the runner and the Queries built on
    // it. A failing statement fails the test with its SQL and returns the rows read so far.
    static Reference::Runner RunnerOf(Database& database)
    {
        return [&database](const std::string& sql, const SqlValues& values) {
            std::vector<Reference::Row> rows;
            EXPECT_EQ(database.execute(sql, values, RowsCallback, &rows), 0) << sql;
            return rows;
        };
    }

    // Sets all five selections, the empty ones too, so that a form doesn't inherit what the form
    // before it had chosen.
    void Select(const Reference::BrowserState& state)
    {
        mGrids.factory.SetSelectedNames(state.factoryPacks);
        mGrids.user.SetSelectedNames(state.userPacks);
        mGrids.types.SetSelectedNames(state.types);
        mGrids.characteristics.SetSelectedNames(state.characteristics);
        mGrids.instruments.SetSelectedNames(state.instruments);
    }

    /** Runs the state's list and compares the rows, in order, and every grid's matching names. */
    void ExpectSameAnswer(const Reference::BrowserState& state, Database& before, const std::string& what)
    {
        // The selections aren't arguments of filterPresetList; the controller takes them from the
        // grids, so they must be set before the call.
        Select(state);
        mController.filterPresetList(state.search, state.favoritesOnly, state.sort1, state.descending1, state.sort2,
                                     state.descending2);
        // The forms leave the instrument keys empty, as those are known to the model alone. They
        // are filled in on a copy, so the form itself stays as written and can be run again.
        Reference::BrowserState reference = state;
        reference.instrumentKeys = mController.getModel().getInstrumentKeys();
        Reference::Queries queries(RunnerOf(before));
        const Reference::FilterAnswer answer = queries.Filter(reference);

        std::vector<std::string> expected;
        for (const Reference::Row& row : answer.rows)
            expected.push_back(Describe(row));
        std::vector<std::string> actual;
        for (const PresetResultRow& row : mController.getResultRows())
            actual.push_back(Describe(row));
        // Vectors compare element by element, so a row in another place is a failure just like a
        // missing one.
        EXPECT_EQ(actual, expected) << what;

        // Pairs each grid with the reference's names for it, so that one loop checks all five.
        const std::pair<SmartFilledComponent*, const std::vector<std::string>*> facets[] = {
            {&mGrids.factory, &answer.factoryPacks}, {&mGrids.user, &answer.userPacks},         {&mGrids.types, &answer.types},
            {&mGrids.characteristics, &answer.characteristics}, {&mGrids.instruments, &answer.instruments}};
        for (const auto& [grid, names] : facets)
        {
            const std::set<std::string> matching(names->begin(), names->end());
            // Goes through every name of the grid's table and not just the expected ones, so a
            // name marked without reason is found as well as one left unmarked.
            for (const std::string& name : AllNames(before, grid->GetTable()))
                EXPECT_EQ(grid->IsMatching(name), matching.count(name) == 1)
                    << what << ": " << grid->GetTable() << " " << name;
        }
    }

    // The table name is joined into the text because SQL can't bind identifiers. DISTINCT is
    // needed since a factory pack and a user pack may share a name, and each name is to be checked
    // once.
    static std::vector<std::string> AllNames(Database& database, const std::string& table)
    {
        std::vector<std::string> names;
        database.execute("SELECT DISTINCT name FROM " + table, textListCallback, &names);
        return names;
    }

    // The order of these members matters: the controller's path comes from the folder, and the
    // grids take the controller. Destruction runs the other way, so the controller is gone before
    // its folder is.
    TempFolder mTemp;
    PresetBrowserController mController{(mTemp.Path() / "presets.db").string(),
                                        {GetInstrumentName(2), GetInstrumentName(3)}, "", false, false};
    RegisteredGrids mGrids{mController};
    // The presets as generated; tests copy the first one as a pattern for presets they add.
    std::vector<PresetDataId> mPresets;
    int mCopies = 0;
};

// One state of the browser to be compared, with the text that names it in failure messages.
struct Form
{
    const char* what;
    Reference::BrowserState state;
};

// Builds a state from its positions, so a form that sets a late argument must spell out those
// before it. The defaults choose nothing and sort by name, then type. Sort columns are 1 name, 2
// type, 3 sound designer, 4 favourite, 5 instrument and 6 pack; 0 means no column.
Reference::BrowserState State(std::set<std::string> types = {}, std::set<std::string> factory = {},
                              std::set<std::string> user = {}, std::set<std::string> characteristics = {},
                              std::set<std::string> instruments = {}, std::string search = "",
                              bool favorites = false, int sort1 = 1, bool descending1 = false, int sort2 = 2,
                              bool descending2 = false)
{
    Reference::BrowserState state;
    state.types = std::move(types);
    state.factoryPacks = std::move(factory);
    state.userPacks = std::move(user);
    state.characteristics = std::move(characteristics);
    state.instruments = std::move(instruments);
    state.search = std::move(search);
    state.favoritesOnly = favorites;
    state.sort1 = sort1;
    state.descending1 = descending1;
    state.sort2 = sort2;
    state.descending2 = descending2;
    return state;
}

// The states that the tests run through. They cover each grid alone and combined, and each sort
// column in first place. As an example, 4, true, 1, false puts favourites first and orders by name
// within them. The searches with an apostrophe, an underscore or a percent sign hold characters
// that have a meaning in SQL texts or LIKE patterns.
std::vector<Form> Forms()
{
    // The second of the two served instruments, so choosing it must narrow the list.
    const std::string second = GetInstrumentName(3);
    return {
        {"nothing chosen", State()},
        {"nothing chosen, name only", State({}, {}, {}, {}, {}, "", false, 1, false, 0)},
        {"nothing chosen, name descending, type", State({}, {}, {}, {}, {}, "", false, 1, true, 2, true)},
        {"one type", State({"Pad"})},
        {"two types", State({"Pad", "Lead"})},
        {"a factory pack", State({}, {"Pack 0"})},
        {"factory and user packs", State({}, {"Pack 0", "Pack 4"}, {"Pack 2", "Pack 3"})},
        {"a user pack of a factory name", State({}, {}, {"Pack 0"})},
        {"one characteristic", State({}, {}, {}, {"Dark"})},
        {"two characteristics", State({}, {}, {}, {"Dark", "Soft"})},
        {"two characteristics and a type", State({"Bass"}, {}, {}, {"Dark", "Soft"})},
        {"an instrument", State({}, {}, {}, {}, {second})},
        {"a search", State({}, {}, {}, {}, {}, "bass")},
        {"a search with an apostrophe", State({}, {}, {}, {}, {}, "mike's")},
        {"a search with wildcards", State({}, {}, {}, {}, {}, "0_")},
        {"a search with a percent sign", State({}, {}, {}, {}, {}, "100%")},
        {"favourites", State({}, {}, {}, {}, {}, "", true)},
        {"favourites with a characteristic", State({}, {}, {}, {"Dark"}, {}, "", true)},
        {"everything at once", State({"Pad", "Bass"}, {"Pack 0", "Pack 6"}, {"Pack 1"}, {"Soft"}, {second}, "e", true)},
        {"sorted by type, then name", State({}, {}, {}, {}, {}, "", false, 2, false, 1, true)},
        {"sorted by designer", State({"Lead"}, {}, {}, {}, {}, "", false, 3, false, 1, false)},
        {"sorted by favourite", State({}, {}, {}, {}, {}, "o", false, 4, true, 1, false)},
        {"sorted by instrument", State({}, {}, {}, {}, {}, "", false, 5, false, 1, false)},
        {"sorted by bank", State({}, {}, {}, {"Acid"}, {}, "", false, 6, true, 1, false)},
        {"no sort", State({"Pad"}, {}, {}, {}, {}, "", false, 0, false, 3, false)},
        {"nothing matches", State({}, {}, {}, {}, {}, "no such preset")},
    };
}
} // namespace

TEST_F(QueryForms, EachFormAnswersAsThePlainStatementsDo)
{
    // One copy serves both rounds, because nothing writes to the catalogue between them.
    auto before = Before();
    for (const Form& form : Forms())
        ExpectSameAnswer(form.state, *before, form.what);
    // Every form again, after each other in another order: kept answers must not leak between forms.
    const std::vector<Form> forms = Forms();
    // Backwards, each form follows a different one than before. The first form of this round is
    // also the one the first round ended with, so it is asked twice in a row.
    for (auto form = forms.rbegin(); form != forms.rend(); ++form)
        ExpectSameAnswer(form->state, *before, std::string(form->what) + " (again)");
}

TEST_F(QueryForms, ColumnsOfOddTypesReadAsTheirTexts)
{
    // Numbers stored as reals or as texts that are no numbers: the rows read them as SQLite's texts do.
    Database& database = mController.getModel().getDatabase();
    // The remainders overlap on purpose of coverage: key 35 gets the favourite 1.5 and the mode
    // 2.5, key 15 the favourite '1x' with that mode, and key 7 the favourite 1.5 with a NULL mode.
    // Keys outside the chosen remainders keep their generated values.
    for (const char* sql :
         {"UPDATE Preset_Id SET favorite = 1.5 WHERE key_id % 7 = 0", "UPDATE Preset_Id SET favorite = '1x' WHERE key_id % 7 = 1",
          "UPDATE Preset_Id SET mode = 2.5 WHERE key_id % 5 = 0", "UPDATE Preset_Id SET mode = ' 3 ' WHERE key_id % 5 = 1",
          "UPDATE Preset_Id SET mode = NULL WHERE key_id % 5 = 2", "UPDATE Packs SET factory = 1.0e0 WHERE key_id % 3 = 0",
          "UPDATE Packs SET factory = 'yes' WHERE key_id % 3 = 1"})
        ASSERT_EQ(database.execute(sql), 0) << sql;
    // Taken after the updates, so that the reference reads the same odd values.
    auto before = Before();
    for (const Form& form : Forms())
        ExpectSameAnswer(form.state, *before, form.what);
}

TEST_F(QueryForms, GridListsAreThoseOfThePlainStatements)
{
    // Characteristics linked only to a preset of an instrument not served, to no preset, and to a
    // preset whose type is gone: none is listed.
    Database& database = mController.getModel().getDatabase();
    // The order of the statements matters. 'Gone' must exist to have a key, is then given to the
    // lowest preset of instrument 2, and is deleted last, which leaves that preset pointing at no
    // type. MIN picks the same preset in both statements. The key 999999 lies far above the 600
    // presets, so it belongs to none.
    for (const char* sql :
         {"INSERT INTO Characteristics (name) VALUES ('Elsewhere'), ('Unlinked'), ('Dangling'), ('Untyped')",
          "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) SELECT pi.key_id, c.key_id FROM "
          "Preset_Id pi, Characteristics c WHERE pi.instrument_key = 4 AND c.name = 'Elsewhere'",
          "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) SELECT 999999, key_id FROM "
          "Characteristics WHERE name = 'Dangling'",
          "INSERT INTO Types (name) VALUES ('Gone')",
          "UPDATE Preset_Id SET type = (SELECT key_id FROM Types WHERE name = 'Gone') WHERE key_id = (SELECT MIN(key_id) "
          "FROM Preset_Id WHERE instrument_key = 2)",
          "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) SELECT (SELECT MIN(key_id) FROM Preset_Id "
          "WHERE instrument_key = 2), key_id FROM Characteristics WHERE name = 'Untyped'",
          "DELETE FROM Types WHERE name = 'Gone'"})
        ASSERT_EQ(database.execute(sql), 0) << sql;
    auto before = Before();
    // Each grid goes with a pointer to the member of the answer that lists its names, read below
    // as answer.*names.
    const std::pair<SmartFilledComponent*, std::vector<std::string> Reference::RefreshAnswer::*> grids[] = {
        {&mGrids.factory, &Reference::RefreshAnswer::factoryPacks},
        {&mGrids.user, &Reference::RefreshAnswer::userPacks},
        {&mGrids.types, &Reference::RefreshAnswer::types},
        {&mGrids.characteristics, &Reference::RefreshAnswer::characteristics},
        {&mGrids.instruments, &Reference::RefreshAnswer::instruments},
    };
    Reference::BrowserState state;
    state.instrumentKeys = mController.getModel().getInstrumentKeys();
    Reference::Queries queries(RunnerOf(*before));
    // Asked once, before the loop: the lists must not depend on the search that was run last.
    const Reference::RefreshAnswer answer = queries.Refresh(state, GetCurrentInstrumentIndex());
    // Once from the statements (a search is stored), once from the result of the list that follows.
    for (const char* search : {"a", ""})
    {
        mController.filterPresetList(search, false, 1, false, 2, false);
        mController.refresh();
        for (const auto& [grid, names] : grids)
            EXPECT_EQ(grid->GetItemNames(), answer.*names) << grid->GetTable() << " after a search for '" << search << "'";
        // The items read "n - name", then the add item.
        std::vector<std::string> playlists = mGrids.playlists.GetItemNames();
        // Drops the add item, which the reference doesn't have. The loop below then cuts the
        // number off each label: in "1 - Live" the separator is found at 1, so 4 characters go and
        // "Live" is left.
        playlists.pop_back();
        for (std::string& label : playlists)
            label.erase(0, label.find(" - ") + 3);
        EXPECT_EQ(playlists, answer.playlists);
    }
}

TEST_F(QueryForms, ASecondSortColumnAfterTheNameReusesTheRowsOnlyWhenNamesOrderThem)
{
    // Runs a state and returns how many result statements it sent to the database, counted in the
    // log. The text counted is the beginning of the result statement; the grids' own statements
    // select names and aren't counted.
    const auto resultStatements = [this](const Reference::BrowserState& state) {
        LogCapture log({"database"});
        Select(state);
        mController.filterPresetList(state.search, state.favoritesOnly, state.sort1, state.descending1, state.sort2,
                                     state.descending2);
        return log.Count("[execute] SELECT DISTINCT(pi.key_id)");
    };
    auto before = Before();
    const auto nameOnly = State({}, {}, {}, {}, {}, "", false, 1, false, 0);
    const auto nameThenType = State({}, {}, {}, {}, {}, "", false, 1, false, 2);
    // Must run before the next line: it leaves the rows that the second sort may reuse.
    EXPECT_EQ(resultStatements(nameOnly), 1);
    EXPECT_EQ(resultStatements(nameThenType), 0) << "the names order every row";
    ExpectSameAnswer(nameThenType, *before, "name, then type");

    // Two presets whose names differ only in case: the second column decides their order.
    for (const char* name : {"Twin", "twin"})
    {
        PresetDataId id = mPresets.front();
        id.name = name;
        // "Twin" gets Zeta and "twin" gets Alpha. In lower case the names tie, so sorting by type
        // descending must put "Twin" first.
        id.type = name[0] == 'T' ? "Zeta" : "Alpha";
        mController.addOrUpdatePreset(id, (mTemp.Path() / (std::string(name) + "-case.preset")).string(), 7, true);
    }
    // The earlier copy doesn't hold the two new presets, so the reference needs a fresh one.
    before = Before();
    EXPECT_EQ(resultStatements(State({}, {}, {}, {}, {}, "twin", false, 1, false, 0)), 1);
    const auto tiesThenType = State({}, {}, {}, {}, {}, "twin", false, 1, false, 2, true);
    EXPECT_EQ(resultStatements(tiesThenType), 1) << "tied names: the statement runs";
    ExpectSameAnswer(tiesThenType, *before, "ties, then type");
    // Guards the case itself: with fewer than two rows there would be no tie to decide.
    EXPECT_EQ(mController.getResultRows().size(), 2u);
}

TEST_F(QueryForms, KeptAnswersFollowEveryChangeOfTheCatalogue)
{
    // Reads the rows anew at each call, so it can be used after every filter run.
    const auto names = [this] {
        std::vector<std::string> result;
        for (const PresetResultRow& row : mController.getResultRows())
            result.push_back(row.preset.name);
        return result;
    };
    // Asks while nothing matches, so that an empty answer and an unset mark are there to be
    // wrongly kept.
    mController.filterPresetList("Fresh", false, 1, false, 2, false);
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(mGrids.types.IsMatching("Fresh"));
    const std::uint32_t count = mController.getPresetCount();

    // Written through the controller's own connection...
    PresetDataId id = mPresets.front();
    // Both the name and the type are new, so the list has to gain a row and the types grid a mark.
    id.name = "Fresh One";
    id.type = "Fresh";
    mController.addOrUpdatePreset(id, (mTemp.Path() / "fresh-1.preset").string(), 7, true);
    EXPECT_EQ(mController.getPresetCount(), count + 1) << "the count asked before the write is not kept";
    mController.filterPresetList("Fresh", false, 1, false, 2, false);
    EXPECT_EQ(names(), std::vector<std::string>{"Fresh One"});
    EXPECT_TRUE(mGrids.types.IsMatching("Fresh"));

    // ...and by another program, through a connection of its own.
    {
        // The controller gets no call for this write and can learn of it just from the database.
        // The block closes the connection before the list is asked for again.
        Database other(mController.GetDatabasePath(), 1000);
        EXPECT_EQ(other.execute("UPDATE Preset_Id SET name = ? WHERE name = ?",
                                {std::string("Fresh Two"), std::string("Fresh One")}),
                  0);
    }
    // The arguments are those of the last run, so an answer kept from it would still say "Fresh
    // One".
    mController.filterPresetList("Fresh", false, 1, false, 2, false);
    EXPECT_EQ(names(), std::vector<std::string>{"Fresh Two"});

    // Rows changed by hand are not taken for the statement's answer.
    mController.getResultRows().clear();
    // Neither the arguments nor the catalogue have changed here; the emptied rows are the one sign
    // that the list must be filled again.
    mController.filterPresetList("Fresh", false, 1, false, 2, false);
    EXPECT_EQ(names(), std::vector<std::string>{"Fresh Two"});
}
