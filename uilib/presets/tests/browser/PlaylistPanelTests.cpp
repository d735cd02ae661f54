/*
 * Drives a PlaylistComponent over a real PresetBrowserController whose database lies in a
 * temporary folder, so an edit made on the panel goes through the controller and is read back from
 * the catalogue, the item labels or the playlist file. Playlist numbers run from 0 to 127 in the
 * code and are shown one higher in the labels. Signals of the panel are checked by connecting
 * lambdas that count or collect what they receive. The paths of the playlist file and the
 * resources folder are shared by the whole process, so the tests that set them put them back
 * before they end.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>

#include "BrowserFixture.h"
#include "uiengine/ElementRegistry.h"
#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PresetBrowser.h"
#include "basictools/CException.h"
#include "dialogs/OkCancelDialog.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "foundation/Resources.h"
#include "presets/browser/EditableButton.h"
#include "testmain/HostileFiles.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
// Gives each test a catalogue of its own and a panel that is not registered with the controller. A
// test that changes the catalogue directly therefore calls ShowItems or ShowCatalogue before it
// looks at the items.
class PlaylistPanel : public ::testing::Test
{
protected:
    // Reads the controller's list and not the panel's items, so a test can tell what was recorded
    // from what is shown. A playlist "Third" with number 2 gives "3 - Third".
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
        PresetDataId id;
        id.name = "Deep";
        id.bank = "Bass";
        id.instrument = 2;
        // The path serves as the key that links the preset to its slots; no file is created there.
        // Repeated calls use the same path, so later slots hold the same preset.
        const std::string path = (mTemp.Path() / "Deep").string();
        mController.addOrUpdatePreset(id, path, 1, true);
        for (int slot : slots)
            mController.setPlaylistPreset(path, playlist, slot);
    }

    // One item to a row, 20 pixels high and without padding, so that the tests of positions can
    // work with fixed coordinates.
    static SmartFilledComponent::SFilledComponentData PanelData()
    {
        SmartFilledComponent::SFilledComponentData data{"Playlists", "", "", ""};
        data.elemByRow = 1;
        data.itemHeight = 20;
        data.padding = 0;
        data.notMatching = SmartFilledComponent::kShowNotMatching;
        data.icon.iconFontFile.clear();
        return data;
    }

    /** Lays the panel out one item to a row, 20 pixels each, from the catalogue's playlists. */
    void ShowCatalogue()
    {
        mPanel.setBounds(0, 0, 200, 400);
        // The qualified name bypasses PlaylistComponent's own version, which throws when no
        // registered browser holds the delete dialog. This fixture has no browser.
        mPanel.SmartFilledComponent::InitAfterAllGUILoaded(nullptr);
        std::vector<std::string> names;
        for (const PlaylistInfo& info : mController.listPlaylists())
            names.push_back(info.name);
        // Plain names go in, yet the items come out numbered, as "3 - Shipped" for number 2, with
        // the add item " + " after them.
        mPanel.ShowItems(names, false, false);
    }

    // The position counts rows, not playlist numbers: with the playlists 0, 1 and 4 shown, number
    // 4 is Item(2) and the add item is Item(3).
    EditableButton& Item(std::size_t position) { return *mPanel.GetItems().at(position); }

    // The order of these members matters. The controller's database lies in the folder and the
    // panel holds a pointer to the controller, so they are built in this order and destroyed in
    // reverse.
    TempFolder mTemp;
    PresetBrowserController mController{(mTemp.Path() / "presets.db").string(), {}, "", false, false};
    PlaylistComponent mPanel{"Playlists Filter", PanelData(), &mController};
};
} // namespace

