/*
 * Tests a manager that ties the group combo box and edit button of each voice to one group being
 * edited. The fixture builds the widgets and their parameters, Make creates the manager from XML,
 * and Click hands clicks straight to its handler. Results are read from the button states, the
 * parameters, the emitted signal, the log and the bracketed preset operations. The assign menu is
 * replaced by a function that records the items and returns a chosen id. Voices and groups count
 * from 0 inside the manager, while widget names and menu labels count from 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "presets/BasicPresetParamWrapper.h"
#include "presets/IPresetManager.h"
#include "actions/GroupVoiceManager.h"
#include "widgets/core/Button.h"
#include "widgets/core/Combobox.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::SlotProbe;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
/** A preset store that records the group operations it brackets. */
class RecordingPresetManager : public IPresetManager
{
public:
    RecordingPresetManager() { mPresetParamWrapper = std::make_unique<BasicPresetParamWrapper>(this); }
    bool CanSavePreset() override { return true; }
    // Start and end go into the same list, so an end that is missing or comes too early shows up
    // as a different sequence.
    void OnSlotOperation(bool starting, unsigned int slot) override
    {
        operations.push_back(std::string(starting ? "begin " : "end ") + std::to_string(slot));
    }
    std::vector<std::string> operations;
};

/**
    Voices V1..V5: group combo boxes "V<n>_Group" on parameters 10 + n with four items, edit buttons
    "V<n>_Edit", and "LABEL" that is neither; the manager's own parameter is 20 with four items.
*/
class GroupVoiceManagerTest : public ParameterFixture
{
protected:
    // Voice n uses parameter 10 + n, so the group of voice 2 is parameter 12. Parameter 20 is kept
    // apart from these because it holds the edited group, not the group of a voice.
    void SetUp() override
    {
        ParameterFixture::SetUp();
        mRoot = std::make_unique<SmartComponent>("ROOT");
        // Five voices exist although VOICES is 4; the fifth serves the case with too many
        // children.
        for (uint32_t n = 1; n <= 5; ++n)
        {
            Register(10 + n, "group " + std::to_string(n), 0.0f, {"1", "2", "3", "4"});
            Add(new Combobox("V" + std::to_string(n) + "_Group", &mGenerator, 10 + n));
            Add(new Button("V" + std::to_string(n) + "_Edit", true));
        }
        Add(new SmartComponent("LABEL"));
        Register(20, "edited", 0.0f, {"1", "2", "3", "4"});
        mContext.mRoot = mRoot.get();
        mContext.mGenerator = &mGenerator;
        mContext.mParameterResolver = [](const std::string&, const std::string&, bool&) { return kNoParameter; };
        // Lets nb-voices name a constant instead of giving a number, as MakeFour does.
        mContext.mNumericConstants["VOICES"] = 4;
        mContext.mMacros["_V_"] = "";
    }

    // The manager goes first, while the widgets it listens to are still alive for it to detach
    // from.
    void TearDown() override
    {
        mManager.reset();
        mRoot.reset();
        ParameterFixture::TearDown();
    }

    // The child enters two trees: JUCE's, which does not take ownership, and that of the smart
    // components, from which RemoveChildSmartComponent later hands back an owning pointer. Callers
    // therefore pass a fresh object and do not delete it.
    void Add(SmartComponent* child)
    {
        mRoot->addAndMakeVisible(child);
        mRoot->AddChildSmartComponent(child);
    }

