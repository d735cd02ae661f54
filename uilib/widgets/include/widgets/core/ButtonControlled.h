#pragma once

#include "uiengine/IViewControlled.h"
#include "uiengine/ParametersAttributes.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

/**
    A button whose toggle state mirrors a parameter: on while the parameter holds the state-on value
    (optionally inverted). A click writes the value; with an automatic reset time the button fades
    back off after the parameter returns to off.
*/
class ButtonControlled : public Button, public DeclarativeUI::IViewControlled
{
public:
    ButtonControlled(const std::string& name, bool toggle, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t parameterId);
    ~ButtonControlled() override;

    void mouseEnter(const juce::MouseEvent& event) override { Button::mouseEnter(event); }
    void mouseExit(const juce::MouseEvent& event) override { Button::mouseExit(event); }
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    /** The Button behaviour, then the value of the new state goes to the parameter. */
    void SetToggleState(bool on) override;
    void OnParameterChanged(uint32_t paramId) override;

    /** Writes the value of the current state to the parameter. */
    void SendValueToParameter();

    /** Builds the button of a "buttoncontrolled" or "icon-buttoncontrolled" element. */
    static ButtonControlled* Create(const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder, DeclarativeUI::BuildContext& context);

    void SetInvert(bool invert) { mInvert = invert; }
    void SetResetTime(int milliseconds) { mReset.SetResetTime(milliseconds); }
    void SetStateValues(float on, float off)
    {
        mStateOnValue = on;
        mStateOffValue = off;
    }
    ButtonTimerReset& GetReset() { return mReset; }

protected:
    /** Whether MIDI learn highlights the first parameter. */
    bool IsMidiHighlighted();

    ButtonTimerReset mReset;
    bool mInvert = false;
    float mStateOnValue = 1.0f;
    float mStateOffValue = 0.0f;
};

/** Paints the MIDI learn highlight of a bound button over its shape. */
void PaintBoundButtonHighlight(Button& button, DeclarativeUI::IViewControlled& bound, juce::Graphics& g);

/** The end of a bound button's Create: binding attributes, MIDI assignables and the parameter tooltip. */
void FinishBoundButton(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                       DeclarativeUI::BuildContext& context, const DeclarativeUI::ParameterAttributes& attributes,
                       Button& button, DeclarativeUI::IViewControlled& bound);
} // namespace Brivant::JuceBrivantLib
