/*
 * Drives a PresetMultiLoaderComponent through its slots, clicks and manager notifications, then
 * compares the row texts, group numbers, emitted signals and the manager's child list with literal
 * expectations. Make assembles the component tree, SetCurrent replaces the manager's current
 * preset and notifies, and a test then acts through Click, a SlotDriver or a direct call. Two
 * journals record the outcome: one holds the loads asked of the manager, the other the signals
 * sent by the multi loader. Make has to come first, because the accessors reach the rows through
 * the pointers it sets. The last two tests skip Make and create the component from XML, one
 * through the UI builder and one through Create.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "presets/IPresetParamWrapper.h"
#include "PresetLoaderComponent.h"
#include "PresetMultiLoaderComponent.h"
#include "PresetMenuFixture.h"
#include "basictools/CException.h"
#include "widgets/core/Button.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::PresetMenuFixture;

namespace
{
/** A manager that writes each group load into a journal. */
class JournalManager : public BasicPresetManager
{
public:
    // The entry is written before the base call, so a load that the base class refuses is
    // journalled as well. The base result is passed on unchanged.
    bool ApplyPresetToSlot(const PresetDataId& preset, unsigned int group) override
    {
        mJournal.push_back("apply " + preset.name + " " + std::to_string(group));
        return BasicPresetManager::ApplyPresetToSlot(preset, group);
    }
    // The number in an entry is the zero-based row, although the parameter is called group: a pick
    // in a group made of rows 0 and 2 gives "apply D 0" and "apply D 2".
    std::vector<std::string> mJournal;
};

/** Records the multi loader's three signals. */
class SignalJournal : public Slots
{
public:
    // Connects on construction, so signals sent earlier are missing from the journal. Entries of
    // the three kinds share one list, which lets a test check their relative order as well as
    // their content.
    explicit SignalJournal(PresetMultiLoaderComponent& multi)
    {
        // The first number is the zero-based row, the second is 1 for a highlighted row and 0
        // otherwise.
        RegisterSlot("State", kSignalIntInt, std::function<void(int, int)>([this](int child, int state) {
                         mEntries.push_back("state " + std::to_string(child) + " " + std::to_string(state));
                     }));
        // The name ends in "*" once the manager's preset counts as modified.
        RegisterSlot("Name", kSignalString,
                     std::function<void(const std::string&)>([this](const std::string& t) { mEntries.push_back("name " + t); }));
        // The id is the group number plus one, as on the badges: current group 0 arrives as "id
        // 1".
        RegisterSlot("Id", kSignalString,
                     std::function<void(const std::string&)>([this](const std::string& t) { mEntries.push_back("id " + t); }));
        // The connections are made by name, so the three slots must be registered before this
        // point. A name that does not connect fails here instead of showing up later as an empty
        // journal.
        SignalConnector connector(&multi, this);
        EXPECT_TRUE(connector.Connect("Children_State_Changed", "State"));
        EXPECT_TRUE(connector.Connect("CurrentGroupChanged_PresetName", "Name"));
        EXPECT_TRUE(connector.Connect("CurrentGroupChanged_Id", "Id"));
    }
    std::vector<std::string> mEntries;
};

/** Sends a text to one named slot of the multi loader, as a description's connection would. */
class SlotDriver : public Signals
{
public:
    // The signal has to be registered under "Go" before the connector can look it up. A driver is
    // a local of its test, so it is gone before TearDown destroys the multi loader.
    SlotDriver(PresetMultiLoaderComponent& multi, const std::string& slot)
    {
        RegisterSignal("Go", kSignalString, &mSignal);
        EXPECT_TRUE(SignalConnector(this, &multi).Connect("Go", slot));
    }
    void operator()(const std::string& text) { mSignal(text); }

private:
    // RegisterSignal receives the address of this member, so the driver must stay in place while
    // it is connected.
    boost::signals2::signal<void(const std::string&)> mSignal;
};

// Instrument 2 matches the value given to the row loaders in Make. Tests pass another bank to get
// a different preset of the same name, or an empty one for a preset without a pack.
PresetDataId Id(const std::string& name, const std::string& bank = "Core")
{
    PresetDataId id;
    id.name = name;
    id.bank = bank;
    id.instrument = 2;
    return id;
}

