/*
 * Drives sliders with made-up mouse events, typed text and direct value changes, then checks the
 * parameter value, the text or the pixels that result. The parameters live in a shared descriptor
 * registry: SetUp registers a continuous one with id 1 and a five-step one with id 2, and a slider
 * reaches them through a controller made by a generator. Tests give a parameter its starting value
 * before they send events, because a drag counts from there. Drawing tests render into an image in
 * memory, so they need no window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "basictools/CException.h"
#include "testmain/TempFolder.h"
#include "widgets/core/Slider.h"

namespace
{
using Brivant::CException;
using Brivant::JuceBrivantLib::Slider;
using Brivant::Testing::ParameterFixture;
using Attributes = Slider::SSliderAttribute;
using Brivant::Testing::MakeDragEvent;


/** Counts the change gestures of every controller it makes. */
struct GestureCount
{
    int begun = 0;
    int ended = 0;
};

// Answers true to both gesture calls without passing them on to the base class, so the counts are
// all that a gesture leaves behind.
class CountingController : public Brivant::JuceBrivantLib::DeclarativeUI::BasicParameterController
{
public:
    CountingController(uint32_t id, Brivant::JuceBrivantLib::DeclarativeUI::IViewControlled* view, GestureCount& count)
        : BasicParameterController(id, view), mCount(count)
    {
    }
    bool BeginEdit() override { return ++mCount.begun, true; }
    bool EndEdit() override { return ++mCount.ended, true; }

private:
    // A reference into the generator, which therefore has to outlive its controllers. As a fixture
    // member it outlives the sliders local to a test.
    GestureCount& mCount;
};

class CountingGenerator : public Brivant::JuceBrivantLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    Brivant::JuceBrivantLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent*,
        Brivant::JuceBrivantLib::DeclarativeUI::IViewControlled* view) override
    {
        // Registers the view for changes of this parameter; creating the controller alone does not
        // do that here.
        Brivant::JuceBrivantLib::DeclarativeUI::BasicParametersDescriptors::getInstance()->AddListener(id, view);
        return new CountingController(id, view, mCount);
    }
    GestureCount mCount;
};

class Sliders : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(1, "Cutoff", 0.0f);
        // Five items lie at 0, 0.25, 0.5, 0.75 and 1.
        Register(2, "Steps", 0.0f, {"a", "b", "c", "d", "e"});
    }
    static void SetMapping(uint32_t id, const Brivant::MappingTools::Mapping& mapping)
    {
        // This is a copy, so the new mapping takes effect only once the descriptor is registered
        // again.
        auto descriptor = Descriptors::getInstance()->GetParameterDescriptor(id);
        descriptor.mMapping = mapping;
        Descriptors::getInstance()->RegisterParameter(descriptor);
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    CountingGenerator mCounting;
};

TEST_F(Sliders, DragDistancesCoverTheFullRange)
{
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys none(juce::ModifierKeys::leftButtonModifier);
    // Up and right raise the value. A plain drag needs 250 px for the full range, so 125 px give
    // 0.5. A fine drag needs 4000 px, so 400 px with the right button give 0.1. When the slider
    // follows the mouse, its own size is the range: 80 px high for the knob, 200 px wide for the
    // horizontal fader, and ctrl then has no effect.
    const struct
    {
        const char* name;
        int style;
        bool followMouse;
        bool fineTune;
        juce::ModifierKeys mods;
        float dx;
        float dy;
        float expected;
        bool fine;
    } cases[] = {
        {"knob 250 px up", Slider::kRotaryKnob, false, true, none, 0, -250, 1.0f, false},
        {"knob 125 px up", Slider::kRotaryKnob, false, true, none, 0, -125, 0.5f, false},
        {"knob down clamps", Slider::kRotaryKnob, false, true, none, 0, 40, 0.0f, false},
        {"knob ctrl 4000 px", Slider::kRotaryKnob, false, true, ctrl, 0, -4000, 1.0f, true},
        {"knob ctrl 2000 px", Slider::kRotaryKnob, false, true, ctrl, 0, -2000, 0.5f, true},
        {"knob right button fine", Slider::kRotaryKnob, false, true, right, 0, -400, 0.1f, true},
        {"knob ctrl without fine tune", Slider::kRotaryKnob, false, false, ctrl, 0, -250, 1.0f, false},
        {"knob follows the mouse: its height", Slider::kRotaryKnob, true, true, ctrl, 0, -80, 1.0f, false},
        {"horizontal fader 250 px right", Slider::kHorizontalFader, false, true, none, 250, 0, 1.0f, false},
        {"horizontal fader follows: its width", Slider::kHorizontalFader, true, true, none, 200, 0, 1.0f, false},
        {"draggable text ignores follow-mouse", Slider::kDraggableText, true, true, none, 0, -125, 0.5f, false},
    };
    for (const auto& c : cases)
    {
        Set(1, 0.0f);
        Attributes attributes;
        attributes.style = c.style;
        attributes.followMouse = c.followMouse;
        attributes.fineTune = c.fineTune;
        Slider slider("s", attributes, &mGenerator, 1);
        slider.setSize(200, 80);
        // The expected values count the drag from 0, so the press must not move the value.
        slider.mPressOnCursorKeepsValue = true;
        slider.mouseDown(MakeDragEvent(&slider, 0, 40, 0, 0, c.mods));
        slider.mouseDrag(MakeDragEvent(&slider, 0, 40, c.dx, c.dy, c.mods));
        EXPECT_NEAR(Value(1), c.expected, 1e-5f) << c.name;
        // Read before the release, while the drag is still going on.
        EXPECT_EQ(slider.IsFineTuneActive(), c.fine) << c.name;
        slider.mouseUp(MakeDragEvent(&slider, 0, 40, c.dx, c.dy, c.mods));
    }
}

