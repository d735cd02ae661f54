#pragma once

#include "uiengine/IViewControlled.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

/** A monostable button that steps a discrete parameter by a fixed step on each click, wrapping around. */
class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId,
                   int step);
    ~CircularButton() override = default;

    void mouseEnter(const juce::MouseEvent& event) override { Button::mouseEnter(event); }
    void mouseExit(const juce::MouseEvent& event) override { Button::mouseExit(event); }
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void DrawComponent(juce::Graphics& g) override;
    void OnParameterChanged(uint32_t /*paramId*/) override {}

    /** Moves the parameter by the step, wrapping around its items. */
    void Step();

    /** Builds the button of a "circularbutton" element. */
    static CircularButton* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder, DeclarativeUI::BuildContext& context);

private:
    int mStep;
};
} // namespace Brivant::JuceBrivantLib
