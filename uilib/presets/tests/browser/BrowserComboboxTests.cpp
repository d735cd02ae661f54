/*
 * Builds a browser combobox from XML over a small catalogue and checks its item list, its
 * selection and what it passes to and from its text box and button. The fixture records three
 * presets, and the expected lists follow from them: types Bass and Pad, packs Factory Basses and
 * My Pads. A test goes through BuildCombo, then drives the combo by direct calls; one test opens
 * the real popup menu and sends it key presses. Menu results count from 1 and selected indexes
 * from 0, with -1 for no selection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "ui_testsupport/PopupMenuDriver.h"
#include "browser/BrowserCombobox.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "widgets/core/Button.h"
#include "widgets/core/TextBox.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BrowserFixture;
using Brivant::Testing::PopupMenuDriver;

namespace
{
// The base fixture supplies the builder, the root component and the catalogue controller that the
// combo reads its items from.
class BrowserComboboxes : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Factory Basses holds just this factory preset, which is what makes the pack list differ
        // between the normal and the sound design mode. The two presets of My Pads share a pack
        // and a type, so a list with duplicates would show.
        AddPreset("Deep", "Factory Basses", "Bass", true);
        AddPreset("Warm", "My Pads", "Pad", false);
        AddPreset("Soft", "My Pads", "Pad", false);
    }

    // itemType is the whole attribute, name included, and is spliced into the tag as it is.
    // Returns null when the build fails or "combo" is not a BrowserCombobox, so callers assert on
    // the result before using it.
    BrowserCombobox* BuildCombo(const std::string& itemType)
    {
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <browsercombobox title="combo" x="10" y="10" w="120" h="20" )" + itemType + R"(>
              <textbox title="combo_text" x="0" y="0" w="100" h="20" editable="1"/>
              <button title="combo_button" x="100" y="0" w="20" h="20"/>
            </browsercombobox></components></rootnode>)"))
            return nullptr;
        return dynamic_cast<BrowserCombobox*>(Find("combo"));
    }
};
} // namespace

TEST_F(BrowserComboboxes, FindsItsChildrenAndReadsTheItemType)
{
    BrowserCombobox* combo = BuildCombo(R"(item-type="Packs")");
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->GetTextBox(), nullptr);
    ASSERT_NE(combo->GetButton(), nullptr);
    EXPECT_EQ(combo->GetItemType(), BrowserCombobox::kPackItems);
    EXPECT_EQ(combo->GetSelectedIndex(), -1);

    const struct
    {
        const char* attribute;
        int type;
    } cases[] = {{R"(item-type="Types")", BrowserCombobox::kTypeItems}, {R"(item-type="Other")", BrowserCombobox::kNoItems}};
    for (const auto& c : cases)
    {
        // The builder goes before the root, because it was given a raw pointer to that root. Both
        // are renewed so that the next build does not find the previous "combo".
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        BrowserCombobox* other = BuildCombo(c.attribute);
        ASSERT_NE(other, nullptr) << c.attribute;
        EXPECT_EQ(other->GetItemType(), c.type) << c.attribute;
        other->ReloadItems();
        // An unknown item type still builds; it gives a combo whose list stays empty even after a
        // reload.
        if (c.type == BrowserCombobox::kNoItems)
        {
            EXPECT_TRUE(other->GetItems().empty());
        }
    }
}

TEST_F(BrowserComboboxes, MissingItemTypeOrMistypedChildFailsTheBuild)
{
    {
        Brivant::Testing::LogCapture log;
        EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <browsercombobox title="combo" x="0" y="0" w="100" h="20"/></components></rootnode>)"));
        EXPECT_TRUE(log.Contains("Attribute (item-type) required not defined"));
    }
    // Starts again from an empty root, so the second failure comes from its own XML: a button
    // bearing the title under which the combo looks for its text box.
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    {
        Brivant::Testing::LogCapture log;
        EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <browsercombobox title="combo" x="0" y="0" w="100" h="20" item-type="Types">
              <button title="combo_text" x="0" y="0" w="20" h="20"/>
            </browsercombobox></components></rootnode>)"));
        EXPECT_TRUE(log.Contains("TextBox is nullptr"));
    }
}

TEST_F(BrowserComboboxes, PackListFollowsSoundDesignMode)
{
    BrowserCombobox* combo = BuildCombo(R"(item-type="Packs")");
    ASSERT_NE(combo, nullptr);
    combo->ReloadItems();
    // Factory Basses is left out here, while ReloadItemsAllPacks below lists both packs whatever
    // the mode.
    EXPECT_EQ(combo->GetItems(), std::vector<std::string>{"My Pads"});
    combo->ReloadItemsAllPacks();
    EXPECT_EQ(combo->GetItems().size(), 2u);
    mController->setSoundDesignMode(true);
    combo->ReloadItems();
    EXPECT_EQ(combo->GetItems().size(), 2u);
}

TEST_F(BrowserComboboxes, TypeListHoldsOnlyUsedTypes)
{
    BrowserCombobox* combo = BuildCombo(R"(item-type="Types")");
    ASSERT_NE(combo, nullptr);
    // Asks for the key of a type that no preset carries; the reloaded list must not show it.
    mController->getTypeKey("Lonely");
    combo->ReloadItems();
    EXPECT_EQ(combo->GetItems(), (std::vector<std::string>{"Bass", "Pad"}));
}

TEST_F(BrowserComboboxes, SetTextSelectsListedTextsOnly)
{
    BrowserCombobox* combo = BuildCombo(R"(item-type="Types")");
    ASSERT_NE(combo, nullptr);
    // The list is Bass, Pad, so Pad is index 1. The test makes no ReloadItems call of its own
    // before this.
    combo->SetText("Pad");
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_TRUE(combo->HasSelectedItemText());
    combo->SetText("Brand New");
    EXPECT_EQ(combo->GetText(), "Brand New");
    EXPECT_EQ(combo->GetSelectedIndex(), 1) << "an unlisted text keeps the selection";
    EXPECT_FALSE(combo->HasSelectedItemText());

    // Result 0 is a dismissed menu and leaves the text alone. Result 1 picks index 0, Bass. Result
    // 7 would be index 6 in a list of two, so the selection stays.
    combo->ApplyMenuResult(0);
    EXPECT_EQ(combo->GetText(), "Brand New");
    combo->ApplyMenuResult(1);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    EXPECT_EQ(combo->GetText(), "Bass");
    combo->ApplyMenuResult(7);
    EXPECT_EQ(combo->GetSelectedIndex(), 0) << "a result past the list is ignored";
}

TEST_F(BrowserComboboxes, ChoosingTheSecondMenuEntry)
{
    // The real menu is opened here, so the root is placed on the desktop and made visible before
    // the click.
    mRoot->setBounds(0, 0, 300, 200);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    BrowserCombobox* combo = BuildCombo(R"(item-type="Types")");
    ASSERT_NE(combo, nullptr);
    // Made before the click, which opens the menu. With nothing highlighted at first, the first
    // down key goes to Bass, the second to Pad, and return chooses it.
    PopupMenuDriver driver({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
    combo->onSmartComponentClicked(combo->GetButton(), Brivant::Testing::MakeMouseEvent(combo->GetButton()));
    EXPECT_TRUE(driver.mFound);
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(combo->GetText(), "Pad");
    mRoot->removeFromDesktop();
}

TEST_F(BrowserComboboxes, EnablementReachesTheChildren)
{
    BrowserCombobox* combo = BuildCombo(R"(item-type="Packs")");
    ASSERT_NE(combo, nullptr);
    combo->setEnabled(false);
    EXPECT_FALSE(combo->GetTextBox()->isEnabled());
    EXPECT_FALSE(combo->GetButton()->isEnabled());
    // Disabling also hides the button, whereas for the text box just the enabled state is checked.
    EXPECT_FALSE(combo->GetButton()->isVisible());
    combo->setEnabled(true);
    EXPECT_TRUE(combo->GetTextBox()->isEnabled());
    EXPECT_TRUE(combo->GetButton()->isVisible());
}

TEST_F(BrowserComboboxes, ChildDoubleClickReachesTheComboListeners)
{
    BrowserCombobox* combo = BuildCombo(R"(item-type="Types")");
    ASSERT_NE(combo, nullptr);
    struct Recorder : DeclarativeUI::ISmartComponentListener
    {
        Recorder() : ISmartComponentListener("recorder") {}
        void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
        void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override
        {
            sources.push_back(component);
        }
        std::vector<DeclarativeUI::SmartComponent*> sources;
    } recorder;
    combo->AddListener(&recorder);
    // The double click is reported for the text box, but the listener must receive the combo
    // itself as the source, so outside code need not know the children.
    combo->onSmartComponentDoubleClicked(combo->GetTextBox(), Brivant::Testing::MakeMouseEvent(combo->GetTextBox()));
    // The recorder is a local and the combo outlives it, so it is removed before the assertion
    // that could leave the test early.
    combo->RemoveListener(&recorder);
    ASSERT_EQ(recorder.sources.size(), 1u);
    EXPECT_EQ(recorder.sources[0], combo);
}
