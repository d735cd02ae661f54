/*
 * Checks a curve editor over 128 notes, whose points and bends are stored as one preset block and
 * whose sampled curve is stored as a table of 128 floats. Each test makes its own editor with
 * Make, moves handles or sends mouse events, and reads the result back from the Descriptors
 * instance through StoredPreset and StoredTable. Store goes the other way and reports a preset
 * block to the editors that are alive at that moment. Positions passed to the editor are mostly
 * top-left corners of handles, so a 60-pixel handle at y = -30 has its centre on the top edge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "editors/NoteCurveEditor.h"

namespace
{
using Brivant::JuceBrivantLib::NoteCurveEditor;
using Brivant::JuceBrivantLib::NoteCurvePreset;
using Brivant::Testing::ThrownMessage;

constexpr uint32_t kNoteId = 1000; // notes 1000 .. 1127
constexpr uint32_t kPresetId = 2000;
constexpr uint32_t kCurveId = 2001;
// The greatest bend, about 9.19. It puts the middle of a segment 1 % of the way from its left
// level to its right one, since 2 ln(0.99 / 0.01) = 2 ln 99.
const float kMaxBend = 2.0f * std::log(99.0f);

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

// Editors made in one test share the same parameter ids, so a block stored once reaches all of
// them.
class NoteCurveEditors : public Brivant::Testing::BuilderFixture
{
protected:
    // The editor takes its parameters by position: the 128 notes in ascending order, then the
    // preset, then the table. Another order would give ids the wrong role.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t n = 0; n < 128; ++n)
        {
            Register(kNoteId + n, "NOTE_" + std::to_string(n), 0.0f);
            mIds.push_back(kNoteId + n);
        }
        Register(kPresetId, "NOTE_CURVE_PRESET", 0.0f);
        Register(kCurveId, "NOTE_CURVE_TABLE", 0.0f);
        mIds.push_back(kPresetId);
        mIds.push_back(kCurveId);
    }

    /** A loaded 508 x 200 editor: note n lies at x = 4 n, the point handles are 60 pixels. */
    std::unique_ptr<NoteCurveEditor> Make()
    {
        // The first colour is the one the curve is drawn in, as the drawing test checks. The size
        // is set before the loading step, so the handles have an area to be placed in.
        auto editor = std::make_unique<NoteCurveEditor>("curve", &mGenerator, mIds, juce::Colour(0xff20c0ffu),
                                                        juce::Colour(0xff808080u));
        editor->setSize(508, 200);
        editor->UpdateAfterChildrenLoading();
        return editor;
    }

    // Copies the stored bytes into a preset. If the block is missing or has another size, the
    // expectation fails and a default preset comes back, so no foreign bytes are read.
    static NoteCurvePreset StoredPreset()
    {
        const auto& descriptor = Descriptors::getInstance()->GetParameterDescriptor(kPresetId);
        NoteCurvePreset preset;
        EXPECT_EQ(descriptor.mDataSize, sizeof(NoteCurvePreset));
        if (descriptor.mData != nullptr && descriptor.mDataSize == sizeof(NoteCurvePreset))
            std::memcpy(&preset, descriptor.mData, sizeof preset);
        return preset;
    }
    // Gives an empty vector when no table of 512 bytes (128 floats of 4 bytes) is stored. Callers
    // check the size before they index it.
    static std::vector<float> StoredTable()
    {
        const auto& descriptor = Descriptors::getInstance()->GetParameterDescriptor(kCurveId);
        if (descriptor.mData == nullptr || descriptor.mDataSize != 512)
            return {};
        std::vector<float> table(128);
        std::memcpy(table.data(), descriptor.mData, 512);
        return table;
    }
    // Takes a raw pointer and a size so that tests can also report blocks that are too short or
    // absent.
    static void Store(const void* data, uint32_t size)
    {
        Descriptors::getInstance()->SetParameterData(kPresetId, {data, size}, true);
    }
    // x and y are relative to c, and dx and dy are the distance dragged since the press. A plain
    // press leaves both at 0.
    static juce::MouseEvent Event(juce::Component* c, int x, int y, juce::ModifierKeys mods, int dx = 0, int dy = 0)
    {
        return Brivant::Testing::MakeDragEvent(c, static_cast<float>(x), static_cast<float>(y), static_cast<float>(dx),
                                               static_cast<float>(dy), mods);
    }

    std::vector<uint32_t> mIds;
};

