/*
 * Runs a preset catalogue, kept in an SQLite file, against real preset and playlist files in
 * temporary folders, and checks that rows, files, log lines and returned values agree. Most tests
 * share a fixture that opens a controller on an empty database; helpers write preset files and
 * read single columns back through SQL. A test typically writes a file, records it with the
 * controller, changes something through the controller, then looks at both the row and the disk.
 * The playlist file's name and presets root are static, so tests that set them clear them again at
 * their end. The schema tests open the model directly, since they need to reopen one file several
 * times.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fstream>

#include <chrono>
#include <climits>
#include <optional>
#include <iostream>
#include <sstream>

#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetInfoViewer.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "ui_testsupport/XmlFragment.h"
#include "testmain/HostileFiles.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"
#include "testmain/Unprivileged.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
/** Captures standard output while it lives. */
class StdoutCapture
{
public:
    // Swapping the buffer returns the former one, which is kept for the destructor. The
    // initializer uses mBuffer, so mBuffer must stay declared before mPrevious.
    StdoutCapture() : mPrevious(std::cout.rdbuf(mBuffer.rdbuf())) {}
    // The stream gets its own buffer back before mBuffer is destroyed; otherwise std::cout would
    // go on writing into a dead object.
    ~StdoutCapture() { std::cout.rdbuf(mPrevious); }
    /** The lines that the tables' creation wrote (log lines share the stream). */
    std::string Text() const
    {
        std::istringstream lines(mBuffer.str());
        std::string text;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // Other lines that reach standard output are dropped, which lets a test compare the text
        // exactly.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Creating table", 0) == 0 || line.rfind("Adding", 0) == 0)
                text += line + "\n";
        return text;
    }

private:
    std::ostringstream mBuffer;
    std::streambuf* mPrevious;
};

// The default instrument 2 is one of the two that the fixture opens, so a preset built from just a
// name and a bank belongs to the open catalogue. Fields not set here, such as comment, favorite
// and characteristics, keep what PresetDataId gives them.
PresetDataId Id(const std::string& name, const std::string& bank, InstrumentIndex instrument = 2,
                const std::string& type = "Bass", const std::string& designer = "Ann")
{
    PresetDataId id;
    id.name = name;
    id.bank = bank;
    id.instrument = instrument;
    id.type = type;
    id.soundDesigner = designer;
    return id;
}

// Runs a query of one text column and returns its values in row order. Where several rows are
// compared with a list, the query needs an ORDER BY, since SQL promises no order without one.
std::vector<std::string> Column(Database& database, const std::string& sql)
{
    std::vector<std::string> values;
    database.execute(sql, textListCallback, &values);
    return values;
}

// GoogleTest builds a new fixture for each test, so no rows or files pass from one test to the
// next. The order of the members matters: each initializer uses the ones above it, and destruction
// runs backwards, so the controller goes before its folder.
class Catalogue : public ::testing::Test
{
protected:
    // Opens a further controller on the fixture's own database path. With both flags left false
    // the constructor is asked neither to update from the preset folders nor to work in the
    // background, so tests fill the rows themselves.
    std::unique_ptr<PresetBrowserController> Open(const std::vector<std::string>& instruments, bool update = false,
                                                  bool asynchronous = false)
    {
        return std::make_unique<PresetBrowserController>(mPath, instruments, "Polydeck", update, asynchronous);
    }

    /** Writes a user preset file below the catalogue's folder and returns its path. */
    std::string WritePreset(const PresetDataId& id)
    {
        // Only the file is made here; no row is added. A test that needs the preset in the
        // catalogue passes the returned path to addOrUpdatePreset as well, and one that needs an
        // unrecorded file leaves that out.
        PresetData preset;
        preset.id = id;
        preset.values = {{"Cutoff", 0.5f}};
        const std::string path = GetPresetFilePath(id, mRoot.string() + "/" + GetInstrumentFullName(id.instrument));
        // The folders of a new instrument or bank do not exist yet, and an output file cannot be
        // created in a missing folder.
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WritePresetFile(path, preset));
        return path;
    }

    // The reference belongs to the model inside mController and is valid only as long as that
    // controller lives.
    Database& Db() { return mController->getModel().getDatabase(); }

    TempFolder mTemp;
    fs::path mRoot = mTemp.Path();
    std::string mPath = (mTemp.Path() / "presets.db").string();
    std::vector<std::string> mInstruments{GetInstrumentName(2), GetInstrumentName(5)};
    // Must stay the last member: Open reads mPath, and mInstruments is passed to it, so both have
    // to be built before this initializer runs.
    std::unique_ptr<PresetBrowserController> mController = Open(mInstruments);
};
} // namespace

TEST(CatalogueSchema, ANewFileGetsItsTablesAndVersion)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "new.db").string();
    std::string output;
    {
        // The model is declared after the capture and so is destroyed first, and the text is
        // copied out before either ends. Leaving the block also closes the database, which the
        // loop below opens again by path.
        StdoutCapture capture;
        PresetDatabaseModel model(path, {}, "Polydeck");
        output = capture.Text();
        EXPECT_EQ(model.getDatabase().getUserVersion(), 8);
        EXPECT_TRUE(model.getInstrumentKeys().empty());
        EXPECT_EQ(model.getMultiInstrumentName(), "Polydeck");
    }
    // The comparison is exact, so the order in which the tables are created is part of what is
    // checked, along with the absence of any other creation line.
    EXPECT_EQ(output,
              "Creating table Status : success\nCreating table Characteristics : success\n"
              "Creating table Instruments : success\nCreating table Packs : success\n"
              "Creating table Preset_Characteristics : success\nCreating table Preset_Id : success\n"
              "Creating table Sound_Designers : success\nCreating table Types : success\n"
              "Creating table Preset_Playlists : success\nCreating table Playlists : success\n");

    // An older schema is replaced; a newer one is kept.
    const std::pair<int, bool> versions[] = {{5, true}, {9, false}};
    // Both passes use the same file, in this order. Version 5 is below 8: the file is rebuilt,
    // Marker disappears and the version becomes 8. Version 9 is then set on that rebuilt file,
    // which keeps its new Marker table and its version.
    for (const auto& [version, replaced] : versions)
    {
        {
            // The inner block closes this connection before the model opens the file, so the model
            // meets the table and the version as another program would have left them.
            Database database(path, 1000);
            database.execute("CREATE TABLE IF NOT EXISTS Marker (a)");
            database.setUserVersion(version);
        }
        StdoutCapture capture;
        PresetDatabaseModel model(path, {}, "");
        const auto tables = Column(model.getDatabase(), "SELECT name FROM sqlite_master WHERE type = 'table'");
        EXPECT_EQ(std::count(tables.begin(), tables.end(), "Marker"), replaced ? 0 : 1) << version;
        // The ten tables are those listed in the creation text above; a kept file has these ten
        // plus Marker, which makes eleven.
        EXPECT_EQ(tables.size(), replaced ? 10u : 11u) << version;
        EXPECT_EQ(model.getDatabase().getUserVersion(), replaced ? 8 : 9);
        // A kept schema must write no creation line at all, and a replaced one must write some.
        EXPECT_EQ(capture.Text().empty(), !replaced);
    }
}

