/*
 * The tests cover a time ruler from three sides: its static tick layout and label text, its
 * reaction to synthetic mouse events, and its creation from XML. The mouse tests share a fixture
 * whose 400-pixel window holds a 40-second ruler, so a second starts out 10 pixels wide. Zooming
 * widens the ruler beyond the window and panning shifts its left edge, so the fixture converts
 * window positions to ruler positions afresh at each event.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "editors/TimeRuler.h"

namespace
{
using Brivant::JuceBrivantLib::TimeRuler;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

/** A 400 x 100 window showing a ruler of 40 s with a 20-pixel band. */
class TimeRulers : public ::testing::Test
{
protected:
    // The bounds are set before UpdateAfterChildrenLoading, and the tests count on 400 as the
    // width at zoom 1. The fixture keeps a plain pointer to the ruler and does not delete it
    // itself.
    void SetUp() override
    {
        mWindow = std::make_unique<SmartComponent>("window");
        mWindow->setSize(400, 100);
        mRuler = new TimeRuler("ruler", 20, 40.0f, 1.0f);
        mWindow->addAndMakeVisible(mRuler);
        mWindow->AddChildSmartComponent(mRuler);
        mRuler->setBounds(0, 0, 400, 100);
        mRuler->UpdateAfterChildrenLoading();
    }

    /** A press at window x, ruler y. */
    void Press(int windowX, int y)
    {
        mPressWindowX = windowX;
        mPressY = y;
        // The local x is fixed at the press, because the ruler may slide under the cursor during
        // the drag.
        mPressLocalX = windowX - mRuler->getX();
        mRuler->mouseDown(Brivant::Testing::MakeDragEvent(mRuler, static_cast<float>(mPressLocalX),
                                                          static_cast<float>(y), 0.0f, 0.0f));
    }
    /** A drag step to window x, ruler y (the ruler may have moved since the press). */
    void DragTo(int windowX, int y)
    {
        // The offset is measured in the ruler's current coordinates. If a zoom has moved the ruler
        // from 0 to -100, a cursor resting at window x 100 has local x 200 and reports an offset
        // of 100 from a press at local x 100.
        const float localX = static_cast<float>(windowX - mRuler->getX());
        mRuler->mouseDrag(Brivant::Testing::MakeDragEvent(mRuler, static_cast<float>(mPressLocalX),
                                                          static_cast<float>(mPressY),
                                                          localX - static_cast<float>(mPressLocalX),
                                                          static_cast<float>(y - mPressY)));
    }
    /** The time under a window x. */
    float TimeAt(int windowX) const
    {
        // The 40 repeats the maximum time given in SetUp, so both must change together. At width
        // 800 and ruler x -100, window x 100 gives 40 * 200 / 800 = 10 s.
        return 40.0f * static_cast<float>(windowX - mRuler->getX()) / static_cast<float>(mRuler->getWidth());
    }

    std::unique_ptr<SmartComponent> mWindow;
    TimeRuler* mRuler = nullptr;
    int mPressWindowX = 0;
    int mPressLocalX = 0;
    int mPressY = 0;
};

