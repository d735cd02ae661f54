/*
 * Keeps a button's on/off state and its bound parameter in step, in both directions. A click goes
 * through SetToggleState, which stores the state and then writes the matching value with
 * SendValueToParameter. A parameter change arrives in OnParameterChanged, which goes through the
 * base class or mReset instead, so it does not call the writing override. mInvert swaps the
 * meaning of on and off on both paths. Highlight painting and the binding steps are free
 * functions, so other bound buttons can share them.
 */
#include "widgets/core/ButtonControlled.h"

#include <memory>
#include <string>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/images/BrivantImageManager.h"
#include "core/ParameterBindingAttributes.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::UIBuilderUtils::GetAttribute;

namespace
{
float Clamped(float value)
{
    return juce::jlimit(0.0f, 1.0f, value);
}
} // namespace

void PaintBoundButtonHighlight(Button& button, DeclarativeUI::IViewControlled& bound, juce::Graphics& g)
{
    // The count is tested first because index 0 needs at least one bound parameter.
    if (bound.GetNbParams() == 0 || !bound.GetMidiAssignable(bound.GetParamIdFromIndex(0)).PaintMidiHighlight(g))
        return;
    juce::Image* image = button.GetStateImage();
    // The final true makes drawImage use the image's alpha as a mask filled with the current
    // brush, so the highlight takes the button's shape. A fully transparent image would mask
    // everything out, hence the rectangle.
    if (image == nullptr || BrivantImageManager::IsFullyTransparent(*image))
        g.fillRect(button.getLocalBounds());
    else
        g.drawImage(*image, 0, 0, button.getWidth(), button.getHeight(), 0, 0, image->getWidth(), image->getHeight(), true);
}

// CircularButton::Create passes one object as both button and bound, since some steps need its
// component side and others its parameter side.
void FinishBoundButton(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder,
                       DeclarativeUI::BuildContext& context, const DeclarativeUI::ParameterAttributes& attributes,
                       Button& button, DeclarativeUI::IViewControlled& bound)
{
    ApplyParameterBindingAttributes(node, name, context, attributes, &bound);
    bound.InitMidiAssignables(builder.GetMidiAssignmentManager(), &button);
    if (context.mParamTooltipManager != nullptr && attributes.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(&button, &bound);
}

ButtonControlled::ButtonControlled(const std::string& name, bool toggle,
                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : Button(name, toggle), IViewControlled(generator, parameterId, this), mReset(this, 0)
{
}

ButtonControlled::~ButtonControlled()
{
    // mReset was given this button, so its timer is stopped while the button is still whole.
    mReset.stopTimer();
}

bool ButtonControlled::IsMidiHighlighted()
{
    return GetNbParams() > 0 && GetMidiAssignable(GetParamIdFromIndex(0)).IsHighlighted();
}

void ButtonControlled::SendValueToParameter()
{
    const float stateValue = mState ? mStateOnValue : mStateOffValue;
    // With an on value of 1, an off value of 0 and mInvert set, a button that is on writes 0. The
    // callback below still receives the uninverted 1.
    const float target = mInvert ? (mState ? mStateOffValue : mStateOnValue) : stateValue;
    DeclarativeUI::IParameterController& controller = GetParameterController();
    // Returning here avoids an empty edit and makes repeated calls harmless, which the mouse
    // handlers rely on.
    if (Clamped(controller.GetValue()) == target)
        return;
    controller.BeginEdit();
    SetActiveParamsValue(target, true);
    controller.EndEdit();
    mValueChangedWithParamId(static_cast<int>(controller.GetParamId()), stateValue);
}

void ButtonControlled::OnParameterChanged(uint32_t /*paramId*/)
{
    if (GetNbParams() == 0)
        return;
    DeclarativeUI::IParameterController& controller = GetParameterController();
    const float value = Clamped(controller.GetValue());
    bool on = value > 0.0f;
    if (controller.IsDiscrete())
    {
        const int n = controller.GetNbValues();
        // Splits 0..1 into n equal items. With n = 4, an on value of 0.5 is item 2, so 0.6 counts
        // as on and 0.75, item 3, as off. The cap keeps 1.0 in the last item.
        const auto item = [n](float v) { return n < 1 ? 0 : juce::jmin(n - 1, static_cast<int>(v * static_cast<float>(n))); };
        on = item(mStateOnValue) == item(value);
    }
    if (on != mState)
        mValueChanged(value);
    // Equality means the button should show off: parameter off without inversion, or on with it.
    // That case goes through mReset instead of switching directly.
    if (on == mInvert)
        mReset.Start();
    else
        Button::SetToggleState(true);
}

void ButtonControlled::SetToggleState(bool on)
{
    Button::SetToggleState(on);
    SendValueToParameter();
}

void ButtonControlled::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // Comes before the highlight test, so the controller hears of the press even when the button
    // itself ignores it.
    GetParameterController().HandleMouseDown(event.mods.isRightButtonDown());
    if (IsMidiHighlighted())
        return;
    // The state flips before SmartComponent::mouseDown, so code run from there already sees the
    // new state.
    if (mClickOnMouseDown)
        SetToggleState(!mState);
    SmartComponent::mouseDown(event);
    if (mClickOnMouseDown)
        SendValueToParameter();
}

void ButtonControlled::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || IsMidiHighlighted())
        return;
    // A monostable button goes off wherever the pointer is released, while a toggle that acts on
    // release flips only if the release is over it.
    if (!mToggle)
        SetToggleState(false);
    if (IsReleaseOver(event))
    {
        if (mToggle && !mClickOnMouseDown)
            SetToggleState(!mState);
        SmartComponent::mouseUp(event);
    }
    // A toggle that acts on press has already sent its value in mouseDown.
    if (!(mToggle && mClickOnMouseDown))
        SendValueToParameter();
}

