/*
 * Drives the playlist panel and the preset controller behind it over a database in a temporary
 * folder. Tests store playlists and presets through the controller, refresh the panel with
 * ShowItems, then read back labels, item names and selection. Timed work is not waited for: tests
 * call timerCallback themselves. The second fixture works on the shared preset store and covers
 * the hook that looks for the delete dialog below the registered browser. Static paths, the
 * resources folder and the browser registration outlive a single test, so the tests that set them
 * also put them back.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>

#include "BrowserFixture.h"
#include "DeclarativeUI/ElementRegistry.h"
#include "Preset/InstrumentTable.h"
#include "PresetBrowser/PresetBrowser.h"
#include "basictools/CException.h"
#include "dialogs/OkCancelDialog.h"
#include "PresetBrowser/PlaylistComponent.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "foundation/Resources.h"
#include "testing/LogCapture.h"
#include "testing/TempFolder.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
// Googletest builds a new fixture for each test, so each one starts with its own folder, database
// and panel and no stored playlists.
class PlaylistPanel : public ::testing::Test
{
protected:
    // Reads the stored playlists from the controller rather than the panel's items, so a test can
    // tell a change in the database from a change on screen.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const PlaylistInfo& info : mController.listPlaylists())
            labels.push_back(PlaylistComponent::GetPlaylistLabel(info));
        return labels;
    }

    /** Records a preset and fills slots of a playlist with it. */
    void Fill(int playlist, std::initializer_list<int> slots)
    {
        // Name, bank and path are the same on each call, so a second Fill reuses the one preset
        // and adds slots to those already filled.
        PresetDataId id;
        id.name = "Deep";
        id.bank = "Bass";
        id.instrument = 2;
        // The path ties the two controller calls together: the preset is recorded under it and the
        // slots refer to it.
        const std::string path = (mTemp.Path() / "Deep").string();
        mController.addOrUpdatePreset(id, path, 1, true);
        for (int slot : slots)
            mController.setPlaylistPreset(path, playlist, slot);
    }

    // Declaration order matters: the controller needs the folder's path and the panel needs the
    // controller's address. Destruction runs in reverse, so the panel goes before the controller
    // and the folder goes last.
    TempFolder mTemp;
    PresetBrowserController mController{(mTemp.Path() / "presets.db").string(), {}, "", false, false};
    PlaylistComponent mPanel{"Playlists Filter", SmartFilledComponent::SFilledComponentData{"Playlists", "", "", ""},
                             &mController};
};
} // namespace

// Playlist indexes start at 0 while labels show the index plus one, so index 2 reads "3 - Third".
TEST_F(PlaylistPanel, NumbersAndLabels)
{
    mPanel.ShowItems({}, false, false);
    // The trailing " + " entry is there even when no playlist exists, so item lists are one longer
    // than the playlist lists.
    EXPECT_EQ(mPanel.GetItemNames(), std::vector<std::string>{" + "});
    EXPECT_EQ(mPanel.GetNextFreePlaylistIndex(), 0);
    LogCapture log({"gui"});
    mPanel.AddItem("First");
    EXPECT_TRUE(log.Has("Add Playlist First in index 0"));
    EXPECT_EQ(Labels(), std::vector<std::string>{"1 - First"});
    EXPECT_EQ(mPanel.GetItemNames(), (std::vector<std::string>{"First", " + "}));

    mController.savePlaylist("Third", 2, false);
    // Index 1 stays empty here, and the label keeps the stored number instead of closing the gap.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 - First", "3 - Third"}));
    // The next free index is one past the highest in use: with 0 and 2 taken it is 3, not the gap
    // at 1.
    EXPECT_EQ(mPanel.GetNextFreePlaylistIndex(), 3);
    // The argument is a position in the list, not a playlist index: position 1 holds the playlist
    // stored at index 2. A position past the end gives an entry whose idx is -1.
    EXPECT_EQ(mPanel.GetPlaylistInfo(1).name, "Third");
    EXPECT_EQ(mPanel.GetPlaylistInfo(5).idx, -1);
    mController.savePlaylist("Last", 127, false);
    // With 127 taken there is no higher index to give, so the answer is -1 although index 1 is
    // still unused.
    EXPECT_EQ(mPanel.GetNextFreePlaylistIndex(), -1);

    // The same number of playlists keeps the items as they are.
    mPanel.ShowItems({"a", "b", "c"}, false, false);
    const auto items = mPanel.GetItemNames();
    mPanel.ShowItems({"x", "y", "z"}, false, false);
    EXPECT_EQ(mPanel.GetItemNames(), items);
}