TEST(CatalogueSchema, EveryOpenGivesTheFileItsIndexesAndKeepsItsVersion)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "indexed.db").string();
    // SQLite gives the indexes it makes for its own constraints names that begin with sqlite_, so
    // the filter leaves only the ones created by name. Sorting lets the result be compared with
    // the alphabetical list below.
    const std::string indexes = "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' "
                                "ORDER BY name";
    const std::vector<std::string> expected = {"Playlists_instrument_idx", "Preset_Characteristics_characteristic_key",
                                               "Preset_Id_pack", "Preset_Id_type", "Preset_Playlists_playlist_key",
                                               "Preset_Playlists_preset_key"};
    {
        // First opening: the indexes are there, then they are dropped one by one while the version
        // stays at 8. The end of the block closes the file in that state.
        StdoutCapture capture;
        PresetDatabaseModel model(path, {}, "");
        EXPECT_EQ(Column(model.getDatabase(), indexes), expected);
        // A file of the same version from before the indexes.
        for (const std::string& index : expected)
            model.getDatabase().execute("DROP INDEX `" + index + "`");
        EXPECT_TRUE(Column(model.getDatabase(), indexes).empty());
    }
    // The second opening must bring the indexes back although the version is already current, so
    // their creation cannot depend on the tables being created. The empty capture shows that the
    // tables were left alone.
    StdoutCapture capture;
    PresetDatabaseModel model(path, {}, "");
    EXPECT_EQ(Column(model.getDatabase(), indexes), expected);
    EXPECT_EQ(model.getDatabase().getUserVersion(), 8);
    EXPECT_TRUE(capture.Text().empty()) << "no table was created again";
}

TEST_F(Catalogue, ModelSelectionPendingRowsAndStatus)
{
    PresetDatabaseModel& model = mController->getModel();
    // The key list is the two instrument numbers joined by a comma, without a space.
    EXPECT_EQ(model.getInstrumentKeyList(), "2,5");
    // Rows are put straight into the model as preset, key and path, so the index rules can be
    // checked without a query.
    model.getResultRows() = {{Id("A", "P"), 1, "/a"}, {Id("B", "P", 0), 2, "/b"}, {Id("C", "P"), 3, ""}};
    // The row for instrument 0 is passed with index 1, which lies within the three rows, yet the
    // selected index is -1 afterwards.
    model.setSelection(Id("B", "P", 0), "/b", 1);
    EXPECT_EQ(model.getSelectedIndex(), -1);
    // Valid indexes are 0 to 2 here, so 3 is refused and gives an empty name. A valid index gives
    // the name of its row, but the selection changes only when applyPendingIndex is called.
    EXPECT_EQ(model.setPendingIndex(3), "");
    EXPECT_EQ(model.setPendingIndex(0), "A");
    // Applying returns the index, copies the row's preset and path into the selection and sets the
    // pending index back to -1, so one pending choice is applied once.
    EXPECT_EQ(model.applyPendingIndex(), 0);
    EXPECT_EQ(model.getSelectedPreset().name, "A");
    EXPECT_EQ(model.getSelectedFilePath(), "/a");
    EXPECT_EQ(model.getPendingIndex(), -1);
    // Clearing the results drops a pending index, because the row it points to is gone; applying
    // then returns -1. The selected index stays at 0 from the earlier apply, so it can outlive the
    // rows it was taken from.
    model.setPendingIndex(2);
    model.clearResults();
    EXPECT_EQ(model.getPendingIndex(), -1);
    EXPECT_EQ(model.applyPendingIndex(), -1);
    EXPECT_EQ(model.getSelectedIndex(), 0);

    // Both outputs start with values that are not their defaults, to prove that reading an absent
    // name resets them. The return value is 0 for an absent name as well as for a found one, so a
    // caller must look at the outputs.
    std::string value = "x";
    std::uint64_t stamp = 7;
    EXPECT_EQ(model.readStatus("Nothing", value, stamp), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(stamp, 0u);
    // The apostrophe would end an SQL string literal early if the name were put into the statement
    // unescaped; writing and reading must both handle it.
    EXPECT_EQ(model.writeStatus("it's", "1"), 0);
    EXPECT_EQ(model.readStatus("it's", value, stamp), 0);
    EXPECT_EQ(value, "1");
    // The stamp is taken while writing and the clock is read again here, so a difference of up to
    // two seconds is allowed.
    EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(GetCurrentTimeInSeconds()), 2.0);
}

