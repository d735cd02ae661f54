#pragma once

#include "widgets/core/Button.h"
#include "widgets/core/Slider.h"

namespace Brivant::JuceBrivantLib
{
/**
    A slider under a button of its size: the button shows while it is off; once a press switches it
    on, the slider is drawn and dragged, and a click on the slider without a drag switches it off.
    The button (not owned) is placed over the slider as a child.
*/
class SliderTogglable : public Slider, public DeclarativeUI::ISmartComponentListener
{
public:
    SliderTogglable(const std::string& name, const SSliderAttribute& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId, Button* button);
    ~SliderTogglable() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void DrawComponent(juce::Graphics& g) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    bool IsSliderActive() const { return mButton != nullptr && mButton->GetToggleState(); }

private:
    void SwitchOff();

    Button* mButton;
    bool mDragged = false;
};
} // namespace Brivant::JuceBrivantLib
