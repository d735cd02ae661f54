/*
 * Lets the user edit a zone, two normalised values with start not above stop, by dragging markers
 * painted over a child keyboard. Create reads the XML element and builds the selector;
 * UpdateAfterChildrenLoading must then find the child, since all geometry is measured from it. A
 * press stores the id of the grabbed marker in mDraggedParamId, and drags turn the mouse x into a
 * value written to that parameter. A changed split parameter takes the same write path. Painting
 * reads both values afresh from their controllers.
 */
#include "keyboards/RangeSelector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/IDrawableComponent.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Gives 0.5 as "0.500000". The buffer also holds the largest float, 39 digits before the point.
std::string SixDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

// Both ends count as valid; NaN fails the comparisons and is rejected.
bool IsNormalised(float value)
{
    return value >= 0.0f && value <= 1.0f;
}

/** Half the width and the height of the drawn marker arrow. */
constexpr float kArrowHalfWidth = 7.0f;
constexpr float kArrowHeight = 10.0f;
} // namespace

// Needs at least two ids, start first. The order of the checks decides the message: start 0.6 with
// stop 0.4 is reported as a wrong order. With start at least 0 and not above stop, the last check
// can only fail for a stop above 1 or a NaN.
RangeSelector::RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             std::vector<uint32_t> paramIds, std::vector<juce::Image> images)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mSelectorImages(std::move(images))
{
    const uint32_t startId = GetParamIdFromIndex(0);
    const uint32_t stopId = GetParamIdFromIndex(1);
    const float start = GetParameterController(startId).GetValue();
    if (!IsNormalised(start))
        BRIVANT_THROW("Param Value should be normalized " + SixDecimals(start));
    const float stop = GetParameterController(stopId).GetValue();
    if (start > stop)
        BRIVANT_THROW("Value param " + std::to_string(stopId) + " is lower than value param " + std::to_string(startId));
    if (!IsNormalised(stop))
        BRIVANT_THROW("Param Value should be normalized " + SixDecimals(stop));
}

RangeSelector::~RangeSelector()
{
    // The child refers to this listener by pointer, so it must let go before the selector is gone.
    if (mKeyboardChild != nullptr)
        mKeyboardChild->removeMouseListener(this);
    mSelectorImages.clear();
}

// Geometry ------------------------------------------------------------------------------------

float RangeSelector::ValueToX(uint32_t paramId)
{
    if (mKeyboardChild == nullptr)
        return 0.0f;
    const float value = GetParameterController(paramId).GetValue();
    // The width less one puts value 1 on the child's last pixel column: a child at x 10 and 101
    // wide maps 0 to 10, 0.5 to 60 and 1 to 110.
    return static_cast<float>(mKeyboardChild->getX()) + value * static_cast<float>(mKeyboardChild->getWidth() - 1);
}

