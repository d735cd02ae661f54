/*
 * Runs the preset browser's controller on a small handwritten catalogue in a temporary database
 * and checks its lists, filters, playlists, stepping and menus against literal expected values.
 * The fixture writes the presets through the controller, and a test registers the grids itself if
 * it needs them. From there a test selects names in the grids, runs the filter and reads the
 * result rows, in that order, because the controller takes the selections from the grids when it
 * filters. All objects of a fixture share one controller and its model, so the steps inside a test
 * build on each other.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "RegisteredGrids.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::RegisteredGrids;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;

namespace
{
// One line of the table below: the properties in which the presets differ. The sound designer is
// the same for all and is set in the loop.
struct Entry
{
    const char* name;
    const char* bank;
    bool factory;
    const char* type;
    InstrumentIndex instrument;
    std::vector<std::string> characteristics;
    bool favorite;
};

using Data = SmartFilledComponent::SFilledComponentData;

/** A catalogue of six presets over two instruments with the six filter grids registered. */
class Queries : public ::testing::Test
{
protected:
    // Writes the presets but registers no grid, so tests can also see how the controller behaves
    // without them.
    Queries()
    {
        // Each entry has a purpose. "Core" is both a factory and a user pack, so the two must be
        // told apart. "Delta's" and "echo_1" hold characters that matter in SQL, and the capitals
        // show whether sorting ignores case. "foxtrot" has instrument 7, which the controller
        // doesn't serve, and is alone in using "Keys" and "Other".
        const Entry entries[] = {
            {"alpha", "Core", true, "Bass", 2, {"Dark", "Soft"}, false},
            {"Bravo", "Core", true, "Lead", 2, {"Dark"}, true},
            {"charlie", "Mine", false, "Bass", 5, {"Soft"}, false},
            {"Delta's", "Mine", false, "Pad", 5, {}, true},
            {"echo_1", "Core", false, "Pad", 2, {"Dark", "Soft"}, false},
            {"foxtrot", "Other", false, "Keys", 7, {}, false},
        };
        for (const Entry& entry : entries)
        {
            PresetDataId id;
            id.name = entry.name;
            id.bank = entry.bank;
            id.factory = entry.factory;
            id.type = entry.type;
            id.instrument = entry.instrument;
            id.soundDesigner = "Ann";
            id.characteristics = entry.characteristics;
            id.favorite = entry.favorite;
            // The path is the folder plus the bare name, and the playlist tests build the same
            // path to refer to a preset. The returned key is kept by name for tests that need it.
            mKeys[entry.name] = mController.addOrUpdatePreset(id, (mTemp.Path() / entry.name).string(), 1, true);
        }
    }

    // Hands all six grids to the controller. It must run before a test expects selections to act
    // on the list or names to be marked.
    void Register()
    {
        mController.setPackFilters(&mGrids.factory, &mGrids.user);
        mController.setTypesFilter(&mGrids.types);
        mController.setCharacteristicsFilter(&mGrids.characteristics);
        mController.setPlaylistFilter(&mGrids.playlists);
        mController.setInstrumentFilter(&mGrids.instruments, nullptr);
        // The controller leaves hidden grids unmarked, so these are shown. The instruments grid
        // isn't in the list, and a test below checks that it is visible all the same. The cast
        // gives the elements one pointer type, which the braced list needs.
        for (SmartFilledComponent* grid : {&mGrids.factory, &mGrids.user, &mGrids.types, static_cast<SmartFilledComponent*>(&mGrids.characteristics)})
            grid->setVisible(true);
    }

    // The names in row order, so comparing them checks the sorting too. An emptied playlist entry
    // gives an empty text.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const PresetResultRow& row : mController.getResultRows())
            names.push_back(row.preset.name);
        return names;
    }

    // Runs the list with the grids' present selections. The defaults sort by name ascending with
    // no second column, which is enough here since no two names are equal.
    void Filter(const std::string& search = "", bool favorites = false, int sort1 = 1, bool descending1 = false,
                int sort2 = 0, bool descending2 = false)
    {
        mController.filterPresetList(search, favorites, sort1, descending1, sort2, descending2);
    }

    // Declared before the controller, which opens its database in this folder, and so destroyed
    // after it.
    TempFolder mTemp;
    // Serves the instruments 2 and 5, which leaves out one of the six presets, "foxtrot".
    PresetBrowserController mController{(mTemp.Path() / "presets.db").string(),
                                        {GetInstrumentName(2), GetInstrumentName(5)}, "", false, false};
    RegisteredGrids mGrids{mController};
    std::map<std::string, int> mKeys;
};
} // namespace

