// The playlist panel in a described browser on the desktop, driven by mouse and key events, and the
// playlists across a restart of the whole browser.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Resources.h"
#include "uiengine_testsupport/DesktopInput.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::DesktopInput;
using Brivant::Testing::LogCapture;
using Brivant::Testing::PumpMessageLoop;
using Brivant::Testing::PumpMessageLoopUntil;
namespace fs = boost::filesystem;

namespace
{
/** A browser with every mandatory element, its playlists on the right, and the connections a product makes. */
std::string BrowserDescription()
{
    // The titles are the keys that Find looks up, so renaming one here breaks the tests that ask
    // for it. The two connect elements matter as much as the components: one carries a click on a
    // playlist to the browser, the other carries dragged rows from the result list to the panel.
    // The raw string ends at the first closing parenthesis followed by a double quote, so the XML
    // must not contain that pair.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <constants>
    <string name="BROWSER_GLOB_COLOR_1" value="ffe0e0e0"/>
    <string name="BROWSER_GLOB_COLOR_2" value="ff808080"/>
    <string name="BROWSER_GLOB_COLOR_3" value="ff202020"/>
    <string name="BROWSER_GLOB_COLOR_6" value="ffffffff"/>
    <string name="BROWSER_SPEC_COLOR_2" value="ffc0c0c0"/>
    <string name="BROWSER_SPEC_COLOR_3" value="ff3060c0"/>
    <string name="BROWSER_SPEC_COLOR_4" value="ff404040"/>
    <string name="BROWSER_FONT" value="DejaVu Sans"/>
    <double name="BROWSER_FONTSIZE_TITLE_1" value="12"/>
    <double name="BROWSER_FONTSIZE_TITLE_2" value="14"/>
    <double name="BROWSER_FONTSIZE_TEXT" value="12"/>
    <double name="BROWSER_SCROLLBAR_WIDTH" value="8"/>
    <double name="BROWSER_LINE_HEIGHT" value="20"/>
  </constants>
  <components x="0" y="0" w="900" h="600">
    <presetbrowser title="Smart_preset_browser" x="0" y="0" w="900" h="600">
      <zoomablecomponent title="Filter Viewport" x="0" y="590" w="10" h="10"/>
      <smartfilledcomponent title="Factory Packs Filter" x="0" y="0" w="280" h="30" table="Packs" column="pi.pack"
                            filter-column="factory" filter-value="1" item-h="20" elem-by-row="3"/>
      <smartfilledcomponent title="User Packs Filter" x="0" y="60" w="280" h="30" table="Packs" column="pi.pack"
                            filter-column="factory" filter-value="0" item-h="20" elem-by-row="3"/>
      <smartfilledcomponent title="Types Filter" x="0" y="120" w="280" h="30" table="Types" column="pi.type"
                            item-h="20" elem-by-row="3"/>
      <filtercharacteristicsholder title="Characteristics Filter" x="0" y="180" w="280" h="30"
                                   table="Characteristics" item-h="20" elem-by-row="4"/>
      <smartfilledcomponent title="Instruments Filter" x="0" y="300" w="280" h="30" table="Instruments"
                            column="pi.instrument_key" item-h="20" elem-by-row="3"/>
      <presetbrowserresultlistheader title="PRL Header" x="300" y="0" w="300" h="40">
        <button title="PRL Header Sort Button 1" x="0" y="20" w="100" h="20"/>
        <button title="PRL Header Sort Button 2" x="150" y="20" w="100" h="20"/>
        <button title="PRL Header Sel Button" x="250" y="0" w="50" h="20"/>
      </presetbrowserresultlistheader>
      <presetbrowserresultlist title="PRL Body" x="300" y="50" w="300" h="100"/>
      <presetbrowserresultlistfooter title="PRL Footer" x="300" y="500" w="300" h="20"/>
      <smartsearchbar title="searchbar" x="300" y="540" w="300" h="24"/>
      <button title="clear_filter_button" x="0" y="560" w="80" h="20"/>
      <playlistcomponent title="Playlists Filter" x="620" y="0" w="260" h="60" table="Playlists" item-h="24"
                         elem-by-row="1" padding="2" not-matching="show" edit-width="120" icon-font=""
                         item-bg-color="ff303030" item-active-color="ff3060c0" item-hover-color="ff505050"
                         text-color-active="ffffffff" text-color-hover="ffffffff"/>
      <okcanceldialog title="missing playlist delete dialog" window-title="Delete" x="0" y="0" w="400" h="200"
                      hide="1"/>
    </presetbrowser>
  </components>
  <actions>
    <connect title="playlist chosen" src="Playlists Filter" signal="MouseDownVoid" dest="Smart_preset_browser"
             slot="UpdateResultPlaylist"/>
    <connect title="rows dragged" src="PRL Body" signal="StartDraggingPresetList" dest="Playlists Filter"
             slot="StartDraggingPresetList"/>
  </actions>
</rootnode>)";
}

