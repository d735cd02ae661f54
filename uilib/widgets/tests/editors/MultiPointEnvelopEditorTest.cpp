/*
 * Drives an envelope editor from both sides, by parameter changes and by mouse or handle calls,
 * then checks the pixel positions it shows and the values it stores. The fixture registers the
 * parameters before it creates the editor, which is handed their ids, and uses a 400 x 200 area so
 * that expected numbers are easy to work out. Load feeds values through the shared Descriptors
 * instance, while Press makes mouse events that go straight to the handlers. Stored heights run
 * upwards and pixels downwards, so y = 50 is stored as 0.75. Some tests build the editor from an
 * XML description instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "CurveTestTools.h"
#include "editors/MultiPointEnvelopEditor.h"

namespace
{
using Brivant::JuceBrivantLib::DraggablePoint;
using Brivant::JuceBrivantLib::MultiPointEnvelopEditor;
using Brivant::Testing::FloatData;
using Brivant::Testing::SetFloatData;

// Points take ids 300 to 307 and segments 310 to 316, so the ranges stay apart and a test can
// address point i as kFirstPoint + i.
constexpr uint32_t kFirstPoint = 300;
constexpr uint32_t kFirstSegment = 310;
constexpr uint32_t kLastActive = 320;
constexpr uint32_t kPlay = 321;

/** A 400 x 200 editor of 8 points and 7 segments. */
class MultiPointEnvelopEditors : public Brivant::Testing::BuilderFixture
{
protected:
    // The order in which ids enter mIds matters: eight points, seven segments, then the
    // last-active and the play id. The editor receives one flat list and has to cut it by
    // position.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t i = 0; i < 8; ++i)
        {
            Register(kFirstPoint + i, "P" + std::to_string(i));
            mIds.push_back(kFirstPoint + i);
        }
        for (uint32_t i = 0; i < 7; ++i)
        {
            Register(kFirstSegment + i, "S" + std::to_string(i));
            mIds.push_back(kFirstSegment + i);
        }
        Register(kLastActive, "Last", 0.0f);
        Register(kPlay, "Play", 0.0f);
        mIds.push_back(kLastActive);
        mIds.push_back(kPlay);
        mWindow = std::make_unique<SmartComponent>("window");
        mWindow->setSize(400, 200);
        // The 8 says how many leading ids are points. The play and last-active ids are passed on
        // their own as well as in the list, so they can be told apart from the segment ids.
        mEditor = new MultiPointEnvelopEditor("env", &mGenerator, mIds, 8, static_cast<int>(kPlay),
                                              static_cast<int>(kLastActive));
        mWindow->addAndMakeVisible(mEditor);
        mWindow->AddChildSmartComponent(mEditor);
        mEditor->setBounds(0, 0, 400, 200);
        // This step looks up the label components, so it follows the insertion into the window. A
        // test that adds labels later has to call it again.
        mEditor->UpdateAfterChildrenLoading();
    }
    void TearDown() override
    {
        // The window goes first, while the base fixture still holds what the editor was built on.
        // mEditor keeps its old address and must not be used until SetUp assigns it again.
        mWindow.reset();
        BuilderFixture::TearDown();
    }

    /** Reports the points (pixel centres), then k. */
    void Load(const std::vector<juce::Point<int>>& points, int k)
    {
        // All eight point parameters are sent, even when fewer points are given. The remaining
        // ones get x = 0 and the middle height.
        for (size_t i = 0; i < 8; ++i)
        {
            const juce::Point<int> p = i < points.size() ? points[i] : juce::Point<int>(0, 100);
            // Converts a pixel centre into the stored pair: x over the width, and the height
            // measured from the bottom. (60, 40) becomes {0.15, 0.8}.
            SetFloatData(kFirstPoint + static_cast<uint32_t>(i), {p.x / 400.0f, (200.0f - static_cast<float>(p.y)) / 200.0f},
                         true);
        }
        // The index is stored as a fraction of 7 steps. The added half puts it in the middle of
        // its step: k = 3 gives 3.5 / 7 = 0.5, which the editor cuts back to 3. With a plain 3 /
        // 7, a rounding error could end up at 2.
        Descriptors::getInstance()->SetParameterValue(kLastActive, (static_cast<float>(k) + 0.5f) / 7.0f, true);
    }
    // Includes the parked points, so the length is the number of points that exist and not the
    // number in use.
    std::vector<int> CentresX() const
    {
        std::vector<int> xs;
        for (int i = 0; i < mEditor->GetPointCount(); ++i)
            xs.push_back(mEditor->GetPoint(i)->GetCentreX());
        return xs;
    }
    // x and y are relative to c. The press position equals the current one and the drag flag is
    // false, so the event also serves for moves and double clicks when it is passed directly to
    // the handler.
    static juce::MouseEvent Press(juce::Component* c, int x, int y, juce::ModifierKeys mods)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        const juce::Point<float> p(static_cast<float>(x), static_cast<float>(y));
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                c, c, now, p, now, 1, false);
    }
    /** The editor "mp" of a description: points P0 to P2, segments S0 and S1, "Last" and "Play"; null when it does not build. */
    MultiPointEnvelopEditor* BuildThreePoints(const std::string& attributes)
    {
        std::string params;
        for (int i = 0; i < 3; ++i)
            params += "<multiple_params param=\"P" + std::to_string(i) + "\"/>";
        // The last-active parameter is marked by its title, and the play parameter comes from the
        // tag's own param attribute.
        params += R"(<multiple_params param="S0"/><multiple_params param="S1"/>
                     <multiple_params param="Last" title="EnvelopLastActivePointIndex"/>)";
        if (!Build(R"(<rootnode><components x="0" y="0" w="400" h="200">
            <multipointenvelopeditor title="mp" x="0" y="0" w="400" h="200" param="Play" max-points="3" )" +
                   attributes + ">" + params + "</multipointenvelopeditor></components></rootnode>"))
            return nullptr;
        // The cast also gives null when "mp" is of another type, so callers assert the result
        // before they use it.
        return dynamic_cast<MultiPointEnvelopEditor*>(Find("mp"));
    }
    static juce::ModifierKeys Left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys Right() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }

    std::vector<uint32_t> mIds;
    std::unique_ptr<SmartComponent> mWindow;
    MultiPointEnvelopEditor* mEditor = nullptr;
};

