/*
 * Checks an envelope editor that derives five points from eleven parameters and writes drags back
 * to them. Times add up along x, so moving one point shifts those after it, and a fixed plateau of
 * 0.2 lies between points 4 and 5. The fixture sizes the editor so that 100 pixels equal one value
 * unit, which lets a test state drags in pixels and expect hundredths in the parameters. The
 * remaining tests cover picking, finer drags, the locked last level, a disabled editor, and how
 * descriptions are read and rejected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "editors/EnvelopeEditor.h"

namespace
{
using Brivant::JuceBrivantLib::EnvelopeEditor;
using Brivant::Testing::ThrownMessage;

/** Parameters 100 .. 110 in the editor's order: Y1 t1 Y2 t2 Y3 t3 Y4 t4 Y5 t5alt selector. */
class EnvelopeEditors : public Brivant::Testing::BuilderFixture
{
protected:
    // Runs on a new fixture object for each test, so mIds starts empty and ends with eleven ids.
    // Their order is the contract with the editor, which tells the parameters apart by position.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        const char* names[] = {"Y1", "T1", "Y2", "T2", "Y3", "T3", "Y4", "T4", "Y5", "T5ALT", "SEL"};
        const float values[] = {0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.125f, 0.5f, 0.5f, 0.0f, 0.75f, 0.0f};
        for (uint32_t i = 0; i < 11; ++i)
        {
            Register(100 + i, names[i], values[i]);
            mIds.push_back(100 + i);
        }
    }

    /** A 429 x 106 editor: one pixel is 0.01 value units both ways. */
    std::unique_ptr<EnvelopeEditor> Make(EnvelopeEditor::SEnvelopeEditorAttribute attributes = {})
    {
        // Values set before this call need no notification, as the tests read the geometry of the
        // new editor directly.
        auto editor = std::make_unique<EnvelopeEditor>("envelope", attributes, &mGenerator, mIds);
        editor->setSize(429, 106);
        return editor;
    }
    /** The pixel position of a value-space point. */
    static juce::Point<float> Pixel(juce::Point<float> value)
    {
        // The visible area starts at x = -0.05 and y = 1.03, and y grows upwards while pixels grow
        // downwards. Point (0.5, 1.0) is at pixel (55, 3).
        return {(value.x + 0.05f) * 100.0f, (1.03f - value.y) * 100.0f};
    }
    /** Presses on point k and drags by (dx, dy) pixels. */
    static void Drag(EnvelopeEditor& editor, int k, float dx, float dy,
                     juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        // Takes the point's present position, so the press hits it exactly even after earlier
        // drags moved it.
        const juce::Point<float> p = Pixel(editor.GetPoint(k));
        const juce::Time now = juce::Time::getCurrentTime();
        const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &editor, &editor, now, p, now, 1, false);
        editor.mouseDown(press);
        editor.mouseDrag(Brivant::Testing::MakeDragEvent(&editor, p.x, p.y, dx, dy, mods));
        editor.mouseUp(Brivant::Testing::MakeDragEvent(&editor, p.x, p.y, dx, dy, mods));
    }

    std::vector<uint32_t> mIds;
};

TEST_F(EnvelopeEditors, GeometryFollowsTheParameters)
{
    auto editor = Make();
    EXPECT_EQ(editor->GetPoint(1), juce::Point<float>(0.0f, 0.5f));
    EXPECT_EQ(editor->GetPoint(2), juce::Point<float>(0.5f, 1.0f));
    EXPECT_EQ(editor->GetPoint(3), juce::Point<float>(1.0f, 0.5f));
    EXPECT_EQ(editor->GetPoint(4), juce::Point<float>(1.125f, 0.5f));
    // The sum is point 4, the plateau of 0.2, and the last time T4 of 0.5, which makes 1.825.
    EXPECT_FLOAT_EQ(editor->GetPoint(5).x, 1.125f + 0.2f + 0.5f);

    // All times 0: points 1 to 4 at x = 0, point 5 at the plateau plus its time.
    for (uint32_t id : {101u, 103u, 105u})
        Descriptors::getInstance()->SetParameterValue(id, 0.0f, true);
    // With no time before it the plateau also starts at 0, so point 5 is at 0.2 + 0.5 = 0.7.
    for (int k = 1; k <= 4; ++k)
        EXPECT_FLOAT_EQ(editor->GetPoint(k).x, 0.0f) << k;
    EXPECT_FLOAT_EQ(editor->GetPoint(5).x, 0.7f);

    // The selector picks the alternative last time once its truncation is not 0.
    Descriptors::getInstance()->SetParameterValue(110, 0.7f, true);
    // 0.7 truncates to 0 and keeps T4; 1.0 selects T5ALT, giving 0.2 + 0.75 = 0.95.
    EXPECT_FLOAT_EQ(editor->GetPoint(5).x, 0.7f);
    Descriptors::getInstance()->SetParameterValue(110, 1.0f, true);
    EXPECT_FLOAT_EQ(editor->GetPoint(5).x, 0.95f);

    EXPECT_EQ(editor->ToPixelX(-0.05f), 0);
    // The far edges must stay on the last pixel: 4.29 x 100 = 429 becomes 428, and 1.06 x 100 =
    // 106 becomes 105.
    EXPECT_EQ(editor->ToPixelX(4.24f), 428);
    EXPECT_EQ(editor->ToPixelY(1.03f), 0);
    EXPECT_EQ(editor->ToPixelY(-0.03f), 105);
}

