/*
 * Drives a PresetBrowser panel and its child widgets over a temporary preset catalogue and checks
 * the list, header, footer and signals. BuildPanel creates the panel on the fixture's controller,
 * adds the children and lets the panel look them up; a test then acts through a widget, the panel
 * or the controller and reads the result rows back, often through Column. The fixture's four
 * presets sort by name as Acid, Deep, Soft, Warm at rows 0 to 3, and the row numbers in the tests
 * rest on that order.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <map>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "BrowserFixture.h"
#include "presets_testsupport/PresetBrowserPanelParts.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "presets/browser/SmartFilledComponent.h"
#include "presets/browser/SmartSearchBar.h"
#include "logcapture/LogCapture.h"
#include "widgets/core/Button.h"
#include "widgets/core/ZoomableComponent.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BrowserFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::PresetBrowserPanelParts;
namespace fs = boost::filesystem;

namespace
{
/** A preset store that keeps the preferences it is given. */
struct PreferenceStore : BasicPresetManager
{
    // Leaves the value untouched and returns false for a key never stored, so a caller can tell an
    // absent preference from a stored 0.
    bool GetPreference(const std::string& key, float& value) override
    {
        const auto found = preferences.find(key);
        if (found == preferences.end())
            return false;
        value = found->second;
        return true;
    }
    void SetPreference(const std::string& key, float value) override { preferences[key] = value; }
    std::map<std::string, float> preferences;
};

/** A panel with every mandatory child, built as a description would build it, over four presets. */
class PresetBrowserPanel : public BrowserFixture
{
protected:
    // The base class goes first, as it provides the catalogue the presets are added to. They are
    // added out of name order and with distinct sound designers, so each sort and each second
    // column gives a recognisable sequence.
    void SetUp() override
    {
        BrowserFixture::SetUp();
        AddPreset("Deep", "Core", "Bass", true, 2, "Ann");
        AddPreset("Warm", "Mine", "Pad", false, 2, "Bob");
        AddPreset("Soft", "Mine", "Pad", false, 2, "Cid");
        AddPreset("Acid", "Core", "Lead", true, 2, "Dee");
    }
    void TearDown() override
    {
        // The panel holds a reference to the controller and detaches from it when destroyed, so it
        // has to go before the base class takes its fixture down.
        mPanel.reset();
        BrowserFixture::TearDown();
    }

    // Separate from SetUp, so a test can prepare the store first or build the panel again after a
    // reset.
    void BuildPanel()
    {
        mPanel = std::make_unique<PresetBrowser>("Smart_preset_browser", mStore, *mController);
        const auto parts = PresetBrowserPanelParts::Add(*mPanel, *mController);
        mViewport = parts.viewport;
        mFactory = parts.factory;
        mUser = parts.user;
        mTypes = parts.types;
        mPlaylists = parts.playlists;
        mHeader = parts.header;
        mHeaderButtons = parts.headerButtons;
        mList = parts.list;
        mFooter = parts.footer;
        mSearch = parts.search;
        // Both signals write to one list, so a test can check their order as well as their
        // content. The integer argument is ignored.
        mPanel->mNewPresetSelected.connect([this](const std::string& path, int) { mSignals.push_back("selected " + path); });
        mPanel->mNewPresetToDisplay.connect([this](const std::string& path, int) { mSignals.push_back("display " + path); });
        // Comes last: this call looks up the children added above and throws if a mandatory one is
        // absent.
        mPanel->UpdateAfterChildrenLoading();
    }

    // Gives one text per row from top to bottom: the second column when info is true, the preset
    // names otherwise.
    std::vector<std::string> Column(bool info) const
    {
        std::vector<std::string> texts;
        for (const auto& row : mList->GetRows())
            texts.push_back(info ? row.info : row.name);
        return texts;
    }
    // Fixture files are named after pack and preset, so Core and Deep give Core_Deep in the
    // temporary folder. The signals carry this path.
    std::string PathOf(const std::string& pack, const std::string& name) const
    {
        return (mFolder.Path() / (pack + "_" + name)).string();
    }

