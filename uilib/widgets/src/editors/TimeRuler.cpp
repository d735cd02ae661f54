/*
 * Zooms and pans a time axis by resizing and shifting the component itself: its width is the
 * unzoomed width times the zoom, and its left edge is 0 or negative. Drags and the public zoom
 * calls go through ApplyZoom, which holds an anchor still, a fraction of the width paired with an
 * x in the parent. UpdateAfterChildrenLoading reads the unzoomed width and the band's share of the
 * height, so zooming has a base only after that call. Painting asks LayoutTicks for the ticks and
 * labels that suit the current width.
 */
#include "editors/TimeRuler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/TimeRuler";
// Must stay ascending, as LayoutTicks takes the first step that is wide enough, and each entry
// must divide the next, whose multiples carry the labels.
constexpr float kSteps[] = {0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f};
/** The largest ruler height and zoom a description may ask for: widths stay within an int. */
constexpr int kMaxPixels = 1000000;
} // namespace

TimeRuler::TimeRuler(const std::string& name, int rulerHeight, float maxTime, float defaultZoom)
    : SmartComponent(name), mMaxTime(maxTime), mRulerHeight(rulerHeight), mDefaultZoom(std::max(defaultZoom, 1.0f))
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

// Sets the width for a zoom and places the left edge so that the anchor stays put. With a base
// width of 400, zoom 2, fraction 0.25 and anchor x 100, the width becomes 800 and the left edge
// -(200 - 100) = -100.
void TimeRuler::ApplyZoom(float zoom)
{
    // A zoom above the limit is dropped, not reduced to it: at 200 with a limit of 256, doubling
    // leaves 200.
    if (!(zoom <= static_cast<float>(mMaxZoom))) // NaN is refused like a zoom beyond the limit
        return;
    mZoom = std::max(zoom, 1.0f);
    const int width = CheckedNumbers::ToInt(static_cast<double>(mBaseWidth) * static_cast<double>(mZoom), 0, INT_MAX);
    int left = -static_cast<int>(static_cast<float>(width) * mAnchorFraction - static_cast<float>(mAnchorX));
    left = std::max(std::min(left, 0), mBaseWidth - width);
    SetWidth(width);
    setTopLeftPosition(left, getY());
}

void TimeRuler::RestoreDefaultZoom()
{
    mZoom = 1.0f;
    ApplyZoom(mDefaultZoom);
    // ApplyZoom has placed the edge by the old anchor; this puts it back to 0, and clearing the
    // anchor makes a later ZoomBy grow from the left.
    setTopLeftPosition(0, getY());
    mAnchorFraction = 0.0f;
    mAnchorX = 0;
}

void TimeRuler::ResetZoom()
{
    RestoreDefaultZoom();
}

void TimeRuler::ZoomBy(float factor)
{
    ApplyZoom(factor * mZoom);
}

void TimeRuler::ScrollBy(int dx)
{
    const int left = std::max(std::min(getX() + dx, 0), mBaseWidth - getWidth());
    setTopLeftPosition(left, getY());
    // The anchor takes the whole dx even where the edge is held back, so during a drag it stays
    // under the pointer.
    mAnchorX += dx;
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    const int height = getHeight();
    mRulerFraction = height > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(height) : 0.0f;
    mBaseWidth = getWidth();
    // Recorded before the zoom changes the width, so that UpdateChildrenBounds does not take a
    // layout pass during it for a resize by the parent.
    mLastHeight = height;
    RestoreDefaultZoom();
}

void TimeRuler::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Zooming changes only the width and the left edge, so a new height is the sign of a resize
    // from outside. Storing it before ApplyZoom also keeps the width change from starting the same
    // work again.
    if (getHeight() == mLastHeight)
        return;
    // The parent was resized and gave the ruler its unzoomed width back.
    mLastHeight = getHeight();
    mBaseWidth = getWidth();
    const float zoom = mZoom;
    mZoom = 1.0f;
    ApplyZoom(zoom);
}