TEST_F(Catalogue, RecordsPresetsWithTheirNames)
{
    PresetDataId deep = Id("Deep", "Bass Pack");
    deep.characteristics = {"Dark", "Wobbly"};
    deep.favorite = true;
    const std::string path = (mRoot / "Deep").string();
    const int key = mController->addOrUpdatePreset(deep, path, 123, true);
    EXPECT_GT(key, 0);
    // Recording the same preset at the same path updates the row in place. The key stays, and the
    // single time found below is 124 rather than a second row beside 123.
    EXPECT_EQ(mController->addOrUpdatePreset(deep, path, 124, true), key);
    EXPECT_EQ(Column(Db(), "SELECT time_last_save FROM Preset_Id"), std::vector<std::string>{"124"});
    EXPECT_EQ(mController->findPresetFile(deep), path);
    EXPECT_TRUE(mController->findPresetFileByName("Deep"));
    EXPECT_TRUE(mController->packExists("Bass Pack"));

    const PresetDataId row = mController->getPresetRow(static_cast<std::uint32_t>(key));
    EXPECT_EQ(row.name, "Deep");
    EXPECT_EQ(row.type, "Bass");
    EXPECT_EQ(row.soundDesigner, "Ann");
    EXPECT_TRUE(row.favorite);
    // Compared as sets, since the order in which characteristics come back is not part of the
    // promise.
    EXPECT_EQ(std::set<std::string>(row.characteristics.begin(), row.characteristics.end()),
              (std::set<std::string>{"Dark", "Wobbly"}));
    // A key without a row does not fail: it gives a preset whose type reads Unknown, so callers
    // cannot take a returned value as proof that the row exists.
    EXPECT_EQ(mController->getPresetRow(9999).type, "Unknown");

    // The rebuild's form replaces the row: a new key.
    EXPECT_NE(mController->addOrUpdatePresetRow(deep, path, 125, true), key);

    // A factory and a user pack of one name are two rows; an empty name gives key 0.
    const int user = mController->getPackKey("Shared", false);
    // A pack is identified by its name together with the factory flag. Asking again with the same
    // pair returns the first key and adds no row.
    EXPECT_NE(mController->getPackKey("Shared", true), user);
    EXPECT_EQ(mController->getPackKey("Shared", false), user);
    EXPECT_EQ(mController->getTypeKey(""), 0);
    // A name that matches no instrument is turned down with 0, the same value that an empty type
    // name gives.
    EXPECT_EQ(mController->addInstrumentByName("Nobody", "1"), 0);

    // Instrument 0 adds no Instruments row.
    mController->addOrUpdatePreset(Id("Zero", "Bass Pack", 0), (mRoot / "Zero").string(), 1, true);
    // Keys 2 and 5 are the instruments the fixture was opened with; the preset recorded for
    // instrument 0 leaves this list unchanged.
    EXPECT_EQ(Column(Db(), "SELECT key_id FROM Instruments ORDER BY key_id"), (std::vector<std::string>{"2", "5"}));
}

TEST_F(Catalogue, LinkingCharacteristics)
{
    const int key = mController->addOrUpdatePreset(Id("Deep", "Bass"), (mRoot / "Deep").string(), 1, true);
    const std::string keyText = std::to_string(key);
    // Reads the links afresh on each call and sorts them, so the checks do not depend on the order
    // of the rows.
    const auto linked = [&] {
        std::vector<std::string> names;
        mController->getCharacteristicsOfPresets(keyText, names);
        std::sort(names.begin(), names.end());
        return names;
    };
    // Dark and Soft can be linked although the preset was recorded without them: an opened
    // catalogue already knows these names, while Unheard below is not among them.
    mController->linkPresetToCharacteristics({"Dark", "Soft"}, keyText, true);
    EXPECT_EQ(linked(), (std::vector<std::string>{"Dark", "Soft"}));
    // Capture begins only now, so the message can come from no call but the one below.
    LogCapture log({"database"});
    // One unknown name rejects the whole request. The former links stay, so Soft is still there
    // although the request did not name it.
    mController->linkPresetToCharacteristics({"Dark", "Unheard"}, keyText, true);
    EXPECT_TRUE(log.HasPrefix("assert fail  => linkPresetToCharacteristics\nat file : "));
    EXPECT_TRUE(log.Contains("Some characteristics are missing in the database"));
    EXPECT_EQ(linked(), (std::vector<std::string>{"Dark", "Soft"}));
    // The given names replace the old set: Soft stays, Dark goes and Hard comes. An empty list
    // therefore removes every link.
    mController->linkPresetToCharacteristics({"Soft", "Hard"}, keyText, true);
    EXPECT_EQ(linked(), (std::vector<std::string>{"Hard", "Soft"}));
    mController->linkPresetToCharacteristics({}, keyText, true);
    EXPECT_TRUE(linked().empty());
}

TEST_F(Catalogue, DeletingPresetsKeepsTheirPlaylistPlaces)
{
    const std::string path = WritePreset(Id("Deep", "Bass"));
    const int key = mController->addOrUpdatePreset(Id("Deep", "Bass"), path, 0, true);
    // The arguments are name, number and factory flag. The preset is then placed in slot 3 of
    // playlist 0, and the slot reports its canonical path as its name.
    mController->savePlaylist("Live", 0, false);
    mController->setPlaylistPreset(path, 0, 3);
    EXPECT_EQ(mController->getPlaylistContent(0)[3].name, canonicalPresetPath(path));

    // Deleting by key removes the file and the row together; asking for the path of that key
    // afterwards gives an empty string.
    mController->deletePresetByKey(std::to_string(key));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(mController->getPresetFilePath(std::to_string(key)), "");
    const auto slots = mController->getPlaylistContent(0);
    // A playlist always reads as 128 slots, filled or not. The deleted preset leaves slot 3 empty
    // and the other slots do not move up. The assertion guards the indexing below.
    ASSERT_EQ(slots.size(), 128u);
    EXPECT_EQ(slots[3].name, "");

    // A file that cannot be removed leaves the rows.
    const fs::path blocked = mRoot / "blocked";
    // A folder that holds another folder cannot be deleted by a plain remove, whatever rights the
    // user has, so the failure happens on any machine.
    fs::create_directories(blocked / "inside");
    const int kept = mController->addOrUpdatePreset(Id("Blocked", "Bass"), blocked.string(), 1, true);
    LogCapture log({"preset"});
    mController->deletePresetByPath(blocked.string());
    // The message names the row's key even though the deletion was asked for by path.
    EXPECT_TRUE(log.HasPrefix("Failed to remove preset " + std::to_string(kept) + " with error : "));
    EXPECT_EQ(mController->getPresetFilePath(std::to_string(kept)), blocked.string());

    // An unrecorded path still loses its file.
    const std::string stray = WritePreset(Id("Stray", "Bass"));
    mController->deletePresetByPath(stray);
    EXPECT_FALSE(fs::exists(stray));
}

