/*
 * Shows a row of bars, one per parameter id, and lets the mouse draw, ramp, erase or scale them.
 * Pointer events go through ApplyTool, which turns the position into a bar and a value; its tools
 * end in SetBarValue, where locks and the shift are applied before the parameter is written.
 * Changes from outside arrive in OnParameterChanged, which updates the painted bar or, while the
 * timer runs, the value that bar is growing towards. Presets fill bars and parameters directly,
 * and Animate regrows the bars from their resting value. The per-bar vectors share one index with
 * mParamIds and are sized in the constructor.
 */
#include "editors/Histogram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "description/BuildContext.h"
#include "uiengine/Easing.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/Histogram";
constexpr float kLargestShift = std::numeric_limits<float>::max();

// k & (k - 1) clears the lowest set bit, so zero is left when there was just one: 8 & 7 is 0,
// while 6 & 5 is 4. Bar number 1 counts as a power of two.
bool IsPowerOfTwo(int k)
{
    return k > 0 && (k & (k - 1)) == 0;
}

// Strips factors of two and looks at what remains: 12 goes to 6, then 3, and matches; 10 stops at
// 5 and does not. 3 itself matches.
bool IsThreeTimesPowerOfTwo(int k)
{
    // Zero has to leave here, since halving it gives zero again and the loop below would not end.
    if (k <= 0)
        return false;
    while (k % 2 == 0)
        k /= 2;
    return k == 3;
}
} // namespace

// The base receives paramIds before the member initialiser moves from it, because bases are
// initialised first. From then on the body has to use mParamIds. The resting value is the middle
// for signed bars and the bottom for unsigned ones.
Histogram::Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::vector<uint32_t> paramIds, int barsCount, bool isSigned, float shift)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(std::move(paramIds)),
      mBarsCount(barsCount), mIsSigned(isSigned), mShift(shift), mDefaultValue(isSigned ? 0.5f : 0.0f)
{
    // This check comes before the cast to size_t: a negative count cannot equal a vector size, so
    // it throws here instead of becoming a huge allocation.
    if (barsCount != static_cast<int>(mParamIds.size()))
        throw CException("Histogram: The number of bars is different from the number of parameters", kSource, 33);
    const size_t count = static_cast<size_t>(barsCount);
    mBarValues.assign(count, mDefaultValue);
    mScaleReference.assign(count, mDefaultValue);
    mAnimationTargets.assign(count, mDefaultValue);
    mLockedBars.assign(count, false);
    // Needs mLockedBars at full size, as it writes one entry for each bar.
    SetRestriction(mRestriction);

    using namespace DeclarativeUI;
    RegisterSignal("AnimationTriggered", kSignalVoid, &mAnimationTriggered);
    RegisterSlot("SwitchTool", kSignalInt, std::function<void(int)>([this](int tool) { mTool = tool; }));
    RegisterSlot("SwitchRestriction", kSignalInt,
                 std::function<void(int)>([this](int restriction) { SetRestriction(restriction); }));
    RegisterSlot("Reset", kSignalVoid, std::function<void()>([this] { SetHarmonics(kHistogramZero); }));
    RegisterSlot("Animate", kSignalVoid, std::function<void()>([this] { Animate(); }));
    RegisterSlot("SineHarmonics", kSignalVoid, std::function<void()>([this] { SetHarmonics(kHistogramSine); }));
    RegisterSlot("SawtoothHarmonics", kSignalVoid,
                 std::function<void()>([this] { SetHarmonics(kHistogramSawtooth); }));
    RegisterSlot("TriangleHarmonics", kSignalVoid,
                 std::function<void()>([this] { SetHarmonics(kHistogramTriangle); }));
    RegisterSlot("SquareHarmonics", kSignalVoid, std::function<void()>([this] { SetHarmonics(kHistogramSquare); }));
    RegisterSlot("TrianglePhases", kSignalVoid,
                 std::function<void()>([this] { SetHarmonics(kHistogramTrianglePhases); }));
}

Histogram::~Histogram()
{
    // Stopped while the members are still alive, because timerCallback works on the bar vectors.
    stopTimer();
}

// Drops the whole part, so 1.25 becomes 0.25. Exactly 1.0 becomes 0.0, which is the ambiguity
// DisplayValue has to settle.
float Histogram::Wrap(float x) const
{
    return static_cast<float>(std::fmod(static_cast<double>(x), 1.0));
}

// Converts a parameter value to the height shown. With a shift of 0.5, a parameter of 0.25 is
// shown at 0.75.
float Histogram::DisplayValue(int index, float parameterValue) const
{
    if (mShift == 0.0f)
        return parameterValue;
    const float c = Wrap(parameterValue + mShift);
    // After wrapping, a full bar and an empty one both give 0. The bar's previous height decides:
    // if it stood above the resting value it is shown full. This reads mBarValues, so the old
    // height must still be there when the function is called.
    if (c == 0.0f && mBarValues[static_cast<size_t>(index)] > mDefaultValue)
        return 1.0f;
    return c;
}