TEST(ResultOrder, OrderByClause)
{
    // Without a first column there is no clause at all, even when a second is given, as with 0 and
    // 3. A second column that isn't known, such as 7, is dropped and the first stays. Texts are
    // compared in lower case, the favourite flag as it is stored.
    const struct
    {
        int column1;
        bool descending1;
        int column2;
        bool descending2;
        const char* clause;
    } cases[] = {
        {1, false, 2, true, " ORDER BY LOWER(pi.name) ASC , LOWER(t.name) DESC "},
        {4, true, 0, false, " ORDER BY pi.favorite DESC "},
        {0, false, 3, false, ""},
        {6, false, 7, true, " ORDER BY LOWER(p.name) ASC "},
        {5, false, 3, false, " ORDER BY LOWER(i.name) ASC , LOWER(sd.name) ASC "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetBrowserController::appendOrderBy(c.column1, c.descending1, c.column2, c.descending2), c.clause);

    // An empty condition adds nothing, the first real one opens with WHERE and later ones join
    // with AND. Values travel with their placeholders: one question mark has been added, so there
    // is one value.
    SqlCondition stream;
    appendWhereOrAnd(stream, SqlCondition{});
    EXPECT_EQ(stream.text, "");
    appendWhereOrAnd(stream, SqlCondition{"a = ?", {std::string("x")}});
    appendWhereOrAnd(stream, FixedCondition("b"));
    EXPECT_EQ(stream.text, " WHERE a = ? AND b");
    EXPECT_EQ(stream.values.size(), 1u);
}

TEST_F(Queries, WithoutGridsEveryPresetComesSortedByName)
{
    Filter();
    // In byte order "Bravo" and "Delta's" would come before "alpha". "foxtrot" is listed too: with
    // no grid registered the list isn't limited to the served instruments.
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Bravo", "charlie", "Delta's", "echo_1", "foxtrot"}));
    // Compared as exact text, so even a changed space fails here. This call does add the limit to
    // the instruments 2 and 5. The inner joins also mean that a preset whose type, pack,
    // instrument or designer row is gone isn't listed.
    EXPECT_EQ(mController.buildResultQuery("", false, true).text,
              "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER "
              "JOIN Packs p ON p.key_id = pi.pack INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
              " WHERE (pi.instrument_key IN (2,5))");
    // Row 1 is "Bravo" by the order checked above; its values all come from the entry table.
    const PresetResultRow& row = mController.getResultRows()[1];
    EXPECT_EQ(row.preset.bank, "Core");
    EXPECT_EQ(row.preset.type, "Lead");
    EXPECT_EQ(row.preset.instrument, 2u);
    EXPECT_TRUE(row.preset.favorite);
    EXPECT_TRUE(row.preset.factory);
    EXPECT_EQ(row.key, mKeys["Bravo"]);
    EXPECT_EQ(row.getFilePath(), (mTemp.Path() / "Bravo").string());
    // The count keeps to the served instruments, so it is one less than the six rows listed above.
    EXPECT_EQ(mController.getPresetCount(), 5u);
}

TEST_F(Queries, RegistrationRefusesMissingGrids)
{
    // Each call is wrapped in a function so that the loop can run it inside the try block. The
    // messages are compared letter by letter, so changing one in the controller means changing it
    // here.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { mController.setPresetBrowser(nullptr); }, "Failed to load preset browser"},
        {[&] { mController.setPackFilters(&mGrids.factory, nullptr); }, "Failed to load mandatory banks filters"},
        {[&] { mController.setTypesFilter(nullptr); }, "Failed to load mandatory types filters"},
        {[&] { mController.setCharacteristicsFilter(nullptr); }, "Failed to load mandatory characteristcs filter"},
        {[&] { mController.setPlaylistFilter(nullptr); }, "Failed to load mandatory playlists filter"},
        {[&] { mController.setInstrumentFilter(nullptr, nullptr); }, "Failed to load mandatory instrument filter"},
    };
    for (const auto& [call, message] : cases)
    {
        try
        {
            call();
            // Reached when the call doesn't throw. An exception of another type isn't caught here
            // and fails the test by itself.
            ADD_FAILURE() << message;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), message);
        }
    }
    // The refused calls before must not stand in the way of a proper registration.
    Register();
    EXPECT_TRUE(mGrids.instruments.isVisible());
    EXPECT_EQ(mGrids.playlists.mMaximumLength, 21);
    mController.setBrowserAttached(true);
    mController.setBrowserAttached(false);
    mController.refresh();  // the grids are forgotten, but the playlists one
    // Nothing has filled this grid so far, so it stays empty as long as the refresh doesn't reach
    // it.
    EXPECT_TRUE(mGrids.types.GetItemNames().empty());
}