TEST_F(Catalogue, FavouritesStopAtTheFirstUnreadableFile)
{
    std::vector<std::string> keys;
    std::vector<std::string> paths;
    // The presets are recorded one after another, so ordering by key_id below gives One, Two,
    // Three.
    for (const char* name : {"One", "Two", "Three"})
    {
        paths.push_back(WritePreset(Id(name, "Bass")));
        keys.push_back(std::to_string(mController->addOrUpdatePreset(Id(name, "Bass"), paths.back(), 0, true)));
    }
    // Emptying and overwriting the second file makes it unreadable as a preset, while its row
    // stays as it was.
    std::ofstream(paths[1], std::ios::trunc) << "garbage";
    LogCapture log({"preset"});
    // One is marked in its file and in its row, Two cannot be read and ends the run, and Three is
    // never reached, which gives 1, 0, 0.
    mController->setFavorite(keys, true);
    // A row takes the mark only once its file took it: the rows agree with the files.
    EXPECT_EQ(Column(Db(), "SELECT favorite FROM Preset_Id ORDER BY key_id"),
              (std::vector<std::string>{"1", "0", "0"}));
    EXPECT_TRUE(log.Has("Cannot read preset " + paths[1]));
    PresetDataId id;
    // The marks are read from the files themselves, since the rows alone would not show whether
    // the files were written.
    ASSERT_TRUE(ReadPresetDataId(paths[0], id));
    EXPECT_TRUE(id.favorite);
    ASSERT_TRUE(ReadPresetDataId(paths[2], id));
    EXPECT_FALSE(id.favorite);
}

TEST_F(Catalogue, UnusedNamesGoExceptTheUserPack)
{
    // These calls create the names as a side effect of asking for their keys; no preset uses them.
    // User is just as unused as Orphan but must survive.
    mController->getPackKey("User", false);
    mController->getPackKey("Orphan", false);
    mController->getTypeKey("Lonely");
    mController->addOrUpdatePreset(Id("Deep", "Used", 2, "Kept", "Bob"), (mRoot / "Deep").string(), 1, true);
    // The one recorded preset keeps its pack, type and designer alive. It has no characteristics,
    // so that table ends up empty, including the names a new catalogue starts with.
    mController->removeUnusedEntries(true);
    EXPECT_EQ(Column(Db(), "SELECT name FROM Packs ORDER BY name"), (std::vector<std::string>{"Used", "User"}));
    EXPECT_EQ(Column(Db(), "SELECT name FROM Types"), std::vector<std::string>{"Kept"});
    EXPECT_EQ(Column(Db(), "SELECT name FROM Sound_Designers"), std::vector<std::string>{"Bob"});
    EXPECT_TRUE(Column(Db(), "SELECT name FROM Characteristics").empty());
}

TEST_F(Catalogue, PlaylistStore)
{
    // Playlists 0, 1 and 2 are stored, the last one as factory. The two saves after them, with an
    // empty name and with a negative number, store nothing, which is why three are listed below.
    for (int idx : {0, 1, 2})
        mController->savePlaylist("List " + std::to_string(idx), idx, idx == 2);
    mController->savePlaylist("", 3, false);
    mController->savePlaylist("Negative", -1, false);
    const std::string path = WritePreset(Id("Deep", "Bass"));
    mController->addOrUpdatePreset(Id("Deep", "Bass"), path, 0, true);
    mController->setPlaylistPreset(path, 2, 5);
    // Saving under a number already in use renames that playlist. Its factory flag stays set
    // although false is passed, and slot 5 keeps its preset.
    mController->savePlaylist("Renamed", 2, false);

    auto playlists = mController->listPlaylists();
    ASSERT_EQ(playlists.size(), 3u);
    EXPECT_EQ(playlists[2].name, "Renamed");
    EXPECT_TRUE(playlists[2].factory);
    const auto content = mController->getPlaylistContent(2);
    ASSERT_EQ(content.size(), 128u);
    // The position in the list equals the slot number, so the last of the 128 entries is number
    // 127.
    EXPECT_EQ(content[127].idx, 127);
    EXPECT_EQ(content[5].name, canonicalPresetPath(path));

    // A path with ".." is made canonical when filling, but not when removing or listing.
    const std::string roundabout = (fs::path(path).parent_path() / ".." / fs::path(path).parent_path().filename() /
                                    fs::path(path).filename())
                                       .string();
    mController->setPlaylistPreset(roundabout, 0, 1);
    EXPECT_EQ(mController->getPlaylistContent(0)[1].name, canonicalPresetPath(path));
    EXPECT_TRUE(mController->getPlaylistsOfPreset(roundabout).empty());
    mController->removePresetFromPlaylists(roundabout, 0);
    EXPECT_EQ(mController->getPlaylistContent(0)[1].name, canonicalPresetPath(path));
    // The holders come in the order of their playlist numbers: 0 first, then 2, which was renamed.
    const auto holders = mController->getPlaylistsOfPreset(canonicalPresetPath(path));
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].idx, 0);
    EXPECT_EQ(holders[1].name, "Renamed");
    mController->removePresetFromPlaylists(canonicalPresetPath(path), 0);
    EXPECT_EQ(mController->getPlaylistContent(0)[1].name, "");

    // An empty path clears the slot.
    mController->setPlaylistPreset("", 2, 5);
    EXPECT_EQ(mController->getPlaylistContent(2)[5].name, "");

    // The remaining playlists keep their numbers, so the list now holds 0 and 2. A playlist that
    // does not exist gives an empty list, unlike an existing one without presets, which gives 128
    // empty slots.
    mController->deletePlaylist(1);
    playlists = mController->listPlaylists();
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(playlists[1].idx, 2);
    EXPECT_TRUE(mController->getPlaylistContent(1).empty());

    // A move takes the playlist of its number alone, another of the same name stays; a number that a
    // playlist holds is taken by none other.
    mController->savePlaylist("Twin", 7, false);
    mController->setPlaylistPreset(path, 7, 1);
    mController->savePlaylist("Twin", 8, false);
    mController->setPlaylistPreset(path, 8, 2);
    // The first move takes number 7 to the free number 9. The second asks for 9 as well and is
    // refused, so that Twin stays at 8, and the numbers end as 0, 2, 8, 9.
    mController->setPlaylistIndex("Twin", 7, 9);
    mController->setPlaylistIndex("Twin", 8, 9);
    std::vector<int> numbers;
    for (const PlaylistInfo& playlist : mController->listPlaylists())
        numbers.push_back(playlist.idx);
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 8, 9}));
    EXPECT_EQ(mController->getPlaylistContent(9)[1].name, canonicalPresetPath(path));
    // Slot 2 was filled only in the Twin at number 8; finding it empty here shows that the refused
    // move did not merge the two playlists.
    EXPECT_EQ(mController->getPlaylistContent(9)[2].name, "");
    EXPECT_EQ(mController->getPlaylistContent(8)[2].name, canonicalPresetPath(path));
}

