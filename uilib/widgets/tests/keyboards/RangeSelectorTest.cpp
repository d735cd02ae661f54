/*
 * Exercises a widget that shows a start and a stop parameter as two markers over a keyboard child
 * and lets the mouse move them. A zone is either built from an XML description or constructed
 * directly, and then gets hand-made mouse events, parameter changes or a paint call into an image.
 * Values travel through the shared Descriptors in both directions: drags are judged by what Value
 * returns, and a Set with notification reaches an existing zone as a change. A build checks the
 * values that hold at that moment, so Set comes before BuildZone wherever the starting range
 * matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/PanelPictures.h"
#include "uiengine/IDrawableComponent.h"
#include "skin/images/BrivantImageManager.h"
#include "keyboards/RangeSelector.h"

namespace
{
using Brivant::JuceBrivantLib::BrivantImageManager;
using Brivant::JuceBrivantLib::RangeSelector;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

/** A keyboard child that can be drawn on. */
class DrawableChild : public Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent,
                      public Brivant::JuceBrivantLib::DeclarativeUI::IDrawableComponent
{
public:
    // The zone looks for its keyboard under its own title plus "_Child", so this child fits a zone
    // titled "zone".
    DrawableChild() : SmartComponent("zone_Child") {}
};

/** A zone "zone" 201 px wide over a child filling it, so that x(v) = 200 v. */
class RangeSelectorTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // Start 0.2 and stop 0.6 put the markers at x = 40 and x = 120, the positions the press
        // cases are measured from. Tests that need other positions overwrite the values with Set.
        Register(1, "Start", 0.2f);
        Register(2, "Stop", 0.6f);
        Register(3, "SplitStop", 0.5f);
        Register(4, "SplitStart", 0.5f);
    }

    RangeSelector* BuildZone(const std::string& attributes = "", const std::string& child =
                                 R"(<smartcomponent title="zone_Child" x="0" y="0" w="201" h="40"/>)")
    {
        // The child argument replaces the whole inner XML, so a test can pass a child with the
        // wrong title. Extra attributes go behind the two parameter names, after the space that
        // ends the literal.
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="100">
            <rangeselector title="zone" x="0" y="0" w="201" h="40" param-id-start="Start" param-id-stop="Stop" )" +
                   attributes + ">" + child + "</rangeselector></components></rootnode>"))
            return nullptr;
        // The caller does not own the result and must not use it once mBuilder and mRoot are
        // replaced; tests that rebuild fetch the zone again.
        return dynamic_cast<RangeSelector*>(Find("zone"));
    }
    static void Set(uint32_t id, float value, bool notify = true)
    {
        // Notification is on by default, so a zone that already exists hears the change at once.
        // The split tests depend on that.
        Descriptors::getInstance()->SetParameterValue(id, value, notify);
    }
    static juce::MouseEvent At(juce::Component* component, float x) { return MakeMouseEvent(component, x, 5.0f); }
    juce::Image Paint(RangeSelector& zone)
    {
        // The image starts fully transparent and DrawOverChildren is called directly, so a pixel
        // with alpha above 0 comes from the zone's overlay and not from the keyboard child.
        juce::Image image(juce::Image::ARGB, zone.getWidth(), zone.getHeight(), true);
        juce::Graphics g(image);
        zone.DrawOverChildren(g);
        return image;
    }
    std::string Png(const std::string& name, juce::Colour colour)
    {
        // The marker tests count on the width of 10. The height of 5 is far below the zone's 40,
        // so finding the colour at row 20 or 30 shows that the picture is not just laid unscaled
        // along the top edge.
        return Brivant::Testing::WritePanelPicture((mFolder.Path() / name).string(), 10, 5, colour);
    }
};