TEST_F(Queries, RefreshFillsEveryGridFromTheInstrumentsPresets)
{
    Register();
    // Saved before the refresh, which is what brings it into the playlists grid.
    mController.savePlaylist("Live", 0, false);
    mController.refresh();
    // "Core" is in both pack lists: "alpha" and "Bravo" have the factory pack, "echo_1" the user
    // pack. "Other" and "Keys" are missing from the lists because just "foxtrot" has them.
    EXPECT_EQ(mGrids.factory.GetItemNames(), std::vector<std::string>{"Core"});
    EXPECT_EQ(mGrids.user.GetItemNames(), (std::vector<std::string>{"Core", "Mine"}));
    EXPECT_EQ(mGrids.types.GetItemNames(), (std::vector<std::string>{"Bass", "Lead", "Pad"}));
    EXPECT_EQ(mGrids.characteristics.GetItemNames(), (std::vector<std::string>{"Dark", "Soft"}));
    // The playlist saved at index 0 is shown with the number 1, and the item for adding one comes
    // last.
    EXPECT_EQ(mGrids.playlists.GetItemNames(), (std::vector<std::string>{"1 - Live", " + "}));
    EXPECT_EQ(mGrids.instruments.GetItemNames(), (std::vector<std::string>{GetInstrumentName(2), GetInstrumentName(5)}));
    // The refresh runs the result list as well, without a call of Filter. With the grids
    // registered, "foxtrot" is no longer in it.
    EXPECT_EQ(Names().size(), 5u);
}