TEST_F(Catalogue, PlaylistFileRoundTripAndCleaning)
{
    // This name and the presets root are static: they outlast the controller and the temporary
    // folder, so they are cleared at the end of the test. With an empty name, saving must fail and
    // say so in the log.
    PlaylistComponent::sPlaylistConfFile = "";
    LogCapture log({"gui", "preset"});
    EXPECT_FALSE(PlaylistComponent::SaveToFile(*mController));
    EXPECT_TRUE(log.Contains(" Cannot save playlist to file because sPlaylistConfFile is empty"));

    PlaylistComponent::sPlaylistConfFile = (mRoot / "plugin.playlist.xml").string();
    PlaylistComponent::sPlaylistPresetsRoot = mRoot.string();
    const std::string a = WritePreset(Id("A", "Bass"));
    const std::string b = WritePreset(Id("B", "Bass"));
    const std::string c = WritePreset(Id("C", "Bass"));
    for (const std::string& path : {a, b, c})
        mController->addOrUpdatePreset(Id(fs::path(path).filename().string(), "Bass"), path, 0, true);
    // The ampersand has to be escaped in XML, so the name also checks that writing and reading
    // undo each other.
    mController->savePlaylist("Factory & co", 6, true);
    mController->setPlaylistPreset(a, 6, 0);
    mController->setPlaylistPreset(b, 6, 1);
    mController->savePlaylist("Mine", 1, false);
    mController->setPlaylistPreset(a, 1, 0);
    mController->setPlaylistPreset(b, 1, 1);
    mController->setPlaylistPreset(c, 1, 2);
    // The preset b sits in slot 1 of both playlists. Deleting it before the save leaves a gap
    // there, which the file must reproduce.
    mController->deletePresetByPath(canonicalPresetPath(b));
    ASSERT_TRUE(PlaylistComponent::SaveToFile(*mController));
    // No temporary file may be left beside the finished one after a successful save.
    EXPECT_FALSE(fs::exists(PlaylistComponent::sPlaylistConfFile + ".tmp"));

    std::vector<PlaylistFileEntry> entries;
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(entries, false));
    ASSERT_EQ(entries.size(), 2u);
    // Entries follow the playlist numbers, 1 before 6, not the order in which the playlists were
    // saved.
    EXPECT_EQ(entries[0].name, "Mine");
    EXPECT_FALSE(entries[0].factory);
    EXPECT_EQ(entries[1].name, "Factory & co");
    EXPECT_TRUE(entries[1].factory);
    // Empty slots are not written. The items therefore carry their slot numbers 0 and 2, and a
    // reader must use idx rather than the position in the list.
    ASSERT_EQ(entries[0].items.size(), 2u);
    EXPECT_EQ(entries[0].items[0].idx, 0);
    EXPECT_EQ(entries[0].items[1].idx, 2);
    // Stored paths are cut from the canonical form, so the root must be canonical too before its
    // length is used. What remains begins with a slash.
    const std::string root = fs::canonical(mRoot).string();
    EXPECT_EQ(entries[0].items[1].path, canonicalPresetPath(c).substr(root.size()));
    EXPECT_EQ(entries[0].items[1].path.front(), '/');

    // With the flag set only factory playlists are returned. The list still held two entries, so a
    // size of one also shows that parsing replaces the content instead of adding to it.
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(entries, true));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].items.size(), 1u);

    // The catalogue follows a file changed by another program: a slot the file's playlist lacks is
    // emptied, an item whose preset the catalogue does not hold stays as missing, the playlists the
    // file lacks go (factory ones, and those after them, too) and a new one comes with its items.
    mController->savePlaylist("Gone", 5, false);
    mController->savePlaylist("Late", 7, false);
    std::ofstream(PlaylistComponent::sPlaylistConfFile, std::ios::trunc)
        << R"(<rootnode><playlist idx="1" name="Mine" factory="0"><item idx="2" path="/x"/></playlist>)"
        << R"(<playlist idx="4" name="Loaded" factory="0"><item idx="3" path=")"
        << canonicalPresetPath(a).substr(root.size()) << R"("/><item idx="4" path="/elsewhere/none"/></playlist>)"
        << "</rootnode>";
    log.Clear();
    // The file now holds playlists 1 and 4, while the catalogue holds 1, 5, 6 and 7. After
    // following, only 1 and 4 remain.
    ASSERT_TRUE(mController->followPlaylistFile());
    const auto mine = mController->getPlaylistContent(1);
    // Slot 0 is empty because the file no longer has an item there. Slot 2 is empty because no
    // preset is recorded for /x; that item is reported through the missing items instead.
    EXPECT_EQ(mine[0].name, "");
    EXPECT_EQ(mine[2].name, "");
    EXPECT_TRUE(log.Has("[Playlist Cleaning] Playlist Gone [idx:5] on db not found on file : Delete"));
    EXPECT_TRUE(log.Has("[Playlist Cleaning] Preset " + canonicalPresetPath(a) +
                        " [playlist idx:1] on db not found on file : Delete"));
    std::vector<int> numbers;
    for (const PlaylistInfo& playlist : mController->listPlaylists())
        numbers.push_back(playlist.idx);
    EXPECT_EQ(numbers, (std::vector<int>{1, 4}));
    EXPECT_EQ(mController->getPlaylistContent(4)[3].name, canonicalPresetPath(a));
    // An item without a recorded preset keeps its slot number, and its path is given in full: the
    // root followed by the stored /elsewhere/none.
    const auto missing = mController->getMissingPlaylistItems(4);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].idx, 4);
    EXPECT_EQ(missing[0].name, root + "/elsewhere/none");
    ASSERT_EQ(mController->getMissingPlaylistItems(1).size(), 1u);
    EXPECT_EQ(mController->getMissingPlaylistItems(1)[0].name, root + "/x");
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
}

