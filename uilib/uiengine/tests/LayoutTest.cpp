/*
 * Tests how linear layouts size and place the children of a container, report bad descriptions,
 * and interact with saved positions. One group of tests builds a whole component tree from
 * generated or literal XML and then resizes, closes or destroys components to see the arrangement
 * follow. The other group builds a container and a layout directly in code, so that float lengths,
 * minimum lengths and lifetimes can be set exactly and the arranging is triggered by hand.
 * Expected bounds are relative to the parent, as JUCE reports them, and integer pixels are
 * compared while the layout itself keeps lengths as floats.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "Layout.h"
#include "basictools/CException.h"
#include "testmain/HostileFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

namespace
{
/** A container "box" with labels of the given sizes and a layout over them. */
std::string Description(const std::string& box, const std::vector<std::string>& items, const std::string& layout,
                        const std::vector<std::string>& itemAttributes = {})
{
    // The caller's box string must bring its own w and h, since just the title and origin are
    // written here. The names "box", "lay" and i0, i1 and so on are relied on by the lookups in
    // the tests.
    std::string xml = R"(<rootnode><components x="0" y="0" w="1000" h="1000"><smartcomponent title="box" x="0" y="0" )" + box + ">";
    for (size_t i = 0; i < items.size(); ++i)
        xml += "<label title=\"i" + std::to_string(i) + "\" x=\"0\" y=\"0\" " + items[i] + "/>";
    xml += "</smartcomponent></components><actions><layout title=\"lay\" component=\"box\" " + layout + ">";
    // The layout refers to the labels by title, in the same order as they were created. An
    // attribute list shorter than the items is fine: with three items and one entry, i1 and i2 get
    // no extra attributes.
    for (size_t i = 0; i < items.size(); ++i)
        xml += "<smartcomponent title=\"i" + std::to_string(i) + "\" " + (i < itemAttributes.size() ? itemAttributes[i] : "") + "/>";
    return xml + "</layout></actions></rootnode>";
}
} // namespace

// Fixture for layouts built from XML. Its helpers look components up by title after a successful
// Build, so the tests assert Build before using them.
class LinearLayout : public BuilderFixture
{
protected:
    juce::Rectangle<int> Bounds(const std::string& name) { return Find(name)->getBounds(); }
    // Gives null when the listener titled "lay" is not a Layout. The callers dereference the
    // result directly, so they need a description that declares that layout.
    Layout* GetLayout() { return dynamic_cast<Layout*>(mBuilder->FindComponentListener("lay")); }
};

TEST_F(LinearLayout, VerticalItemsArePackedAndTheContainerSized)
{
    // With no layout attributes the direction is vertical. The labels keep their heights but are
    // stretched from 50 to the box width of 100, and the box shrinks from 200 to 10 + 20 + 30 =
    // 60.
    ASSERT_TRUE(Build(Description(R"(w="100" h="200")", {R"(w="50" h="10")", R"(w="50" h="20")", R"(w="50" h="30")"}, "")));
    EXPECT_EQ(Bounds("box"), juce::Rectangle<int>(0, 0, 100, 60));
    EXPECT_EQ(Bounds("i0"), juce::Rectangle<int>(0, 0, 100, 10));
    EXPECT_EQ(Bounds("i1"), juce::Rectangle<int>(0, 10, 100, 20));
    EXPECT_EQ(Bounds("i2"), juce::Rectangle<int>(0, 30, 100, 30));
    ASSERT_EQ(mBuilder->GetLayouts().size(), 1u);

    // Closing an item takes its length out of the packing: i2 moves up to 10 and the box becomes
    // 10 + 30 = 40 high. Reopening must bring back the earlier arrangement, so the length of 20
    // has to survive the closing.
    Find("i1")->CloseComponent("");
    EXPECT_EQ(Bounds("i2").getY(), 10);
    EXPECT_EQ(Bounds("box").getHeight(), 40);
    EXPECT_EQ(Bounds("i1").getY(), 10); // still placed at the running position
    Find("i1")->OpenComponent("");
    EXPECT_EQ(Bounds("i2").getY(), 30);
    EXPECT_EQ(Bounds("box").getHeight(), 60);
}

TEST_F(LinearLayout, AFixedWidthIsSharedAmongTheFlexibleItems)
{
    ASSERT_TRUE(Build(Description(R"(w="300" h="50")", {R"(w="100" h="50")", R"(w="50" h="50")", R"(w="150" h="50")"},
                                  R"(horizontal="1" fixed-width="1")", {R"(fixed-length="1")"})));
    // The fixed-length i0 keeps its 100, which leaves 300 for the others. They share it in
    // proportion to their lengths of 50 and 150: 300 * 50 / 200 = 75 and 300 * 150 / 200 = 225, so
    // i2 starts at 100 + 75 = 175.
    Find("box")->setSize(400, 50);
    EXPECT_EQ(Bounds("i0"), juce::Rectangle<int>(0, 0, 100, 50));
    EXPECT_EQ(Bounds("i1"), juce::Rectangle<int>(100, 0, 75, 50));
    EXPECT_EQ(Bounds("i2"), juce::Rectangle<int>(175, 0, 225, 50));
}