/** The window that holds the built interface and carries the drags inside it. */
struct DragWindow : juce::Component, juce::DragAndDropContainer
{
};

/** The labels the catalogue's playlists give, followed by the add item: what the panel must show. */
std::vector<std::string> CatalogueLabels(PresetBrowserController& controller)
{
    // Built from what the controller holds at the moment of the call, so a test can compare after
    // each change without spelling out the labels again.
    std::vector<std::string> labels;
    for (const PlaylistInfo& info : controller.listPlaylists())
        labels.push_back(PlaylistComponent::GetPlaylistLabel(info));
    // The blanks around the plus belong to the label; ItemLabelled compares the whole text and
    // finds the add item only with them.
    labels.emplace_back(" + ");
    return labels;
}

/** Builds the browser description into a root in a window on the desktop. */
class OnScreenBrowser
{
public:
    OnScreenBrowser(const fs::path& resources, const std::string& description)
    {
        fs::create_directories(resources);
        const std::string path = (resources / "main.xml").string();
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before BuildUI reads it.
        std::ofstream(path) << description;
        mRoot = std::make_unique<DeclarativeUI::SmartComponent>("MAIN_PANEL");
        BasicPresetManager* store = CSingleton<BasicPresetManager>::getInstance();
        mBuilder = std::make_unique<Brivant::Testing::TestUIBuilder>(mRoot.get(), store);
        // Kept for IsBuilt rather than asserted here, because the fatal gtest assertions return
        // from the function and cannot be used in a constructor.
        mBuilt = mBuilder->BuildUI(path, "");
        mWindow.setSize(900, 600);
        mRoot->setBounds(0, 0, 900, 600);
        // The window does not take ownership of the root; mRoot keeps it, which is why the
        // destructor detaches the children before deleting anything.
        mWindow.addAndMakeVisible(*mRoot);
        mWindow.addToDesktop(0);
        mWindow.setVisible(true);
        // Mouse and key events need a window that is really on screen. The wait ends as soon as it
        // shows, or after 2000 ms; the short pump after it lets messages still queued be handled.
        PumpMessageLoopUntil([this] { return mWindow.isShowing(); }, 2000);
        PumpMessageLoop(50);
    }
    ~OnScreenBrowser()
    {
        // Taken apart from the outside in: the window leaves the desktop, the root is detached
        // without being deleted, then the builder goes before the root whose raw pointer it was
        // given.
        mWindow.removeFromDesktop();
        mWindow.removeAllChildren();
        mBuilder.reset();
        mRoot.reset();
    }

    bool IsBuilt() const { return mBuilt; }
    template <typename T>
    T& Find(const std::string& name)
    {
        // A name that is not found and a component of another type both end as a null pointer
        // here, so the one check below covers both and callers get a reference they need not test.
        T* component = dynamic_cast<T*>(mBuilder->FindComponent(name));
        if (component == nullptr)
            throw std::runtime_error("missing " + name);
        return *component;
    }
    PlaylistComponent& Panel() { return Find<PlaylistComponent>("Playlists Filter"); }
    PresetBrowserResultList& List() { return Find<PresetBrowserResultList>("PRL Body"); }
    DragWindow& Window() { return mWindow; }

    /** The panel's labels of its items in use. */
    std::vector<std::string> Labels() { return Panel().GetItemNames(); }
    // Counts places in the panel, not playlist numbers: with playlists 0, 2 and 3, position 1 is
    // the item of playlist 2. A position past the end throws.
    EditableButton& Item(std::size_t position) { return *Panel().GetItems().at(position); }
    EditableButton& ItemLabelled(const std::string& label)
    {
        PlaylistComponent& panel = Panel();
        // Stops at the visible count, so a label held by an item beyond it is not matched. A label
        // changes with a rename or a move, so look an item up again by its new label afterwards.
        for (std::size_t position = 0; position < panel.GetVisibleCount(); ++position)
            if (panel.GetItems()[position]->mText == label)
                return *panel.GetItems()[position];
        throw std::runtime_error("no item " + label);
    }

private:
    // Declared first and so destroyed last, after the root and the builder that work inside it.
    DragWindow mWindow;
    std::unique_ptr<DeclarativeUI::SmartComponent> mRoot;
    std::unique_ptr<DeclarativeUI::UIBuilder> mBuilder;
    bool mBuilt = false;
};