TEST_F(Queries, FiltersSearchAndFacets)
{
    Register();
    // Types widen each other, and so do packs across both pack grids, while characteristics
    // narrow: "Dark" with "Soft" leaves "alpha" and "echo_1" and drops "Bravo" and "charlie",
    // which have just one of them. The other kinds of filter narrow each other. A chosen name that
    // the catalogue doesn't know gives no condition, so all five rows come.
    const struct
    {
        const char* what;
        std::set<std::string> types;
        std::set<std::string> factory;
        std::set<std::string> user;
        std::set<std::string> characteristics;
        std::set<std::string> instruments;
        std::string search;
        bool favorites;
        std::vector<std::string> names;
    } cases[] = {
        {"type", {"Bass"}, {}, {}, {}, {}, "", false, {"alpha", "charlie"}},
        {"two types", {"Bass", "Pad"}, {}, {}, {}, {}, "", false, {"alpha", "charlie", "Delta's", "echo_1"}},
        {"factory pack", {}, {"Core"}, {}, {}, {}, "", false, {"alpha", "Bravo"}},
        {"factory or user", {}, {"Core"}, {"Mine"}, {}, {}, "", false, {"alpha", "Bravo", "charlie", "Delta's"}},
        {"both characteristics", {}, {}, {}, {"Dark", "Soft"}, {}, "", false, {"alpha", "echo_1"}},
        {"characteristic and favourites", {}, {}, {}, {"Dark"}, {}, "", true, {"Bravo"}},
        {"instrument replaces the restriction", {}, {}, {}, {}, {GetInstrumentName(5)}, "", false, {"charlie", "Delta's"}},
        {"apostrophe", {}, {}, {}, {}, {}, "a's", false, {"Delta's"}},
        {"wildcard", {}, {}, {}, {}, {}, "o_", false, {"echo_1"}},
        {"case", {}, {}, {}, {}, {}, "BRA", false, {"Bravo"}},
        {"unknown name", {"Nothing"}, {}, {}, {}, {}, "", false, {"alpha", "Bravo", "charlie", "Delta's", "echo_1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case sets all five selections, so the cases don't depend on their order.
        mGrids.types.SetSelectedNames(c.types);
        mGrids.factory.SetSelectedNames(c.factory);
        mGrids.user.SetSelectedNames(c.user);
        mGrids.characteristics.SetSelectedNames(c.characteristics);
        mGrids.instruments.SetSelectedNames(c.instruments);
        Filter(c.search, c.favorites);
        EXPECT_EQ(Names(), c.names);
    }

    // A grid's facet leaves out its own selection: other types stay matching.
    mController.clearFiltersAndFilter("", false, 1, false, 0, false);
    // Clearing has to empty the grids' own selections too, otherwise the next filter would read
    // them again.
    EXPECT_TRUE(mGrids.types.GetSelectedNames().empty());
    mGrids.types.SetSelectedNames({"Bass"});
    Filter();
    for (const char* type : {"Bass", "Lead", "Pad"})
        EXPECT_TRUE(mGrids.types.IsMatching(type)) << type;
    // The "Bass" presets are "alpha" in the factory pack "Core" and "charlie" in the user pack
    // "Mine". The user pack "Core" holds just "echo_1", a "Pad", so it doesn't match.
    EXPECT_TRUE(mGrids.user.IsMatching("Mine"));
    EXPECT_FALSE(mGrids.user.IsMatching("Core"));
    EXPECT_TRUE(mGrids.characteristics.IsMatching("Soft"));

    // An invisible grid is not marked.
    mGrids.user.setVisible(false);
    // "Lead" leaves "Bravo" alone, which is in a factory pack. If the hidden user grid were marked
    // anew, "Mine" would stop matching; it keeps the mark of the run before.
    mGrids.types.SetSelectedNames({"Lead"});
    Filter();
    EXPECT_TRUE(mGrids.user.IsMatching("Mine"));
    EXPECT_FALSE(mGrids.factory.IsMatching("Mine"));

    // Favourites first, then by name.
    mController.clearFiltersAndFilter("", false, 4, true, 1, false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bravo", "Delta's", "alpha", "charlie", "echo_1"}));
    // Repeats the sort as well as the filter: with the default order "alpha" would be first.
    mController.repeatLastFilter();
    EXPECT_EQ(Names().front(), "Bravo");
}

TEST_F(Queries, TextsHoldingANulByteNeverReachTheCatalogue)
{
    Register();
    // The length is given because a string built from the literal alone would end at the NUL byte
    // and be empty.
    const std::string nul("\0", 1);
    const struct
    {
        const char* what;
        // A plain function pointer, so the functions in the table can't capture anything and get
        // the NUL text as an argument.
        void (*spoil)(PresetDataId&, const std::string&);
        bool spoilPath;
    } records[] = {
        {"name", [](PresetDataId& id, const std::string& n) { id.name = "gol" + n + "f"; }, false},
        {"bank", [](PresetDataId& id, const std::string& n) { id.bank = n; }, false},
        {"type", [](PresetDataId& id, const std::string& n) { id.type = "Bass" + n; }, false},
        {"sound designer", [](PresetDataId& id, const std::string& n) { id.soundDesigner = n + "x"; }, false},
        {"comment", [](PresetDataId& id, const std::string& n) { id.comment = "a" + n + "b"; }, false},
        {"characteristic", [](PresetDataId& id, const std::string& n) { id.characteristics = {"Soft", n}; }, false},
        {"path", [](PresetDataId&, const std::string&) {}, true},
    };
    for (const auto& record : records)
    {
        SCOPED_TRACE(record.what);
        PresetDataId id;
        id.name = "golf";
        id.bank = "Core";
        id.instrument = 2;
        // Runs after the valid values are set, so each record has one spoiled text and the refusal
        // must come from that one. The path isn't part of the id and is spoiled separately below.
        record.spoil(id, nul);
        const std::string path = (mTemp.Path() / "golf").string() + (record.spoilPath ? nul + "x" : "");
        // A new capture for each record, so a message logged for an earlier record can't satisfy
        // the check.
        LogCapture log({"database"});
        // A refused preset gets the key 0.
        EXPECT_EQ(mController.addOrUpdatePreset(id, path, 1, true), 0);
        EXPECT_TRUE(log.Contains("Preset refused, a text holds a NUL byte: "));
        Filter();
        // "golf" has the served instrument 2 and would be the sixth name here if it had been
        // stored.
        EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Bravo", "charlie", "Delta's", "echo_1"}));
    }

    // A search text cut at its NUL byte would match everything: it matches nothing.
    for (const std::string& search : {nul, "a" + nul, nul + "zzz", "%" + nul})
    {
        LogCapture log({"database"});
        Filter(search);
        // The message gives the length because the text itself can't be printed past its NUL byte.
        EXPECT_TRUE(Names().empty()) << search.size();
        EXPECT_TRUE(log.Contains("[execute] refused, a text holds a NUL byte: "));
    }
    // An ordinary search works again after the refused ones; "echo_1" is missing as it has no "a".
    Filter("a");
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Bravo", "charlie", "Delta's"}));
}

TEST_F(Queries, SelectionConditionsOfTheGrids)
{
    // Works without Register(): the grids got the controller when they were built and can look up
    // keys through it.
    mGrids.types.SetSelectedNames({"Bass", "Pad"});
    const std::string bass = std::to_string(mController.getTypeKey("Bass"));
    const std::string pad = std::to_string(mController.getTypeKey("Pad"));
    const SqlCondition condition = mGrids.types.GetSelectionCondition(" OR ");
    // The names are turned into their keys and written as numbers, so there is nothing to bind.
    EXPECT_EQ(condition.text, "(pi.type=" + bass + " OR pi.type=" + pad + ")");
    EXPECT_TRUE(condition.values.empty());
    mGrids.types.SetSelectedNames({"Gone"});
    // A name without a key adds nothing, and a condition made up of such names is empty instead of
    // one that matches no row.
    EXPECT_TRUE(mGrids.types.GetSelectionCondition(" OR ").empty());
    // A grid with a filter column and no selection finds no key.
    EXPECT_TRUE(mGrids.factory.GetSelectionCondition(" OR ").empty());
    // Without conditions from other grids the query keeps just the grid's own limit, here to
    // factory packs.
    EXPECT_EQ(mGrids.factory.GetFacetQuery({}, "p").text,
              "SELECT DISTINCT p.name FROM Preset_Id pi  WHERE p.factory = 1 ORDER BY LOWER(p.name) ASC");
    EXPECT_TRUE(mGrids.characteristics.GetSelectionCondition(" OR ").empty());
    mGrids.characteristics.SetSelectedNames({"it's"});
    const SqlCondition characteristics = mGrids.characteristics.GetSelectionCondition(" OR ");
    // Characteristics are bound by name and not by key, so the apostrophe reaches the statement
    // unchanged and needs no quoting.
    EXPECT_EQ(characteristics.values, SqlValues{std::string("it's")});
    // Here "Other" is listed, although just "foxtrot" uses it: this way of loading isn't limited
    // to the served instruments, unlike the refresh in the test above.
    mGrids.user.LoadItems(true);
    EXPECT_EQ(mGrids.user.GetItemNames(), (std::vector<std::string>{"Core", "Mine", "Other"}));
}

TEST_F(Queries, PlaylistViewKeepsEmptiedEntries)
{
    Register();
    mController.savePlaylist("Live", 0, false);
    // The arguments are the preset's path, the playlist and the position in it.
    mController.setPlaylistPreset((mTemp.Path() / "charlie").string(), 0, 0);
    mController.setPlaylistPreset((mTemp.Path() / "alpha").string(), 0, 1);
    mController.setPlaylistPreset((mTemp.Path() / "Bravo").string(), 0, 2);
    // Removes the preset in the middle. Its position must stay as an empty row, or "Bravo" would
    // move up from 2 to 1.
    mController.deletePresetByKey(std::to_string(mKeys["alpha"]));
    // In the playlist view the refresh lists the selected playlist's entries instead of the
    // filtered presets.
    mController.setPlaylistView(true);
    mController.refresh();
    // The playlist comes with 128 rows, filled or not. An ASSERT, because the lines below index
    // into them.
    ASSERT_EQ(mController.getResultRows().size(), 128u);
    EXPECT_EQ(Names()[0], "charlie");
    EXPECT_EQ(Names()[1], "");
    EXPECT_EQ(mController.getResultRows()[1].getFilePath(), "");
    EXPECT_EQ(Names()[2], "Bravo");
    EXPECT_EQ(mGrids.playlists.mSelectedPlaylist, 0);
}

TEST_F(Queries, MenusAndLookups)
{
    // These lookups aren't limited to the served instruments. The last argument picks the
    // instrument: 5 gives the types of "charlie" and "Delta's", and 7 gives "Keys" of "foxtrot",
    // while with 20 the presets of all three instruments are found.
    EXPECT_EQ(mController.getTypeList(2, "", 3, 20), (std::vector<std::string>{"Bass", "Lead"}));
    EXPECT_EQ(mController.getTypeList(2, "Core", 1, 20), std::vector<std::string>{"Pad"});
    EXPECT_EQ(mController.getTypeList(0, "", 2, 5), (std::vector<std::string>{"Bass", "Pad"}));
    EXPECT_EQ(mController.getPackNames(2, 2, 20), (std::vector<std::string>{"Core", "Mine", "Other"}));
    EXPECT_EQ(mController.getPackNames(0, 2, 20), std::vector<std::string>{"Core"});
    EXPECT_EQ(mController.getTypeNames(2, 7), std::vector<std::string>{"Keys"});
    EXPECT_EQ(mController.getPackNameList(1), (std::vector<std::string>{"Mine", "Core", "Other"}));
    EXPECT_EQ(mController.getInstrumentName(5), GetInstrumentName(5));
    // Pack names are compared with their case, unlike the search.
    EXPECT_TRUE(mController.packExists("Mine"));
    EXPECT_FALSE(mController.packExists("mine"));

    const auto presets = mController.getPresetListByPackAndType(2, "Core", 2, "Bass", 20);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].name, "alpha");
    EXPECT_EQ(presets[0].instrument, 2u);
    // All six presets come, "foxtrot" among them, sorted by name without regard to case.
    const auto all = mController.getPresetList(2, 20);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].name, "alpha");
    EXPECT_EQ(all[5].name, "foxtrot");

    std::vector<std::string> names;
    // The argument stands for preset keys. A text that is something else has to find no names,
    // where as a piece of SQL its 1=1 would match every row.
    mController.getCharacteristicsOfPresets("0) OR 1=1 --", names);
    EXPECT_TRUE(names.empty());
}

