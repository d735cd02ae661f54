/*
 * Drives the preset toolbar against a catalogue of three preset files and the process-wide preset
 * manager, without a full window. MakeToolbar adds the buttons, lets the toolbar look them up,
 * then attaches it to a panel holding a preset browser and a save popup. Choosing a preset records
 * a pending path and starts a timer, and the timer's callback does the load; the tests call that
 * callback themselves or stop the timer. As the manager outlives each test, its state is saved in
 * SetUp and put back in TearDown.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "ui_testsupport/PopupMenuDriver.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "browser/BrowserToolbarPreset.h"
#include "presets/browser/PresetBrowser.h"
#include "browser/PresetSavePopup.h"
#include "foundation/Resources.h"
#include "testmain/HostileFiles.h"
#include "widgets/core/Button.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BrowserFixture;
using Brivant::Testing::LogCapture;
namespace fs = boost::filesystem;

namespace
{
// Titles under which the toolbar looks for its child buttons. The test that leaves out
// Toolbar_Preset_Next shows that the toolbar is not set up when one is missing.
const char* const kButtons[] = {"Toolbar_Preset_Type", "Toolbar_Preset_Preset", "Toolbar_Settings_Button",
                                "Toolbar_Preset_Previous", "Toolbar_Preset_Next"};

class Toolbar : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Taken before the test touches the manager. It covers mState alone; a test that changes
        // another member of the manager has to restore it itself.
        mSaved = Manager().mState;
        for (const char* name : {"One", "Two", "Three"})
            AddFile(name);
    }
    void TearDown() override
    {
        // The order matters: the toolbar goes before the panel it was attached to, and the panel
        // before the base tear-down, because its PresetBrowser holds a reference to the controller
        // that is removed there.
        mToolbar.reset();
        mPanelRoot.reset();
        Manager().mState = mSaved;
        BrowserFixture::TearDown();
    }

    // Unlike AddPreset of the base fixture, this also appends a result row by hand, with no search
    // run. Files, rows and mPaths therefore share one numbering: One is 0, Two is 1, Three is 2.
    void AddFile(const std::string& name)
    {
        PresetData preset;
        preset.id.name = name;
        preset.id.bank = "Pads";
        preset.id.instrument = 2;
        preset.id.type = "Pad";
        preset.id.soundDesigner = "Ann";
        fs::create_directories(mFolder.Path() / "Pads");
        const std::string path = (mFolder.Path() / "Pads" / name).string();
        EXPECT_TRUE(WritePresetFile(path, preset));
        const int key = mController->addOrUpdatePreset(preset.id, path, 1, true);
        mController->getResultRows().push_back({preset.id, key, path});
        mPaths.push_back(path);
    }

    /** A toolbar with its buttons (all but skip), attached to a bare panel and save popup. */
    void MakeToolbar(unsigned int slot = 0, const std::string& skip = "")
    {
        // May be called again in the same test: the new toolbar replaces the previous one, and the
        // panel is then replaced too.
        mToolbar = std::make_unique<BrowserToolbarPreset>("toolbar", Manager(), "", slot);
        for (const char* name : kButtons)
            if (skip != name)
                mToolbar->AddChildSmartComponent(new Button(name, true));
        // Runs once the buttons are in place, since this is where the toolbar looks for them and
        // logs a missing one.
        mToolbar->UpdateAfterChildrenLoading();
        // A toolbar lacking a button is left unattached, so mPanelRoot stays null for a test that
        // makes no other toolbar.
        if (!skip.empty())
            return;
        mPanelRoot = std::make_unique<DeclarativeUI::SmartComponent>("root");
        // The browser and the popup are added before InitAfterAllGUILoaded, which receives the
        // panel that contains them. Tests find the popup again by the title given here.
        mPanelRoot->AddChildSmartComponent(new PresetBrowser("Smart_preset_browser", Manager(), *mController));
        mPanelRoot->AddChildSmartComponent(new PresetSavePopup("PresetSavePopup", Manager(), false));
        mToolbar->InitAfterAllGUILoaded(mPanelRoot.get());
    }

    // The button whose caption shows the chosen preset's name. Null if the toolbar has no such
    // child, so it is meant for a complete toolbar.
    Button* NameButton() { return dynamic_cast<Button*>(mToolbar->FindChildComponent("Toolbar_Preset_Preset", false)); }

    IPresetManager::SPresetState mSaved;
    std::vector<std::string> mPaths;
    std::unique_ptr<DeclarativeUI::SmartComponent> mPanelRoot;
    std::unique_ptr<BrowserToolbarPreset> mToolbar;
};
} // namespace