void TimeRuler::mouseDown(const juce::MouseEvent& event)
{
    const juce::Point<int> p = event.getMouseDownPosition();
    if (p.y >= static_cast<int>(static_cast<float>(getHeight()) * mRulerFraction))
        return;
    mDragging = true;
    mAnchorFraction = getWidth() > 0 ? static_cast<float>(p.x) / static_cast<float>(getWidth()) : 0.0f;
    mAnchorX = p.x + getX();
    // Screen x is used since the ruler moves under the pointer, which would distort an x relative
    // to the ruler.
    mLastScreenX = event.getScreenX();
    mLastY = p.y;
}

void TimeRuler::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    const int screenX = event.getScreenX();
    // Panning comes first, so that the anchor is already under the pointer when ApplyZoom places
    // the edge from it.
    ScrollBy(screenX - mLastScreenX);
    mLastScreenX = screenX;
    const int y = event.getPosition().y;
    const int dy = y - mLastY;
    mLastY = y;
    // Ten pixels down multiply the zoom by 1.1 and ten up by 0.9; a jump of 100 or more up gives 0
    // or less, which ApplyZoom raises to 1.
    ApplyZoom((static_cast<float>(dy) / 100.0f + 1.0f) * mZoom);
}

void TimeRuler::mouseUp(const juce::MouseEvent& /*event*/)
{
    mDragging = false;
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent& /*event*/)
{
    if (mZoomReset)
        RestoreDefaultZoom();
}

std::string TimeRuler::FormatTickTime(float seconds)
{
    const char* format = "%.3f";
    // Exact comparisons work because whole numbers and eighths of this size are held exactly by a
    // float: 3 gives "3", 0.5 gives "0.50" and 0.125 gives "0.125".
    if (std::fmod(seconds, 1.0f) == 0.0f)
        format = "%.f";
    else if (std::fmod(seconds, 0.25f) == 0.0f)
        format = "%.2f";
    char text[16];
    std::snprintf(text, sizeof(text), format, static_cast<double>(seconds));
    return text;
}

std::vector<TimeRuler::Tick> TimeRuler::LayoutTicks(int width, float maxTime, float labelWidth, int length)
{
    std::vector<Tick> ticks;
    if (!(maxTime >= 0.0f) || !std::isfinite(maxTime) || width <= 0)
        return ticks;
    // Kept when no step fits, that is when a label is at least as wide as the band.
    float step = 1.0f;
    float labelInterval = 1.0f;
    const size_t count = sizeof(kSteps) / sizeof(kSteps[0]);
    for (size_t i = 0; i < count; ++i)
    {
        // With width 1000 and labels of 40, the ratio is 0.04 and 5 is the first step whose
        // hundredth exceeds it; if ticks lie closer than a label, only multiples of 10 are
        // labelled.
        if (kSteps[i] / 100.0f > labelWidth / static_cast<float>(width))
        {
            step = kSteps[i];
            // The last step has no wider interval: every tick is labelled.
            labelInterval = i + 1 < count ? kSteps[i + 1] : kSteps[i];
            break;
        }
    }
    const float pixelsPerSecond = maxTime > 0.0f ? static_cast<float>(width) / maxTime : 0.0f;
    // Ticks closer than a pixel cannot be told apart: a long time takes a multiple of the step, so
    // that at most one tick falls on each pixel and the loop ends.
    const double tickCount = static_cast<double>(maxTime) / static_cast<double>(step);
    if (tickCount > static_cast<double>(width))
    {
        // For 10000 ticks on 400 pixels the factor is 25, turning a step of 10 into 250; the label
        // interval takes the same factor so that labels still fall on ticks.
        const double factor = std::ceil(tickCount / static_cast<double>(width));
        constexpr float kLargest = std::numeric_limits<float>::max();
        step = CheckedNumbers::LimitFloat(static_cast<double>(step) * factor, 0.0f, kLargest, kLargest);
        labelInterval = CheckedNumbers::LimitFloat(static_cast<double>(labelInterval) * factor, 0.0f, kLargest, kLargest);
    }
    const bool sparse = labelWidth > pixelsPerSecond * step;
    for (long k = 0; k <= width; ++k)
    {
        const float t = static_cast<float>(k) * step;
        if (t > maxTime)
            break;
        Tick tick;
        tick.x = static_cast<int>(pixelsPerSecond * t);
        if (!sparse || std::fmod(t, labelInterval) == 0.0f)
        {
            tick.length = length;
            tick.label = FormatTickTime(t);
        }
        else
            tick.length = static_cast<int>(0.6f * static_cast<float>(length));
        ticks.push_back(tick);
    }
    return ticks;
}