TEST_F(EnvelopeEditors, PickingTakesTheNearestPointWithinATenth)
{
    auto editor = Make();
    // Both points are 0.0625 away, and the lower number wins the tie.
    EXPECT_TRUE(editor->PickPoint(1.0625f, 0.5f)) << "exactly between points 3 and 4";
    EXPECT_EQ(editor->GetSelectedPoint(), 3);
    // 0.11 from point 1 is out of reach, and a miss also clears the earlier selection.
    EXPECT_FALSE(editor->PickPoint(0.11f, 0.5f));
    EXPECT_EQ(editor->GetSelectedPoint(), -1);
    EXPECT_TRUE(editor->PickPoint(0.09f, 0.5f));
    EXPECT_EQ(editor->GetSelectedPoint(), 1);
}

TEST_F(EnvelopeEditors, DraggingWritesTheTimeAndLevelOfThePoint)
{
    auto editor = Make();
    Drag(*editor, 2, 10.0f, 20.0f); // 0.1 later, 0.2 lower
    // Point 2 owns T1 and Y2: 10 pixels add 0.1 to the time 0.5, and 20 pixels down take 0.2 from
    // the level 1.0.
    EXPECT_NEAR(Value(101), 0.6f, 1e-4f);
    EXPECT_NEAR(Value(102), 0.8f, 1e-4f);
    // The release drops the selection, so a later drag must pick its point again.
    EXPECT_EQ(editor->GetSelectedPoint(), -1);
    EXPECT_NEAR(editor->GetPoint(2).x, 0.6f, 1e-4f) << "the point follows without a notification";

    // Above the top the level stops at 1; before the start the time stops at 0.
    Drag(*editor, 3, -200.0f, -200.0f);
    // Two units left of 0.5 and two above 0.5 both leave the range, so T2 ends at 0 and Y3 at 1.
    EXPECT_FLOAT_EQ(Value(103), 0.0f);
    EXPECT_FLOAT_EQ(Value(104), 1.0f);

    // Point 1 has only a level.
    Drag(*editor, 1, 30.0f, 10.0f);
    // The 30 pixels sideways have no parameter to go to; only the 0.1 down reaches Y1.
    EXPECT_NEAR(Value(100), 0.4f, 1e-4f);
}

TEST_F(EnvelopeEditors, RightButtonAndCtrlDragsAreFiner)
{
    const juce::ModifierKeys variants[] = {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                              juce::ModifierKeys::ctrlModifier)};
    for (const juce::ModifierKeys& mods : variants)
    {
        // The previous variant left 0.52 here. The reset comes before Make, so the new editor
        // starts from 0.5.
        Descriptors::getInstance()->SetParameterValue(101, 0.5f, false);
        auto editor = Make();
        const juce::Point<float> p = Pixel(editor->GetPoint(2));
        const juce::Time now = juce::Time::getCurrentTime();
        editor->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f,
                                           0.0f, 0.0f, editor.get(), editor.get(), now, p, now, 1, false));
        // A negative precision divides the movement: 10 pixels are 0.1, and divided by 5 they add
        // 0.02.
        EXPECT_EQ(editor->GetPrecision(), -5);
        // The divisor holds for the whole drag, even when the modifier is released meanwhile.
        editor->mouseDrag(Brivant::Testing::MakeDragEvent(editor.get(), p.x, p.y, 10.0f, 0.0f));
        EXPECT_NEAR(Value(101), 0.52f, 1e-4f);
    }
}