TEST_F(Toolbar, QuickNextClicksLoadOnlyTheLastChoice)
{
    MakeToolbar();
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i)
    {
        // With no row selected, the first step lands on row 0, so three steps walk through One,
        // Two and Three. The caption follows at once, while the load waits for the timer.
        mToolbar->LoadNextPreset(1.0);
        shown.push_back(NameButton()->mText);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_TRUE(mToolbar->isTimerRunning());
    EXPECT_EQ(mToolbar->GetPendingPresetPath(), mPaths[2]);
    EXPECT_EQ(Manager().mState.preset.id.name, mSaved.preset.id.name) << "nothing loaded before the tick";
    int loaded = 0;
    mToolbar->mLoadPreset.connect([&] { ++loaded; });
    // Called directly in place of waiting for the timer, so the test does not depend on time. Of
    // the three choices, the last one is loaded.
    mToolbar->timerCallback();
    EXPECT_EQ(Manager().mState.preset.id.name, "Three");
    EXPECT_EQ(mToolbar->GetLastLoadedPath(), mPaths[2]);
    EXPECT_FALSE(mToolbar->HasPendingLoad());
    // The signal may fire more than once for a load, so a lower bound is checked and not an exact
    // count.
    EXPECT_GE(loaded, 1);

    // The timer stopped with the tick above, so a running timer here would mean that the zero
    // value had started a new choice.
    mToolbar->LoadNextPreset(0.0);
    EXPECT_FALSE(mToolbar->isTimerRunning()) << "a value that is not positive is ignored";

    // The same file again is not loaded, and stays pending.
    LogCapture log;
    mToolbar->LoadPresetFileNow(mPaths[2], 0);
    EXPECT_TRUE(log.Contains("Preset already loaded : " + mPaths[2]));
    EXPECT_TRUE(mToolbar->HasPendingLoad());
}

TEST_F(Toolbar, LoadRequestsOnSlots)
{
    // The toolbar sits on slot 2 but the request names slot 0. It is refused before anything
    // becomes pending.
    MakeToolbar(2);
    {
        LogCapture log;
        mToolbar->LoadPresetFileNow(mPaths[0], 0);
        EXPECT_TRUE(log.Contains("Cannot load a preset on slot 0 in other toolbar than the main ones"));
        EXPECT_FALSE(mToolbar->HasPendingLoad());
    }
    MakeToolbar(0);
    // While this flag is set, a load request is turned down with a log line, even on a main
    // toolbar.
    Manager().mInfoEditing = true;
    {
        LogCapture log;
        mToolbar->LoadPresetFileNow(mPaths[0], 0);
        EXPECT_TRUE(log.Contains("Do not load the preset when we changed its info through the info panel"));
    }
    // Cleared by hand, because TearDown restores just mState and the flag would otherwise reach
    // later tests through the shared manager.
    Manager().mInfoEditing = false;

    // A path below the presets root may be given without the root.
    PresetData preset;
    preset.id.name = "Rooted";
    preset.id.bank = "Pads";
    preset.id.instrument = 2;
    // The presets root of the test's own data folder (without it the root falls back beside the
    // resources folder, which the test does not set).
    fs::create_directories(CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath() + "/Brivant/Presets");
    const std::string root = GetPresetsRootFolder();
    ASSERT_TRUE(WritePresetFile(root + "/Rooted", preset));
    // The bare name is looked up below the presets root, and the last loaded path is then the full
    // one: root + "/Rooted".
    mToolbar->LoadPresetFileNow("Rooted", 0);
    EXPECT_EQ(mToolbar->GetLastLoadedPath(), root + "/Rooted");
    EXPECT_EQ(Manager().mState.preset.id.name, "Rooted");
    // The file lies in the shared presets root and not in the fixture's folder, so the test
    // removes it itself.
    fs::remove(root + "/Rooted");
}

