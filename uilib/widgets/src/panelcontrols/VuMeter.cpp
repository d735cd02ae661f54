/*
 * Shows one amplitude parameter as a bar, with an optional peak marker, on a piecewise logarithmic
 * scale. Create turns the element's attributes into one of three modes, and the constructor starts
 * the timer just for the two modes that need it. In go-back-to-zero mode timerCallback does the
 * sampling and OnParameterChanged does nothing; otherwise OnParameterChanged sets the level and,
 * with a peak marker, the speed at which timerCallback lowers it. The countdown and the decrement
 * are shared between these two methods, and DrawComponent just reads the resulting positions.
 */
#include "panelcontrols/VuMeter.h"

#include <climits>
#include <cmath>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
/** A duration expression in whole milliseconds, kept within the int range. */
int Milliseconds(const xml_tools::XmlAttribute* attribute, const DeclarativeUI::BuildContext& context)
{
    // The text is evaluated as an expression, so a duration may refer to the context's numeric
    // constants.
    const double value = DeclarativeUI::ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants);
    return CheckedNumbers::ToInt(value, INT_MIN, INT_MAX, INT_MIN);
}
} // namespace

VuMeter* VuMeter::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const auto boolean = [&](const xml_tools::XmlAttribute* a) { return xml_tools::ParseBoolAttribute(a->value(), tag, a->name()); };

    bool vertical = true;
    if (const auto* a = GetAttribute("horizontal", node, style))
        vertical = !boolean(a);
    bool goBackToZero = true;
    const auto* goBack = GetAttribute("go-back-to-zero", node, style);
    if (goBack != nullptr)
        goBackToZero = boolean(goBack);
    int timeToZero = 400;
    if (const auto* a = GetAttribute("time-to-zero", node, style))
        timeToZero = Milliseconds(a, context);
    bool showPeak = false;
    int timeShowPeak = 400;
    // The presence of show-peak, whatever its value, turns the fall to zero off, so show-peak set
    // to false gives a plain meter. The conflict is raised just for a go-back-to-zero that was
    // written out as true, as its default of true is silently replaced.
    if (const auto* peak = GetAttribute("show-peak", node, style))
    {
        if (goBack != nullptr && goBackToZero)
            throw CException(std::string("vumeter: ") + "go-back-to-zero" + " and " + "show-peak" + " are exclusive.",
                             __FILE__, __LINE__);
        showPeak = boolean(peak);
        goBackToZero = false;
        if (const auto* a = GetAttribute("time-show-peak", node, style))
            timeShowPeak = Milliseconds(a, context);
    }
    std::string picture;
    const auto* image = GetAttribute(kForegroundImageKey, node, style);
    if (image != nullptr)
        picture = DeclarativeUI::ReplaceAll(std::string(image->value()), context.mMacros);

    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    auto meter = std::make_unique<VuMeter>(name, context.mGenerator, parameters.id, vertical, goBackToZero, timeToZero,
                                           showPeak, timeShowPeak);
    // A picture that was asked for but can't be set is an error, not a reason to use the colour
    // fill. The unique_ptr frees the meter when this throws.
    if (image != nullptr && !meter->SetImage(kForegroundImageKey, picture))
        throw CException("Can't find image " + picture + " for vumeter " + name, __FILE__, __LINE__);
    return meter.release();
}

VuMeter::VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                 bool vertical, bool goBackToZero, int timeToZeroMs, bool showPeak, int timeShowPeakMs)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      mVertical(vertical),
      mGoBackToZero(goBackToZero),
      mFallTicks(timeToZeroMs / kTickPeriod),
      mShowPeak(showPeak),
      mHoldTicks(timeShowPeakMs / kTickPeriod)
{
    // Durations became whole ticks by integer division: 400 ms gives 10 ticks, and anything from 0
    // to 39 ms gives 0, which the later divisions have to guard against. A plain meter needs no
    // timer, since each change repaints it.
    if (mGoBackToZero || mShowPeak)
        startTimer(kTickPeriod);
}

VuMeter::~VuMeter()
{
    stopTimer();
}

// Each segment is linear in log10(v), and neighbours meet at their limits so the bar doesn't jump:
// at v = 0.1 both the first and the second formula give 0.5, at 0.01 both neighbours give 0.15.
// The top 20 dB thus take half of the meter. Zero, negative and NaN input fails each comparison
// and ends at 0, so log10 never sees it.
float VuMeter::LevelToPosition(float v)
{
    if (v > 0.1f)
        return 0.5f * std::log10(v) + 1.0f;
    if (v > 0.031622775f)
        return 0.4f * std::log10(v) + 0.9f;
    if (v > 0.01f)
        return 0.3f * std::log10(v) + 0.75f;
    if (v > 0.0031622776f)
        return 0.15f * std::log10(v) + 0.45f;
    if (v > 0.001f)
        return 0.05f * std::log10(v) + 0.2f;
    if (v > 0.00031622776f)
        return 0.1f * std::log10(v) + 0.35f;
    return 0.0f;
}

float VuMeter::CurrentPosition()
{
    return LevelToPosition(GetParameterController().GetValue());
}