    PreferenceStore mStore;
    // Declared after the store it refers to, so it is destroyed first. The raw pointers below own
    // nothing and are set anew by each BuildPanel.
    std::unique_ptr<PresetBrowser> mPanel;
    ZoomableComponent* mViewport = nullptr;
    SmartFilledComponent* mFactory = nullptr;
    SmartFilledComponent* mUser = nullptr;
    SmartFilledComponent* mTypes = nullptr;
    PlaylistComponent* mPlaylists = nullptr;
    PresetBrowserResultListHeader* mHeader = nullptr;
    std::vector<Button*> mHeaderButtons;
    PresetBrowserResultList* mList = nullptr;
    PresetBrowserResultListFooter* mFooter = nullptr;
    SmartSearchBar* mSearch = nullptr;
    std::vector<std::string> mSignals;
};
} // namespace

TEST_F(PresetBrowserPanel, RegistersItsGridsAndShowsNamesAndTypes)
{
    BuildPanel();
    EXPECT_EQ(mController->getPresetBrowser(), mPanel.get());
    EXPECT_EQ(mController->getTypesFilter(), mTypes);
    EXPECT_EQ(mController->getPlaylistFilter(), mPlaylists);
    EXPECT_EQ(Column(false), (std::vector<std::string>{"Acid", "Deep", "Soft", "Warm"}));
    EXPECT_EQ(Column(true), (std::vector<std::string>{"Lead", "Bass", "Pad", "Pad"}));
    // With no stored preference the second column starts as type 2, which shows the preset's type.
    EXPECT_EQ(mHeader->GetColumn2Type(), 2);
    EXPECT_EQ(mHeader->GetTitle(), "Results");
    EXPECT_EQ(mFooter->GetCounterText(), "0 of 4 Selected");
    EXPECT_EQ(mTypes->GetItemNames(), (std::vector<std::string>{"Bass", "Lead", "Pad"}));
    EXPECT_FALSE(mPanel->GetShouldSaveBounds());

    // A second panel on the same controller skips its lookups and shows nothing.
    PresetBrowser second("other", mStore, *mController);
    // This panel has no children, so the lookups would throw if they ran; the next test shows that
    // on a panel without children when the controller is free.
    EXPECT_NO_THROW(second.UpdateAfterChildrenLoading());
    EXPECT_EQ(second.GetResultList(), nullptr);
    EXPECT_EQ(mController->getPresetBrowser(), mPanel.get());
}

TEST_F(PresetBrowserPanel, DestructionDetachesAndAMissingChildFailsTheLoad)
{
    BuildPanel();
    mPanel.reset();
    EXPECT_FALSE(mController->isBrowserAttached());
    EXPECT_EQ(mController->getPresetBrowser(), nullptr);
    EXPECT_EQ(mController->getPlaylistFilter(), nullptr);

    PresetBrowser bare("bare", mStore, *mController);
    // A plain try block is used because the message matters too. The panel lacks all its children,
    // so the text tells which lookup comes first: the banks filters.
    try
    {
        bare.UpdateAfterChildrenLoading();
        ADD_FAILURE() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Failed to load mandatory banks filters");
    }
    mController->setBrowserAttached(false);
}

TEST_F(PresetBrowserPanel, SortKeysFollowTheHeaderButtons)
{
    BuildPanel();
    // One event serves both clicks below; the button passed to the header decides which column is
    // meant.
    const juce::MouseEvent event = Brivant::Testing::MakeMouseEvent(mHeaderButtons[1]);
    // The second column's button: type first (descending now), name second in the old first direction.
    mHeader->onSmartComponentClicked(mHeaderButtons[1], event);
    EXPECT_EQ(mPanel->GetPrimarySortColumn(), 2);
    EXPECT_TRUE(mPanel->IsPrimaryDescending());
    EXPECT_EQ(mPanel->GetSecondarySortColumn(), 1);
    EXPECT_FALSE(mPanel->IsSecondaryDescending());
    // Types descend as Pad, Lead, Bass. Soft and Warm are both Pad, so the ascending name decides
    // between them; Acid (Lead) and Deep (Bass) follow.
    EXPECT_EQ(Column(false), (std::vector<std::string>{"Soft", "Warm", "Acid", "Deep"}));
    // The name's button: name first again (its button now descending), type second as it was first.
    mHeader->onSmartComponentClicked(mHeaderButtons[0], event);
    EXPECT_EQ(mPanel->GetPrimarySortColumn(), 1);
    EXPECT_TRUE(mPanel->IsPrimaryDescending());
    EXPECT_EQ(mPanel->GetSecondarySortColumn(), 2);
    EXPECT_TRUE(mPanel->IsSecondaryDescending());
    // All four names differ, so the second key never decides here and the order is simply the
    // names reversed.
    EXPECT_EQ(Column(false), (std::vector<std::string>{"Warm", "Soft", "Deep", "Acid"}));
}