void TimeRuler::DrawComponent(juce::Graphics& g)
{
    const float band = static_cast<float>(getHeight()) * mRulerFraction;
    const int bandHeight = static_cast<int>(band);
    const int length = bandHeight / 4;
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, getWidth(), bandHeight);
    g.setColour(mForegroundColour);
    const juce::Font font = GetFont();
    g.setFont(font);
    // The six decimals of to_string make this wider than the labels drawn: a time of 10 is
    // measured as 10.500000.
    const float labelWidth = font.getStringWidthFloat(juce::String(std::to_string(mMaxTime + 0.5f)));
    const int labelBoxWidth = static_cast<int>(labelWidth);
    const int labelHeight = static_cast<int>(1.5f * font.getHeight());
    for (const Tick& tick : LayoutTicks(getWidth(), mMaxTime, labelWidth, length))
    {
        g.drawVerticalLine(tick.x, 0.0f, static_cast<float>(tick.length));
        if (!tick.label.empty())
            g.drawFittedText(juce::String(tick.label), tick.x - labelBoxWidth / 2, length, labelBoxWidth, labelHeight,
                             juce::Justification::centred, 1, 0.0f);
    }
}

TimeRuler* TimeRuler::Create(const xml_tools::XmlNode* node, const std::string& name,
                             const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* maxTime = node->first_attribute(kMaxTimeAttribute);
    if (maxTime == nullptr)
        throw CException("Time Ruler - undefined max time value", kSource, 224);
    // A time the ruler can divide into ticks: finite, and 0 or more is drawn (below 0 only the band).
    const float maxTimeValue =
        CheckedNumbers::RequireFloat(maxTime->value(), -std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::max(), kMaxTimeAttribute);
    const xml_tools::XmlAttribute* rulerHeight = node->first_attribute(kRulerHeightAttribute);
    if (rulerHeight == nullptr)
        throw CException("Time Ruler - undefined ruler height", kSource, 227);
    // The height and the zooms may be expressions over the description's constants, while max_time
    // is read as a plain number.
    const auto evaluate = [&context](const xml_tools::XmlAttribute* attribute) {
        return DeclarativeUI::ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants);
    };
    const int rulerHeightValue = CheckedNumbers::ToInt(evaluate(rulerHeight), 0, kMaxPixels);
    float defaultZoom = 1.0f;
    if (const xml_tools::XmlAttribute* zoom = node->first_attribute(kDefaultZoomAttribute))
        defaultZoom = CheckedNumbers::LimitFloat(evaluate(zoom), 1.0f, static_cast<float>(kMaxPixels), 1.0f);
    bool zoomReset = false;
    if (const xml_tools::XmlAttribute* reset = node->first_attribute(kZoomResetAttribute))
        zoomReset = xml_tools::ParseBoolAttribute(reset->value(), name, kZoomResetAttribute);
    int maxZoom = 256;
    if (const xml_tools::XmlAttribute* factor = node->first_attribute(kMaxZoomAttribute))
        maxZoom = CheckedNumbers::ToInt(evaluate(factor), INT_MIN, INT_MAX, 256);
    auto ruler = std::make_unique<TimeRuler>(name, rulerHeightValue, maxTimeValue, defaultZoom);
    ruler->SetZoomReset(zoomReset);
    ruler->SetMaxZoom(maxZoom);
    return ruler.release();
}

BRIVANT_UI_REGISTRATION(widgets_time_ruler)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        TimeRuler::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                            DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return TimeRuler::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
