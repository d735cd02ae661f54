/*
 * Covers a two-axis control that turns a pair of parameter values into one frame of an image grid
 * and turns mouse drags into values. Most tests construct it directly with a generator that counts
 * edit gestures, set values through the shared parameter registry and read back frame, text or
 * pixels. A second fixture builds the control from XML to check attribute reading, frame counts
 * taken from file names and error messages. Parameter order matters throughout: the first is the
 * horizontal axis, the second the vertical one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "panelcontrols/FrameStrip.h"
#include "panelcontrols/Joystick.h"

namespace
{
using Brivant::JuceBrivantLib::Joystick;
using Brivant::JuceBrivantLib::JoystickAttributes;
using Brivant::JuceBrivantLib::DeclarativeUI::BasicParameterController;
using Brivant::JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors;
using Brivant::JuceBrivantLib::DeclarativeUI::IParameterController;
using Brivant::JuceBrivantLib::DeclarativeUI::IParameterControllerGenerator;
using Brivant::JuceBrivantLib::DeclarativeUI::IViewControlled;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::ParameterFixture;

/** Counts the change gestures of every controller it makes. */
class GestureGenerator : public IParameterControllerGenerator
{
public:
    // Replaces the two gesture hooks with counters and leaves the rest of the controller as it is.
    // It holds a reference to its generator, which therefore has to outlive the control; the
    // fixture keeps the generator as a member while the joysticks are locals of the tests.
    class Controller : public BasicParameterController
    {
    public:
        Controller(uint32_t id, IViewControlled* view, GestureGenerator& owner) : BasicParameterController(id, view), mOwner(owner) {}
        // The comma expression counts first and then returns true, so the press is accepted as an
        // opened gesture.
        bool BeginEdit() override { return ++mOwner.begun, true; }
        bool EndEdit() override { return ++mOwner.ended, true; }

    private:
        GestureGenerator& mOwner;
    };
    IParameterController* CreateParameterController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        // Subscribes the view to changes of this parameter, so that values set through the
        // registry reach the control.
        BasicParametersDescriptors::getInstance()->AddListener(id, view);
        return new Controller(id, view, *this);
    }
    // The totals run over both axes and all controls made by this generator, so one press on one
    // joystick adds 2.
    int begun = 0;
    int ended = 0;
};

class Joysticks : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(1, "X", 0.5f);
        Register(2, "Y", 0.5f);
    }
    // The size of 100 x 100 is fixed here because no description supplies one. Ids 1 and 2 become
    // the x and y axes in that order.
    std::unique_ptr<Joystick> Make(int frames, bool rotate = false)
    {
        JoystickAttributes attributes;
        attributes.mImageCount = frames;
        attributes.mRotate = rotate;
        auto joystick = std::make_unique<Joystick>("stick", attributes, &mGestures, std::vector<unsigned int>{1u, 2u});
        joystick->setSize(100, 100);
        return joystick;
    }
    // Goes through the shared registry instead of the control, as a change from outside would.
    static void Set(float x, float y)
    {
        Descriptors::getInstance()->SetParameterValue(1, x, true);
        Descriptors::getInstance()->SetParameterValue(2, y, true);
    }
    GestureGenerator mGestures;
};

