/*
 * Checks how a curve drawn through draggable pins limits those pins, shapes its line and fill, and
 * reads its options from XML. Tests on the fixture make an editor of 210 by 110 pixels, add pins
 * at values from 0 to 1, move them by drag or by value, and read back pixel limits or path points.
 * The expected pixels rest on pins of 10 pixels, which leave 200 by 100 pixels of travel: the
 * value (0.2, 0.3) puts a pin at (40, 70) and its centre at (45, 75).
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui_testsupport/XmlFragment.h"
#include "CurveEditorTestFixture.h"
#include "CurveTestTools.h"
#include "editors/BasicCurveEditor.h"

namespace
{
using Brivant::JuceBrivantLib::BasicCurveEditor;
using Brivant::Testing::PathPoints;

class BasicCurveEditors : public Brivant::Testing::CurvePinFixture
{
protected:
    // The size is set before pins are added, so AddPins works on an editor that already has its
    // travel. With the default gap of 0 the line runs from centre to centre.
    std::unique_ptr<BasicCurveEditor> Make(bool seq, bool first, bool last, int gap = 0)
    {
        auto editor = std::make_unique<BasicCurveEditor>("curve", seq, first, last, gap);
        editor->setSize(210, 110);
        return editor;
    }
};

TEST(BasicCurveEditorAttributes, FlagsAreTrueOnlyForTheInteger1)
{
    // Each value is read as a leading integer: a space or plus sign before it and letters after it
    // are ignored, and text without digits gives 0. A flag is set when that integer is exactly 1,
    // so "2" leaves the flags off although it is a valid gap of 2.
    const struct
    {
        const char* value;
        bool flag;
        int gap;
    } cases[] = {{"1", true, 1}, {"0", false, 0}, {"true", false, 0}, {" 1", true, 1},
                 {"+1", true, 1}, {"1x", true, 1}, {"2", false, 2}, {"12abc", false, 12}};
    for (const auto& c : cases)
    {
        const std::string text = std::string("<basiccurveeditor seqxaxisconstraint=\"") + c.value +
                                 "\" firstxaxisfixed=\"" + c.value + "\" gap-size=\"" + c.value + "\"/>";
        Brivant::Testing::XmlFragment xml(text);
        const auto attributes = BasicCurveEditor::ReadCurveAttributes(xml.Root());
        EXPECT_EQ(attributes.seqXAxisConstraint, c.flag) << c.value;
        EXPECT_EQ(attributes.firstXAxisFixed, c.flag) << c.value;
        EXPECT_FALSE(attributes.lastXAxisFixed) << "missing";
        EXPECT_EQ(attributes.gapSize, c.gap) << c.value;
    }
}

TEST_F(BasicCurveEditors, OrderedPinsStopAPixelFromTheirVisibleNeighbours)
{
    auto editor = Make(true, false, false);
    auto pins = AddPins(*editor, {{0.1f, 0.5f}, {0.5f, 0.5f}, {0.9f, 0.5f}});
    ASSERT_EQ(pins[1]->getX(), 100);
    // Both drags aim far past the edges, so the neighbours at 20 and 180 are what stops the pin:
    // 180 - 1 = 179 and 20 + 1 = 21.
    DragPin(*pins[1], 300.0f, 0.0f);
    EXPECT_EQ(pins[1]->getX(), 179);
    DragPin(*pins[1], -300.0f, 0.0f);
    EXPECT_EQ(pins[1]->getX(), 21);

    // A pin moved to x = 0 lifts the limit of the one before it (0 - 1 is outside the editor).
    pins[1]->SetValues(0.0f, 0.5f);
    // The same -1 is reported for a pin without limits, as the wide pin in the fixed-ends test
    // shows.
    EXPECT_EQ(pins[0]->GetMaxX(), -1);
    EXPECT_EQ(pins[2]->GetMinX(), 1);
}

TEST_F(BasicCurveEditors, HiddenPinsFollowThePinLastHandledAndAreLeftOutOfTheLine)
{
    auto editor = Make(true, false, false);
    auto pins = AddPins(*editor, {{0.1f, 0.2f}, {0.5f, 0.5f}, {0.9f, 0.8f}});
    pins[1]->setVisible(false);
    // The hidden middle pin takes over both values of the pin just moved, so the last pin's lower
    // limit comes from the visible first pin: 40 + 1 = 41.
    pins[0]->SetValues(0.2f, 0.3f);
    EXPECT_FLOAT_EQ(pins[1]->GetX(), 0.2f);
    EXPECT_FLOAT_EQ(pins[1]->GetY(), 0.3f);
    EXPECT_EQ(pins[2]->GetMinX(), pins[0]->getX() + 1);
    const auto points = PathPoints(editor->GetCurvePath());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], juce::Point<float>(45.0f, 75.0f));
    EXPECT_EQ(points[1], juce::Point<float>(185.0f, 25.0f));
    // The fill runs from the bottom left through the centres to the bottom right.
    const juce::Rectangle<float> fill = editor->GetFillPath().getBounds();
    // The top is the higher centre at y = 25 and the bottom is the editor's edge at 110, hence the
    // height of 85; the width is the full 210, not the span between the pins.
    EXPECT_EQ(fill, juce::Rectangle<float>(0.0f, 25.0f, 210.0f, 85.0f));
}

TEST_F(BasicCurveEditors, FixedEndsAreHeldAtTheEdges)
{
    auto editor = Make(false, true, true);
    auto pins = AddPins(*editor, {{0.3f, 0.5f}, {0.5f, 0.5f}, {0.7f, 0.5f}});
    // Equal lower and upper limits are what holds a fixed pin. The first is held at 0, the last at
    // the editor width less the pin width, 210 - 10 = 200, whatever x they were given.
    EXPECT_EQ(pins[0]->GetMinX(), 0);
    EXPECT_EQ(pins[0]->GetMaxX(), 0);
    EXPECT_EQ(pins[2]->GetMinX(), 200);
    EXPECT_EQ(pins[2]->GetMaxX(), 200);
    DragPin(*pins[0], 50.0f, 0.0f);
    EXPECT_EQ(pins[0]->getX(), 0);

    // A pin wider than the editor is not limited at all.
    auto wide = Make(false, true, false);
    auto widePins = AddPins(*wide, {{0.5f, 0.5f}}, 300);
    EXPECT_EQ(widePins[0]->GetMinX(), -1);
    EXPECT_EQ(widePins[0]->GetMaxX(), -1);
}

TEST_F(BasicCurveEditors, TheGapAroundPinsScalesWithTheHeight)
{
    auto editor = Make(false, false, false, 6);
    auto pins = AddPins(*editor, {{0.1f, 0.5f}, {0.6f, 0.5f}});
    // The centres lie at x = 25 and 125, and the gap of 6 shortens the line at both ends, to 31
    // and 119.
    auto points = PathPoints(editor->GetCurvePath());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], juce::Point<float>(25.0f + 6.0f, 55.0f));
    EXPECT_EQ(points[1], juce::Point<float>(125.0f - 6.0f, 55.0f));

    editor->setSize(210, 165); // loaded at 110: scale 1.5
    // The width is unchanged, so the centres stay 100 pixels apart while the gap grows to 6 * 1.5
    // = 9 at each end, 18 in all. The path is read after a parameter notification that follows the
    // resize.
    pins[0]->OnParameterChanged(pins[0]->GetXParamId());
    points = PathPoints(editor->GetCurvePath());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[1].x - points[0].x, 100.0f - 18.0f);
}

TEST_F(BasicCurveEditors, PressesAndMovesMarkTheCurveModified)
{
    auto editor = Make(false, false, false);
    auto pins = AddPins(*editor, {{0.1f, 0.5f}, {0.6f, 0.5f}});
    Brivant::Testing::RecordingListener listener("watch");
    editor->AddListener(&listener);
    // Clearing the mark before each action ties the following check to that action alone.
    editor->SetModified(false);
    editor->mouseDown(Brivant::Testing::MakeMouseEvent(editor.get()));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(listener.mJournal.empty()) << "the press is not reported";
    editor->SetModified(false);
    pins[1]->SetValues(0.7f, 0.5f);
    EXPECT_TRUE(editor->IsModified());
    // The listener is a local declared after the editor and is destroyed first, so it has to be
    // taken off before the scope ends.
    editor->RemoveListener(&listener);
}

TEST_F(BasicCurveEditors, TheDefaultForegroundLeavesTheLineAndFillInvisible)
{
    auto editor = Make(false, false, false);
    AddPins(*editor, {{0.1f, 0.2f}, {0.6f, 0.9f}});
    const auto render = [&editor] {
        juce::Image image(juce::Image::ARGB, 210, 110, true);
        juce::Graphics g(image);
        editor->DrawComponent(g);
        return image;
    };
    // Only the faint glow strokes remain: the line itself and the fill below it are transparent.
    juce::Image image = render();
    // The centres are (25, 85) and (125, 15), so (75, 50) is the middle of the line. At x = 100
    // the line is at y = 32.5, which puts (100, 105) well inside the fill and away from the
    // strokes.
    EXPECT_LT(image.getPixelAt(75, 50).getAlpha(), 64);
    EXPECT_EQ(image.getPixelAt(100, 105).getAlpha(), 0);
    editor->mForegroundColour = juce::Colours::white;
    image = render();
    EXPECT_GT(image.getPixelAt(75, 50).getAlpha(), 200);
    EXPECT_GT(image.getPixelAt(100, 105).getAlpha(), 0);
}

TEST_F(BasicCurveEditors, TheTagBuildsAnEditorWithItsPins)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="210" h="110">
        <basiccurveeditor title="curve" x="0" y="0" w="210" h="110" seqxaxisconstraint="1" lastxaxisfixed="1">
          <xyparameterpin title="a" x="0" y="0" w="10" h="10"><multiple_params param="X0"/><multiple_params param="Y0"/></xyparameterpin>
          <xyparameterpin title="b" x="0" y="0" w="10" h="10"><multiple_params param="X1"/><multiple_params param="Y1"/></xyparameterpin>
        </basiccurveeditor></components></rootnode>)"));
    auto* editor = dynamic_cast<BasicCurveEditor*>(Find("curve"));
    ASSERT_NE(editor, nullptr);
    auto* last = dynamic_cast<Pin*>(editor->GetChildSmartComponent(1));
    ASSERT_NE(last, nullptr);
    // Pin b is described at x = 0, yet its limit is 210 - 10 = 200 because the tag fixes the last
    // pin at the right edge.
    EXPECT_EQ(last->GetMinX(), 200);
}
} // namespace
