/*
 * Checks a small curve view through what it exposes: path, tracking ages, gradient, trails, dots
 * and pixels drawn into an image. A test stores values and float blocks in the shared Descriptors
 * instance, builds a view over some of the parameter ids, then changes a parameter and reads the
 * view again. A change stored without notification is followed by an explicit OnParameterChanged
 * call, while the tracking tests notify and rely on the view following. The usual geometry is 48
 * points on 480 x 100 pixels, so point i lies at x = 10 i and a height v at row 50 (1 - v).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "logcapture/LogCapture.h"
#include "CurveTestTools.h"
#include "editors/CurveSmallView.h"

namespace
{
using Brivant::JuceBrivantLib::CurveSmallView;
using Brivant::Testing::PathPoints;
using Brivant::Testing::SetFloatData;

// A view receives these ids in a list that pairs by position with a list of titles; the title, not
// the number, decides which role an id plays.
constexpr uint32_t kCurve = 10;
constexpr uint32_t kRemanence = 11;
constexpr uint32_t kQuantization = 12;
constexpr uint32_t kTracking = 13;
constexpr uint32_t kActive = 14;

// Views are handed a pointer to the fixture's mGenerator, so they must not outlive the fixture; as
// locals of the test bodies they are destroyed first.
class CurveSmallViews : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(kCurve, "CurveParam");
        Register(kRemanence, "RemanenceParam");
        // With eight items, each one covers an eighth of the normalised range.
        Register(kQuantization, "QuantizationParam", 0.0f, {"0", "1", "2", "3", "4", "5", "6", "7"});
        // The default 0.5 carries no direction, so a test that needs a moving reader must set one
        // itself.
        Register(kTracking, "TrackingParam", 0.5f);
        Register(kActive, "ActiveParam", 1.0f);
    }

    /** A 480 x 100 view over the given roles, loaded with a curve of n points. */
    std::unique_ptr<CurveSmallView> MakeView(const std::vector<unsigned>& ids, const std::vector<std::string>& titles,
                                             const std::vector<float>& curve)
    {
        // No view exists yet, so nobody needs the notification. Loading comes last, when both the
        // data and the size are in place.
        SetFloatData(kCurve, curve, false);
        auto view = std::make_unique<CurveSmallView>("view", ids, titles, juce::Colours::red, &mGenerator);
        view->setSize(480, 100);
        view->UpdateAfterChildrenLoading();
        return view;
    }

    // Notifies, unlike the direct SetParameterValue calls in other tests, so the view reacts
    // without a call to OnParameterChanged.
    static void SetValue(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    /** The tracking value that puts the reader on point index of 48 moving in direction. */
    static float TrackingAt(int index, int direction)
    {
        // Index 0 gives x = -1 and index 47 gives x = 1, since 47 / 23.5 = 2. The direction
        // travels in the same number as an offset of 100: point 10 is x = -0.574, so 99.426 means
        // forward and -100.574 backward.
        const float x = static_cast<float>(index) / 23.5f - 1.0f;
        return x + 100.0f * static_cast<float>(direction);
    }
};