void VuMeter::OnParameterChanged(uint32_t /*paramId*/)
{
    // The timer samples the parameter in this mode, and a second writer of mLevel would disturb
    // the fall.
    if (mGoBackToZero)
        return;
    mLevel = CurrentPosition();
    if (mShowPeak)
    {
        if (mLevel > mPeak)
        {
            mPeak = mLevel;
            // A new high restarts the whole cycle; with 10 hold and 10 fall ticks the countdown
            // starts at 20. A lower level leaves the countdown running and changes just the step
            // size below, so the marker heads for the new level in the ticks that are left.
            mCountdown = mHoldTicks + mFallTicks;
        }
        // Without fall ticks (or a countdown) the marker closes on the level in one step.
        const int steps = juce::jmin(mCountdown, mFallTicks);
        mDecrement = steps > 0 ? (mPeak - mLevel) / static_cast<float>(steps) : mPeak - mLevel;
    }
    repaint();
}

void VuMeter::timerCallback()
{
    // The old count is kept because the peak branch must tell a countdown that was already over
    // from one that reaches 0 in this tick.
    const int previous = mCountdown--;
    if (mGoBackToZero)
    {
        const float sample = CurrentPosition();
        // A higher sample restarts the fall from there, and the first step down is taken in this
        // same tick: a sample of 1.0 with 10 fall ticks leaves the level at 0.9.
        if (sample > mLevel)
        {
            mLevel = sample;
            mCountdown = mFallTicks;
            // Without fall ticks the bar falls back within the tick in which it rose.
            mDecrement = mFallTicks > 0 ? sample / static_cast<float>(mFallTicks) : sample;
            repaint();
        }
        if (mCountdown >= 0)
        {
            mLevel -= mDecrement;
            if (mLevel < 0.0f)
            {
                mLevel = 0.0f;
                mCountdown = -1;
            }
            repaint();
        }
        return;
    }
    // Nothing moves once the countdown is over, nor while it is still above the fall ticks, which
    // is the hold phase.
    if (!mShowPeak || previous <= 0 || mCountdown > mFallTicks)
        return;
    mPeak -= mDecrement;
    if (mPeak <= 0.0f)
    {
        mPeak = 0.0f;
        mCountdown = -1;
    }
    else if (mCountdown == 0)
    {
        // Setting the countdown back to 1 keeps the marker moving on later ticks, each closing one
        // part in mFallTicks of the gap still left: with 10 fall ticks, a gap of 0.1 shrinks by
        // 0.01 on the next tick.
        mDecrement = mFallTicks > 0 ? (mPeak - mLevel) / static_cast<float>(mFallTicks) : mPeak - mLevel;
        mCountdown = 1;
    }
    repaint();
}

// Maps the rectangle from component to picture coordinates, so the picture is uncovered in place,
// not squeezed into the bar: on a meter 100 wide, a picture 200 wide maps x = 30 to 60. The
// divisions need a non-empty component, which DrawComponent checks first.
void VuMeter::FillPart(juce::Graphics& g, const juce::Image* picture, const juce::Rectangle<int>& r, bool atLeastOnePixel)
{
    const int W = getWidth();
    const int H = getHeight();
    if (picture == nullptr)
    {
        g.setColour(mBackgroundColour);
        g.fillRect(r);
        return;
    }
    const int pw = picture->getWidth();
    const int ph = picture->getHeight();
    int sx = pw * r.getX() / W;
    int sy = ph * r.getY() / H;
    int sw = pw * r.getWidth() / W;
    int sh = ph * r.getHeight() / H;
    // A narrow marker over a small picture could round to an empty source area, so it gets at
    // least one pixel each way.
    if (atLeastOnePixel)
    {
        sw = juce::jmax(1, sw);
        sh = juce::jmax(1, sh);
    }
    else
        sx = 0;
    g.drawImage(*picture, r.getX(), r.getY(), r.getWidth(), r.getHeight(), sx, sy, sw, sh);
}

void VuMeter::DrawComponent(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    if (W <= 0 || H <= 0)
        return;
    juce::Image* picture = GetImage(kForegroundImageKey);
    // An invalid image counts as no picture, so the colour fill is used.
    if (picture != nullptr && !picture->isValid())
        picture = nullptr;
    if (picture != nullptr)
        SmartComponent::DrawComponent(g);

    // The scale runs past 1 above 0 dB, so the position is limited here to keep the bar inside the
    // component.
    const float l = juce::jlimit(0.0f, 1.0f, mLevel);
    juce::Rectangle<int> bar;
    if (mVertical)
    {
        // The y axis points down, so a vertical bar starts below the empty part: level 0.75 at
        // height 200 gives y0 = 50 and a bar 150 high.
        const auto y0 = static_cast<int>((1.0f - l) * static_cast<float>(H));
        bar = {0, y0, W, H - y0};
    }
    else
        bar = {0, 0, static_cast<int>(l * static_cast<float>(W)), H};
    FillPart(g, picture, bar, false);

    if (!mShowPeak)
        return;
    const float p = juce::jlimit(0.0f, 1.0f, mPeak);
    // The marker is half as thick as the meter is across. A horizontal one ends at the peak
    // position: at width 200, height 20 and peak 0.5 it covers x from 90 to 100.
    const juce::Rectangle<int> marker = mVertical
                                            ? juce::Rectangle<int>(0, static_cast<int>((1.0f - p) * static_cast<float>(H)) + W / 2, W, W / 2)
                                            : juce::Rectangle<int>(static_cast<int>(p * static_cast<float>(W)) - H / 2, 0, H / 2, H);
    FillPart(g, picture, marker, true);
}

BRIVANT_UI_REGISTRATION(widgets_vumeter)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        VuMeter::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return VuMeter::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
