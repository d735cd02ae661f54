/*
 * Builds and draws a knob that swaps between two film strips as the mouse enters and leaves.
 * Create loads the normal strip, binds the parameter and the MIDI assignment, then loads the hover
 * strip under its own key and sizes the component from the wider of the two. The mouse handlers
 * only switch mCurrentKey, which DrawComponent reads to choose the frame and where it goes.
 */
#include "panelcontrols/HoverableSlider.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "panelcontrols/FrameStrip.h"
#include "core/ParameterBindingAttributes.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
HoverableSlider* HoverableSlider::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         IMidiAssignmentManager* midiManager, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SSliderAttribute attributes = GetSliderAttribute(node, context);
    auto knob = std::make_unique<HoverableSlider>(name, attributes, context.mGenerator, parameters.id);
    // Unlike the hover strip, the normal one must be found; the exception frees the knob through
    // its unique_ptr.
    if (!StoreImageStrip(*knob, attributes.imagePath, attributes.frameCount))
        throw CException("Can't find image strip " + attributes.imagePath + " for slider " + name, __FILE__, __LINE__);
    ApplyParameterBindingAttributes(node, name, context, parameters, knob.get());
    knob->InitMidiAssignables(midiManager, knob.get());
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(knob.get(), knob.get());

    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const xml_tools::XmlAttribute* hover = DeclarativeUI::UIBuilderUtils::GetAttribute(kHoverImageKey, node, style);
    // The hover strip may be named on the node or in its style. This check must precede the use of
    // hover below.
    xml_tools::RequiredAttribute(hover, kHoverImageKey);
    // A hover strip that cannot be found leaves empty hover frames.
    StoreFrameStrip(*knob, kHoverImageKey, DeclarativeUI::ReplaceAll(std::string(hover->value()), context.mMacros),
                    attributes.frameCount);
    if (const xml_tools::XmlAttribute* radius = DeclarativeUI::UIBuilderUtils::GetAttribute("hit-radius", node, style))
        knob->SetHitRadius(CheckedNumbers::ReadFloat(radius->value(), -FLT_MAX, FLT_MAX));

    // Comparing the widths makes the component large enough for either strip. Equal widths choose
    // the hover strip, while empty hover frames have width 0 and leave the choice to the normal
    // one.
    const int normalWidth = knob->GetImageFromStrip(kImageKey, 1).getWidth();
    const int hoverWidth = knob->GetImageFromStrip(kHoverImageKey, 1).getWidth();
    knob->SetSizeFromImage(normalWidth > hoverWidth ? kImageKey : kHoverImageKey);
    return knob.release();
}

HoverableSlider::HoverableSlider(const std::string& name, const SSliderAttribute& attributes,
                                 DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : Slider(name, attributes, generator, parameterId)
{
}

HoverableSlider::~HoverableSlider() = default;

void HoverableSlider::SetHitRadius(float radius)
{
    // Zero, negative values and NaN leave the earlier radius in place.
    if (radius > 0.0f)
        mHitRadius = radius;
}

void HoverableSlider::mouseEnter(const juce::MouseEvent& /*event*/)
{
    mCurrentKey = kHoverImageKey;
}

void HoverableSlider::mouseExit(const juce::MouseEvent& /*event*/)
{
    mCurrentKey = kImageKey;
}

bool HoverableSlider::hitTest(int x, int y)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float r = w / 2.0f;
    const float dx = static_cast<float>(x) - w / 2.0f;
    const float dy = static_cast<float>(y) - h / 2.0f;
    if (!(dx * dx + dy * dy < r * r * mHitRadius))
        return false;
    return Slider::hitTest(x, y);
}

void HoverableSlider::DrawComponent(juce::Graphics& g)
{
    const juce::Image frame = GetImageFromStrip(mCurrentKey, mCurrentFrame);
    if (!frame.isValid())
        return;
    const int W = getWidth();
    const int H = getHeight();
    juce::Rectangle<int> destination(0, 0, W, H);
    // Only the normal strip is scaled down; a hover frame fills the component.
    if (mCurrentKey == kImageKey)
    {
        const juce::Image hover = GetImageFromStrip(kHoverImageKey, mCurrentFrame);
        // Without hover frames there is no relative size: the frame fills the knob.
        if (hover.isValid() && hover.getWidth() > 0)
        {
            // The margins are rounded: truncating W (1 - r) / 2 leaves an 80 px frame in 100 px one pixel off centre.
            const float r = static_cast<float>(frame.getWidth()) / static_cast<float>(hover.getWidth());
            // A 60 px frame against a 120 px hover frame gives r = 0.5, so in a component 120 px
            // square the margins are 30 and the size is 60. The ratio comes from the widths alone
            // and serves both directions.
            destination = {static_cast<int>(std::round(static_cast<float>(W) * (1.0f - r) * 0.5f)),
                           static_cast<int>(std::round(static_cast<float>(H) * (1.0f - r) * 0.5f)),
                           static_cast<int>(static_cast<float>(W) * r), static_cast<int>(r * static_cast<float>(H))};
        }
    }
    // With fillAlpha set, the frame acts as a mask: its opaque parts are filled with the current
    // colour of g instead of its own pixels.
    const auto draw = [&](bool fillAlpha) {
        g.drawImage(frame, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(), 0, 0,
                    frame.getWidth(), frame.getHeight(), fillAlpha);
    };
    draw(false);
    // The parameter count is tested first, so the controller is asked for an id only when there is
    // a parameter. A highlight is filled through the frame's shape, over the picture just drawn.
    if (GetNbParams() > 0 && GetMidiAssignable(GetParameterController().GetParamId()).PaintMidiHighlight(g))
        draw(true);
    // The foreground colour goes on last as a tint, so a fully transparent one leaves the picture
    // as it is.
    g.setColour(mForegroundColour);
    draw(true);
}

BRIVANT_UI_REGISTRATION(widgets_hoverable_knob)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        HoverableSlider::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return HoverableSlider::Create(node, name, builder.GetMidiAssignmentManager(), builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