TEST_F(PlaylistPanel, NumbersAndLabels)
{
    mPanel.ShowItems({}, false, false);
    EXPECT_EQ(mPanel.GetItemNames(), std::vector<std::string>{" + "});
    // An empty catalogue gives number 0, which AddItem then takes for "First".
    EXPECT_EQ(mPanel.GetNextFreePlaylistIndex(), 0);
    LogCapture log({"gui"});
    mPanel.AddItem("First");
    EXPECT_TRUE(log.Has("Add Playlist First in index 0"));
    EXPECT_EQ(Labels(), std::vector<std::string>{"1 - First"});
    EXPECT_EQ(mPanel.GetItemNames(), (std::vector<std::string>{"1 - First", " + "}));

    mController.savePlaylist("Third", 2, false);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 - First", "3 - Third"}));
    // The next free number follows the highest one in use and does not fill gaps: with 0 and 2
    // taken it is 3, although 1 is free.
    EXPECT_EQ(mPanel.GetNextFreePlaylistIndex(), 3);
    EXPECT_EQ(mPanel.GetPlaylistInfo(1).name, "Third");
    // A number that no playlist has is answered with an entry whose idx is -1.
    EXPECT_EQ(mPanel.GetPlaylistInfo(5).idx, -1);
    mController.savePlaylist("Last", 127, false);
    // 127 is the last number. Once it is taken the answer is -1, even though lower numbers such as
    // 1 are still free.
    EXPECT_EQ(mPanel.GetNextFreePlaylistIndex(), -1);

    // The same number of playlists keeps the items as they are.
    mPanel.ShowItems({"a", "b", "c"}, false, false);
    const auto items = mPanel.GetItemNames();
    mPanel.ShowItems({"x", "y", "z"}, false, false);
    EXPECT_EQ(mPanel.GetItemNames(), items);
}

// A change of the panel that the playlist file cannot take (its folder is gone, say) is not made:
// the panel stays as the file is and tells why, where the change was made, and nothing promises a
// later save. Once the file can be written, the next change writes it and tells nothing.
TEST_F(PlaylistPanel, AChangeThatThePlaylistFileCannotTakeIsNotMadeAndTold)
{
    // The folder "User" is not created yet, so writing the file below it fails with the system's
    // "No such file or directory", which the message repeats.
    PlaylistComponent::sPlaylistPresetsRoot = mTemp.Path().string();
    PlaylistComponent::sPlaylistConfFile = (mTemp.Path() / "User" / "plugin.playlist.xml").string();
    std::vector<std::string> told;
    mPanel.mPlaylistFileError.connect([&](const std::string& text) { told.push_back(text); });
    mPanel.ShowItems({}, false, false);
    LogCapture log({"preset", "gui"});
    mPanel.AddItem("First");
    EXPECT_EQ(told, std::vector<std::string>{"The playlists cannot be saved to " +
                                             PlaylistComponent::sPlaylistConfFile + " : No such file or directory"});
    EXPECT_TRUE(Labels().empty()) << "the change is not made";
    EXPECT_EQ(mPanel.GetItemNames(), std::vector<std::string>{" + "}) << "the panel shows the file's playlists";
    EXPECT_EQ(log.Count("next save"), 0);

    fs::create_directories(mTemp.Path() / "User");
    // The same action as before, now with the folder in place. The refused "First" used up no
    // number, so "Second" gets number 0 and the label "1 - Second".
    mPanel.AddItem("Second");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(Labels(), std::vector<std::string>{"1 - Second"});
    std::vector<PlaylistFileEntry> saved;
    // Reads the file itself, since the labels above only prove what the catalogue holds. ASSERT is
    // needed on the size because saved[0] is read next.
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(saved, false));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Second");
    // These are static members that outlive the fixture. Left set, they would point later tests at
    // this test's temporary folder.
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
}