// Row numbers in component names start at 1 while Child and Loader count from 0, so the component
// ending in "1" belongs to Child(0).
std::string Row(int n)
{
    return std::to_string(n);
}

// Works on its own manager, mHooked, so that loads are journalled. The mManager inherited from the
// base fixtures is used here only by the test that calls Build.
class PresetMultiLoader : public PresetMenuFixture
{
protected:
    /** A root holding the save popup and a multi loader of count rows, loaded as the builder would. */
    void Make(int count, bool singles = false)
    {
        mPanel = std::make_unique<SmartComponent>("MAIN_PANEL");
        mPanel->setSize(400, 400);
        mMulti = new PresetMultiLoaderComponent("Multi", mHooked, count, 0);
        mPanel->AddChildSmartComponent(mMulti);
        for (int n = 1; n <= count; ++n)
        {
            // The multi loader finds the parts of a row by these exact names, prefix plus row
            // number. A changed prefix would leave the part unset or, for the loader, make the
            // setup throw.
            mMulti->AddChildSmartComponent(new PresetLoaderComponent("PresetMultiLoader_Preset_Single" + Row(n), mHooked, 2));
            for (const char* button : {"next", "previous", "save"})
                mMulti->AddChildSmartComponent(new Button("PresetMultiLoader_Button_" + std::string(button) + Row(n)));
            // The single buttons matter for stepping between groups, so tests that do not step
            // leave them out.
            if (singles)
                mMulti->AddChildSmartComponent(new Button("PresetMultiLoader_Button_Single" + Row(n)));
            // A plain component is enough for the badge: the tests read its mText and click it.
            mMulti->AddChildSmartComponent(new SmartComponent("PresetMultiLoader_SC_Group" + Row(n)));
        }
        // The popup must be in the tree before InitAfterAllGUILoaded, which throws when it cannot
        // find one.
        mSave = new PresetSavePopup("PresetSavePopup", mHooked, false);
        mSave->setSize(100, 100);
        mPanel->AddChildSmartComponent(mSave);
        // This call collects the rows from the children, so it has to follow the loop. The lookup
        // of the popup comes next, and the signals are connected last, once the rows are complete.
        mMulti->UpdateAfterChildrenLoading();
        mMulti->InitAfterAllGUILoaded(mPanel.get());
        mSignals = std::make_unique<SignalJournal>(*mMulti);
    }

    /** Makes a multi of the given children current and refreshes the rows. */
    void SetCurrent(const std::vector<std::string>& names, PresetMode mode = Multi)
    {
        // Starting from an empty preset drops the children of an earlier SetCurrent; otherwise the
        // new names would be appended to the old ones.
        mHooked.mState.preset = PresetData();
        mHooked.mState.preset.id = Id("Current");
        mHooked.mState.preset.id.mode = mode;
        for (const std::string& name : names)
            mHooked.mState.preset.children.push_back(Id(name));
        mHooked.mState.modified = false;
        // Changing the state does not touch the rows; this notification does. The tests read the
        // rows straight after it, so they depend on it being handled before the call returns.
        mHooked.PostManagerMessage(IPresetManager::kNotifyCurrentPresetChanged);
    }

    // at() throws for a row that does not exist, so a wrong index ends the test with an exception
    // instead of reading past the list.
    const PresetMultiLoaderComponent::SChild& Child(int index) const { return mMulti->GetChildren().at(index); }
    PresetLoaderComponent& Loader(int index) const { return *Child(index).loader; }

