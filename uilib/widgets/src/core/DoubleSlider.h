#pragma once

#include "widgets/core/Slider.h"

namespace Brivant::JuceBrivantLib
{
/**
    A slider bound to two parameters on one control: a left drag edits the first, a right-button
    or Shift drag the second; a double-click resets both.
*/
class DoubleSlider : public Slider
{
public:
    DoubleSlider(const std::string& name, const SSliderAttribute& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void DrawComponent(juce::Graphics& g) override { Slider::DrawComponent(g); }
    float GetDragSensitivity(const juce::MouseEvent& event) override;

    /** Makes parameter index (0 or 1) the edited one; without a second parameter the first stays. */
    void SelectParameter(int index);

    /** Builds the slider of a "double_knob" or "double_fader" element. */
    static DoubleSlider* Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                                DeclarativeUI::BuildContext& context);
};
} // namespace Brivant::JuceBrivantLib
