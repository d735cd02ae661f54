/*
 * Drives a MIDI configuration toolbar against a host-side manager and checks what the user would
 * see: menu entries, dialogs, files and log messages. Menu tests read the built menu as plain
 * entries, then pass an item id straight to the result handler. Handlers that open a dialog return
 * once it has closed, so the steps acting on it are scheduled beforehand and run from timers
 * meanwhile. The manager holds the configurations; after a choice, a save or a delete the toolbar
 * writes -1 to a parameter as its announcement. A second fixture builds the toolbar from XML.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "HostMidiManager.h"
#include "midilearn/BrivantToolbarMidiConfig.h"
#include "dialogs/OkCancelDialog.h"
#include "testmain/TempFolder.h"
#include "widgets/core/Button.h"
#include "widgets/core/ButtonControlled.h"

using Brivant::JuceBrivantLib::BrivantDialog;
using Brivant::JuceBrivantLib::BrivantToolbarMidiConfig;
using Brivant::JuceBrivantLib::MidiAssignmentConfig;
using Brivant::JuceBrivantLib::TempDialog;
using Brivant::Testing::HostMidiManager;
using Brivant::Testing::LogCapture;

namespace
{
// Starts at 0 in SetUp; a value of -1 tells a test that the toolbar announced a change. It has to
// be put back to 0 before a test can look for the next announcement.
constexpr uint32_t kChanged = HostMidiManager::kChangedParam;

/** One menu entry as the user sees it. */
struct Entry
{
    int id;
    std::string text;
    bool enabled;
    bool ticked;
    bool header;
    bool separator;
    bool operator==(const Entry& other) const
    {
        return id == other.id && text == other.text && enabled == other.enabled && ticked == other.ticked &&
               header == other.header && separator == other.separator;
    }
};

// Used by gtest to print entries when a comparison fails. The four flags come out as digits in the
// order enabled, ticked, header, separator, so the ticked Studio item reads {6 'Studio' 1100}.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.id << " '" << e.text << "' " << e.enabled << e.ticked << e.header << e.separator << "}";
}

// Copies the texts into std::string, so the result outlives the temporary menu the tests pass in.
// The iterator starts before the first item, hence next() ahead of getItem(), and it does not go
// down into submenus.
std::vector<Entry> Entries(const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        entries.push_back({item.itemID, item.text.toStdString(), item.isEnabled, item.isTicked, item.isSectionHeader,
                           item.isSeparator});
    }
    return entries;
}

/** The dialog of the modal window currently running, once it is up. */
BrivantDialog* RunningDialog()
{
    auto* window = dynamic_cast<TempDialog*>(juce::Component::getCurrentlyModalComponent());
    return window != nullptr ? dynamic_cast<BrivantDialog*>(window->getContentComponent()) : nullptr;
}

/** Lets steps act on the running dialog one after the other, 100 ms apart. */
void Schedule(std::vector<std::function<void(BrivantDialog&)>> steps, size_t index = 0)
{
    if (index >= steps.size())
        return;
    // The lambda owns a copy of the steps because it runs after this call has returned, from the
    // message loop that the modal dialog keeps turning. The last step has to close the dialog,
    // otherwise the handler that opened it does not return.
    juce::Timer::callAfterDelay(100, [steps, index] {
        BrivantDialog* dialog = RunningDialog();
        ASSERT_NE(dialog, nullptr) << "step " << index;
        steps[index](*dialog);
        // The next step is queued only after this one has run, which leaves the message loop 100
        // ms to process a click before the dialog is looked up again.
        Schedule(steps, index + 1);
    });
}

MidiAssignmentConfig Named(const std::string& name)
{
    // No controller is assigned yet: GetParamId(7, 0) on such a configuration gives -1, which the
    // overwrite test relies on.
    MidiAssignmentConfig config{};
    config.SetName(name);
    return config;
}