    std::vector<int> Groups() const
    {
        std::vector<int> groups;
        for (const auto& row : mMulti->GetChildren())
            groups.push_back(row.group);
        return groups;
    }
    std::vector<std::string> Badges() const
    {
        std::vector<std::string> badges;
        for (const auto& row : mMulti->GetChildren())
            badges.push_back(row.groupBadge->mText);
        return badges;
    }
    // Returns the visible text, which can carry a "*" and so may differ from the name in the row's
    // preset.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (const auto& row : mMulti->GetChildren())
            names.push_back(row.loader->mText);
        return names;
    }
    std::vector<std::string> ManagerChildren() const { return Names(mHooked.mState.preset.children); }

    // Calls the click handler directly. No JUCE event dispatch takes part, so the component needs
    // no window on screen.
    void Click(SmartComponent* component) { mMulti->onSmartComponentClicked(component, MakeMouseEvent(component)); }

    // Answers the group menu with choice and keeps its text.
    void AnswerGroupMenu(int choice)
    {
        // The returned value stands for the id of the chosen item, and 0 means the menu was
        // dismissed. The menu is turned into text inside the runner, while it still exists. A
        // later call replaces the runner.
        mMulti->SetGroupMenuRunner([this, choice](juce::PopupMenu& menu, const juce::PopupMenu::Options& options) {
            mGroupMenu = Brivant::Testing::DescribeMenu(menu);
            mGroupMenuTarget = options.getTargetComponent();
            return choice;
        });
    }

    void SetUp() override
    {
        PresetMenuFixture::SetUp();
        mHooked.SetPresetsRoot(mRoot.string());
    }

    void TearDown() override
    {
        // The journal is connected to the multi loader, which lives in the tree under mPanel, so
        // it goes first. mHooked is a member and outlives both, which the components need because
        // they were built on it.
        mSignals.reset();
        mPanel.reset();
        PresetMenuFixture::TearDown();
    }

    JournalManager mHooked;
    std::unique_ptr<SmartComponent> mPanel;
    // Plain pointers into the tree under mPanel; they dangle once mPanel is reset.
    PresetMultiLoaderComponent* mMulti = nullptr;
    PresetSavePopup* mSave = nullptr;
    std::unique_ptr<SignalJournal> mSignals;
    // Text and target component of the group menu opened last, filled by the runner from
    // AnswerGroupMenu.
    std::string mGroupMenu;
    juce::Component* mGroupMenuTarget = nullptr;
};

// Groups are numbered by first appearance: A gets 0, B gets 1, the second A joins 0 and C gets 2.
// Badges show the same numbers plus one.
TEST_F(PresetMultiLoader, RowsShowingTheSamePresetShareAGroup)
{
    Make(4);
    mSignals->mEntries.clear();
    SetCurrent({"A", "B", "A", "C"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "A", "C"}));
    EXPECT_EQ(Groups(), (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(Badges(), (std::vector<std::string>{"1", "2", "1", "3"}));
    EXPECT_EQ(mMulti->GetCurrentGroup(), 0);
    // One state per row comes first, with 1 for rows 0 and 2 because they are in current group 0.
    // The name and the id follow.
    EXPECT_EQ(mSignals->mEntries, (std::vector<std::string>{"state 0 1", "state 1 0", "state 2 1", "state 3 0",
                                                             "name A", "id 1"}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Loader(i).isEnabled());
        EXPECT_TRUE(Child(i).next->isVisible());
        EXPECT_TRUE(Child(i).save->isVisible());
        EXPECT_TRUE(Child(i).groupBadge->isVisible());
        EXPECT_FALSE(Loader(i).GetPopup().GetShowFilterSection());
    }
    // rfind with position 0 compares only the start of the message, so the details after the
    // prefix are free to vary.
    EXPECT_EQ(mGuiLog.Messages("gui", "notice").at(0).rfind("PresetMultiLoaderComponent : the current preset has changed ", 0), 0u);
}

TEST_F(PresetMultiLoader, ASingleSlotPresetIsOneGroupAndAnEmptyListDisablesTheRows)
{
    Make(3);
    mSignals->mEntries.clear();
    SetCurrent({}, Single);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Current", "Current", "Current"}));
    EXPECT_EQ(Groups(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Badges(), (std::vector<std::string>{"1", "1", "1"}));
    // With a single-slot preset just row 0 is reported with state 1, although the three rows carry
    // group 0.
    EXPECT_EQ(mSignals->mEntries,
              (std::vector<std::string>{"state 0 1", "state 1 0", "state 2 0", "name Current", "id 1"}));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(Loader(i).isEnabled());
        EXPECT_FALSE(Child(i).next->isVisible());
        EXPECT_FALSE(Child(i).previous->isVisible());
        EXPECT_FALSE(Child(i).save->isVisible());
        EXPECT_FALSE(Child(i).groupBadge->isVisible());
    }

    // A list shorter than the rows: the rows past it show the slot preset.
    SetCurrent({"A"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "Current", "Current"}));
    // Row 0 has its own child A and takes group 0. Rows 1 and 2 both fall back to "Current", so
    // they count as the same preset and share group 1.
    EXPECT_EQ(Groups(), (std::vector<int>{0, 1, 1}));
    EXPECT_TRUE(Loader(2).isEnabled());
}