TEST_F(Toolbar, WithoutAMandatoryButtonItStaysInert)
{
    LogCapture log;
    MakeToolbar(0, "Toolbar_Preset_Next");
    EXPECT_TRUE(log.Contains("Missing mandatory button in toolbar. "));
    auto* type = dynamic_cast<Button*>(mToolbar->FindChildComponent("Toolbar_Preset_Type", false));
    ASSERT_NE(type, nullptr);
    // The type button is present but was not set up: it has no default caption, and no listener
    // that would react to a click.
    EXPECT_NE(type->mText, "ALL TYPES");
    EXPECT_TRUE(type->GetListeners().empty());
}

TEST_F(Toolbar, HostMultiPublishesItsSlots)
{
    MakeToolbar();
    PresetData multi;
    multi.id.name = "Layers";
    multi.id.bank = "Multis";
    multi.id.instrument = 1;
    // The mode together with the two children makes this a multi: its name is published once, then
    // a name and an instrument for each child.
    multi.id.mode = Multi;
    PresetDataId first;
    first.name = "Deep";
    first.instrument = 2;
    PresetDataId second;
    second.name = "Soft";
    second.instrument = 5;
    multi.children = {first, second};
    Manager().mState.preset = multi;
    std::vector<std::string> events;
    // The index is glued to the name, so "name Deep0" is preset Deep at index 0. These signals
    // count slots from 0. The single signal is connected too, so that an unwanted emission would
    // show up in the list.
    mToolbar->mSlotPresetNameChanged.connect([&](const std::string& n, int i) { events.push_back("name " + n + std::to_string(i)); });
    mToolbar->mSlotInstrumentNameChanged.connect([&](const std::string&, int i) { events.push_back("instrument " + std::to_string(i)); });
    mToolbar->mChangeCurrentInstrumentName.connect([&](const std::string&) { events.push_back("single"); });
    mToolbar->mChangeCurrentPresetMultiName.connect([&](const std::string& n) { events.push_back("multi " + n); });
    mToolbar->EmitPresetNames();
    EXPECT_EQ(events, (std::vector<std::string>{"multi Layers", "name Deep0", "instrument 0", "name Soft1", "instrument 1"}));
}

TEST_F(Toolbar, SaveIdentityOfASlot)
{
    PresetData single;
    single.id.name = "Host";
    single.id.instrument = 1;
    PresetDataId child;
    child.name = "Child";
    child.instrument = 2;
    single.children = {child};
    // The slot is passed by reference and corrected by the call. The host single has one child, so
    // 2 becomes 1 and the child's identity is returned.
    int slot = 2;
    EXPECT_EQ(BrowserToolbarPreset::ResolveSavePresetDataId(single, slot).name, "Child");
    EXPECT_EQ(slot, 1) << "a single of the host always saves slot 1";

    PresetData plain;
    plain.id.name = "Plain";
    plain.id.instrument = 2;
    // Without children, the preset's own identity is the one to save, and slot 3 becomes 0,
    // meaning the preset itself.
    slot = 3;
    EXPECT_EQ(BrowserToolbarPreset::ResolveSavePresetDataId(plain, slot).name, "Plain");
    EXPECT_EQ(slot, 0);

    PresetDataId renamed = child;
    renamed.name = "Renamed";
    // Slots count from 1 here, so slot 1 replaces children[0], while the host's instrument 1 stays
    // on the outer preset. Slot 5 with one child gives a preset with an empty name, which tells
    // the caller that there is nothing to save.
    const PresetData built = BrowserToolbarPreset::BuildPresetDataForSave(renamed, single, 1);
    EXPECT_EQ(built.children[0].name, "Renamed");
    EXPECT_EQ(built.id.instrument, 1);
    EXPECT_EQ(built.id.mode, Single);
    EXPECT_TRUE(BrowserToolbarPreset::BuildPresetDataForSave(renamed, single, 5).id.name.empty())
        << "a slot past the children is not saved";
}