TEST_F(RangeSelectorTest, DescriptionAndValueErrors)
{
    // The pair 1.5 and 1.6 is in the right order, so only the range check can reject it; 0.7 and
    // 0.6 are both in range and fail on order alone. An empty child string selects BuildZone's
    // default child.
    const struct
    {
        float start;
        float stop;
        std::string attributes;
        std::string child;
        std::string message;
    } cases[] = {
        {1.5f, 1.6f, "", "", "Param Value should be normalized 1.500000"},
        {0.7f, 0.6f, "", "", "Value param 2 is lower than value param 1"},
        {0.2f, 2.0f, "", "", "Param Value should be normalized 2.000000"},
        {0.2f, 0.6f, "", R"(<smartcomponent title="other" x="0" y="0" w="10" h="10"/>)",
         "Midi Zone should have a keyboard child name zone_Child"},
    };
    for (const auto& c : cases)
    {
        // Builder and panel are replaced so that each description is built into an empty
        // MAIN_PANEL. The parameters are not part of this reset, hence both values are set again
        // in each round.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        Set(1, c.start);
        Set(2, c.stop);
        LogCapture log;
        if (c.child.empty())
            EXPECT_EQ(BuildZone(c.attributes), nullptr) << c.message;
        else
            EXPECT_EQ(BuildZone(c.attributes, c.child), nullptr) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    LogCapture log;
    // Build is called directly because BuildZone would add the start attribute that has to be
    // absent here.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="100">
        <rangeselector title="zone" x="0" y="0" w="201" h="40" param-id-stop="Stop"/></components></rootnode>)"));
    EXPECT_TRUE(log.Contains("Attribute (param-id-start) required not defined"));
}

TEST_F(RangeSelectorTest, APressWithinTenPixelsGrabsAMarker)
{
    RangeSelector* zone = BuildZone();
    ASSERT_NE(zone, nullptr);
    // A marker reacts to less than ten pixels on either side. From the start at 40, x = 49 and x =
    // 31 are 9 away and grab it, while 50 and 30 are exactly 10 away and miss. 129 is 9 from the
    // stop at 120, and 80 is 40 from both.
    const struct
    {
        float x;
        bool dragging;
        uint32_t param;
    } cases[] = {{50.0f, false, 0}, {49.0f, true, 1}, {31.0f, true, 1}, {30.0f, false, 0}, {129.0f, true, 2}, {80.0f, false, 0}};
    for (const auto& c : cases)
    {
        zone->mouseDown(At(zone, c.x));
        EXPECT_EQ(zone->IsDragging(), c.dragging) << c.x;
        if (c.dragging)
        {
            EXPECT_EQ(zone->GetDraggedParamId(), c.param) << c.x;
        }
        // Releases the marker, so that the next case begins with nothing grabbed.
        zone->mouseUp(At(zone, c.x));
    }
}

TEST_F(RangeSelectorTest, DragsStayInsideTheKeyboardAndPushTheOtherMarker)
{
    // Puts both markers at x = 40 before the build, so that distance cannot decide which one a
    // press takes.
    Set(2, 0.2f);
    RangeSelector* zone = BuildZone();
    ASSERT_NE(zone, nullptr);
    // Start and stop together: the start marker is grabbed, dragging right moves the stop.
    zone->mouseDown(At(zone, 40.0f));
    EXPECT_EQ(zone->GetDraggedParamId(), 1u);
    LogCapture log({"gui"});
    // x = 100 means 0.5, which is above the start of 0.2, so the stop takes the value although the
    // start was grabbed.
    zone->mouseDrag(At(zone, 100.0f));
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    EXPECT_TRUE(log.Contains("Drag (zone: val = 0.5 for param 2"));
    // Unclamped, x = 500 would give 2.5.
    zone->mouseDrag(At(zone, 500.0f));
    EXPECT_FLOAT_EQ(Value(2), 1.0f) << "beyond the right end";
    // Back below the start: the drag switches to the start, the stop keeps its last value.
    zone->mouseDrag(At(zone, -30.0f));
    // x = -30 would be -0.15 and is clamped to 0. That is below the start of 0.2, so the value
    // goes to the start and the dragged id returns to 1.
    EXPECT_FLOAT_EQ(Value(1), 0.0f) << "beyond the left end";
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
    EXPECT_EQ(zone->GetDraggedParamId(), 1u);
    zone->mouseUp(At(zone, -30.0f));
    EXPECT_FALSE(zone->IsDragging());
    // A drag without a grabbed marker writes nothing.
    zone->mouseDown(At(zone, 100.0f));
    // The press at 100 missed, because the markers now lie at 0 and 200. If the drag wrote
    // regardless, one of the values would become 0.75.
    zone->mouseDrag(At(zone, 150.0f));
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
}