TEST_F(PresetMultiLoader, APickGoesToEveryRowOfTheGroupAndIntoTheManagersList)
{
    Make(4);
    SetCurrent({"A", "B", "A", "C"});
    mSignals->mEntries.clear();
    // Row 2 is in group 0 together with row 0, so picking D there loads slots 0 and 2 and leaves B
    // and C alone.
    Loader(2).SetPreset(Id("D"), true);
    EXPECT_EQ(mHooked.mJournal, (std::vector<std::string>{"apply D 0", "apply D 2"}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"D", "B", "D", "C"}));
    EXPECT_EQ(Child(0).preset.name, "D");
    EXPECT_EQ(ManagerChildren(), (std::vector<std::string>{"D", "B", "D", "C"}));
    EXPECT_TRUE(mHooked.mState.modified);
    EXPECT_EQ(mSignals->mEntries, (std::vector<std::string>{"state 0 1", "state 1 0", "state 2 1", "state 3 0",
                                                             "name D*", "id 1"}));

    // A name that no row loader has changes nothing.
    mHooked.mJournal.clear();
    mSignals->mEntries.clear();
    SlotDriver picked(*mMulti, "presetchanged");
    picked("Nobody");
    EXPECT_TRUE(mHooked.mJournal.empty());
    EXPECT_TRUE(mSignals->mEntries.empty());
    // The text is the name of a row loader. This one is row 1, alone in group 1, so its unchanged
    // preset B is loaded again for slot 1 only.
    picked("PresetMultiLoader_Preset_Single2");
    EXPECT_EQ(mHooked.mJournal, std::vector<std::string>{"apply B 1"});
}

TEST_F(PresetMultiLoader, WithoutTheParameterLinkAPickLeavesTheRowsAsTheyWere)
{
    Make(2);
    SetCurrent({"A", "A"});
    // Dropped after SetCurrent, so the rows are already filled and the test sees whether the
    // failed pick is undone in the loader too.
    mHooked.mPresetParamWrapper.reset();
    Loader(1).SetPreset(Id("D"), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(Loader(1).GetSelectedPreset().name, "A");
    EXPECT_EQ(ManagerChildren(), (std::vector<std::string>{"A", "A"}));
    EXPECT_NE(mGuiLog.Messages("gui", "error").back().find("You need to define a mPresetParamWrapper"), std::string::npos);
}

TEST_F(PresetMultiLoader, TheGroupMenuOffersTheGroupsAndANewOne)
{
    Make(4);
    SetCurrent({"A", "B", "C", "D"});
    // Four different presets use up the four possible groups, so no free number is left and
    // "Create New group" carries id 0, the same value as a dismissed menu.
    AnswerGroupMenu(0);
    Click(Child(0).groupBadge);
    EXPECT_EQ(mGroupMenu, "#Assign To 1:G1: A 2:G2: B 3:G3: C 4:G4: D | 0:Create New group");
    EXPECT_EQ(mGroupMenuTarget, Child(0).groupBadge);
    EXPECT_EQ(Groups(), (std::vector<int>{0, 1, 2, 3}));

    // Groups 0 to 2 are taken and 3 is free. Menu ids are group numbers plus one, so the new group
    // is offered as 4, and choosing it puts row 1 in group 3.
    SetCurrent({"A", "B", "A", "C"});
    // "Create New group" only moves the row.
    AnswerGroupMenu(4);
    Click(Child(1).groupBadge);
    EXPECT_EQ(mGroupMenu, "#Assign To 1:G1: A 2:G2: B 3:G3: C | 4:Create New group");
    EXPECT_EQ(Groups(), (std::vector<int>{0, 3, 0, 2}));
    EXPECT_EQ(Child(1).groupBadge->mText, "4");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "A", "C"}));
    EXPECT_FALSE(mHooked.mState.modified);
    EXPECT_EQ(mGuiLog.Messages("gui", "notice").back(), "Assign Voice to group -1 not yet assigned");

    // Joining a group copies its first row's preset.
    mSignals->mEntries.clear();
    // Choice 1 is group 0, whose first row is row 0. Its preset A replaces C in row 3, and because
    // the manager's list changes, the name is sent as "A*".
    AnswerGroupMenu(1);
    Click(Child(3).groupBadge);
    EXPECT_EQ(Groups(), (std::vector<int>{0, 3, 0, 0}));
    EXPECT_EQ(Child(3).groupBadge->mText, "1");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "A", "A"}));
    EXPECT_EQ(ManagerChildren(), (std::vector<std::string>{"A", "B", "A", "A"}));
    EXPECT_TRUE(mGuiLog.Has("Copy voice 0 to 3 onto group 0"));
    EXPECT_EQ(mSignals->mEntries, (std::vector<std::string>{"state 0 1", "state 1 0", "state 2 1", "state 3 1",
                                                             "name A*", "id 1"}));
}