TEST_F(NoteCurveEditors, AFreshEditorIsFlatAtTheMiddleAndWritesNothing)
{
    auto editor = Make();
    ASSERT_EQ(editor->GetPointCount(), 2);
    ASSERT_EQ(editor->GetSegmentCount(), 1);
    // The handle is centred on its point: (0, 100) minus 30 gives (-30, 70). On the right, 508 -
    // 30 = 478. Half of each end handle therefore lies outside the editor.
    EXPECT_EQ(editor->GetPoint(0).getBounds(), juce::Rectangle<int>(-30, 70, 60, 60));
    EXPECT_EQ(editor->GetPoint(1).getBounds(), juce::Rectangle<int>(478, 70, 60, 60));
    // The segment handle sits halfway between its points: 254 - 10 = 244, and 100 - 15 = 85, as
    // half of 31 is cut to 15.
    EXPECT_EQ(editor->GetSegment(0).getBounds(), juce::Rectangle<int>(244, 85, 20, 31));
    EXPECT_EQ(editor->GetPoint(1).getName(), "Note Curve Editor Point 1");
    EXPECT_EQ(editor->GetSegment(0).getName(), "Note Curve Editor Segment 0");
    for (float v : editor->ComputeCurveTable())
        ASSERT_FLOAT_EQ(v, 0.5f);
    // Opening an editor must leave the parameters alone. Both blocks stay absent until the user
    // changes something.
    EXPECT_EQ(Descriptors::getInstance()->GetParameterDescriptor(kPresetId).mData, nullptr);
    EXPECT_EQ(Descriptors::getInstance()->GetParameterDescriptor(kCurveId).mData, nullptr);
}

TEST_F(NoteCurveEditors, TheCurveTableSamplesTheSegmentsAtEveryNote)
{
    auto editor = Make();
    editor->MovePoint(0, 0, 170);  // pinned at x -30, centre at the bottom
    editor->MovePoint(1, 0, -30);  // pinned at the right edge, centre at the top
    const std::vector<float> straight = StoredTable();
    ASSERT_EQ(straight.size(), 128u);
    // The table counts upwards from the bottom edge, so a line from the bottom left to the top
    // right gives n / 127 at note n.
    for (int n = 0; n < 128; ++n)
        ASSERT_NEAR(straight[static_cast<size_t>(n)], static_cast<float>(n) / 127.0f, 1e-5f) << n;

    // The bend formula and its middle.
    EXPECT_FLOAT_EQ(NoteCurveEditor::CurveY(5.0f, 0.0f, 0.0f, 10.0f, 1.0f, 0.0f), 0.5f);
    // At the middle of a segment from 0 to 1 the curve is 1 / (1 + exp(bend / 2)). A bend of 3
    // gives about 0.18, so a positive bend keeps the curve near its left level. BendFromMiddle is
    // the inverse.
    EXPECT_NEAR(NoteCurveEditor::CurveY(5.0f, 0.0f, 0.0f, 10.0f, 1.0f, 3.0f), 1.0f / (1.0f + std::exp(1.5f)), 1e-6f);
    EXPECT_NEAR(NoteCurveEditor::BendFromMiddle(1.0f / (1.0f + std::exp(1.5f)), 0.0f, 1.0f), 3.0f, 1e-4f);
}