TEST_F(PresetBrowserPanel, SecondColumnChoiceAndItsPreference)
{
    BuildPanel();
    // Type 3 shows the sound designer. The sort stays on the name, so the designers appear in the
    // order of Acid, Deep, Soft and Warm, not in their own.
    mHeader->ChooseColumn2Type(3);
    EXPECT_EQ(mStore.preferences[PresetBrowser::kColumn2Preference], 3.0f);
    EXPECT_EQ(Column(true), (std::vector<std::string>{"Dee", "Ann", "Cid", "Bob"}));

    // With the second column as first key the choice changes the sort and stores nothing.
    mPanel->OnSortChanged(3, true);
    // The choice of type 3 above has stored a preference. It is cleared here so that an empty map
    // proves the next change wrote nothing.
    mStore.preferences.clear();
    mPanel->OnColumn2TypeChanged(6);
    EXPECT_TRUE(mStore.preferences.empty());
    EXPECT_EQ(mPanel->GetPrimarySortColumn(), 6);
    // Type 6 shows the bank. As first key it now groups the two Core presets before the two Mine
    // ones.
    EXPECT_EQ(Column(true), (std::vector<std::string>{"Core", "Core", "Mine", "Mine"}));

    // A stored choice is read back by the next panel.
    mPanel.reset();
    // Set by hand, because the change to 6 above stored nothing. The reset before it matters:
    // BuildPanel constructs the new panel before it replaces the old one, and two panels would
    // otherwise share the controller for a moment.
    mStore.preferences[PresetBrowser::kColumn2Preference] = 6.0f;
    BuildPanel();
    EXPECT_EQ(mHeader->GetColumn2Type(), 6);
    EXPECT_EQ(Column(true), (std::vector<std::string>{"Core", "Core", "Mine", "Mine"}));
}

TEST_F(PresetBrowserPanel, SelectionFollowsThePresetsThroughARefresh)
{
    BuildPanel();
    mList->SetSelectedRows({2, 1}, false); // Soft, Deep
    mPanel->OnSortChanged(1, false);        // name descending: Warm, Soft, Deep, Acid
    // The selection is kept by preset, not by index. Soft moves from row 2 to row 1 and Deep from
    // row 1 to row 2, so the same two indices now stand for swapped presets.
    EXPECT_EQ(mList->GetSelectedRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(mFooter->GetCounterText(), "2 of 4 Selected");

    mSearch->SetText("Soft");
    mPanel->UpdateResults(true);
    EXPECT_EQ(Column(false), std::vector<std::string>{"Soft"});
    // Deep is filtered out and leaves the selection, while Soft moves to row 0 and stays selected.
    // The counter follows both numbers.
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(mFooter->GetCounterText(), "1 of 1 Selected");

    mPanel->ClearAllFilters(true);
    EXPECT_EQ(mPanel->GetSearchText(), "");
    EXPECT_EQ(mList->GetRows().size(), 4u);
}

TEST_F(PresetBrowserPanel, SignalsOfTheSelection)
{
    BuildPanel();
    // With false as second argument the list changes its selection without telling the panel, so
    // each step calls OnSelectionChanged itself. Otherwise the signals would be counted twice.
    mList->SetSelectedRows({0, 1}, false);
    mPanel->OnSelectionChanged({0, 1});
    // Several selected rows name no single preset to load, so only the display signal goes out,
    // with an empty path.
    EXPECT_EQ(mSignals, std::vector<std::string>{"display "});
    mSignals.clear();
    mList->SetSelectedRows({1}, false);
    mPanel->OnSelectionChanged({1});
    // A single row first sends its file path as selected and then a display signal with an empty
    // path. The order is part of the check.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"selected " + PathOf("Core", "Deep"), "display "}));
    EXPECT_EQ(mFooter->GetCounterText(), "1 of 4 Selected");

    mSignals.clear();
    // SelectRow needs no second call: it sets the list's selection and sends the same two signals.
    mPanel->SelectRow(2);
    EXPECT_EQ(mSignals, (std::vector<std::string>{"selected " + PathOf("Mine", "Soft"), "display "}));
    EXPECT_EQ(mPanel->GetSelectedPresetName(), "Soft");
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{2});

    mPanel->ClearSelection();
    EXPECT_TRUE(mList->GetSelectedRows().empty());
    EXPECT_EQ(mPanel->GetSelectedPresetFilePath(), "");
}