void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    // The id is ignored by OnParameterChanged, so 0 is only a filler.
    OnParameterChanged(0);
}

void ButtonControlled::DrawComponent(juce::Graphics& g)
{
    Button::DrawComponent(g);
    PaintBoundButtonHighlight(*this, *this, g);
}

ButtonControlled* ButtonControlled::Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes attributes = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SToggleAttribute toggle = GetToggleAttribute(node, context);
    auto button = std::make_unique<ButtonControlled>(name, toggle.toggle, &builder, attributes.id);
    if (!button->SetToggleImages(toggle))
        throw CException("Can't find image for buttoncontrolled " + name, "Create", __LINE__);
    button->ApplyToggleAttribute(toggle);
    if (DeclarativeUI::UIBuilderUtils::NodeName(node) == "icon-buttoncontrolled")
        button->SetIconAttribute(GetIconAttribute(node, context));
    ApplyParameterBindingAttributes(node, name, context, attributes, button.get());
    button->InitMidiAssignables(builder.GetMidiAssignmentManager(), button.get());
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    if (const auto* a = GetAttribute("invert", node, style))
    {
        button->mInvert = xml_tools::ParseBoolAttribute(a->value(), tag, a->name());
        button->OnParameterChanged(0);
    }
    // std::stoi throws if the text does not start with a number; the unique_ptr then frees the
    // button.
    if (const auto* a = GetAttribute("automatic-reset-ms", node, style)) button->mReset.SetResetTime(std::stoi(a->value()));
    const auto evaluate = [&](const xml_tools::XmlAttribute* a) {
        return static_cast<float>(DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants));
    };
    if (const auto* a = GetAttribute("state-on-value", node, style)) button->mStateOnValue = evaluate(a);
    if (const auto* a = GetAttribute("state-off-value", node, style)) button->mStateOffValue = evaluate(a);
    if (context.mParamTooltipManager != nullptr && attributes.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(button.get(), button.get());
    // Ownership passes to the caller only here, after the last step that can throw.
    return button.release();
}
} // namespace Brivant::JuceBrivantLib