// Segments exist from construction on, whereas a point component appears only once its parameter
// is reported. That is why the counts are 7 and 0 here.
TEST_F(MultiPointEnvelopEditors, ParametersAreCutIntoPointsSegmentsAndPlay)
{
    EXPECT_EQ(mEditor->GetPointParamIds().size(), 8u);
    EXPECT_EQ(mEditor->GetSegmentParamIds().size(), 7u);
    EXPECT_EQ(mEditor->GetSegmentCount(), 7);
    EXPECT_EQ(mEditor->GetPointCount(), 0) << "points come with their parameters";

    const std::vector<uint32_t> onePoint{1, 2, 3};
    // The inner catch checks the text and rethrows, so that EXPECT_THROW can check the type.
    // Without the rethrow the macro would report that nothing was thrown.
    EXPECT_THROW(
        {
            try
            {
                MultiPointEnvelopEditor("e", &mGenerator, onePoint, 1, 3, 0);
            }
            catch (const std::logic_error& e)
            {
                EXPECT_STREQ(e.what(), "MultiPointEnvelopEditor needs at least 2 points");
                throw;
            }
        },
        std::logic_error);
    try
    {
        // Two points and the play id leave no id over for a segment. ADD_FAILURE is reached only
        // if the constructor accepts the list.
        MultiPointEnvelopEditor("e", &mGenerator, {kFirstPoint, kFirstPoint + 1, kPlay}, 2, static_cast<int>(kPlay), 0);
        ADD_FAILURE();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "MultiPointEnvelopEditor needs at least 1 segment");
    }
}

