/*
 * Drives a slider paired with a button of the same size through synthetic mouse events and checks
 * which of the two reacts. While the button is off it is visible and takes the press; once on, it
 * is hidden and the slider moves the parameter. The slider gets only a pointer to the button, so
 * each test declares the button first and it outlives the slider.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "basictools/CException.h"
#include "core/SliderTogglable.h"

namespace
{
using Brivant::JuceBrivantLib::Button;
using Brivant::JuceBrivantLib::Slider;
using Brivant::JuceBrivantLib::SliderTogglable;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::ParameterFixture;

class SliderTogglables : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(1, "Amount", 0.0f);
    }
};

TEST_F(SliderTogglables, ButtonSwitchesTheSliderOnAndAClickSwitchesItOff)
{
    Button button("switch", true);
    button.mClickOnMouseDown = true;
    SliderTogglable slider("amount", Slider::SSliderAttribute{}, &mGenerator, 1, &button);
    slider.setSize(40, 80);
    button.setSize(40, 80);
    EXPECT_TRUE(button.isVisible());
    EXPECT_FALSE(slider.IsSliderActive());

    // The press on the button switches it on and starts the slider's press; its drag moves the slider.
    button.mouseDown(MakeDragEvent(&button, 5, 40, 0, 0));
    EXPECT_TRUE(slider.IsSliderActive());
    EXPECT_FALSE(button.isVisible());
    // The drag ends 125 above the press and takes the value from the registered 0.0 to 0.5. It is
    // sent to the button, now hidden, because JUCE keeps sending drag and release to the component
    // that took the press.
    button.mouseDrag(MakeDragEvent(&button, 5, 40, 0, -125));
    EXPECT_NEAR(Value(1), 0.5f, 1e-5f);
    button.mouseUp(MakeDragEvent(&button, 5, 40, 0, -125));
    EXPECT_TRUE(slider.IsSliderActive()) << "a drag keeps it on";

    // A click on the slider without a drag switches the button off again.
    slider.mouseDown(MakeDragEvent(&slider, 5, 40, 0, 0));
    slider.mouseUp(MakeDragEvent(&slider, 5, 40, 0, 0));
    EXPECT_FALSE(slider.IsSliderActive());
    EXPECT_TRUE(button.isVisible());
    slider.mouseDown(MakeDragEvent(&slider, 5, 40, 0, 0));
    // This drag would raise the value above 0.5 if the slider still listened.
    slider.mouseDrag(MakeDragEvent(&slider, 5, 40, 0, -100));
    EXPECT_NEAR(Value(1), 0.5f, 1e-5f) << "no drag while the button is off";
    slider.mouseUp(MakeDragEvent(&slider, 5, 40, 0, -100));
}

TEST_F(SliderTogglables, ConstructionErrors)
{
    Button pressButton("p", true);
    pressButton.mClickOnMouseDown = true;
    Button releaseButton("r", true);
    Button wide("w", true);
    wide.mClickOnMouseDown = true;
    // The new slider has no size yet, so 10 x 0 differs from it in width alone, and 0 x 10 below
    // in height alone. The unsized pressButton matches it.
    wide.setSize(10, 0);
    Button tall("t", true);
    tall.mClickOnMouseDown = true;
    tall.setSize(0, 10);
    const struct
    {
        Button* button;
        const char* error;
    } cases[] = {
        {nullptr, "Button cannot be null"},
        {&releaseButton, "Button should be triggered on mouse down for the slidertogglable"},
        {&wide, "Slider and Button should have the same width"},
        {&tall, "Slider and Button should have the same height"},
    };
    for (const auto& c : cases)
    {
        try
        {
            SliderTogglable slider("s", Slider::SSliderAttribute{}, &mGenerator, 1, c.button);
            ADD_FAILURE() << c.error;
        }
        catch (const Brivant::CException& e)
        {
            // A result of 0 from rfind at position 0 means the text starts with the expected
            // message; whatever follows it is ignored.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
    EXPECT_NO_THROW(SliderTogglable("s", Slider::SSliderAttribute{}, &mGenerator, 1, &pressButton));
}
} // namespace
