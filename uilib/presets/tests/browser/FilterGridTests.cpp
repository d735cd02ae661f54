/*
 * Tests a grid that turns a list of names into toggle items, lays them out, and keeps track of
 * which are selected and which match. Most tests fill it directly with ShowItems and no
 * controller; one loads the names from a database. Item names act as keys and stay the same when
 * another text is shown. Clicks, connected slots and direct calls work on one selection, and a
 * colour signal tells listeners whether it is empty. The settings reader is tested apart from the
 * grid, on small pieces of markup.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/SmartFilledComponent.h"
#include "testmain/TempFolder.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
using Data = SmartFilledComponent::SFilledComponentData;

const juce::Colour kText{0xffc0c0c0u};
const juce::Colour kItemActive{0xff00aa00u};

// Shared settings for the grids. The item height of 20 and the given padding are the basis of the
// pixel values expected below.
Data GridData(int elemByRow, int padding, int notMatching = SmartFilledComponent::kObscureNotMatching)
{
    Data data;
    data.table = "Types";
    data.column = "pi.type";
    data.elemByRow = elemByRow;
    data.padding = padding;
    data.itemHeight = 20;
    data.itemActiveColour = kItemActive;
    data.notMatching = notMatching;
    return data;
}

/** A grid of the given width, initialised as after a build, recording its colour signal. */
template <typename Grid>
struct GridFixture
{
    GridFixture(const Data& data, int width) : grid("grid", data, nullptr)
    {
        grid.SetTextColour(kText);
        // This width counts as scale 1, and later widths are measured against it. The height is
        // provisional, since showing items sets it.
        grid.setBounds(0, 0, width, 10);
        grid.InitAfterAllGUILoaded(nullptr);
        // Connected after the initialisation, so colours holds only what the test itself causes.
        grid.mUpdateListenersColor.connect([this](const std::string& colour) { colours.push_back(colour); });
    }
    EditableButton& Item(std::size_t index) { return *grid.GetItems()[index]; }
    void Click(std::size_t index, bool command = false)
    {
        // The command key is passed through JUCE's global modifier state. It is set back after the
        // click, or the following clicks and tests would also run with the key held.
        juce::ModifierKeys::currentModifiers =
            command ? juce::ModifierKeys(juce::ModifierKeys::commandModifier) : juce::ModifierKeys();
        Item(index).mouseUp(MakeMouseEvent(&Item(index), 2.0f, 2.0f));
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    Grid grid;
    std::vector<std::string> colours;
};
using PlainGrid = GridFixture<SmartFilledComponent>;
} // namespace

TEST(FilterGridLayout, FixedRowsShareTheWidthWithAtLeastAOnePixelGap)
{
    // A third of 300 is 100, less twice the padding gives an item width of 96. Columns start every
    // 96 + 2 = 98 pixels and rows every 20 + 2 = 22.
    PlainGrid f(GridData(3, 2), 300);
    f.grid.ShowItems({"a", "b", "c", "d"}, true, false);
    EXPECT_EQ(f.Item(0).getBounds(), juce::Rectangle<int>(0, 0, 96, 20));
    EXPECT_EQ(f.Item(1).getBounds(), juce::Rectangle<int>(98, 0, 96, 20));
    EXPECT_EQ(f.Item(2).getBounds(), juce::Rectangle<int>(196, 0, 96, 20));
    EXPECT_EQ(f.Item(3).getBounds(), juce::Rectangle<int>(0, 22, 96, 20));
    EXPECT_EQ(f.grid.getHeight(), 2 * (20 + 2) + 2);
    EXPECT_EQ(f.Item(0).getName(), "Types filters button 0");

    // A padding of 0 is treated as 1: the width is 100 - 2 = 98, the second column starts at 99
    // and the second row at 21.
    PlainGrid tight(GridData(3, 0), 300);
    tight.grid.ShowItems({"a", "b", "c", "d"}, true, false);
    EXPECT_EQ(tight.Item(1).getBounds(), juce::Rectangle<int>(99, 0, 98, 20));
    EXPECT_EQ(tight.Item(3).getY(), 21);
}