TEST_F(Queries, SteppingThroughResults)
{
    // No grids are registered, so there are six rows, 0 to 5, in name order.
    Filter();
    // With nothing selected yet, stepping back selects the first row. A second step back finds no
    // row before it and returns -1.
    EXPECT_EQ(mController.getPreviousPresetIndex(), 0);
    EXPECT_EQ(mController.getModel().getSelectedPreset().name, "alpha");
    EXPECT_EQ(mController.getPreviousPresetIndex(), -1);
    EXPECT_EQ(mController.getNextPresetIndex(), 1);
    mController.selectResult(5);
    // At the last row the step returns -1 and doesn't wrap; the selection stays on 5.
    EXPECT_EQ(mController.getNextPresetIndex(), -1);
    EXPECT_EQ(mController.getModel().getSelectedIndex(), 5);
    EXPECT_THROW(mController.selectResult(6), std::out_of_range);
    // Ignores an index outside the rows, where selectResult throws.
    mController.selectResultIfValid(-1);
    EXPECT_EQ(mController.getModel().getSelectedIndex(), 5);

    // A stale hint falls back to the scan by bank and name.
    mController.filterPresetList("", false, 1, true, 0, false);
    // Row 5 was "foxtrot" and stays the selected preset. Sorted descending it is now row 0, and
    // the hint 5 points at "alpha".
    EXPECT_EQ(mController.findResultIndex(mController.getModel().getSelectedPreset(), 5), 0);
    PresetDataId other = mController.getModel().getSelectedPreset();
    // The name still fits the hinted row 0 but the bank fits no row, so both have to agree for a
    // match.
    other.bank = "Elsewhere";
    EXPECT_EQ(mController.findResultIndex(other, 0), -1);
}