TEST_F(PresetBrowserPanel, FavouriteClickWritesTheCatalogue)
{
    BuildPanel();
    // A copy of the row is changed and handed to the panel with its index. The list's own row must
    // change through the panel, which the next check reads back.
    PresetBrowserResultList::Row entry = mList->GetRows()[3];
    entry.isFavorite = true;
    mPanel->OnFavoriteChanged(3, entry); // Warm
    EXPECT_TRUE(mList->GetRows()[3].isFavorite);
    // Type 4 shows the favourite mark, as Yes or an empty text. Only Warm, on row 3, carries it.
    mPanel->OnColumn2TypeChanged(4);
    EXPECT_EQ(Column(true), (std::vector<std::string>{"", "", "", "Yes"}));
    mPanel->OnFavoriteChanged(9, entry); // outside the results: nothing

    // A preset whose file does not take the mark: its star goes off again, its row stays as it was.
    boost::filesystem::remove(PathOf("Mine", "Soft"));
    PresetBrowserResultList::Row soft = mList->GetRows()[2];
    ASSERT_EQ(soft.name, "Soft");
    soft.isFavorite = true;
    mPanel->OnFavoriteChanged(2, soft);
    EXPECT_FALSE(mList->GetRows()[2].isFavorite);
    EXPECT_EQ(Column(true), (std::vector<std::string>{"", "", "", "Yes"}));
}

TEST_F(PresetBrowserPanel, PlaylistViewShowsTheSlotsAndEmptiesOne)
{
    BuildPanel();
    mController->savePlaylist("Live", 2, false);
    // The last two arguments are the playlist and the slot, so Deep goes to slot 5 of playlist 2
    // and the slots before it stay empty.
    mController->setPlaylistPreset(PathOf("Core", "Deep"), 2, 5);
    mPlaylists->SetSelectedPlaylist(2);
    mPlaylists->SetSelectedRowIndex(-1);
    // A search is left in the bar on purpose, so that the check further down can see the playlist
    // view clear it.
    mSearch->SetText("Deep");
    mController->setPlaylistView(true);
    mPanel->UpdateResults(true);
    EXPECT_EQ(mHeader->GetTitle(), "Playlist : Live");
    EXPECT_EQ(mPanel->GetSearchText(), "") << "the playlist view clears the search";
    // An assertion rather than an expectation, because the next line indexes row 5. Empty slots
    // have rows too, so the row number equals the slot number.
    ASSERT_GT(mList->GetRows().size(), 5u);
    EXPECT_EQ(mList->GetRows()[5].name, "Deep");

    // The capture has to exist before the move, or the log line would be missed.
    LogCapture log({"preset"});
    // A target of -1 is no row at all: it empties slot 5 instead of moving its preset.
    mPanel->OnRowMoved(5, -1);
    EXPECT_TRUE(log.Has("Clean preset on playlist 2 at idx 5"));
    const auto slots = mController->getPlaylistContent(2);
    // Accepts both ways an emptied slot can be reported: no entry with index 5, or an entry
    // without a name.
    for (const PlaylistSlot& slot : slots)
        EXPECT_TRUE(slot.idx != 5 || slot.name.empty());

    // Back in the catalogue view.
    mController->setPlaylistView(false);
    mPlaylists->SetSelectedPlaylist(-1);
    mPanel->UpdateResults(true);
    EXPECT_EQ(mHeader->GetTitle(), "Results");
    EXPECT_EQ(mList->GetRows().size(), 4u);
}