// Covers the room left in a playlist of 128 slots and, from it, which items accept a drop of a
// given number of presets.
TEST_F(PlaylistPanel, UsedLengthAndDropTargets)
{
    mController.savePlaylist("Open", 0, false);
    mController.savePlaylist("Factory", 1, true);
    mController.savePlaylist("Empty", 2, false);
    Fill(0, {3, 125});
    // The used length is the highest filled slot plus one, gaps included: slots 3 and 125 give
    // 126, not 2. A playlist without presets gives 0, an unknown number -1.
    EXPECT_EQ(mPanel.GetUsedLength(0), 126);
    EXPECT_EQ(mPanel.GetUsedLength(2), 0);
    EXPECT_EQ(mPanel.GetUsedLength(9), -1);
    mPanel.ShowItems({"Open", "Factory", "Empty"}, false, false);
    mPanel.UpdateDropTargets(1);
    // One entry for each item, the add item last. "Open" takes one more preset, as 126 + 1 = 127
    // fits in 128 slots; the factory playlist refuses whatever its length.
    EXPECT_EQ(mPanel.mDropAllowed, (std::vector<bool>{true, false, true, false}));
    mPanel.UpdateDropTargets(3);
    // 126 + 3 = 129 exceeds the 128 slots, so "Open" now refuses, while the empty playlist still
    // accepts.
    EXPECT_EQ(mPanel.mDropAllowed, (std::vector<bool>{false, false, true, false}));
    Fill(0, {126});
    EXPECT_EQ(mPanel.GetUsedLength(0), 127);
    Fill(0, {127});
    // With slot 127 filled nothing can be appended, and the result is -1 instead of 128. The
    // caller thus sees the same value for a full playlist and an unknown one.
    EXPECT_EQ(mPanel.GetUsedLength(0), -1);
    mPanel.stopTimer();
}

// Deletion takes two steps: AskDeletePlaylist notes the number in mPendingDeletion, and
// timerCallback carries it out. The callback is called by hand so that the test does not wait for
// a timer.
TEST_F(PlaylistPanel, DeletionKeepsOrClearsTheSelection)
{
    for (int idx : {0, 1, 2})
        mController.savePlaylist("P" + std::to_string(idx), idx, false);
    mPanel.ShowItems({"P0", "P1", "P2"}, false, false);
    mPanel.SetSelectedPlaylist(2);
    mPanel.AskDeletePlaylist(1);
    EXPECT_EQ(mPanel.mPendingDeletion, 1);
    mPanel.timerCallback();
    // The remaining playlists keep their numbers: "P2" stays number 2 although it moves up to the
    // second row. The selection is held as a number, so it still points at "P2".
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 - P0", "3 - P2"}));
    EXPECT_EQ(mPanel.mSelectedPlaylist, 2);
    EXPECT_EQ(mPanel.GetItemNames(), (std::vector<std::string>{"1 - P0", "3 - P2", " + "}));
    EXPECT_EQ(mPanel.mPendingDeletion, -1);
    mPanel.AskDeletePlaylist(2);
    mPanel.timerCallback();
    // This time the deleted playlist is the selected one, so the selection falls back to -1, which
    // stands for none.
    EXPECT_EQ(mPanel.mSelectedPlaylist, -1);
    mPanel.stopTimer();
}

TEST_F(PlaylistPanel, ItemsAreNumberedWithSubButtonsAndDragsForUserPlaylistsOnly)
{
    mController.savePlaylist("Mine", 0, false);
    // The last argument marks a factory playlist. It is what deprives the item of its delete and
    // edit buttons and of dragging below.
    mController.savePlaylist("Shipped", 2, true);
    ShowCatalogue();
    EXPECT_EQ(mPanel.GetItemNames(), (std::vector<std::string>{"1 - Mine", "3 - Shipped", " + "}));
    EditableButton& mine = Item(0);
    // ASSERT stops the test here on a null button, because the button is dereferenced two lines
    // further on.
    ASSERT_NE(mine.GetDeleteButton(), nullptr);
    ASSERT_NE(mine.GetEditButton(), nullptr);
    EXPECT_EQ(mine.GetDeleteButton()->getName(), juce::String(mine.getName() + " delete"));
    EXPECT_TRUE(mine.IsDraggable());
    EXPECT_EQ(mine.GetDragDescription(), "DRAG_PLAYLIST");
    EXPECT_FALSE(mine.GetEditMode());
    EditableButton& shipped = Item(1);
    EXPECT_EQ(shipped.GetDeleteButton(), nullptr);
    EXPECT_EQ(shipped.GetEditButton(), nullptr);
    EXPECT_FALSE(shipped.IsDraggable());
    EditableButton& add = Item(2);
    // The add item is in edit mode from the start, while a playlist's item enters it only for a
    // rename.
    EXPECT_TRUE(add.GetEditMode());
    EXPECT_EQ(add.mJustification, juce::Justification::centred);
    EXPECT_TRUE(add.isVisible());
    EXPECT_FALSE(add.GetToggleState());

    // Number 127 taken: no playlist can be added, the add item goes.
    mController.savePlaylist("Last", 127, false);
    ShowCatalogue();
    // The add item stays in the list, so its position is still valid; it is merely invisible. With
    // three playlists it stands at position 3 instead of 2.
    EXPECT_EQ(mPanel.GetItemNames().back(), " + ");
    EXPECT_FALSE(Item(3).isVisible());
    mPanel.ClearSelection();
    EXPECT_FALSE(Item(3).isVisible()) << "clearing the selection keeps it hidden";
}