TEST_F(LinearLayout, ResizingAnItemOfAFixedLengthLayoutTakesFromTheOthers)
{
    ASSERT_TRUE(Build(Description(R"(w="300" h="50")", {R"(w="100" h="50")", R"(w="100" h="50")", R"(w="100" h="50")"},
                                  R"(horizontal="1" fixed-width="1")")));
    // The total stays 300, so growing i1 to 160 leaves 140 for its two equal neighbours, 70 each.
    // The positions are then 0, 70 and 70 + 160 = 230.
    Find("i1")->setSize(160, 50);
    EXPECT_EQ(Bounds("i0").getWidth(), 70);
    EXPECT_EQ(Bounds("i1"), juce::Rectangle<int>(70, 0, 160, 50));
    EXPECT_EQ(Bounds("i2"), juce::Rectangle<int>(230, 0, 70, 50));

    Find("i1")->setSize(1000, 50); // capped at the total minus 1
    // Compares the stored float length rather than the pixel width, hence the tolerance.
    EXPECT_NEAR(GetLayout()->GetItems()[1].length, 299.0f, 0.01f);
}

TEST_F(LinearLayout, ResizeEndPacksWithTheIndexedItemAsTrigger)
{
    ASSERT_TRUE(Build(Description(R"(w="300" h="100")", {R"(w="10" h="40")", R"(w="10" h="20")", R"(w="10" h="70")"},
                                  R"(horizontal="1" listen-comps="0")")));
    Find("i2")->setSize(10, 70); // not listened to: the layout learns of it only through the slot
    SignalSlotInfo info;
    ASSERT_TRUE(GetLayout()->GetSlot("resize-end", info));
    // The any_cast must name the exact stored function type, otherwise boost throws bad_any_cast.
    // The argument is an index into the layout's items, so 2 means i2, and the box takes that
    // item's height of 70 in place of its own 100.
    boost::any_cast<std::function<void(int)>>(info.value)(2);
    EXPECT_EQ(Bounds("box").getHeight(), 70);
    boost::any_cast<std::function<void(int)>>(info.value)(7); // outside the list: ignored
}

TEST_F(LinearLayout, DestroyingAnItemEmptiesTheLayout)
{
    ASSERT_TRUE(Build(Description(R"(w="100" h="200")", {R"(w="50" h="10")", R"(w="50" h="20")"}, "")));
    // The removed child is handed back to the caller, and resetting the result destroys it. Losing
    // a single item clears the whole item list, so i1 is no longer arranged even though it still
    // exists.
    Find("box")->RemoveChildSmartComponent("i0").reset();
    EXPECT_TRUE(GetLayout()->GetItems().empty());
    // Taken after the destruction, so the later comparison shows the effect of the box resize
    // alone.
    const juce::Rectangle<int> before = Bounds("i1");
    Find("box")->setSize(300, 300);
    EXPECT_EQ(Bounds("i1"), before); // nothing arranges it any more
}

TEST_F(LinearLayout, DescriptionErrors)
{
    struct Case
    {
        std::string description;
        const char* message;
    };
    // Each entry pairs a description with the log text it must produce, matched to the letter,
    // including the double space before i0 and the source line inside the unknown node message.
    // The last two entries use a label "b" as container: a plain layout accepts it and goes on to
    // complain about its child node, whereas with tabbed-group the same label counts as not found.
    const Case cases[] = {
        {Description(R"(w="100" h="100")", {R"(w="5" h="5")"}, "", {R"(keep-ratio="1" min-length="1")"}),
         "Layout item  i0: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {Description(R"(w="100" h="100")", {R"(w="5" h="5")"}, "", {R"(fixed-width="1")"}),
         "Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length instead of fixed-width or "
         "fixed-height."},
        {Description(R"(w="100" h="100")", {R"(w="5" h="5")"}, R"(horizontal="1")", {R"(min-height="3")"}),
         "Can't have items with min-height in an horizontal layout. Prefer to use min-length instead of min-width or "
         "min-height."},
        {Description(R"(w="100" h="100")", {R"(w="5" h="5")"}, R"(listen-comps="true")"),
         "Invalid argument for attribute listen-comps in node layout: required 0 or 1"},
        {R"(<rootnode><components x="0" y="0" w="10" h="10"/><actions><layout title="l" component="nobox"/></actions></rootnode>)",
         "The layout component nobox has not been found."},
        {R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="b" x="0" y="0" w="5" h="5"/></components>
            <actions><layout title="l" component="b"><smartcomponent title="zz"/></layout></actions></rootnode>)",
         "The layout child component zz has not been found."},
        {R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="b" x="0" y="0" w="5" h="5"/></components>
            <actions><layout title="l" component="b"><label title="b"/></layout></actions></rootnode>)",
         "[LAYOUT] Unknown node label(GetLayoutAttribute::Line 590)"},
        {R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="b" x="0" y="0" w="5" h="5"/></components>
            <actions><layout title="l" component="b" tabbed-group="b"/></actions></rootnode>)",
         "The layout component b has not been found."},
    };
    for (const Case& c : cases)
    {
        // The framework has already run SetUp once for this test, so the fixture is torn down
        // first and rebuilt for each description. Without this a case would start from the state
        // left by the previous failed build.
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(c.description)) << c.message;
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message)) << c.message;
    }
    TearDown();
    SetUp();
    // A min-length of 0 counts as no minimum, so it does not conflict with keep-ratio as the value
    // 1 does in the first case.
    EXPECT_TRUE(Build(Description(R"(w="100" h="100")", {R"(w="5" h="5")"}, "", {R"(keep-ratio="1" min-length="0")"})));
}