// An item of the playlist file whose preset the catalogue does not hold (its bank on a drive that
// is not mounted, say) shows in the playlist with its name, told missing.
TEST_F(PresetBrowserPanel, APlaylistItemWhosePresetIsNotFoundIsShownAsMissing)
{
    BuildPanel();
    // The item path in the file is relative to this root and is cut from a canonical preset path
    // by length. Both must be canonical, or a symbolic link in the temporary folder's path would
    // put the cut in the wrong place.
    const std::string root = fs::canonical(mFolder.Path()).string();
    // This path and the root below are static, shared by every playlist component in the process,
    // so the test clears them at its end.
    PlaylistComponent::sPlaylistConfFile = (mFolder.Path() / "plugin.playlist.xml").string();
    PlaylistComponent::sPlaylistPresetsRoot = root;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the controller reads it.
    std::ofstream(PlaylistComponent::sPlaylistConfFile)
        << R"(<rootnode><playlist idx="2" name="Live" factory="0"><item idx="0" path=")"
        << canonicalPresetPath(PathOf("Core", "Deep")).substr(root.size())
        << R"("/><item idx="3" path="/Away/User/Bank/Gone"/></playlist></rootnode>)";
    ASSERT_TRUE(mController->followPlaylistFile());
    mPlaylists->SetSelectedPlaylist(2);
    mPlaylists->SetSelectedRowIndex(-1);
    mController->setPlaylistView(true);
    mPanel->UpdateResults(true);
    ASSERT_GT(mList->GetRows().size(), 3u);
    EXPECT_EQ(mList->GetRows()[0].name, "Deep");
    // Slot 1 is not in the file and shows as a row without a name. Slot 3 is in the file, so it
    // keeps the last part of its path, Gone, as its name.
    EXPECT_EQ(mList->GetRows()[1].name, "");
    EXPECT_EQ(mList->GetRows()[3].name, "Gone");
    EXPECT_EQ(mList->GetRows()[3].info, PresetBrowser::kMissingPresetInfo);
    // The length runs to the last taken slot, 3 + 1 = 4, although only two slots hold an item. The
    // missing preset counts like a found one.
    EXPECT_EQ(mPlaylists->GetUsedLength(2), 4) << "its slot is taken";
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
}

