/*
 * Tests a multi-point curve editor and the undo history behind it. Mouse strokes with a selected
 * tool fill a work buffer or write the curve parameter, and the tests read the result back from
 * the parameter, the buffer, the paths or a rendered image. Changes are committed to the history,
 * which undo and redo replay into the parameter through named slots. The fixture's curve has 48
 * points at 0.25 and one recorded state, on which the expected history sizes are based.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "CurveTestTools.h"
#include "editors/CurveEditHistory.h"
#include "editors/CurveEditor.h"

namespace
{
using Brivant::JuceBrivantLib::CurveEditHistory;
using Brivant::JuceBrivantLib::CurveEditor;
using Brivant::Testing::FloatData;
using Brivant::Testing::SetFloatData;

// This is the id of the curve parameter; CurveEditor::kCurve, used with the same name below, is a
// drawing tool. Keep the qualifier when choosing a tool.
constexpr uint32_t kCurve = 20;

TEST(CurveEditHistories, CommitsUndoAndRedo)
{
    CurveEditHistory history;
    CurveEditHistory::Snapshot shown;
    const CurveEditHistory::Snapshot initial{0.0f}, a{1.0f}, b{2.0f};

    // Redo on an empty history reports false. Undo needs two entries, because the newest entry is
    // the state on show and the one before it is the state to return to.
    EXPECT_FALSE(history.Redo(shown));
    EXPECT_TRUE(history.Commit(initial));
    EXPECT_FALSE(history.Undo(shown)) << "one entry is not enough to step back";
    EXPECT_FALSE(history.Commit(initial)) << "an unchanged curve is not recorded";
    EXPECT_EQ(history.GetUndoHistory().size(), 1u);
    EXPECT_EQ(history.GetRedoHistory().size(), 1u);

    // A commit leaves just the newest state in the redo list: after a and b the undo list is
    // [initial, a, b] and the redo list is [b].
    history.Commit(a);
    history.Commit(b);
    EXPECT_EQ(history.GetUndoHistory().size(), 3u);
    ASSERT_EQ(history.GetRedoHistory().size(), 1u);
    EXPECT_EQ(history.GetRedoHistory().back(), b);

    // Undo drops b from the undo list and shows the new last entry, a. The redo that follows puts
    // b back at its end, so the lists return to three entries and one.
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown, a);
    EXPECT_EQ(history.GetUndoHistory().size(), 2u);
    EXPECT_EQ(history.GetRedoHistory().size(), 2u); // [b, b]
    ASSERT_TRUE(history.Redo(shown));
    EXPECT_EQ(shown, b);
    EXPECT_EQ(history.GetUndoHistory().size(), 3u);
    EXPECT_EQ(history.GetRedoHistory().size(), 1u);

    // With two entries an undo restores the first and leaves one.
    CurveEditHistory two;
    two.Commit(initial);
    two.Commit(a);
    ASSERT_TRUE(two.Undo(shown));
    EXPECT_EQ(shown, initial);
    EXPECT_EQ(two.GetUndoHistory().size(), 1u);
    EXPECT_FALSE(two.Undo(shown));

    // NaN never compares equal: committing it again adds an entry.
    CurveEditHistory nan;
    // Commit rejects a repeat by comparing it with the recorded state, and NaN differs from
    // itself, so a curve holding one is recorded again although nothing changed.
    const CurveEditHistory::Snapshot withNan{std::numeric_limits<float>::quiet_NaN()};
    nan.Commit(withNan);
    EXPECT_TRUE(nan.Commit(withNan));
    EXPECT_EQ(nan.GetUndoHistory().size(), 2u);
}

/** A 480 x 100 editor over a 48-point curve (halfSpan 23.5). */
class CurveEditors : public Brivant::Testing::BuilderFixture
{
protected:
    // The parameter and its 48 values are set up before the editor that is built on it. The size
    // and the loading step then precede the notification, which gives the history the one entry
    // that the tests count from.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(kCurve, "CurveParam");
        SetFloatData(kCurve, std::vector<float>(48, 0.25f), false);
        mEditor = std::make_unique<CurveEditor>("editor", std::vector<unsigned>{kCurve}, std::vector<std::string>{"Curve"},
                                                CurveEditor::SCurveEditorAttribute{}, &mGenerator);
        mEditor->setSize(480, 100);
        mEditor->UpdateAfterChildrenLoading();
        mEditor->OnParameterChanged(kCurve); // the first notification records the initial curve
    }
    void TearDown() override
    {
        // The editor holds a pointer to the fixture's generator, so it is destroyed before the
        // base class takes its environment down.
        mEditor.reset();
        BuilderFixture::TearDown();
    }

    /** The pixel column of point index. */
    static float Px(int index) { return std::round(240.0f * static_cast<float>(index) / 23.5f); }
    /** The pixel row of a height. */
    static float Py(float height) { return 50.0f * (1.0f - height); }

    // Plays a full press, drag and release. Drag events take the press position and an offset from
    // it, so each absolute step is turned into a difference from the start, not from the previous
    // step. Without steps the release happens at the press position.
    void Stroke(int tool, juce::Point<float> from, const std::vector<juce::Point<float>>& steps)
    {
        mEditor->SetTool(tool);
        mEditor->mouseDown(Brivant::Testing::MakeMouseEvent(mEditor.get(), from.x, from.y));
        for (const auto& step : steps)
            mEditor->mouseDrag(Brivant::Testing::MakeDragEvent(mEditor.get(), from.x, from.y, step.x - from.x, step.y - from.y));
        const juce::Point<float> last = steps.empty() ? from : steps.back();
        mEditor->mouseUp(Brivant::Testing::MakeMouseEvent(mEditor.get(), last.x, last.y));
    }

    void CallIntSlot(const std::string& name, int value)
    {
        Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
        // The slot has to hold exactly std::function<void(int)>: the cast below matches the stored
        // type and throws for another signature.
        ASSERT_TRUE(mEditor->GetSlot(name, info));
        boost::any_cast<std::function<void(int)>>(info.value)(value);
    }
    void CallVoidSlot(const std::string& name)
    {
        Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
        ASSERT_TRUE(mEditor->GetSlot(name, info));
        boost::any_cast<std::function<void()>>(info.value)();
    }

    std::unique_ptr<CurveEditor> mEditor;
};