TEST(TimeRulerTicks, StepsLabelsAndLengthsFollowTheWidth)
{
    // 400 pixels over 40 s with labels 60 wide: step 20 (0.2 > 0.15), every tick labelled.
    auto ticks = TimeRuler::LayoutTicks(400, 40.0f, 60.0f, 5);
    // Both ends get a tick, hence 40 / 20 + 1 = 3.
    ASSERT_EQ(ticks.size(), 3u);
    const int xs[] = {0, 200, 400};
    const char* labels[] = {"0", "20", "40"};
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        EXPECT_EQ(ticks[i].x, xs[i]);
        EXPECT_EQ(ticks[i].label, labels[i]);
        EXPECT_EQ(ticks[i].length, 5);
    }

    // Zoomed 8 x: 3200 pixels, step 5 (0.05 > 0.01875), a tick every 400 pixels, all labelled.
    ticks = TimeRuler::LayoutTicks(3200, 40.0f, 60.0f, 5);
    ASSERT_EQ(ticks.size(), 9u);
    EXPECT_EQ(ticks[1].x, 400);
    EXPECT_EQ(ticks[1].label, "5");
    EXPECT_EQ(ticks[8].x, 3200);

    // Labels wider than the spacing: 400 pixels over 1000 s, step 20 s is 8 px apart; only
    // multiples of the next entry (100 s) are labelled, the others are 60 % long.
    ticks = TimeRuler::LayoutTicks(400, 1000.0f, 60.0f, 10);
    // 1000 / 20 + 1 ticks. Tick 5 stands for 100 s and lands on 400 * 100 / 1000 = 40.
    ASSERT_EQ(ticks.size(), 51u);
    EXPECT_EQ(ticks[0].label, "0");
    EXPECT_EQ(ticks[1].label, "");
    EXPECT_EQ(ticks[1].length, 6);
    EXPECT_EQ(ticks[5].label, "100");
    EXPECT_EQ(ticks[5].length, 10);
    EXPECT_EQ(ticks[5].x, 40);

    // The widest step labels every tick.
    ticks = TimeRuler::LayoutTicks(100, 1000.0f, 90.0f, 4);
    // The ticks are 100 s, here 10 pixels, apart, and the last one keeps its text although the
    // labels are 90 wide.
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks[10].label, "1000");

    // A negative time gives an empty list, not an exception.
    EXPECT_TRUE(TimeRuler::LayoutTicks(400, -1.0f, 60.0f, 5).empty());
}

// The cases reach up to the largest float, where any small fixed step would ask for far more ticks
// than there are pixels. The bound is width + 1 because both ends may carry a tick, so a 1-pixel
// ruler may have two.
TEST(TimeRulerTicks, LongTimesTakeAtMostATickAPixel)
{
    const float largest = std::numeric_limits<float>::max();
    const struct
    {
        int width;
        float maxTime;
        size_t ticks; // 0: only bounded by the width
    } cases[] = {
        {400, 1.0e6f, 0}, {400, largest, 0}, {1, largest, 0}, {7, largest, 0}, {3200, 40.0f, 9},
        {400, std::numeric_limits<float>::infinity(), 0}, {400, std::nanf(""), 0},
    };
    for (const auto& c : cases)
    {
        const auto ticks = TimeRuler::LayoutTicks(c.width, c.maxTime, 60.0f, 8);
        // Infinity and NaN must yield no ticks. The continue also keeps the checks below from
        // reading the first and last element of an empty vector.
        if (!std::isfinite(c.maxTime))
        {
            EXPECT_TRUE(ticks.empty()) << c.maxTime;
            continue;
        }
        ASSERT_FALSE(ticks.empty()) << c.maxTime;
        EXPECT_LE(ticks.size(), static_cast<size_t>(c.width) + 1) << c.width << " " << c.maxTime;
        if (c.ticks != 0)
        {
            EXPECT_EQ(ticks.size(), c.ticks);
        }
        // Equal neighbours are accepted, since whole-pixel positions can coincide; a step
        // backwards is not.
        for (size_t i = 1; i < ticks.size(); ++i)
            ASSERT_GE(ticks[i].x, ticks[i - 1].x) << c.maxTime;
        EXPECT_LE(ticks.back().x, c.width);
        EXPECT_EQ(ticks[0].label, "0");
    }
    // 1e6 s over 400 pixels: a tick every 2500 s, labelled every 12500 s.
    const auto ticks = TimeRuler::LayoutTicks(400, 1.0e6f, 60.0f, 8);
    // 1e6 / 2500 + 1 = 401, exactly the limit for 400 pixels.
    EXPECT_EQ(ticks.size(), 401u);
    EXPECT_EQ(ticks[1].x, 1);
}