void Histogram::OnParameterChanged(uint32_t paramId)
{
    const auto it = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (it == mParamIds.end())
        return;
    const int index = static_cast<int>(it - mParamIds.begin());
    const float display = DisplayValue(index, GetParameterController(paramId).GetValue());
    // During an animation the painted height belongs to timerCallback, so the new value becomes
    // that bar's target. Resetting the step restarts the growth of all bars.
    if (isTimerRunning())
    {
        mAnimationTargets[static_cast<size_t>(index)] = display;
        mAnimationStep = 0;
    }
    else
        mBarValues[static_cast<size_t>(index)] = display;
    repaint();
}

// Writes one bar to its parameter and to the display. An index out of range is ignored, which also
// covers the index 0 that MapPointer returns when there are no bars. With a shift of 0.5, a height
// of 0.75 is stored as 0.25, and DisplayValue turns it back into 0.75.
void Histogram::SetBarValue(int index, bool respectLocks, float value)
{
    if (index < 0 || index >= mBarsCount)
        return;
    if (respectLocks && mLockedBars[static_cast<size_t>(index)])
        return;
    const float p = mShift == 0.0f ? value : Wrap(mShift + value);
    SetParamValue(mParamIds[static_cast<size_t>(index)], p, false);
    mBarValues[static_cast<size_t>(index)] = DisplayValue(index, p);
}

void Histogram::SetBarRange(int first, int last, float value)
{
    for (int i = first; i <= last; ++i)
        SetBarValue(i, true, value);
}

// Interpolates over both ends inclusive: bars 2 to 5 from 0.8 to 0.2 have a slope of -0.2 and get
// 0.8, 0.6, 0.4 and 0.2. Locked bars in between keep their value without disturbing the slope.
void Histogram::SetBarLine(int first, int last, float firstValue, float lastValue)
{
    // A single bar would make the slope divide by zero; it takes the last value instead.
    if (first == last)
    {
        SetBarValue(first, true, lastValue);
        return;
    }
    const float slope = (lastValue - firstValue) / static_cast<float>(last - first);
    for (int t = 0; t <= last - first; ++t)
        SetBarValue(first + t, true, firstValue + static_cast<float>(t) * slope);
}

void Histogram::ScaleBars(int y)
{
    if (mIsDragging)
    {
        const int h = getHeight();
        const float k = h > 0 ? (mReferenceY - static_cast<float>(y)) / static_cast<float>(h) : 0.0f;
        mReferenceY = static_cast<float>(y);
        for (int i = 0; i < mBarsCount; ++i)
        {
            float& reference = mScaleReference[static_cast<size_t>(i)];
            // Bars at rest are left out, so a centred signed bar stays centred while the others
            // scale.
            if (reference == mDefaultValue)
                continue;
            // The reference is kept unclamped and only the written value is limited to 0..1, so a
            // bar that hits the top does not lose its proportion to the others.
            reference = reference + k * reference;
            SetBarValue(i, true, std::clamp(reference, 0.0f, 1.0f));
        }
        return;
    }
    mReferenceY = static_cast<float>(y);
    if (mIsPressed)
        mScaleReference = mBarValues;
}

// Clamps the pointer to the component, so a drag outside it still addresses the nearest edge. With
// 16 bars over 160 pixels, x = 25 gives bar 2. The top edge gives 1 and the bottom edge 0.
std::pair<int, float> Histogram::MapPointer(int x, int y) const
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0 || mBarsCount <= 0)
        return {0, 0.0f};
    const int xc = std::clamp(x, 0, w);
    const int yc = std::clamp(y, 0, h);
    // x = w would give an index one past the last bar, hence the limit.
    const int index = std::min(mBarsCount - 1, (xc * mBarsCount) / w);
    const float value = std::min(1.0f, static_cast<float>(h - yc) / static_cast<float>(h));
    return {index, value};
}