TEST_F(CurveEditors, TheLineToolWritesAfterTheStartPointInEitherDirection)
{
    // Both strokes describe the same line over 47 intervals, from -0.5 at index 0 to 0.5 at index
    // 47. The lowest index keeps its 0.25 in both directions, so it is the left end that is
    // skipped, not the point pressed.
    const struct
    {
        const char* name;
        juce::Point<float> press;
        juce::Point<float> drag;
    } cases[] = {
        {"left to right", {0.0f, Py(-0.5f)}, {480.0f, Py(0.5f)}},
        {"right to left", {480.0f, Py(0.5f)}, {0.0f, Py(-0.5f)}},
    };
    for (const auto& c : cases)
    {
        SetFloatData(kCurve, std::vector<float>(48, 0.25f), false);
        Stroke(CurveEditor::kLine, c.press, {c.drag});
        const std::vector<float> curve = FloatData(kCurve);
        EXPECT_FLOAT_EQ(curve[0], 0.25f) << c.name;
        for (int i = 1; i < 48; ++i)
            EXPECT_NEAR(curve[static_cast<size_t>(i)], -0.5f + static_cast<float>(i) / 47.0f, 1e-5f) << c.name << " " << i;
    }
}

TEST_F(CurveEditors, RangeToolsShapeTheirSection)
{
    SetFloatData(kCurve, std::vector<float>(48, 0.0f), false);
    // The section from 10 to 20 holds one full period with the drag height 0.5 as amplitude. Index
    // 12 is a fifth of the way, 0.5 * sin(0.4 * pi) = 0.476, and indices 15 and 20 fall on zero
    // crossings.
    Stroke(CurveEditor::kSine, {Px(10), Py(0.0f)}, {{Px(20), Py(0.5f)}});
    std::vector<float> curve = FloatData(kCurve);
    EXPECT_FLOAT_EQ(curve[10], 0.0f);
    EXPECT_NEAR(curve[12], 0.5f * std::sin(2.0f * 3.14159265f * 0.2f), 1e-5f);
    EXPECT_NEAR(curve[15], 0.0f, 1e-5f);
    EXPECT_NEAR(curve[20], 0.0f, 1e-5f);

    SetFloatData(kCurve, std::vector<float>(48, 0.0f), false);
    // Ten points are split into a low half, 0 to 4, and a high half, 5 to 9. The buffer holds -0.5
    // at index 0 too, but that value does not reach the curve.
    Stroke(CurveEditor::kSquare, {Px(0), Py(0.0f)}, {{Px(9), Py(0.5f)}});
    curve = FloatData(kCurve);
    EXPECT_FLOAT_EQ(mEditor->GetWorkBuffer()[0], -0.5f);
    EXPECT_FLOAT_EQ(curve[0], 0.0f); // the start index is not copied
    for (int i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(curve[static_cast<size_t>(i)], -0.5f) << i;
    for (int i = 5; i <= 9; ++i)
        EXPECT_FLOAT_EQ(curve[static_cast<size_t>(i)], 0.5f) << i;
    EXPECT_FLOAT_EQ(curve[10], 0.0f);

    SetFloatData(kCurve, std::vector<float>(48, 0.0f), false);
    Stroke(CurveEditor::kCurve, {Px(10), Py(0.0f)}, {{Px(20), Py(0.8f)}});
    curve = FloatData(kCurve);
    EXPECT_NEAR(curve[20], 0.8f, 1e-5f);
    // Halfway along, the exponential rise has passed the linear middle of 0.4: 0.8 * 0.3935 /
    // 0.6321 = 0.498.
    EXPECT_NEAR(curve[15], 0.8f * (1.0f - std::exp(-0.5f)) / (1.0f - std::exp(-1.0f)), 1e-5f);
    // Finishing a stroke with the curve tool moves the editor on to the curvature state by itself,
    // so the tool differs from the one Stroke selected.
    EXPECT_EQ(mEditor->GetTool(), CurveEditor::kCurvature);
    CallIntSlot(CurveEditor::kSetActiveSlot, 3);
    EXPECT_EQ(mEditor->GetTool(), CurveEditor::kSine);

    // A press with the curvature state goes back to the curve tool.
    mEditor->SetTool(CurveEditor::kCurvature);
    mEditor->mouseDown(Brivant::Testing::MakeMouseEvent(mEditor.get(), 10.0f, 10.0f));
    EXPECT_EQ(mEditor->GetTool(), CurveEditor::kCurve);
}

TEST_F(CurveEditors, TheRandomToolStartsFromAZeroState)
{
    mEditor->SetTool(CurveEditor::kRandom);
    mEditor->mouseDown(Brivant::Testing::MakeMouseEvent(mEditor.get(), Px(5), Py(0.5f)));
    // The expected numbers belong to exactly one drag event on a new editor. The offset is zero,
    // so just the pressed point is involved, and without a release the result is read from the
    // buffer.
    mEditor->mouseDrag(Brivant::Testing::MakeDragEvent(mEditor.get(), Px(5), Py(0.5f), 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(mEditor->GetWorkBuffer()[5], 0.25f);
    EXPECT_EQ(mEditor->GetNoiseState(), 907633515);
}

TEST_F(CurveEditors, EraserStepsAreRecordedOneByOneAndFreehandAtTheRelease)
{
    ASSERT_EQ(mEditor->GetHistory().GetUndoHistory().size(), 1u);
    // The second step stays in column 12, where the points are already erased, so it records
    // nothing. The steps to 12 and 14 each add an entry to the initial one, which makes three.
    // Unlike the range tools, the eraser also writes its start index.
    Stroke(CurveEditor::kEraser, {Px(10), Py(0.0f)}, {{Px(12), Py(0.0f)}, {Px(12), Py(0.2f)}, {Px(14), Py(0.0f)}});
    std::vector<float> curve = FloatData(kCurve);
    EXPECT_FLOAT_EQ(curve[9], 0.25f);
    EXPECT_FLOAT_EQ(curve[10], 0.0f);
    EXPECT_FLOAT_EQ(curve[14], 0.0f);
    EXPECT_FLOAT_EQ(curve[15], 0.25f);
    EXPECT_EQ(mEditor->GetHistory().GetUndoHistory().size(), 3u); // two steps changed the curve

    // Three steps add one entry, from three to four. Index 33 lies midway between the steps at 32
    // and 34, so it is interpolated between 0.5 and 1.0.
    Stroke(CurveEditor::kFreehand, {Px(30), Py(0.0f)}, {{Px(32), Py(0.5f)}, {Px(34), Py(1.0f)}, {Px(36), Py(1.0f)}});
    curve = FloatData(kCurve);
    EXPECT_NEAR(curve[33], 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(curve[36], 1.0f);
    EXPECT_EQ(mEditor->GetHistory().GetUndoHistory().size(), 4u);
}

TEST_F(CurveEditors, UndoAndRedoRestoreTheCurveThroughTheSlots)
{
    Stroke(CurveEditor::kEraser, {Px(0), Py(0.0f)}, {{Px(10), Py(0.0f)}});
    const std::vector<float> erased = FloatData(kCurve);
    // The history holds the initial and the erased curve here, so one undo is possible and leaves
    // a single entry.
    CallVoidSlot(CurveEditor::kUndoSlot);
    EXPECT_EQ(FloatData(kCurve), std::vector<float>(48, 0.25f));
    EXPECT_EQ(mEditor->GetHistory().GetUndoHistory().size(), 1u) << "the replayed state is not recorded again";
    CallVoidSlot(CurveEditor::kRedoSlot);
    EXPECT_EQ(FloatData(kCurve), erased);
    CallVoidSlot(CurveEditor::kUndoSlot);
    CallVoidSlot(CurveEditor::kUndoSlot); // one entry left: nothing
    EXPECT_EQ(FloatData(kCurve), std::vector<float>(48, 0.25f));
}

TEST_F(CurveEditors, TheEditSectionIsDrawnFromTheBufferWhileDragging)
{
    SetFloatData(kCurve, std::vector<float>(48, 0.0f), false);
    mEditor->SetTool(CurveEditor::kSquare);
    // The release is left out on purpose: it would copy the buffer into the curve and end the
    // state under test.
    mEditor->mouseDown(Brivant::Testing::MakeMouseEvent(mEditor.get(), Px(10), Py(0.0f)));
    mEditor->mouseDrag(Brivant::Testing::MakeDragEvent(mEditor.get(), Px(10), Py(0.0f), Px(20) - Px(10), -25.0f));
    const auto edit = Brivant::Testing::PathPoints(mEditor->GetEditPath());
    // Indices 10 to 20 inclusive make 11 points. They are drawn 480 / 48 = 10 pixels apart, so
    // index 10 is at x = 100, while the mouse column Px(10) is 102.
    ASSERT_EQ(edit.size(), 11u);
    EXPECT_FLOAT_EQ(edit.front().x, 100.0f);
    EXPECT_FLOAT_EQ(edit[1].y, 75.0f); // -0.5 below the middle
    EXPECT_FLOAT_EQ(edit.back().y, 25.0f);
    // The unedited curve is drawn as two separate pieces, one on each side of the edited section.
    EXPECT_EQ(Brivant::Testing::SubPathCount(mEditor->GetCurvePath()), 2);
    EXPECT_EQ(FloatData(kCurve)[15], 0.0f) << "the curve changes at the release only";
}

TEST_F(CurveEditors, ADisabledEditorPaintsOnlyAFaintCurve)
{
    SetFloatData(kCurve, std::vector<float>(48, 0.0f), true);
    const auto render = [this] {
        juce::Image image(juce::Image::ARGB, 480, 100, true);
        juce::Graphics g(image);
        mEditor->DrawComponent(g);
        return image;
    };
    juce::Image enabled = render();
    // The curve of zeros lies at y = 50, so row 35 can be reached by the glow alone; the same
    // pixel then shows that a disabled editor has none.
    EXPECT_GT(enabled.getPixelAt(240, 35).getAlpha(), 0) << "the glow reaches 15 px from the line";
    mEditor->setEnabled(false);
    juce::Image disabled = render();
    EXPECT_EQ(disabled.getPixelAt(240, 35).getAlpha(), 0);
    EXPECT_GT(disabled.getPixelAt(240, 50).getAlpha(), 0);
    EXPECT_LT(disabled.getPixelAt(240, 50).getFloatAlpha(), 0.1f);
}

TEST_F(CurveEditors, DescriptionAttributes)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    Brivant::Testing::XmlFragment xml(R"(<curve-editor color="ff102030" glow-size="0.5" alpha-value="2"/>)");
    const auto attributes = CurveEditor::GetCurveEditorAttribute(xml.Root(), context);
    EXPECT_EQ(attributes.colour, juce::Colour(0xff102030u));
    EXPECT_EQ(attributes.colourText, "ff102030");
    EXPECT_FLOAT_EQ(attributes.glowSize, 0.5f);
    // An alpha of 2 is kept as read; the attribute reader does not limit it to 1.
    EXPECT_FLOAT_EQ(attributes.alphaValue, 2.0f);

    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="480" h="100">
        <curve-editor title="drawn" x="0" y="0" w="480" h="100"><multiple_params param="CurveParam" title="Curve"/></curve-editor>
        </components></rootnode>)"));
    auto* built = dynamic_cast<CurveEditor*>(Find("drawn"));
    ASSERT_NE(built, nullptr);
    // The 48 points come from the data SetUp gave CurveParam, as the tag states no count. The tag
    // has no glow-size either, so 1.0 is the default.
    EXPECT_EQ(built->GetPointCount(), 48);
    EXPECT_FLOAT_EQ(built->GetGlowSize(), 1.0f);
}
} // namespace