TEST_F(Queries, SteppingSkipsEmptiedPlaylistEntriesAndFollowsTheStudioInstrument)
{
    Register();
    mController.savePlaylist("Live", 0, false);
    // Fills the positions 2 and 3, which leaves 0 and 1 as empty entries to be skipped.
    mController.setPlaylistPreset((mTemp.Path() / "charlie").string(), 0, 2);
    mController.setPlaylistPreset((mTemp.Path() / "alpha").string(), 0, 3);
    mController.setPlaylistView(true);
    mController.filterPlaylist(0);
    // The returned value isn't the selected row here: the call returns 0, while the selection
    // passes the empty rows 0 and 1 and lands on 2.
    EXPECT_EQ(mController.getNextPresetIndex(), 0);
    EXPECT_EQ(mController.getModel().getSelectedIndex(), 2);
    EXPECT_EQ(mController.getPreviousPresetIndex(), 2);  // nothing before: the selection stays
    EXPECT_EQ(mController.getModel().getSelectedIndex(), 2);

    mGrids.playlists.mStudioView = true;
    mGrids.playlists.mSelectedPlaylist = 0;
    // The selected row 2 is "charlie", of instrument 5 itself. The one filled row after it is
    // "alpha", of instrument 2, so the search ends without a match.
    mGrids.playlists.mStudioInstrument = 5;
    LogCapture log({"preset"});
    EXPECT_EQ(mController.getNextPresetIndex(), 0);  // no further preset of instrument 5
    EXPECT_TRUE(log.Has("Next Preset in Studio View with Instrument Id 5"));
    // When no preset of the instrument is left in the direction of the step, the studio instrument
    // moves on by one.
    EXPECT_EQ(mGrids.playlists.mStudioInstrument, 6);
    mGrids.playlists.mStudioInstrument = 2;
    // Instrument 2 does have a preset further on, "alpha" in row 3, so the instrument stays.
    // Stepping back finds no earlier one and moves it on to 3.
    EXPECT_EQ(mController.getNextPresetIndex(), 3);
    EXPECT_EQ(mController.getPreviousPresetIndex(), 0);
    EXPECT_EQ(mGrids.playlists.mStudioInstrument, 3);
    mGrids.playlists.mStudioInstrument = 18;
    // After 18 the instruments start again at 2.
    mGrids.playlists.SwitchToNextStudioInstrument();
    EXPECT_EQ(mGrids.playlists.mStudioInstrument, 2);
}