TEST_F(PresetMultiLoader, JoiningAGroupWithoutTheParameterLinkChangesNothing)
{
    Make(2);
    SetCurrent({"A", "B"});
    mHooked.mPresetParamWrapper.reset();
    AnswerGroupMenu(1);
    Click(Child(1).groupBadge);
    // The row stays in group 1 as well: when the preset cannot be copied, the group number is not
    // changed either.
    EXPECT_EQ(Groups(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ManagerChildren(), (std::vector<std::string>{"A", "B"}));
}

// Stepping works on groups, not rows: the presets A, B, A, C give three groups, so going forward
// from 2 returns to 0. A group takes part only if its first row has the single button on.
TEST_F(PresetMultiLoader, EditNextAndPreviousGroupWrapAndSkipRowsSwitchedOff)
{
    Make(4, true);
    for (int i = 0; i < 4; ++i)
        Child(i).single->SetToggleState(true);
    SetCurrent({"A", "B", "A", "C"});
    SlotDriver next(*mMulti, "EditNextGroup");
    SlotDriver previous(*mMulti, "EditPreviousGroup");

    mSignals->mEntries.clear();
    // The text sent to these slots plays no part in the step, so an empty one will do.
    next("");
    EXPECT_EQ(mMulti->GetCurrentGroup(), 1);
    EXPECT_EQ(mSignals->mEntries, (std::vector<std::string>{"state 0 0", "state 1 1", "state 2 0", "state 3 0",
                                                             "name B", "id 2"}));
    next("");
    EXPECT_EQ(mMulti->GetCurrentGroup(), 2);
    next("");
    EXPECT_EQ(mMulti->GetCurrentGroup(), 0);
    previous("");
    EXPECT_EQ(mMulti->GetCurrentGroup(), 2);

    // A group whose first row has its single button off is passed over.
    Child(1).single->SetToggleState(false);
    // Going back from group 2 would reach group 1, but its first row, row 1, is now off, so the
    // step lands on group 0.
    previous("");
    EXPECT_EQ(mMulti->GetCurrentGroup(), 0);
    // Row 2 is still on and also belongs to group 0, but the first row decides. With rows 0, 1 and
    // 3 off no group qualifies, so the current one stays and no signal is sent.
    Child(0).single->SetToggleState(false);
    Child(3).single->SetToggleState(false);
    mSignals->mEntries.clear();
    next("");
    EXPECT_EQ(mMulti->GetCurrentGroup(), 0);
    EXPECT_TRUE(mSignals->mEntries.empty());
    EXPECT_EQ(mGuiLog.Messages("gui", "notice").back(), "PresetMultiLoaderComponent : No free group - dont change the active one's");

    // The single button itself does nothing when clicked.
    mSignals->mEntries.clear();
    Click(Child(2).single);
    EXPECT_TRUE(mSignals->mEntries.empty());
}

TEST_F(PresetMultiLoader, NextAndPreviousButtonsStepTheRowThroughTheCatalogue)
{
    Make(2);
    SetCurrent({"A", "A"});
    // Without a catalogue the step is refused.
    Click(Child(0).next);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "A"}));

    // mHooked starts without a catalogue, unlike the inherited mManager, which gets one in SetUp.
    // The database file goes into the fixture's temporary folder.
    mHooked.SetPresetBrowserController(
        mHooked.CreatePresetBrowserController((mTemp.Path() / "multi.db").string(), {}, "Polydeck", false));
    for (const char* name : {"Alpha", "Bravo"})
    {
        PresetDataId id = Id(name);
        id.soundDesigner = "Ann";
        mHooked.GetPresetBrowserController().addOrUpdatePreset(id, std::string("/catalogue/") + name, 1, true);
    }
    // Showing the popup fills its item list. The row is then set to the first item, Alpha, because
    // the earlier preset A is not in the catalogue and gives the buttons no place to step from.
    PresetPopupMenu& popup = Loader(0).GetPopup();
    popup.Show(0, false);
    Loader(0).SetPreset(popup.GetItems().at(0), false);
    mHooked.mJournal.clear();
    // Both rows are in group 0, so one click moves them together, and each slot gets its own load.
    Click(Child(0).next);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Bravo", "Bravo"}));
    EXPECT_EQ(mHooked.mJournal, (std::vector<std::string>{"apply Bravo 0", "apply Bravo 1"}));
    Click(Child(0).previous);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Alpha"}));
    EXPECT_EQ(ManagerChildren(), (std::vector<std::string>{"Alpha", "Alpha"}));
}