TEST_F(PlaylistPanel, SelectingAPlaylistSwitchesItsItemOnAndTheOthersOff)
{
    // The gap after 1 makes number and position differ, so a mix-up of the two would show: number
    // 4 is the third item.
    for (int idx : {0, 1, 4})
        mController.savePlaylist("P" + std::to_string(idx), idx, false);
    ShowCatalogue();
    // Set by hand to a value other than -1, so that the check below proves that selecting a
    // playlist resets the selected row.
    mPanel.mSelectedRow = 3;
    mPanel.SetSelectedPlaylist(4);
    EXPECT_EQ(mPanel.mSelectedRow, -1);
    EXPECT_EQ((std::vector<bool>{Item(0).GetToggleState(), Item(1).GetToggleState(), Item(2).GetToggleState()}),
              (std::vector<bool>{false, false, true}));
    // Leaves an item in the middle of a rename. Selecting another playlist has to close its editor
    // and end its edit mode.
    Item(0).SetEditMode(true);
    Item(0).ShowEditor();
    mPanel.SetSelectedPlaylist(1);
    EXPECT_FALSE(Item(0).IsEditorShown());
    EXPECT_FALSE(Item(0).GetEditMode());
    EXPECT_TRUE(Item(1).GetToggleState());
    EXPECT_FALSE(Item(2).GetToggleState());

    int signals = 0;
    mPanel.mMouseDownVoid.connect([&] { ++signals; });
    // ChangeSelectedPlaylist signals only when the number differs from the current one. Number 1
    // was selected above, so the first call is silent and the change to 0 signals once.
    mPanel.ChangeSelectedPlaylist(1);
    EXPECT_EQ(signals, 0) << "already selected";
    mPanel.ChangeSelectedPlaylist(0);
    EXPECT_EQ(signals, 1);
    mPanel.ClearSelection();
    EXPECT_EQ(mPanel.mSelectedPlaylist, -1);
    EXPECT_FALSE(Item(0).GetToggleState());
}

// A drop point gives a target number only in the upper third of an item, and only if the number
// right after the playlist above is free.
TEST_F(PlaylistPanel, APlaylistMovesOnlyIntoTheFreeNumberAfterThePlaylistAbove)
{
    mController.savePlaylist("Zero", 0, false);
    mController.savePlaylist("Two", 2, false);
    mController.savePlaylist("Three", 3, false);
    ShowCatalogue();
    // One item to a row, 20 high, a pixel apart.
    ASSERT_EQ(Item(1).getBounds(), juce::Rectangle<int>(0, 21, 200, 20));
    const struct
    {
        int x;
        int y;
        // The row under the point, or -1 below the last item. The rows start at 0, 21, 42 and 63.
        int item;
        // The number that a playlist dropped there would get, or -1 for no move. At y = 22 the
        // item is number 2 and the one above is 0, so the target is 0 + 1 = 1. At y = 26 the
        // offset into the row is 5, still below 6; at y = 27 it is 6 and the target is gone.
        int target;
    } cases[] = {
        {5, 3, 0, -1},     // the first item has no playlist above it
        {150, 22, 1, 1},   // upper third of playlist 2, after playlist 0: number 1 is free
        {5, 26, 1, 1},     // still the upper third (20 / 3 = 6)
        {5, 27, 1, -1},    // lower down
        {5, 43, 2, -1},    // playlist 3 right after playlist 2: no free number
        {5, 64, 3, -1},    // the add item
        {5, 300, -1, -1},  // below every item
        {900, 22, 1, 1},   // the horizontal position does not count
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(mPanel.GetItemIndexAt({c.x, c.y}), c.item) << c.x << "," << c.y;
        EXPECT_EQ(mPanel.GetMoveTargetIndex({c.x, c.y}), c.target) << c.x << "," << c.y;
    }
}