TEST_F(Queries, PendingRowIsAppliedLater)
{
    EXPECT_EQ(mController.movePendingIndex(1), "");  // no rows yet
    Filter();
    // Cut to "alpha", "Bravo" and "charlie", so that the wrapping at both ends takes few steps to
    // show.
    mController.getModel().getResultRows().resize(3);
    mController.selectResult(2);
    // Counts from the selected row 2 as nothing is pending yet: 2 + 1 wraps to 0. One step back
    // from there wraps to 2 again.
    EXPECT_EQ(mController.movePendingIndex(1), "alpha");
    EXPECT_EQ(mController.getModel().getPendingIndex(), 0);
    EXPECT_EQ(mController.movePendingIndex(-1), "charlie");
    // From 2 a move by -7 gives -5, which is still below zero after one wrap over three rows. The
    // move is refused and the pending row stays 2.
    EXPECT_EQ(mController.movePendingIndex(-7), "");
    EXPECT_EQ(mController.getModel().getPendingIndex(), 2);

    // Moves the pending row from 2 over 0 and 1 back to 2 and starts timer 1. The selection itself
    // waits for the timer, so quick steps load no preset on the way.
    for (int step = 0; step < 3; ++step)
        mController.movePendingSelection(1);
    EXPECT_TRUE(mController.isTimerRunning(1));
    EXPECT_EQ(mController.getModel().getSelectedIndex(), 2);
    // Called by hand, so the test doesn't have to wait for the timer. It stops the timer, takes
    // over the pending row and sets it back to -1, which means none.
    mController.timerCallback(1);
    EXPECT_FALSE(mController.isTimerRunning(1));
    EXPECT_EQ(mController.getModel().getSelectedIndex(), 2);  // 2 + 3 steps over three rows
    EXPECT_EQ(mController.getModel().getPendingIndex(), -1);
    mController.movePendingIndex(1);
    // Applies the pending row at once, without the timer: one step from the selected row 2 wraps
    // to 0.
    mController.applyPendingSelection();
    EXPECT_EQ(mController.getModel().getSelectedIndex(), 0);
    EXPECT_EQ(mController.getSelectedResultIndex(), 0);
    // Makes sure the timer isn't left running when the fixture is destroyed.
    mController.stopTimer(1);
}

TEST_F(Queries, ShowingAPlaylistAndOneOfItsRows)
{
    Register();
    // Uses playlist 3, so a call that ignored its argument and took the first playlist would be
    // noticed.
    mController.savePlaylist("Live", 3, false);
    mController.setPlaylistPreset((mTemp.Path() / "Bravo").string(), 3, 0);
    // One call switches to the playlist view, selects the playlist and fills the rows; no refresh
    // is needed.
    mController.showPlaylist(3);
    EXPECT_TRUE(mController.isPlaylistView());
    EXPECT_EQ(mGrids.playlists.mSelectedPlaylist, 3);
    EXPECT_EQ(Names()[0], "Bravo");
    // Selects the row's preset in the model and also marks the row in the playlists grid.
    mController.showPlaylistRow(0);
    EXPECT_EQ(mController.getModel().getSelectedPreset().name, "Bravo");
    EXPECT_EQ(mGrids.playlists.mSelectedRow, 0);
    // Beyond the rows of the playlist, so the index is refused and not cut to the last row.
    EXPECT_THROW(mController.showPlaylistRow(200), std::out_of_range);
}

