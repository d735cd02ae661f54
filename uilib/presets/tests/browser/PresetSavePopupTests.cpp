/*
 * Builds the save popup from an XML description, fills its form from a preset identity and checks
 * what Accept does with it. Accept either opens the information dialog, for a missing or reserved
 * value or an overwrite question, or hands the finished identity to the listener given to
 * FillFromPreset. The fixture records both outcomes: dialog titles and messages in lists,
 * identities in a SaveRecorder. A test calls FillFromPreset before it edits fields or accepts. The
 * last test discards the built popup and checks that faulty descriptions are rejected with a log
 * message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "presetfiles/InstrumentTable.h"
#include "browser/BrowserCombobox.h"
#include "browser/PresetSavePopup.h"
#include "presets/browser/SmartFilledComponent.h"
#include "dialogs/OkCancelDialog.h"
#include "widgets/core/TextBox.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BrowserFixture;
using Brivant::Testing::LogCapture;

namespace
{
// Template for Description, with %DARK% in the attributes of the popup and %DIALOG% among its
// children. The tests find the popup by its title, so a renamed title has to change there too.
const char* const kPopup = R"(<rootnode><components x="0" y="0" w="400" h="400">
  <preset-save-popup title="PresetSavePopup" x="0" y="0" w="400" h="300" %DARK%>
    <textbox title="Save Preset Name Editor" x="0" y="0" w="200" h="20" editable="1"/>
    <textbox title="Save Author Name Editor" x="0" y="20" w="200" h="20" editable="1"/>
    <browsercombobox title="Save Pack Selector" x="0" y="40" w="200" h="20" item-type="Packs">
      <textbox title="pack_text" x="0" y="0" w="180" h="20" editable="1"/>
      <button title="pack_button" x="180" y="0" w="20" h="20"/>
    </browsercombobox>
    <browsercombobox title="Save Type Selector" x="0" y="60" w="200" h="20" item-type="Types">
      <textbox title="type_text" x="0" y="0" w="180" h="20" editable="1"/>
      <button title="type_button" x="180" y="0" w="20" h="20"/>
    </browsercombobox>
    <textbox title="Save Comment Name Editor" x="0" y="80" w="200" h="20" editable="1"/>
    <editablesmartfilledcomponent title="Save Viewer Characteristics" x="0" y="100" w="300" h="60" table="Characteristics" item-h="20"/>
    %DIALOG%
    <button title="Save Buttons Cancel" x="0" y="260" w="100" h="20"/>
    <button title="Save Buttons Ok" x="100" y="260" w="100" h="20"/>
  </preset-save-popup>
</components></rootnode>)";
const char* const kDialog =
    R"(<okcanceldialog title="missing save as information dialog" x="0" y="0" w="300" h="150" window-title="Info" label=""/>)";

std::string Description(const std::string& darkening, bool withDialog)
{
    // Works on a copy, so the template stays intact between calls. The lengths 6 and 8 are those
    // of the two markers including their percent signs. Both markers have to stay in the template:
    // replace throws std::out_of_range when find does not locate one.
    std::string text = kPopup;
    text.replace(text.find("%DARK%"), 6, darkening);
    text.replace(text.find("%DIALOG%"), 8, withDialog ? kDialog : "");
    return text;
}

/** Records the identities handed over for saving. */
struct SaveRecorder : SavePopupListener
{
    // Stores a copy, so the identity can be examined after Accept has returned.
    void OnSavePreset(const PresetDataId& preset) override { saved.push_back(preset); }
    std::vector<PresetDataId> saved;
};

class SavePopup : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        AddPreset("Deep", "Basses", "Bass", false);
        AddPreset("Stock", "Factory Keys", "Keys", true);
        // The mixed case is deliberate input for the sort check: "Warm" precedes "bright" in byte
        // order but follows it when case is ignored.
        mController->addCharacteristics({"Warm", "bright"});
        // A fatal failure leaves SetUp at once, and the test body is then skipped, so the tests
        // can use mPopup without checking it.
        ASSERT_TRUE(Build(Description("", true)));
        mPopup = dynamic_cast<PresetSavePopup*>(Find("PresetSavePopup"));
        ASSERT_NE(mPopup, nullptr);
    }
    void TearDown() override
    {
        // Empties the manager's listener list before the base fixture takes its objects down.
        Manager().mListeners.clear();
        BrowserFixture::TearDown();
    }

    // Only name, bank and type vary; the other values are fixed, so tests can recognise them in
    // the form and in the saved identity.
    PresetDataId Identity(const std::string& name, const std::string& bank, const std::string& type = "Bass")
    {
        PresetDataId id;
        id.name = name;
        id.bank = bank;
        id.type = type;
        id.instrument = 2;
        id.soundDesigner = "Ann";
        id.comment = "note";
        id.characteristics = {"Warm"};
        return id;
    }

    // Runs Accept with an answer ready for the information dialog. If no dialog opens, the answer
    // is not used and the title list stays as it was.
    void AcceptAnswering(const std::function<void(BrivantDialog&)>& answer)
    {
        RunAnswering(*mPopup->GetInfoDialog(), [this] { mPopup->Accept(); }, answer);
    }

    PresetSavePopup* mPopup = nullptr;
    SaveRecorder mRecorder;
    // References to the lists of the base fixture, so clearing them here empties the originals.
    std::vector<std::string>& mTitles = mDialogTitles;
    std::vector<std::string>& mMessages = mDialogMessages;
};
} // namespace

