/*
 * Turns one normalised parameter into a drive and paints the tanh curve for that drive over four
 * background rectangles. A parameter change stores the value and asks for a repaint; DrawComponent
 * then works out the drive once and a row for each column, so no curve is cached and a resize
 * needs no extra step. Create reads the colours and the parameter id from the XML node, and the
 * registration at the end ties it to the element's tag.
 */
#include "displays/DistortionScreen.h"

#include <cmath>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "skin/colours/BColour.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Drives at the values 0, 0.1 and so on up to 1. DriveOf scales by 10 and reads entry i + 1, so
// the table's length and that factor must change together.
constexpr float kDrives[11] = {1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.6f, 3.0f, 3.7f, 4.5f, 5.45f, 6.0f};
}

DistortionScreen::DistortionScreen(const std::string& name, const SDistortionScreenAttribute& colours,
                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : SmartComponent(name), IViewControlled(generator, parameterId, this), mParameterId(parameterId), mColours(colours)
{
    mClickOnMouseDown = true;
    mValue = GetParameterController(mParameterId).GetValue();
    setRepaintsOnMouseActivity(false);
    OnParameterChanged(mParameterId);
}

void DistortionScreen::OnParameterChanged(uint32_t /*paramId*/)
{
    mValue = GetParameterController(mParameterId).GetValue();
    repaint();
}

float DistortionScreen::DriveOf(float value)
{
    if (value >= 1.0f)
        return kDrives[10];
    // Written as a negation so that NaN lands here too and never reaches the cast to an index
    // below.
    if (!(value >= 0.0f))
        return kDrives[0];
    // A value of 0.25 gives f = 2.5, so i = 2 and r = 0.5, and the drive is halfway between 1.5
    // and 1.8, which is 1.65.
    const float f = value * 10.0f;
    const int i = static_cast<int>(f);
    const float r = f - static_cast<float>(i);
    return (1.0f - r) * kDrives[i] + r * kDrives[i + 1];
}

int DistortionScreen::CurveRow(int i, int w, int h, float drive)
{
    const float thickness = 0.007f * static_cast<float>(h);
    const double usable = static_cast<double>(h - static_cast<int>(thickness));
    // x runs from +drive at the left edge through 0 at the middle column towards -drive, and a
    // large row is low on the screen, so the curve rises to the right. With w = h = 200 and drive
    // 1, column 0 gives row 176 and column 100 gives row 100. w must not be 0; the paint loop
    // makes no call in that case.
    const float x = (1.0f - 2.0f * static_cast<float>(i) / static_cast<float>(w)) * drive;
    return static_cast<int>((std::tanh(static_cast<double>(x)) + 1.0) * usable * 0.5 + static_cast<double>(thickness));
}

void DistortionScreen::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int hw = w / 2;
    const int hh = h / 2;
    // The rectangles stop short of the centre and leave a two-pixel cross unpainted as the axes:
    // at width 200 they cover columns 0 to 98 and 101 to 199.
    g.setColour(mColours.backgroundColour);
    g.fillRect(0, 0, hw - 1, hh - 1);
    g.fillRect(hw + 1, 0, hw - 1, hh - 1);
    g.fillRect(hw + 1, hh + 1, hw - 1, hh - 1);
    g.fillRect(0, hh + 1, hw - 1, hh - 1);
    g.setColour(mColours.curveColour);
    const float thickness = 0.007f * static_cast<float>(h);
    const float drive = DriveOf(mValue);
    int previous = 0;
    for (int i = 0; i < w; ++i)
    {
        const int row = CurveRow(i, w, h, drive);
        if (i >= 1)
            g.drawLine(static_cast<float>(i - 1), static_cast<float>(previous), static_cast<float>(i),
                       static_cast<float>(row), thickness);
        previous = row;
    }
}

DistortionScreen::SDistortionScreenAttribute DistortionScreen::GetDistortionScreenAttribute(
    const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    SDistortionScreenAttribute colours;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    if (const auto* background = DeclarativeUI::UIBuilderUtils::GetAttribute(kBackgroundColourAttribute, node, style))
        colours.backgroundColour = BColour::GetColourFromAttribute(background, context);
    if (const auto* curve = DeclarativeUI::UIBuilderUtils::GetAttribute(kCurveColourAttribute, node, style))
        colours.curveColour = BColour::GetColourFromAttribute(curve, context);
    return colours;
}

DistortionScreen* DistortionScreen::Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // Held by a unique_ptr until the end, so an exception during the tooltip registration does not
    // leak the screen.
    auto screen = std::make_unique<DistortionScreen>(name, GetDistortionScreenAttribute(node, context), context.mGenerator,
                                                     parameters.id);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(screen.get(), screen.get());
    return screen.release();
}

BRIVANT_UI_REGISTRATION(widgets_distortion_screen)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        DistortionScreen::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return DistortionScreen::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
