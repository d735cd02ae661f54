/*
 * Lets one slider edit two parameters by switching the current parameter index around each
 * gesture. A press with the right button or Shift selects the second parameter before the base
 * class handles the press, and the release goes back to the first, so a plain left drag finds the
 * first one current. The registration at the end serves two element tags with the same factory.
 */
#include "core/DoubleSlider.h"

#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"

namespace Brivant::JuceBrivantLib
{
DoubleSlider::DoubleSlider(const std::string& name, const SSliderAttribute& attributes,
                           DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : Slider(name, attributes, generator, parameterId)
{
}

void DoubleSlider::SelectParameter(int index)
{
    // With one bound parameter, index 1 fails this check and the current parameter stays, so
    // callers need not test the count.
    if (index < 0 || index >= GetNbParams())
        return;
    SetCurrentParamIndex(index);
    UpdateDiscreteSteps();
}

void DoubleSlider::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        GetParameterController().HandleMouseDown(true);
        SelectParameter(1);
    }
    else if (event.mods.isShiftDown())
    {
        SelectParameter(1);
        GetParameterController().HandleMouseDown(event.mods.isRightButtonDown());
    }
    Slider::mouseDown(event);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& /*event*/)
{
    // The gesture the press began ends on the parameter it began on.
    EndPendingEdit();
    SelectParameter(0);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent& /*event*/)
{
    // Each parameter is selected before its reset, and the last call makes the first one current
    // again for the next press.
    SelectParameter(0);
    ResetActiveParamsToDefault(true);
    SelectParameter(1);
    ResetActiveParamsToDefault(true);
    SelectParameter(0);
}

float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& event)
{
    // Without Ctrl the sensitivity is a fixed 250, so Shift, which picks the second parameter,
    // does not alter it.
    if (!event.mods.isCtrlDown())
    {
        mFineTuneActive = false;
        return 250.0f;
    }
    return Slider::GetDragSensitivity(event);
}

DoubleSlider* DoubleSlider::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                                   DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SSliderAttribute attributes = GetSliderAttribute(node, context);
    // The unique_ptr frees the slider if FinishCreate() throws; release() then hands ownership to
    // the caller.
    auto slider = std::make_unique<DoubleSlider>(name, attributes, &builder, parameters.id);
    slider->FinishCreate(node, name, builder, context, attributes, parameters, "double slider");
    return slider.release();
}

BRIVANT_UI_REGISTRATION(widgets_double_slider)
{
    const auto create = [](const xml_tools::XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        return DoubleSlider::Create(node, name, builder, builder.GetBuildContext());
    };
    DeclarativeUI::ElementRegistry::RegisterComponent("double_knob", create);
    DeclarativeUI::ElementRegistry::RegisterComponent("double_fader", create);
}
} // namespace Brivant::JuceBrivantLib