class ToolbarMenu : public Brivant::Testing::ParameterFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Brivant::Testing::GuiTestEnvironment::IsInitialised());
        ParameterFixture::SetUp();
        Register(kChanged, "changed", 0.0f);
        mToolbar = std::make_unique<BrivantToolbarMidiConfig>("midi", &mManager, "midiconfig", &mGenerator, kChanged);
        mToolbar->setSize(200, 40);
    }
    void TearDown() override
    {
        // The toolbar was given pointers to the manager and the generator, so it goes before the
        // base fixture takes its part down.
        mToolbar.reset();
        ParameterFixture::TearDown();
    }

    /** Two configurations, Live and Studio (current), Studio assigning controller 7 to parameter 3. */
    void LiveAndStudio()
    {
        mManager.SetConfig("Live", Named("Live"));
        MidiAssignmentConfig studio = Named("Studio");
        studio.AssignParam(7, 0, 3);
        mManager.SetConfig("Studio", studio);
        mManager.SetCurrentConfigName("Studio");
    }

    HostMidiManager mManager;
    std::unique_ptr<BrivantToolbarMidiConfig> mToolbar;
};
} // namespace

TEST_F(ToolbarMenu, EntriesFollowTheStoredConfigurations)
{
    // Headers and separators carry id 0, the same value the result handler takes as a dismissed
    // menu.
    const Entry header{0, "MIDI Controller Configs", true, false, true, false};
    const Entry separator{0, "", true, false, false, true};
    EXPECT_EQ(Entries(mToolbar->BuildMidiConfigMenu()),
              (std::vector<Entry>{header,
                                  {1, "Save Current Config... ", true, false, false, false},
                                  {2, "Delete Current Config", false, false, false, false},
                                  separator,
                                  {3, "Import Config", true, false, false, false},
                                  {4, "Export Current Config", false, false, false, false},
                                  separator}));

    LiveAndStudio();
    const std::vector<Entry> entries = Entries(mToolbar->BuildMidiConfigMenu());
    // Seven fixed entries plus two configurations. Positions differ from ids because the header
    // and separators count too: entries[2] is Delete with id 2, entries[5] is Export with id 4.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_TRUE(entries[2].enabled);
    EXPECT_TRUE(entries[5].enabled);
    EXPECT_EQ(entries[7], (Entry{5, "Live", true, false, false, false}));
    EXPECT_EQ(entries[8], (Entry{6, "Studio", true, true, false, false}));

    // Ids from 5 on select by position, id - 5: 5 is Live, 6 is Studio, and 7 below is the first
    // one past the list.
    mToolbar->HandleMidiConfigMenuResult(5);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Live");
    EXPECT_FLOAT_EQ(Value(kChanged), -1.0f);

    // Back to 0, so that an announcement sent for one of the two ignored ids would show.
    Descriptors::getInstance()->SetParameterValue(kChanged, 0.0f, false);
    mToolbar->HandleMidiConfigMenuResult(0);
    mToolbar->HandleMidiConfigMenuResult(7);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Live") << "dismissed, or an id past the list";
    EXPECT_FLOAT_EQ(Value(kChanged), 0.0f);
}

TEST_F(ToolbarMenu, SavingUnderANewNameDuplicatesTheCurrentAssignments)
{
    LiveAndStudio();
    // Set after the fatal assertions of the step, so it stays false when the dialog never came up
    // or the step stopped early.
    bool checked = false;
    Schedule({[&checked](BrivantDialog& d) {
        EXPECT_EQ(d.GetTitle(), "Save Current Config... ");
        EXPECT_EQ(d.getWidth(), 300);
        EXPECT_EQ(d.getHeight(), 130);
        EXPECT_EQ(d.GetMessageLabel().getText(), "Please choose a new name \nfor this MIDI configuration");
        EXPECT_EQ(d.GetMessageLabel().getHeight(), 50);
        ASSERT_NE(d.GetTextEditor(0), nullptr);
        EXPECT_EQ(d.GetTextEditor(0)->getText(), "Studio");
        EXPECT_EQ(d.GetTextEditor(0)->getWidth(), 300 - 2 * 20);
        d.GetTextEditor(0)->setText("Stage", true);
        checked = true;
        d.GetButton(1)->triggerClick();
    }});
    mToolbar->HandleMidiConfigMenuResult(1);
    EXPECT_TRUE(checked);
    // Stage follows Studio, so names keep the order in which they were stored and are not sorted.
    // The extra parentheses keep the commas of the braces from splitting the macro arguments.
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Live", "Studio", "Stage"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Stage");
    EXPECT_EQ(mManager.GetConfig("Stage").GetParamId(7, 0), 3);
    EXPECT_EQ(mManager.GetConfig("Stage").GetName(), "Stage");
    EXPECT_FLOAT_EQ(Value(kChanged), -1.0f);
}