    // Builds a replace node followed by a children node that is repeated for each number from
    // first to last. For the number 2, "V_V__Group" becomes "V2_Group" and "V_V__Edit" becomes
    // "V2_Edit".
    static std::string Voices(int from, int to)
    {
        return R"(<replace src="_V_" from=")" + std::to_string(from) + R"(" to=")" + std::to_string(to) +
               R"("/><children group_component="V_V__Group" edit_component="V_V__Edit"/>)";
    }

    // Create runs before reset destroys the previous manager, so for a moment both may listen to
    // the same widgets. When Create throws, the previous manager stays in place.
    void Make(const std::string& attributes, const std::string& children)
    {
        XmlFragment fragment("<groupvoicemanager title=\"gvm\" " + attributes + ">" + children + "</groupvoicemanager>");
        mManager.reset(GroupVoiceManager::Create(fragment.Root(), "gvm", &mPresets, mContext));
    }

    /** Four voices in the groups given. */
    void MakeFour(const std::vector<int>& groups, const std::string& extra = "")
    {
        // The groups are set before the manager exists, so it finds them in place when it is
        // created. Entry i belongs to voice i + 1.
        for (size_t i = 0; i < groups.size(); ++i)
            SetGroup(static_cast<int>(i) + 1, groups[i]);
        Make(R"(nb-voices="VOICES" param="20" )" + extra, Voices(1, 4));
    }

    // Fits parameters with four items only: group 2 is written as 2 / 3, and 0.667 * 4 = 2.67
    // truncates back to item 2.
    static void SetGroup(int voice, int group)
    {
        Descriptors::getInstance()->SetParameterValue(static_cast<uint32_t>(10 + voice), static_cast<float>(group) / 3.0f, true);
    }

    Combobox* GroupBox(int voice) const { return dynamic_cast<Combobox*>(mRoot->FindChildComponent("V" + std::to_string(voice) + "_Group", false)); }
    Button* EditButton(int voice) const { return dynamic_cast<Button*>(mRoot->FindChildComponent("V" + std::to_string(voice) + "_Edit", false)); }

    // Covers the four voices that MakeFour hands to the manager; the button of voice 5 is left
    // out.
    std::vector<bool> EditStates() const
    {
        std::vector<bool> states;
        for (int voice = 1; voice <= 4; ++voice)
            states.push_back(EditButton(voice)->GetToggleState());
        return states;
    }

    // Bypasses the widget's own mouse handling and its listener list, so a test can also send a
    // component that the manager has nothing to do with, or no longer knows.
    void Click(SmartComponent* component) { mManager->onSmartComponentClicked(component, MakeMouseEvent(component)); }

    /** Answers the next menu with result id choice and records its items as texts ("-" for a separator, "#" for a header). */
    void AnswerMenu(int choice)
    {
        // The function is stored in the current manager, so AnswerMenu has to be called again
        // after each Make. The choice is returned without checking that the menu holds such an id;
        // 0 stands for a dismissed menu, as in JUCE.
        mManager->mShowMenu = [this, choice](juce::PopupMenu& menu, Combobox&) {
            mMenu.clear();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            {
                const juce::PopupMenu::Item& item = it.getItem();
                if (item.isSeparator)
                    mMenu.push_back("-");
                else if (item.isSectionHeader)
                    mMenu.push_back("#" + item.text.toStdString());
                else
                    mMenu.push_back(item.text.toStdString() + "=" + std::to_string(item.itemID) + (item.isEnabled ? "" : " off") +
                                    (item.isTicked ? " ticked" : ""));
            }
            return choice;
        };
    }

    std::unique_ptr<SmartComponent> mRoot;
    BuildContext mContext;
    RecordingPresetManager mPresets;
    std::unique_ptr<GroupVoiceManager> mManager;
    std::vector<std::string> mMenu;
};
} // namespace

TEST_F(GroupVoiceManagerTest, ReadsItsVoicesFromTheExpandedChildren)
{
    // nb-voices is evaluated as an expression and sets the upper limit. Three children under a
    // limit of 8 are accepted.
    Make(R"(nb-voices="2*4" param="20")", Voices(1, 3));
    EXPECT_EQ(mManager->GetNbVoices(), 8);
    ASSERT_EQ(mManager->GetVoices().size(), 3u);
    EXPECT_EQ(mManager->GetVoices()[2].mGroupCombobox, GroupBox(3));
    EXPECT_EQ(mManager->GetVoices()[2].mEditButton, EditButton(3));
    EXPECT_EQ(mManager->GetVoices()[2].mVoiceIdx, 2);
    EXPECT_EQ(mManager->GetListenerName(), "gvm_Listener");
    EXPECT_EQ(GroupBox(1)->GetListeners().count(mManager.get()), 1u);

    // A fraction is cut off, not rounded. This manager has no voices, so it also removes the
    // previous listeners from the widgets; the loop below relies on that when it expects an empty
    // listener list after each refusal.
    Make(R"(nb-voices="7.9" param="20")", "");
    EXPECT_EQ(mManager->GetNbVoices(), 7);

    struct Case
    {
        std::string attributes;
        std::string children;
        std::string message;
    };
    // A missing widget and a widget of the wrong type give different messages: NOPE does not
    // exist, whereas LABEL and V2_Group do but are not of the kind asked for. In the last row all
    // five voices are valid, and only their number exceeds the limit of 4.
    const Case cases[] = {
        {R"(param="20")", "", "Attribute (nb-voices) required not defined"},
        {R"(nb-voices="4")", "", "No parameter passed to component: gvm"},
        {R"(nb-voices="4" param="20")", R"(<children edit_component="V1_Edit"/>)", "Attribute (group_component) required not defined"},
        {R"(nb-voices="4" param="20")", R"(<children group_component="V1_Group"/>)", "Attribute (edit_component) required not defined"},
        {R"(nb-voices="4" param="20")", R"(<children group_component="NOPE" edit_component="V1_Edit"/>)",
         "Child component NOPE not found for GroupVoiceManager gvm"},
        {R"(nb-voices="4" param="20")", R"(<children group_component="LABEL" edit_component="V1_Edit"/>)",
         "Child component LABEL should be a combobox for GroupVoiceManager gvm"},
        {R"(nb-voices="4" param="20")", R"(<children group_component="V1_Group" edit_component="V2_Group"/>)",
         "Child component V2_Group should be a button for GroupVoiceManager gvm"},
        {R"(nb-voices="4" param="20")", Voices(1, 5), "Too many children [5] for component gvm_Listener[Max=4]"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ThrownMessage([&] { Make(c.attributes, c.children); }), c.message) << c.children;
        EXPECT_TRUE(GroupBox(1)->GetListeners().empty()) << "a refused manager leaves no listener behind";
    }
    // An incomplete expression must be refused, but the wording of the message is left open.
    EXPECT_NE(ThrownMessage([&] { Make(R"(nb-voices="4+" param="20")", ""); }), "");
}