// Tests first fill the catalogue through mController and then call Show, which builds the browser
// over it. Until Show has run, mScreen and mInput are null and the helpers that use them must not
// be called.
class PlaylistPanelOnScreen : public Brivant::Testing::BrowserFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: AddPath below already writes into the folder that the base fixture
        // provides.
        BrowserFixture::SetUp();
        // As in a new process: the playlist file is set up by the panel's first use.
        PlaylistComponent::sPlaylistConfFile.clear();
        PlaylistComponent::sPlaylistPresetsRoot.clear();
        // One factory preset and two user presets. The tests rely on there being exactly three,
        // since they expect three rows in the result list when no playlist is shown.
        mPaths = {AddPath("Deep", "Core", "Bass", true), AddPath("Warm", "Mine", "Pad", false),
                  AddPath("Soft", "Mine", "Pad", false)};
    }
    void TearDown() override
    {
        // The browser goes while the controller and the folder of the base fixture still exist.
        // The statics outlive the test, so they are emptied last; otherwise a later test could
        // start with a path into this test's folder.
        mScreen.reset();
        BrowserFixture::TearDown();
        PlaylistComponent::sPlaylistConfFile.clear();
        PlaylistComponent::sPlaylistPresetsRoot.clear();
    }

    std::string AddPath(const std::string& name, const std::string& pack, const std::string& type, bool factory)
    {
        AddPreset(name, pack, type, factory);
        // The file name is pack, underscore, name: "Core" and "Deep" give Core_Deep. The path is
        // made canonical so that it can be handed to the controller as a slot's preset.
        return canonicalPresetPath((mFolder.Path() / (pack + "_" + name)).string());
    }

    void Show()
    {
        mScreen = std::make_unique<OnScreenBrowser>(mFolder.Path() / "Resources", BrowserDescription());
        ASSERT_TRUE(mScreen->IsBuilt());
        // Made after the screen because it is bound to that screen's window; events for a
        // component in another window need a DesktopInput of their own.
        mInput = std::make_unique<DesktopInput>(mScreen->Window());
    }

    /** The panel shows the catalogue's playlists, and the item of the selected playlist is the one on. */
    void ExpectPanelShowsTheCatalogue(int selected)
    {
        // The parameter selected is a playlist's idx, not its position or the number in its label:
        // 2 stands for "3 - Beta". With -1 no idx matches, so every playlist's item is expected to
        // be off.
        EXPECT_EQ(mScreen->Labels(), CatalogueLabels(*mController));
        PlaylistComponent& panel = mScreen->Panel();
        EXPECT_EQ(panel.mSelectedPlaylist, selected);
        const std::vector<PlaylistInfo> playlists = mController->listPlaylists();
        // Runs over the playlists only. Item and playlist are paired by position, which holds
        // because the labels were compared in the same order above; the add item at the end is
        // left out.
        for (std::size_t position = 0; position < playlists.size(); ++position)
            EXPECT_EQ(mScreen->Item(position).GetToggleState(), playlists[position].idx == selected)
                << mScreen->Item(position).mText;
    }

    /** Moves over an item until its sub-buttons show, then clicks one of them. */
    void ClickSubButton(EditableButton& item, bool edit)
    {
        mInput->MoveTo(item, item.getWidth() / 3, item.getHeight() / 2);
        // The wait is on the edit button even when the delete button is wanted, as both are
        // expected to appear with the pointer over the item.
        ASSERT_TRUE(PumpMessageLoopUntil([&] { return item.GetEditButton()->isVisible(); }, 2000));
        // An item of a factory playlist has no delete button and returns null for it, so with edit
        // false the item must belong to a user playlist.
        Button& button = edit ? *item.GetEditButton() : *item.GetDeleteButton();
        mInput->Click(button, button.getWidth() / 2, button.getHeight() / 2);
    }

    /** Runs action; when the delete dialog shows meanwhile, its message is kept and its button clicked. */
    void AnsweringTheDialog(bool confirm, const std::function<void()>& action)
    {
        OkCancelDialog& dialog = mScreen->Find<OkCancelDialog>("missing playlist delete dialog");
        bool answered = false;
        std::function<void()> poll;
        // Looks every 20 ms until the dialog has been answered, then stops scheduling itself. It
        // refers to itself and to the locals by reference, which is why it is declared before it
        // is assigned.
        poll = [&] {
            // Shown in a window of its own while it runs.
            if (!answered && dialog.isShowing() && dialog.getTopLevelComponent() != &mScreen->Window())
            {
                answered = true;
                // Read before the click, while the dialog still shows the text for this question.
                mDialogMessages.push_back(dialog.GetMessageLabel().getText().toStdString());
                // Button 1 confirms and button 0 cancels.
                juce::TextButton& button = *dialog.GetButton(confirm ? 1 : 0);
                // The dialog runs in its own top-level window, which mInput does not drive, so a
                // separate input is made for it.
                DesktopInput(*dialog.getTopLevelComponent()).Click(button, 5, button.getHeight() / 2);
            }
            else if (!answered)
                juce::Timer::callAfterDelay(20, poll);
        };
        // Scheduled before action runs, because action is expected to return only after the dialog
        // has closed. The answer therefore has to come from a timer that fires meanwhile, and the
        // check after action needs no further wait.
        juce::Timer::callAfterDelay(20, poll);
        action();
        ASSERT_TRUE(answered) << "the dialog did not show";
    }

    // Canonical paths in the order Deep, Warm, Soft.
    std::vector<std::string> mPaths;
    std::unique_ptr<OnScreenBrowser> mScreen;
    std::unique_ptr<DesktopInput> mInput;
    // One message for each dialog answered, in order, so back() is the latest.
    std::vector<std::string> mDialogMessages;
};
} // namespace