TEST_F(SavePopup, FillFromPresetPreparesTheForm)
{
    mPopup->FillFromPreset(Identity("Deep", "Basses"), &mRecorder);
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), "Deep");
    EXPECT_EQ(mPopup->GetAuthorEditor()->GetText(), "Ann");
    EXPECT_EQ(mPopup->GetPackSelector()->GetText(), "Basses");
    EXPECT_EQ(mPopup->GetTypeSelector()->GetText(), "Bass");
    EXPECT_EQ(mPopup->GetCommentEditor()->GetText(), "note");
    // Every characteristic of the catalogue, by lower-cased name, then the add item.
    const std::vector<std::string> items = mPopup->GetCharacteristicsGrid()->GetItemNames();
    // At least the two characteristics added in SetUp plus the add item.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.back(), SmartFilledComponent::kAddItemText);
    EXPECT_NE(std::find(items.begin(), items.end(), "bright"), items.end());
    // The range stops before the add item, which is last whatever its text. Ignoring case,
    // "bright" has to come before "Warm".
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end() - 1, [](const std::string& a, const std::string& b) {
        return juce::String(a).compareIgnoreCase(juce::String(b)) < 0;
    }));
    EXPECT_EQ(mPopup->GetCharacteristicsGrid()->GetSelectedNames(), std::vector<std::string>{"Warm"});

    // A factory pack outside sound design mode is not offered: the form proposes "User".
    mPopup->FillFromPreset(Identity("Stock", "Factory Keys"), &mRecorder);
    EXPECT_EQ(mPopup->GetPackSelector()->GetText(), "User");
    // The pack offered is decided on each fill, so the same identity has to be filled in again
    // after the mode changes.
    mController->setSoundDesignMode(true);
    mPopup->FillFromPreset(Identity("Stock", "Factory Keys"), &mRecorder);
    EXPECT_EQ(mPopup->GetPackSelector()->GetText(), "Factory Keys");

    // A new multi of the host arrives without a name.
    PresetDataId multi = Identity("New Multi", "Basses");
    multi.instrument = 1;
    mPopup->FillFromPreset(multi, &mRecorder);
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), "");
    // Only the editor is blank; the identity held by the popup keeps its original name.
    EXPECT_EQ(mPopup->GetPresetId().name, "New Multi");
}

// Each case gets one field further than the last, which fixes the order of the checks: name,
// reserved name, author, bank, type, reserved bank. With "Mine" and three blanks, for example,
// only the author is reported. The reserved bank is matched regardless of case, and the message
// repeats it as typed.
TEST_F(SavePopup, ValidationReportsTheFirstProblem)
{
    mPopup->FillFromPreset(Identity("Deep", "Basses"), &mRecorder);
    const auto set = [this](const std::string& name, const std::string& author, const std::string& pack,
                            const std::string& type) {
        mPopup->GetNameEditor()->SetText(name);
        mPopup->GetAuthorEditor()->SetText(author);
        mPopup->GetPackSelector()->SetText(pack);
        mPopup->GetTypeSelector()->SetText(type);
    };
    const struct
    {
        const char* name;
        const char* author;
        const char* pack;
        const char* type;
        const char* title;
        const char* message;
    } cases[] = {
        {"", "", "", "", "Missing information", "Preset's name is mandatory."},
        {"New Multi", "", "", "", "Reserved Name", "Preset Name 'New Multi' is a reserved name."},
        {"Mine", "", "", "", "Missing information", "Author's name is mandatory."},
        {"Mine", "Me", "", "", "Missing information", "Bank's name is mandatory."},
        {"Mine", "Me", "Pads", "", "Missing information", "Type's name is mandatory."},
        {"Mine", "Me", "FaCtOrY", "Pad", "Reserved bank name", "FaCtOrY is a reserved bank name"},
        {"Mine", "Me", "factory", "Pad", "Reserved bank name", "factory is a reserved bank name"},
    };
    for (const auto& c : cases)
    {
        set(c.name, c.author, c.pack, c.type);
        // Cleared for each case, so that a size of 1 and index 0 refer to this Accept alone.
        mTitles.clear();
        mMessages.clear();
        AcceptAnswering(ClickCancel);
        ASSERT_EQ(mTitles.size(), 1u) << c.message;
        EXPECT_EQ(mTitles[0], c.title);
        EXPECT_EQ(mMessages[0], c.message);
        // These dialogs only report a problem: with button 1 disabled there is nothing to confirm,
        // and nothing is saved.
        EXPECT_FALSE(mPopup->GetInfoDialog()->GetButton(1)->isEnabled());
    }
    EXPECT_TRUE(mRecorder.saved.empty());
}