TEST(FilterGridLayout, FlowingRowsStartAtTheLeftAndWrapWhatDoesNotFit)
{
    // Zero items by row selects the flowing layout, where widths follow the text. They depend on
    // the font, so the loop checks how neighbours relate instead of fixed positions.
    PlainGrid f(GridData(0, 2), 120);
    f.grid.ShowItems({"Bass", "Lead", "Pad", "Strings and more"}, true, false);
    EXPECT_EQ(f.Item(0).getX(), 0);
    EXPECT_EQ(f.Item(0).getY(), 0);
    int rowStart = 0;
    for (std::size_t index = 1; index < 4; ++index)
    {
        const auto& previous = f.Item(index - 1);
        const auto& item = f.Item(index);
        if (item.getY() == previous.getY())
            EXPECT_EQ(item.getX(), previous.getRight() + 2) << index;
        else
        {
            EXPECT_EQ(item.getX(), 0) << index;
            EXPECT_EQ(item.getY(), previous.getY() + 22) << index;
            // Guards against wrapping too early: on the previous row this item, with its gaps,
            // would have gone past the width of 120.
            EXPECT_GT(previous.getRight() + 2 + item.getWidth() + 2, 120) << "item " << index << " would have fitted";
            ++rowStart;
        }
    }
    // Makes sure that the wrapping branch ran at least once; otherwise the test could pass with
    // everything on one row.
    EXPECT_GE(rowStart, 1);
}

TEST(FilterGridLayout, EmptyListAndScaling)
{
    PlainGrid f(GridData(3, 4), 300);
    f.grid.ShowItems({}, true, false);
    // An empty grid does not collapse to nothing: with a padding of 4 it keeps a height of 5.
    EXPECT_EQ(f.grid.getHeight(), 5);

    f.grid.ShowItems({"a", "b", "c", "d"}, true, false);
    // Doubling the width from 300 to 600 gives scale 2, which applies to heights and padding as
    // well: 2 * (2 * 24 + 4) = 104.
    f.grid.setSize(600, f.grid.getHeight());
    EXPECT_FLOAT_EQ(f.grid.GetScale(), 2.0f);
    EXPECT_EQ(f.grid.GetScaledItemHeight(), 40);
    EXPECT_EQ(f.grid.getHeight(), static_cast<int>(2.0f * (2 * (20 + 4) + 4)));
    // Item 3 opens the second row, below one scaled item (40) and one scaled padding (8). Index 4
    // is past the end and gives 0 instead of failing.
    EXPECT_EQ(f.grid.GetItemTop(3), 8 + 40);
    EXPECT_EQ(f.grid.GetItemTop(4), 0);
}

TEST(FilterGridItems, FewerNamesHideTheSurplusWhichMoreNamesReuse)
{
    PlainGrid f(GridData(3, 2), 300);
    f.grid.ShowItems({"a", "b", "c"}, true, false);
    // Kept to show that the button object survives a shorter list and is used again. Surplus
    // buttons are hidden, not deleted, so GetItems can be longer than GetItemNames.
    const EditableButton* third = &f.Item(2);
    f.grid.ShowItems({"x"}, false, false);
    ASSERT_EQ(f.grid.GetItems().size(), 3u);
    EXPECT_TRUE(f.Item(0).isVisible());
    EXPECT_FALSE(f.Item(1).isVisible());
    EXPECT_FALSE(f.Item(2).isVisible());
    EXPECT_EQ(f.grid.GetItemNames(), std::vector<std::string>{"x"});
    f.grid.ShowItems({"x", "y", "z", "w"}, false, false);
    EXPECT_EQ(&f.Item(2), third);
    EXPECT_EQ(f.grid.GetItems().size(), 4u);
    for (std::size_t index = 0; index < 4; ++index)
        EXPECT_TRUE(f.Item(index).isVisible()) << index;
    // Four items exist, so 3 is the last valid index. Unlike GetItemTop, this call throws for an
    // index past the end.
    EXPECT_THROW(f.grid.SetItemName(4, "past"), std::out_of_range);
}