TEST_F(PlaylistPanelOnScreen, AUserSelectsRenamesMovesFillsAndDeletesPlaylists)
{
    // The second argument is the playlist's idx, counted from 0, while labels count from 1. Number
    // 1 is left free on purpose: the drag further down moves Gamma into it.
    mController->savePlaylist("Alpha", 0, false);
    mController->savePlaylist("Beta", 2, false);
    mController->savePlaylist("Gamma", 3, false);
    Show();
    PlaylistComponent& panel = mScreen->Panel();
    EXPECT_EQ(PlaylistComponent::sPlaylistConfFile, (mFolder.Path() / "User" / "plugin.playlist.xml").string())
        << "set up by the panel's first use";
    EXPECT_EQ(mScreen->Labels(), (std::vector<std::string>{"1 - Alpha", "3 - Beta", "4 - Gamma", " + "}));
    // A click on the playlist already selected leaves it, so the selection is cleared to make sure
    // that the next click selects.
    panel.ClearSelection();

    // A click selects a playlist: the browser shows its slots.
    mInput->Click(mScreen->ItemLabelled("3 - Beta"), 40, 12);
    ExpectPanelShowsTheCatalogue(2);
    EXPECT_TRUE(mController->isPlaylistView());

    // Typing a name into the add item creates the next playlist.
    EditableButton& add = mScreen->ItemLabelled(" + ");
    mInput->Click(add, add.getWidth() / 2, 12);
    ASSERT_TRUE(add.IsEditorShown());
    mInput->Type("Delta");
    mInput->Key(juce::KeyPress::returnKey);
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return mController->listPlaylists().size() == 4; }, 2000));
    EXPECT_EQ(mController->listPlaylists().back().name, "Delta");
    // The new playlist follows the highest number in use, 3 + 1 = 4, and does not fill the free
    // number 1.
    EXPECT_EQ(mController->listPlaylists().back().idx, 4);
    EXPECT_EQ(mScreen->Labels(), CatalogueLabels(*mController));

    // The edit button opens the item's editor; Return renames the playlist.
    ASSERT_NO_FATAL_FAILURE(ClickSubButton(mScreen->ItemLabelled("1 - Alpha"), true));
    // Taken by position because the rename changes the label: the same item reads "1 - Alpha"
    // before and "1 - Apex" after.
    EditableButton& alpha = mScreen->Item(0);
    ASSERT_TRUE(alpha.IsEditorShown());
    // The expected name is "Apex" alone, so typing must replace the old name and not add to it.
    mInput->Type("Apex");
    mInput->Key(juce::KeyPress::returnKey);
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return !alpha.IsEditorShown(); }, 2000));
    EXPECT_EQ(mController->listPlaylists().front().name, "Apex");
    EXPECT_EQ(alpha.mText, "1 - Apex");
    ExpectPanelShowsTheCatalogue(2);

    // Dragging Gamma (number 3) onto the upper third of Beta's item moves it into the free number 1.
    EditableButton& gamma = mScreen->ItemLabelled("4 - Gamma");
    EditableButton& beta = mScreen->ItemLabelled("3 - Beta");
    mInput->Press(gamma, 40, 12);
    // The item height is 24, so a third is 8: y 10 lies in the middle third and y 4 in the upper
    // one. The drag first enters the item and then moves up to the part that means "insert
    // before".
    mInput->DragTo(beta, 40, 10);
    mInput->DragTo(beta, 40, 4);
    EXPECT_TRUE(panel.GetDraggingLine().isVisible()) << "the line shows where it goes";
    EXPECT_EQ(panel.GetDraggingLine().getY(), beta.getY() - 2);
    mInput->Release();
    EXPECT_FALSE(panel.GetDraggingLine().isVisible());
    // Only Gamma changes its number, from 3 to 1. Beta keeps 2 and Delta keeps 4, so number 3 is
    // now free and the selection, held by number, still points at Beta.
    EXPECT_EQ(mScreen->Labels(), (std::vector<std::string>{"1 - Apex", "2 - Gamma", "3 - Beta", "5 - Delta", " + "}));
    ExpectPanelShowsTheCatalogue(2);

    // Back to the catalogue: clicking the selected playlist again leaves it.
    mInput->Click(mScreen->ItemLabelled("3 - Beta"), 40, 12);
    ExpectPanelShowsTheCatalogue(-1);
    EXPECT_FALSE(mController->isPlaylistView());
    PresetBrowserResultList& list = mScreen->List();
    // The three presets of SetUp. The list has to be out of the playlist view here, or its rows
    // would be slots and not presets to drag.
    ASSERT_EQ(list.GetRows().size(), 3u);

    // Two rows selected (a click, a shift click) and dragged onto Delta: appended to its slots.
    const int rowHeight = list.GetRowHeight();
    // Half a row height down is the middle of the first row; one and a half is the middle of the
    // second.
    mInput->Click(list, list.getWidth() / 4, rowHeight / 2);
    mInput->Click(list, list.getWidth() / 4, rowHeight + rowHeight / 2, juce::ModifierKeys::shiftModifier);
    ASSERT_EQ(list.GetSelectedRows().size(), 2u);
    // Read before the drag, so that the slots can be compared with the rows as they were when
    // selected.
    const std::string first = mController->getResultRows()[0].getFilePath();
    const std::string second = mController->getResultRows()[1].getFilePath();
    EditableButton& delta = mScreen->ItemLabelled("5 - Delta");
    LogCapture log({"preset"});
    // The press lands on a row that is already selected, and the selection of two rows must
    // survive it for both to be dragged.
    mInput->Press(list, list.getWidth() / 4, rowHeight / 2);
    mInput->DragTo(delta, 40, 12);
    // One entry for each item, four playlists and the add item. It is checked while the button is
    // still held, as the marks belong to the drag in progress.
    EXPECT_EQ(panel.mDropAllowed, (std::vector<bool>{true, true, true, true, false}))
        << "the drag lit up every playlist with room, not the add item";
    mInput->Release();
    const std::vector<PlaylistSlot> slots = mController->getPlaylistContent(4);
    ASSERT_GE(slots.size(), 2u);
    EXPECT_EQ(slots[0].name, first);
    EXPECT_EQ(slots[1].name, second);
    // The content may end after the two presets or go on with empty slots; both mean that nothing
    // else was appended.
    EXPECT_TRUE(slots.size() < 3 || slots[2].name.empty());
    EXPECT_TRUE(log.Contains(" on playlist 4 at the end - idx:1"));
    EXPECT_EQ(mController->getPlaylistContent(2)[0].name, "") << "nothing dropped on Beta";

    // Delete through the dialog: cancelled first, then confirmed.
    ASSERT_NO_FATAL_FAILURE(AnsweringTheDialog(false, [&] { ClickSubButton(mScreen->ItemLabelled("2 - Gamma"), false); }));
    EXPECT_EQ(mDialogMessages.back(), "Are you sure you want to delete the playlist Gamma ?");
    // There is no event to wait for when nothing should happen, so a fixed 200 ms gives an
    // unwanted deletion time to show.
    PumpMessageLoop(200);
    EXPECT_EQ(mController->listPlaylists().size(), 4u) << "cancelled";
    ASSERT_NO_FATAL_FAILURE(AnsweringTheDialog(true, [&] { ClickSubButton(mScreen->ItemLabelled("2 - Gamma"), false); }));
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return mController->listPlaylists().size() == 3; }, 2000));
    EXPECT_EQ(mScreen->Labels(), (std::vector<std::string>{"1 - Apex", "3 - Beta", "5 - Delta", " + "}));
    ExpectPanelShowsTheCatalogue(-1);

    // The user's playlist file holds what the catalogue holds.
    std::vector<PlaylistFileEntry> entries;
    // Reads the file named by sPlaylistConfFile, which the panel set on its first use, so this
    // checks what was written to disk and not what the controller holds in memory.
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(entries, false));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].name, "Delta");
    EXPECT_EQ(entries[2].items.size(), 2u);
}

