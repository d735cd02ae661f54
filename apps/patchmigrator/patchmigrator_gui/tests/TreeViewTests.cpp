#include <gtest/gtest.h>

#include <deque>
#include <malloc.h>
#include <memory>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "patchmigrator_gui/TreeView.h"
#include "description/xml/RapidXml.h"
#include "description/BuildContext.h"

namespace Brivant
{
namespace
{
using Testing::MakeMouseEvent;

/** A tree of items over entries the test owns: root, products, banks and presets, by name. */
class TreeFixture : public ::testing::Test
{
protected:
    /** An item over a fresh entry (selected as given), added sorted below parent when there is one. */
    TreeViewItem* Add(TreeViewItem* parent, const std::string& name, bool selected = true)
    {
        mEntries.emplace_back();
        mEntries.back().mSelected = selected;
        auto* item = new TreeViewItem(name, &mEntries.back(), &mStyle);
        if (parent != nullptr)
        {
            TreeViewItem::NameOrder order;
            parent->addSubItemSorted(order, item);
        }
        return item;
    }

    /** Root "Presets to convert" > product "P" > banks "A" (a1, a2, a3) and "B" (b1). */
    void BuildTree(bool a2Selected = true)
    {
        mRoot = Add(nullptr, "Presets to convert");
        mProduct = Add(mRoot, "P");
        mBankA = Add(mProduct, "A");
        mBankB = Add(mProduct, "B");
        mA1 = Add(mBankA, "a1");
        mA2 = Add(mBankA, "a2", a2Selected);
        mA3 = Add(mBankA, "a3");
        mB1 = Add(mBankB, "b1");
        mView.SetRootItem(mRoot, true);
    }

    /** "P" for partial, "1" for selected, "0" for unselected, of each item in the order given. */
    static std::string States(std::initializer_list<const TreeViewItem*> items)
    {
        std::string states;
        for (const TreeViewItem* item : items)
        {
            const bool entrySelected = item->GetEntry()->mSelected;
            EXPECT_EQ(entrySelected, item->IsChecked()) << item->GetItemName();
            states += item->IsPartiallySelected() ? "P" : (item->IsChecked() ? "1" : "0");
        }
        return states;
    }

    std::string AllStates() const { return States({mRoot, mProduct, mBankA, mBankB, mA1, mA2, mA3, mB1}); }

    static void Click(TreeViewItem* item) { item->itemClicked(MakeMouseEvent(item->getOwnerView())); }

    std::deque<ConversionEntry> mEntries;
    TreeViewStyle mStyle;
    TreeView mView{"treeview"};
    TreeViewItem* mRoot = nullptr;
    TreeViewItem* mProduct = nullptr;
    TreeViewItem* mBankA = nullptr;
    TreeViewItem* mBankB = nullptr;
    TreeViewItem* mA1 = nullptr;
    TreeViewItem* mA2 = nullptr;
    TreeViewItem* mA3 = nullptr;
    TreeViewItem* mB1 = nullptr;
};
} // namespace

TEST_F(TreeFixture, CheckStatesAreDerivedFromThePresetsWhenTheTreeIsSet)
{
    BuildTree(true);
    EXPECT_EQ(AllStates(), "11111111");

    BuildTree(false);
    EXPECT_EQ(AllStates(), "PPP11011");
}

TEST_F(TreeFixture, ClicksToggleThreeStateCheckBoxes)
{
    BuildTree();
    struct Step
    {
        const char* what;
        TreeViewItem** item;
        const char* states; ///< root, product, bank A, bank B, a1, a2, a3, b1
    };
    const Step steps[] = {
        {"unselect one preset of a selected bank", &mA2, "PPP11011"},
        {"select it again", &mA2, "11111111"},
        {"unselect the other bank's only preset", &mB1, "PP101110"},
        {"a partial item unselects everything below it", &mProduct, "00000000"},
        {"and selects everything on the next click", &mProduct, "11111111"},
        {"unselect a bank", &mBankA, "PP010001"},
        {"the root selects all", &mRoot, "00000000"},
        {"", &mRoot, "11111111"},
    };
    for (const Step& step : steps)
    {
        Click(*step.item);
        EXPECT_EQ(AllStates(), step.states) << step.what;
    }
}

TEST_F(TreeFixture, ClicksReachTheItemsListeners)
{
    struct Recorder : TreeViewItem::Listener
    {
        void TreeItemToggled(TreeViewItem& item) override { mToggled.push_back(item.GetItemName() + (item.IsChecked() ? " on" : " off")); }
        std::vector<std::string> mToggled;
    } recorder;
    BuildTree();
    mA1->SetListener(&recorder);
    Click(mA1);
    Click(mA2);
    Click(mA1);
    // Rows without a listener report nothing.
    EXPECT_EQ(recorder.mToggled, (std::vector<std::string>{"a1 off", "a1 on"}));
}

TEST_F(TreeFixture, ItemsAreSortedByTheBytesOfTheirNames)
{
    TreeViewItem* root = Add(nullptr, "root");
    for (const char* name : {"b", "a", "B", "ab", "a", "\xC3\xA9", "Z"})
        Add(root, name);
    std::vector<std::string> names;
    for (int i = 0; i < root->getNumSubItems(); ++i)
        names.push_back(root->GetSubTreeItem(i)->GetItemName());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "Z", "a", "a", "ab", "b", "\xC3\xA9"}));
    // Of two items with one name, the later one goes after the earlier one.
    EXPECT_EQ(root->GetSubTreeItem(2)->GetEntry(), &mEntries[2]);
    EXPECT_EQ(root->GetSubTreeItem(3)->GetEntry(), &mEntries[5]);
    mView.SetRootItem(root, true);
}