TEST_F(CurveSmallViews, AFlatCurveIsAHorizontalLineAtHalfHeight)
{
    auto view = MakeView({kCurve}, {"Curve"}, std::vector<float>(48, 0.0f));
    view->OnParameterChanged(kCurve);
    EXPECT_EQ(view->GetPointCount(), 48);
    // The bounds have no height because height 0 maps each point to row 100 x (1 - 0) x 0.5 = 50.
    const juce::Rectangle<float> bounds = view->GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(bounds.getY(), 50.0f);
    EXPECT_FLOAT_EQ(bounds.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ(bounds.getX(), 0.0f);
    EXPECT_FLOAT_EQ(bounds.getRight(), 470.0f); // point 47 at 47 x 480 / 48

    // Heights map to rows: +1 at the top, -1 at the bottom, beyond is clamped.
    SetFloatData(kCurve, {1.0f, -1.0f, 3.0f, -3.0f}, false);
    view->OnParameterChanged(kCurve);
    const auto points = PathPoints(view->GetCurvePath());
    // Four values give five path points because a start point precedes them, so value i is found
    // at points[i + 1]. The size is asserted first, as the lines below index up to 4.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_FLOAT_EQ(points[1].y, 0.0f);
    EXPECT_FLOAT_EQ(points[2].y, 100.0f);
    EXPECT_FLOAT_EQ(points[3].y, 0.0f);
    EXPECT_FLOAT_EQ(points[4].y, 100.0f);
}

// Each run repeats the height of its first point, and the run length is 48 divided by the step
// count. Item 0 has 0 steps, which means no holding, hence a run of 1.
TEST_F(CurveSmallViews, QuantisationHoldsTheCurveFlatInRuns)
{
    std::vector<float> curve(48);
    for (int i = 0; i < 48; ++i)
        curve[static_cast<size_t>(i)] = static_cast<float>(i) / 48.0f;
    auto view = MakeView({kCurve, kQuantization}, {"Curve", "Quantization"}, curve);
    const struct
    {
        int item;
        int steps;
        int run;
    } cases[] = {{0, 0, 1}, {1, 16, 3}, {2, 12, 4}, {3, 8, 6}, {7, 2, 24}};
    for (const auto& c : cases)
    {
        // The half puts the value in the middle of the item's eighth, away from rounding at its
        // borders: item 3 becomes 3.5 / 8 = 0.4375.
        Descriptors::getInstance()->SetParameterValue(kQuantization, (static_cast<float>(c.item) + 0.5f) / 8.0f, false);
        view->OnParameterChanged(kQuantization);
        EXPECT_EQ(view->GetQuantizationSteps(), c.steps) << c.item;
        const auto points = PathPoints(view->GetCurvePath());
        ASSERT_EQ(points.size(), 49u);
        for (int i = 0; i < 48; ++i)
        {
            // Integer division finds the start of the run: with runs of 6, point 10 reads point 6.
            const int held = (i / c.run) * c.run;
            // Rows are cut to whole pixels here. For held point 6 the height is 0.125, so the row
            // is 100 x 0.875 x 0.5 = 43.75, cut to 43.
            const float expected = static_cast<float>(static_cast<int>(100.0f * (1.0f - curve[static_cast<size_t>(held)]) * 0.5f));
            EXPECT_FLOAT_EQ(points[static_cast<size_t>(i + 1)].y, expected) << "item " << c.item << " point " << i;
        }
    }
    // Items beyond either end of the list count as unquantised instead of indexing outside it.
    EXPECT_EQ(CurveSmallView::QuantizationStepsOfItem(8), 0);
    EXPECT_EQ(CurveSmallView::QuantizationStepsOfItem(-1), 0);
}

// An age counts the updates since the reader last passed a point. The sections share one view and
// build on the reader position and ages the previous section left, so their order matters.
TEST_F(CurveSmallViews, TrackingDirectionAndAges)
{
    auto view = MakeView({kCurve, kTracking}, {"Curve", "Tracking"}, std::vector<float>(48, 0.0f));
    const auto agesZero = [&view](std::vector<int> indices) {
        for (int i : indices)
            if (view->GetTrackingAges()[static_cast<size_t>(i)] != 0)
                return false;
        return true;
    };

    SetValue(kTracking, 100.0f); // forward at x = 0
    EXPECT_EQ(view->GetTrackingDirection(), 1);
    SetValue(kTracking, -100.0f); // backward at x = 0
    EXPECT_EQ(view->GetTrackingDirection(), -1);
    SetValue(kTracking, 0.5f); // no direction: all ages 0 and a plain stroke
    EXPECT_EQ(view->GetTrackingDirection(), 0);
    EXPECT_TRUE(agesZero({0, 10, 47}));
    // Two colours are the least a plain gradient needs, a start and an end, here with the view's
    // own colour first.
    EXPECT_EQ(view->GetTrackingGradient().getNumColours(), 2);
    EXPECT_EQ(view->GetTrackingGradient().getColour(0), juce::Colours::red);

    // Forward from 10 to 14 zeroes 10 to 14 only.
    SetValue(kTracking, TrackingAt(10, 1));
    for (int i = 0; i < 3; ++i)
        SetValue(kTracking, TrackingAt(10, 1)); // age the others
    SetValue(kTracking, TrackingAt(14, 1));
    EXPECT_TRUE(agesZero({10, 11, 12, 13, 14}));
    // Five updates have followed the reset to 0. Point 15 was not passed and aged on all five;
    // point 9 shows one less, and it is behind the reader, so it is not zeroed by the move from 10
    // to 14.
    EXPECT_EQ(view->GetTrackingAges()[9], 4);
    EXPECT_EQ(view->GetTrackingAges()[15], 5);

    // Forward from 40 to 2 wraps: 40 to 47 and 0 to 1 are zeroed, 2 only by the next update.
    SetValue(kTracking, TrackingAt(40, 1));
    SetValue(kTracking, TrackingAt(2, 1));
    EXPECT_TRUE(agesZero({40, 44, 47, 0, 1}));
    EXPECT_GT(view->GetTrackingAges()[2], 0);
    SetValue(kTracking, TrackingAt(2, 1));
    EXPECT_EQ(view->GetTrackingAges()[2], 0);

    // Backward from 20 to 25 wraps the other way: 0 to 19 and 25 to 47.
    SetValue(kTracking, TrackingAt(20, -1));
    // Sending the same position twice makes 20 the previous position for the next move, whatever
    // the forward section left behind.
    SetValue(kTracking, TrackingAt(20, -1));
    SetValue(kTracking, TrackingAt(25, -1));
    EXPECT_TRUE(agesZero({0, 19, 25, 47}));
    // Point 22 lies in the gap between 20 and 25, which a backward reader going down through 0 and
    // re-entering at 47 does not reach.
    EXPECT_GT(view->GetTrackingAges()[22], 0);

    // Ages stop at 100, and an out-of-range reader stays on the curve.
    for (int i = 0; i < 120; ++i)
        SetValue(kTracking, TrackingAt(0, 1));
    EXPECT_EQ(view->GetTrackingAges()[30], 100);
    // 140 decodes to forward at x = 40, far right of the curve's end at 1, so the reader is held
    // at the last point, 47.
    SetValue(kTracking, 100.0f + 40.0f);
    EXPECT_EQ(view->GetTrackingAges()[47], 0);
}

TEST_F(CurveSmallViews, TheForwardGradientHasASharpEdgeAtTheReader)
{
    auto view = MakeView({kCurve, kTracking}, {"Curve", "Tracking"}, std::vector<float>(48, 0.0f));
    // Steps of two still cover the odd points, because a move zeroes everything between its ends.
    for (int i = 0; i <= 20; i += 2)
        SetValue(kTracking, TrackingAt(i, 1));
    // Points 0 .. 20 were passed in order, point 20 last; everything after it is old.
    const juce::ColourGradient& gradient = view->GetTrackingGradient();
    bool edge = false;
    // Stops are fractions of the full width, so point 20 sits at 20 / 48, not 20 / 47. The
    // position is compared with a tolerance, and the alpha must be full exactly there.
    for (int i = 0; i < gradient.getNumColours(); ++i)
        if (std::abs(gradient.getColourPosition(i) - 20.0 / 48.0) < 1e-6 && gradient.getColour(i).getAlpha() == 255)
            edge = true;
    EXPECT_TRUE(edge);
    // Point 0 was passed ten updates before the last one, so it has already faded.
    EXPECT_LT(gradient.getColour(0).getFloatAlpha(), 1.0f);
}

TEST_F(CurveSmallViews, AnInactiveTrackedCurveIsNotDrawnButTrailsAre)
{
    // The block holds 32 rows stored one after another; its length divided by 32 gives the column
    // count. Row 0 here says that a reader is at point 20 and was at 15 before.
    std::vector<float> remanence(32 * 2, 0.0f); // two columns
    remanence[0] = 20.0f;
    remanence[1] = 15.0f;
    SetFloatData(kRemanence, remanence, false);
    auto view = MakeView({kCurve, kTracking, kActive, kRemanence}, {"Curve", "Tracking", "Active", "Remanence"},
                         std::vector<float>(48, 0.5f));
    Descriptors::getInstance()->SetParameterValue(kActive, 0.0f, false);
    view->OnParameterChanged(kActive);
    EXPECT_FALSE(view->IsTrackingActive());

    // The image starts fully transparent, so an alpha of 0 proves that nothing was painted there.
    // The Graphics object ends with its block, before the pixels are read.
    juce::Image image(juce::Image::ARGB, 480, 100, true);
    {
        juce::Graphics g(image);
        view->DrawComponent(g);
    }
    // The curve row (25) is empty away from the trail; the trail between points 15 and 20 is drawn.
    EXPECT_EQ(image.getPixelAt(400, 25).getAlpha(), 0);
    // The trail spans x = 150 to 200 at row 100 x (1 - 0.5) x 0.5 = 25, so x = 170 is inside it.
    EXPECT_GT(image.getPixelAt(170, 25).getAlpha(), 0);
}

// Trail c joins the positions in columns c - 1 and c of a row, newer to older. Column 0 has
// nothing newer to join, so its trail stays empty though it keeps its place in the vector.
TEST_F(CurveSmallViews, RemanenceRowsBuildTrailsPerColumn)
{
    std::vector<float> remanence(32 * 3, 0.0f);
    const auto set = [&remanence](int row, std::vector<float> entries) {
        for (size_t c = 0; c < entries.size(); ++c)
            remanence[static_cast<size_t>(row) * 3 + c] = entries[c];
    };
    set(0, {20.0f, 15.0f, 10.0f}); // a running reader
    set(1, {-1.0f, 30.0f, 25.0f}); // idle
    set(2, {5.0f, 40.0f, 2.0f});   // wrapped between its two latest positions
    SetFloatData(kRemanence, remanence, false);
    auto view = MakeView({kCurve, kRemanence}, {"Curve", "Remanence"}, std::vector<float>(48, 0.0f));
    view->OnParameterChanged(kCurve);
    const auto& trails = view->GetRemanenceTrails();
    ASSERT_EQ(trails.size(), 3u);
    EXPECT_TRUE(trails[0].isEmpty());
    // Column 1: 20 down to 15 (row 0), and only a start point for the wrap of row 2.
    const auto first = PathPoints(trails[1]);
    // Seven points come from row 0, ending at index 6, and one from row 2. The idle row and the 29
    // rows left at 0 add none.
    ASSERT_EQ(first.size(), 8u);
    EXPECT_FLOAT_EQ(first[0].x, 200.0f);
    EXPECT_FLOAT_EQ(first[6].x, 150.0f);
    EXPECT_FLOAT_EQ(first[7].x, 400.0f);
    // Column 2: 15 down to 10 (row 0), 40 down to 2 (row 2).
    const auto second = PathPoints(trails[2]);
    EXPECT_FLOAT_EQ(second.front().x, 150.0f);
    EXPECT_FLOAT_EQ(second.back().x, 20.0f);
    // One dot per running row, 16 pixels across at the loading height.
    const juce::Rectangle<float> dots = view->GetRemanenceDots().getBounds();
    // Row 2 is at point 5 (x = 50) and row 0 at point 20 (x = 200); the radius of 8 widens the
    // bounds on both sides. A dot for a zero row would pull the left edge to -8.
    EXPECT_FLOAT_EQ(dots.getX(), 50.0f - 8.0f);
    EXPECT_FLOAT_EQ(dots.getRight(), 200.0f + 8.0f);
}

TEST_F(CurveSmallViews, OlderTrailsAreFainter)
{
    std::vector<float> remanence(32 * 3, 0.0f);
    remanence[0] = 30.0f;
    remanence[1] = 20.0f;
    remanence[2] = 10.0f;
    SetFloatData(kRemanence, remanence, false);
    auto view = MakeView({kCurve, kRemanence}, {"Curve", "Remanence"}, std::vector<float>(48, 0.5f));
    view->OnParameterChanged(kCurve);
    juce::Image image(juce::Image::ARGB, 480, 100, true);
    {
        juce::Graphics g(image);
        view->DrawComponent(g);
    }
    // Column 1 covers x = 200 to 300 and column 2 x = 100 to 200, so the two samples sit in the
    // middle of the newer and the older trail.
    const float newer = image.getPixelAt(250, 25).getFloatAlpha();
    const float older = image.getPixelAt(150, 25).getFloatAlpha();
    EXPECT_GT(older, 0.0f);
    EXPECT_LT(older, newer);
}

TEST_F(CurveSmallViews, RolesComeFromTitlesAndAnUnboundCurveReadsTheFirstParameter)
{
    // The capture must exist before the view, as the message about the title may come while the
    // view is being built.
    Brivant::Testing::LogCapture log;
    SetFloatData(kRemanence, std::vector<float>(4, 1.0f), false);
    // The title "Remanance" matches no role, which leaves the view without a curve id. MakeView
    // still stores eight zeros under kCurve, so the count of 4 below tells which block was read.
    auto view = MakeView({kRemanence, kTracking}, {"Remanance", "Tracking"}, std::vector<float>(8, 0.0f));
    EXPECT_TRUE(log.Has("Invalid param name for curve view"));
    EXPECT_EQ(view->GetCurveId(), Brivant::JuceBrivantLib::DeclarativeUI::kNoParameter);
    view->OnParameterChanged(kTracking);
    EXPECT_EQ(view->GetPointCount(), 4); // the first parameter's data is the curve
    EXPECT_FLOAT_EQ(view->GetCurvePath().getBounds().getY(), 0.0f);
}

TEST_F(CurveSmallViews, MissingOrShortCurveDataIsReportedAndNotDrawn)
{
    Brivant::Testing::LogCapture log;
    // Built by hand because MakeView would store a curve first, and the first half needs a
    // parameter without data.
    auto view = std::make_unique<CurveSmallView>("view", std::vector<unsigned>{kCurve}, std::vector<std::string>{"Curve"},
                                                 juce::Colours::red, &mGenerator);
    view->setSize(100, 100);
    view->UpdateAfterChildrenLoading();
    view->OnParameterChanged(kCurve);
    EXPECT_TRUE(log.Has("Data not found for parameter"));
    EXPECT_TRUE(view->GetCurvePath().isEmpty());
    // Three bytes are less than one float, so no point can be read from the block.
    const unsigned char three[3] = {0, 0, 0};
    Descriptors::getInstance()->SetParameterData(kCurve, {three, 3}, false);
    view->OnParameterChanged(kCurve);
    // The message joins its text and the parameter name without a space.
    EXPECT_TRUE(log.Has("Data number incorrectCurveParam"));
    EXPECT_TRUE(view->GetCurvePath().isEmpty());
}

TEST_F(CurveSmallViews, TheTagBuildsAViewWithItsColour)
{
    // The data is stored before the build, since the point count is checked without any later
    // change. The tag refers to the parameter by its registered name, not by id.
    SetFloatData(kCurve, std::vector<float>(16, 0.0f), false);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <curve-small-view title="view" x="0" y="0" w="160" h="100" color="ff00ff00">
          <multiple_params param="CurveParam" title="Curve"/>
        </curve-small-view></components></rootnode>)"));
    auto* view = dynamic_cast<CurveSmallView*>(Find("view"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetColour(), juce::Colour(0xff00ff00u));
    EXPECT_EQ(view->GetTrailColour(), juce::Colour(0xff00ff00u).brighter(0.4f));
    EXPECT_EQ(view->GetPointCount(), 16);
}
} // namespace