TEST_F(Sliders, CircularKnobWraps)
{
    Set(1, 0.9f);
    Attributes attributes;
    attributes.circular = true;
    Slider slider("s", attributes, &mGenerator, 1);
    slider.setSize(50, 50);
    slider.mouseDown(MakeDragEvent(&slider, 10, 10, 0, 0));
    slider.mouseDrag(MakeDragEvent(&slider, 10, 10, 0, -50));
    // 50 px up add 50 / 250 = 0.2, so 0.9 becomes 1.1 and wraps to 0.1.
    EXPECT_NEAR(Value(1), 0.1f, 1e-5f);
    slider.mouseDrag(MakeDragEvent(&slider, 10, 10, 0, 250));
    // Counted from the press, 250 px down take 0.9 to -0.1.
    EXPECT_NEAR(Value(1), 0.9f, 1e-5f) << "below 0 wraps to the top";
}

TEST_F(Sliders, SteppedParameterSnaps)
{
    Slider slider("s", Attributes{}, &mGenerator, 2);
    EXPECT_FLOAT_EQ(slider.GetDiscreteStepCount(), 5.0f);
    // Positions between two steps land on a step: 0.3 gives 0.25 and 0.99 gives 1.
    const struct
    {
        float position;
        float value;
    } cases[] = {{0.99f, 1.0f}, {0.5f, 0.5f}, {0.3f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        slider.SetValueFromGui(c.position);
        EXPECT_FLOAT_EQ(Value(2), c.value) << c.position;
    }
    Attributes offset;
    offset.discreteValueOffset = 1;
    // Item numbering needs steps, and parameter 1 has none, so the constructor itself throws.
    EXPECT_THROW(Slider("c", offset, &mGenerator, 1), CException) << "offset on a continuous parameter";
}

TEST_F(Sliders, PrecisionQuantisesAndPrintsValues)
{
    Attributes attributes;
    attributes.mapping = Brivant::MappingTools::Mapping("linear", -1, 0.0f, 100.0f);
    attributes.mappingGiven = true;
    attributes.precision = 1;
    Slider slider("s", attributes, &mGenerator, 1);
    std::vector<double> scaled;
    slider.mValueScaledChanged.connect([&](double, double v) { scaled.push_back(v); });
    // On a range of 0 to 100, 0.12345 stands for 12.345. One decimal makes it 12.3, and that is
    // turned back into 0.123 for the parameter, so the stored value and the printed text agree.
    slider.SetValueFromGui(0.12345f);
    EXPECT_NEAR(Value(1), 0.123f, 1e-6f);
    EXPECT_EQ(slider.GetValueText(1), "12.3");
    // One change must be reported once, with the rounded value in the mapped range.
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_NEAR(scaled[0], 12.3, 1e-4);

    // With a precision of -1 the number of decimals follows the size of the value: three below 1,
    // two below 10, one below 100 and none for 500. Zero gets two, and the sign does not count.
    const struct
    {
        float mapped;
        const char* text;
    } automatic[] = {{0.5f, "0.500"}, {5.0f, "5.00"}, {50.0f, "50.0"}, {500.0f, "500"}, {0.0f, "0.00"}, {-5.0f, "-5.00"}};
    // The mapping is put on the parameter this time, not in the attributes; the slider has to pick
    // it up from there, so 0.05 prints as 50.0.
    SetMapping(1, Brivant::MappingTools::Mapping("linear", -1, 0.0f, 1000.0f));
    Slider plain("p", Attributes{}, &mGenerator, 1);
    for (const auto& c : automatic)
        EXPECT_EQ(Slider::DecimalText(c.mapped, -1), c.text) << c.mapped;
    Set(1, 0.05f);
    EXPECT_EQ(plain.GetValueText(1), "50.0");
}

TEST_F(Sliders, DraggableTextOnItems)
{
    Attributes attributes;
    attributes.style = Slider::kDraggableText;
    attributes.discreteValueOffset = 1;
    Slider slider("t", attributes, &mGenerator, 2);
    // 0.5 is index 2 of five, the item c; with the offset of 1 its number is 3.
    Set(2, 0.5f);
    EXPECT_EQ(slider.mText, "c");
    EXPECT_EQ(slider.GetValueText(2), "3") << "items numbered from 1";
    ASSERT_NE(slider.GetValueEditor(), nullptr);
    slider.GetValueEditor()->setText("1");
    // Setting the text alone does not change the value; the return key callback reads it. The
    // offset is taken off again, so 1 becomes index 0.
    slider.textEditorReturnKeyPressed(*slider.GetValueEditor());
    EXPECT_FLOAT_EQ(Value(2), 0.0f) << "typing 1 selects the first item";
    slider.GetValueEditor()->setText("-");
    slider.textEditorReturnKeyPressed(*slider.GetValueEditor());
    EXPECT_FLOAT_EQ(Value(2), 0.0f) << "a text that does not parse changes nothing";
}

TEST_F(Sliders, FaderJumpsOnlyOutsideItsCursor)
{
    // The track is 100 px high and 0.5 puts the cursor around its middle, so a press at 45 hits it
    // and changes nothing. A press at 10 misses it and gives 1 - 10 / 100 = 0.9; 95 gives 0.05.
    // With a cursor size of 0 a press does not jump at all.
    const struct
    {
        int cursor;
        float pressY;
        float expected;
    } cases[] = {{0, 10.0f, 0.5f}, {20, 45.0f, 0.5f}, {20, 10.0f, 0.9f}, {20, 95.0f, 0.05f}};
    for (const auto& c : cases)
    {
        Set(1, 0.5f);
        Attributes attributes;
        attributes.style = Slider::kVerticalFader;
        attributes.faderCursorSize = c.cursor;
        Slider slider("f", attributes, &mGenerator, 1);
        slider.setSize(20, 100);
        slider.UpdateAfterChildrenLoading();
        slider.mouseDown(MakeDragEvent(&slider, 5, c.pressY, 0, 0));
        EXPECT_NEAR(Value(1), c.expected, 1e-5f) << c.cursor << " at " << c.pressY;
        slider.mouseUp(MakeDragEvent(&slider, 5, c.pressY, 0, 0));
    }
}

TEST_F(Sliders, AutomaticResetGlidesBackInTenSteps)
{
    // Starts at 1 with a default of 0, so the glide has the full range to cover.
    Register(3, "Bend", 1.0f, {}, 0.0f);
    Attributes attributes;
    attributes.automaticResetMs = 100;
    Slider slider("r", attributes, &mGenerator, 3);
    // The release starts the glide, even without a press before it.
    slider.mouseUp(MakeDragEvent(&slider, 0, 0, 0, 0));
    std::vector<float> values;
    // Calls the timer by hand instead of waiting. The limit of 12 ends the loop if the timer never
    // stops, and exactly 10 values show that it stopped itself after the tenth step of 0.1.
    for (int tick = 0; tick < 12 && (tick == 0 || slider.GetReset().isTimerRunning()); ++tick)
    {
        slider.GetReset().timerCallback();
        values.push_back(Value(3));
    }
    ASSERT_EQ(values.size(), 10u);
    EXPECT_NEAR(values[0], 0.9f, 1e-5f);
    EXPECT_NEAR(values[4], 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(values[9], 0.0f);
}

TEST_F(Sliders, GesturesAreBalanced)
{
    Slider slider("g", Attributes{}, &mCounting, 1);
    slider.setSize(40, 40);
    slider.mouseDown(MakeDragEvent(&slider, 5, 5, 0, 0));
    // Must not begin a second gesture, since one release follows.
    slider.mouseDown(MakeDragEvent(&slider, 5, 5, 0, 0)); // a forwarded second press
    // Disabled while pressed: the release still has to end the gesture, or the begun one would
    // stay open.
    slider.setEnabled(false);
    slider.mouseUp(MakeDragEvent(&slider, 5, 5, 0, 0));
    EXPECT_EQ(mCounting.mCount.begun, 1);
    EXPECT_EQ(mCounting.mCount.ended, 1);
}

/** Writes a vertical strip of frames of 8 x 8 pixels, frame k filled with red k * 3. */
std::string WriteStrip(Brivant::Testing::TempFolder& folder, int frames)
{
    // Red is k * 3, so 64 frames reach 189; more than 86 frames would overflow the 8 bits and make
    // colours ambiguous.
    juce::Image strip(juce::Image::ARGB, 8, 8 * frames, true);
    {
        // Its own scope ends the drawing before the image is written out.
        juce::Graphics g(strip);
        for (int k = 0; k < frames; ++k)
        {
            g.setColour(juce::Colour(static_cast<juce::uint8>(k * 3), 0, 0));
            g.fillRect(0, 8 * k, 8, 8);
        }
    }
    const juce::File file(juce::String(folder.Path().string()) + "/knob_" + juce::String(frames) + ".png");
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(strip, out);
    // The stream is closed on return, so the caller can load the picture straight away.
    return file.getFullPathName().toStdString();
}

TEST_F(Sliders, FilmStripShowsTheFrameOfTheValue)
{
    Brivant::Testing::TempFolder folder;
    Attributes attributes;
    attributes.frameCount = 64;
    Slider knob("k", attributes, &mGenerator, 1);
    ASSERT_TRUE(Slider::StoreImageStrip(knob, WriteStrip(folder, 64), 64));
    knob.setSize(16, 16);
    // The frame is 64 times the value, cut to a whole number, plus 1: 0.2 gives 12.8 and so frame
    // 13. A value of 1 would give 65 and is held at 64.
    const struct
    {
        float value;
        int frame;
    } cases[] = {{0.0f, 1}, {0.5f, 33}, {0.999f, 64}, {1.0f, 64}, {0.2f, 13}};
    for (const auto& c : cases)
    {
        Set(1, c.value);
        EXPECT_EQ(knob.GetCurrentFrame(), c.frame) << c.value;
        juce::Image image(juce::Image::ARGB, 16, 16, true);
        {
            juce::Graphics g(image);
            knob.DrawComponent(g);
        }
        // The centre pixel identifies the frame drawn: frame 33 is k = 32, red 96.
        EXPECT_EQ(image.getPixelAt(8, 8).getRed(), (c.frame - 1) * 3) << c.value;
    }
}

TEST_F(Sliders, BarWithAnOriginFillsTheSpan)
{
    const juce::Colour fg(0xff00ff00u);
    const juce::Colour bg(0xff000080u);
    // At 100 px one pixel is 0.01. The filled part runs between origin and value, whichever is
    // lower. Pixel rows count from the top, so a vertical bar from 0 to 0.3 fills 70 to 100, and
    // the knob with an origin at 0.5 and a value of 0.25 fills 50 to 75.
    const struct
    {
        int style;
        float origin;
        float value;
        int from;
        int to; // filled pixels [from, to) along the axis
    } cases[] = {
        {Slider::kHorizontalBar, 0.5f, 0.25f, 25, 50},
        {Slider::kHorizontalBar, 0.5f, 0.8f, 50, 80},
        {Slider::kHorizontalBar, 0.0f, 0.4f, 0, 40},
        {Slider::kVerticalBar, 0.0f, 0.3f, 70, 100},
        {Slider::kRotaryKnob, 0.5f, 0.25f, 50, 75},
    };
    for (const auto& c : cases)
    {
        Set(1, c.value);
        Attributes attributes;
        attributes.style = c.style;
        attributes.startPoint = c.origin;
        Slider slider("b", attributes, &mGenerator, 1);
        slider.setSize(100, 100);
        slider.mForegroundColour = fg;
        slider.mBackgroundColour = bg;
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g(image);
            slider.DrawComponent(g);
        }
        const bool horizontal = c.style == Slider::kHorizontalBar;
        for (int i = 0; i < 100; i += 1)
        {
            // One line through the middle is enough: along x for the horizontal bar, along y for
            // the other styles.
            const juce::Colour pixel = horizontal ? image.getPixelAt(i, 50) : image.getPixelAt(50, i);
            const bool filled = i >= c.from && i < c.to;
            EXPECT_EQ(pixel == fg, filled) << c.style << " origin " << c.origin << " value " << c.value << " pixel " << i;
        }
    }
}

TEST_F(Sliders, PropertiesCarryTheValue)
{
    Set(1, 0.25f);
    Attributes attributes;
    attributes.reverse = true;
    Slider slider("p", attributes, &mGenerator, 1);
    // The text has six decimals and carries the parameter's value as it is; reverse does not turn
    // it into 0.75.
    EXPECT_EQ(slider.GetProperties()["slidervalue"], "0.250000");
    EXPECT_TRUE(slider.SetProperties({{"name", "p"}, {"slidervalue", "0.75"}}));
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
}
} // namespace