TEST_F(PlaylistPanel, UsedLengthAndDropTargets)
{
    mController.savePlaylist("Open", 0, false);
    mController.savePlaylist("Factory", 1, true);
    mController.savePlaylist("Empty", 2, false);
    // Two presets far apart show that length is measured to the last filled slot: slots 3 and 125
    // give 125 + 1 = 126, not 2.
    Fill(0, {3, 125});
    EXPECT_EQ(mPanel.GetUsedLength(0), 126);
    EXPECT_EQ(mPanel.GetUsedLength(2), 0);
    // -1 also stands for a playlist that does not exist, which keeps it apart from an empty one
    // with length 0.
    EXPECT_EQ(mPanel.GetUsedLength(9), -1);
    mPanel.ShowItems({"Open", "Factory", "Empty"}, false, false);
    mPanel.UpdateDropTargets(1);
    // Four flags for three playlists: the last belongs to the " + " entry. One more preset fits in
    // "Open" since 126 + 1 = 127, while the factory playlist refuses drops though it is empty.
    EXPECT_EQ(mPanel.mDropAllowed, (std::vector<bool>{true, false, true, false}));
    mPanel.UpdateDropTargets(3);
    // Three presets would bring "Open" to 129, which is too long, but the empty playlist still
    // takes them.
    EXPECT_EQ(mPanel.mDropAllowed, (std::vector<bool>{false, false, true, false}));
    Fill(0, {126});
    EXPECT_EQ(mPanel.GetUsedLength(0), 127);
    Fill(0, {127});
    // Once the last slot, 127, is filled the length is reported as -1 instead of 128, so callers
    // must not read the result as a plain count.
    EXPECT_EQ(mPanel.GetUsedLength(0), -1);
    mPanel.stopTimer();
}

TEST_F(PlaylistPanel, DeletionKeepsOrClearsTheSelection)
{
    for (int idx : {0, 1, 2})
        mController.savePlaylist("P" + std::to_string(idx), idx, false);
    mPanel.ShowItems({"P0", "P1", "P2"}, false, false);
    mPanel.SetSelectedPlaylist(2);
    // Asking only notes the playlist as pending; the deletion itself happens in the timer
    // callback, which the test calls directly.
    mPanel.AskDeletePlaylist(1);
    EXPECT_EQ(mPanel.mPendingDeletion, 1);
    mPanel.timerCallback();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 - P0", "3 - P2"}));
    // The selection is a playlist index, so it stays 2 although P2 has moved up to the second
    // place in the list.
    EXPECT_EQ(mPanel.mSelectedPlaylist, 2);
    EXPECT_EQ(mPanel.GetItemNames(), (std::vector<std::string>{"P0", "P2", " + "}));
    // The pending mark is cleared after the deletion.
    EXPECT_EQ(mPanel.mPendingDeletion, -1);
    // P2 now sits at position 1 but keeps index 2, so this call also shows that deletion goes by
    // index. Removing the selected playlist resets the selection to -1.
    mPanel.AskDeletePlaylist(2);
    mPanel.timerCallback();
    EXPECT_EQ(mPanel.mSelectedPlaylist, -1);
    mPanel.stopTimer();
}