TEST_F(Joysticks, FrameIsTheGridCellOfTheValues)
{
    // The frames form a square of whole rows: 49 gives 7 x 7. Columns follow x, rows follow y
    // downwards from 1, and numbering starts at 1. For (0.5, 0.5) that is row 3, column 3, so 3 *
    // 7 + 3 + 1 = 25; for (1, 1) it is row 0, column 6, so 7.
    const struct
    {
        int frames;
        // Rotation turns the grid by 45 degrees: the column follows the mean of x and y, the row
        // grows with y - x. At (1, 0) the column is the middle one and the row the first, giving 3
        // + 1 = 4; at (0, 1) it is the last row, 6 * 7 + 3 + 1 = 46.
        bool rotate;
        float x, y;
        // With no frames at all the answer is still 1, so the result stays a valid one-based
        // number.
        int frame;
    } cases[] = {
        {49, false, 0.0f, 1.0f, 1},  {49, false, 1.0f, 0.0f, 49}, {49, false, 0.5f, 0.5f, 25}, {49, false, 1.0f, 1.0f, 7},
        {50, false, 1.0f, 0.0f, 49}, // 7 x 7 cells: the fiftieth frame is never shown
        {49, true, 0.0f, 0.0f, 22},  {49, true, 1.0f, 1.0f, 28},  {49, true, 1.0f, 0.0f, 4},  {49, true, 0.0f, 1.0f, 46},
        {49, true, 0.5f, 0.5f, 25},  {0, false, 0.7f, 0.2f, 1},
    };
    for (const auto& c : cases)
    {
        auto joystick = Make(c.frames, c.rotate);
        // Values are set after construction, so the frame has to follow later changes and not just
        // the state at creation.
        Set(c.x, c.y);
        EXPECT_EQ(joystick->GetCurrentFrame(), c.frame) << c.frames << (c.rotate ? " rotated " : " ") << c.x << ", " << c.y;
    }
}

TEST_F(Joysticks, DragsMoveBothAxesFromTheirPressValues)
{
    auto joystick = Make(49);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // A normal drag covers the range in 250 pixels, a fine one in 4000. With ctrl, 250 pixels add
    // 250 / 4000 = 0.0625 to 0.2, giving 0.2625. The vertical offset is 1 - dy, so no movement
    // adds 1 / 250 and 100 pixels up add 101 / 250. Results are clamped to 1.
    const struct
    {
        const char* name;
        juce::ModifierKeys mods;
        float dx, dy;
        float x, y;
    } cases[] = {
        {"250 px right clamps", left, 250.0f, 0.0f, 1.0f, 0.2f + 1.0f / 250.0f},
        {"ctrl is fine", ctrl, 250.0f, 0.0f, 0.2625f, 0.2f + 1.0f / 4000.0f},
        {"right button is fine", right, -250.0f, 0.0f, 0.1375f, 0.2f + 1.0f / 4000.0f},
        {"back at the press point", left, 0.0f, 0.0f, 0.2f, 0.204f},
        {"100 px up", left, 0.0f, -100.0f, 0.2f, 0.2f + 101.0f / 250.0f},
    };
    for (const auto& c : cases)
    {
        // The press stores the values that the drag is measured from, so both have to be back at
        // 0.2 before each press.
        Set(0.2f, 0.2f);
        joystick->mouseDown(MakeDragEvent(joystick.get(), 50.0f, 50.0f, 0.0f, 0.0f, c.mods));
        joystick->mouseDrag(MakeDragEvent(joystick.get(), 50.0f, 50.0f, c.dx, c.dy, c.mods));
        joystick->mouseUp(MakeDragEvent(joystick.get(), 50.0f, 50.0f, c.dx, c.dy, c.mods));
        EXPECT_NEAR(Value(1), c.x, 1e-6f) << c.name;
        EXPECT_NEAR(Value(2), c.y, 1e-6f) << c.name;
    }
    // Five cases with two axes each make ten, whatever the button or modifier.
    EXPECT_EQ(mGestures.begun, 10) << "one gesture per axis and press";
    EXPECT_EQ(mGestures.ended, 10);
    EXPECT_EQ(joystick->GetCurrentFrame(), joystick->ComputeFrame(Value(1), Value(2)));
}