TEST_F(RangeSelectorTest, TheChildDrawsOnlyWhileNoMarkerIsDragged)
{
    RangeSelector zone("zone", &mGenerator, {1, 2}, {});
    zone.setBounds(0, 0, 201, 40);
    auto* child = new DrawableChild();
    child->setBounds(0, 0, 201, 40);
    // The child must be in place before UpdateAfterChildrenLoading, after which the zone is
    // expected to know its keyboard.
    zone.addAndMakeVisible(child);
    zone.AddChildSmartComponent(child);
    zone.UpdateAfterChildrenLoading();
    EXPECT_EQ(zone.GetKeyboardChild(), child);
    // A press on the child reaches the widget with the child's coordinates.
    zone.mouseDown(At(child, 40.0f));
    // The child fills the zone from its origin, so 40 in the child's coordinates is also 40 in the
    // zone's and hits the start marker.
    EXPECT_TRUE(zone.IsDragging());
    EXPECT_FALSE(child->IsDrawingEnabled());
    zone.mouseUp(At(child, 40.0f));
    EXPECT_TRUE(child->IsDrawingEnabled());
}

TEST_F(RangeSelectorTest, SplitParametersFollowIntoTheZone)
{
    Set(1, 0.5f);
    Set(2, 0.8f);
    RangeSelector* zone = BuildZone(R"(split-param-stop="SplitStop" split-param-start="SplitStart")");
    ASSERT_NE(zone, nullptr);
    // The notification for parameter 3 makes the zone copy 0.4 into the stop. The order that a
    // build insists on is not enforced here, as the start stays at 0.5.
    Set(3, 0.4f);
    EXPECT_FLOAT_EQ(Value(2), 0.4f) << "even below the start";
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    Set(4, 0.1f);
    EXPECT_FLOAT_EQ(Value(1), 0.1f);
    EXPECT_EQ(zone->GetDraggedParamId(), 1u);
    // Changes of the zone parameters themselves copy nothing.
    Set(1, 0.3f);
    EXPECT_FLOAT_EQ(Value(3), 0.4f);
}

TEST_F(RangeSelectorTest, WithoutSplitAttributesChangesOnlyRepaint)
{
    // Id 0 is a real parameter in this test. A split id left at zero would match it and copy 0.3
    // on, so the stop staying at 0.6 shows that an empty split list copies nothing.
    Register(0, "Zero", 0.1f);
    RangeSelector zone("zone", &mGenerator, {0, 2}, {});
    Set(0, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.6f);
    EXPECT_FLOAT_EQ(Value(0), 0.3f);
    EXPECT_EQ(zone.GetDraggedParamId(), 0u);
}