TEST_F(GroupVoiceManagerTest, EditButtonsFollowTheEditedGroup)
{
    MakeFour({0, 2, 1, 2});
    SlotProbe probe;
    probe.Listen(*mManager, "CurrentEditedGroupChanged", "Int");
    // Loading ends on group 0, the group of voice 1, and signals it; this is the first "0" in the
    // recorded calls.
    mManager->onAllComponentsLoaded();
    EXPECT_EQ(mManager->GetCurrentEditedGroup(), 0);
    EXPECT_EQ(EditStates(), (std::vector<bool>{true, false, false, false}));

    // Voices 2 and 4 share group 2, so one click lights both buttons.
    Click(EditButton(2));
    EXPECT_EQ(EditStates(), (std::vector<bool>{false, true, false, true}));
    // Voice 4 is in the group already being edited, yet the click signals it again, which accounts
    // for the second "2". The click on LABEL adds nothing.
    Click(EditButton(4));
    Click(mRoot->FindChildComponent("LABEL", false));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"0", "2", "2"}));

    // The bound parameter: the same group emits nothing, another one refreshes.
    Descriptors::getInstance()->SetParameterValue(20, 2.0f / 3.0f, true);
    EXPECT_EQ(probe.calls.size(), 3u);
    // 1/3 * 4 = 1.33 truncates to group 1, which only voice 3 is in.
    Descriptors::getInstance()->SetParameterValue(20, 1.0f / 3.0f, true);
    EXPECT_EQ(probe.calls.back(), "1");
    EXPECT_EQ(EditStates(), (std::vector<bool>{false, false, true, false}));

    // The number in the slot name counts from 1, so EditGroup1 selects group 0. The any_cast needs
    // exactly the stored function type and throws for any other.
    SignalSlotInfo info;
    ASSERT_TRUE(mManager->GetSlot("EditGroup1", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_EQ(probe.calls.back(), "0");
}

// With no voice to take a group from, the signal is still emitted, carrying -1 for "no group".
TEST_F(GroupVoiceManagerTest, WithoutVoicesTheLoadedInterfaceSignalsNoGroup)
{
    Make(R"(nb-voices="4" param="20")", "");
    SlotProbe probe;
    probe.Listen(*mManager, "CurrentEditedGroupChanged", "Int");
    mManager->onAllComponentsLoaded();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"-1"}));
}

TEST_F(GroupVoiceManagerTest, TheAssignMenuListsUsedGroupsAndCreatesNewOnes)
{
    // Groups 0 and 2 are in use, so the menu offers G1 and G3 and the lowest free group is 1. An
    // item's id is its group plus one; the entry for a new group takes the id after all four
    // possible groups, 4 + 1 = 5.
    MakeFour({0, 0, 2, 2});
    mManager->onAllComponentsLoaded();
    Click(EditButton(3)); // edited group 2
    AnswerMenu(5);        // "Create New group"
    LogCapture log({"gui"});
    Click(GroupBox(4));
    EXPECT_EQ(mMenu, (std::vector<std::string>{"#Assign To", "G1=1", "G3=3", "-", "Create New group=5"}));
    EXPECT_TRUE(log.Has("Assign Voice 3 to NEW group 1"));
    // Creating a group is bracketed as an operation on preset slot 0, once at each end.
    EXPECT_EQ(mPresets.operations, (std::vector<std::string>{"begin 0", "end 0"}));
    EXPECT_EQ(GroupBox(4)->GetCurrentParamIndex(), 1);
    // The combo box writes index 1 of four items as 1 / (4 - 1).
    EXPECT_FLOAT_EQ(Value(14), 1.0f / 3.0f);
    // The edited group follows the assignment from 2 to 1, where voice 4 is alone.
    EXPECT_EQ(mManager->GetCurrentEditedGroup(), 1);
    EXPECT_EQ(EditStates(), (std::vector<bool>{false, false, false, true}));

    // An existing group: no store operation.
    AnswerMenu(1);
    // Id 1 means group 0. The operation count stays at the two entries left by the new group
    // above.
    Click(GroupBox(3));
    EXPECT_TRUE(log.Has("Assign Voice 2 to group 0"));
    EXPECT_EQ(GroupBox(3)->GetCurrentParamIndex(), 0);
    EXPECT_EQ(mPresets.operations.size(), 2u);

    // Dismissed: only the log line.
    AnswerMenu(0);
    // Clearing the log limits the last check to the dismissed menu. Its answer 0 is logged as
    // group 0 - 1 = -1, and the edited group keeps the 0 from the previous assignment.
    log.Clear();
    Click(GroupBox(1));
    EXPECT_TRUE(log.Has("Assign Voice 0 to group -1"));
    EXPECT_EQ(mManager->GetCurrentEditedGroup(), 0);
    EXPECT_FALSE(log.Contains("GroupChanged"));
}