TEST_F(PlaylistPanelOnScreen, DroppedRowsStopAtTheLastSlotWhileFactoryPlaylistsAndTheAddItemTakeNone)
{
    mController->savePlaylist("Nearly full", 0, false);
    mController->savePlaylist("Shipped", 1, true);
    // One preset in slot 125 is enough to make the playlist nearly full: dropped rows go after the
    // last filled slot, and the empty slots 0 to 124 before it are not used.
    mController->setPlaylistPreset(mPaths[0], 0, 125);
    Show();
    mScreen->Panel().ClearSelection();
    PresetBrowserResultList& list = mScreen->List();
    ASSERT_EQ(list.GetRows().size(), 3u);
    const int rowHeight = list.GetRowHeight();
    // Returns nothing, as the fatal assertions inside require. The rows are selected again and the
    // target looked up afresh on each call, so the three drags do not depend on one another.
    const auto dragAllRowsOnto = [&](const std::string& label) {
        mInput->Click(list, list.getWidth() / 4, rowHeight / 2);
        // The middle of the third row; with shift held, the selection stretches from the first row
        // to this one.
        mInput->Click(list, list.getWidth() / 4, 2 * rowHeight + rowHeight / 2, juce::ModifierKeys::shiftModifier);
        ASSERT_EQ(list.GetSelectedRows().size(), 3u);
        EditableButton& target = mScreen->ItemLabelled(label);
        mInput->Press(list, list.getWidth() / 4, rowHeight / 2);
        mInput->DragTo(target, 40, 12);
        mInput->Release();
        // The drag image fades out before the next drag can start.
        ASSERT_TRUE(PumpMessageLoopUntil([&] { return !mScreen->Window().isDragAndDropActive(); }, 3000));
    };

    // Three rows on a playlist filled up to slot 125: slots 126 and 127, then no room.
    LogCapture log({"preset"});
    dragAllRowsOnto("1 - Nearly full");
    // The mark is all or nothing, while the drop takes what fits: two of the three rows are stored
    // although the item was not lit. The entries are still readable after the release.
    EXPECT_FALSE(mScreen->Panel().mDropAllowed.at(0)) << "three rows do not fit: not lit";
    const std::vector<PlaylistSlot> slots = mController->getPlaylistContent(0);
    ASSERT_EQ(slots.size(), 128u);
    EXPECT_FALSE(slots[126].name.empty());
    EXPECT_FALSE(slots[127].name.empty());
    // With 128 slots the last is 127. The first two rows take 126 and 127, and the third gets -1
    // as its slot, which is refused.
    EXPECT_TRUE(log.Has("Cannot add preset idx -1 on playlist 0"));

    dragAllRowsOnto("2 - Shipped");
    EXPECT_TRUE(log.Has("Cannot add preset on factory playlist Shipped"));
    for (const PlaylistSlot& slot : mController->getPlaylistContent(1))
        EXPECT_TRUE(slot.name.empty()) << slot.idx;

    // The add item holds no playlist: each row is refused, and said so.
    log.Clear();
    dragAllRowsOnto(" + ");
    EXPECT_EQ(log.Count("Cannot add preset idx -1 on playlist -1"), 3);
    // Dropping on the add item must not create a playlist either; only a typed name does.
    EXPECT_EQ(mController->listPlaylists().size(), 2u);
}