TEST_F(Joysticks, DragLogsBothAxes)
{
    auto joystick = Make(49);
    // The drag of 25 pixels gives 25 / 250 = 0.1 on x, so 0.25 becomes 0.35. On y the offset is 1
    // although the mouse did not move vertically, which gives 0.5 + 1 / 250 = 0.504.
    Set(0.25f, 0.5f);
    LogCapture log({"gui_event"});
    joystick->mouseDown(MakeDragEvent(joystick.get(), 10.0f, 10.0f, 0.0f, 0.0f));
    joystick->mouseDrag(MakeDragEvent(joystick.get(), 10.0f, 10.0f, 25.0f, 0.0f));
    EXPECT_TRUE(log.Contains("Joystick::MouseDrag mGuiOldValueNormalizedX=0.25 - mParamFloatValue=0.35"));
    EXPECT_TRUE(log.Contains("[LOG] ## sensitivity = 250"));
    EXPECT_TRUE(log.Contains("[LOG] ## mouseDiffX = 0.1"));
    EXPECT_TRUE(log.Contains("[LOG] ## offsetX = 25"));
    EXPECT_TRUE(log.Contains("Joystick::MouseDrag mGuiOldValueNormalizedY=0.5 - mParamFloatValue=0.504"));
    EXPECT_TRUE(log.Contains("[LOG] ## offsetY = 1"));
}

