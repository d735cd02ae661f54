/*
 * Builds a preset info viewer by hand, feeds it a selection of result rows and checks what its
 * fields, buttons, dialog and database then hold. The shared fixture registers a user preset and a
 * factory preset as rows 0 and 1, and the tests pick rows by those indexes. A test first calls
 * MakeViewer, then usually Select, which loads the model before the viewer draws from it. Tests
 * that delete presets also need AttachPanel, because the viewer looks up the browser and the
 * confirm dialog in a separate tree. Edits go through SwitchEditMode and DeletePreset, and their
 * results are read back with SQL or from the child components.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "BrowserFixture.h"
#include "browser/BrowserCombobox.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetInfoViewer.h"
#include "dialogs/OkCancelDialog.h"
#include "presets/browser/SmartFilledComponent.h"
#include "widgets/core/Button.h"
#include "widgets/core/TextBox.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BrowserFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

namespace
{
const std::string kMultiple = PresetInfoViewer::kMultipleSelection;

class InfoViewer : public BrowserFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, because the controller and the database used below belong to it.
        BrowserFixture::SetUp();
        mController->setBrowserAttached(true);
        mUser = AddPreset("Deep", "Basses", "Bass", false);
        mFactory = AddPreset("Stock", "Factory Keys", "Keys", true);
        // Position in this list is what Select takes: 0 is "Deep" of the user, 1 is "Stock" of the
        // factory. The keys in mUser and mFactory serve the SQL queries instead.
        mController->getResultRows() = {{PresetDataId(), mUser, ""}, {PresetDataId(), mFactory, ""}};
    }
    void TearDown() override
    {
        // The viewer goes first: it was given pointers into the panel tree and was built on the
        // manager, so both have to outlive it.
        mViewer.reset();
        mPanelRoot.reset();
        BrowserFixture::TearDown();
    }

    // Creates a child, hands it to the parent and returns a plain pointer for further setup. The
    // tests never delete that pointer themselves.
    template <typename T, typename... Args>
    T* Add(DeclarativeUI::SmartComponent& parent, Args&&... args)
    {
        auto* child = new T(std::forward<Args>(args)...);
        parent.AddChildSmartComponent(child);
        return child;
    }

    /** A viewer with every child, or without the one named skip. */
    void MakeViewer(const std::string& skip = "")
    {
        // Replaces any viewer of an earlier call, so one test can build several in a row. The new
        // one is constructed before the old one is destroyed.
        mViewer = std::make_unique<PresetInfoViewer>("viewer", Manager());
        const auto box = [&](const char* name) {
            // skip is a std::string, so this compares the text and not the pointers. The default
            // empty string matches no child name, and everything is added.
            if (skip != name)
                Add<TextBox>(*mViewer, name, TextBox::STextBoxAttribute());
        };
        box("Preset Comments Editor");
        box("Preset Name Editor");
        box("Preset Sound Designer Editor");
        box("Preset Instrument Editor");
        for (const char* name : {"Preset Type Selector", "Preset Pack Selector"})
        {
            if (skip == name)
                continue;
            auto* combo = Add<BrowserCombobox>(*mViewer, name, mController);
            // The selector gets its text box and button before its own UpdateAfterChildrenLoading,
            // and its item type after that.
            Add<TextBox>(*combo, std::string(name) + " text", TextBox::STextBoxAttribute());
            Add<Button>(*combo, std::string(name) + " button", false);
            combo->UpdateAfterChildrenLoading();
            combo->SetItemType(std::string(name) == "Preset Type Selector" ? BrowserCombobox::kTypeItems
                                                                         : BrowserCombobox::kPackItems);
        }
        for (const char* name : {"Preset Favorite Selector", "edit save preset view button", "delete cancel preset button"})
            if (skip != name)
                Add<Button>(*mViewer, name, true);
        if (skip != "preset_viewer_characteristics")
        {
            SmartFilledComponent::SFilledComponentData data;
            data.table = "Characteristics";
            Add<SmartFilledComponent>(*mViewer, "preset_viewer_characteristics", data, mController);
        }
        mViewer->setBounds(0, 0, 300, 300);
        // Comes last, when all children are in place. With a mandatory child left out, MakeViewer
        // ends in a std::runtime_error.
        mViewer->UpdateAfterChildrenLoading();
    }

    template <typename T>
    T* Child(const std::string& name)
    {
        // Gives null both for an unknown name and for a child of another type, so T has to match
        // the class used in MakeViewer.
        return dynamic_cast<T*>(mViewer->FindChildComponent(name, true));
    }

    /** Reads the rows as the browser would hand them and shows them. */
    void Select(const std::vector<int>& rows)
    {
        // The order matters: ShowInfo displays what GetInfo returns, so the model has to hold the
        // new rows first. UpdateEditState then adapts the edit controls to that selection.
        mViewer->GetModel().LoadSelection(rows);
        mViewer->ShowInfo(mViewer->GetModel().GetInfo());
        mViewer->UpdateEditState();
    }

    /** Finds a browser panel and the confirm dialog in a tree of their own. */
    void AttachPanel()
    {
        mPanelRoot = std::make_unique<DeclarativeUI::SmartComponent>("root");
        Add<PresetBrowser>(*mPanelRoot, "Smart_preset_browser", Manager(), *mController);
        mDialog = Add<OkCancelDialog>(*mPanelRoot, "confirm delete preset dialog", "", [](BrivantDialog*) { return true; },
                                      "Ok", "Cancel");
        mViewer->InitAfterAllGUILoaded(mPanelRoot.get());
    }

    // Declared before mViewer, so that it is also destroyed after it.
    std::unique_ptr<DeclarativeUI::SmartComponent> mPanelRoot;
    // Points into the tree of mPanelRoot: null until AttachPanel, and not to be used after
    // TearDown.
    OkCancelDialog* mDialog = nullptr;
    int mUser = 0;
    int mFactory = 0;
    std::unique_ptr<PresetInfoViewer> mViewer;
};
} // namespace