TEST_F(PlaylistPanelOnScreen, ShowingAPlaylistByCommandTellsTheDescription)
{
    mController->savePlaylist("One", 0, false);
    mController->savePlaylist("Two", 1, false);
    Show();
    int told = 0;
    // Connected after Show, so whatever the panel signals while it is built is not counted.
    mScreen->Panel().mMouseDownVoid.connect([&] { ++told; });
    // The argument is the idx, so 1 is "2 - Two". No messages are pumped before the count is
    // checked, so the signal has to come before showPlaylist returns.
    mController->showPlaylist(1);
    EXPECT_EQ(told, 1);
    ExpectPanelShowsTheCatalogue(1);
    EXPECT_TRUE(mController->isPlaylistView());
    mController->showPlaylist(1);
    EXPECT_EQ(told, 1) << "already shown";
    mController->showPlaylist(0);
    EXPECT_EQ(told, 2);
    ExpectPanelShowsTheCatalogue(0);
}

namespace
{
/**
    Real preset files under the presets root of a resources folder, and a browser built over a
    catalogue that is rebuilt from them at start, as a program starting anew would.
*/
class PlaylistRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mResources = mTemp.Path() / "Resources";
        fs::create_directories(mResources);
        // The presets root is derived from this folder, so it must be set before
        // GetPresetsRootFolder is asked; the root comes out as "preset" beside Resources.
        Brivant::Resources::getInstance()->SetResourcesFolder(mResources.string());
        mRoot = GetPresetsRootFolder();
        ASSERT_EQ(fs::path(mRoot), mTemp.Path() / "preset");
    }
    void TearDown() override
    {
        // Can follow a Stop made by the test itself: resetting an empty pointer does nothing, and
        // the controller is simply set to none again.
        Stop();
        PlaylistComponent::sPlaylistConfFile.clear();
        PlaylistComponent::sPlaylistPresetsRoot.clear();
    }

    std::string WritePreset(const std::string& name, const std::string& bank, bool factory)
    {
        PresetData preset;
        preset.id.name = name;
        preset.id.bank = bank;
        // The same instrument that Start gives to the controller, both here and in the folder
        // below. A preset of another instrument would be outside what that controller is told to
        // cover.
        preset.id.instrument = 2;
        preset.id.type = "Bass";
        preset.id.soundDesigner = "Ann";
        preset.id.factory = factory;
        const std::string path = GetPresetFilePath(preset.id, mRoot + "/" + GetInstrumentFullName(2));
        fs::create_directories(fs::path(path).parent_path());
        // Not a fatal assertion, because the function returns a string and those need a function
        // returning void.
        EXPECT_TRUE(WritePresetFile(path, preset));
        return canonicalPresetPath(path);
    }

    /** A program start: fresh statics, a controller that rebuilds the catalogue, the browser built. */
    void Start()
    {
        // Static values would survive from the previous start within one process; emptied, they
        // make the panel find and set up its playlist file again.
        PlaylistComponent::sPlaylistConfFile.clear();
        PlaylistComponent::sPlaylistPresetsRoot.clear();
        // The controller is in place before the browser is built over it. Its database lies in the
        // presets root, so it is among the files that one start leaves to the next.
        Manager().SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            mRoot + "/presets.db", std::vector<std::string>{GetInstrumentName(2)}, "", true, false));
        mController = &Manager().GetPresetBrowserController();
        mScreen = std::make_unique<OnScreenBrowser>(mResources, BrowserDescription());
        ASSERT_TRUE(mScreen->IsBuilt());
    }
    /** Everything destroyed: the window, the interface, the controller. */
    void Stop()
    {
        // The interface goes first, while the controller it works with still exists.
        mScreen.reset();
        Manager().SetPresetBrowserController(nullptr);
        mController = nullptr;
    }

    static BasicPresetManager& Manager() { return *CSingleton<BasicPresetManager>::getInstance(); }

    // Declared first so that the folder is removed last. It lasts for the whole test, and its
    // files are what carries the playlists from one Start to the next.
    Brivant::Testing::TempFolder mTemp;
    fs::path mResources;
    std::string mRoot;
    // Owned by the manager. Each Start makes a new controller, so a pointer or reference taken
    // before a Stop must not be used after it.
    PresetBrowserController* mController = nullptr;
    std::unique_ptr<OnScreenBrowser> mScreen;
};
} // namespace

