/*
 * Keeps a draggable component and two normalised parameters in step. A drag turns the pixel
 * position into fractions of the free span, that is the parent's size less the pin's, and writes
 * them to the parameters. OnParameterChanged then reads them back and places the pin, and the
 * resize handlers and SetValues end in that same call. The parameters therefore decide the
 * position, and the pixels are derived from them.
 */
#include "panelcontrols/XYParameterPin.h"

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
/** position / span limited to [0, 1]; 0 when the pin fills the parent along that axis. */
float Fraction(int position, int span)
{
    if (span == 0)
        return 0.0f;
    return juce::jlimit(0.0f, 1.0f, static_cast<float>(position) / static_cast<float>(span));
}
} // namespace

XYParameterPin* XYParameterPin::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // The vector must hold at least one id, since the id getters read its front, so an element
    // without a list falls back to its single id.
    std::vector<unsigned int> ids(parameters.ids.begin(), parameters.ids.end());
    if (ids.empty())
        ids.push_back(parameters.id);
    return new XYParameterPin(name, ids, context.mGenerator);
}

// The base class is initialised before the members, so it copies the ids before they are moved
// into mParamIds.
XYParameterPin::XYParameterPin(const std::string& name, std::vector<unsigned int> paramIds,
                               DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name),
      IViewControlled(generator, std::vector<uint32_t>(paramIds.begin(), paramIds.end()), this),
      mParamIds(std::move(paramIds))
{
    GetParentArea();
}

XYParameterPin::~XYParameterPin() = default;

// The lookup is repeated while no parent is known, because a pin is normally constructed before it
// is added to one. Once found, the pointer is kept.
DeclarativeUI::SmartComponent* XYParameterPin::GetParentArea()
{
    if (mParent == nullptr)
        mParent = dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent());
    return mParent;
}

void XYParameterPin::OnParameterChanged(uint32_t /*paramId*/)
{
    GetParentArea();
    mX = GetParameterController(GetXParamId()).GetValue();
    mY = GetParameterController(GetYParamId()).GetValue();
    if (mParent != nullptr)
    {
        const int spanX = mParent->getWidth() - getWidth();
        const int spanY = mParent->getHeight() - getHeight();
        // With a parent of 200 and a pin of 20 the span is 180, so x = 0.25 gives left = 45. The y
        // axis is flipped: y = 0.25 gives top = 180 - 45 = 135.
        const int left = static_cast<int>(static_cast<float>(spanX) * mX);
        const int top = spanY - static_cast<int>(mY * static_cast<float>(spanY));
        setTopLeftPosition(left, top);
    }
    else
        setTopLeftPosition(0, 0);
    repaint();
}

void XYParameterPin::mouseDown(const juce::MouseEvent& event)
{
    // The drag distances count from the press, so the position at that moment is the fixed base
    // for each later drag event.
    mDragStartX = getX();
    mDragStartY = getY();
    SmartComponent::mouseDown(event);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& event)
{
    int left = mDragStartX + event.getDistanceFromDragStartX();
    int top = mDragStartY + event.getDistanceFromDragStartY();
    if (GetParentArea() != nullptr)
    {
        // The minimum is applied before the maximum, so the maximum wins if the two cross. The
        // limits act on pixels before the conversion, which then also keeps the fractions within 0
        // and 1.
        if (mMinX != kNoLimit)
            left = juce::jmax(left, mMinX);
        if (mMaxX != kNoLimit)
            left = juce::jmin(left, mMaxX);
        if (mMinY != kNoLimit)
            top = juce::jmax(top, mMinY);
        if (mMaxY != kNoLimit)
            top = juce::jmin(top, mMaxY);
        mX = Fraction(left, mParent->getWidth() - getWidth());
        mY = 1.0f - Fraction(top, mParent->getHeight() - getHeight());
    }
    // Both values have to be stored before the call below, which reads both parameters again
    // whichever id it is given. The writes don't notify, so the pin is moved by that explicit
    // call.
    SetParamValue(GetXParamId(), mX, false);
    SetParamValue(GetYParamId(), mY, false);
    OnParameterChanged(GetXParamId());
    SmartComponent::mouseDrag(event);
}

// The fractions stay and the pixels are worked out anew: at x = 0.5 a pin 20 wide moves from 90 to
// 190 when the parent grows from 200 to 400.
void XYParameterPin::parentSizeChanged()
{
    OnParameterChanged(GetXParamId());
}

// The pin's own size is part of the span, so its position is worked out again after the base class
// has done its layout.
void XYParameterPin::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    OnParameterChanged(GetXParamId());
}

int XYParameterPin::CheckedLimit(int limit, bool horizontal)
{
    if (limit < 0)
        return kNoLimit;
    // Without a parent there is no extent to compare with, so the limit is taken as given. With a
    // parent 200 wide, 200 is kept and 201 removes the limit.
    if (GetParentArea() == nullptr)
        return limit;
    const int extent = horizontal ? mParent->getWidth() : mParent->getHeight();
    return limit > extent ? kNoLimit : limit;
}

void XYParameterPin::SetMinX(int x)
{
    mMinX = CheckedLimit(x, true);
}

void XYParameterPin::SetMaxX(int x)
{
    mMaxX = CheckedLimit(x, true);
}

void XYParameterPin::SetMinY(int y)
{
    mMinY = CheckedLimit(y, false);
}

void XYParameterPin::SetMaxY(int y)
{
    mMaxY = CheckedLimit(y, false);
}

// The drag limits are not applied here. The final call reads the parameters back, so mX and mY end
// up with what the controllers return.
void XYParameterPin::SetValues(float x, float y)
{
    mX = x;
    mY = y;
    SetParamValue(GetXParamId(), x, false);
    SetParamValue(GetYParamId(), y, false);
    OnParameterChanged(GetXParamId());
}

BRIVANT_UI_REGISTRATION(widgets_xy_parameter_pin)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        XYParameterPin::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return XYParameterPin::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