// Leaves out one child at a time and compares the exact exception text. A complete viewer still
// lacks "Playlists Viewer", which MakeViewer never adds; that is logged and does not stop the
// construction.
TEST_F(InfoViewer, MandatoryChildren)
{
    const struct
    {
        const char* skip;
        const char* message;
    } cases[] = {
        {"preset_viewer_characteristics", "Mandatory component preset_viewer_characteristics for the characteristics not found"},
        {"Preset Name Editor", "Mandatory component Preset Name Editor not found"},
        {"Preset Pack Selector", "Mandatory component Preset Pack Selector not found"},
        {"Preset Favorite Selector", "Mandatory component Preset Favorite Selector for the favorite button not found"},
        {"delete cancel preset button", "Mandatory component delete cancel preset button not found"},
    };
    for (const auto& c : cases)
    {
        try
        {
            MakeViewer(c.skip);
            // Reached only if nothing was thrown. It is a non-fatal failure, so the remaining
            // cases still run.
            ADD_FAILURE() << c.skip;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // Has to exist before MakeViewer, as the message is written during construction.
    LogCapture log;
    MakeViewer();
    EXPECT_TRUE(log.Contains("Mandatory component Playlists Viewer not found"));
    EXPECT_FALSE(mViewer->GetShouldSaveBounds());
}

TEST_F(InfoViewer, ShowsOneOrSeveralPresets)
{
    MakeViewer();
    Select({0});
    EXPECT_EQ(Child<TextBox>("Preset Name Editor")->GetText(), "Deep");
    EXPECT_EQ(Child<BrowserCombobox>("Preset Type Selector")->GetText(), "Bass");
    EXPECT_EQ(Child<BrowserCombobox>("Preset Pack Selector")->GetText(), "Basses");
    // SetUp passes no designer, so this name is the one AddPreset supplies by itself.
    EXPECT_EQ(Child<TextBox>("Preset Sound Designer Editor")->GetText(), "Ann");
    EXPECT_TRUE(Child<Button>("edit save preset view button")->isVisible());
    EXPECT_EQ(Child<Button>("edit save preset view button")->mText, "Edit");

    // The two rows differ in name, type and pack, so each of these fields shows the placeholder
    // instead of a value.
    Select({0, 1});
    EXPECT_EQ(Child<TextBox>("Preset Name Editor")->GetText(), kMultiple);
    EXPECT_EQ(Child<BrowserCombobox>("Preset Type Selector")->GetText(), kMultiple);
    EXPECT_EQ(Child<BrowserCombobox>("Preset Pack Selector")->GetText(), kMultiple);

    // Back to one preset, the 16-character limit of typed names holds again.
    Select({0});
    auto* type = Child<BrowserCombobox>("Preset Type Selector");
    // These 31 characters are cut after the sixteenth, which is the "g" of "longer".
    type->SetText("A type name longer than sixteen");
    EXPECT_EQ(type->GetText(), "A type name long");
}

// Saves a selection of two presets without changing a field. The placeholder shown for differing
// values must not be stored as if the user had typed it.
TEST_F(InfoViewer, SavingSeveralPresetsKeepsTheirDifferingFields)
{
    MakeViewer();
    const int other = AddPreset("Warm", "Pads", "Pad", false, 2, "Bob");
    mController->getResultRows().push_back({PresetDataId(), other, ""});
    // The new preset is row 2. Row 1, the factory preset, stays out of the selection.
    Select({0, 2});
    mViewer->SwitchEditMode(1);
    ASSERT_TRUE(mViewer->IsEditMode());
    // The edit toggles focus away from the selectors, which commits their texts.
    mViewer->SwitchEditMode(1);
    // Runs a query and gathers its text values in a list, in the order the query returns them.
    const auto column = [&](const std::string& sql) {
        std::vector<std::string> values;
        mController->getModel().getDatabase().execute(sql, textListCallback, &values);
        return values;
    };
    // Sorted by key, "Deep" comes before the later added "Warm", which gives "Basses" and then
    // "Pads": each preset kept its own pack.
    EXPECT_EQ(column("SELECT p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id IN (" +
                     std::to_string(mUser) + ", " + std::to_string(other) + ") ORDER BY pi.key_id"),
              (std::vector<std::string>{"Basses", "Pads"}));
    // Had the placeholder been committed as a name, it would appear here as a new pack or type.
    EXPECT_TRUE(column("SELECT name FROM Packs WHERE name LIKE 'Multiple%'").empty());
    EXPECT_TRUE(column("SELECT name FROM Types WHERE name LIKE 'Multiple%'").empty());
}

TEST_F(InfoViewer, EditModeEnablesTheFields)
{
    MakeViewer();
    Select({0, 1});
    // Row 1 is a factory preset, and selected alone it cannot be edited outside sound design mode.
    mController->setSoundDesignMode(true);
    mViewer->SwitchEditMode(1);
    ASSERT_TRUE(mViewer->IsEditMode());
    EXPECT_FALSE(Child<TextBox>("Preset Name Editor")->isEnabled()) << "two presets keep their names";
    EXPECT_TRUE(Child<TextBox>("Preset Comments Editor")->isEnabled());
    EXPECT_TRUE(Child<BrowserCombobox>("Preset Type Selector")->isEnabled());
    EXPECT_EQ(Child<Button>("delete cancel preset button")->mText, "Cancel");
    EXPECT_EQ(Child<Button>("edit save preset view button")->mText, "Save");

    // Any value of "delete-preset" cancels an edit; outside edit mode 0 does nothing.
    mViewer->DeletePreset(0);
    EXPECT_FALSE(mViewer->IsEditMode());
    EXPECT_FALSE(Child<TextBox>("Preset Comments Editor")->isEnabled());
    EXPECT_EQ(Child<Button>("delete cancel preset button")->mText, "Delete");
    mViewer->DeletePreset(0);
    // Both rows are still there: neither the cancelled edit nor the call outside edit mode deleted
    // anything.
    EXPECT_EQ(mController->getResultRows().size(), 2u);

    mViewer->SwitchEditMode(0);
    EXPECT_FALSE(mViewer->IsEditMode()) << "0 does not switch";
    // The counterpart of the two-preset case above: with a single preset the name can be edited
    // too.
    Select({0});
    mViewer->SwitchEditMode(1);
    EXPECT_TRUE(Child<TextBox>("Preset Name Editor")->isEnabled());
}

// Sound design mode is not switched on here. The factory preset then has no edit or delete button,
// and a double click on its comment asks for a save under another name instead of starting an
// edit.
TEST_F(InfoViewer, FactoryPresetOutsideSoundDesignAsksForSaveAs)
{
    MakeViewer();
    Select({1});
    EXPECT_FALSE(Child<Button>("edit save preset view button")->isVisible());
    EXPECT_FALSE(Child<Button>("delete cancel preset button")->isVisible());
    int saveAs = 0;
    // The slot refers to a local counter while the viewer lives until TearDown, so the signal must
    // not fire after the test body ends.
    mViewer->mSaveAs.connect([&] { ++saveAs; });
    auto* comment = Child<TextBox>("Preset Comments Editor");
    mViewer->onSmartComponentDoubleClicked(comment, MakeMouseEvent(comment));
    EXPECT_FALSE(mViewer->IsEditMode());
    EXPECT_EQ(saveAs, 1);
    // A direct call is refused as well, so hiding the button is not the only barrier.
    mViewer->SwitchEditMode(1);
    EXPECT_FALSE(mViewer->IsEditMode());
}

TEST_F(InfoViewer, NewMultiTurnsThePanelIntoSaveAs)
{
    MakeViewer();
    Select({0});
    // The viewer reads the current preset from the manager during OnCurrentPresetChanged. The
    // state is reset right after the call, so the checks below rest on what the viewer took over
    // by then.
    Manager().mState.preset.id.name = "New Multi";
    Manager().mState.preset.id.instrument = 1;
    Manager().mState.preset.id.bank = "Basses";
    mViewer->OnCurrentPresetChanged();
    Manager().mState.preset = PresetData();
    ASSERT_TRUE(mViewer->IsSaveAsMode());
    EXPECT_EQ(Child<TextBox>("Preset Name Editor")->GetText(), "New Multi");
    EXPECT_EQ(Child<Button>("edit save preset view button")->mText, "Save");
    EXPECT_FALSE(Child<Button>("delete cancel preset button")->isVisible());
    int saveAs = 0;
    mViewer->mSaveAs.connect([&] { ++saveAs; });
    // In save-as mode the same call that otherwise starts an edit emits mSaveAs and leaves edit
    // mode off.
    mViewer->SwitchEditMode(1);
    EXPECT_EQ(saveAs, 1);
    EXPECT_FALSE(mViewer->IsEditMode());
    // A component event ends save-as mode.
    mViewer->OnComponentEvent();
    EXPECT_FALSE(mViewer->IsSaveAsMode());
}

TEST_F(InfoViewer, FavoriteClickWritesTheFlag)
{
    MakeViewer();
    Select({0});
    auto* favorite = Child<Button>("Preset Favorite Selector");
    // The handler is called directly, without a real click, so the test sets the toggle state the
    // button would have by then.
    favorite->SetToggleState(true);
    mViewer->onSmartComponentClicked(favorite, MakeMouseEvent(favorite));
    std::string flag;
    mController->getModel().getDatabase().execute("SELECT favorite FROM Preset_Id WHERE key_id = " + std::to_string(mUser),
                                                  textCallback, &flag);
    EXPECT_EQ(flag, "1");

    // A file that does not take the mark: the button shows what the files hold, and so does the row.
    favorite->SetToggleState(false);
    mViewer->onSmartComponentClicked(favorite, MakeMouseEvent(favorite));
    boost::filesystem::remove(mController->getPresetFilePath(std::to_string(mUser)));
    favorite->SetToggleState(true);
    mViewer->onSmartComponentClicked(favorite, MakeMouseEvent(favorite));
    EXPECT_FALSE(favorite->GetToggleState());
    // flag still holds "1" from the first query, so the "0" expected below can only come from this
    // one.
    mController->getModel().getDatabase().execute(
        "SELECT favorite FROM Preset_Id WHERE key_id = " + std::to_string(mUser), textCallback, &flag);
    EXPECT_EQ(flag, "0");
}

TEST_F(InfoViewer, PanelAndDialogAreMandatory)
{
    MakeViewer();
    // Holds neither the browser nor the dialog; the missing browser is the one reported.
    DeclarativeUI::SmartComponent empty("root");
    try
    {
        mViewer->InitAfterAllGUILoaded(&empty);
        ADD_FAILURE();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "Mandatory component preset browser not found");
    }
}

TEST_F(InfoViewer, RefusedDeletionThenConfirmedOne)
{
    MakeViewer();
    AttachPanel();
    Select({1});
    // A lone factory preset outside sound design mode: the dialog only informs, with button 1
    // disabled, and is left through cancel.
    RunAnswering(*mDialog, [this] { mViewer->DeletePreset(1); }, [](BrivantDialog& d) {
        EXPECT_FALSE(d.GetButton(1)->isEnabled());
        ClickCancel(d);
    });
    ASSERT_EQ(mDialogTitles, std::vector<std::string>{"Delete Presets"});
    EXPECT_EQ(mDialogMessages[0], "You are not allowed to delete the selected presets");

    // Sound design mode makes the factory preset deletable too, so the same action now asks about
    // both rows.
    mController->setSoundDesignMode(true);
    Select({0, 1});
    RunAnswering(*mDialog, [this] { mViewer->DeletePreset(1); }, ClickOk);
    // The lists keep growing over the test, so the second dialog is found at index 1.
    ASSERT_EQ(mDialogMessages.size(), 2u);
    EXPECT_EQ(mDialogMessages[1], "Are you sure you want to delete 2 presets ?");
    std::vector<std::string> keys;
    mController->getModel().getDatabase().execute("SELECT key_id FROM Preset_Id", textListCallback, &keys);
    // The two presets of SetUp were the only ones, so confirming leaves the table empty.
    EXPECT_TRUE(keys.empty());
}