TEST_F(Catalogue, MalformedPlaylistFiles)
{
    PlaylistComponent::sPlaylistConfFile = (mRoot / "plugin.playlist.xml").string();
    // The entries column counts what was read before the failure: with a bad factory flag in the
    // second playlist the first one remains, but a bad item drops the playlist around it. A
    // missing factory attribute is logged and still accepted. The expected columns point at the
    // ampersand of the character reference: in the name case ten characters of root tag, then 25
    // up to and including the letter a, put it at column 36.
    const struct
    {
        const char* what;
        const char* xml;
        bool ok;
        std::size_t entries;
        const char* log;
    } cases[] = {
        {"no factory", R"(<rootnode><playlist idx="1" name="A"><item idx="0" path="/p"/></playlist></rootnode>)", true, 1,
         "[XML] Playlist file : you should define a factory attribute for each playlist"},
        {"factory true", R"(<rootnode><playlist idx="1" name="A" factory="1"/><playlist idx="2" name="B" factory="true"/></rootnode>)",
         false, 1, "Invalid argument for attribute factory in node factory: required 0 or 1"},
        {"item without path", R"(<rootnode><playlist idx="1" name="A" factory="0"><item idx="0"/></playlist></rootnode>)",
         false, 0, "Attribute (path) required not defined"},
        // A NUL byte ("&#0;") is no XML: the file is not parsed.
        {"NUL byte in a name",
         R"(<rootnode><playlist idx="1" name="a&#0;b" factory="0"/><playlist idx="2" name="B" factory="0"/></rootnode>)",
         false, 0, " : reference to invalid character number at line 1, column 36 in "},
        {"NUL byte in a path",
         R"(<rootnode><playlist idx="1" name="A" factory="0"><item idx="0" path="/p&#0;q"/></playlist></rootnode>)",
         false, 0, " : reference to invalid character number at line 1, column 72 in "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the parser opens the file.
        std::ofstream(PlaylistComponent::sPlaylistConfFile, std::ios::trunc) << c.xml;
        LogCapture log({"gui"});
        std::vector<PlaylistFileEntry> entries;
        EXPECT_EQ(PlaylistComponent::ParseFromFile(entries, false), c.ok);
        EXPECT_EQ(entries.size(), c.entries);
        EXPECT_TRUE(log.Contains(c.log));
    }
    // Numbers beyond an int are the nearest int, as for every number read from a file.
    std::ofstream(PlaylistComponent::sPlaylistConfFile, std::ios::trunc)
        << R"(<rootnode><playlist idx="99999999999" name="A" factory="0"><item idx="-99999999999" path="/p"/>)"
        << R"(<item idx="nan" path="/q"/></playlist></rootnode>)";
    std::vector<PlaylistFileEntry> entries;
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(entries, false));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].idx, INT_MAX);
    ASSERT_EQ(entries[0].items.size(), 2u);
    EXPECT_EQ(entries[0].items[0].idx, INT_MIN);
    // Text that is not a number, here nan, is read as 0.
    EXPECT_EQ(entries[0].items[1].idx, 0);

    // A file that does not exist is a failed parse, not an empty list of playlists.
    fs::remove(PlaylistComponent::sPlaylistConfFile);
    EXPECT_FALSE(PlaylistComponent::ParseFromFile(entries, false));
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
}

// The reading that the catalogue follows leaves out what the format does not allow and reads on,
// and makes out of a text that does not parse what playlists and items it names; either counts as
// a file not read whole.
TEST_F(Catalogue, TheCataloguesReadingOfADamagedFileKeepsWhatItCanMakeOut)
{
    const std::string file = (mRoot / "plugin.playlist.xml").string();
    // The last column is the text that the loop below builds: number, name, the word factory if
    // set, a colon, then each item as slot=path. A flag of true counts as factory and yes does
    // not. In the unclosed tag case &#x41; and &#66; become A and B. In the missing quote case the
    // first item is lost, but the second must not be swallowed by its open value, so 1=/e remains.
    const struct
    {
        const char* what;
        const char* xml;
        PlaylistFileRead read;
        const char* playlists;
    } cases[] = {
        {"whole", R"(<rootnode><playlist idx="1" name="A" factory="1"><item idx="0" path="/p"/></playlist></rootnode>)",
         PlaylistFileRead::Whole, "1 A factory: 0=/p\n"},
        {"empty: being made, or cut to nothing", "", PlaylistFileRead::Unreadable, ""},
        {"an item without its path, a playlist without its name, a factory flag that is neither 0 nor 1",
         R"(<rootnode><playlist idx="1" name="A" factory="0"><item idx="0"/><item idx="1" path="/q"/></playlist>)"
         R"(<playlist idx="2" factory="0"/><playlist idx="3" name="C" factory="true"/>)"
         R"(<playlist idx="4" name="D" factory="yes"/></rootnode>)",
         PlaylistFileRead::Unreadable, "1 A: 1=/q\n3 C factory:\n4 D:\n"},
        {"no closing tag",
         "<rootnode>\n <playlist idx=\"0\" name=\"Mine &amp; yours\" factory=\"0\">\n  <item idx=\"0\" "
         "path=\"/a\"/>\n  <item idx=\"2\"/>\n </playlist>\n <playlist idx='1' name='B &#x41;&#66;' "
         "factory=\"true\">\n  <item idx=\"5\" path=\"/b\"/>",
         PlaylistFileRead::Unreadable, "0 Mine & yours: 0=/a\n1 B AB factory: 5=/b\n"},
        {"what comments and character data hold is no playlist",
         R"(<rootnode><!-- <playlist idx="9" name="Hidden"> --><![CDATA[<playlist idx="8" name="Data">]]>)"
         R"(<playlist idx="1" name="A" factory="0"><item idx="3" path="/c"/>)",
         PlaylistFileRead::Unreadable, "1 A: 3=/c\n"},
        {"a value without its closing quote ends its tag, unread",
         R"(<rootnode><playlist idx="1" name="A" factory="0"><item idx="0" path="/d/><item idx="1" path="/e"/>)",
         PlaylistFileRead::Unreadable, "1 A: 1=/e\n"},
        {"a NUL byte in a name or path", R"(<rootnode><playlist idx="1" name="A&#0;" factory="0"/>)"
                                         R"(<playlist idx="2" name="B" factory="0"><item idx="0" path="/&#0;"/>)",
         PlaylistFileRead::Unreadable, "2 B:\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Binary mode writes the text byte for byte, so line ends are not translated on any
        // platform.
        std::ofstream(file, std::ios::trunc | std::ios::binary) << c.xml;
        const PlaylistFileContent content = PlaylistFile::Read(file);
        EXPECT_EQ(content.read, c.read);
        std::string described;
        // Putting the result into one string compares numbers, names, flags, items and their order
        // at once, and a mismatch prints the whole content.
        for (const PlaylistFileEntry& playlist : content.entries)
        {
            described += std::to_string(playlist.idx) + " " + playlist.name;
            described += std::string(playlist.factory ? " factory" : "") + ":";
            for (const PlaylistFileItem& item : playlist.items)
                described += " " + std::to_string(item.idx) + "=" + item.path;
            described += "\n";
        }
        EXPECT_EQ(described, c.playlists);
    }
    fs::remove(file);
    // An absent file is told apart from an empty one, which the table expects as Unreadable.
    EXPECT_EQ(PlaylistFile::Read(file).read, PlaylistFileRead::Missing);
}