TEST(TimeRulerCreate, TimesThatAreNoNumberAreRefused)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    // 1e39 is written as a number but exceeds the float range of about 3.4e38, so it is refused
    // like the words.
    for (const char* text : {"inf", "nan", "-inf", "1e39", "infinity"})
    {
        XmlFragment xml(std::string("<timeruler max_time=\"") + text + "\" ruler_height=\"20\"/>");
        // The delete frees the ruler should Create succeed unexpectedly.
        EXPECT_NE(ThrownMessage([&] { delete TimeRuler::Create(xml.Root(), "r", context); }).find("max_time"),
                  std::string::npos)
            << text;
    }
    // Expressions beyond an int leave the ruler with the nearest values it can use.
    const std::string huge(20, '9');
    XmlFragment xml("<timeruler max_time=\"1e6\" ruler_height=\"" + huge + "\" default_zoom=\"" + huge +
                    "\" max-zoom-factor=\"-" + huge + "\"/>");
    std::unique_ptr<TimeRuler> ruler(TimeRuler::Create(xml.Root(), "r", context));
    // Twenty nines lie far above INT_MAX. The default zoom ends at 1e6, the negative maximum zoom
    // at the lowest int.
    EXPECT_FLOAT_EQ(ruler->GetDefaultZoom(), 1.0e6f);
    EXPECT_EQ(ruler->GetMaxZoom(), INT_MIN);
}

TEST(TimeRulerTicks, LabelDecimals)
{
    // Whole times have no decimals, fractions have at least two and a third only when needed, so
    // 0.5 reads 0.50.
    const struct
    {
        float t;
        const char* text;
    } cases[] = {{0.125f, "0.125"}, {0.375f, "0.375"}, {0.25f, "0.25"}, {0.5f, "0.50"}, {2.0f, "2"}, {0.0f, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeRuler::FormatTickTime(c.t), c.text) << c.t;
}

TEST_F(TimeRulers, VerticalDragsZoomAroundThePressedTime)
{
    Press(100, 5);
    // This is 10 s. At width 800 that time lies at local x 200, so the ruler has to shift to about
    // -100 to keep it under the cursor.
    const float pressed = TimeAt(100);
    DragTo(100, 105);
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 2.0f);
    EXPECT_EQ(mRuler->getWidth(), 800);
    EXPECT_NEAR(TimeAt(100), pressed, 0.05f);

    mRuler->mouseUp(Brivant::Testing::MakeMouseEvent(mRuler));
    EXPECT_FALSE(mRuler->IsDragging());

    // Two steps of 50 pixels from zoom 1: 1.5, then 2.25.
    mRuler->ResetZoom();
    Press(300, 5);
    DragTo(300, 55);
    DragTo(300, 105);
    // Each step multiplies the current zoom by 1 + pixels / 100, so two steps of 50 give 1.5 *
    // 1.5, not the 2 of a single step of 100.
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 2.25f);
    EXPECT_EQ(mRuler->getWidth(), 900);
    // However it is zoomed, the ruler must cover the window from 0 to 400 without a gap at either
    // side.
    EXPECT_LE(mRuler->getX(), 0);
    EXPECT_GE(mRuler->getRight(), 400);

    // Zooming out never goes below 1.
    DragTo(300, 5);
    DragTo(300, -95);
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 1.0f);
    EXPECT_EQ(mRuler->getX(), 0);
}

TEST_F(TimeRulers, HorizontalDragsPanWithinTheWindow)
{
    mRuler->ZoomBy(2.0f);
    ASSERT_EQ(mRuler->getWidth(), 800);
    // The ruler is 800 wide in a 400-pixel window, so its x may run from 400 - 800 = -400 to 0.
    // The y stays at 5 so that no step zooms.
    Press(200, 5);
    DragTo(100, 5);
    EXPECT_EQ(mRuler->getX(), -100);
    DragTo(-500, 5); // far beyond: the right edge stays at the window's edge
    EXPECT_EQ(mRuler->getX(), -400);
    DragTo(900, 5);
    EXPECT_EQ(mRuler->getX(), 0);
}

TEST_F(TimeRulers, PressesBelowTheBandDoNothing)
{
    // The band is the top 20 pixels, so y 50 misses it. From inside the band the same 100-pixel
    // drag would double the zoom.
    Press(100, 50);
    EXPECT_FALSE(mRuler->IsDragging());
    DragTo(100, 150);
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 1.0f);
}

TEST_F(TimeRulers, ZoomAboveTheMaximumIsRefused)
{
    mRuler->SetMaxZoom(4);
    mRuler->ZoomBy(3.0f);
    ASSERT_FLOAT_EQ(mRuler->GetZoom(), 3.0f);
    Press(100, 5);
    DragTo(100, 55); // 3 x 1.5 = 4.5 > 4
    // The step is dropped as a whole; the zoom is not cut to 4.
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 3.0f);
    EXPECT_EQ(mRuler->getWidth(), 1200);
}