TEST_F(NoteCurveEditors, SegmentHandlesBendBetweenTheLevelsOfTheirPoints)
{
    auto editor = Make();
    NoteCurveEditor::BendableSegment& segment = editor->GetSegment(0);
    // Flat: nothing moves and nothing is stored.
    segment.mouseDown(Event(&segment, 5, 5, kLeft));
    segment.mouseDrag(Event(&segment, 5, 5, kLeft, 0, -40));
    EXPECT_FLOAT_EQ(segment.mBend, 0.0f);
    EXPECT_EQ(Descriptors::getInstance()->GetParameterDescriptor(kPresetId).mData, nullptr);

    editor->MovePoint(0, 0, -30); // centre 0
    editor->MovePoint(1, 0, 170); // centre 200
    segment.mouseDown(Event(&segment, 5, 5, kLeft));
    // The drag goes far past the top and is clamped to the left point's level. The handle is drawn
    // at that level, while the bend stops at kMaxBend and does not become infinite.
    segment.mouseDrag(Event(&segment, 5, 5, kLeft, 0, -500));
    EXPECT_NEAR(segment.mBend, kMaxBend, 1e-4f) << "at the left point's level";
    EXPECT_EQ(segment.getY() + editor->GetSegmentHeight() / 2, 0);
    EXPECT_NEAR(StoredPreset().bend[0], kMaxBend, 1e-4f);

    // A new press is needed because drag distances count from the last one.
    segment.mouseDown(Event(&segment, 5, 5, kLeft));
    segment.mouseDrag(Event(&segment, 5, 5, kLeft, 0, 500));
    EXPECT_NEAR(segment.mBend, -kMaxBend, 1e-4f) << "at the right point's level";

    // A right-button drag does nothing.
    const int y = segment.getY();
    // The left press above does not matter: the buttons of the drag event itself decide.
    segment.mouseDrag(Event(&segment, 5, 5, kRight, 0, -100));
    EXPECT_EQ(segment.getY(), y);
}

TEST_F(NoteCurveEditors, ClicksAddPointsThatSplitTheSegmentUnderThem)
{
    auto editor = Make();
    // The right end is raised first, because a segment between equal levels would keep a bend of 0
    // and the checks below would prove nothing.
    editor->MovePoint(1, 0, -30);
    editor->DragSegment(0, 10);
    const float bend = editor->GetSegment(0).mBend;
    ASSERT_NE(bend, 0.0f);

    editor->mouseDown(Event(editor.get(), 254, 150, kLeft));
    ASSERT_EQ(editor->GetPointCount(), 3);
    // The new handle is centred on the click: 254 - 30 = 224 and 150 - 30 = 120.
    EXPECT_EQ(editor->GetPoint(1).getPosition(), juce::Point<int>(224, 120));
    // The part left of the new point keeps the old bend, and the part to its right starts
    // straight.
    EXPECT_FLOAT_EQ(editor->GetSegment(0).mBend, bend);
    EXPECT_FLOAT_EQ(editor->GetSegment(1).mBend, 0.0f);
    const NoteCurvePreset preset = StoredPreset();
    EXPECT_EQ(preset.count, 3u);
    // 254 / 508 = 0.5. The preset measures y from the top, 150 / 200 = 0.75, whereas the table
    // counts from the bottom.
    EXPECT_FLOAT_EQ(preset.x[1], 0.5f);
    EXPECT_FLOAT_EQ(preset.y[1], 0.75f);
    EXPECT_FLOAT_EQ(preset.bend[0], bend);
    EXPECT_FLOAT_EQ(preset.bend[1], 0.0f);
    EXPECT_EQ(StoredTable().size(), 128u);

    // A right click on the free area adds nothing.
    editor->mouseDown(Event(editor.get(), 100, 100, kRight));
    EXPECT_EQ(editor->GetPointCount(), 3);
}