// An item below the presets root is stored relative to it and read back to the same path; one
// elsewhere (a folder whose name merely begins with the root's) is stored in full, and comes back
// behind the root (the catalogue then looks it up as stored).
TEST(PlaylistPaths, StoredRelativeToTheRootOnlyBelowIt)
{
    // The second case shares the characters /a/b with its root but has no separator after them, so
    // it is not below it. The root itself is not below itself either and is stored in full. With
    // the root / or an empty root, the path is the same in all three forms.
    const struct
    {
        const char* root;
        const char* full;
        const char* stored;
        const char* readBack;
    } cases[] = {{"/a/b", "/a/b/Instrument/User/Bank/P", "/Instrument/User/Bank/P", "/a/b/Instrument/User/Bank/P"},
                 {"/a/b", "/a/bc/P", "/a/bc/P", "/a/b/a/bc/P"},
                 {"/a/b", "/a/b", "/a/b", "/a/b/a/b"},
                 {"/", "/x/P", "/x/P", "/x/P"},
                 {"", "/x/P", "/x/P", "/x/P"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.root) + " " + c.full);
        EXPECT_EQ(PlaylistFile::StoredPath(c.root, c.full), c.stored);
        EXPECT_EQ(PlaylistFile::FullPath(c.root, c.stored), c.readBack);
    }
    // A stored path without a leading slash gets a separator after the root, and the doubled one
    // inside it is reduced to one.
    EXPECT_EQ(PlaylistFile::FullPath("/a/b", "Instrument//P"), "/a/b/Instrument/P") << "separators made single";
}

// A playlist file nested beyond the parser's recursion, or of denser nodes than the writer writes
// (empty elements took 25 times their size in the parser's nodes), is refused before it is parsed.
TEST_F(Catalogue, DeepAndDensePlaylistFilesAreRefusedUnparsed)
{
    PlaylistComponent::sPlaylistConfFile = (mRoot / "plugin.playlist.xml").string();
    const std::string& file = PlaylistComponent::sPlaylistConfFile;
    // Each element takes four bytes, so with the ten of the opening and the eleven of the closing
    // root tag the text has 400,021 bytes. Divided by 8 this allows 50,002 nodes.
    std::string siblings;
    for (int i = 0; i < 100000; ++i)
        siblings += "<a/>";
    // Both columns can be worked out. The root is level 1 and ten characters long and each
    // playlist tag has 39, so the 256th playlist, at level 257, starts at 10 + 255 * 39 + 1 =
    // 9956. In the second text the root counts as one node, so the 50,002nd small element is one
    // too many and starts at 10 + 50,001 * 4 + 1 = 200015.
    const struct
    {
        const char* what;
        std::string xml;
        std::string refusal;
    } cases[] = {
        {"40,000 levels",
         "<rootnode>" + Brivant::Testing::NestedXml(40000, R"(<playlist idx="1" name="A" factory="0">)") +
             "</rootnode>",
         "elements nested deeper than 256 levels at line 1, column 9956"},
        // 400,021 bytes hold 50,002 nodes of a written file.
        {"100,000 empty elements", "<rootnode>" + siblings + "</rootnode>",
         "more than 50002 elements, attributes and texts (one per 8 bytes) at line 1, column 200015"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::trunc) << c.xml;
        LogCapture log({"gui"});
        std::vector<PlaylistFileEntry> entries;
        EXPECT_FALSE(PlaylistComponent::ParseFromFile(entries, false));
        EXPECT_TRUE(entries.empty());
        // The message carries the file's path twice: once from the caller that reports the failure
        // and once at the end of the reason.
        EXPECT_TRUE(log.Contains("[XML] Error on parse playlist file " + file + " : " + c.refusal + " in " + file));
    }
    fs::remove(PlaylistComponent::sPlaylistConfFile);
    PlaylistComponent::sPlaylistConfFile.clear();
}

// A playlist file that is no regular file, or far larger than any, is refused by name at once: a
// fifo blocked the reader, /dev/zero took memory without end.
TEST_F(Catalogue, SpecialAndOversizedPlaylistFilesAreRefusedAtOnce)
{
    // The size limit comes from the XML code's constant, while its wording in the refusal is given
    // here as text, so the two have to be changed together.
    for (const auto& file : Brivant::Testing::MakeHostileFiles(mRoot / "hostile", Brivant::xml_tools::kMaxXmlFileBytes, "64 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            // The static name is set inside the guarded body, once for each kind of file, and
            // cleared after the loop.
            PlaylistComponent::sPlaylistConfFile = file.path;
            LogCapture log({"gui"});
            std::vector<PlaylistFileEntry> entries;
            EXPECT_FALSE(PlaylistComponent::ParseFromFile(entries, false)) << file.what;
            EXPECT_TRUE(entries.empty()) << file.what;
            // The whole message is compared, so each kind of file must be refused for its own
            // reason and with its own path.
            EXPECT_TRUE(log.Has("[XML] Error on parse playlist file " + file.path + " : " + file.refusal + file.path))
                << file.what;
        });
    PlaylistComponent::sPlaylistConfFile.clear();
}