TEST_F(PlaylistPanel, StudioView)
{
    int switched = 0;
    mPanel.mStudioViewSwitchInstrument.connect([&] { ++switched; });
    // Outside the studio view the call must change nothing and emit nothing.
    mPanel.SwitchStudioViewInstrument(0);
    EXPECT_EQ(switched, 0);
    EXPECT_FALSE(mPanel.mStudioView);
    mPanel.SetStudioView(1);
    EXPECT_TRUE(mPanel.mStudioView);
    // Entering the view selects the first playlist but no row yet; a row is chosen only by the
    // instrument switch below.
    EXPECT_EQ(mPanel.mSelectedPlaylist, 0);
    EXPECT_EQ(mPanel.mSelectedRow, -1);
    mPanel.SwitchStudioViewInstrument(4);
    EXPECT_EQ(mPanel.mStudioInstrument, 4);
    EXPECT_EQ(mPanel.mSelectedRow, 0);
    EXPECT_EQ(switched, 1);
    std::vector<int> announced;
    mPanel.mStudioViewSwitchInstrumentId.connect([&](int id) { announced.push_back(id); });
    // Set directly to skip the switch signal, so only the step to the next instrument is observed.
    // From 9 the announced id is 11, so the step is not a plain increment.
    mPanel.mStudioInstrument = 9;
    mPanel.SwitchToNextStudioInstrument();
    EXPECT_EQ(announced, std::vector<int>{11});
    mPanel.SetStudioView(0);
    EXPECT_EQ(mPanel.mSelectedPlaylist, -1);
}

TEST(PlaylistFirstUse, CopiesTheFactoryPlaylistsAsFactoryOnes)
{
    TempFolder folder;
    Brivant::Resources* resources = Brivant::Resources::getInstance();
    // The resources object is shared by the whole process, so its folder is remembered here and
    // restored at the end.
    const std::string previous = resources->GetResourcesFolder();
    resources->SetResourcesFolder((folder.Path() / "Resources").string());
    // The XML carries no factory mark, so the flag checked further down must come from the
    // first-use copy or its parsing.
    folder.WriteFile("Resources/plugin.playlist.xml",
                     R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist idx="0" name="Starter">)"
                     R"(<item idx="0" path="/Castrel V3/Factory/Bass/Deep"/></playlist></rootnode>)");
    LogCapture log({"gui"});
    // The returned text is the path of the copied playlist's preset; the later call, which copies
    // nothing, returns an empty string.
    EXPECT_EQ(PlaylistComponent::InitPlaylistFile(), "/Castrel V3/Factory/Bass/Deep");
    EXPECT_TRUE(log.Has("The Playlist has never been used, copy them from Factory on first use"));
    EXPECT_EQ(PlaylistComponent::sPlaylistConfFile, (folder.Path() / "User" / "plugin.playlist.xml").string());
    std::vector<PlaylistFileEntry> entries;
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(entries, false));
    // An assertion rather than an expectation, because entries[0] is read next and would be out of
    // range on an empty list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].factory);

    // The user's file, once there, is kept.
    std::ofstream(PlaylistComponent::sPlaylistConfFile, std::ios::trunc) << "<rootnode/>";
    EXPECT_EQ(PlaylistComponent::InitPlaylistFile(), "");
    // These statics still point into the temporary folder, which disappears with this test, so
    // they are emptied for whatever runs next.
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
    resources->SetResourcesFolder(previous);
}

TEST_F(PlaylistPanel, TakesPlaylistAndResultRowDragsOnly)
{
    juce::Component source;
    const std::pair<const char*, bool> cases[] = {
        {"ROW_PRESET_DRAG", true}, {"DRAG_PLAYLIST", true}, {"PresetBrowser_drag_type", false}, {"", false}};
    for (const auto& [description, wanted] : cases)
    {
        const juce::DragAndDropTarget::SourceDetails details(juce::var(description), &source, {});
        // The description is added to the message because otherwise a failing loop pass would not
        // show which case it was.
        EXPECT_EQ(mPanel.isInterestedInDragSource(details), wanted) << description;
    }
}