void Histogram::ApplyTool(int x, int y, const juce::MouseEvent& event)
{
    int tool = mTool;
    // In automatic mode the tool is chosen afresh for each event, with the right button taking
    // precedence over Shift, and Shift over Alt.
    if (tool == kHistogramAutomatic)
    {
        const juce::ModifierKeys& mods = event.mods;
        if (mods.isRightButtonDown())
            tool = kHistogramErase;
        else if (mods.isShiftDown())
            tool = kHistogramLine;
        else if (mods.isAltDown())
            tool = kHistogramScale;
        else
            tool = kHistogramDraw;
    }
    const auto [index, value] = MapPointer(x, y);
    mCurrentIndex = index;
    mCurrentValue = value;

    const int m = mPressedIndex;
    const int f = mCurrentIndex;
    const int lo = std::min(m, f);
    const int hi = std::max(m, f);
    // Keeps each value with its own end when the drag runs leftwards. Pressing bar 5 at 0.2 and
    // dragging to bar 2 at 0.8 gives 0.8 at the low end and 0.2 at the high end. On the pressed
    // bar itself both ends take the current value.
    const float valueAtLo = (lo == m && m != f) ? mPressValue : mCurrentValue;
    const float valueAtHi = (hi == m && m != f) ? mPressValue : mCurrentValue;

    switch (tool)
    {
        case kHistogramDraw: SetBarValue(f, true, mCurrentValue); break;
        case kHistogramLine: SetBarLine(lo, hi, valueAtLo, valueAtHi); break;
        case kHistogramErase: SetBarRange(lo, hi, mDefaultValue); break;
        case kHistogramScale: ScaleBars(y); break;
        default: break;
    }
    repaint();
}

void Histogram::mouseDown(const juce::MouseEvent& event)
{
    mIsPressed = true;
    const auto [index, value] = MapPointer(event.x, event.y);
    // The pressed bar and value stay fixed until release, so line and erase span from there to the
    // pointer at each drag step.
    mPressedIndex = index;
    mPressValue = value;
    ApplyTool(event.x, event.y, event);
}

void Histogram::mouseDrag(const juce::MouseEvent& event)
{
    // Must be set before ApplyTool: ScaleBars takes this flag to tell a drag step from the press
    // that captures its reference.
    mIsDragging = true;
    if (mIsPressed)
        ApplyTool(event.x, event.y, event);
}

void Histogram::mouseUp(const juce::MouseEvent& /*event*/)
{
    mIsDragging = false;
    mIsPressed = false;
    mPressedIndex = -1;
    mCurrentIndex = -1;
}

// Locks the bars that do not fit the restriction, counting from 1, so the first bar is odd. Values
// already in locked bars stay as they are. A restriction without a case unlocks every bar.
void Histogram::SetRestriction(int restriction)
{
    mRestriction = restriction;
    for (int i = 0; i < mBarsCount; ++i)
    {
        const int k = i + 1;
        bool editable = true;
        switch (restriction)
        {
            case kHistogramOdd: editable = k % 2 == 1; break;
            case kHistogramEven: editable = k % 2 == 0; break;
            case kHistogramPowersOfTwo: editable = IsPowerOfTwo(k); break;
            case kHistogramThreeTimesPowersOfTwo: editable = IsThreeTimesPowerOfTwo(k); break;
            default: break;
        }
        mLockedBars[static_cast<size_t>(i)] = !editable;
    }
    repaint();
}

// Fills all bars from a formula on the bar number k, locked ones included, since it does not go
// through SetBarValue. A preset without a case gives zeros.
void Histogram::SetHarmonics(int preset)
{
    for (int i = 0; i < mBarsCount; ++i)
    {
        const int k = i + 1;
        const bool odd = k % 2 == 1;
        float v = 0.0f;
        switch (preset)
        {
            case kHistogramSine: v = k == 1 ? 1.0f : 0.0f; break;
            case kHistogramSawtooth: v = 1.0f / static_cast<float>(k); break;
            case kHistogramTriangle:
                // Odd bars get 1/k², so bar 3 gets about 0.111. The product is taken in double,
                // where a large k cannot overflow an int.
                v = odd ? 1.0f / static_cast<float>(static_cast<double>(k) * static_cast<double>(k)) : 0.0f;
                break;
            case kHistogramSquare: v = odd ? 1.0f / static_cast<float>(k) : 0.0f; break;
            // Picks k = 3, 7, 11 and so on, the harmonics with a negative sign in the sine series
            // of a triangle wave.
            case kHistogramTrianglePhases: v = (k >= 3 && (k - 3) % 4 == 0) ? 0.5f : 0.0f; break;
            default: break;
        }
        mBarValues[static_cast<size_t>(i)] = v;
    }
    for (int i = 0; i < mBarsCount; ++i)
        SetParamValue(mParamIds[static_cast<size_t>(i)], mBarValues[static_cast<size_t>(i)], true);
    repaint();
}

void Histogram::Animate()
{
    // A second start would take half-grown bars as the targets and lose the real values.
    if (isTimerRunning())
        return;
    mAnimationTargets = mBarValues;
    std::fill(mBarValues.begin(), mBarValues.end(), mDefaultValue);
    mAnimationStep = 0;
    startTimer(kAnimationPeriodMs);
    mAnimationTriggered();
    repaint();
}