TEST_F(ToolbarMenu, ANameInUseAsksBeforeOverwriting)
{
    LiveAndStudio();
    // Ok with "Live": refused with the question; Ok again shows no second "Overwrite"; then the
    // name is edited and "Overwrite" stores under the edited text.
    Schedule({[](BrivantDialog& d) {
                  d.GetTextEditor(0)->setText("Live", true);
                  d.GetButton(1)->triggerClick();
              },
              [](BrivantDialog& d) {
                  EXPECT_EQ(d.GetMessageLabel().getText(), "This config name is already in use. Overwrite ?");
                  ASSERT_EQ(d.GetNumButtons(), 3);
                  EXPECT_EQ(d.GetButton(2)->getButtonText(), "Overwrite");
                  d.GetButton(1)->triggerClick();
              },
              [](BrivantDialog& d) {
                  EXPECT_EQ(d.GetNumButtons(), 3);
                  d.GetTextEditor(0)->setText("Live 2", true);
                  d.GetButton(2)->triggerClick();
              }});
    mToolbar->HandleMidiConfigMenuResult(1);
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Live", "Studio", "Live 2"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Live 2");
    EXPECT_EQ(mManager.GetConfig("Live").GetParamId(7, 0), -1) << "untouched";

    // The current configuration is now "Live 2", a copy of Studio with controller 7 mapped to 3.
    // Ok is refused again for "Live", then Overwrite is clicked with the name unchanged, so Live
    // receives that mapping and the count stays at 3.
    Schedule({[](BrivantDialog& d) {
                  d.GetTextEditor(0)->setText("Live", true);
                  d.GetButton(1)->triggerClick();
              },
              [](BrivantDialog& d) { d.GetButton(2)->triggerClick(); }});
    mToolbar->HandleMidiConfigMenuResult(1);
    EXPECT_EQ(mManager.GetMidiConfigNb(), 3);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Live");
    EXPECT_EQ(mManager.GetConfig("Live").GetParamId(7, 0), 3) << "overwritten with the current assignments";
}

TEST_F(ToolbarMenu, DeletingSelectsTheFollowingConfiguration)
{
    LiveAndStudio();
    mManager.SetCurrentConfigName("Live");
    Schedule({[](BrivantDialog& d) {
        EXPECT_EQ(d.GetTitle(), "Delete Current Config");
        EXPECT_EQ(d.GetMessageLabel().getText(), "Are you sure you want to delete this config?");
        EXPECT_EQ(d.getHeight(), 80);
        d.GetButton(1)->triggerClick();
    }});
    mToolbar->HandleMidiConfigMenuResult(2);
    EXPECT_EQ(mManager.GetConfigNames(), std::vector<std::string>{"Studio"});
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Studio");
    EXPECT_FLOAT_EQ(Value(kChanged), -1.0f);

    // Asked with nothing stored (the item is disabled then): reported, and the dialog still runs.
    mManager.RemoveConfig("Studio");
    LogCapture log({"gui"});
    // Button 0 ends the dialog; without this step the call below would wait for a user.
    Schedule({[](BrivantDialog& d) { d.GetButton(0)->triggerClick(); }});
    mToolbar->HandleMidiConfigMenuResult(2);
    EXPECT_TRUE(log.HasPrefix("assert fail  => mMidiAssignMgr.GetMidiConfigNb() > 0\nat file : BrivantToolbarMidiConfig +"));
    EXPECT_TRUE(log.Contains("\n\n[LOG] ## mMidiAssignMgr.GetMidiConfigNb() = 0"));
}

