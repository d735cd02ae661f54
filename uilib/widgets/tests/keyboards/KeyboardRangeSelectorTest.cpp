/*
 * Checks how a range selector ties four draggable corners to four note parameters. The fixture
 * registers the parameters, builds the selector by hand and logs three of its signals as text; the
 * tests then move corners through SetPointValue, mouse events on the handles, the update slot or a
 * parameter change. Notes4 reads results back from the parameters, so one corner pushing another
 * shows up whichever way the move came in. With 256 px for 128 notes a note is 2 px wide, and the
 * expected pixel positions rest on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "keyboards/KeyboardRangeSelector.h"

namespace
{
using Brivant::JuceBrivantLib::DraggablePoint;
using Brivant::JuceBrivantLib::KeyboardRangeSelector;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;

// Item n is the text of note n, and its normalised value is n / 127.
std::vector<std::string> Notes()
{
    std::vector<std::string> notes;
    for (int n = 0; n < 128; ++n)
        notes.push_back(std::to_string(n));
    return notes;
}

/** A selector 256 px wide over parameters 1 to 4 holding the notes 20, 30, 60 and 70. */
class KeyboardRangeSelectorTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        const int notes[] = {20, 30, 60, 70};
        // Ids start at 1 while corners count from 0, so corner i is bound to id i + 1.
        for (uint32_t i = 0; i < 4; ++i)
            Register(i + 1, "Range" + std::to_string(i), static_cast<float>(notes[i]) / 127.0f, Notes());
        mSelector = std::make_unique<KeyboardRangeSelector>("range", &mGenerator, std::vector<uint32_t>{1, 2, 3, 4});
        mSelector->setBounds(0, 0, 256, 50);
        // Called by hand, as the selector is not made by the builder here. It comes after
        // setBounds because handle positions depend on the size.
        mSelector->UpdateAfterChildrenLoading();
        // The signals carry the parameter id, not the corner index: corner 0 moved to note 30 is
        // logged as "value 1 30".
        mSelector->mValueChangedWithParamId.connect(
            [this](int id, float value) { journal.push_back("value " + std::to_string(id) + " " + Note(value)); });
        mSelector->mBeginEditSignal.connect([this](int id) { journal.push_back("begin " + std::to_string(id)); });
        mSelector->mEndEditSignal.connect([this](int id) { journal.push_back("end " + std::to_string(id)); });
    }
    void TearDown() override
    {
        // The selector goes before the fixture it was built on, and before journal, which its
        // signal handlers write to.
        mSelector.reset();
        BuilderFixture::TearDown();
    }

    // Rounds instead of truncating, because a note stored as n / 127 in float may come back
    // slightly below n.
    static std::string Note(float value) { return std::to_string(static_cast<int>(std::lround(value * 127.0f))); }
    /** The four notes, as "n0 n1 n2 n3". */
    static std::string Notes4()
    {
        std::string text;
        for (uint32_t id = 1; id <= 4; ++id)
            text += (id > 1 ? " " : "") + Note(Value(id));
        return text;
    }
    /** Presses handle index, drags its centre to x and releases it there. */
    void Drag(int index, int x)
    {
        DraggablePoint& point = mSelector->GetPoint(index);
        // Measured before the press, since the handle follows its parameter and moves during the
        // gesture.
        const float dx = static_cast<float>(x - point.GetCentreX());
        point.mouseDown(MakeMouseEvent(&point, 13, 13));
        point.mouseDrag(MakeDragEvent(&point, 13, 13, dx, 0));
        // The release repeats the offset of the drag, so it brings no second value.
        point.mouseUp(MakeDragEvent(&point, 13, 13, dx, 0));
    }
    /** The handle centre x of note n on the left edge of its column. */
    static int X(int note) { return note * 2; }

    std::unique_ptr<KeyboardRangeSelector> mSelector;
    std::vector<std::string> journal;
};

