/*
 * Exercises how a controller fills its preset database from preset files in a temporary folder. A
 * test writes files through the fixture, opens a controller on the database path, and reads the
 * result back with SQL and the Status table. State passes from one controller to the next through
 * the database file, so tests close one and open another to show what a rebuild keeps, updates or
 * drops. DBUpdate and UpdateCounter carry claims and change notices between controllers.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fstream>

#include <algorithm>
#include <chrono>
#include <thread>

#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "RegisteredGrids.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;
using Brivant::Testing::RegisteredGrids;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
class Rebuild : public ::testing::Test
{
protected:
    // With update set and asynchronous clear, the rebuild is over when the constructor returns, so
    // a test can query at once. The path is read at the time of the call, which lets a test change
    // mPath first.
    std::unique_ptr<PresetBrowserController> Open(bool update, bool asynchronous = false)
    {
        return std::make_unique<PresetBrowserController>(mPath, mInstruments, "", update, asynchronous);
    }

    // The path follows from the id; the same name and bank with another designer and type
    // overwrite the first file. A failed write is noted by EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    std::string Write(const std::string& name, const std::string& bank, const std::string& designer = "Ann",
                      const std::string& type = "Bass")
    {
        PresetData preset;
        preset.id.name = name;
        preset.id.bank = bank;
        preset.id.instrument = 2;
        preset.id.type = type;
        preset.id.soundDesigner = designer;
        preset.id.characteristics = {"Dark", "Brand New"};
        const std::string path = GetPresetFilePath(preset.id, InstrumentFolder());
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WritePresetFile(path, preset));
        return path;
    }

    std::string InstrumentFolder() const { return (mRoot / GetInstrumentFullName(2)).string(); }

    // The callback gathers the results as text through the pointer to values, so even a count is
    // compared with a string such as "4".
    static std::vector<std::string> Column(PresetBrowserController& controller, const std::string& sql)
    {
        std::vector<std::string> values;
        controller.getModel().getDatabase().execute(sql, textListCallback, &values);
        return values;
    }

    static std::string Status(PresetBrowserController& controller, const std::string& name)
    {
        std::string value;
        std::uint64_t timestamp = 0;
        controller.getModel().readStatus(name, value, timestamp);
        return value;
    }

    // Members are initialised in the order of declaration, so mTemp must stay above mRoot and
    // mPath, which are built from it.
    TempFolder mTemp;
    fs::path mRoot = mTemp.Path();
    std::string mPath = (mTemp.Path() / "presets.db").string();
    std::vector<std::string> mInstruments{GetInstrumentName(2)};
};
} // namespace

TEST_F(Rebuild, RecordsTheFilesOfThreeLevelsBelowEachInstrumentFolder)
{
    const std::string deep = Write("Deep", "Bass", "");
    Write("Sub", "Bass");
    // Valid content at the right depth, so the leading dot alone keeps it out.
    Write(".hidden", "Bass");
    // A valid copy directly in the instrument folder, too shallow to be recorded; the copy in
    // Deeper is one level too deep.
    const std::string loose = InstrumentFolder() + "/Loose";
    fs::copy_file(deep, loose);
    fs::create_directories(InstrumentFolder() + "/User/Bass/Deeper");
    fs::copy_file(deep, InstrumentFolder() + "/User/Bass/Deeper/TooDeep");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // rebuild starts.
    std::ofstream(InstrumentFolder() + "/User/Bass/Broken") << "not a preset";

    auto controller = Open(true);
    EXPECT_EQ(Column(*controller, "SELECT name FROM Preset_Id ORDER BY name"), (std::vector<std::string>{"Deep", "Sub"}));
    // A preset without sound designer gets its file's name.
    EXPECT_EQ(Column(*controller, "SELECT sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
                                  "pi.sound_designer ORDER BY pi.name"),
              (std::vector<std::string>{"Deep", "Ann"}));
    EXPECT_EQ(Column(*controller, "SELECT COUNT(*) FROM Preset_Characteristics"), std::vector<std::string>{"4"});
    // The rebuild's claim must be given back at the end, or a later controller would hold off
    // while it looks fresh.
    EXPECT_EQ(Status(*controller, "DBUpdate"), "0");
    EXPECT_EQ(Status(*controller, "UpdateCounter"), "0");
    EXPECT_TRUE(controller->isBackgroundRebuildIdle());
}

TEST_F(Rebuild, OnlyChangedFilesAreReadAgain)
{
    const std::string deep = Write("Deep", "Bass");
    const std::string sub = Write("Sub", "Bass");
    std::string deepKey;
    {
        auto controller = Open(true);
        deepKey = Column(*controller, "SELECT key_id FROM Preset_Id WHERE name = 'Deep'").at(0);
    }
    // Unchanged time: not read again, even though the file is now garbage.
    const std::time_t subTime = fs::last_write_time(sub);
    std::ofstream(sub, std::ios::trunc) << "garbage";
    // Writing the garbage moved the time, so the old one is put back to make the file look
    // untouched.
    fs::last_write_time(sub, subTime);
    // Changed time and content: updated through its key.
    Write("Deep", "Bass", "Zed", "Lead");
    // File times here count whole seconds, so a rewrite within the same second could look
    // unchanged; ten seconds more rules that out.
    fs::last_write_time(deep, fs::last_write_time(deep) + 10);
    // Gone: its row goes.
    auto controller = Open(true);
    EXPECT_EQ(Column(*controller, "SELECT key_id FROM Preset_Id WHERE name = 'Deep'"), std::vector<std::string>{deepKey});
    EXPECT_EQ(Column(*controller, "SELECT t.name FROM Preset_Id pi JOIN Types t ON t.key_id = pi.type WHERE pi.name = "
                                  "'Deep'"),
              std::vector<std::string>{"Lead"});
    EXPECT_EQ(Column(*controller, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string>{"2"});
    controller.reset();

    fs::remove(sub);
    controller = Open(true);
    EXPECT_EQ(Column(*controller, "SELECT name FROM Preset_Id"), std::vector<std::string>{"Deep"});
}

TEST_F(Rebuild, PresetsAreCommittedInBatchesOfThirtyOne)
{
    // 62 is exactly 2 x 31, the case where nothing is left over for the final batch, which is
    // committed all the same.
    for (int index = 0; index < 62; ++index)
        Write("P" + std::to_string(index), "Bass");
    auto controller = Open(false);
    // Capturing starts after Open so that statements run by the constructor are not counted.
    LogCapture log({"database"});
    controller->processPresetsFiles(InstrumentFolder(), true, {});
    // The names, two full batches and the last (empty) one.
    EXPECT_EQ(log.Count("[execute] COMMIT"), 4);
    EXPECT_EQ(Column(*controller, "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string>{"62"});
    EXPECT_EQ(Status(*controller, "UpdateCounter"), "0");  // a missing counter restarts at 0
    controller->incrementUpdateCounter();
    EXPECT_EQ(Status(*controller, "UpdateCounter"), "1");

    LogCapture missing({"preset"});
    controller->processPresetsFiles((mRoot / "nowhere").string(), true, {});
    EXPECT_TRUE(missing.Has("[DIR NOT FOUND] Cannot process presets " + (mRoot / "nowhere").string()));
}

TEST_F(Rebuild, RecordsCanonicalPathsThroughLinksAndDotDot)
{
    const std::string deep = Write("Deep", "Bass");
    // A bank folder that is a link to a folder elsewhere...
    const fs::path store = mTemp.Path() / "store" / "Bass";
    fs::create_directories(store);
    // The file is moved out of the instrument folder, so the link made below is the one way to
    // reach it from there.
    fs::rename(Write("Low", "Bass"), store / "Low");
    fs::create_directories(fs::path(InstrumentFolder()) / "Shared");
    fs::create_directory_symlink(store, fs::path(InstrumentFolder()) / "Shared" / "Bass");
    // ...and a link to a preset file, named as the file is (so that reading it changes nothing).
    fs::create_directories(fs::path(InstrumentFolder()) / "Factory" / "Bass");
    fs::create_symlink(deep, fs::path(InstrumentFolder()) / "Factory" / "Bass" / "Deep");
    // The catalogue named through a ".." part.
    fs::create_directories(mTemp.Path() / "sub");
    // Set before Open, which reads mPath. The folder sub has to exist for the ".." part to
    // resolve.
    mPath = (mTemp.Path() / "sub" / ".." / "presets.db").string();

    auto controller = Open(true);
    // The linked Deep resolves to the same file as the first path, which leaves two rows. Sorting
    // matches the ORDER BY of the query.
    std::vector<std::string> expected = {fs::canonical(deep).string(), fs::canonical(store / "Low").string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Column(*controller, "SELECT file_path FROM Preset_Id ORDER BY file_path"), expected)
        << "the link to the file names the file itself";

    // Known under their canonical paths: a second rebuild reads and writes nothing.
    const auto keys = Column(*controller, "SELECT key_id FROM Preset_Id ORDER BY key_id");
    controller.reset();
    LogCapture log({"database"});
    controller = Open(true);
    EXPECT_EQ(Column(*controller, "SELECT key_id FROM Preset_Id ORDER BY key_id"), keys);
    EXPECT_EQ(log.Count("INSERT OR REPLACE INTO Preset_Id"), 0);
}

TEST_F(Rebuild, AFreshClaimOfAnotherProgramIsRespected)
{
    {
        auto first = Open(false);
        first->getModel().getDatabase().execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES "
                                                "('DBUpdate', '1', ?)",
                                                {std::to_string(GetCurrentTimeInSeconds() - 10)});
    }
    Write("Deep", "Bass");
    auto polling = Open(true);
    // Deep stays unread and the claim stays at 1: a controller that finds a fresh claim neither
    // rebuilds nor resets it.
    EXPECT_TRUE(Column(*polling, "SELECT name FROM Preset_Id").empty());
    EXPECT_EQ(Status(*polling, "DBUpdate"), "1");
    polling.reset();

    auto stale = Open(false);
    // At 121 seconds the claim counts as abandoned and is taken over. The two cases place the
    // limit somewhere between 10 and 121 seconds.
    stale->getModel().getDatabase().execute(
        "INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdate', '1', ?)",
        {std::to_string(GetCurrentTimeInSeconds() - 121)});
    stale.reset();
    auto rebuilding = Open(true);
    EXPECT_EQ(Column(*rebuilding, "SELECT name FROM Preset_Id"), std::vector<std::string>{"Deep"});
    EXPECT_EQ(Status(*rebuilding, "DBUpdate"), "0");
}

TEST_F(Rebuild, BackgroundRebuildIsCollectedByTheTimerAndPollingReloads)
{
    Write("Deep", "Bass");
    auto controller = Open(true, true);
    // The test counts on the rebuild being collected in timerCallback, which has not run yet, so a
    // quick worker does not spoil this check.
    EXPECT_FALSE(controller->isBackgroundRebuildIdle());
    // A rebuild that hangs ends the loop after 20 seconds and fails the ASSERT instead of blocking
    // the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!controller->isBackgroundRebuildIdle() && std::chrono::steady_clock::now() < deadline)
    {
        controller->timerCallback(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(controller->isBackgroundRebuildIdle());
    EXPECT_EQ(Column(*controller, "SELECT name FROM Preset_Id"), std::vector<std::string>{"Deep"});

    // Another program's change raises the counter; the poll reloads the grids.
    RegisteredGrids grids(*controller);
    controller->setPackFilters(&grids.factory, &grids.user);
    controller->setTypesFilter(&grids.types);
    controller->setCharacteristicsFilter(&grids.characteristics);
    controller->setPlaylistFilter(&grids.playlists);
    controller->setInstrumentFilter(&grids.instruments, nullptr);
    controller->refresh();
    EXPECT_EQ(grids.types.GetItemNames(), std::vector<std::string>{"Bass"});

    // A second controller on the same database plays the other program. Its raised counter is what
    // tells the first one to reload at its next timer call.
    auto other = Open(false);
    PresetDataId id;
    id.name = "Lead";
    id.bank = "Bass";
    id.instrument = 2;
    id.type = "Keys";
    id.soundDesigner = "Bob";
    other->addOrUpdatePreset(id, (mRoot / "Lead").string(), 1, true);
    other->incrementUpdateCounter();
    controller->timerCallback(0);
    EXPECT_EQ(grids.types.GetItemNames(), (std::vector<std::string>{"Bass", "Keys"}));
    // The controller was given pointers to the grids, and grids is destroyed before controller, so
    // they are cleared first.
    controller->clearRegistrations();
}

TEST_F(Rebuild, DestroyingDuringABackgroundRebuildWaitsForIt)
{
    for (int index = 0; index < 40; ++index)
        Write("P" + std::to_string(index), "Bank" + std::to_string(index % 4));
    // These static settings are shared by the whole test program, so they are cleared again at the
    // end of the test.
    PlaylistComponent::sPlaylistConfFile = (mRoot / "plugin.playlist.xml").string();
    PlaylistComponent::sPlaylistPresetsRoot = mRoot.string();
    {
        auto controller = Open(true, true);
        controller->savePlaylist("While rebuilding", 0, false);  // the file is left alone meanwhile
    }
    // The playlist file appears although the save came during the rebuild, and DBUpdate is back at
    // 0: closing early loses neither.
    EXPECT_TRUE(fs::exists(PlaylistComponent::sPlaylistConfFile));
    auto controller = Open(false);
    EXPECT_EQ(Status(*controller, "DBUpdate"), "0");
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
}