TEST_F(PlaylistPanel, ReturnInAnItemsEditorRenamesItsPlaylist)
{
    mController.savePlaylist("Old", 0, false);
    mController.savePlaylist("Other", 1, false);
    ShowCatalogue();
    EditableButton& item = Item(0);
    // Plays a whole rename without a keyboard: opens the editor, sets its text without a change
    // message, and calls the listener method for the return key directly.
    const auto pressReturn = [&](const std::string& text) {
        item.SetEditMode(true);
        item.ShowEditor();
        item.GetEditor().GetEditor().setText(juce::String(text), false);
        item.textEditorReturnKeyPressed(item.GetEditor().GetEditor());
    };
    LogCapture log({"gui"});
    // The editor's text may be the full label with its number. Unchanged, it must not be taken as
    // a new name, which would be shown as "1 - 1 - Old".
    pressReturn("1 - Old");
    EXPECT_FALSE(log.Contains("Update Playlist")) << "the label unchanged: nothing happens";
    EXPECT_EQ(item.mText, "1 - Old");

    pressReturn("New");
    EXPECT_TRUE(log.Has("Update Playlist New in index 0"));
    // The catalogue stores the bare name; the number in front is added for the label alone.
    EXPECT_EQ(mController.listPlaylists().front().name, "New");
    EXPECT_EQ(item.mText, "1 - New");
    EXPECT_FALSE(item.IsEditorShown());
    EXPECT_FALSE(item.GetEditMode());

    pressReturn("");
    EXPECT_EQ(mController.listPlaylists().front().name, "New") << "an empty name changes nothing";
    EXPECT_EQ(item.mText, "1 - New");
    EXPECT_EQ(Item(1).mText, "2 - Other");
}

TEST_F(PlaylistPanel, TheRenameEditorsTakeTheControllersRestriction)
{
    mController.savePlaylist("Old", 0, false);
    ShowCatalogue();
    // Registered between the two showings, so that the loop checks an item shown before the
    // registration and one that comes after it.
    mController.setPlaylistFilter(&mPanel);
    mController.savePlaylist("Later", 1, false);
    ShowCatalogue();
    for (std::size_t position : {0u, 1u})
    {
        juce::TextEditor& editor = Item(position).GetEditor().GetEditor();
        editor.setText("", false);
        // insertTextAtCaret passes the text through the editor's input filter, as typing does;
        // setText would not. Of the 26 letters 21 are kept.
        editor.insertTextAtCaret("abcdefghijklmnopqrstuvwxyz");
        EXPECT_EQ(editor.getText().length(), 21) << position;
    }
    // The panel is destroyed before the controller, so the controller must drop its pointer to the
    // panel first.
    mController.forgetPlaylistFilter();
}