TEST_F(RangeSelectorTest, ShadesOutsideTheZoneAndMarksItsEnds)
{
    // The full range puts the markers at 0 and 200, the first and last of the 201 columns, so
    // almost nothing is left to shade.
    Set(1, 0.0f);
    Set(2, 1.0f);
    RangeSelector* zone = BuildZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetSelectorColour().getARGB(), 0x00ffffffu);
    const juce::Image whole = Paint(*zone);
    EXPECT_GT(whole.getPixelAt(200, 20).getAlpha(), 0) << "only the rightmost column is shaded";
    EXPECT_EQ(whole.getPixelAt(199, 20).getAlpha(), 0);
    EXPECT_EQ(whole.getPixelAt(0, 2).getAlpha(), 0) << "the default marker colour is invisible";

    // The markers move to 100 and 150, which leaves room to probe the shade, the start marker and
    // the inside separately.
    Set(1, 0.5f);
    Set(2, 0.75f);
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    zone = BuildZone(R"(selector-color="ffff0000")");
    ASSERT_NE(zone, nullptr);
    const juce::Image marked = Paint(*zone);
    EXPECT_EQ(marked.getPixelAt(100, 1).getRed(), 255) << "arrow under the top edge";
    EXPECT_EQ(marked.getPixelAt(100, 30).getRed(), 255) << "line down the start";
    EXPECT_EQ(marked.getPixelAt(105, 30).getAlpha(), 0) << "inside the zone";
    EXPECT_GT(marked.getPixelAt(50, 30).getAlpha(), 0) << "shaded before the start";
}

TEST_F(RangeSelectorTest, MarkerImagesStayInsideTheWidget)
{
    const std::string red = Png("start.png", juce::Colours::red);
    const std::string blue = Png("stop.png", juce::Colours::blue);
    // The pictures must be in the image manager's cache before the zone can draw them, as the
    // missing picture at the end of this test shows.
    BrivantImageManager::GetInstance()->ReloadImage(red);
    BrivantImageManager::GetInstance()->ReloadImage(blue);
    ASSERT_NE(BrivantImageManager::GetInstance()->GetCachedImage(red), nullptr);
    const std::string images = "selector-img-path1=\"" + red + "\" selector-img-path2=\"" + blue + "\"";

    Set(1, 0.5f);
    Set(2, 1.0f);
    RangeSelector* zone = BuildZone(images);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->GetSelectorImages().size(), 2u);
    juce::Image image = Paint(*zone);
    // The markers are at 100 and 200, so x = 105 and x = 195 each lie five pixels inwards, in the
    // middle of a picture ten pixels wide.
    EXPECT_EQ(image.getPixelAt(105, 20), juce::Colour(juce::Colours::red)) << "start image right of its marker";
    EXPECT_EQ(image.getPixelAt(195, 20), juce::Colour(juce::Colours::blue)) << "stop image left of its marker";

    Set(1, 0.0f);
    Set(2, 0.02f);
    image = Paint(*zone);
    // With markers at 0 and 4 the two pictures overlap, and blue here means that the stop's
    // picture covers the start's.
    EXPECT_EQ(image.getPixelAt(0, 20), juce::Colour(juce::Colours::blue)) << "never left of 0";

    // Only the second image given: it marks the start, the stop gets the arrow.
    Set(2, 1.0f);
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    zone = BuildZone("selector-img-path2=\"" + blue + "\" selector-color=\"ff00ff00\"");
    ASSERT_NE(zone, nullptr);
    // Only paths that were given enter the list, so the lone second picture moves up to the first
    // place, which belongs to the start.
    ASSERT_EQ(zone->GetSelectorImages().size(), 1u);
    image = Paint(*zone);
    EXPECT_EQ(image.getPixelAt(5, 30), juce::Colour(juce::Colours::blue));
    EXPECT_EQ(image.getPixelAt(200, 30), juce::Colour(juce::Colours::lime));

    // A first image the image manager has not loaded: that end gets the arrow instead.
    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    zone = BuildZone("selector-img-path1=\"missing.png\" selector-img-path2=\"" + blue + "\" selector-color=\"ff00ff00\"");
    ASSERT_NE(zone, nullptr);
    image = Paint(*zone);
    // Unlike an omitted path, one that is named but not loaded keeps its place, so blue stays with
    // the stop. The colour lime is ff00ff00, the selector colour given above.
    EXPECT_EQ(image.getPixelAt(0, 30), juce::Colour(juce::Colours::lime));
    EXPECT_EQ(image.getPixelAt(195, 30), juce::Colour(juce::Colours::blue));
}
} // namespace