TEST_F(Queries, FilterCursorWalksTheMatchingItems)
{
    // The cursor counts through the registered grids as one sequence: types 0 to 2, the factory
    // pack 3, user packs 4 and 5, instruments 6 to 8. The characteristics and playlists grids
    // aren't registered and have no part in it.
    mController.setPackFilters(&mGrids.factory, &mGrids.user);
    mController.setTypesFilter(&mGrids.types);
    mController.setInstrumentFilter(&mGrids.instruments, nullptr);
    mGrids.types.ShowItems({"Bass", "Lead", "Pad"}, false, false);
    mGrids.factory.ShowItems({"Core"}, false, false);
    mGrids.user.ShowItems({"Core", "Mine"}, false, false);
    mGrids.instruments.ShowItems({"X", "Y", "Z"}, false, false);
    // The factory grid gets no matching names, so its item at 3 is passed over, and so are the
    // unmarked items of the other grids.
    mGrids.types.SetMatchingNames({"Lead", "Pad"});
    mGrids.user.SetMatchingNames({"Mine"});
    mGrids.instruments.SetMatchingNames({"Y"});
    // Changes the shown text; the item keeps its name "Y", by which it is matched and selected.
    mGrids.instruments.ReplaceItemName("Y", "MULTI");

    const auto position = [&] { return mController.getFilterCursorIndex(); };
    // -1 means that no item has the cursor yet, and the first step forward then finds the first
    // matching item.
    EXPECT_EQ(position(), -1);
    FilterCursorInfo info = mController.moveFilterCursor(1);
    EXPECT_EQ(info.text, "Lead");
    EXPECT_EQ(position(), 1);
    EXPECT_EQ(mController.moveFilterCursor(1).text, "Pad");
    EXPECT_EQ(mController.moveFilterCursor(1).text, "Mine");
    EXPECT_EQ(position(), 5);
    info = mController.moveFilterCursor(1);
    EXPECT_EQ(info.text, "MULTI");
    EXPECT_EQ(position(), 7);
    // The cursor is in one grid at a time: on reaching the instruments it has left the types.
    EXPECT_EQ(mGrids.types.GetCurrentIndex(), -1);
    // Past the last matching item, on to the first one of the types.
    EXPECT_EQ(mController.moveFilterCursor(1).text, "Lead");
    // Backwards from the first matching item wraps to the last one.
    EXPECT_EQ(mController.moveFilterCursor(-1).text, "MULTI");
    EXPECT_EQ(mController.moveFilterCursor(-1).text, "Mine");

    // Toggling switches the item's name (not its shown text) and re-runs the results.
    mController.setFilterCursor(7, true);
    info = mController.toggleFilterCursorItem();
    EXPECT_TRUE(info.selected);
    EXPECT_EQ(mGrids.instruments.GetSelectedNames(), std::vector<std::string>{"Y"});
    // A second toggle takes the item out of the selection again.
    EXPECT_FALSE(mController.toggleFilterCursorItem().selected);
    EXPECT_TRUE(mGrids.instruments.GetSelectedNames().empty());

    // Only the types match and the cursor is on the last of them with an item after it.
    mGrids.user.SetMatchingNames({});
    mGrids.instruments.SetMatchingNames({});
    mGrids.types.SetMatchingNames({"Lead"});
    mGrids.types.ShowItems({"Bass", "Lead", "Pad"}, false, false);
    EXPECT_EQ(mController.setFilterCursor(1, true).text, "Lead");
    // There is no other matching item to move to, so the text is empty and the cursor stays on
    // "Lead".
    EXPECT_EQ(mController.moveFilterCursor(1).text, "");
    EXPECT_EQ(mGrids.types.GetCurrentIndex(), 1);
    mGrids.types.SetMatchingNames({});
    // With no matching type left, setting the cursor finds no item either and gives an empty text.
    EXPECT_EQ(mController.setFilterCursor(0, false).text, "");
}
