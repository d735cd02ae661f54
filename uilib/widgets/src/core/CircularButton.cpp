/*
 * Moves a discrete parameter to another of its items on a click, going round at both ends. The
 * button keeps no position of its own: Step reads the controller's current value each time, so
 * changes made elsewhere are taken into account. The base toggle state only shows that the button
 * is held down, and mClickOnMouseDown decides whether the press or the release calls Step.
 */
#include "core/CircularButton.h"

#include <memory>
#include <string>

#include "description/BuildContext.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"
#include "widgets/core/ButtonControlled.h"

namespace Brivant::JuceBrivantLib
{
CircularButton::CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               uint32_t parameterId, int step)
    : Button(name, false), IViewControlled(generator, parameterId, this), mStep(step)
{
}

void CircularButton::Step()
{
    DeclarativeUI::IParameterController& controller = GetParameterController();
    const int n = controller.GetNbValues();
    if (n < 1)
    {
        BrivantLog("param", kLogError, "Parameter is not discrete for circular button");
        return;
    }
    // Turns the value into an item index. With n = 4, a value of 1/3 gives 1, and 1.0 gives 4,
    // capped to 3.
    const int k = juce::jmin(n - 1, static_cast<int>(static_cast<float>(n) * juce::jlimit(0.0f, 1.0f, controller.GetValue())));
    // The remainder keeps the sign of its left operand, so a backward step needs the correction
    // below: from item 0 with a step of -1 and n = 4, -1 becomes 3.
    int next = (k + mStep) % n;
    if (next < 0)
        next += n;
    controller.BeginEdit();
    // Items are spread so that the first is 0.0 and the last 1.0; item 2 of 4 is written as 2/3,
    // which reads back as item 2. A single item would divide by zero, so it gets 0.0.
    SetActiveParamsValue(n == 1 ? 0.0f : static_cast<float>(next) / static_cast<float>(n - 1), true);
    controller.EndEdit();
}

void CircularButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    GetParameterController().HandleMouseDown(event.mods.isRightButtonDown());
    if (GetNbParams() > 0 && GetMidiAssignable(GetParamIdFromIndex(0)).IsHighlighted())
        return;
    // Shows the pressed look; the parameter is changed only by Step.
    Button::SetToggleState(true);
    if (mClickOnMouseDown)
        Step();
    SmartComponent::mouseDown(event);
}

void CircularButton::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || (GetNbParams() > 0 && GetMidiAssignable(GetParamIdFromIndex(0)).IsHighlighted()))
        return;
    Button::SetToggleState(false);
    if (!mClickOnMouseDown)
        Step();
    SmartComponent::mouseUp(event);
}

void CircularButton::DrawComponent(juce::Graphics& g)
{
    Button::DrawComponent(g);
    PaintBoundButtonHighlight(*this, *this, g);
}

CircularButton* CircularButton::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SToggleAttribute toggle = GetToggleAttribute(node, context);
    const xml_tools::XmlAttribute* step = node->first_attribute("step");
    // Without a "step" attribute the button advances by one item. The accepted range is symmetric,
    // so a negative step goes backward.
    auto button = std::make_unique<CircularButton>(name, &builder, attributes.id, step != nullptr ? CheckedNumbers::RequireInt(step->value(), -DeclarativeUI::kMaxElementCount, DeclarativeUI::kMaxElementCount, "step") : 1);
    if (!button->SetToggleImages(toggle))
        throw CException("Can't find image for circularbutton " + name, "Create", __LINE__);
    button->mClickOnMouseDown = toggle.clickOnPress;
    button->mHasActiveTextColour = true;
    button->mActiveTextColour = toggle.activeTextColour;
    FinishBoundButton(node, name, builder, context, attributes, *button, *button);
    return button.release();
}
} // namespace Brivant::JuceBrivantLib