TEST_F(EnvelopeEditors, TheLastPointWritesTheMainLastTimeAndCanBeLocked)
{
    Descriptors::getInstance()->SetParameterValue(110, 1.0f, false); // shows the alternative time 0.75
    EnvelopeEditor::SEnvelopeEditorAttribute locked;
    locked.y5Locked = true;
    auto editor = Make(locked);
    // Point 5 shows the alternative time: 1.125 + 0.2 + 0.75 = 2.075.
    ASSERT_FLOAT_EQ(editor->GetPoint(5).x, 1.125f + 0.2f + 0.75f);
    Drag(*editor, 5, 10.0f, -30.0f);
    EXPECT_NEAR(Value(107), 0.85f, 1e-4f) << "the start time is the shown one, written to the main time";
    EXPECT_FLOAT_EQ(Value(109), 0.75f);
    EXPECT_FLOAT_EQ(Value(108), 0.0f) << "locked level";
    // The point does not move on screen, because the drag changed T4 while the selector still
    // shows T5ALT.
    EXPECT_FLOAT_EQ(editor->GetPoint(5).x, 1.125f + 0.2f + 0.75f);
}

TEST_F(EnvelopeEditors, DisabledEditorsIgnoreTheMouse)
{
    auto editor = Make();
    // The drag would otherwise have raised T1 to 0.6.
    editor->setEnabled(false);
    Drag(*editor, 2, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(Value(101), 0.5f);
}

TEST_F(EnvelopeEditors, DescriptionsAndTheirErrors)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    {
        // Precision values are read with their sign, and the colour is eight hex digits with alpha
        // first.
        Brivant::Testing::XmlFragment xml(R"(<envelopeeditor y5-locked="1" line-color="ff336699" mouse-precision="-2"
                                              mouse-precision-finetune="-10"/>)");
        const auto attributes = EnvelopeEditor::GetEnvelopeEditorAttribute(xml.Root(), context);
        EXPECT_TRUE(attributes.y5Locked);
        EXPECT_EQ(attributes.lineColour, juce::Colour(0xff336699u));
        EXPECT_EQ(attributes.mousePrecision, -2);
        EXPECT_EQ(attributes.mousePrecisionFineTune, -10);
    }
    {
        Brivant::Testing::XmlFragment xml(R"(<envelopeeditor y5-locked="yes"/>)");
        EXPECT_EQ(ThrownMessage([&] { EnvelopeEditor::GetEnvelopeEditorAttribute(xml.Root(), context); }),
                  "Invalid argument for attribute y5-locked in node envelopeeditor: required 0 or 1");
    }
    // One id short of eleven, so the constructor must throw, as it could not assign the positions.
    std::vector<uint32_t> ten(mIds.begin(), mIds.begin() + 10);
    EXPECT_EQ(ThrownMessage([&] { EnvelopeEditor("e", {}, &mGenerator, ten); }),
              "Envelope editor - Wrong number of parameters");
    EnvelopeEditor::SEnvelopeEditorAttribute zero;
    // The precision acts as a scale for the movement, and 0 gives no usable one.
    zero.mousePrecision = 0;
    EXPECT_EQ(ThrownMessage([&] { EnvelopeEditor("e", zero, &mGenerator, mIds); }),
              "Envelope editor - mouse precision must not be 0");

    std::string params;
    // The child order takes the place of mIds here: the names must come in the editor's parameter
    // order. Point 2 at (0.5, 1.0) below confirms that T1 and Y2 landed in their positions.
    for (const char* name : {"Y1", "T1", "Y2", "T2", "Y3", "T3", "Y4", "T4", "Y5", "T5ALT", "SEL"})
        params += std::string("<multiple_params param=\"") + name + "\"/>";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="429" h="106">
        <envelopeeditor title="env" x="0" y="0" w="429" h="106" line-color="ffffffff">)" + params +
                      "</envelopeeditor></components></rootnode>"));
    auto* built = dynamic_cast<EnvelopeEditor*>(Find("env"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetPointDiameter(), 5);
    EXPECT_EQ(built->GetPoint(2), juce::Point<float>(0.5f, 1.0f));
}
} // namespace