// Corners 0 and 3 sit on the bottom edge, 1 and 2 on the top. The two start corners use the left
// edge of their column, 20 * 2 = 40, the two end corners the right edge, (60 + 1) * 2 = 122.
TEST_F(KeyboardRangeSelectorTest, HandlesSitOnTheirNoteColumns)
{
    EXPECT_EQ(mSelector->GetPoint(0).GetCentre(), juce::Point<int>(40, 50));
    EXPECT_EQ(mSelector->GetPoint(1).GetCentre(), juce::Point<int>(60, 0));
    EXPECT_EQ(mSelector->GetPoint(2).GetCentre(), juce::Point<int>(122, 0)) << "right edge of note 60";
    EXPECT_EQ(mSelector->GetPoint(3).GetCentre(), juce::Point<int>(142, 50));
    EXPECT_TRUE(mSelector->GetPoint(0).IsShowOnHoverOnly());
    EXPECT_EQ(mSelector->GetPoint(2).getName().toStdString(), "Point 2");
    EXPECT_EQ(mSelector->GetPoint(2).getWidth(), 26);

    Descriptors::getInstance()->SetParameterValue(2, 45.0f / 127.0f, true);
    EXPECT_EQ(mSelector->GetPoint(1).GetCentre(), juce::Point<int>(90, 0)) << "follows its parameter";
}

TEST_F(KeyboardRangeSelectorTest, PositionsMapToNotes)
{
    const struct
    {
        int x;
        int index;
        int note;
    } cases[] = {{2, 0, 1}, {2, 1, 1}, {2, 2, 0}, {2, 3, 0}, {0, 0, 0}, {254, 0, 127}, {256, 3, 127}, {256, 0, 128}};
    for (const auto& c : cases)
    {
        // Start corners give x / 2 and end corners x / 2 - 1: x = 2 is note 1 for corner 0 but
        // note 0 for corner 3. The result is not limited to the keyboard, as x = 256 gives corner
        // 0 note 128.
        const auto result = mSelector->XToValue(c.x, c.index);
        EXPECT_EQ(result.first, c.note) << c.x << " " << c.index;
        EXPECT_FLOAT_EQ(result.second, c.note / 127.0f);
    }
}

TEST_F(KeyboardRangeSelectorTest, TheStartDragsTheTopEdgeStartAlong)
{
    // The start moves by 10 and corner 1 keeps its distance, so 30 becomes 40.
    mSelector->SetPointValue(0, 30.0f / 127.0f);
    EXPECT_EQ(Notes4(), "30 40 60 70");
    // A move of 25 takes corner 1 from 40 to 65, past corner 2 at 60.
    mSelector->SetPointValue(0, 55.0f / 127.0f);
    EXPECT_EQ(Notes4(), "55 65 65 70") << "point 1 passing point 2 pushes it";
    // Held at 70, the start moves by 15; corner 1 would reach 80 and is held at 70 as well.
    mSelector->SetPointValue(0, 100.0f / 127.0f);
    EXPECT_EQ(Notes4(), "70 70 70 70") << "stops at the range end";
}