TEST_F(ToolbarMenu, ExportWritesTheCurrentConfigurationAndImportMergesIt)
{
    LiveAndStudio();
    Brivant::Testing::TempFolder folder;
    const juce::File file(juce::String((folder.Path() / "mine.midiconfig").string()));
    ASSERT_TRUE(file.replaceWithText("old content"));
    mToolbar->ExportConfigFile(file);
    const juce::String written = file.loadFileAsString();
    EXPECT_TRUE(written.contains("<midiconfig name=\"Studio\">"));
    EXPECT_FALSE(written.contains("Live"));

    // A manager of its own shows that the import takes its data from the file. It is declared
    // before the importer, which points to it and is destroyed first.
    HostMidiManager other;
    BrivantToolbarMidiConfig importer("other", &other, "", &mGenerator, kChanged);
    other.SetConfig("Mine", Named("Mine"));
    Descriptors::getInstance()->SetParameterValue(kChanged, 0.0f, false);
    importer.ImportConfigFile(file);
    EXPECT_EQ(other.GetConfigNames(), (std::vector<std::string>{"Mine", "Studio"}));
    EXPECT_EQ(other.GetCurrentConfigName(), "Studio");
    EXPECT_FLOAT_EQ(Value(kChanged), 0.0f) << "no announcement after an import";

    // The filter is "*." plus the extension, and "*" alone when the extension is empty.
    EXPECT_EQ(mToolbar->GetFileFilter(), "*.midiconfig");
    EXPECT_EQ(importer.GetFileFilter(), "*");
}

TEST_F(ToolbarMenu, ClicksOfOtherComponentsAreReported)
{
    Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent stranger("stranger");
    LogCapture log({"gui"});
    mToolbar->onSmartComponentClicked(&stranger, Brivant::Testing::MakeMouseEvent(&stranger));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages.front();
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(text.rfind("assert fail  => false\nat file : BrivantToolbarMidiConfig +", 0), 0u) << text;
    EXPECT_NE(text.find("\nBrivantToolbarMidiConfig:"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - std::string(" [ onSmartComponentClicked ] No widgets contains the event").size()),
              " [ onSmartComponentClicked ] No widgets contains the event");
}

namespace
{
class ToolbarDescription : public Brivant::Testing::BuilderFixture
{
protected:
    // The attributes go raw into the toolbar's tag, and menuTag becomes the element name of the
    // menu child, so a test can put another class under the expected title. Learn is registered
    // first because the XML refers to it by name.
    bool BuildToolbar(const std::string& attributes, const std::string& menuTag)
    {
        Register(7, "Learn", 0.0f);
        return Build(R"(<rootnode><constants><string name="$EXT" value="midiconfig"/></constants>
            <components x="0" y="0" w="400" h="300">
            <toolbar_midiconfig title="midi" x="0" y="0" w="200" h="40" )" +
                     attributes + R"(>
              <buttoncontrolled title="Toolbar_MidiConfig_AssignOn" x="0" y="0" w="20" h="20" param="Learn"/>
              <)" + menuTag + R"( title="Toolbar_MidiConfig_MidiMenu" x="20" y="0" w="20" h="20"/>
            </toolbar_midiconfig></components></rootnode>)");
    }
    BrivantToolbarMidiConfig* Toolbar() const { return dynamic_cast<BrivantToolbarMidiConfig*>(Find("midi")); }
};
} // namespace

TEST_F(ToolbarDescription, FindsItsChildrenAndReadsTheExtension)
{
    ASSERT_TRUE(BuildToolbar(R"(extension="$EXT")", "button"));
    BrivantToolbarMidiConfig* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetExtension(), "midiconfig");
    ASSERT_NE(toolbar->GetAssignOnButton(), nullptr);
    ASSERT_NE(toolbar->GetMidiMenuButton(), nullptr);
    EXPECT_EQ(toolbar->GetMidiMenuButton()->GetListeners().count(toolbar), 1u);
    EXPECT_EQ(toolbar->GetListenerName(), "midi_Listener");
}

TEST_F(ToolbarDescription, AMenuOfAnotherClassIsNotUsed)
{
    // The child has the expected title but not the button class, so it is left out, while the
    // assign button is still found.
    ASSERT_TRUE(BuildToolbar("", "smartcomponent"));
    BrivantToolbarMidiConfig* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetExtension(), "");
    EXPECT_EQ(toolbar->GetMidiMenuButton(), nullptr);
    EXPECT_NE(toolbar->GetAssignOnButton(), nullptr);
    toolbar->ShowMidiConfigMenu(); // no menu without its button
}