TEST_F(PresetBrowserPanel, GridsAreBuiltFromTheirTags)
{
    // The first grid gives its item height by the name of a constant, ROW, and the others as a
    // number; the check for 18 below shows that the name is resolved.
    ASSERT_TRUE(Build(R"(<rootnode><constants><double name="ROW" value="18"/></constants>
        <components x="0" y="0" w="300" h="200">
        <smartfilledcomponent title="Types Filter" x="0" y="0" w="300" h="40" table="Types" column="pi.type"
                              item-h="ROW" elem-by-row="3" padding="2"/>
        <editablesmartfilledcomponent title="Characteristics" x="0" y="50" w="300" h="40" table="Characteristics"
                                      item-h="20" edit-width="70"/>
        <filtercharacteristicsholder title="Characteristics Filter" x="0" y="100" w="300" h="40"
                                     table="Characteristics" item-h="20"/>
        </components></rootnode>)"));
    auto* types = dynamic_cast<SmartFilledComponent*>(Find("Types Filter"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->GetData().itemHeight, 18);
    types->LoadItems(true);
    EXPECT_EQ(types->GetItemNames(), (std::vector<std::string>{"Bass", "Lead", "Pad"}));
    // Item 1 is the second of three in the first row. It starts at 98, the 96 of an item's width
    // plus the padding of 2, and its height is the 18 from ROW.
    EXPECT_EQ(types->GetItems()[1]->getBounds(), juce::Rectangle<int>(98, 0, 96, 18)) << "laid out once built";
    auto* editable = dynamic_cast<EditableSmartFilledComponent*>(Find("Characteristics"));
    ASSERT_NE(editable, nullptr);
    EXPECT_FALSE(editable->GetSingleSelectionOnClick());
    EXPECT_NE(dynamic_cast<FilterCharacteristicsHolder*>(Find("Characteristics Filter")), nullptr);
    // This grid names a table but gives no item height, which the three grids above all do. The
    // build as a whole reports failure.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <smartfilledcomponent title="broken" x="0" y="0" w="300" h="40" table="Types"/>
        </components></rootnode>)"));
}

TEST_F(PresetBrowserPanel, CatalogueChangesReachTheRegisteredList)
{
    BuildPanel();
    AddPreset("Bright", "Core", "Lead", true, 2, "Eve");
    EXPECT_EQ(mList->GetRows().size(), 4u) << "recording alone does not refresh the panel";

    // Another program raised the update counter: the poll refreshes the grids and the list.
    mController->getModel().writeStatus("UpdateCounter", "7");
    // Timer 0 is the poll. It compares the stored counter with the last one seen, so it is the new
    // value 7, not the added preset, that triggers the refresh.
    mController->timerCallback(0);
    EXPECT_EQ(Column(false), (std::vector<std::string>{"Acid", "Bright", "Deep", "Soft", "Warm"}));
    EXPECT_EQ(mFooter->GetCounterText(), "0 of 5 Selected");

    // The same counter again: nothing is queried.
    AddPreset("Cold", "Core", "Lead", true, 2, "Eve");
    mController->timerCallback(0);
    // Cold is already recorded, but the counter still reads 7, so the list keeps its five rows
    // until the counter becomes 8 below.
    EXPECT_EQ(mList->GetRows().size(), 5u);

    // A search typed into the bar is run by the panel's refresh.
    mSearch->SetText("Cold");
    mController->getModel().writeStatus("UpdateCounter", "8");
    mController->timerCallback(0);
    EXPECT_EQ(Column(false), std::vector<std::string>{"Cold"});
}

TEST_F(PresetBrowserPanel, PlaylistCommandsShowThePlaylistAndSelectItsRow)
{
    BuildPanel();
    mController->savePlaylist("Live", 2, false);
    mController->setPlaylistPreset(PathOf("Core", "Deep"), 2, 0);
    mController->setPlaylistPreset(PathOf("Mine", "Soft"), 2, 1);

    // One call selects the playlist, switches the view and refreshes the list. The test does not
    // call UpdateResults here, unlike the playlist tests above.
    mController->showPlaylist(2);
    EXPECT_TRUE(mController->isPlaylistView());
    EXPECT_EQ(mHeader->GetTitle(), "Playlist : Live");
    ASSERT_GE(mList->GetRows().size(), 2u);
    EXPECT_EQ(mList->GetRows()[0].name, "Deep");
    EXPECT_EQ(mList->GetRows()[1].name, "Soft");

    mSignals.clear();
    // Selecting through the controller must have the same effect as SelectRow on the panel,
    // including both signals and their order.
    mController->showPlaylistRow(1);
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(mSignals, (std::vector<std::string>{"selected " + PathOf("Mine", "Soft"), "display "}));
    EXPECT_EQ(mPanel->GetSelectedPresetName(), "Soft");

    // Leaving the playlist view through the controller shows the catalogue again.
    mPlaylists->SetSelectedPlaylist(-1);
    mController->setPlaylistView(false);
    EXPECT_EQ(mHeader->GetTitle(), "Results");
    EXPECT_EQ(mList->GetRows().size(), 4u);
}

TEST_F(PresetBrowserPanel, PendingStepsHighlightAndTheirSelectionSelectsTheRow)
{
    BuildPanel();
    mPanel->SelectRow(1); // Deep
    mSignals.clear();
    // Steps count from the selected row: 1 + 2 gives row 3, Warm. The next step counts from that
    // pending row: 3 + 1 passes the last of four rows and lands on 0.
    EXPECT_EQ(mController->movePendingIndex(2), "Warm");
    EXPECT_EQ(mList->GetHighlightedRow(), 3);
    EXPECT_EQ(mController->movePendingIndex(1), "Acid") << "wraps to the first row";
    EXPECT_EQ(mList->GetHighlightedRow(), 0);
    EXPECT_TRUE(mSignals.empty()) << "stepping selects nothing yet";
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{1});

    // Only now does the pending row become the selection. The highlight goes back to -1, which
    // stands for no row.
    mController->applyPendingSelection();
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(mList->GetHighlightedRow(), -1);
    EXPECT_EQ(mSignals, (std::vector<std::string>{"selected " + PathOf("Core", "Acid"), "display "}));

    // The delayed selection: the timer applies the pending row; a second tick finds none.
    mController->movePendingSelection(-1);
    // One step back from the selected row 0 wraps the other way, to the last row, 3.
    EXPECT_EQ(mList->GetHighlightedRow(), 3);
    mSignals.clear();
    // Timer 1 belongs to the delayed selection, separate from the poll on timer 0.
    mController->timerCallback(1);
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{3});
    EXPECT_EQ(mList->GetHighlightedRow(), -1);
    EXPECT_EQ(mSignals.size(), 2u);
    mSignals.clear();
    mController->applyPendingSelection();
    EXPECT_TRUE(mSignals.empty());
    EXPECT_EQ(mList->GetSelectedRows(), std::vector<int>{3});
}

