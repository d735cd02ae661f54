/*
 * Drives a curve editor whose shape comes from child pins and which marks parameter hits on that
 * curve. The fixture registers one parameter per marker; Make builds an editor of fixed size
 * around 128 of them, AddPins gives it a curve, and Hit writes a parameter, which reaches the
 * editor as a marker at the written value. Timer ticks are called by hand, so fading is checked
 * without waiting. The tests then read counters, curve heights, pixels and point lists back from
 * the editor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui_testsupport/XmlFragment.h"
#include "CurveEditorTestFixture.h"
#include "editors/VelocityCurveEditor.h"

namespace
{
using Brivant::JuceBrivantLib::VelocityCurveEditor;
using Brivant::Testing::ThrownMessage;

constexpr uint32_t kFirstVelocity = 600;

class VelocityCurveEditors : public Brivant::Testing::CurvePinFixture
{
protected:
    void SetUp() override
    {
        CurvePinFixture::SetUp();
        // Two more than the editor accepts, so the case with 129 ids uses registered parameters
        // and fails on the count alone.
        for (uint32_t i = 0; i < 130; ++i)
            Register(kFirstVelocity + i, "V" + std::to_string(i), 0.0f);
    }
    static std::vector<uint32_t> Ids(uint32_t count)
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < count; ++i)
            ids.push_back(kFirstVelocity + i);
        return ids;
    }
    std::unique_ptr<VelocityCurveEditor> Make()
    {
        auto editor = std::make_unique<VelocityCurveEditor>("velocity", &mGenerator, Ids(128), false, false, false, 0);
        // This size leaves 200 x 100 px of travel for the centre of a 10 px pin, so a value v lies
        // at x = 5 + 200 v.
        editor->setSize(210, 110);
        return editor;
    }
    static void Hit(uint32_t marker, float value)
    {
        Descriptors::getInstance()->SetParameterValue(kFirstVelocity + marker, value, true);
    }
};

TEST_F(VelocityCurveEditors, ExactlyOneHundredAndTwentyEightParameters)
{
    for (uint32_t count : {127u, 129u})
        EXPECT_EQ(ThrownMessage([&] { VelocityCurveEditor("v", &mGenerator, Ids(count), false, false, false, 0); }),
                  "Velocity curve editor - Wrong number of parameters")
            << count;
}

TEST_F(VelocityCurveEditors, AHitShowsAMarkerThatFadesOverTwentyTicks)
{
    auto editor = Make();
    AddPins(*editor, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    Hit(5, 1.0f);
    EXPECT_EQ(editor->GetHitCounter(5), 20);
    EXPECT_TRUE(editor->isTimerRunning());
    EXPECT_EQ(editor->MarkerX(1.0f, 10), 210 - 10 + 5) << "at the right end";
    editor->timerCallback();
    EXPECT_EQ(editor->GetHitCounter(5), 19);

    // A new hit restarts the marker at its new position.
    Hit(5, 0.5f);
    EXPECT_EQ(editor->GetHitCounter(5), 20);
    EXPECT_FLOAT_EQ(editor->GetHitPosition(5), 0.5f);
    // Nineteen ticks bring the restarted counter from 20 to 1 with the timer still running; the
    // twentieth, called separately, reaches 0 and stops it.
    for (int tick = 0; tick < 19; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetHitCounter(5), 1);
    EXPECT_TRUE(editor->isTimerRunning());
    editor->timerCallback();
    EXPECT_EQ(editor->GetHitCounter(5), 0);
    EXPECT_FALSE(editor->isTimerRunning());

    // Zero, negative and values above 1 show nothing.
    for (float value : {0.0f, -0.5f, 1.5f})
    {
        // Marker 6 has not been hit before, so a counter of 0 means the value was ignored, not
        // that an old marker has faded.
        Hit(6, value);
        EXPECT_EQ(editor->GetHitCounter(6), 0) << value;
    }
}

TEST_F(VelocityCurveEditors, MarkersStandOnTheCurve)
{
    auto editor = Make();
    AddPins(*editor, {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    // Centres (5, 105), (105, 5), (205, 105): at x = 55 the rising segment is at 55.
    EXPECT_FLOAT_EQ(editor->CurveYAt(55, 10), 55.0f);
    EXPECT_FLOAT_EQ(editor->CurveYAt(155, 10), 55.0f);
    // Each call paints into a fresh transparent image, so nothing from an earlier render remains
    // in a later one.
    const auto render = [&editor] {
        juce::Image image(juce::Image::ARGB, 210, 110, true);
        juce::Graphics g(image);
        editor->DrawComponent(g);
        return image;
    };
    const juce::Image without = render();
    Hit(0, 0.25f);
    // One tick takes the counter from 20 to 19, hence the expected alpha of 19 / 20 = 0.95.
    editor->timerCallback();
    const juce::Image with = render();
    // MarkerX gives 5 + 0.25 x 200 = 55, where the curve is at y = 55: row 40 is above it and row
    // 100 below.
    const int x = editor->MarkerX(0.25f, 10);
    EXPECT_EQ(with.getPixelAt(x, 40), without.getPixelAt(x, 40)) << "nothing above the curve";
    EXPECT_NE(with.getPixelAt(x, 100), without.getPixelAt(x, 100));
    EXPECT_NEAR(with.getPixelAt(x, 100).getFloatAlpha(), 0.95f, 0.02f);
}

TEST_F(VelocityCurveEditors, OneChildDrawsNoMarker)
{
    auto editor = Make();
    AddPins(*editor, {{0.5f, 0.5f}});
    Hit(0, 0.5f);
    editor->timerCallback();
    juce::Image image(juce::Image::ARGB, 210, 110, true);
    juce::Graphics g(image);
    editor->DrawComponent(g);
    // A single pin forms no segment for a marker to stand on. Row 108 is far below the pin's
    // centre at y = 55.
    EXPECT_EQ(image.getPixelAt(editor->MarkerX(0.5f, 10), 108).getAlpha(), 0);
}

TEST_F(VelocityCurveEditors, PointListsShowTheFirstPinsAndTheLast)
{
    auto editor = Make();
    auto pins = AddPins(*editor, {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}, {0.4f, 0.4f}, {0.5f, 0.5f}});
    editor->SetCurvePoints({{0.0f, 0.25f}, {1.5f, 0.75f}});
    EXPECT_TRUE(pins[0]->isVisible());
    EXPECT_TRUE(pins[4]->isVisible());
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_FALSE(pins[static_cast<size_t>(i)]->isVisible()) << i;
        EXPECT_FLOAT_EQ(pins[static_cast<size_t>(i)]->GetX(), 1.0f) << "parked on the last point, clamped";
    }
    // Pins take two ids each from 400, so this is the x parameter of the fifth pin, and the 1.5 is
    // stored as 1.
    EXPECT_FLOAT_EQ(Value(400 + 2 * 4), 1.0f) << "the pin's parameter is written";
    const VelocityCurveEditor::CurvePoints expected{{0.0f, 0.25f}, {1.0f, 0.75f}};
    EXPECT_EQ(editor->GetCurvePoints(), expected);

    // Three points on five pins: pins 1, 2 and 5 show them.
    editor->SetCurvePoints({{0.0f, 0.0f}, {0.4f, 0.6f}, {1.0f, 1.0f}});
    EXPECT_TRUE(pins[1]->isVisible());
    EXPECT_FALSE(pins[2]->isVisible());
    EXPECT_EQ(editor->GetCurvePoints().size(), 3u);

    // An empty list changes nothing.
    editor->SetCurvePoints({});
    EXPECT_EQ(editor->GetCurvePoints().size(), 3u);
}

TEST_F(VelocityCurveEditors, TheTagBindsItsParameters)
{
    std::string params;
    // The order of these elements decides which parameter feeds which marker: V127 comes last and
    // drives marker 127.
    for (int i = 0; i < 128; ++i)
        params += "<multiple_params param=\"V" + std::to_string(i) + "\"/>";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="210" h="110">
        <velocitycurveeditor title="vel" x="0" y="0" w="210" h="110" gap-size="3">)" + params +
                      R"(<xyparameterpin title="a" x="0" y="0" w="10" h="10"><multiple_params param="X0"/><multiple_params param="Y0"/></xyparameterpin>
        </velocitycurveeditor></components></rootnode>)"));
    auto* editor = dynamic_cast<VelocityCurveEditor*>(Find("vel"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetGapSize(), 3);
    Hit(127, 0.5f);
    EXPECT_EQ(editor->GetHitCounter(127), 20);
}
} // namespace