TEST_F(KeyboardRangeSelectorTest, TheEndDragsTheTopEdgeEndAlong)
{
    mSelector->SetPointValue(3, 64.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 30 54 64");
    // A move of -28 takes corner 2 from 54 to 26, below corner 1 at 30.
    mSelector->SetPointValue(3, 36.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 26 26 36") << "point 2 pushes point 1 down";
    // Held at 20, the end moves by -16; corner 2 would land on 10, so it is held too and takes
    // corner 1 with it.
    mSelector->SetPointValue(3, 10.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 20 20 20") << "point 3 stops at point 0, point 2 never below it";
}

// The outer corners are limits and do not move; between them the inner pair pushes in the
// direction of the move. Each step starts from the notes the previous one left.
TEST_F(KeyboardRangeSelectorTest, InnerCornersStayBetweenTheOuterOnesAndPushEachOther)
{
    mSelector->SetPointValue(1, 5.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 20 60 70") << "point 1 stops at point 0";
    mSelector->SetPointValue(1, 65.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 65 65 70") << "point 1 moving right pushes point 2";
    mSelector->SetPointValue(2, 90.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 65 70 70") << "point 2 stops at point 3";
    mSelector->SetPointValue(2, 25.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 25 25 70") << "point 2 moving left pushes point 1";
    mSelector->SetPointValue(4, 0.0f);
    EXPECT_EQ(Notes4(), "20 25 25 70") << "no such corner";
}

TEST_F(KeyboardRangeSelectorTest, AHandleDragEmitsBeginValuesAndEnd)
{
    Drag(0, X(30));
    EXPECT_EQ(Notes4(), "30 40 60 70");
    EXPECT_EQ(journal, (std::vector<std::string>{"begin 1", "value 1 30", "end 1"}))
        << "the corner moved along writes without the signal";
    // One past the last corner, meaning that no handle is pressed.
    EXPECT_EQ(mSelector->GetDraggedIndex(), 4);
    EXPECT_EQ(mSelector->GetPoint(0).GetCentreX(), X(30)) << "the handle follows the parameter";

    // A press where the handle is changes nothing and signals no value.
    journal.clear();
    DraggablePoint& end = mSelector->GetPoint(3);
    end.mouseDown(MakeMouseEvent(&end, 13, 13));
    end.mouseUp(MakeMouseEvent(&end, 13, 13));
    EXPECT_EQ(journal, (std::vector<std::string>{"begin 4", "end 4"}));

    // A handle moved away from its note: the press applies its position after the begin signal.
    journal.clear();
    DraggablePoint& top = mSelector->GetPoint(1);
    // Moves the handle alone: the parameter keeps note 30 until the press applies x = 100, which
    // is note 50.
    top.SetCentreX(X(50));
    top.mouseDown(MakeMouseEvent(&top, 13, 13));
    EXPECT_EQ(journal, (std::vector<std::string>{"begin 2", "value 2 50"}));
    // Drags of another handle are ignored while this one is pressed.
    DraggablePoint& other = mSelector->GetPoint(2);
    mSelector->PointDragged(&other, 2, {X(10), 0});
    EXPECT_EQ(Notes4(), "30 50 60 70");
}

TEST_F(KeyboardRangeSelectorTest, TheUpdateSlotOnlyTakesBoundParameters)
{
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo slot;
    ASSERT_TRUE(mSelector->GetSlot(KeyboardRangeSelector::kUpdateParamSlot, slot));
    // The type must match the stored function exactly, or boost::any_cast throws.
    const auto call = boost::any_cast<std::function<void(int, float)>>(slot.value);
    call(9, 0.0f);
    EXPECT_EQ(Notes4(), "20 30 60 70");
    // Id 4 is the range end, and corner 2 is taken along by -6 just as with SetPointValue.
    call(4, 64.0f / 127.0f);
    EXPECT_EQ(Notes4(), "20 30 54 64");
}

// At y = 25, half way up, the slanted sides are at x = 50 and x = 132, so 5 and 200 lie outside
// and 90 inside. White at alpha 0.15 over black gives about 0.15 * 255 = 38.
TEST_F(KeyboardRangeSelectorTest, PaintsTheRangeAsATrapezoid)
{
    mSelector->mBackgroundColour = juce::Colours::black;
    mSelector->mForegroundColour = juce::Colours::white;
    juce::Image image(juce::Image::ARGB, 256, 50, true);
    juce::Graphics g(image);
    mSelector->DrawComponent(g);
    EXPECT_EQ(image.getPixelAt(5, 25).getRed(), 0) << "left of the range";
    EXPECT_NEAR(image.getPixelAt(90, 25).getRed(), 38, 3) << "inside: the colour at alpha 0.15";
    EXPECT_EQ(image.getPixelAt(200, 25).getRed(), 0) << "right of the range";
}

// The order of the children decides the corner: Range3 comes fourth, so corner 3 gets id 4. The
// bottom corners follow the height, here 40.
TEST_F(KeyboardRangeSelectorTest, BuiltFromItsTag)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="100">
        <kbdrangeselector title="kr" x="0" y="0" w="256" h="40">
          <multiple_params param="Range0"/><multiple_params param="Range1"/>
          <multiple_params param="Range2"/><multiple_params param="Range3"/>
        </kbdrangeselector></components></rootnode>)"));
    auto* selector = dynamic_cast<KeyboardRangeSelector*>(Find("kr"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetRangeParamId(3), 4u);
    EXPECT_EQ(selector->GetPoint(3).GetCentre(), juce::Point<int>(142, 40));
}
} // namespace
