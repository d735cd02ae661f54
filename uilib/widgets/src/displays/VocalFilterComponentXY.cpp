/*
 * Lets a handle be dragged over a square that spans the pad's longer side, writing two parameters
 * and drawing a ring through the handle. mouseDown opens a drag, mouseDrag writes both values and
 * then has OnParameterChanged read them back, and DrawComponent places the handle from mX and
 * mYFromTop. Parameter changes are taken over only while the pad shows, so visibilityChanged reads
 * both values again. The ring's thickness scales with the height noted by
 * UpdateAfterChildrenLoading, while the handle's diameter is one value for all pads.
 */
#include "displays/VocalFilterComponentXY.h"

#include <algorithm>
#include <cmath>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/VocalFilterComponentXY";
/** Shared by every pad: set by the first paint. */
float gHandleDiameter = -1.0f;
} // namespace

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& name, const std::vector<uint32_t>& ids,
                                               DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids)
{
    if (ids.size() < static_cast<size_t>(kParameterCount))
        throw CException("Vocal filter - Wrong number of parameters", kSource, __LINE__);
}

void VocalFilterComponentXY::OnParameterChanged(uint32_t /*paramId*/)
{
    if (!isShowing())
        return;
    mX = GetParameterController(mParamIds[0]).GetValue();
    // Measured downwards while the parameter grows upwards: 0.25 becomes 0.75 of the square from
    // the top.
    mYFromTop = 1.0f - GetParameterController(mParamIds[1]).GetValue();
    repaint();
}

int VocalFilterComponentXY::SquareSide() const
{
    return std::max(getWidth() - 2 * kMargin, getHeight() - 2 * kMargin);
}

int VocalFilterComponentXY::SquareOffset() const
{
    // A 220 by 120 pad has a side of 200 and an offset of 150 - 200 = -50, so the square runs from
    // y -40 to 160, around the pad's middle at 60.
    return (getWidth() + getHeight() - 4 * kMargin) / 2 - SquareSide();
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& event)
{
    mDragging = true;
    SmartComponent::mouseDown(event);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    // At least 1, so a pad no larger than its margins does not divide by zero.
    const float s = static_cast<float>(std::max(SquareSide(), 1));
    const float g = static_cast<float>(SquareOffset());
    const float margin = static_cast<float>(kMargin);
    mX = std::clamp((static_cast<float>(event.x) - margin) / s, 0.0f, 1.0f);
    // The square overhangs a wide pad, so y is held to the part inside the margins: in a 220 by
    // 120 pad the limits are 0.25 and 0.75.
    mYFromTop = std::clamp((static_cast<float>(event.y) - g - margin) / s, -g / s, (s + g) / s);
    SetParamValue(mParamIds[0], mX, false);
    SetParamValue(mParamIds[1], 1.0f - mYFromTop, false);
    // The argument is ignored; after both writes this takes back what the controllers hold and
    // repaints.
    OnParameterChanged(0);
    SmartComponent::mouseDrag(event);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& event)
{
    mDragging = false;
    SmartComponent::mouseUp(event);
}

void VocalFilterComponentXY::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isShowing())
        OnParameterChanged(0);
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::UpdateChildrenBounds()
{
    const int w = getWidth();
    const int h = getHeight();
    for (const ChildRecord& record : GetChildRecords())
    {
        if (record.component == nullptr)
            continue;
        // Adding 0.5 rounds to the nearest pixel: half of 101 gives 51. Only sizes are set here,
        // not positions.
        record.component->setSize(static_cast<int>(w * record.relWidth + 0.5), static_cast<int>(h * record.relHeight + 0.5));
    }
    OnParameterChanged(0);
}

float VocalFilterComponentXY::Scale() const
{
    // Without a reference height the pad is drawn at its own scale.
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

juce::Point<float> VocalFilterComponentXY::HandleCentre() const
{
    // An odd side loses a pixel, 201 becoming 200, so that a value of 0.5 falls on a whole pixel.
    const int s2 = SquareSide() - SquareSide() % 2;
    return {mX * static_cast<float>(s2) + kMargin, mYFromTop * static_cast<float>(s2) + kMargin + SquareOffset()};
}

float VocalFilterComponentXY::RingThickness() const
{
    return 2.0f * Scale();
}

float VocalFilterComponentXY::HandleDiameter()
{
    // Holds -1 until some pad has painted.
    return gHandleDiameter;
}

void VocalFilterComponentXY::DrawComponent(juce::Graphics& g)
{
    if (gHandleDiameter < 0.0f)
        gHandleDiameter = 24.0f * Scale();
    const juce::Colour colour = mForegroundColour;
    const juce::Point<float> handle = HandleCentre();
    const juce::Point<float> centre(static_cast<float>(getWidth() / 2), static_cast<float>(getHeight() / 2));
    // The radius is the distance to the handle, so the ring runs through the handle's centre and
    // shrinks as it nears the middle.
    const float r = centre.getDistanceFrom(handle);
    g.setColour(colour);
    g.drawEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, RingThickness());
    g.setColour(colour.withAlpha(0.2f));
    g.fillEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    const float d = gHandleDiameter;
    g.setColour(colour.withAlpha(0.8f));
    g.fillEllipse(handle.x - d / 2.0f, handle.y - d / 2.0f, d, d);
}

VocalFilterComponentXY* VocalFilterComponentXY::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                       DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // A single id makes a list of one, which the constructor refuses.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    return new VocalFilterComponentXY(name, ids, context.mGenerator);
}

BRIVANT_UI_REGISTRATION(widgets_vocal_filter)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        VocalFilterComponentXY::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return VocalFilterComponentXY::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