// Inverse of ValueToX: with that same child, x 60 gives 0.5, while x 0 gives -0.1 and is limited
// to 0. The early return also keeps the divisor above zero.
float RangeSelector::XToValue(int x) const
{
    if (mKeyboardChild == nullptr || mKeyboardChild->getWidth() <= 1)
        return 0.0f;
    const double value =
        static_cast<double>(x - mKeyboardChild->getX()) / static_cast<double>(mKeyboardChild->getWidth() - 1);
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// Acts on mDraggedParamId, so callers set that first. Each call opens and closes its own gesture,
// which makes a long drag a series of short ones.
void RangeSelector::SetDraggedParamValue(float value)
{
    DeclarativeUI::IParameterController& controller = GetParameterController(mDraggedParamId);
    controller.BeginEdit();
    SetParamValue(mDraggedParamId, value, false);
    controller.EndEdit();
}

// A null child, or one that is no IDrawableComponent, makes the cast yield null and is left alone.
void RangeSelector::SetDrawingEnabledOfChild(bool enabled)
{
    if (auto* drawable = dynamic_cast<DeclarativeUI::IDrawableComponent*>(mKeyboardChild))
        drawable->SetDrawingEnabled(enabled);
}

// Children and mouse --------------------------------------------------------------------------

void RangeSelector::UpdateAfterChildrenLoading()
{
    const std::string childName = getName().toStdString() + "_Child";
    if (mKeyboardChild != nullptr)
        mKeyboardChild->removeMouseListener(this);
    mKeyboardChild = FindChildComponent(childName, false);
    if (mKeyboardChild == nullptr)
        BRIVANT_THROW("Midi Zone should have a keyboard child name " + childName);
    mKeyboardChild->addMouseListener(this, true);
}

// The comparison is strict: a press 9 pixels away grabs, one 10 away does not. Start is tested
// first and wins when both are in reach, even if stop is nearer; mouseDrag can still hand the drag
// over to stop.
void RangeSelector::mouseDown(const juce::MouseEvent& event)
{
    mIsDragging = false;
    const auto x = static_cast<float>(event.x);
    int target = -1;
    if (std::fabs(x - ValueToX(GetParamIdFromIndex(0))) < kGrabDistance)
        target = 0;
    else if (std::fabs(x - ValueToX(GetParamIdFromIndex(1))) < kGrabDistance)
        target = 1;
    if (target < 0)
        return;
    mDraggedParamId = GetParamIdFromIndex(target);
    mIsDragging = true;
    SetDrawingEnabledOfChild(false);
}

// With start 0.3 and stop 0.5, dragging start to 0.6 makes stop the dragged parameter and writes
// 0.6 to it, while start keeps its last value. The new id stays for later events, so the same drag
// goes on moving stop. Equal values cause no switch.
void RangeSelector::mouseDrag(const juce::MouseEvent& event)
{
    if (!mIsDragging)
    {
        repaint();
        return;
    }
    const float value = XToValue(event.x);
    const uint32_t startId = GetParamIdFromIndex(0);
    const uint32_t stopId = GetParamIdFromIndex(1);
    // The markers never cross: pushing one past the other moves the other.
    if (mDraggedParamId == startId && value > GetParameterController(stopId).GetValue())
        mDraggedParamId = stopId;
    else if (mDraggedParamId == stopId && GetParameterController(startId).GetValue() > value)
        mDraggedParamId = startId;
    BrivantLog("gui", kLogNotice, "Drag (", getName().toStdString(), ": val = ", value, " for param ", mDraggedParamId);
    SetDraggedParamValue(value);
    repaint();
}

void RangeSelector::mouseUp(const juce::MouseEvent& /*event*/)
{
    mIsDragging = false;
    SetDrawingEnabledOfChild(true);
}

// A split stop changing to 0.4 puts 0.4 into the parameter at index 1. Other parameters, such as
// start and stop themselves, only cause a repaint.
void RangeSelector::OnParameterChanged(uint32_t paramId)
{
    int target = -1;
    if (mSplitStopParamId && paramId == *mSplitStopParamId)
        target = 1;
    else if (mSplitStartParamId && paramId == *mSplitStartParamId)
        target = 0;
    if (target >= 0)
    {
        const float value = GetParameterController(paramId).GetValue();
        mDraggedParamId = GetParamIdFromIndex(target);
        SetDraggedParamValue(value);
    }
    repaint();
}

// Painting ------------------------------------------------------------------------------------

void RangeSelector::DrawOverChildren(juce::Graphics& g)
{
    if (mKeyboardChild == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int start = static_cast<int>(ValueToX(GetParamIdFromIndex(0)));
    const int stop = static_cast<int>(ValueToX(GetParamIdFromIndex(1)));
    g.setColour(juce::Colour(0xff555555u).withAlpha(0.5f));
    g.fillRect(0, 0, start, h);
    g.fillRect(stop, 0, w - stop, h);

    for (int index = 0; index < 2; ++index)
    {
        const int p = index == 0 ? start : stop;
        const size_t slot = static_cast<size_t>(index);
        // An image the image manager had not loaded is no image: that end gets the drawn marker.
        if (slot < mSelectorImages.size() && mSelectorImages[slot].isValid())
        {
            const juce::Image& image = mSelectorImages[slot];
            int left = index == 0 ? p : p - image.getWidth();
            // Keeps the image inside the selector: at width 200 with a 16-pixel image, a stop at
            // 10 gives -6, moved to 0, and a start at 195 becomes 184.
            left = left < 0 ? 0 : std::min(left, w - image.getWidth());
            // JUCE draws images with the current colour's alpha, which would otherwise be that of
            // the shading or of a drawn marker.
            g.setOpacity(1.0f);
            g.drawImage(image, left, 0, image.getWidth(), h, 0, 0, image.getWidth(), image.getHeight());
            continue;
        }
        g.setColour(mSelectorColour);
        juce::Path arrow;
        const auto x = static_cast<float>(p);
        arrow.addTriangle(x - kArrowHalfWidth, 0.0f, x + kArrowHalfWidth, 0.0f, x, kArrowHeight);
        g.fillPath(arrow);
        g.drawVerticalLine(p, 0.0f, static_cast<float>(h));
    }
}

RangeSelector* RangeSelector::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context)
{
    bool internal = false;
    if (const xml_tools::XmlAttribute* a = node->first_attribute("internal"))
        internal = CheckedNumbers::ReadInt(a->value(), INT_MIN, INT_MAX) > 0;
    // Macros are replaced before the lookup. Each call gets its own copy of internal, so one
    // lookup cannot alter the flag for the next.
    const auto resolve = [&](const xml_tools::XmlAttribute* attribute) {
        bool flag = internal;
        return context.mParameterResolver(name, DeclarativeUI::ReplaceAll(std::string(attribute->value()), context.mMacros),
                                          flag);
    };
    const xml_tools::XmlAttribute* start = xml_tools::RequiredAttribute(node, "param-id-start");
    const xml_tools::XmlAttribute* stop = xml_tools::RequiredAttribute(node, "param-id-stop");
    // Braces evaluate left to right, and the class relies on start at index 0 and stop at 1; split
    // ids may only be appended.
    std::vector<uint32_t> ids{resolve(start), resolve(stop)};

    std::vector<juce::Image> images;
    for (const char* attribute : {"selector-img-path1", "selector-img-path2"})
        if (const xml_tools::XmlAttribute* a = node->first_attribute(attribute))
        {
            const juce::Image* cached = BrivantImageManager::GetInstance()->GetCachedImage(
                DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros));
            // An uncached image still takes its slot; if it were skipped, the stop image would
            // slide to index 0 and be drawn at the start.
            images.push_back(cached != nullptr ? *cached : juce::Image());
        }

    std::optional<uint32_t> splitStop;
    std::optional<uint32_t> splitStart;
    if (const xml_tools::XmlAttribute* a = node->first_attribute("split-param-stop"))
        ids.push_back(*(splitStop = resolve(a)));
    if (const xml_tools::XmlAttribute* a = node->first_attribute("split-param-start"))
        ids.push_back(*(splitStart = resolve(a)));
    juce::Colour colour(0x00ffffffu);
    if (const xml_tools::XmlAttribute* a = node->first_attribute("selector-color"))
        colour = BColour::GetColourFromAttribute(a, context);

    // The constructor throws on unusable values. The smart pointer owns the selector until release
    // passes ownership to the caller.
    auto selector = std::make_unique<RangeSelector>(name, context.mGenerator, ids, images);
    if (splitStop)
        selector->SetSplitStopParamId(static_cast<int>(*splitStop));
    if (splitStart)
        selector->SetSplitStartParamId(static_cast<int>(*splitStart));
    selector->SetSelectorColour(colour);
    return selector.release();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_range_selector)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        RangeSelector::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return RangeSelector::Create(node, name, builder.GetBuildContext()); });
}