TEST(FilterGridItems, NotMatchingItemsAreDimmedOrHidden)
{
    PlainGrid obscure(GridData(3, 2), 300);
    obscure.grid.ShowItems({"a", "b", "c"}, false, false);
    // "b" is selected but absent from the matching names, which separates the two modes: dimming
    // leaves it usable, hiding also removes it from the selection.
    obscure.grid.SetSelection({"b"});
    obscure.grid.SetMatchingNames({"c"});
    EXPECT_FALSE(obscure.Item(0).isEnabled());
    EXPECT_EQ(obscure.Item(0).GetNormalTextColour(), kText.withAlpha(0.4f));
    EXPECT_TRUE(obscure.Item(1).isEnabled()) << "a selected item stays usable";
    EXPECT_EQ(obscure.Item(1).GetNormalTextColour(), kText);
    EXPECT_TRUE(obscure.Item(1).GetToggleState());
    EXPECT_TRUE(obscure.Item(2).isEnabled());
    EXPECT_TRUE(obscure.Item(0).isVisible());

    PlainGrid hide(GridData(3, 2, SmartFilledComponent::kHideNotMatching), 300);
    hide.grid.ShowItems({"a", "b", "c"}, true, false);
    hide.grid.SetSelection({"b", "c"});
    hide.grid.SetMatchingNames({"c"});
    EXPECT_FALSE(hide.Item(1).isVisible());
    EXPECT_FALSE(hide.Item(1).GetToggleState());
    EXPECT_EQ(hide.grid.GetSelectedNames(), std::vector<std::string>{"c"});
    // With "a" and "b" hidden, "c" moves into the first column.
    EXPECT_EQ(hide.Item(2).getX(), 0) << "hidden items take no place";

    PlainGrid show(GridData(3, 2, SmartFilledComponent::kShowNotMatching), 300);
    show.grid.ShowItems({"a", "b"}, false, false);
    // No name matches, yet in this mode the items stay visible and enabled.
    show.grid.SetMatchingNames({});
    EXPECT_TRUE(show.Item(0).isVisible());
    EXPECT_TRUE(show.Item(0).isEnabled());
}

