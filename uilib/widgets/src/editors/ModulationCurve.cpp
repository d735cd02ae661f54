#include "editors/ModulationCurve.h"

#include <algorithm>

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
using DeclarativeUI::kNoParameter;

namespace
{
constexpr const char* kSource = "src/widgets/ModulationCurve";
enum Point
{
    kStart = 1,
    kControl = 2,
    kEnd = 3
};
} // namespace

ModulationCurve::ModulationCurve(const std::string& name, const ModulationCurveAttributes& attributes,
                                 DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids),
      mColours{attributes.lineColour, attributes.arrowColour, attributes.backgroundColour}
{
    if (ids.size() < static_cast<size_t>(kParameterCount))
        throw CException("Modulation curve - Wrong number of parameters", kSource, __LINE__);
    mClickOnMouseDown = true;
    mSelectedPoint = -1;
    OnParameterChanged(0);
}

float ModulationCurve::Read(int position, float current)
{
    const uint32_t id = mParamIds[static_cast<size_t>(position)];
    return id == kNoParameter ? current : GetParameterController(id).GetValue();
}

void ModulationCurve::OnParameterChanged(uint32_t /*paramId*/)
{
    mStartLevel = Read(0, mStartLevel);
    mControlX = Read(1, mControlX);
    mControlY = Read(2, mControlY);
    mEndLevel = Read(3, mEndLevel);
    repaint();
}

juce::Point<int> ModulationCurve::ValueToPixel(float x, float y) const
{
    return {static_cast<int>(static_cast<float>(getWidth() - 1) * (x - mLeftValue) / mSpanX + 0.5f),
            static_cast<int>(static_cast<float>(getHeight() - 1) * (mTopValue - y) / mSpanY + 0.5f)};
}

juce::Point<float> ModulationCurve::PixelToValue(int x, int y) const
{
    const float width = static_cast<float>(std::max(getWidth(), 1));
    const float height = static_cast<float>(std::max(getHeight(), 1));
    return {mLeftValue + mSpanX * static_cast<float>(x) / width, mTopValue - mSpanY * static_cast<float>(y) / height};
}

std::vector<int> ModulationCurve::SelectedPositions() const
{
    switch (mSelectedPoint)
    {
    case kStart: return {0};
    case kControl: return {1, 2};
    case kEnd: return {3};
    default: return {};
    }
}

bool ModulationCurve::SelectPoint(float x, float y)
{
    const auto distance = [x, y](float px, float py) { return (px - x) * (px - x) + (py - y) * (py - y); };
    float best = distance(0.0f, mStartLevel);
    int selected = kStart;
    if (const float d = distance(mControlX, mControlY); d < best)
    {
        best = d;
        selected = kControl;
    }
    if (const float d = distance(1.0f, mEndLevel); d < best)
    {
        best = d;
        selected = kEnd;
    }
    if (best > kPickDistance)
    {
        mSelectedPoint = -1;
        return false;
    }
    mSelectedPoint = selected;
    for (int position : SelectedPositions())
        if (mParamIds[static_cast<size_t>(position)] != kNoParameter)
            GetParameterController(mParamIds[static_cast<size_t>(position)]).BeginEdit();
    mAnchor = {selected == kStart ? 0.0f : selected == kEnd ? 1.0f : x, y};
    return true;
}

void ModulationCurve::WriteSelected(float x, float y)
{
    const auto write = [this](int position, float value) {
        const uint32_t id = mParamIds[static_cast<size_t>(position)];
        if (id != kNoParameter)
            SetParamValue(id, value, false);
    };
    if (mSelectedPoint == kStart)
        write(0, y);
    else if (mSelectedPoint == kControl)
    {
        write(1, x);
        write(2, y);
    }
    else if (mSelectedPoint == kEnd)
        write(3, y);
    OnParameterChanged(0);
}

void ModulationCurve::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Point<float> value = PixelToValue(event.x, event.y);
    if (SelectPoint(value.x, value.y))
    {
        mPressValue = value;
        WriteSelected(std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f));
    }
    SmartComponent::mouseDown(event);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedPoint > 0)
    {
        const juce::Point<float> value = PixelToValue(event.x, event.y);
        WriteSelected(std::clamp(value.x - mPressValue.x + mAnchor.x, 0.0f, 1.0f),
                      std::clamp(value.y - mPressValue.y + mAnchor.y, 0.0f, 1.0f));
    }
    SmartComponent::mouseDrag(event);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mPressValue = {0.0f, 0.0f};
    if (mSelectedPoint > 0)
    {
        for (int position : SelectedPositions())
            if (mParamIds[static_cast<size_t>(position)] != kNoParameter)
                GetParameterController(mParamIds[static_cast<size_t>(position)]).EndEdit();
        mSelectedPoint = -1;
    }
    SmartComponent::mouseUp(event);
}

void ModulationCurve::DrawComponent(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    const auto pixel = [this](float x, float y) { return ValueToPixel(x, y).toFloat(); };
    g.setColour(mColours[2]);
    g.fillRect(0, 0, getWidth(), getHeight());

    g.setColour(mColours[1]);
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.0f), pixel(0.0f, 1.0f)), 0.01f * h, 0.04f * h, 0.08f * h);
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.5f), pixel(1.0f, 0.5f)), 0.01f * h, 0.04f * h, 0.08f * h);

    g.setColour(mColours[0]);
    const float c = 0.04f * h;
    for (const juce::Point<float> p : {pixel(0.0f, mStartLevel), pixel(1.0f, mEndLevel), pixel(mControlX, mControlY)})
        g.fillEllipse(p.x - c / 2.0f, p.y - c / 2.0f, c, c);
    juce::Path curve;
    curve.startNewSubPath(pixel(0.0f, mStartLevel));
    curve.quadraticTo(pixel(mControlX, mControlY), pixel(1.0f, mEndLevel));
    g.strokePath(curve, juce::PathStrokeType(0.01f * h));
}

ModulationCurveAttributes ModulationCurve::ReadAttributes(const xml_tools::XmlNode* node,
                                                          const DeclarativeUI::BuildContext& context)
{
    ModulationCurveAttributes attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::pair<const char*, juce::Colour*> colours[] = {{"line-color", &attributes.lineColour},
                                                             {"arrow-color", &attributes.arrowColour},
                                                             {"background-color", &attributes.backgroundColour}};
    for (const auto& [name, target] : colours)
        if (const xml_tools::XmlAttribute* colour = DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style))
            *target = BColour::GetColourFromAttribute(colour, context);
    return attributes;
}

ModulationCurve* ModulationCurve::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const ModulationCurveAttributes attributes = ReadAttributes(node, context);
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    auto curve = std::make_unique<ModulationCurve>(name, attributes, context.mGenerator, ids);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(curve.get(), curve.get());
    return curve.release();
}

BRIVANT_UI_REGISTRATION(widgets_modulation_curve)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ModulationCurve::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return ModulationCurve::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