TEST_F(Toolbar, SavingANewMultiOpensThePopup)
{
    MakeToolbar();
    Manager().mState.preset.id.name = "New Multi";
    Manager().mState.preset.id.bank = "Mine";
    Manager().mState.preset.id.instrument = 2;
    auto* popup = dynamic_cast<PresetSavePopup*>(mPanelRoot->FindChildComponent("PresetSavePopup", false));
    ASSERT_NE(popup, nullptr);
    // Hidden first, so that its being visible afterwards proves that the save opened it.
    popup->setVisible(false);
    mToolbar->SavePresetOfSlot(false, 0);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetPresetId().name, "New Multi");
}

TEST_F(Toolbar, SettingsMenuEntries)
{
    MakeToolbar();
    Manager().mState.preset.id.instrument = 2;
    // Builds a new menu on each call and returns its texts in order; packs is filled by the same
    // call and is later needed to interpret a result.
    const auto texts = [this](std::vector<std::string>& packs) {
        std::vector<std::string> items;
        const juce::PopupMenu menu = mToolbar->BuildSettingsMenu(packs);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.push_back(it.getItem().text.toStdString());
        return items;
    };
    std::vector<std::string> packs;
    EXPECT_EQ(texts(packs), (std::vector<std::string>{"Save", "Save As...", "Import...", "Export Preset...", "Export Bank",
                                                      "Resize Window", "About"}));
    EXPECT_EQ(packs, std::vector<std::string>{"Pads"}) << "user packs of the current instrument";
    // Adds one entry between Resize Window and About: seven become eight, Audio Settings takes
    // index 6 and About moves to 7.
    mToolbar->SetAudioSettingsEnabled(1);
    EXPECT_EQ(texts(packs).size(), 8u);
    EXPECT_EQ(texts(packs)[6], "Audio Settings");

    int audio = 0;
    int about = 0;
    mToolbar->mOpenAudioSettings.connect([&] { ++audio; });
    mToolbar->mOpenAbout.connect([&] { ++about; });
    // 0 is what a dismissed menu returns. Over all five results, the audio and about signals must
    // each fire exactly once, so no other result may set them off.
    for (int result : {0, 5, 6, 150, 260})
        mToolbar->HandleSettingsResult(result, packs);
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(about, 1);
}