TEST(FilterGridClicks, PlainGridSelectsOneItemAndCommandAddsOne)
{
    PlainGrid f(GridData(3, 2), 300);
    f.grid.ShowItems({"a", "b", "c"}, true, false);
    int mouseDowns = 0;
    f.grid.mMouseDownVoid.connect([&] { ++mouseDowns; });

    f.Click(0);
    EXPECT_EQ(f.grid.GetSelectedNames(), std::vector<std::string>{"a"});
    // The signal carries the colour as hexadecimal text with alpha first: the active colour while
    // something is selected, the text colour once nothing is.
    EXPECT_EQ(f.colours.back(), "FF00AA00");
    f.Click(1);
    EXPECT_EQ(f.grid.GetSelectedNames(), std::vector<std::string>{"b"});
    EXPECT_FALSE(f.Item(0).GetToggleState());
    // A plain click on the one selected item clears the selection, while a plain click on another
    // item replaces it.
    f.Click(1);
    EXPECT_TRUE(f.grid.GetSelectedNames().empty());
    EXPECT_EQ(f.colours.back(), "FFC0C0C0");

    f.Click(0);
    f.Click(2, true);
    EXPECT_EQ(f.grid.GetSelectedNames(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(f.colours.back(), "FF00AA00");
    // With the command key the click changes just that item, so "c" stays selected.
    f.Click(0, true);
    EXPECT_EQ(f.grid.GetSelectedNames(), std::vector<std::string>{"c"});
    // One signal for each of the six clicks, with or without the command key, although Click sends
    // only the mouse release.
    EXPECT_EQ(mouseDowns, 6);
}

TEST(FilterGridClicks, AliasShowsAnotherTextUnderTheSameKey)
{
    PlainGrid f(GridData(3, 2), 300);
    f.grid.ShowItems({"X", "Y"}, true, false);
    f.grid.ReplaceItemName("X", "Shown");
    EXPECT_EQ(f.Item(0).mText, "Shown");
    // The alias changes the text on the button and nothing else. Selection and matching still go
    // by "X".
    EXPECT_EQ(f.grid.GetItemNames(), (std::vector<std::string>{"X", "Y"}));
    f.Click(0);
    EXPECT_EQ(f.grid.GetSelectedNames(), std::vector<std::string>{"X"});
    EXPECT_TRUE(f.grid.IsMatching(f.grid.GetItemKey(0)));

    // A new alias gives the former item its own name back.
    f.grid.ReplaceItemName("Y", "Other");
    EXPECT_EQ(f.Item(0).mText, "X");
    EXPECT_EQ(f.Item(1).mText, "Other");
    EXPECT_EQ(f.grid.GetDisplayName("Y"), "Other");
}

TEST(FilterGridClicks, AddItemTakesTheTypedNameBeforeANewAddItem)
{
    GridFixture<EditableSmartFilledComponent> f(GridData(0, 2), 300);
    // Width the add item takes while its editor is open, in place of the width of its text.
    f.grid.SetEditWidth(80);
    f.grid.ShowItems({"Lead", SmartFilledComponent::kAddItemText}, true, false);
    f.Click(0);
    f.Click(1);
    EXPECT_TRUE(f.Item(1).IsEditorShown());
    EXPECT_EQ(f.Item(1).getWidth(), 80);
    EXPECT_EQ(f.grid.GetSelectedNames(), std::vector<std::string>{"Lead"}) << "the add item is never selected";

    f.Item(1).GetEditor().GetEditor().setText("Pads");
    // Return turns item 1 into a normal item called "Pads", selects it beside "Lead" and appends a
    // new add item. Edit mode moves on to that new item, so a click on "Pads" now selects it
    // instead of opening an editor.
    f.Item(1).textEditorReturnKeyPressed(f.Item(1).GetEditor().GetEditor());
    EXPECT_EQ(f.grid.GetItemNames(), (std::vector<std::string>{"Lead", "Pads", SmartFilledComponent::kAddItemText}));
    EXPECT_EQ(f.grid.GetSelectedNames(), (std::vector<std::string>{"Lead", "Pads"}));
    EXPECT_TRUE(f.grid.IsMatching("Pads"));
    EXPECT_TRUE(f.Item(1).GetToggleState());
    EXPECT_TRUE(f.Item(2).GetEditMode());
    EXPECT_FALSE(f.Item(1).GetEditMode());

    // Escape gives the add item its text back and adds nothing.
    f.Click(2);
    f.Item(2).textEditorEscapeKeyPressed(f.Item(2).GetEditor().GetEditor());
    // The button empties its own text on Escape, so the grid has to write the add text back.
    EXPECT_EQ(f.Item(2).mText, SmartFilledComponent::kAddItemText);
    EXPECT_EQ(f.grid.GetVisibleCount(), 3u);
}

TEST(FilterGridSelection, NotificationsAndSlots)
{
    PlainGrid f(GridData(3, 2), 300);
    f.grid.ShowItems({"a", "b"}, true, false);
    f.grid.SelectName("a");
    f.grid.SelectName("b");
    EXPECT_EQ(f.colours, std::vector<std::string>{"FF00AA00"}) << "reported only when the selection was empty";
    // "b" is still selected, so no colour is sent. Only the change to or from an empty selection
    // is reported here.
    f.grid.DeselectName("a");
    EXPECT_EQ(f.colours.size(), 1u);
    f.grid.DeselectName("b");
    EXPECT_EQ(f.colours.back(), "FFC0C0C0");
    f.grid.AddToSelection({"a", "b"});
    EXPECT_TRUE(f.Item(1).GetToggleState());

    struct Sender : DeclarativeUI::Signals
    {
        // Registers the address of a member declared further down. That works because the
        // constructor body runs after the members have been built.
        Sender() { RegisterSignal("Clear", DeclarativeUI::kSignalInt, &clear); }
        boost::signals2::signal<void(int)> clear;
    } sender;
    ASSERT_TRUE(DeclarativeUI::SignalConnector(&sender, &f.grid).Connect("Clear", "clear-selection"));
    // The slot treats its number as a switch: 0 leaves the selection alone and 1 clears it.
    sender.clear(0);
    EXPECT_EQ(f.grid.GetNumSelected(), 2);
    sender.clear(1);
    EXPECT_EQ(f.grid.GetNumSelected(), 0);
    EXPECT_FALSE(f.Item(0).GetToggleState());
}

TEST(FilterGridDescription, SettingsAndTheirErrors)
{
    DeclarativeUI::BuildContext context;
    context.mNumericConstants["ROW"] = 12.0;
    XmlFragment full(R"(<smartfilledcomponent table="Packs" column="pi.pack" elem-by-row="2" padding="3"
        item-h="ROW * 2 + 0.9" not-matching="hide" filter-column="factory" filter-value="1"
        item-active-color="ff112233"/>)");
    // The height is an expression over the constants: 12 * 2 + 0.9 = 24.9, cut down to 24 and not
    // rounded up. No display name is given, so the table name is used.
    const Data data = SmartFilledComponent::ReadFilledComponentData(full.Root(), context);
    EXPECT_EQ(data.table, "Packs");
    EXPECT_EQ(data.displayName, "Packs");
    EXPECT_EQ(data.itemHeight, 24);
    EXPECT_EQ(data.elemByRow, 2);
    EXPECT_EQ(data.padding, 3);
    EXPECT_EQ(data.notMatching, SmartFilledComponent::kHideNotMatching);
    EXPECT_EQ(data.filterColumn, "factory");
    EXPECT_EQ(data.filterValue, "1");
    EXPECT_EQ(data.itemActiveColour, juce::Colour(0xff112233u));

    // An unknown not-matching value falls back to dimming without an error, and a missing padding
    // becomes 1.
    XmlFragment defaults(R"(<smartfilledcomponent table="Types" item-h="20" not-matching="other" display-name="Kinds"/>)");
    const Data plain = SmartFilledComponent::ReadFilledComponentData(defaults.Root(), context);
    EXPECT_EQ(plain.padding, 1);
    EXPECT_EQ(plain.notMatching, SmartFilledComponent::kObscureNotMatching);
    EXPECT_EQ(plain.displayName, "Kinds");

    XmlFragment noHeight(R"(<smartfilledcomponent table="Types"/>)");
    EXPECT_EQ(ThrownMessage([&] { SmartFilledComponent::ReadFilledComponentData(noHeight.Root(), context); }),
              "Attribute (item-h) required not defined");
    // The filter column and its value are useful only together, so one without the other is an
    // error. The message names both, whichever is missing.
    XmlFragment half(R"(<smartfilledcomponent table="Types" item-h="20" filter-column="factory"/>)");
    EXPECT_EQ(ThrownMessage([&] { SmartFilledComponent::ReadFilledComponentData(half.Root(), context); }),
              "SmartFilledComponent: attribute filter-value is required if attribute filter-column is present (and "
              "vice-versa)");
}
TEST(FilterGridQueries, NamesAreBoundAndLoadedNamesSizeTheGrid)
{
    // Declared before the controller, so the folder is removed only after the database inside it
    // has been closed.
    Brivant::Testing::TempFolder temp;
    PresetBrowserController controller((temp.Path() / "presets.db").string(), {}, "", false, false);
    // The apostrophes would end an SQL text literal early, so this type shows whether names reach
    // the database unharmed.
    for (const char* type : {"Rock'n'Roll", "Bass", "Lead"})
    {
        PresetDataId id;
        id.name = std::string("p ") + type;
        id.bank = "Core";
        id.type = type;
        id.instrument = 2;
        controller.addOrUpdatePreset(id, (temp.Path() / id.name).string(), 1, true);
    }
    Data data = GridData(2, 3);
    SmartFilledComponent types("Types Filter", data, &controller);
    types.SetSelectedNames({"Rock'n'Roll", "Lead"});
    const std::string lead = std::to_string(controller.getTypeKey("Lead"));
    const std::string rock = std::to_string(controller.getTypeKey("Rock'n'Roll"));
    // Selected names are turned into their numeric keys and joined with the given operator. Either
    // order is accepted, because the test does not depend on how the selection is sorted.
    const SqlCondition condition = types.GetSelectionCondition(" AND ");
    EXPECT_TRUE(condition.text == "(pi.type=" + lead + " AND pi.type=" + rock + ")" ||
                condition.text == "(pi.type=" + rock + " AND pi.type=" + lead + ")")
        << condition.text;

    types.setBounds(0, 0, 200, 10);
    // Without showing items, the call still sets the height from the number of names: three types
    // at two per row need two rows of 3 + 20, so 46.
    types.LoadItems(false);
    EXPECT_EQ(types.getHeight(), 2 * (3 + 20)) << "two rows of two, no padding below the last";
    EXPECT_EQ(types.GetVisibleCount(), 0u);
    types.LoadItems(true);
    // The names come back in alphabetical order, not in the order in which the presets were added.
    EXPECT_EQ(types.GetItemNames(), (std::vector<std::string>{"Bass", "Lead", "Rock'n'Roll"}));
}

TEST(FilterGridDescription, TagsAreRegistered)
{
    // Descriptions refer to components by tag, so a tag missing from the registry could not be
    // built from markup.
    for (const char* tag : {"smartfilledcomponent", "filtercharacteristicsholder", "editablesmartfilledcomponent"})
        EXPECT_NE(DeclarativeUI::ElementRegistry::FindComponent(tag), nullptr) << tag;
}