TEST_F(Catalogue, EditedInfoRewritesRenamesAndMovesTheFile)
{
    PresetDataId id = Id("Deep", "Bass");
    id.comment = "old";
    const std::string path = WritePreset(id);
    const std::string key = std::to_string(mController->addOrUpdatePreset(id, path, 1, true));
    // Reads the row again on each call, as a map from column name to text. The alias pack makes
    // the joined pack's name available under that key in place of the numeric reference.
    const auto rowOf = [&] {
        std::map<std::string, std::string> row;
        Db().execute("SELECT pi.name, pi.comment, pi.favorite, pi.file_path, pi.time_last_save, p.name AS pack FROM "
                     "Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id = " +
                         key,
                     columnMapCallback, &row);
        return row;
    };

    // The marker for a multiple selection means that the field is left as it is. With the marker
    // in all eight fields the update must change no preset data.
    PresetInfoViewer::InfoFields same;
    for (std::string* field : {&same.name, &same.comment, &same.packName, &same.packId, &same.soundDesigner,
                               &same.typeId, &same.typeName, &same.favorite})
        *field = PresetInfoViewer::kMultipleSelection;
    mController->updatePresetInfo(same, key, false, false);
    auto row = rowOf();
    EXPECT_EQ(row["name"], "Deep");
    EXPECT_EQ(row["comment"], "old");
    EXPECT_EQ(row["pack"], "Bass");
    // The row was recorded with time 1, so equality with the file's own time shows that even an
    // edit without changes brings the row's time up to date.
    EXPECT_EQ(row["time_last_save"], std::to_string(fs::last_write_time(path)));
    // updatePresetInfo also writes to the fields it is given: it fills in the path of the preset.
    // The copies made from this object below carry that path with them.
    EXPECT_EQ(same.filePath, path);

    // The selected preset is renamed and moved to another bank.
    mController->getModel().getResultRows() = {{id, std::stoi(key), path}};
    // The preset has to be the current selection, because the end of this step checks that the
    // selection follows the file to its new place.
    mController->selectResult(0);
    PresetInfoViewer::InfoFields edit = same;
    edit.name = "Deeper";
    edit.packName = "Keys";
    // Asking for the key creates the pack row, so the name and the key in the edit describe the
    // same pack.
    edit.packId = std::to_string(mController->getPackKey("Keys", false));
    edit.comment = "new";
    edit.favorite = "1";
    mController->updatePresetInfo(edit, key, true, false);
    // The path is made of root, instrument, User, bank and preset name, so the new bank changes
    // the folder and the new name the file.
    const std::string moved = (mRoot / GetInstrumentFullName(2) / "User" / "Keys" / "Deeper").string();
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_FALSE(fs::exists(path));
    // The rename and the move must end as one file: neither the old path nor the new name in the
    // old bank may be left behind.
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path() / "Deeper"));
    row = rowOf();
    EXPECT_EQ(row["name"], "Deeper");
    EXPECT_EQ(row["comment"], "new");
    EXPECT_EQ(row["favorite"], "1");
    EXPECT_EQ(row["pack"], "Keys");
    EXPECT_EQ(row["file_path"], moved);
    // The edit has to reach the file as well as the row, so the comment and the mark are read back
    // from the moved file.
    PresetDataId written;
    ASSERT_TRUE(ReadPresetDataId(moved, written));
    EXPECT_EQ(written.comment, "new");
    EXPECT_TRUE(written.favorite);
    EXPECT_EQ(mController->getModel().getSelectedFilePath(), moved);
    EXPECT_EQ(mController->getModel().getSelectedPreset().name, "Deeper");

    // Names that would leave the bank folder are refused; unknown keys are logged.
    LogCapture log({"preset"});
    // Starts from the fields that change nothing, so the refused name is the only reason why the
    // update has no effect. The file and the row both keep the name Deeper.
    PresetInfoViewer::InfoFields escape = same;
    escape.name = "../../outside";
    mController->updatePresetInfo(escape, key, false, false);
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_EQ(rowOf()["name"], "Deeper");
    mController->updatePresetInfo(same, "9999", false, false);
    EXPECT_TRUE(log.Has("Preset not found in DB. key_id=9999"));
}

// A preset file of the catalogue's folders that is no regular file, far larger than any preset or
// closed to its user: the walk passes over it at once within a preset's memory (a 700 MB file
// took 973 MB), names it with why, and catalogues the other presets.
TEST_F(Catalogue, HostileFilesInThePresetFoldersArePassedOverByName)
{
    for (const auto& kind : Brivant::Testing::HostileKinds())
    {
        SCOPED_TRACE(kind.what);
        // A catalogue of its own, which the user nobody may create beside the presets.
        const fs::path root = mTemp.Path() / ("walk " + std::to_string(static_cast<int>(kind.kind)));
        const std::string folder = (root / GetInstrumentFullName(2)).string();
        PresetData preset;
        preset.id = Id("Good", "Bass");
        ASSERT_TRUE(WritePresetFile(GetPresetFilePath(preset.id, folder), preset));
        // The bad preset is first written as a valid file under its regular name and then
        // replaced, so nothing but the kind of file sets it apart from the good one.
        preset.id = Id("Bad", "Bass");
        const std::string bad = GetPresetFilePath(preset.id, folder);
        ASSERT_TRUE(WritePresetFile(bad, preset));
        ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(bad, kind.kind));
        // The body may run as another user, who needs access to the bank folder and, through the
        // next line, the right to create the database in the root.
        Brivant::Testing::OpenToOtherUsers(fs::path(bad).parent_path().string());
        fs::permissions(root, fs::perms::all_all);

        // The body returns its findings as text and the comparison is made outside on the returned
        // string, so the result does not depend on variables changed inside the body.
        const auto body = [&] {
            // The capture must exist before the controller, because the folders are walked while
            // the controller is being constructed.
            LogCapture log({"preset"});
            std::string outcome;
            Brivant::Testing::RunGuarded(
                kind.what,
                [&] {
                    // The update is asked for and the background work is off, so the walk has
                    // finished when the constructor returns and the query below sees all its rows.
                    PresetBrowserController controller((root / "presets.db").string(), mInstruments, "Polydeck", true,
                                                       false);
                    for (const std::string& name :
                         Column(controller.getModel().getDatabase(), "SELECT name FROM Preset_Id ORDER BY name"))
                        outcome += "catalogued " + name + "\n";
                },
                std::chrono::seconds(20), std::size_t(512) << 20);
            // Only the refusals are kept from the log, and they are added after the catalogued
            // names, which fixes the order of the expected text.
            for (const std::string& line : log.Messages())
                if (line.rfind("Invalid preset", 0) == 0)
                    outcome += line + "\n";
            return outcome;
        };
        const std::optional<std::string> outcome = Brivant::Testing::RunAsReaderOf(kind.kind, body);
        // An empty optional means that the body gave no result; the assertion stops the test
        // before the value is read.
        ASSERT_TRUE(outcome) << "the case did not end as the user nobody";
        // Exactly one preset and one refusal are expected: a second refusal or a row for Bad would
        // change the text. The limit of 16 MiB is again given as wording.
        EXPECT_EQ(*outcome, "catalogued Good\nInvalid preset : " +
                                Brivant::Testing::HostileRefusal(kind.kind, bad, "16 MiB") + "\n");
    }
}