TEST_F(Toolbar, ResultsMenuSkipsRowsWithoutNameAndKeepsRowNumbers)
{
    MakeToolbar();
    // Empties the name of row 0, leaving Two and Three as menu items. The second item must still
    // give row index 2, not its position 1 in the menu.
    mController->getResultRows()[0].preset.name.clear();
    mPanelRoot->setBounds(0, 0, 300, 100);
    mPanelRoot->addToDesktop(0);
    mPanelRoot->setVisible(true);
    // The menu is opened for real, so the toolbar needs a visible parent on the desktop, and the
    // button a size.
    mPanelRoot->addAndMakeVisible(*mToolbar);
    mToolbar->setBounds(0, 0, 300, 30);
    NameButton()->setBounds(0, 0, 100, 30);
    Brivant::Testing::PopupMenuDriver driver({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
    mToolbar->ShowResultsMenu();
    EXPECT_TRUE(driver.mFound);
    EXPECT_EQ(mController->getModel().getSelectedIndex(), 2) << "the second item is row 3";
    EXPECT_EQ(mToolbar->GetPendingPresetPath(), mPaths[2]);
    // The pick left a load pending. The timer is stopped so that the load does not take place
    // after the checks.
    mToolbar->stopTimer();
    mPanelRoot->removeFromDesktop();
}

TEST_F(Toolbar, NoConversionDuringALoad)
{
    MakeToolbar();
    Manager().mState.preset.id.instrument = 2;
    mToolbar->LoadNextPreset(1.0);
    // Staging starts a load and already counts the file as the last loaded path, before any tick.
    // The refused conversion must leave that path as it is.
    mToolbar->StagePresetFile(0, mPaths[0], 0);
    LogCapture log;
    mToolbar->ConvertSingleToMultiUsingSlots();
    EXPECT_TRUE(log.Contains("Cannot convert to multi during a preset load"));
    EXPECT_EQ(mToolbar->GetLastLoadedPath(), mPaths[0]);
    mToolbar->stopTimer();
}

// A catalogued preset file replaced by a fifo: its staging ended in a look that blocked on it. The
// look no longer blocks, and the reader refuses the file by name.
TEST_F(Toolbar, AFifoInPlaceOfAPresetIsRefusedWithoutBlocking)
{
    MakeToolbar();
    // The wrapper is needed because a fatal failure inside a helper returns from the helper alone;
    // without it, the test would go on with the ordinary file still in place.
    ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(mPaths[1], Brivant::Testing::HostileKind::kFifo));
    LogCapture log;
    // Opening a fifo for reading can wait forever for a writer, hence the limit of 20 seconds on
    // this call.
    Brivant::Testing::RunGuarded("staging a fifo", [&] { mToolbar->StagePresetFile(0, mPaths[1], 0); },
                                 std::chrono::seconds(20));
    EXPECT_TRUE(log.Contains("Invalid preset : Not a regular file (a fifo) " + mPaths[1]));
    mToolbar->stopTimer();
}

TEST_F(Toolbar, TypeMenuPicksByGroup)
{
    MakeToolbar();
    Manager().mState.preset.id.instrument = 2;
    auto* type = dynamic_cast<Button*>(mToolbar->FindChildComponent("Toolbar_Preset_Type", false));
    int pick = 0;
    // Replaces the real menu by a function that returns pick at once. pick is captured by
    // reference, so setting it before ShowTypeMenu decides what the menu "returns".
    mToolbar->GetTypeMenu().SetMenuRunner([&](juce::PopupMenu&, const juce::PopupMenu::Options&) { return pick; });

    pick = 0;
    mToolbar->ShowTypeMenu();
    EXPECT_FALSE(mToolbar->HasPendingLoad()) << "a dismissed menu changes nothing";

    // The first group lists the results: a pick there keeps the caption and loads later.
    type->mText = "Pad";
    // Results count from 1, so this is the first entry of the first group. The caption was set to
    // Pad beforehand to show that such a pick leaves it alone.
    pick = 1;
    mToolbar->ShowTypeMenu();
    // Read after a menu has been shown, as the picks below are computed from these counts. With 3
    // and 1, for instance, pick 4 would be the last entry of the second group and pick 5 the first
    // type after it.
    const int filterCount = mToolbar->GetTypeMenu().GetFilterCount();
    const int allCount = mToolbar->GetTypeMenu().GetAllTypesCount();
    ASSERT_GT(filterCount, 0);
    ASSERT_GT(allCount, 0);
    EXPECT_EQ(type->mText, "Pad");
    EXPECT_TRUE(mToolbar->HasPendingLoad());
    mToolbar->stopTimer();

    // The last entry of the all-types group: the caption goes from Pad to ALL TYPES.
    pick = filterCount + allCount;
    mToolbar->ShowTypeMenu();
    EXPECT_EQ(type->mText, "ALL TYPES");
    mToolbar->stopTimer();

    // One past the all-types group, so the first type entry. Pad is the one type in the catalogue.
    pick = filterCount + allCount + 1;
    mToolbar->ShowTypeMenu();
    EXPECT_EQ(type->mText, "Pad") << "a type's sub-menu pick shows that type";
    mToolbar->stopTimer();

    // The caption is recomputed from the filter and not from the last pick, so Pad gives way to
    // ALL TYPES again.
    mToolbar->UpdateTypeButtonText();
    EXPECT_EQ(type->mText, "ALL TYPES") << "no filter selects anything";
}