TEST_F(PresetMultiLoader, SaveButtonFillsThePopupAndTheSaveRequiresNameAndPack)
{
    Make(2);
    SetCurrent({"A", "B"});
    // The click stores row 1 as the row being saved. The later OnSavePreset calls rely on it,
    // since they are given only the preset id.
    Click(Child(1).save);
    EXPECT_EQ(mMulti->GetSavingRow(), 1);
    EXPECT_EQ(mSave->GetPresetId().name, "B");
    EXPECT_TRUE(mSave->isVisible());

    // Without a pack nothing is saved, but the rows are rebuilt from the manager.
    mHooked.mState.preset.children[0] = Id("Changed");
    mHooked.mJournal.clear();
    mMulti->OnSavePreset(Id("Kept", ""));
    EXPECT_TRUE(mHooked.mJournal.empty());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Changed", "B"}));

    // With both name and bank given, the file is written and the saved preset is loaded into slot
    // 1, the row remembered from the click.
    mMulti->OnSavePreset(Id("Saved", "Mine"));
    EXPECT_TRUE(boost::filesystem::exists(StoredPath(Id("Saved", "Mine"))));
    EXPECT_EQ(mHooked.mJournal, std::vector<std::string>{"apply Saved 1"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Changed", "Saved"}));
    EXPECT_EQ(ManagerChildren(), (std::vector<std::string>{"Changed", "Saved"}));
}

TEST_F(PresetMultiLoader, RenamedPresetsUpdateTheirRowsAndTheCurrentGroupName)
{
    Make(3);
    SetCurrent({"A", "B", "A"});
    // Set directly and without a notification, so the rows still show plain names until
    // OnPresetChanged refreshes the matching ones.
    mHooked.mState.modified = true;
    mSignals->mEntries.clear();
    // Two calls that must do nothing: the first passes false as its flag, the second names a
    // preset of another bank, so the name alone is not enough for a match.
    mMulti->OnPresetChanged(Id("A"), false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "A"}));
    mMulti->OnPresetChanged(Id("A", "Elsewhere"), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_TRUE(mSignals->mEntries.empty());
    mMulti->OnPresetChanged(Id("A"), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A*", "B", "A*"}));
    // The name is sent once for each matching row of the current group, so rows 0 and 2 give two
    // equal entries.
    EXPECT_EQ(mSignals->mEntries, (std::vector<std::string>{"name A*", "name A*"}));
}

TEST_F(PresetMultiLoader, ADescriptionBuildsTheRowsFromItsChildren)
{
    // The rows get just a loader and a next button, which shows that the other parts are optional:
    // save stays null.
    std::string rows;
    for (int n = 1; n <= 2; ++n)
        rows += R"(<presetloader title="PresetMultiLoader_Preset_Single)" + Row(n) + R"(" x="0" y="0" w="50" h="10"/>)" +
                R"(<button title="PresetMultiLoader_Button_next)" + Row(n) + R"(" x="50" y="0" w="10" h="10"/>)";
    // nb-child is an expression, so "3-1" asks for two rows. The popup element is needed because
    // the multi loader looks for one once the GUI is loaded, and PresetUIBuilder supplies the bare
    // version.
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="400">)"
                      R"(<presetmultiloader title="Multi" nb-child="3-1" x="0" y="0" w="200" h="100">)" +
                      rows + R"(</presetmultiloader><bare-save-popup title="PresetSavePopup" x="0" y="0" w="100" h="100"/>)"
                             "</components></rootnode>"));
    auto* multi = Find<PresetMultiLoaderComponent>("Multi");
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->GetChildren().size(), 2u);
    EXPECT_EQ(multi->GetChildren()[1].loader, Find<PresetLoaderComponent>("PresetMultiLoader_Preset_Single2"));
    EXPECT_NE(multi->GetChildren()[1].next, nullptr);
    EXPECT_EQ(multi->GetChildren()[1].save, nullptr);
}