TEST_F(SavePopup, AcceptedFormHandsOverTheIdentity)
{
    // Opened first, so that the visibility check below shows that Accept closed the popup.
    mPopup->OpenComponent("");
    mPopup->FillFromPreset(Identity("Deep", "Basses"), &mRecorder);
    mPopup->GetNameEditor()->SetText("Fresh");
    mPopup->GetPackSelector()->SetText("Pads");
    mPopup->GetTypeSelector()->SetText("Pad");
    mPopup->GetCommentEditor()->SetText("new note");
    mPopup->GetAuthorEditor()->SetText("Bob");
    // The answer is there only in case a dialog appears; the empty title list proves that none
    // did.
    AcceptAnswering(ClickCancel);
    EXPECT_TRUE(mTitles.empty()) << "nothing to ask";
    EXPECT_FALSE(mPopup->isVisible());
    ASSERT_EQ(mRecorder.saved.size(), 1u);
    const PresetDataId& id = mRecorder.saved[0];
    EXPECT_EQ(id.name, "Fresh");
    EXPECT_EQ(id.bank, "Pads");
    EXPECT_EQ(id.type, "Pad");
    EXPECT_EQ(id.comment, "new note");
    EXPECT_EQ(id.soundDesigner, "Bob");
    // The instrument and the characteristics were not edited in the form and come through from the
    // identity filled in.
    EXPECT_EQ(id.instrument, 2);
    EXPECT_EQ(id.characteristics, std::vector<std::string>{"Warm"});
    EXPECT_FALSE(id.factory);
    // Saving stamps the current time; five seconds of delay are tolerated.
    EXPECT_GE(id.timestamp, GetCurrentTimeInSeconds() - 5);
}

TEST_F(SavePopup, OverwriteIsAskedAfterAnEarlierError)
{
    // An existing preset of the catalogue: its identity matches name, instrument and pack.
    PresetDataId existing = Identity("Deep", "Basses");
    mPopup->FillFromPreset(existing, &mRecorder);
    // Provokes an error first, because reports and the overwrite question share one dialog. The
    // report disables button 1, and the later question still has to be confirmable with ClickOk.
    mPopup->GetNameEditor()->SetText("");
    AcceptAnswering(ClickCancel);
    ASSERT_EQ(mTitles.size(), 1u);

    mPopup->GetNameEditor()->SetText("Deep");
    mTitles.clear();
    mMessages.clear();
    {
        // The inner block limits the capture to this one Accept.
        LogCapture log({"preset"});
        AcceptAnswering(ClickCancel);
        EXPECT_TRUE(log.Contains("save action canceled by the user to not overwrite another preset "));
    }
    ASSERT_EQ(mTitles, std::vector<std::string>{"Overwrite existing file ?"});
    EXPECT_EQ(mMessages[0], "The preset you chose already exists.\nAre you sure you want to overwrite it ?\nThis "
                            "operation can not be reverted.");
    EXPECT_TRUE(mRecorder.saved.empty());

    // The same form is accepted again without refilling: declining left it usable, and confirming
    // now saves exactly one identity.
    mTitles.clear();
    AcceptAnswering(ClickOk);
    ASSERT_EQ(mTitles.size(), 1u);
    ASSERT_EQ(mRecorder.saved.size(), 1u);
    EXPECT_EQ(mRecorder.saved[0].name, "Deep");
}

TEST_F(SavePopup, MissingChildrenOrBadAttribute)
{
    // Drops what SetUp built so that each description starts from an empty root. mPopup belongs to
    // the earlier build and is not used from here on.
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    {
        LogCapture log;
        // The information dialog is left out, and the whole build fails instead of yielding a
        // popup that could not report anything.
        EXPECT_FALSE(Build(Description("", false)));
        EXPECT_TRUE(log.Contains("Missing mandatory button in PresetSavePopup. PresetSavePopup:"));
        EXPECT_TRUE(log.Contains("[ IsMandatoryButtonsDefined ] "));
    }
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    {
        LogCapture log;
        // The dialog is present this time, so the value "yes" is the only reason for the build to
        // fail.
        EXPECT_FALSE(Build(Description(R"(darkening-parent="yes")", true)));
        EXPECT_TRUE(log.Contains("Invalid argument for attribute darkening-parent in node preset-save-popup: required 0 or 1"));
    }
}