TEST_F(TreeFixture, ATreeOfThousandsOfPresetsHoldsLittleMoreThanTheirNames)
{
    // A row is no component: tens of thousands of them fit in a few megabytes.
    constexpr int kRows = 5000;
    mEntries.resize(kRows);
    const auto heap = [] { return mallinfo2().uordblks; };
    const std::size_t before = heap();
    auto* root = new TreeViewItem("Presets to convert", nullptr, &mStyle);
    auto* bank = new TreeViewItem("Bank", nullptr, &mStyle);
    root->addSubItem(bank);
    for (int n = 0; n < kRows; ++n)
        bank->addSubItem(new TreeViewItem("Preset with a name of 24", &mEntries[static_cast<std::size_t>(n)], &mStyle));
    mView.SetRootItem(root, true);
    const std::size_t perRow = (heap() - before) / kRows;
    EXPECT_LT(perRow, 512u);
    mView.SetRootItem(nullptr, true);
}

TEST_F(TreeFixture, RowsAreTwentyPixelsAndNotSelectable)
{
    TreeViewItem item("x", nullptr);
    EXPECT_EQ(item.getItemHeight(), 20);
    EXPECT_EQ(item.getItemWidth(), -1);
    EXPECT_FALSE(item.canBeSelected());
    EXPECT_EQ(item.getUniqueName(), "x");
    EXPECT_FALSE(item.mightContainSubItems());
}

// A name that a scan read from a file in any encoding shows as its characters: JUCE's own
// conversion wrote past its buffer for a Latin-1 set name, and the program died.
TEST_F(TreeFixture, NamesInAnyEncodingShowAsTheirCharacters)
{
    struct Case
    {
        const char* what;
        std::string name;
        const char* shown; ///< UTF-8
    };
    const Case cases[] = {
        {"UTF-8", "S\xc3\xa9rie \xe2\x82\xac", "S\xc3\xa9rie \xe2\x82\xac"},
        {"Latin-1", "Sons \xe0 cordes s\xe9rie deux", "Sons \xc3\xa0 cordes s\xc3\xa9rie deux"},
        {"a sequence cut short", "caf\xc3", "caf\xc3\x83"},
        {"a lone continuation", "\x80\xbf", "\xc2\x80\xc2\xbf"},
    };
    mStyle.mTextColour = juce::Colour(0xff102030u);
    for (const Case& c : cases)
    {
        ConversionEntry entry;
        TreeViewItem item(c.name, &entry, &mStyle);
        EXPECT_EQ(item.getUniqueName(), juce::String::fromUTF8(c.shown)) << c.what;
        juce::Image image(juce::Image::ARGB, 300, 20, true);
        juce::Graphics g(image);
        item.paintItem(g, 300, 20);
    }
}