TEST_F(MultiPointEnvelopEditors, PointParametersCreateAndPlacePoints)
{
    Load({{0, 100}, {60, 100}, {150, 50}, {400, 150}}, 3);
    ASSERT_EQ(mEditor->GetPointCount(), 8);
    EXPECT_EQ(mEditor->GetLastActivePoint(), 3u);
    // Points after index 3 are parked at 401, one pixel beyond the right edge, although Load
    // reported x = 0 for them.
    EXPECT_EQ(CentresX(), (std::vector<int>{0, 60, 150, 400, 401, 401, 401, 401}));
    EXPECT_TRUE(mEditor->GetPoint(3)->isVisible());
    EXPECT_FALSE(mEditor->GetPoint(4)->isVisible());
    EXPECT_EQ(mEditor->GetPoint(2)->GetCentreY(), 50);
    // Segment i joins points i and i + 1, so four active points show segments 0 to 2.
    EXPECT_TRUE(mEditor->GetSegment(2)->isVisible());
    EXPECT_FALSE(mEditor->GetSegment(3)->isVisible());

    // A block of another size is ignored.
    const float three[3] = {0.5f, 0.5f, 0.5f};
    // A point is a pair of floats, 8 bytes, and this block has 12. Had it been accepted, 0.5 would
    // have moved the centre to 200.
    Descriptors::getInstance()->SetParameterData(kFirstPoint + 1, {three, sizeof(three)}, true);
    EXPECT_EQ(mEditor->GetPoint(1)->GetCentreX(), 60);
}