TEST_F(NoteCurveEditors, EndPointsStayAndInnerPointsMoveBetweenTheirNeighbours)
{
    auto editor = Make();
    editor->mouseDown(Event(editor.get(), 100, 100, kLeft));
    editor->mouseDown(Event(editor.get(), 300, 100, kLeft));
    ASSERT_EQ(editor->GetPointCount(), 4);

    // The first and last point can neither be removed nor moved sideways. The drag by (100, -20)
    // changes only the top edge, from 70 to 50.
    for (int k : {0, 3})
    {
        NoteCurveEditor::DraggablePoint& end = editor->GetPoint(k);
        end.mouseDown(Event(&end, 30, 30, kRight));
        ASSERT_EQ(editor->GetPointCount(), 4);
        end.mouseDown(Event(&end, 30, 30, kLeft));
        end.mouseDrag(Event(&end, 30, 30, kLeft, 100, -20));
        EXPECT_EQ(end.getX(), k == 0 ? -30 : 478) << "never moved sideways";
        EXPECT_EQ(end.getY(), 50);
    }

    NoteCurveEditor::DraggablePoint& inner = editor->GetPoint(1);
    inner.mouseDown(Event(&inner, 30, 30, kLeft));
    // The drag aims far outside. x stops at the neighbour on the right, and y stops at 170, where
    // the centre of the handle is on the bottom edge.
    inner.mouseDrag(Event(&inner, 30, 30, kLeft, 1000, 1000));
    EXPECT_EQ(inner.getPosition(), juce::Point<int>(editor->GetPoint(2).getX(), 170));
    inner.mouseDrag(Event(&inner, 30, 30, kRight, -1000, 0));
    EXPECT_EQ(inner.getX(), editor->GetPoint(2).getX()) << "right-button drags move nothing";

    // A right press removes an inner point. The points after it move down one place, so handles
    // are fetched by index again here and their mIndex has to match the new places.
    editor->GetPoint(1).mouseDown(Event(&editor->GetPoint(1), 30, 30, kRight));
    ASSERT_EQ(editor->GetPointCount(), 3);
    ASSERT_EQ(editor->GetSegmentCount(), 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(editor->GetPoint(k).mIndex, k);
    EXPECT_EQ(StoredPreset().count, 3u);
}

TEST_F(NoteCurveEditors, AtMostThirtyTwoPoints)
{
    auto editor = Make();
    // The clicks lie at x = 10 to 478, all inside the editor. Two points exist already, so the
    // first 30 clicks succeed and the other 10 are ignored. The handles overlap, but the events go
    // directly to the editor.
    for (int i = 0; i < 40; ++i)
        editor->mouseDown(Event(editor.get(), 10 + 12 * i, 100, kLeft));
    EXPECT_EQ(editor->GetPointCount(), 32);
    EXPECT_EQ(editor->GetSegmentCount(), 31);
    // AddPoint reports a full curve with -1, and the preset still counts 32.
    EXPECT_EQ(editor->AddPoint(true, 0.5f, 0.5f, 0.0f), -1);
    EXPECT_EQ(StoredPreset().count, 32u);
}

TEST_F(NoteCurveEditors, StoredCurvesAreReadBackAndCorruptedOnesReplaced)
{
    auto editor = Make();
    // Builds a curve with three points, a moved end and a bent segment, so that a reload has
    // positions as well as a bend to restore.
    editor->mouseDown(Event(editor.get(), 127, 50, kLeft));
    editor->MovePoint(2, 0, 150);
    editor->DragSegment(1, 100);
    const NoteCurvePreset saved = StoredPreset();

    // This second editor receives the block by notification only. The first one is the reference
    // for the positions.
    auto other = Make();
    Store(&saved, sizeof saved); // notifies both editors
    ASSERT_EQ(other->GetPointCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(other->GetPoint(k).getBounds(), editor->GetPoint(k).getBounds()) << k;
    EXPECT_FLOAT_EQ(other->GetSegment(1).mBend, saved.bend[1]);
    EXPECT_EQ(other->GetSegment(1).getPosition(), editor->GetSegment(1).getPosition());

    // A point before the last one at the top left corner is stored as (0, 0), the mark of an empty
    // entry, and still read back: the first point at the top edge, or an inner point dragged onto it.
    const struct
    {
        const char* what;
        int entry;
    } corners[] = {{"first point at the top edge", 0}, {"inner point at the top left corner", 1}};
    for (const auto& corner : corners)
    {
        // Each corner case starts from a fresh copy of the valid preset, so only one entry
        // differs.
        NoteCurvePreset top = saved;
        top.x[corner.entry] = top.y[corner.entry] = 0.0f;
        Store(&top, sizeof top);
        ASSERT_EQ(other->GetPointCount(), 3) << corner.what;
        EXPECT_EQ(other->GetSegmentCount(), 2) << corner.what;
        EXPECT_EQ(other->GetPoint(corner.entry).getBounds().getCentre(), juce::Point<int>(0, 0)) << corner.what;
    }
    // The move is clamped at the top edge. With its x of 0, the first point is then stored as (0,
    // 0) by the editor itself.
    editor->MovePoint(0, 0, -1000);
    ASSERT_EQ(StoredPreset().y[0], 0.0f) << "dragged to the top edge";
    {
        // The inner block matters: this third editor has to be gone before the log messages are
        // counted below, as it would report each bad preset too.
        auto reloaded = Make();
        const NoteCurvePreset stored = StoredPreset();
        Store(&stored, sizeof stored);
        ASSERT_EQ(reloaded->GetPointCount(), 3) << "the first point is not lost on reload";
        EXPECT_EQ(reloaded->GetPoint(0).getY(), editor->GetPoint(0).getY());
    }

    NoteCurvePreset one = saved;
    one.count = 1;
    NoteCurvePreset many = saved;
    many.count = 40;
    // An entry 1 of (0, 0) alone would be valid, as shown above. What makes this preset corrupt is
    // entry 5, which is filled although the count is 3.
    NoteCurvePreset hole = saved;
    hole.x[1] = hole.y[1] = 0.0f;
    hole.x[5] = 0.5f; // an entry beyond the count
    // The last point belongs at the right edge, so a (0, 0) there can only mean that it is
    // missing.
    NoteCurvePreset gap = saved;
    gap.x[2] = gap.y[2] = 0.0f;
    NoteCurvePreset nan = saved;
    // A single value that is not a number is enough for the whole preset to be refused.
    nan.bend[0] = std::nanf("");
    struct Case
    {
        const char* what;
        const void* data;
        uint32_t size;
    } cases[] = {{"count 1", &one, 384},       {"count 40", &many, 384}, {"entry beyond the count", &hole, 384},
                 {"missing last point", &gap, 384}, {"not a number", &nan, 384},  {"short", &saved, 383},
                 {"none", nullptr, 0}};
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the messages of earlier cases out of the count.
        Brivant::Testing::LogCapture log;
        Store(c.data, c.size);
        // Two messages are expected because both living editors, editor and other, read the same
        // block.
        EXPECT_EQ(log.Messages("preset", "error"),
                  std::vector<std::string>(2, "Note curve editor : corrupted preset data"))
            << c.what;
        // A refused preset leaves no part of the previous curve behind: the editor returns to the
        // flat line with two points.
        EXPECT_EQ(other->GetPointCount(), 2) << c.what;
        EXPECT_EQ(other->GetPoint(1).getPosition(), juce::Point<int>(478, 70)) << c.what;
        // The bad block keeps its size, 383 or 0 bytes for example, which shows that the fallback
        // curve was not stored over it.
        EXPECT_EQ(Descriptors::getInstance()->GetParameterDescriptor(kPresetId).mDataSize, c.size)
            << "loading writes nothing back";
    }
}

TEST_F(NoteCurveEditors, PlayedNotesShowAFadingColumn)
{
    auto editor = Make();
    Descriptors::getInstance()->SetParameterValue(kNoteId + 60, 1.0f, true);
    // The fade is a counter that starts at 20 when a note sounds and is lowered by the timer.
    EXPECT_EQ(editor->GetNoteFade(60), 20);
    EXPECT_EQ(editor->GetNoteLineHeight(60), 200);
    EXPECT_TRUE(editor->isTimerRunning());
    Descriptors::getInstance()->SetParameterValue(kNoteId + 61, 0.5f, true);
    EXPECT_EQ(editor->GetNoteFade(61), 20);
    EXPECT_EQ(editor->GetNoteLineHeight(61), 0) << "only a full value gives a solid column";
    // A value of 0 is a released note and starts no fade.
    Descriptors::getInstance()->SetParameterValue(kNoteId + 62, 0.0f, true);
    EXPECT_EQ(editor->GetNoteFade(62), 0);

    const juce::Image lit = Brivant::Testing::Paint(*editor);
    // Note 60 lies at x = 4 x 60 = 240. Row 10 is far from the flat curve at y = 100, so the pixel
    // can only come from the column.
    EXPECT_EQ(lit.getPixelAt(240, 10).getAlpha(), 255) << "solid column at note 60";
    EXPECT_GT(lit.getPixelAt(244, 100).getAlpha(), 0) << "soft edge";
    EXPECT_EQ(lit.getPixelAt(250, 10).getAlpha(), 0);

    // Twenty ticks take the counters of notes 60 and 61 to 0. With nothing left to fade, the
    // editor stops its timer.
    for (int tick = 0; tick < 20; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetNoteFade(60), 0);
    EXPECT_FALSE(editor->isTimerRunning());
}

TEST_F(NoteCurveEditors, HandlesAndTheCurveAreDrawnAndScaleWithTheHeight)
{
    auto editor = Make();
    const juce::Image handle = Brivant::Testing::Paint(editor->GetPoint(0));
    // The disc is centred in the 60-pixel handle and 24 pixels wide, so it covers about 18 to 42.
    // The pixels at 15 and 43 lie just outside.
    EXPECT_GT(handle.getPixelAt(30, 30).getAlpha(), 150) << "the disc";
    EXPECT_GT(handle.getPixelAt(18, 30).getAlpha(), 0) << "the ring starts 18 pixels in";
    EXPECT_EQ(handle.getPixelAt(15, 30).getAlpha(), 0);
    EXPECT_EQ(handle.getPixelAt(43, 30).getAlpha(), 0) << "24 pixels across";
    const juce::Image arrows = Brivant::Testing::Paint(editor->GetSegment(0));
    EXPECT_GT(arrows.getPixelAt(9, 11).getAlpha(), 0);

    const juce::Image picture = Brivant::Testing::Paint(*editor);
    EXPECT_EQ(picture.getPixelAt(300, 100).getARGB(), 0xff20c0ffu) << "the curve at the middle";

    // Handles scale with the height alone: twice the height at the same width gives 120 instead of
    // 60 pixels. The centres stay on the edges, 508 - 60 = 448, and at the middle, 200 - 60 = 140.
    editor->setSize(508, 400);
    EXPECT_EQ(editor->GetPointSize(), 120);
    EXPECT_EQ(editor->GetPoint(0).getBounds(), juce::Rectangle<int>(-60, 140, 120, 120));
    EXPECT_EQ(editor->GetPoint(1).getBounds(), juce::Rectangle<int>(448, 140, 120, 120));
    // The segment handle doubles as well, to 40 x 62, and keeps its centre at (254, 200).
    EXPECT_EQ(editor->GetSegment(0).getBounds(), juce::Rectangle<int>(234, 169, 40, 62));
}

TEST_F(NoteCurveEditors, DescriptionsAndTheirErrors)
{
    // 129 ids are the notes and the preset without the table, one fewer than the constructor
    // requires.
    EXPECT_EQ(ThrownMessage([&] {
                  NoteCurveEditor("e", &mGenerator, std::vector<uint32_t>(mIds.begin(), mIds.begin() + 129),
                                  juce::Colours::red, juce::Colours::red);
              }),
              "Note curve editor - Wrong number of parameters");
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    // Only fg-color is given, so creation fails on the missing bg-color.
    Brivant::Testing::XmlFragment xml(R"(<notecurveeditor fg-color="ff000000"/>)");
    EXPECT_EQ(ThrownMessage([&] { NoteCurveEditor::Create(xml.Root(), "n", context); }),
              "Attribute color empty - should be tested before calling function");

    std::string params;
    // The parameters are listed in the same order as mIds, because the tag passes them on by
    // position.
    for (int n = 0; n < 128; ++n)
        params += "<multiple_params param=\"NOTE_" + std::to_string(n) + "\"/>";
    params += R"(<multiple_params param="NOTE_CURVE_PRESET"/><multiple_params param="NOTE_CURVE_TABLE"/>)";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="508" h="200">
        <notecurveeditor title="notes" x="0" y="0" w="508" h="200" bg-color="ff20c0ff" fg-color="ff808080">)" +
                      params + "</notecurveeditor></components></rootnode>"));
    // The cast gives null if "notes" is missing or of another type, and the assertion stops the
    // test before it is used.
    auto* built = dynamic_cast<NoteCurveEditor*>(Find("notes"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetPointCount(), 2);
    EXPECT_EQ(built->GetBackgroundColour(), juce::Colour(0xff20c0ffu));
}
} // namespace