TEST_F(PlaylistPanel, StudioView)
{
    int switched = 0;
    mPanel.mStudioViewSwitchInstrument.connect([&] { ++switched; });
    // Outside studio view the switch is ignored: no signal and no change of view.
    mPanel.SwitchStudioViewInstrument(0);
    EXPECT_EQ(switched, 0);
    EXPECT_FALSE(mPanel.mStudioView);
    mPanel.SetStudioView(1);
    EXPECT_TRUE(mPanel.mStudioView);
    // Entering studio view selects playlist 0 with no row. Switching the instrument then selects
    // row 0, and leaving the view clears the playlist selection.
    EXPECT_EQ(mPanel.mSelectedPlaylist, 0);
    EXPECT_EQ(mPanel.mSelectedRow, -1);
    mPanel.SwitchStudioViewInstrument(4);
    EXPECT_EQ(mPanel.mStudioInstrument, 4);
    EXPECT_EQ(mPanel.mSelectedRow, 0);
    EXPECT_EQ(switched, 1);
    std::vector<int> announced;
    mPanel.mStudioViewSwitchInstrumentId.connect([&](int id) { announced.push_back(id); });
    mPanel.mStudioInstrument = 9;
    mPanel.SwitchToNextStudioInstrument();
    // The next instrument is not simply the number plus one: from 9 the panel announces 11,
    // passing over 10.
    EXPECT_EQ(announced, std::vector<int>{11});
    mPanel.SetStudioView(0);
    EXPECT_EQ(mPanel.mSelectedPlaylist, -1);
}

// First use means that there is no user file: InitPlaylistFile copies the one from the resources
// folder and returns the path of its preset. It returns an empty string when it copies nothing.
TEST(PlaylistFirstUse, CopiesTheFactoryPlaylistsAsFactoryOnes)
{
    TempFolder folder;
    Brivant::Resources* resources = Brivant::Resources::getInstance();
    // Resources is a singleton, so its folder is remembered here and restored at the end for the
    // tests that follow.
    const std::string previous = resources->GetResourcesFolder();
    resources->SetResourcesFolder((folder.Path() / "Resources").string());
    folder.WriteFile("Resources/plugin.playlist.xml",
                     R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist idx="0" name="Starter">)"
                     R"(<item idx="0" path="/Castrel V3/Factory/Bass/Deep"/></playlist></rootnode>)");
    LogCapture log({"gui"});
    EXPECT_EQ(PlaylistComponent::InitPlaylistFile(), "/Castrel V3/Factory/Bass/Deep");
    EXPECT_TRUE(log.Has("The Playlist has never been used, copy them from Factory on first use"));
    // The user's file goes into a folder "User" beside the resources folder, not inside it.
    EXPECT_EQ(PlaylistComponent::sPlaylistConfFile, (folder.Path() / "User" / "plugin.playlist.xml").string());
    std::vector<PlaylistFileEntry> entries;
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(entries, false));
    ASSERT_EQ(entries.size(), 1u);
    // The source file carries no factory mark on its playlist; the entry gets it through the
    // copying.
    EXPECT_TRUE(entries[0].factory);

    // The user's file, once there, is kept.
    std::ofstream(PlaylistComponent::sPlaylistConfFile, std::ios::trunc) << "<rootnode/>";
    EXPECT_EQ(PlaylistComponent::InitPlaylistFile(), "");
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
    resources->SetResourcesFolder(previous);
}

// A factory file that is no regular file, or far larger than any, is refused by name at once and
// nothing is copied: the copy is tried again at the next start.
TEST(PlaylistFirstUse, AFactoryFileThatIsNoRegularFileIsNotCopied)
{
    TempFolder folder;
    Brivant::Resources* resources = Brivant::Resources::getInstance();
    const std::string previous = resources->GetResourcesFolder();
    resources->SetResourcesFolder((folder.Path() / "Resources").string());
    const boost::filesystem::path factory = folder.Path() / "Resources" / "plugin.playlist.xml";
    boost::filesystem::create_directories(factory.parent_path());
    for (const auto& file : Brivant::Testing::MakeHostileFiles(folder.Path() / "hostile", Brivant::xml_tools::kMaxXmlFileBytes,
                                                                          "64 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            // Removes the link left by the previous round, not the file it leads to. In the first
            // round there is nothing to remove, which is no error.
            boost::filesystem::remove(factory);
            boost::filesystem::create_symlink(file.path, factory);
            LogCapture log({"gui"});
            EXPECT_EQ(PlaylistComponent::InitPlaylistFile(), "") << file.what;
            EXPECT_TRUE(log.Has("[Playlist] " + file.refusal + factory.string())) << file.what;
            // Besides proving that nothing was copied, this keeps the rounds independent: with no
            // user file in place, the next one is a first use again.
            EXPECT_FALSE(boost::filesystem::exists(folder.Path() / "User" / "plugin.playlist.xml")) << file.what;
        });
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
    resources->SetResourcesFolder(previous);
}