TEST_F(TimeRulers, DoubleClickRestoresTheDefaultZoomOnlyWhenAllowed)
{
    mRuler->ZoomBy(4.0f);
    mRuler->mouseDoubleClick(Brivant::Testing::MakeMouseEvent(mRuler));
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 4.0f);
    mRuler->SetZoomReset(true);
    mRuler->mouseDoubleClick(Brivant::Testing::MakeMouseEvent(mRuler));
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 1.0f);
    EXPECT_EQ(mRuler->getX(), 0);
    EXPECT_EQ(mRuler->getWidth(), 400);
}

TEST_F(TimeRulers, ParentResizeKeepsTheZoomOnTheNewWidth)
{
    mRuler->ZoomBy(2.0f);
    mRuler->setBounds(0, 0, 500, 120); // the window's layout gives back the unzoomed width
    // Bounds set from outside count as the width at zoom 1, so 500 becomes the new base and the
    // ruler widens itself to 500 * 2.
    EXPECT_EQ(mRuler->GetBaseWidth(), 500);
    EXPECT_FLOAT_EQ(mRuler->GetZoom(), 2.0f);
    EXPECT_EQ(mRuler->getWidth(), 1000);
}

TEST(TimeRulerCreate, AttributesAndErrors)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    context.mNumericConstants["H"] = 10.0;
    {
        XmlFragment xml(R"(<timeruler max_time="12.5" ruler_height="H*2" default_zoom="0.5" zoom_reset="1"
                            max-zoom-factor="8"/>)");
        std::unique_ptr<TimeRuler> ruler(TimeRuler::Create(xml.Root(), "r", context));
        EXPECT_FLOAT_EQ(ruler->GetMaxTime(), 12.5f);
        EXPECT_FLOAT_EQ(ruler->GetDefaultZoom(), 1.0f); // never below 1
        EXPECT_TRUE(ruler->IsZoomReset());
        EXPECT_EQ(ruler->GetMaxZoom(), 8);
    }
    {
        XmlFragment xml(R"(<timeruler ruler_height="20"/>)");
        EXPECT_EQ(ThrownMessage([&] { delete TimeRuler::Create(xml.Root(), "r", context); }),
                  "Time Ruler - undefined max time value");
    }
    {
        XmlFragment xml(R"(<timeruler max_time="4"/>)");
        try
        {
            delete TimeRuler::Create(xml.Root(), "r", context);
            // Without this line the test would pass silently if Create threw nothing.
            ADD_FAILURE() << "no exception";
        }
        catch (const std::exception& e)
        {
            // The text is compared in full, so even the location at its end has to stay as it is.
            EXPECT_STREQ(e.what(), "Time Ruler - undefined ruler height(src/widgets/TimeRuler::Line 227)");
        }
    }
    {
        XmlFragment xml(R"(<timeruler max_time="soon" ruler_height="20"/>)");
        EXPECT_THROW(delete TimeRuler::Create(xml.Root(), "r", context), std::invalid_argument);
    }
    {
        XmlFragment xml(R"(<timeruler max_time="4" ruler_height="20" zoom_reset="yes"/>)");
        EXPECT_NE(ThrownMessage([&] { delete TimeRuler::Create(xml.Root(), "r", context); }), "");
    }
}

// Adds nothing to the builder fixture; it only gives these tests a suite name of their own.
class TimeRulerDescriptions : public Brivant::Testing::BuilderFixture
{
};

TEST_F(TimeRulerDescriptions, TheTagBuildsARuler)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="100">
        <timeruler title="ruler" x="0" y="0" w="400" h="100" max_time="40" ruler_height="20" default_zoom="2"/>
        </components></rootnode>)"));
    auto* ruler = dynamic_cast<TimeRuler*>(Find("ruler"));
    ASSERT_NE(ruler, nullptr);
    // The default zoom is already in force after the build, so the described width of 400 shows as
    // 800.
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 2.0f);
    EXPECT_EQ(ruler->getWidth(), 800);
    EXPECT_EQ(ruler->getX(), 0);
}
} // namespace