// Moves each bar from rest towards its target and clamps it there, so bars near rest arrive first.
// For signed bars at e = 0.25, a target of 0.8 shows 0.7 and a target of 0.2 shows 0.3.
void Histogram::timerCallback()
{
    const float t = static_cast<float>(mAnimationStep) / static_cast<float>(kAnimationSteps);
    const float e = DeclarativeUI::ApplyEasing(DeclarativeUI::kEasingInOutQuart, t);
    bool finished = true;
    for (size_t i = 0; i < mBarValues.size(); ++i)
    {
        const float target = mAnimationTargets[i];
        if (mIsSigned && target < 0.5f)
            mBarValues[i] = std::max(target, mDefaultValue - (1.0f - target) * e);
        else
            mBarValues[i] = std::min(e * target + mDefaultValue, target);
        // Exact comparison works because the min and max above return the target itself once it is
        // reached.
        finished = finished && mBarValues[i] == target;
    }
    if (finished)
    {
        mBarValues = mAnimationTargets;
        stopTimer();
    }
    ++mAnimationStep;
    repaint();
}

void Histogram::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, w, h);
    if (mBarsCount <= 0)
        return;
    // Each bar gives two pixels of its step to the gap: 160 pixels and 16 bars make a step of 10,
    // bars 8 wide, starting at x = 1, 11, 21.
    const float step = static_cast<float>(w) / static_cast<float>(mBarsCount);
    const int barWidth = static_cast<int>(step - 2.0f);
    const float pitch = (step - 2.0f) + 2.0f;
    for (int i = 0; i < mBarsCount; ++i)
    {
        const float v = mBarValues[static_cast<size_t>(i)];
        const int x = static_cast<int>(std::roundf(static_cast<float>(i) * pitch)) + 1;
        int top = 0;
        int height = 0;
        if (!mIsSigned)
        {
            top = std::max(0, static_cast<int>(static_cast<float>(h) * (1.0f - v)));
            // An unsigned bar reaches from its top down to the bottom edge.
            height = h - top;
        }
        else if (v >= 0.5f)
        {
            // Signed bars grow away from the middle. At a height of 100, 0.75 fills 25 rows from
            // 26, and 0.25 fills 25 rows from 50. At exactly 0.5 the height is 0 and just the
            // faint track shows.
            const int t = static_cast<int>(static_cast<float>(h) * (1.0f - v));
            top = t + 1;
            height = h / 2 - t;
        }
        else
        {
            top = h / 2;
            height = static_cast<int>(static_cast<float>(h) * (0.5f - v));
        }
        g.setColour(mForegroundColour.withAlpha(0.1f));
        g.fillRect(x, 0, barWidth, h);
        if (height != 0)
        {
            g.setColour(mLockedBars[static_cast<size_t>(i)] ? mForegroundColour.withAlpha(0.5f) : mForegroundColour);
            g.fillRect(x, top, barWidth, height);
        }
    }
    g.setColour(mForegroundColour);
    // The baseline marks the resting value: the middle for signed bars, the last pixel row
    // otherwise. It is drawn last, on top of the bars.
    const float lineY = mDefaultValue == 0.5f ? static_cast<float>(static_cast<int>(static_cast<float>(h) * 0.5f))
                                              : static_cast<float>(h - 1);
    g.drawLine(0.0f, lineY, static_cast<float>(w), lineY);
}

Histogram* Histogram::Create(const xml_tools::XmlNode* node, const std::string& name,
                             DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    bool isSigned = false;
    // Only the value 1 makes the bars signed; other integers leave them unsigned.
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute("signed"))
        isSigned = CheckedNumbers::ReadInt(attribute->value(), INT_MIN, INT_MAX) == 1;
    float shift = 0.0f;
    // A shift is an offset modulo 1: any finite number will do, "nan" and "inf" are refused.
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute("shift"))
        shift = CheckedNumbers::RequireFloat(attribute->value(), -kLargestShift, kLargestShift, "shift");
    // This default is checked against the ids by the constructor, so an element with a different
    // number of parameters has to give its own count or construction throws.
    int barsCount = 16;
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute("bars-count"))
        barsCount = CheckedNumbers::ReadInt(attribute->value(), INT_MIN, INT_MAX);
    // An element with a single parameter has no id list, so its one id becomes a list of one.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    // The unique_ptr frees the histogram if the next call throws; release then hands ownership to
    // the caller.
    auto histogram = std::make_unique<Histogram>(name, context.mGenerator, ids, barsCount, isSigned, shift);
    // Nobody announces the first values: the bars show what the histogram was built with.
    histogram->NotifyCurrentValues();
    return histogram.release();
}

BRIVANT_UI_REGISTRATION(widgets_histogram)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        Histogram::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                            DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return Histogram::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