TEST_F(PresetMultiLoader, DescriptionErrorsAbortTheBuild)
{
    EXPECT_NE(ElementRegistry::FindComponent("presetmultiloader"), nullptr);
    BuildContext context;
    // The first element asks for "ROWS+1" children, which gives 3 with this constant. The second
    // has no nb-child at all.
    context.mNumericConstants["ROWS"] = 2;
    context.mSlotIndex = 0;
    Brivant::xml_tools::XmlDocument document;
    // parse works in place and the nodes point into this buffer, so it has to be a modifiable
    // string that stays alive while the nodes are read.
    std::string text = R"(<presetmultiloader nb-child="ROWS+1"/><presetmultiloader/>)";
    document.parse<0>(&text[0]);
    const auto* withCount = document.first_node();
    try
    {
        PresetMultiLoaderComponent::Create(withCount->next_sibling(), "M", mHooked, context);
        ADD_FAILURE() << "no exception";
    }
    catch (const Brivant::CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Attribute (nb-child) required not defined", 0), 0u);
    }

    // Three rows are looked for; a loader of the wrong class counts as missing.
    std::unique_ptr<PresetMultiLoaderComponent> multi(PresetMultiLoaderComponent::Create(withCount, "M", mHooked, context));
    for (int n = 1; n <= 2; ++n)
        multi->AddChildSmartComponent(new PresetLoaderComponent("PresetMultiLoader_Preset_Single" + Row(n), mHooked, 2));
    // The name is right but the class is not, so row 3 counts as having no loader and the setup
    // throws.
    multi->AddChildSmartComponent(new SmartComponent("PresetMultiLoader_Preset_Single3"));
    // The same mismatch on a button is tolerated: next simply stays null for that row.
    multi->AddChildSmartComponent(new SmartComponent("PresetMultiLoader_Button_next1"));
    try
    {
        multi->UpdateAfterChildrenLoading();
        ADD_FAILURE() << "no exception";
    }
    catch (const Brivant::CException& error)
    {
        EXPECT_EQ(std::string(error.what())
                      .rfind("The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single3", 0),
                  0u);
    }
    // Rows are stored as they are found, so rows 1 and 2 remain in the list after row 3 has
    // thrown.
    ASSERT_EQ(multi->GetChildren().size(), 2u);
    EXPECT_EQ(multi->GetChildren()[0].next, nullptr);

    // An empty root has no save popup to find, so the lookup fails whatever the state of the rows.
    SmartComponent root("MAIN_PANEL");
    try
    {
        multi->InitAfterAllGUILoaded(&root);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    }
}
} // namespace