TEST_F(PlaylistRestart, APlaylistAndItsPresetsAreThereAfterARestart)
{
    const std::string deep = WritePreset("Deep", "Core", false);
    const std::string warm = WritePreset("Warm", "Core", false);
    Start();
    // The catalogue is empty, so this playlist gets number 0, which the two calls below use; their
    // last argument is the slot.
    mScreen->Panel().AddItem("Mine");
    mController->setPlaylistPreset(deep, 0, 0);
    mController->setPlaylistPreset(warm, 0, 1);
    Stop();

    Start();
    ASSERT_EQ(mController->listPlaylists().size(), 1u);
    EXPECT_EQ(mController->listPlaylists()[0].name, "Mine");
    EXPECT_FALSE(mController->listPlaylists()[0].factory);
    const std::vector<PlaylistSlot> slots = mController->getPlaylistContent(0);
    ASSERT_GE(slots.size(), 2u);
    EXPECT_EQ(slots[0].name, deep);
    EXPECT_EQ(slots[1].name, warm);
    EXPECT_EQ(mScreen->Labels(), (std::vector<std::string>{"1 - Mine", " + "}));

    // A preset gone from disk leaves its slot at the next start; the playlist stays.
    Stop();
    // Removed while nothing is running, so only the rebuild at the next start can notice that the
    // file is gone.
    fs::remove(warm);
    Start();
    ASSERT_EQ(mController->listPlaylists().size(), 1u);
    EXPECT_EQ(mController->getPlaylistContent(0)[0].name, deep);
    // The slot is emptied but stays in place: the name is blank and the preset in slot 0 does not
    // move.
    EXPECT_EQ(mController->getPlaylistContent(0)[1].name, "");
}