TEST_F(PlaylistPanel, DropHidesTheDraggingLineAndAsksForThePresetInfo)
{
    DeclarativeUI::SmartComponent& line = mPanel.GetDraggingLine();
    EXPECT_EQ(line.getName().toStdString(), "Playlists Filter_DraggingLine");
    EXPECT_EQ(line.getParentComponent(), &mPanel);
    EXPECT_FALSE(line.isVisible());

    int updates = 0;
    mPanel.mUpdatePresetInfo.connect([&] { ++updates; });
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails details(juce::var("DRAG_PLAYLIST"), &source, {});
    // The line starts hidden, so it is shown by hand first; without that the check below would
    // pass even if the panel did nothing.
    line.setVisible(true);
    mPanel.itemDragExit(details);
    EXPECT_FALSE(line.isVisible());
    // Leaving the panel ends the drag display but must not ask for the preset info; only the drop
    // raises the count to 1.
    EXPECT_EQ(updates, 0);
    line.setVisible(true);
    mPanel.itemDropped(details);
    EXPECT_FALSE(line.isVisible());
    EXPECT_EQ(updates, 1);
}

namespace
{
class PlaylistDialogBinding : public Brivant::Testing::BrowserFixture
{
protected:
    /** The hook's exception text, empty when it did not throw. */
    std::string InitError(PlaylistComponent& panel)
    {
        // Only CException is turned into text; any other exception passes through and fails the
        // test.
        try
        {
            panel.InitAfterAllGUILoaded(nullptr);
        }
        catch (const Brivant::CException& exception)
        {
            return exception.what();
        }
        return {};
    }
};
} // namespace

TEST_F(PlaylistDialogBinding, FindsTheBrowsersDeleteDialogOrThrows)
{
    // The expected text includes the source position of the throw, so moving that statement in
    // PlaylistComponent changes this string too.
    const std::string missing =
        "Missing mandatory delete dialog in PresetBrowser(src/PresetBrowser/PlaylistComponent::Line 50)";
    SmartFilledComponent::SFilledComponentData data;
    data.table = "Playlists";
    PlaylistComponent panel("Playlists Filter", data, mController);
    EXPECT_EQ(InitError(panel), missing) << "no browser registered";

    PresetBrowser browser("Smart_preset_browser", Manager(), *mController);
    mController->setPresetBrowser(&browser);
    // The dialogs hang below a holder rather than the browser itself, so the lookup has to search
    // deeper than direct children.
    auto* holder = new DeclarativeUI::SmartComponent("dialogs");
    browser.AddChildSmartComponent(holder);
    // A dialog of the right type but another name must not be accepted, which shows that the name
    // decides.
    auto* other = new OkCancelDialog("confirm delete preset dialog", "", [](BrivantDialog*) { return true; }, "Ok",
                                     "Cancel");
    holder->AddChildSmartComponent(other);
    EXPECT_EQ(InitError(panel), missing) << "only another dialog";

    auto* dialog = new OkCancelDialog("missing playlist delete dialog", "", [](BrivantDialog*) { return true; },
                                      "Ok", "Cancel");
    holder->AddChildSmartComponent(dialog);
    EXPECT_EQ(InitError(panel), "");
    EXPECT_EQ(panel.mDeleteDialog, dialog) << "found below a child of the browser";
    // The controller holds a raw pointer to the browser on this stack and outlives it, so the
    // registration is dropped before the browser is destroyed.
    mController->clearRegistrations();
}

TEST_F(PlaylistDialogBinding, TagBuildsThePanelWhichNeedsTheBrowser)
{
    EXPECT_NE(DeclarativeUI::ElementRegistry::FindComponent("playlistcomponent"), nullptr);
    LogCapture log({"gui"});
    // No browser is registered in this test, so the panel's hook throws; Build turns that into a
    // false result and a log line instead of letting the exception out.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <playlistcomponent title="Playlists Filter" x="0" y="0" w="300" h="40" table="Playlists" item-h="20"
                           edit-width="70"/>
        </components></rootnode>)"))
        << "no browser holds the delete dialog";
    EXPECT_TRUE(log.Contains("gui", " : Missing mandatory delete dialog in PresetBrowser("));
}