// Fixture for layouts made without XML. The layout is declared after the container, so at the end
// of a test it is destroyed first, while the container and its children still exist.
class LayoutInCode : public ::testing::Test
{
protected:
    /** A container with children of the given lengths along x (height 100) and a horizontal layout over them. */
    void Make(int containerWidth, const std::vector<float>& lengths, const std::vector<int>& minLengths = {},
              bool keepRatio = false)
    {
        // Replacing the container destroys the previous one, so a test that calls Make repeatedly
        // should drop its old layout beforehand.
        mContainer = std::make_unique<SmartComponent>("box");
        mContainer->setBounds(0, 0, containerWidth, 100);
        Layout::LayoutAttribute attribute;
        attribute.container = mContainer.get();
        attribute.horizontal = true;
        for (size_t i = 0; i < lengths.size(); ++i)
        {
            // Created with a bare new because the container takes the child over and deletes it;
            // the layout item just points at it.
            auto* child = new SmartComponent("c" + std::to_string(i));
            mContainer->addAndMakeVisible(child);
            // The cast truncates, so 33.4 gives a width of 33, while the layout item below keeps
            // the full 33.4. Ratio-keeping children get half the container's height, which leaves
            // them room to scale.
            child->setBounds(0, 0, static_cast<int>(lengths[i]), keepRatio ? 50 : 100);
            mContainer->AddChildSmartComponent(child);
            Layout::LayoutItem item;
            item.component = child;
            item.length = lengths[i];
            item.minLength = i < minLengths.size() ? minLengths[i] : 0;
            item.keepRatio = keepRatio;
            attribute.items.push_back(item);
        }
        mLayout = std::make_unique<Layout>("lay", attribute);
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (const auto& item : mLayout->GetItems())
            widths.push_back(item.component->getWidth());
        return widths;
    }
    std::unique_ptr<SmartComponent> mContainer;
    std::unique_ptr<Layout> mLayout;
};

TEST_F(LayoutInCode, RelayoutCarriesRounding)
{
    struct Case
    {
        int container;
        std::vector<float> lengths;
        std::vector<int> minLengths;
        std::vector<int> expected;
    };
    // In the first case each length scales to about 33.33. Rounding gives 33, the 0.33 left over
    // lifts the next to 34, and the last falls back to 33, so the widths add up to exactly 100. In
    // the second, the minimum of 40 overrides the length of 30 and the other item gives up the
    // difference.
    const Case cases[] = {
        {100, {33.4f, 33.4f, 33.4f}, {}, {33, 34, 33}},
        {100, {30.0f, 70.0f}, {40, 0}, {40, 60}},
        {200, {50.0f, 50.0f}, {}, {100, 100}},
        {10, {50.0f, 50.0f}, {}, {5, 5}},
    };
    for (const Case& c : cases)
    {
        Make(c.container, c.lengths, c.minLengths);
        mLayout->Relayout(true);
        EXPECT_EQ(Widths(), c.expected) << c.container;
        // Drops the layout before the next Make replaces its container, which keeps
        // container-first destruction out of this test.
        mLayout.reset();
    }
}