TEST_F(GroupVoiceManagerTest, MenuVariants)
{
    struct Case
    {
        std::vector<int> groups;
        const char* prefix;
        std::vector<std::string> menu;
    };
    // When all four groups are in use, both the separator and the entry for a new group disappear.
    // Leaving out group-prefix gives the label "G"; the ids stay tied to the group whatever the
    // label says, so "Part 3" keeps id 3.
    const Case cases[] = {
        {{0, 1, 2, 3}, nullptr, {"#Assign To", "G1=1", "G2=2", "G3=3", "G4=4"}},
        {{0, 2, 2, 0}, "Part ", {"#Assign To", "Part 1=1", "Part 3=3", "-", "Create New group=5"}},
        {{0, 2, 2, 0}, "", {"#Assign To", "1=1", "3=3", "-", "Create New group=5"}},
    };
    for (const Case& c : cases)
    {
        MakeFour(c.groups, c.prefix != nullptr ? std::string("group-prefix=\"") + c.prefix + "\"" : "");
        // Has to follow MakeFour, which replaces the manager and with it the menu function. The
        // answer 0 dismisses the menu, so no voice changes its group.
        AnswerMenu(0);
        Click(GroupBox(2));
        EXPECT_EQ(mMenu, c.menu) << (c.prefix ? c.prefix : "default");
    }
}

TEST_F(GroupVoiceManagerTest, InvalidVoicesAndGroupsFallBackToGroupZero)
{
    // Value 1.0 selects the last of six items, index 5, while a manager with nb-voices 4 accepts
    // groups 0 to 3 only.
    Register(15, "group 5", 1.0f, {"1", "2", "3", "4", "5", "6"});
    auto* wide = new Combobox("WIDE", &mGenerator, 15); // shows index 5
    Add(wide);
    Make(R"(nb-voices="4" param="20")", R"(<children group_component="WIDE" edit_component="V1_Edit"/>)");
    LogCapture log({"parameters"});
    EXPECT_EQ(mManager->GetVoiceGroup(0), 0);
    EXPECT_TRUE(log.Has("GroupVoiceManager : Invalid Value for GroupID recorded for combobox WIDE : 5"));
    // Index 4 is one past the last of four voices. It is logged and answered with 0, like the
    // group that was out of range.
    EXPECT_EQ(mManager->GetVoiceGroup(4), 0);
    EXPECT_TRUE(log.Has("GroupVoiceManager : Invalid Voice Idx : 4"));
    EXPECT_EQ(mManager->GetVoiceGroup(2), 0); // no third voice
    // Searches 0 to 3 for the lowest number not in the set, and returns -1 when all are taken.
    EXPECT_EQ(mManager->GetFirstFreeGroup({0, 1, 3}), 2);
    EXPECT_EQ(mManager->GetFirstFreeGroup({0, 1, 2, 3}), -1);
}

TEST_F(GroupVoiceManagerTest, ADestroyedWidgetMakesItForgetAndDetachFromEveryVoice)
{
    MakeFour({0, 1, 2, 3});
    // Removing the child hands over its ownership, and reset destroys it at once. The manager then
    // drops all four voices, not just voice 2, and must also leave the listener lists of the
    // widgets that live on.
    mRoot->RemoveChildSmartComponent("V2_Edit").reset();
    EXPECT_TRUE(mManager->GetVoices().empty());
    EXPECT_TRUE(GroupBox(1)->GetListeners().empty());
    EXPECT_TRUE(EditButton(4)->GetListeners().empty());
    Click(EditButton(1)); // forgotten: nothing happens
    // Still -1 because onAllComponentsLoaded was not called in this test and the click was
    // ignored.
    EXPECT_EQ(mManager->GetCurrentEditedGroup(), -1);
    mManager.reset();
}