TEST_F(PlaylistRestart, AFirstStartCopiesTheFactoryPlaylistsAsFactoryOnes)
{
    const std::string deep = WritePreset("Deep", "Core", true);
    // Cuts off the root but keeps the separator: with root "/t/preset", 9 characters long,
    // "/t/preset/x" gives "/x". Both paths must be canonical, or the length would not match the
    // start of the other.
    const std::string relative = deep.substr(fs::canonical(mRoot).string().size());
    // Written before Start, since the copy is made during it. The XML does not mark the playlist
    // as a factory one; that mark is expected to come from the copying.
    std::ofstream((mResources / "plugin.playlist.xml").string())
        << R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist idx="0" name="Starter">)"
        << R"(<item idx="0" path=")" << relative << R"("/></playlist></rootnode>)";
    LogCapture log({"gui"});
    Start();
    EXPECT_TRUE(log.Has("The Playlist has never been used, copy them from Factory on first use"));
    const fs::path userFile = mTemp.Path() / "User" / "plugin.playlist.xml";
    ASSERT_TRUE(fs::exists(userFile));
    // The copy as the factory file has it, or as the catalogue wrote it again: read, not compared as text.
    std::vector<PlaylistFileEntry> entries;
    // Set by hand so that the parse is sure to read the user's file, whichever path the static
    // held before.
    PlaylistComponent::sPlaylistConfFile = userFile.string();
    ASSERT_TRUE(PlaylistComponent::ParseFromFile(entries, false));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Starter");
    EXPECT_TRUE(entries[0].factory);
    ASSERT_EQ(entries[0].items.size(), 1u) << "the items stay, once the walk has recorded their presets";
    EXPECT_EQ(entries[0].items[0].path, relative);
    ASSERT_EQ(mController->listPlaylists().size(), 1u);
    EXPECT_EQ(mController->listPlaylists()[0].name, "Starter");
    EXPECT_TRUE(mController->listPlaylists()[0].factory);
    EXPECT_EQ(mController->getPlaylistContent(0)[0].name, deep);
    EXPECT_EQ(mScreen->Labels(), (std::vector<std::string>{"1 - Starter", " + "}));
    EXPECT_EQ(mScreen->Item(0).GetDeleteButton(), nullptr) << "a factory playlist cannot be deleted";
    EXPECT_FALSE(mScreen->Item(0).IsDraggable());

    // The next start keeps the user's file: still one factory playlist.
    mScreen->Panel().AddItem("Mine");
    Stop();
    // Drops the first-use message of the earlier start; otherwise the check that it does not
    // appear again would find the old one.
    log.Clear();
    Start();
    EXPECT_FALSE(log.Has("The Playlist has never been used, copy them from Factory on first use"));
    EXPECT_EQ(mScreen->Labels(), (std::vector<std::string>{"1 - Starter", "2 - Mine", " + "}));
    EXPECT_TRUE(mController->listPlaylists()[0].factory);
}