TEST_F(Joysticks, MidiLearnAndDisablingStopTheMouse)
{
    auto joystick = Make(49);
    Set(0.2f, 0.2f);
    // While an assignment is highlighted, drags and double clicks must leave the value alone, yet
    // press and release still open and close the gestures.
    joystick->GetMidiAssignable(1).SetHighlighted(true);
    joystick->mouseDown(MakeDragEvent(joystick.get(), 50.0f, 50.0f, 0.0f, 0.0f));
    joystick->mouseDrag(MakeDragEvent(joystick.get(), 50.0f, 50.0f, 100.0f, 0.0f));
    joystick->mouseDoubleClick(MakeDragEvent(joystick.get(), 50.0f, 50.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    EXPECT_EQ(mGestures.begun, 2) << "the press still opens the gestures";
    // The release comes before the highlight is cleared, so the gestures of the first press are
    // closed when the second part starts.
    joystick->mouseUp(MakeDragEvent(joystick.get(), 50.0f, 50.0f, 100.0f, 0.0f));
    joystick->GetMidiAssignable(1).SetHighlighted(false);

    // A disabled control ignores the press itself: the count stays at the 2 left from above.
    joystick->setEnabled(false);
    joystick->mouseDown(MakeDragEvent(joystick.get(), 50.0f, 50.0f, 0.0f, 0.0f));
    joystick->mouseDrag(MakeDragEvent(joystick.get(), 50.0f, 50.0f, 100.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    EXPECT_EQ(mGestures.begun, 2);
}

TEST_F(Joysticks, DoubleClickSetsHalfTheDefaults)
{
    auto joystick = Make(49);
    Set(0.9f, 0.1f);
    // With ctrl held the double click is no reset, so 0.9 survives.
    joystick->mouseDoubleClick(MakeDragEvent(joystick.get(), 5.0f, 5.0f, 0.0f, 0.0f,
                                             juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)));
    EXPECT_FLOAT_EQ(Value(1), 0.9f) << "ctrl writes the current values back";
    // Both parameters were registered with 0.5, and the reset writes half of that, 0.25.
    joystick->mouseDoubleClick(MakeDragEvent(joystick.get(), 5.0f, 5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    EXPECT_FLOAT_EQ(Value(2), 0.25f);

    // This is a copy, so the cleared flag takes effect only once the descriptor is registered
    // again. The joystick already exists at that point and still has to honour it.
    auto descriptor = Descriptors::getInstance()->GetParameterDescriptor(2);
    descriptor.mResettable = false;
    Descriptors::getInstance()->RegisterParameter(descriptor);
    Set(0.9f, 0.1f);
    joystick->mouseDoubleClick(MakeDragEvent(joystick.get(), 5.0f, 5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(1), 0.9f) << "either axis without reset stops both";
}

TEST_F(Joysticks, ValueTextFollowsTheMappingAndDecimals)
{
    auto descriptor = Descriptors::getInstance()->GetParameterDescriptor(1);
    descriptor.mMapping = Brivant::MappingTools::Mapping("linear", -1, 0.0f, 100.0f);
    Descriptors::getInstance()->RegisterParameter(descriptor);
    auto joystick = Make(49);
    // The mapping turns 0 to 1 into 0 to 100, and the text keeps three significant digits: 50.0,
    // 5.00, 0.100, 100. Zero is shown with two decimals, and values outside the range show the
    // nearest end.
    const struct
    {
        float x;
        const char* text;
    } cases[] = {{0.5f, "50.0"}, {0.05f, "5.00"}, {0.001f, "0.100"}, {0.0f, "0.00"}, {1.0f, "100"}, {1.5f, "100"}, {-0.2f, "0.00"}};
    for (const auto& c : cases)
    {
        Set(c.x, 0.5f);
        // The same text is reached in two ways: here by axis index, counted from 0, and on the
        // next line by parameter id.
        EXPECT_EQ(joystick->GetValueText(0), c.text) << c.x;
        EXPECT_EQ(joystick->GetParamValueText(1), c.text) << c.x;
    }
    EXPECT_EQ(joystick->GetValueText(1), "0.500") << "the y parameter keeps its own linear mapping";
    EXPECT_EQ(joystick->GetValueText(7), "0.00") << "no such axis";

    JoystickAttributes attributes;
    attributes.mImageCount = 49;
    // A mapping of the control's own takes precedence over the descriptor's. For x, -12 + 0.25 *
    // 24 = -6, where the descriptor would have given 25. Precision 0 removes the decimals.
    attributes.mHasMapping = true;
    attributes.mMappingX = attributes.mMappingY = Brivant::MappingTools::Mapping("linear", -1, -12.0f, 12.0f);
    attributes.mPrecision = 0;
    Joystick custom("c", attributes, &mGestures, {1u, 2u});
    Set(0.25f, 0.0f);
    EXPECT_EQ(custom.GetValueText(0), "-6");
    EXPECT_EQ(custom.GetValueText(1), "-12");
}

TEST_F(Joysticks, PaintsTheCurrentFrameStretched)
{
    Brivant::Testing::TempFolder folder;
    const std::string strip = Brivant::Testing::WriteStrip(folder, "stick_49.png", 49, 8, 8, Brivant::Testing::FrameColour);
    auto joystick = Make(49);
    ASSERT_TRUE(Brivant::JuceBrivantLib::StoreFrameStrip(*joystick, "image", strip, 49));
    for (const auto& [x, y] : {std::pair{0.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}})
    {
        Set(x, y);
        const juce::Image image = Brivant::Testing::Paint(*joystick);
        // Each frame has its own red level, (frame - 1) * 3, so the top left cell reads 0, the
        // centre 72 and the last 144. The pixel lies far outside an unscaled 8 x 8 frame, so a
        // match also proves the stretching.
        EXPECT_EQ(image.getPixelAt(95, 95).getRed(), (joystick->GetCurrentFrame() - 1) * 3) << x << ", " << y;
    }
    // Without a stored strip the control paints nothing instead of failing.
    Joystick empty("e", {}, &mGestures, {1u, 2u});
    empty.setSize(10, 10);
    EXPECT_TRUE(Brivant::Testing::Paint(empty).getPixelAt(5, 5).isTransparent());
}

class JoystickDescriptions : public BuilderFixture
{
protected:
    // The start values (0, 1) select frame 1, or 46 when rotated. One strip carries its count in
    // the file name and the other does not, which separates the two ways of finding it.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "X", 0.0f);
        Register(2, "Y", 1.0f);
        mStrip = Brivant::Testing::WriteStrip(mFolder, "pad_49.png", 49, 8, 8, Brivant::Testing::FrameColour);
        Brivant::Testing::WriteStrip(mFolder, "pad.png", 9, 8, 8, Brivant::Testing::FrameColour);
    }
    // The two nested elements are read in order, X for the horizontal axis and Y for the vertical
    // one.
    bool BuildStick(const std::string& attributes)
    {
        return Build(R"(<rootnode><components x="0" y="0" w="300" h="200"><joystick title="js" x="0" y="0" )" + attributes +
                     R"(><multiple_params param="X"/><multiple_params param="Y"/></joystick></components></rootnode>)");
    }
    std::string mStrip;
};

TEST_F(JoystickDescriptions, TagReadsImageMappingAndRotation)
{
    ASSERT_TRUE(BuildStick("image=\"" + mStrip + "\" mapping-min=\"-1\" mapping-max=\"1\" mapping-precision=\"1\" rotate=\"1\""));
    auto* joystick = dynamic_cast<Joystick*>(Find("js"));
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(joystick->IsRotated());
    EXPECT_EQ(joystick->getWidth(), 8) << "sized from one frame";
    EXPECT_EQ(joystick->getHeight(), 8);
    EXPECT_EQ(joystick->GetCurrentFrame(), 46) << "rotated (0, 1)";
    // The range from -1 to 1 applies to both axes: x at 0 gives the lower end, y at 1 the upper,
    // each with one decimal.
    EXPECT_EQ(joystick->GetValueText(0), "-1.0");
    EXPECT_EQ(joystick->GetValueText(1), "1.0");
}

TEST_F(JoystickDescriptions, FrameCountFromTheFileNameOrTheAttribute)
{
    // The number after the underscore counts, with or without an extension. A leading space, a
    // minus sign and trailing letters are accepted, so " 12x" gives 12. No underscore, no digits
    // or a number too large for an int means not found.
    const struct
    {
        const char* path;
        bool found;
        int count;
    } names[] = {{"/a/b/pad_49.png", true, 49}, {"pad_ 12x.png", true, 12}, {"/a/b/pad.png", false, 0},
                 {"/a.b/pad_7", true, 7},       {"pad_-3.png", true, -3},   {"pad_99999999999.png", false, 0},
                 {"pad_x.png", false, 0}};
    for (const auto& c : names)
    {
        int count = 0;
        EXPECT_EQ(Brivant::JuceBrivantLib::FrameCountFromPath(c.path, count), c.found) << c.path;
        // The count is compared only after success; the zeros in the failing rows are fillers.
        if (c.found)
        {
            EXPECT_EQ(count, c.count) << c.path;
        }
    }
    // The name has no number, so the attribute supplies the 9 frames, which form a 3 x 3 grid.
    ASSERT_TRUE(BuildStick("image=\"" + mFolder.Path().string() + "/pad.png\" image-nb=\"9\""));
    auto* joystick = dynamic_cast<Joystick*>(Find("js"));
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->GetCurrentFrame(), 1) << "3 x 3 cells, (0, 1) is the first";
}

TEST_F(JoystickDescriptions, DescriptionFaults)
{
    const std::string folder = mFolder.Path().string();
    // Each row breaks one rule. A named mapping needs its minimum, and a minimum given alone
    // already demands the maximum. A path without a number needs the count attribute.
    const struct
    {
        std::string attributes;
        const char* message;
    } cases[] = {
        {"image=\"" + folder + "/none_49.png\"", "Can't find image "},
        {"image=\"" + folder + "/pad.png\"", "Attribute (image-nb) required not defined"},
        {"mapping=\"linear\"", "Attribute (mapping-min) required not defined"},
        {"mapping-min=\"0\"", "Attribute (mapping-max) required not defined"},
        {"rotate=\"yes\"", "Invalid argument for attribute rotate in node joystick: required 0 or 1"},
        {"mapping=\"no-such-curve\" mapping-min=\"0\" mapping-max=\"1\"", "Potard Mapping not found"},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        // Capturing starts after the new SetUp, so only messages of this build can satisfy the
        // check.
        LogCapture log({"gui"});
        EXPECT_FALSE(BuildStick(c.attributes)) << c.attributes;
        EXPECT_TRUE(log.Contains(c.message)) << c.attributes;
    }
    TearDown();
    SetUp();
    LogCapture log({"gui"});
    EXPECT_FALSE(BuildStick("image=\"" + folder + "/none_49.png\""));
    // The full text names the path, the element's title and the function that raised it, so a
    // faulty description can be traced.
    EXPECT_TRUE(log.Contains("Can't find image " + folder + "/none_49.png for joystick js(Create::Line"));
}
} // namespace