TEST_F(MultiPointEnvelopEditors, ValuesThatArriveBeforeASizeArePlacedOnceItHasOne)
{
    // At zero width every x falls on pixel 0, and likewise for the height. Values recovered from
    // such pixels would be lost, so the reported fractions have to survive until the resize.
    const struct
    {
        const char* what;
        juce::Rectangle<int> bounds; // the size the editor has while the values arrive
    } cases[] = {{"no size", {0, 0, 0, 0}}, {"no width", {0, 0, 0, 200}}, {"no height", {0, 0, 400, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // GoogleTest runs SetUp and TearDown once per test, so each case renews the editor by
        // hand. The automatic TearDown at the end matches the last SetUp made here.
        TearDown();
        SetUp();
        // SetUp has already given the editor its full size, which has to be taken away before the
        // values arrive.
        mEditor->setBounds(c.bounds);
        Load({{0, 100}, {60, 40}, {150, 160}, {400, 150}}, 3);
        mEditor->setBounds(0, 0, 400, 200);
        EXPECT_EQ(CentresX(), (std::vector<int>{0, 60, 150, 400, 401, 401, 401, 401}));
        EXPECT_EQ(mEditor->GetPoint(1)->GetCentreY(), 40);
        EXPECT_EQ(mEditor->GetLastActivePoint(), 3u);
        EXPECT_TRUE(mEditor->GetSegment(2)->isVisible());

        // The next click writes the points back as they were, with the new one.
        mEditor->mouseDown(Press(mEditor, 100, 100, Left()));
        // The click lies between x = 60 and x = 150, so the new point takes index 2 and the last
        // point moves from index 3 to 4. Point 1 must still be stored as {0.15, 0.8}.
        EXPECT_EQ(mEditor->GetLastActivePoint(), 4u);
        EXPECT_EQ(FloatData(kFirstPoint + 1), (std::vector<float>{60.0f / 400.0f, 160.0f / 200.0f}));
        EXPECT_EQ(FloatData(kFirstPoint + 4), (std::vector<float>{1.0f, 50.0f / 200.0f}));
    }
}

TEST_F(MultiPointEnvelopEditors, ABuiltEditorShowsTheValuesItWasBuiltWith)
{
    const std::vector<std::pair<float, float>> points{{0.0f, 0.5f}, {0.25f, 0.8f}, {1.0f, 0.2f}};
    // The values are set before the editor exists and are not reported again afterwards, so it has
    // to read them itself while it is being built.
    for (size_t i = 0; i < points.size(); ++i)
        SetFloatData(kFirstPoint + static_cast<uint32_t>(i), {points[i].first, points[i].second}, false);
    Descriptors::getInstance()->SetParameterValue(kLastActive, 1.0f, false);
    Descriptors::getInstance()->SetParameterValue(kPlay, 1.0f, false);
    auto* editor = BuildThreePoints("");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetPointCount(), 3);
    EXPECT_EQ(editor->GetLastActivePoint(), 2u);
    // 0.25 x 400 = 100, and 200 - 0.8 x 200 = 40.
    EXPECT_EQ(editor->GetPoint(1)->GetCentre(), juce::Point<int>(100, 40));
    EXPECT_TRUE(editor->GetPoint(2)->isVisible());
    EXPECT_GE(editor->GetCursorPosition(), 0.0f) << "the play parameter is on: the cursor runs";
    // Switching play off stops the cursor timer before the fixture is taken down.
    Descriptors::getInstance()->SetParameterValue(kPlay, 0.0f, true);
}

TEST_F(MultiPointEnvelopEditors, AClickAddsASparePointAndShiftsTheBends)
{
    Load({{0, 100}, {60, 100}, {150, 50}, {400, 150}}, 3);
    // Distinct bends make each segment recognisable after the shift.
    for (int i = 0; i < 4; ++i)
        mEditor->GetSegment(i)->SetBend(static_cast<float>(i + 1));
    // x = 100 lies on segment 1, between 60 and 150, so the new point gets index 2. The bends 1,
    // 2, 3 become 1, 2, 0, 3.
    mEditor->mouseDown(Press(mEditor, 100, 80, Left()));
    EXPECT_EQ(mEditor->GetLastActivePoint(), 4u);
    EXPECT_EQ(CentresX(), (std::vector<int>{0, 60, 100, 150, 400, 401, 401, 401}));
    EXPECT_EQ(mEditor->GetPoint(2)->GetCentreY(), 80);
    EXPECT_FLOAT_EQ(mEditor->GetSegment(1)->GetBend(), 2.0f) << "the segment ending at the new point";
    EXPECT_FLOAT_EQ(mEditor->GetSegment(2)->GetBend(), 0.0f) << "the one after it starts straight";
    EXPECT_FLOAT_EQ(mEditor->GetSegment(3)->GetBend(), 3.0f);
    // The editor writes the exact step, here 4 / 7, without the half step that Load adds.
    EXPECT_FLOAT_EQ(Value(kLastActive), 4.0f / 7.0f);
    EXPECT_EQ(FloatData(kFirstPoint + 2), (std::vector<float>{0.25f, 0.6f}));

    // Every point in use: a click adds nothing.
    for (int x : {120, 200, 250})
        mEditor->mouseDown(Press(mEditor, x, 80, Left()));
    ASSERT_EQ(mEditor->GetLastActivePoint(), 7u);
    const std::vector<int> full = CentresX();
    mEditor->mouseDown(Press(mEditor, 300, 20, Left()));
    EXPECT_EQ(CentresX(), full);
    EXPECT_EQ(mEditor->GetLastActivePoint(), 7u);
}

TEST_F(MultiPointEnvelopEditors, DragsStayBetweenNeighboursAndTheEndsMoveOnlyVertically)
{
    Load({{0, 100}, {60, 100}, {150, 50}, {400, 150}}, 3);
    DraggablePoint* second = mEditor->GetPoint(2);
    // The target is a centre in editor pixels. x = 10 lies left of point 1, so the point stops at
    // 60: sharing the x of a neighbour is allowed. The height becomes 170 / 200 = 0.85.
    mEditor->PointDragged(second, 2, {10, 30});
    EXPECT_EQ(second->GetCentre(), juce::Point<int>(60, 30));
    EXPECT_EQ(FloatData(kFirstPoint + 2), (std::vector<float>{0.15f, 0.85f}));
    // For both ends the x of the target is dropped and only the height is taken over.
    mEditor->PointDragged(mEditor->GetPoint(0), 0, {50, 70});
    EXPECT_EQ(mEditor->GetPoint(0)->GetCentre(), juce::Point<int>(0, 70));
    mEditor->PointDragged(mEditor->GetPoint(3), 3, {200, 10});
    EXPECT_EQ(mEditor->GetPoint(3)->GetCentre(), juce::Point<int>(400, 10));

    // A double click returns the point to the middle height.
    mEditor->PointDoubleClicked(second, 2, Press(second, 1, 1, Left()));
    EXPECT_EQ(second->GetCentreY(), 100);
}

TEST_F(MultiPointEnvelopEditors, RightClicksRemoveInnerPointsOnly)
{
    Load({{0, 100}, {60, 100}, {150, 50}, {400, 150}}, 3);
    mEditor->PointPressed(mEditor->GetPoint(0), 0, {0, 100}, Press(mEditor->GetPoint(0), 1, 1, Right()));
    mEditor->PointPressed(mEditor->GetPoint(3), 3, {400, 150}, Press(mEditor->GetPoint(3), 1, 1, Right()));
    EXPECT_EQ(mEditor->GetLastActivePoint(), 3u);
    mEditor->PointPressed(mEditor->GetPoint(1), 1, {60, 100}, Press(mEditor->GetPoint(1), 1, 1, Left()));
    EXPECT_EQ(mEditor->GetLastActivePoint(), 3u) << "left presses remove nothing";

    // The pointer is taken before the press, because afterwards index 1 is the point that was at
    // 150. The removed point is hidden and kept as a spare, so it can still be examined.
    DraggablePoint* removed = mEditor->GetPoint(1);
    mEditor->PointPressed(removed, 1, {60, 100}, Press(removed, 1, 1, Right()));
    EXPECT_EQ(mEditor->GetLastActivePoint(), 2u);
    EXPECT_FALSE(removed->isVisible());
    EXPECT_EQ(removed->GetCentre(), juce::Point<int>(401, 100)) << "parked on the zero line beyond the right edge";
    EXPECT_EQ(CentresX(), (std::vector<int>{0, 150, 400, 401, 401, 401, 401, 401}));
    EXPECT_FLOAT_EQ(Value(kLastActive), 2.0f / 7.0f);
}

TEST_F(MultiPointEnvelopEditors, HandlesSetTheBendOfTheirSegment)
{
    Load({{0, 100}, {100, 100}, {200, 0}, {400, 100}}, 3);
    MultiPointEnvelopEditor::BendableSegment* flat = mEditor->GetSegment(0);
    const int flatTop = flat->getY();
    mEditor->MoveSegmentHandle(0, 20);
    EXPECT_EQ(flat->getY(), flatTop) << "between points at the same height the handle stays";

    // 1 % of the way from point 1's level (100) towards point 2's (0).
    mEditor->MoveSegmentHandle(1, 99);
    MultiPointEnvelopEditor::BendableSegment* handle = mEditor->GetSegment(1);
    // With m as the share of the way covered at the middle of the segment, the bend is 2 ln((1 -
    // m) / m). m = 0.01 gives 2 ln 99, about 9.19.
    EXPECT_NEAR(handle->GetBend(), 2.0f * std::log(99.0f), 1e-4f);
    // The parameter has a scale of its own: a bend of 9.19 is stored as 10, and -10 is read back
    // below as -9.19.
    EXPECT_NEAR(Value(kFirstSegment + 1), 10.0f, 1e-4f);
    mEditor->MoveSegmentHandle(1, 500); // clamped to the lower point
    // The centre of the handle lies 17 pixels below its top edge.
    EXPECT_EQ(handle->getY() + 17, 100);

    handle->mouseDoubleClick(Press(handle, 1, 1, Left()));
    EXPECT_FLOAT_EQ(handle->GetBend(), 0.0f);
    // A straight segment is stored as a tiny non-zero value. The tolerance is smaller than that
    // value, so an exact 0 would fail.
    EXPECT_NEAR(Value(kFirstSegment + 1), 5.2e-6f, 1e-6f);
    EXPECT_EQ(handle->getY() + 17, 50);

    // The value read back gives the bend.
    Descriptors::getInstance()->SetParameterValue(kFirstSegment + 2, -10.0f, true);
    EXPECT_NEAR(mEditor->GetSegment(2)->GetBend(), -9.1902494f, 1e-5f);
}

TEST_F(MultiPointEnvelopEditors, ThePlayCursorCrossesTheWidthInMaxXSeconds)
{
    Descriptors::getInstance()->SetParameterValue(kPlay, 1.0f, true);
    EXPECT_FLOAT_EQ(mEditor->GetCursorPosition(), 0.0f);
    EXPECT_TRUE(mEditor->isTimerRunning());
    // The tick is made by hand, so the test need not wait. One tick moves the cursor half a pixel,
    // and 800 ticks cross the width. Over the 40 seconds that the label test implies, that is 20
    // ticks a second.
    mEditor->timerCallback();
    EXPECT_FLOAT_EQ(mEditor->GetCursorPosition(), 400.0f / 800.0f);
    Descriptors::getInstance()->SetParameterValue(kPlay, 0.0f, true);
    // -1 stands for no cursor, while 0 is a running cursor at the left edge.
    EXPECT_FLOAT_EQ(mEditor->GetCursorPosition(), -1.0f);
    EXPECT_FALSE(mEditor->isTimerRunning());
}

TEST_F(MultiPointEnvelopEditors, LabelsShowTimeAndValue)
{
    // The labels are found by name, the editor's "env" plus a suffix. The lookup in SetUp ran
    // before they existed, hence the second call below.
    auto* xLabel = new SmartComponent("env_XLabel");
    auto* yLabel = new SmartComponent("env_YLabel");
    mWindow->AddChildSmartComponent(xLabel);
    mWindow->AddChildSmartComponent(yLabel);
    mEditor->UpdateAfterChildrenLoading();
    ASSERT_EQ(mEditor->GetXLabel(), xLabel);
    EXPECT_EQ(mEditor->GetCursorLabel(), nullptr);
    mEditor->mouseMove(Press(mEditor, 100, 50, juce::ModifierKeys()));
    // 100 of 400 pixels is a quarter of the 40-second span.
    EXPECT_EQ(xLabel->mText, "Time: 10.000 s");
    // y = 50 is 0.75 of the height, but the label uses a scale from -1 to 1: 2 x 0.75 - 1 = 0.5.
    // The middle line therefore reads as zero.
    EXPECT_EQ(yLabel->mText, "Value: 0.50");

    const struct
    {
        float seconds;
        // 10 seconds already counts as long and is shown in seconds with three decimals, while 2.5
        // is shown in whole milliseconds.
        const char* text;
    } cases[] = {{2.5f, "2500 ms"}, {12.5f, "12.500 s"}, {0.0f, "0 ms"}, {10.0f, "10.000 s"}};
    for (const auto& c : cases)
        EXPECT_EQ(MultiPointEnvelopEditor::FormatTime(c.seconds), c.text);
}

TEST_F(MultiPointEnvelopEditors, TheTagReadsItsAttributes)
{
    auto* editor = BuildThreePoints(R"(segment-color="ff00ff00" cursor-width="2" cursor-rate="25" max-x="10" max-tension="5")");
    ASSERT_NE(editor, nullptr);
    // "Last" follows S1 in the description but must not turn up among the segments.
    EXPECT_EQ(editor->GetSegmentParamIds(), (std::vector<uint32_t>{kFirstSegment, kFirstSegment + 1}));
    EXPECT_EQ(editor->GetLastActivePointParamId(), static_cast<int>(kLastActive));
    EXPECT_EQ(editor->GetPlayParamId(), static_cast<int>(kPlay));
    EXPECT_EQ(editor->GetSegmentColour(), juce::Colour(0xff00ff00u));
    EXPECT_EQ(editor->GetCursorWidth(), 2);
    EXPECT_FLOAT_EQ(editor->GetCursorRate(), 25.0f);
    EXPECT_FLOAT_EQ(editor->GetMaxX(), 10.0f);
    EXPECT_FLOAT_EQ(editor->GetMaxTension(), 5.0f);
}
} // namespace