TEST_F(PresetBrowserPanel, FilterCursorSwitchRefreshesTheList)
{
    BuildPanel();
    // Leaves Bass out of the matching names, so the cursor's first step passes over it and stops
    // at Lead.
    mTypes->SetMatchingNames({"Lead", "Pad"});
    const FilterCursorInfo first = mController->moveFilterCursor(1);
    EXPECT_EQ(first.text, "Lead") << "the first matching item of the first grid";
    const FilterCursorInfo toggled = mController->toggleFilterCursorItem();
    EXPECT_TRUE(toggled.selected);
    // The panel's refresh ran the query with the grid's new selection.
    EXPECT_EQ(Column(false), std::vector<std::string>{"Acid"});
    EXPECT_EQ(mFooter->GetCounterText(), "0 of 1 Selected");
    // The second toggle takes Lead out of the filter again. With nothing selected the grid no
    // longer restricts the query, and all four presets return.
    EXPECT_FALSE(mController->toggleFilterCursorItem().selected);
    EXPECT_EQ(mList->GetRows().size(), 4u);
}

TEST_F(PresetBrowserPanel, EditOfTheSelectedPresetReachesTheStore)
{
    BuildPanel();
    PresetData soft;
    soft.id = mController->getResultRows()[2].preset;
    ASSERT_EQ(soft.id.name, "Soft");
    // Puts a complete preset file at Soft's path, because the update below rewrites that file and
    // reads the identity back from it.
    ASSERT_TRUE(WritePresetFile(PathOf("Mine", "Soft"), soft));
    PresetInfoViewer::InfoFields fields;
    // Each field holds the marker for differing values, except favorite, which is set just after.
    // The edit thus asks for one change only.
    for (std::string* field : {&fields.name, &fields.comment, &fields.packName, &fields.packId, &fields.soundDesigner,
                               &fields.typeId, &fields.typeName, &fields.favorite})
        *field = PresetInfoViewer::kMultipleSelection;
    fields.favorite = "1";
    // Edits address a preset by its catalogue key, not by its row, so the same key works whichever
    // row is selected.
    const std::string key = std::to_string(mController->getResultRows()[2].key);

    // Not the selected preset: the store's current preset is left alone.
    mPanel->SelectRow(0);
    mController->updatePresetInfo(fields, key, false, false);
    EXPECT_TRUE(mStore.mState.preset.id.name.empty());

    mPanel->SelectRow(2);
    mController->updatePresetInfo(fields, key, false, false);
    // The store holds the identity read back from the rewritten file, the one the selection now holds.
    EXPECT_FALSE(mStore.mState.preset.id.name.empty());
    // Compares with the model's selected preset rather than with fixed texts, so the store and the
    // selection are shown to agree.
    EXPECT_EQ(mStore.mState.preset.id.name, mController->getModel().getSelectedPreset().name);
    EXPECT_EQ(mStore.mState.preset.id.bank, mController->getModel().getSelectedPreset().bank);
    EXPECT_TRUE(mStore.mState.preset.id.favorite);
}

TEST_F(PresetBrowserPanel, FilterCursorScrollsTheFiltersToItsItem)
{
    BuildPanel();
    mViewport->setBounds(0, 0, 200, 100);
    mViewport->UpdateAfterChildrenLoading();
    ASSERT_NE(mViewport->GetAttachedComponent(), nullptr);
    mViewport->GetAttachedComponent()->setBounds(0, 0, 200, 1000);
    // The grid lies at 800 in a content 1000 high, while the view shows only the first 100. The
    // cursor's item is therefore out of sight at the start.
    mTypes->setBounds(0, 800, 200, 60);
    mTypes->SetMatchingNames({"Bass"});
    EXPECT_EQ(mViewport->GetViewportBounds().getY(), 0);

    EXPECT_EQ(mController->moveFilterCursor(1).text, "Bass");
    // Checks only that the view moved down; the exact offset is left open.
    EXPECT_GT(mViewport->GetViewportBounds().getY(), 0) << "the item below the view is scrolled towards";
}
