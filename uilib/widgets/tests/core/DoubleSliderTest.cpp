/*
 * Drags and double-clicks a double_knob built on two parameters and checks that each gesture edits
 * the right one. The mouse button and the modifier keys choose the parameter and the speed, and
 * after a release the controller must be back on the first parameter.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "core/DoubleSlider.h"

namespace
{
using Brivant::JuceBrivantLib::DoubleSlider;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::MakeDragEvent;

class DoubleSliders : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // The last argument is the default that a double-click restores. The two differ and
        // neither is 0, so a swap or a missing reset shows.
        Register(1, "Depth1", 0.0f, {}, 0.2f);
        Register(2, "Depth2", 0.0f, {}, 0.7f);
    }
    DoubleSlider* BuildDouble()
    {
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <double_knob title="dk" x="0" y="0" w="40" h="80">
              <multiple_params param="Depth1"/><multiple_params param="Depth2"/></double_knob>
            </components></rootnode>)"))
            return nullptr;
        return dynamic_cast<DoubleSlider*>(Find("dk"));
    }
};

TEST_F(DoubleSliders, GesturesEditTheirParameter)
{
    DoubleSlider* slider = BuildDouble();
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetNbParams(), 2);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    // An ordinary drag covers the full range in 250 px, so 125 px upwards adds 0.5. With ctrl 2000
    // px adds the same, which makes it 16 times finer. Right button and shift edit the second
    // parameter, and the one not edited must stay at 0.
    const struct
    {
        const char* name;
        juce::ModifierKeys mods;
        float dy;
        float first;
        float second;
    } cases[] = {
        {"right drag 250 px", right, -250.0f, 0.0f, 1.0f},
        {"shift drag 125 px", shift, -125.0f, 0.0f, 0.5f},
        {"left drag 125 px", left, -125.0f, 0.5f, 0.0f},
        {"ctrl drag 2000 px is fine", ctrl, -2000.0f, 0.5f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Both return to 0 before the press, so each row measures its own drag and not what the
        // last one left.
        Descriptors::getInstance()->SetParameterValue(1, 0.0f, true);
        Descriptors::getInstance()->SetParameterValue(2, 0.0f, true);
        slider->mouseDown(MakeDragEvent(slider, 5.0f, 40.0f, 0.0f, 0.0f, c.mods));
        slider->mouseDrag(MakeDragEvent(slider, 5.0f, 40.0f, 0.0f, c.dy, c.mods));
        EXPECT_NEAR(Value(1), c.first, 1e-5f) << c.name;
        EXPECT_NEAR(Value(2), c.second, 1e-5f) << c.name;
        slider->mouseUp(MakeDragEvent(slider, 5.0f, 40.0f, 0.0f, c.dy, c.mods));
        EXPECT_EQ(slider->GetParameterController().GetParamId(), 1u) << c.name << ": the first is shown again";
    }
    slider->mouseDoubleClick(MakeDragEvent(slider, 5.0f, 40.0f, 0.0f, 0.0f, left));
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    EXPECT_FLOAT_EQ(Value(2), 0.7f);
    EXPECT_EQ(slider->GetParameterController().GetParamId(), 1u);
}
} // namespace