TEST_F(TreeFixture, TextsTakeTheColourOfTheirConversionState)
{
    mStyle.mTextColour = juce::Colour(0xff102030u);
    mStyle.mSuccessColour = juce::Colour(0xff00ff00u);
    mStyle.mWarningColour = juce::Colour(0xffff8000u);
    mStyle.mErrorColour = juce::Colour(0xffff0000u);
    const std::pair<ConversionState, juce::Colour> cases[] = {
        {kNotConverted, mStyle.mTextColour},
        {kConverted, mStyle.mSuccessColour},
        {kConvertedModified, mStyle.mWarningColour},
        {kFailed, mStyle.mErrorColour},
    };
    for (const auto& [state, colour] : cases)
    {
        ConversionEntry entry;
        entry.mState = state;
        TreeViewItem item("MMMMMMMM", &entry, &mStyle);
        juce::Image image(juce::Image::ARGB, 200, 20, true);
        {
            juce::Graphics g(image);
            item.paintItem(g, 200, 20);
        }
        // The most opaque pixel of the text is of the state's colour.
        juce::Colour strongest;
        for (int y = 0; y < 20; ++y)
            for (int x = 25; x < 200; ++x)
                if (image.getPixelAt(x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt(x, y);
        EXPECT_EQ(strongest.getAlpha(), 255) << state;
        EXPECT_EQ(strongest.withAlpha(1.0f), colour) << state;
        // Nothing is drawn left of the text but the check box (no image here).
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 25; ++x)
                ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << state;
    }

    // Without "text-color" in the description, texts of unconverted presets are invisible.
    TreeViewStyle transparent;
    ConversionEntry entry;
    TreeViewItem item("MMMMMMMM", &entry, &transparent);
    juce::Image image(juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g(image);
        item.paintItem(g, 200, 20);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
}

TEST(TreeViewElement, ReadsColoursAndImagesFromItsNodeAndStyle)
{
    std::string text = R"(<rootnode>
      <predefined-style title="checks" img-path="IMG/check" img-opened="IMG/opened.png"/>
      <treeview title="tree" predefined-style="checks" img-closed="IMG/closed.png" text-color="ff102030"
                error-color="red" img-hover-on="IMG/partial.png"/>
      <treeview title="plain" img-path="x/" no-hover-img="1" img-off="x/none.png"/>
    </rootnode>)";
    rapidxml::xml_document<> document;
    document.parse<0>(text.data());
    rapidxml::xml_node<>* root = document.first_node("rootnode");
    JuceBrivantLib::DeclarativeUI::BuildContext context;
    context.mMacros["IMG"] = "bitmap/tree";
    context.mPredefinedStyles["checks"] = root->first_node("predefined-style");

    std::unique_ptr<JuceBrivantLib::DeclarativeUI::SmartComponent> element(
        TreeView::Create(root->first_node("treeview"), "tree", context));
    auto* tree = dynamic_cast<TreeView*>(element.get());
    ASSERT_NE(tree, nullptr);
    const TreeViewStyle& style = tree->GetStyle();
    EXPECT_EQ(style.mTextColour, juce::Colour(0xff102030u));
    EXPECT_EQ(style.mErrorColour, juce::Colours::red);
    EXPECT_EQ(style.mSuccessColour, juce::Colour(0x00000000u));
    EXPECT_EQ(style.mWarningColour, juce::Colour(0x00000000u));
    // Images that no resources folder holds keep their description paths.
    EXPECT_EQ(style.mCheckOnImage, "bitmap/tree/checkOn.png");
    EXPECT_EQ(style.mCheckOffImage, "bitmap/tree/checkOff.png");
    EXPECT_EQ(style.mCheckPartialImage, "bitmap/tree/partial.png");
    EXPECT_EQ(style.mOpenedImage, "bitmap/tree/opened.png");
    EXPECT_EQ(style.mClosedImage, "bitmap/tree/closed.png");

    element.reset(TreeView::Create(root->first_node("treeview")->next_sibling("treeview"), "plain", context));
    const TreeViewStyle& plain = dynamic_cast<TreeView*>(element.get())->GetStyle();
    EXPECT_EQ(plain.mCheckOnImage, "x/On.png");
    EXPECT_EQ(plain.mCheckOffImage, "x/none.png");
    EXPECT_EQ(plain.mCheckPartialImage, "x/On.png");
    EXPECT_EQ(plain.mOpenedImage, "");
}

TEST_F(TreeFixture, TheInnerTreeCoversTheElement)
{
    juce::Component parent;
    parent.setBounds(0, 0, 400, 300);
    parent.addAndMakeVisible(mView);
    mView.setBounds(30, 40, 200, 100);
    EXPECT_EQ(mView.GetTree().getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
    EXPECT_TRUE(mView.GetTree().isVisible());
    parent.removeChildComponent(&mView);
}

TEST_F(TreeFixture, DetachedItemsKeepTheirLastStateOnTheirOwnCopies)
{
    BuildTree();
    mEntries[4].mState = kConverted; // a1
    mRoot->DetachEntries();
    EXPECT_NE(mA1->GetEntry(), &mEntries[4]);
    EXPECT_EQ(mA1->GetEntry()->mState, kConverted);
    // The entries may go now: the tree no longer refers to them.
    mEntries.clear();
    Click(mA1);
    EXPECT_FALSE(mA1->IsChecked());
    EXPECT_TRUE(mBankA->IsPartiallySelected());
}
} // namespace Brivant