TEST_F(PlaylistPanel, TakesPlaylistAndResultRowDragsOnly)
{
    juce::Component source;
    // The panel decides by the text of the drag description. Another drag of the browser and an
    // empty description are turned down.
    const std::pair<const char*, bool> cases[] = {
        {"ROW_PRESET_DRAG", true}, {"DRAG_PLAYLIST", true}, {"PresetBrowser_drag_type", false}, {"", false}};
    for (const auto& [description, wanted] : cases)
    {
        const juce::DragAndDropTarget::SourceDetails details(juce::var(description), &source, {});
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
    // Shown by hand, as no real drag takes place. Leaving the panel hides the line without a
    // signal; a drop hides it and asks once for the preset info.
    line.setVisible(true);
    mPanel.itemDragExit(details);
    EXPECT_FALSE(line.isVisible());
    EXPECT_EQ(updates, 0);
    line.setVisible(true);
    mPanel.itemDropped(details);
    EXPECT_FALSE(line.isVisible());
    EXPECT_EQ(updates, 1);
}

namespace
{
// Uses the browser fixture, because the panel looks for its delete dialog in the browser that is
// registered with the controller.
class PlaylistDialogBinding : public Brivant::Testing::BrowserFixture
{
protected:
    /** The hook's exception text, empty when it did not throw. */
    std::string InitError(PlaylistComponent& panel)
    {
        try
        {
            // Called without a qualifier, so PlaylistComponent's own version runs, including its
            // search for the dialog.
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
    // Compared as a whole, with the place named in the brackets, so a change to either part of the
    // message fails the test.
    const std::string missing =
        "Missing mandatory delete dialog in PresetBrowser(src/PresetBrowser/PlaylistComponent::Line 50)";
    SmartFilledComponent::SFilledComponentData data;
    data.table = "Playlists";
    PlaylistComponent panel("Playlists Filter", data, mController);
    EXPECT_EQ(InitError(panel), missing) << "no browser registered";

    PresetBrowser browser("Smart_preset_browser", Manager(), *mController);
    mController->setPresetBrowser(&browser);
    // The dialogs hang one level below the browser, which makes the search go deeper than its
    // direct children.
    auto* holder = new DeclarativeUI::SmartComponent("dialogs");
    browser.AddChildSmartComponent(holder);
    auto* other = new OkCancelDialog("confirm delete preset dialog", "", [](BrivantDialog*) { return true; }, "Ok",
                                     "Cancel");
    holder->AddChildSmartComponent(other);
    EXPECT_EQ(InitError(panel), missing) << "only another dialog";

    // Differs from the dialog above in its name alone, so the name is what the search goes by. The
    // same panel can be initialised again after a failed attempt.
    auto* dialog = new OkCancelDialog("missing playlist delete dialog", "", [](BrivantDialog*) { return true; },
                                      "Ok", "Cancel");
    holder->AddChildSmartComponent(dialog);
    EXPECT_EQ(InitError(panel), "");
    EXPECT_EQ(panel.mDeleteDialog, dialog) << "found below a child of the browser";
    // The browser is a local object and dies before the fixture's controller, so its registration
    // has to be dropped here.
    mController->clearRegistrations();
}

TEST_F(PlaylistDialogBinding, TagBuildsThePanelWhichNeedsTheBrowser)
{
    EXPECT_NE(DeclarativeUI::ElementRegistry::FindComponent("playlistcomponent"), nullptr);
    LogCapture log({"gui"});
    // The same exception as above, met through a layout: Build does not let it out but returns
    // false and leaves the text in the log.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <playlistcomponent title="Playlists Filter" x="0" y="0" w="300" h="40" table="Playlists" item-h="20"
                           edit-width="70"/>
        </components></rootnode>)"))
        << "no browser holds the delete dialog";
    EXPECT_TRUE(log.Contains("gui", " : Missing mandatory delete dialog in PresetBrowser("));
}