TEST_F(LayoutInCode, RatioKeepingItemsScaleWithTheBreadth)
{
    // The child starts at 100 by 50 in a container 100 high. Filling that height doubles it, so
    // the width becomes 200 and does not stretch to the container's 400.
    Make(400, {100.0f}, {}, true);
    mLayout->Relayout(true);
    EXPECT_EQ(mLayout->GetItems()[0].component->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
}

TEST_F(LayoutInCode, GetItemThrowsForStrangers)
{
    Make(100, {10.0f});
    SmartComponent stranger("stranger");
    EXPECT_THROW(mLayout->GetItem(&stranger), std::out_of_range);
    EXPECT_THROW(mLayout->GetItem(nullptr), std::out_of_range);
}

TEST_F(LayoutInCode, ToleratesItsContainerBeingDeletedFirst)
{
    // After the container is gone, both entry points must do nothing, and the layout must report a
    // null container and no items instead of stale pointers.
    Make(100, {10.0f, 20.0f});
    mContainer.reset(); // deletes the items too
    mLayout->Relayout(true);
    mLayout->ResizeLayout(nullptr);
    EXPECT_EQ(mLayout->GetContainer(), nullptr);
    EXPECT_TRUE(mLayout->GetItems().empty());
}

TEST_F(LinearLayout, SavedPositionsRoundTripAndReLay)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="500" h="500">
        <smartcomponent title="free" x="24" y="30" w="10" h="10" should-save-bounds="1">
          <label title="inner" x="2" y="3" w="5" h="5" should-save-bounds="0"/></smartcomponent>
        <smartcomponent title="box" x="100" y="0" w="100" h="200" should-save-bounds="0">
          <label title="i0" x="0" y="0" w="50" h="10"/><label title="i1" x="0" y="0" w="50" h="20"/></smartcomponent>
        </components><actions><layout title="lay" component="box"><smartcomponent title="i0"/><smartcomponent title="i1"/>
        </layout></actions></rootnode>)"));
    const std::string path = (mFolder.Path() / "positions.xml").string();
    ASSERT_TRUE(mBuilder->SaveComponentPositions(path));
    std::string saved;
    {
        // The inner scope closes the file before the same path is loaded and later overwritten.
        std::ifstream file(path);
        saved.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Coordinates are written with six decimals. A component with should-save-bounds="0" still
    // gets an entry, but one that holds just its title.
    EXPECT_NE(saved.find("title=\"free\" x=\"24.000000\" y=\"30.000000\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("title=\"inner\"/>"), std::string::npos) << saved;

    Find("free")->setTopLeftPosition(200, 200);
    Find("i1")->setTopLeftPosition(40, 90); // the layout puts it back
    mRoot->setTopLeftPosition(7, 7);
    // Loading restores "free" and also arranges the layout again, putting i1 right below the 10
    // high i0. The root keeps its 7, 7, because its position is not applied here.
    ASSERT_TRUE(mBuilder->LoadComponentPositions(path));
    EXPECT_EQ(Find("free")->getPosition(), juce::Point<int>(24, 30));
    EXPECT_EQ(Find("i1")->getPosition(), juce::Point<int>(0, 10));
    EXPECT_EQ(mRoot->getPosition(), juce::Point<int>(7, 7));
    // The root doubles from 500 to 1000, so 24, 30 becomes 48, 60.
    mRoot->setSize(1000, 1000); // the restored place follows the parent
    EXPECT_EQ(Find("free")->getPosition(), juce::Point<int>(48, 60));

    // A missing file is reported by returning false, whereas a file that opens but has a component
    // without a title throws.
    EXPECT_FALSE(mBuilder->LoadComponentPositions((mFolder.Path() / "none.xml").string()));
    const std::string broken = Write("broken.xml", R"(<rootnode><component title="MAIN_PANEL"><component x="1"/></component></rootnode>)");
    EXPECT_THROW(mBuilder->LoadComponentPositions(broken), Brivant::CException);
    ASSERT_TRUE(mBuilder->SaveRootPosition(path));
    std::ifstream file(path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string root((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(root.find("<component title=\"MAIN_PANEL\" x=\"7\" y=\"7\"/>"), std::string::npos) << root;
}

// A positions file that is no regular file, or far larger than any, is refused by name at once and
// moves nothing: a fifo blocked the load, /dev/zero took memory without end.
TEST_F(LinearLayout, SpecialAndOversizedPositionFilesAreRefusedAtOnce)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="500" h="500">
        <smartcomponent title="free" x="24" y="30" w="10" h="10" should-save-bounds="1"/></components></rootnode>)"));
    for (const auto& file : Brivant::Testing::MakeHostileFiles(mFolder.Path(), Brivant::xml_tools::kMaxXmlFileBytes, "64 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            LogCapture log({"gui"});
            EXPECT_FALSE(mBuilder->LoadComponentPositions(file.path)) << file.what;
            // The log line names the path twice: once in the loader's own prefix and again at the
            // end of the refusal text.
            EXPECT_TRUE(log.Has("[XML] Error on opening positions file " + file.path + " : " + file.refusal + file.path))
                << file.what;
            EXPECT_EQ(Find("free")->getPosition(), juce::Point<int>(24, 30)) << file.what;
        });
}
