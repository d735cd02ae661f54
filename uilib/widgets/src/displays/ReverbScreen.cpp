/*
 * Draws a wireframe box whose size and fill strength follow two parameters, and registers the
 * element that builds it. A parameter change copies both values into members and requests a
 * repaint; painting then derives the two faces from the component's current bounds and the stored
 * size. Nothing geometric is cached, so a resize needs no extra step.
 */
#include "displays/ReverbScreen.h"

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/ReverbScreen";
}

ReverbScreen::ReverbScreen(const std::string& name, const juce::Colour& colour,
                           DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mColour(colour)
{
    // This check must come before the first refresh, which indexes the id list without testing its
    // length.
    if (ids.size() < static_cast<size_t>(kParameterCount))
        throw CException("Reverb screen - Wrong number of parameters", kSource, __LINE__);
    mClickOnMouseDown = true;
    // Loads the initial values, so the first paint doesn't depend on a parameter change. The
    // argument is ignored.
    OnParameterChanged(0);
}

// Both values are re-read whichever id changed, so callers needn't tell them apart.
void ReverbScreen::OnParameterChanged(uint32_t /*paramId*/)
{
    mSize = GetParameterController(mParamIds[0]).GetValue();
    mOpacity = GetParameterController(mParamIds[1]).GetValue();
    repaint();
}

// Scales the box between half the area at size 0 and the full area at size 1, centred, then
// reserves a tenth of each dimension for the depth offset. For 200 by 100 at size 0.5, the box is
// 150 by 75 and the front is {25, 19, 135, 68}.
ReverbScreen::Faces ReverbScreen::ComputeFaces(int width, int height, float size)
{
    const float k = 0.5f * size + 0.5f;
    const int bw = static_cast<int>(static_cast<float>(width) * k);
    const int bh = static_cast<int>(static_cast<float>(height) * k);
    const int dx = static_cast<int>(0.1f * static_cast<float>(bw));
    const int dy = static_cast<int>(0.1f * static_cast<float>(bh));
    const int x0 = (width - bw) / 2;
    const int y0 = (height - bh) / 2;
    const int fw = bw - dx;
    const int fh = bh - dy;
    Faces faces;
    faces.front = {x0, y0 + dy, fw, fh};
    // The back face is nine tenths of the front and is shifted so its right edge meets the box's
    // right edge, give or take truncation. In the same example it is {53, 12, 121, 61}.
    faces.back = {static_cast<int>(static_cast<float>(x0 + dx) + 0.1f * static_cast<float>(fw)), y0,
                  static_cast<int>(0.9f * static_cast<float>(fw)), static_cast<int>(0.9f * static_cast<float>(fh))};
    return faces;
}

void ReverbScreen::DrawComponent(juce::Graphics& g)
{
    const Faces faces = ComputeFaces(getWidth(), getHeight(), mSize);
    const juce::Rectangle<float> front = faces.front.toFloat();
    const juce::Rectangle<float> back = faces.back.toFloat();
    juce::Path box;
    box.addRectangle(front);
    box.addRectangle(back);
    const juce::Line<float> edges[] = {{front.getTopLeft(), back.getTopLeft()},
                                       {front.getTopRight(), back.getTopRight()},
                                       {front.getBottomLeft(), back.getBottomLeft()},
                                       {front.getBottomRight(), back.getBottomRight()}};
    for (const juce::Line<float>& edge : edges)
        box.addLineSegment(edge, 0.5f);
    // Faces and edges share one path, so their overlap is filled once and doesn't look denser.
    // Opacity affects only this fill, at most half strength for a value of 1; the outline keeps
    // the full colour.
    g.setColour(mColour.withAlpha(0.5f * mOpacity));
    g.fillPath(box);
    g.setColour(mColour);
    g.strokePath(box, juce::PathStrokeType(1.0f));
}

juce::Colour ReverbScreen::ReadAttributes(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    if (const xml_tools::XmlAttribute* colour = DeclarativeUI::UIBuilderUtils::GetAttribute(kColourAttribute, node, style))
        return BColour::GetColourFromAttribute(colour, context);
    // Opaque mid grey applies when no colour attribute is found.
    return juce::Colour(0xff808080u);
}

ReverbScreen* ReverbScreen::Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const juce::Colour colour = ReadAttributes(node, context);
    // An element with a single id yields a one-entry list, which the constructor still checks for
    // length.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    auto screen = std::make_unique<ReverbScreen>(name, colour, context.mGenerator, ids);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(screen.get(), screen.get());
    // The smart pointer frees the screen if tooltip registration throws; from here the caller owns
    // it.
    return screen.release();
}

BRIVANT_UI_REGISTRATION(widgets_reverb_screen)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ReverbScreen::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return ReverbScreen::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
