/*
 * Shows a four-band equaliser as a response curve with draggable pins and writes the drags back to
 * the bound parameters. Any change takes one route: read the normalised values, turn them into
 * filter coefficients, rebuild the curve and fill paths in pixels, then repaint. Painting uses
 * these cached paths, so a resize has to take that route as well. A press selects a band and
 * begins edits on its parameters, drags write new values, and the release ends the same edits.
 * Frequencies lie on a logarithmic axis, and the mapping from value to frequency has an inverse
 * that the mouse code relies on.
 */
#include "displays/ParamEQ.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/images/BrivantImageManager.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;

namespace
{
constexpr const char* kSource = "src/widgets/ParamEQ";
// Frequencies at equal steps of a normalised value; GetBandFrequency interpolates between them and
// GetNormalisedFrequency searches them, so they must stay in ascending order.
constexpr float kBreakpoints[11] = {20.0f,     130.105f,   319.81f,    661.677f,   1204.197f, 2018.0f,
                                    3242.058f, 5129.896f, 8095.801f, 12761.026f, 20000.0f};
// Linear gain factors, not decibels. The middle entry is 1, so a value of 0.5 means no change.
constexpr float kGainFactors[19] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                    2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr float kQValues[6] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};
// Places in the parameter id list, one column per band: band 0 uses 0, 1 and 2, while band 1 uses
// 3 to 6. A -1 means that the band has no Q, so the two outer bands are skipped and mQ is indexed
// by band - 1.
constexpr int kFrequencyPositions[4] = {0, 3, 7, 11};
constexpr int kGainPositions[4] = {1, 4, 8, 12};
constexpr int kQPositions[4] = {-1, 5, 9, -1};
constexpr int kOnPositions[4] = {2, 6, 10, 13};
constexpr float kFullRangeLow = 20.0f;
constexpr float kFullRangeSpan = 19980.0f;

// Tells whether a band has limits of its own. A negative low end or an empty range means that it
// uses the frequencies of the whole axis.
bool HasOwnRange(int low, int high)
{
    return low >= 0 && high > low;
}

// last is the index of the final entry, not the count. Positions at or past it return that entry,
// so i + 1 stays inside the table. The position must not be negative.
float Interpolated(const float* table, int last, float position)
{
    const int i = static_cast<int>(position);
    if (i >= last)
        return table[last];
    const float r = position - static_cast<float>(i);
    return (1.0f - r) * table[i] + r * table[i + 1];
}
} // namespace

ParamEQ::ParamEQ(const std::string& name, const ParamEQAttributes& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mColour(attributes.colour),
      mGridColour(attributes.colour.withAlpha(0.5f)), mPointSize(attributes.pointSize), mDbLines(attributes.dbLines),
      mFreqLines(attributes.freqLines), mLeftMargin(attributes.drawGrid ? 35 : 0),
      mBottomMargin(attributes.drawGrid ? 14 : 0), mRightMargin(attributes.drawGrid ? attributes.pointSize : 1),
      mTopMargin(attributes.drawGrid ? attributes.pointSize / 2 : 1), mMaxFreq(attributes.maxFreq),
      mMinFreq(attributes.minFreq), mDrawGrid(attributes.drawGrid), mDrawGlow(attributes.drawGlow)
{
    if (ids.size() < static_cast<size_t>(kParameterCount))
        throw CException("Parametric EQ - Wrong number of parameters", kSource, __LINE__);
    // The logarithm of this ratio divides in the axis formulas. A ratio of 2 or more keeps it well
    // above zero, and a positive minimum keeps the ratio defined.
    if (mMinFreq <= 0 || mMaxFreq / mMinFreq < 2)
        throw CException("Parametric EQ - max-freq must be at least twice min-freq, and min-freq above 0", kSource,
                         __LINE__);
    // Both counts are divisors in the grid code.
    if (mDbLines < 1 || mFreqLines < 1)
        throw CException("Parametric EQ - dB-lines and freq-lines must be at least 1", kSource, __LINE__);
    std::copy(std::begin(attributes.bandMin), std::end(attributes.bandMin), mBandMin);
    std::copy(std::begin(attributes.bandMax), std::end(attributes.bandMax), mBandMax);
    mClickOnMouseDown = true;
    ReadBandValues();
    // The pin picture has to be set before the first paint or hit test, since both choose between
    // picture and plain dot by asking for it.
    if (!attributes.pinImage.empty())
        SetImage(kPinImageKey, attributes.pinImage);
    mSelectedBand = -1;
    OnParameterChanged(0);
}

void ParamEQ::ReadBandValues()
{
    // Unbound positions keep their current value.
    const auto read = [this](int position, float current) {
        const uint32_t id = mParamIds[static_cast<size_t>(position)];
        return id == kNoParameter ? current : GetParameterController(id).GetValue();
    };
    for (int b = 0; b < kBandCount; ++b)
    {
        mFreq[b] = read(kFrequencyPositions[b], mFreq[b]);
        mGain[b] = read(kGainPositions[b], mGain[b]);
        if (kQPositions[b] >= 0)
            mQ[b - 1] = read(kQPositions[b], mQ[b - 1]);
        // Rounding up treats any value above 0 as on, so 0.01 gives 1 and just 0 gives off.
        mOn[b] = static_cast<int>(std::ceil(read(kOnPositions[b], static_cast<float>(mOn[b]))));
    }
}

void ParamEQ::OnParameterChanged(uint32_t /*paramId*/)
{
    // The order matters: the coefficients come from the values just read, and the path from the
    // coefficients. The whole curve is rebuilt whichever parameter changed, which is why callers
    // in this class can pass 0 as the id.
    ReadBandValues();
    ComputeCoefficients();
    BuildResponsePath();
    repaint();
}

// Finds the last breakpoint at or below the frequency, or -1 when it lies below the first. 1000
// gives 3, since 661.677 fits and 1204.197 does not.
int ParamEQ::BreakpointIndex(int frequency) const
{
    int index = -1;
    for (int k = 0; k < 11; ++k)
        if (kBreakpoints[k] <= static_cast<float>(frequency))
            index = k;
    return index;
}

// Maps a normalised value to hertz by linear steps between the breakpoints that lie above min-freq
// and up to max-freq. With limits of 10 and 20000, m is -1, t is 10 and there are 10 segments, so
// a value of 0.5 lands on entry 5, which is 2018. Values below 0 count as 0, and values from 1
// give max-freq itself.
float ParamEQ::GetBandFrequency(int band, float value) const
{
    float frequency = 0.0f;
    const int m = BreakpointIndex(mMinFreq);
    const int t = BreakpointIndex(mMaxFreq);
    const int segments = t - m - 1;
    if (value >= 1.0f)
        frequency = static_cast<float>(mMaxFreq);
    else
    {
        const float v = std::max(value, 0.0f);
        if (segments <= 0) // both ends between the same two breakpoints
            frequency = static_cast<float>(mMinFreq) + v * static_cast<float>(mMaxFreq - mMinFreq);
        else
        {
            const float u = v * static_cast<float>(segments);
            const int k = static_cast<int>(u);
            const float r = u - static_cast<float>(k);
            frequency = (1.0f - r) * kBreakpoints[m + 1 + k] + r * kBreakpoints[m + 2 + k];
        }
    }
    // A band with its own limits takes the result as a share of the span from 20 to 20000 and
    // applies that share to its range. For limits of 100 and 1100, 10010 is half the span and
    // becomes 600.
    if (HasOwnRange(mBandMin[band], mBandMax[band]))
    {
        const float s = std::clamp((frequency - kFullRangeLow) / kFullRangeSpan, 0.0f, 1.0f);
        frequency = static_cast<float>(mBandMin[band]) * (1.0f - s) + static_cast<float>(mBandMax[band]) * s;
    }
    return frequency;
}

// Inverts GetBandFrequency, so its steps run in reverse order: the band's own range is undone
// first, then the breakpoints are searched from the top. With limits of 10 and 20000, 2018 matches
// entry 5 and returns 5 / 10 = 0.5. A change to one of the two functions needs the matching change
// in the other, or a dragged pin drifts from the pointer.
float ParamEQ::GetNormalisedFrequency(int band, float frequency) const
{
    if (HasOwnRange(mBandMin[band], mBandMax[band]))
    {
        const float s = std::clamp((frequency - static_cast<float>(mBandMin[band])) /
                                       static_cast<float>(mBandMax[band] - mBandMin[band]),
                                   0.0f, 1.0f);
        frequency = kFullRangeLow + s * kFullRangeSpan;
    }
    const int m = BreakpointIndex(mMinFreq);
    const int t = BreakpointIndex(mMaxFreq);
    const int segments = t - m - 1;
    // With no full segment between the limits the mapping is a straight line. The result can leave
    // the range from 0 to 1 here, and ApplyMouse clamps it.
    if (segments <= 0)
        return (frequency - static_cast<float>(mMinFreq)) / static_cast<float>(mMaxFreq - mMinFreq);
    for (int k = t; k >= m + 1; --k)
    {
        if (frequency >= kBreakpoints[k])
        {
            if (k == t)
                return 1.0f;
            return (static_cast<float>(k - m - 1) +
                    (frequency - kBreakpoints[k]) / (kBreakpoints[k + 1] - kBreakpoints[k])) /
                   static_cast<float>(segments);
        }
    }
    return 0.0f;
}

float ParamEQ::GainDb(float value)
{
    float factor = 0.0f;
    if (value >= 1.0f)
        factor = 10.0f;
    else if (value < 0.0f)
        factor = 0.1f;
    else
        factor = Interpolated(kGainFactors, 18, 18.0f * value);
    return 20.0f * std::log10(factor);
}

float ParamEQ::QOf(float value)
{
    if (value >= 1.0f)
        return 20.0f;
    if (value < 0.0f)
        return 1.0f;
    // A value of 0.5 falls at position 2.5, halfway between 4 and 8, and gives a Q of 6.
    return Interpolated(kQValues, 5, 5.0f * value);
}

std::string ParamEQ::FormatGridValue(float value)
{
    double v = value;
    std::string suffix;
    if (v >= 1000.0)
    {
        v /= 1000.0;
        suffix = "K";
    }
    // The small offset keeps exact tenths from falling below themselves in binary.
    const double cut = std::floor(10.0 * v + 1e-6) / 10.0;
    const double whole = std::round(cut);
    const bool isWhole = std::abs(cut - whole) < 1e-9;
    const juce::String text = isWhole ? juce::String(static_cast<long long>(whole)) : juce::String(cut, 1);
    return text.toStdString() + suffix;
}

// Computes one second-order filter per band, divided through so that the leading denominator
// coefficient is 1, which GetResponseDb takes for granted. Band 0 is a low shelf, band 3 a high
// shelf and the two between are peaks. Each cut is the boost of the same size with numerator and
// denominator exchanged, so equal boost and cut curves mirror each other around 0 dB.
void ParamEQ::ComputeCoefficients()
{
    const double qRange = static_cast<double>(mMaxFreq / mMinFreq);
    // Adjusts Q to the width of the axis: the factor is 1 for a frequency ratio of 1000 and about
    // 1.26 for a ratio of 100.
    const double axisFactor = std::pow(2.0, 1.0 - std::log10(qRange) / std::log10(1000.0));
    const double c = static_cast<double>(1.0f / static_cast<float>(kSampleRate));
    const double sqrt2 = std::sqrt(2.0);
    for (int b = 0; b < kBandCount; ++b)
    {
        const double fc = GetBandFrequency(b, mFreq[b]);
        // The tangent compensates for the frequency warping of the bilinear transform, so the
        // filter's corner falls on fc. It grows without limit as fc nears half the sample rate.
        const double k = std::tan(juce::MathConstants<double>::pi * fc * c);
        const double k2 = k * k;
        const double gain = GainDb(mGain[b]);
        // Built from the absolute gain, so v is at least 1 for cuts too; the sign only selects the
        // branch. At 0 dB v is 1, numerator and denominator agree and the band is flat.
        const double v = std::pow(10.0, std::abs(gain) / 20.0);
        const bool boost = gain >= 0.0;
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        if (b == 0)
        {
            if (boost)
            {
                const double d = 1 + sqrt2 * k + k2;
                b0 = (1 + std::sqrt(2 * v) * k + v * k2) / d;
                b1 = 2 * (v * k2 - 1) / d;
                b2 = (1 - std::sqrt(2 * v) * k + v * k2) / d;
                a1 = 2 * (k2 - 1) / d;
                a2 = (1 - sqrt2 * k + k2) / d;
            }
            else
            {
                const double d = 1 + std::sqrt(2 * v) * k + v * k2;
                b0 = (1 + sqrt2 * k + k2) / d;
                b1 = 2 * (k2 - 1) / d;
                b2 = (1 - sqrt2 * k + k2) / d;
                a1 = 2 * (v * k2 - 1) / d;
                a2 = (1 - std::sqrt(2 * v) * k + v * k2) / d;
            }
        }
        else if (b == 3)
        {
            if (boost)
            {
                const double d = 1 + sqrt2 * k + k2;
                b0 = (v + std::sqrt(2 * v) * k + k2) / d;
                b1 = 2 * (k2 - v) / d;
                b2 = (v - std::sqrt(2 * v) * k + k2) / d;
                a1 = 2 * (k2 - 1) / d;
                a2 = (1 - sqrt2 * k + k2) / d;
            }
            else
            {
                const double d1 = v + std::sqrt(2 * v) * k + k2;
                // d2 is d1 divided by v. The denominator terms below carry the same division, so
                // they are scaled consistently with the numerator terms over d1.
                const double d2 = 1 + std::sqrt(2 / v) * k + k2 / v;
                b0 = (1 + sqrt2 * k + k2) / d1;
                b1 = 2 * (k2 - 1) / d1;
                b2 = (1 - sqrt2 * k + k2) / d1;
                a1 = 2 * (k2 / v - 1) / d2;
                a2 = (1 - std::sqrt(2 / v) * k + k2 / v) / d2;
            }
        }
        else
        {
            const double q = QOf(mQ[b - 1]) * axisFactor;
            if (boost)
            {
                const double d = 1 + k / q + k2;
                b0 = (1 + v / q * k + k2) / d;
                b1 = a1 = 2 * (k2 - 1) / d;
                b2 = (1 - v / q * k + k2) / d;
                a2 = (1 - k / q + k2) / d;
            }
            else
            {
                const double d = 1 + v / q * k + k2;
                b0 = (1 + k / q + k2) / d;
                b1 = a1 = 2 * (k2 - 1) / d;
                b2 = (1 - k / q + k2) / d;
                a2 = (1 - v / q * k + k2) / d;
            }
        }
        mB0[b] = b0;
        mB1[b] = b1;
        mB2[b] = b2;
        mA1[b] = a1;
        mA2[b] = a2;
    }
}

// Evaluates each filter on the unit circle at the given frequency. Filters in series multiply
// their gains, so their decibels add: +6 and -6 at one frequency give 0. Bands that are off are
// skipped, and with all of them off the level is 0.
double ParamEQ::GetResponseDb(double frequency) const
{
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / kSampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = std::polar(1.0, -2.0 * w);
    double level = 0.0;
    for (int b = 0; b < kBandCount; ++b)
    {
        if (mOn[b] == 0)
            continue;
        const double numerator = std::abs(mB0[b] + mB1[b] * z1 + mB2[b] * z2);
        const double denominator = std::abs(1.0 + mA1[b] * z1 + mA2[b] * z2);
        level += 20.0 * std::log10(numerator / denominator);
    }
    return level;
}

// Gives equal width to equal frequency ratios. With limits of 20 and 20000 and an inner width of
// 399 from x = 0, 20 maps to 0 and 632.5, the geometric middle, to 199.
int ParamEQ::XOfFrequency(double frequency) const
{
    const double inner = static_cast<double>(getWidth() - mLeftMargin - mRightMargin);
    const double qRange = static_cast<double>(mMaxFreq / mMinFreq);
    return static_cast<int>(std::floor(mLeftMargin + inner * std::log2(frequency / mMinFreq) / std::log2(qRange)));
}

double ParamEQ::FrequencyOfX(double x) const
{
    // At least 1, because the width divides below and is zero or less before the component has a
    // size.
    const double inner = static_cast<double>(std::max(getWidth() - mLeftMargin - mRightMargin, 1));
    const double qRange = static_cast<double>(mMaxFreq / mMinFreq);
    return mMinFreq * std::pow(10.0, (x - mLeftMargin) * std::log10(qRange) / inner);
}

int ParamEQ::XEnd() const
{
    return XOfFrequency(static_cast<double>(mMaxFreq));
}

// Places +mDbRange at the top of the plot, 0 dB in the middle and -mDbRange at the bottom; levels
// beyond them stick to the edge. The lower bound of 0 on the height keeps the clamp's limits in
// order when the component is smaller than its margins.
double ParamEQ::YOfLevel(double db) const
{
    const double inner = static_cast<double>(getHeight() - mBottomMargin - mTopMargin);
    const double y = (getHeight() - mBottomMargin) - (mDbRange + db) * inner / (2.0 * mDbRange);
    return std::clamp(y, static_cast<double>(mTopMargin), mTopMargin + std::max(inner, 0.0));
}

// Builds the stroked curve and the closed fill together from one level per pixel column. The curve
// starts at the left margin, while the fill spans the component from edge to edge and closes along
// the base line.
void ParamEQ::BuildResponsePath()
{
    mCurvePath.clear();
    mFillPath.clear();
    const int w = getWidth();
    const int innerWidth = std::max(w - mLeftMargin - mRightMargin, 1);
    const float innerHeight = static_cast<float>(getHeight() - mBottomMargin - mTopMargin);
    const auto base = innerHeight / 2.0f;
    const float startY = static_cast<float>(YOfLevel(GetResponseDb(mMinFreq)));
    mCurvePath.startNewSubPath(static_cast<float>(mLeftMargin), startY);
    mFillPath.startNewSubPath(0.0f, base);

    const double xEnd = XEnd();
    const double qRange = static_cast<double>(mMaxFreq / mMinFreq);
    std::vector<float> ys;
    // A band adds nothing when it is off or its gain value is exactly 0.5. If that holds for each
    // band, one level serves all columns, which saves the per-column filter evaluation and the
    // smoothing.
    bool flat = true;
    for (int b = 0; b < kBandCount; ++b)
        flat = flat && (mOn[b] == 0 || mGain[b] == 0.5f);
    const float flatY = flat ? static_cast<float>(YOfLevel(GetResponseDb(mMinFreq))) : 0.0f;
    // Columns start one pixel past the margin, since the start point already covers the margin
    // itself. A very narrow component yields no columns, and startY stands in for them further
    // down.
    for (int d = 1; mLeftMargin + d < xEnd - 0.5; ++d)
    {
        if (flat)
            ys.push_back(flatY);
        else
        {
            const double f = mMinFreq * std::pow(10.0, d * std::log10(qRange) / innerWidth);
            ys.push_back(static_cast<float>(YOfLevel(GetResponseDb(f))));
        }
    }
    if (!flat)
    {
        // Smooths over five columns. The averages read from a copy, because values already
        // smoothed would otherwise leak into their neighbours.
        const std::vector<float> raw = ys;
        const int count = static_cast<int>(raw.size());
        for (int k = 0; k < count; ++k)
        {
            // The window shrinks near the ends to stay symmetric and in range: column 0 keeps its
            // own value and column 1 averages columns 0 to 2.
            const int r = std::min({k, count - 1 - k, 2});
            float sum = 0.0f;
            for (int j = k - r; j <= k + r; ++j)
                sum += raw[static_cast<size_t>(j)];
            ys[static_cast<size_t>(k)] = sum / static_cast<float>(2 * r + 1);
        }
    }
    mFillPath.lineTo(0.0f, ys.empty() ? startY : ys.front());
    for (size_t d = 0; d < ys.size(); ++d)
    {
        const auto x = static_cast<float>(mLeftMargin + static_cast<int>(d) + 1);
        mCurvePath.lineTo(x, ys[d]);
        mFillPath.lineTo(x, ys[d]);
    }
    mFillPath.lineTo(static_cast<float>(w), ys.empty() ? startY : ys.back());
    mFillPath.lineTo(static_cast<float>(w), base);
    mFillPath.closeSubPath();
}

// Growth since the component was loaded, used for the line thickness. It is 1 until
// UpdateAfterChildrenLoading has stored a reference height.
float ParamEQ::Scale() const
{
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

// The height follows the normalised gain, not the drawn curve, so that ApplyMouse can turn a
// pointer row straight back into a gain value.
juce::Point<float> ParamEQ::PinPosition(int band) const
{
    const float innerHeight = static_cast<float>(getHeight() - mBottomMargin - mTopMargin);
    return {static_cast<float>(XOfFrequency(GetBandFrequency(band, mFreq[band]))),
            static_cast<float>(mTopMargin) + (1.0f - mGain[band]) * innerHeight};
}

std::vector<std::string> ParamEQ::FrequencyLabels() const
{
    std::vector<std::string> labels;
    const double inner = static_cast<double>(std::max(getWidth() - mLeftMargin - mRightMargin, 1));
    const double step = inner / mFreqLines;
    const double qRange = static_cast<double>(mMaxFreq / mMinFreq);
    for (int i = 0; i <= mFreqLines; ++i)
    {
        const double f = mMinFreq * std::pow(10.0, i * step * std::log10(qRange) / inner);
        // Only the first label carries the unit, and the last is taken from max-freq itself rather
        // than recomputed. Limits of 20 and 20000 with 3 lines give 20Hz, 200, 2K and 20K.
        if (i == 0)
            labels.push_back(FormatGridValue(static_cast<float>(f)) + "Hz");
        else if (i < mFreqLines)
            labels.push_back(FormatGridValue(static_cast<float>(f)));
        else
            labels.push_back(FormatGridValue(static_cast<float>(mMaxFreq)));
    }
    return labels;
}

std::vector<std::string> ParamEQ::LevelLabels() const
{
    std::vector<std::string> labels;
    // Runs from the lowest level to the highest, which gives 2 * mDbLines + 1 labels.
    // DrawLevelGrid depends on this order when it looks them up by c + mDbLines.
    for (int c = -mDbLines; c <= mDbLines; ++c)
        labels.push_back(FormatGridValue(static_cast<float>(c) * static_cast<float>(mDbRange) / static_cast<float>(mDbLines)) +
                         " db");
    return labels;
}

void ParamEQ::DrawFrequencyGrid(juce::Graphics& g)
{
    const int h = getHeight();
    const double inner = static_cast<double>(std::max(getWidth() - mLeftMargin - mRightMargin, 1));
    const double step = inner / mFreqLines;
    const double qRange = static_cast<double>(mMaxFreq / mMinFreq);
    const int half = (mLeftMargin - 2) / 2;
    const int y = static_cast<int>(static_cast<float>(h) - 8.0f);
    const std::vector<std::string> labels = FrequencyLabels();
    for (int i = 0; i <= mFreqLines; ++i)
    {
        // Uses the same steps as FrequencyLabels, so that each text belongs to the line it is
        // drawn under.
        const double f = mMinFreq * std::pow(10.0, i * step * std::log10(qRange) / inner);
        const int x = XOfFrequency(f);
        const juce::String text(labels[static_cast<size_t>(i)]);
        if (i == 0)
        {
            g.setColour(mColour);
            g.drawText(text, x - half, y, mLeftMargin - 2, 8, juce::Justification::centred, false);
        }
        else if (i < mFreqLines)
        {
            g.setColour(mGridColour);
            g.drawLine(static_cast<float>(x), static_cast<float>(mTopMargin), static_cast<float>(x),
                       static_cast<float>(h - mBottomMargin));
            g.setColour(mColour);
            g.drawText(text, x - 3 - half, y, mLeftMargin - 2, 8, juce::Justification::centred, false);
        }
        else
        {
            // The first and last positions get no line, as the frame is drawn there. The last
            // label is also shifted left and given a wider box, because it sits at the right edge.
            g.setColour(mColour);
            g.drawText(text, x - 12 - half, y, mRightMargin + mLeftMargin - 2, 8, juce::Justification::centred, false);
        }
    }
}

void ParamEQ::DrawLevelGrid(juce::Graphics& g)
{
    const double inner = static_cast<double>(getHeight() - mBottomMargin - mTopMargin);
    const std::vector<std::string> labels = LevelLabels();
    const float right = static_cast<float>(static_cast<int>(XEnd() - 0.5));
    for (int c = -mDbLines; c <= mDbLines; ++c)
    {
        const double level = static_cast<double>(c) * mDbRange / mDbLines;
        const int y = static_cast<int>(std::floor((getHeight() - mBottomMargin) - (mDbRange + level) * inner / (2.0 * mDbRange)));
        // The outermost levels coincide with the frame and get a label but no line. The 0 dB line
        // uses the full colour so that it stands out from the half-transparent others.
        if (c > -mDbLines && c < mDbLines)
        {
            g.setColour(c == 0 ? mColour : mGridColour);
            g.drawLine(static_cast<float>(mLeftMargin), static_cast<float>(y), right, static_cast<float>(y));
        }
        g.setColour(mColour);
        g.drawText(juce::String(labels[static_cast<size_t>(c + mDbLines)]), 0, y - 4, mLeftMargin - 4, 8,
                   juce::Justification::centred, false);
    }
}

void ParamEQ::DrawComponent(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    const float scale = Scale();
    // The grid is painted first so that the curve, the fill and the pins lie on top of it.
    if (mDrawGrid)
    {
        g.setFont(juce::Font(8.0f, juce::Font::plain));
        DrawFrequencyGrid(g);
        DrawLevelGrid(g);
    }
    g.setColour(mColour);
    const float innerHeight = static_cast<float>(getHeight() - mBottomMargin - mTopMargin);
    if (mDrawGrid)
        g.drawRoundedRectangle(static_cast<float>(mLeftMargin), static_cast<float>(mTopMargin),
                               static_cast<float>(XEnd() - mLeftMargin) - 1.5f, innerHeight - 1.0f, 4.0f, 2.0f);
    if (mDrawGlow)
        BLookAndFeel::getInstance()->DrawGlowingPath(g, juce::Path(mCurvePath), mColour, 3.0f * scale, 30.0f * scale);
    else
        g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * scale));

    // Both ends of the gradient have half the foreground's alpha and the middle has none, so the
    // fill fades out at half the height and strengthens towards strong boosts and cuts.
    juce::ColourGradient gradient(mForegroundColour.withMultipliedAlpha(0.5f), 0.0f, 0.75f * h,
                                  mForegroundColour.withMultipliedAlpha(0.5f), 0.0f, 0.25f * h, false);
    gradient.addColour(0.5, mForegroundColour.withMultipliedAlpha(0.0f));
    g.setGradientFill(gradient);
    g.fillPath(mFillPath);

    g.setColour(mColour);
    const juce::Image* pin = GetImage(kPinImageKey);
    for (int b = 0; b < kBandCount; ++b)
    {
        if (mOn[b] == 0)
            continue;
        const juce::Point<float> p = PinPosition(b);
        const int px = static_cast<int>(p.x);
        const int py = static_cast<int>((1.0f - mGain[b]) * innerHeight) + mTopMargin;
        if (pin != nullptr)
        {
            // The picture grows with the component: 32 pixels high at a reference height of 200
            // becomes 64 at 400. Without a reference it keeps its own size, and a height of 0
            // gives size 0 instead of a division by zero.
            const int reference = mReferenceHeight > 0 ? mReferenceHeight : getHeight();
            const int s = reference > 0 ? getHeight() * mPinImageHeight / reference : 0;
            g.setOpacity(1.0f); // the pin picture is drawn whole, whatever the line colour's alpha
            g.drawImage(*pin, px - s / 2, py - s / 2, s, s, 0, 0, pin->getWidth(), pin->getHeight());
        }
        else
        {
            const auto ps = static_cast<float>(mPointSize);
            g.fillEllipse(static_cast<float>(px) - ps / 2.0f, static_cast<float>(py) - ps / 2.0f, ps, ps);
            g.drawText(juce::String(b + 1), px - mPointSize / 2, py + mPointSize / 2 + 2, mPointSize, 10,
                       juce::Justification::centred, true);
        }
    }
}

void ParamEQ::UpdateAfterChildrenLoading()
{
    // Taken once after loading as the base for later scaling, so the component should have its
    // designed size at this point.
    mReferenceHeight = getHeight();
    const juce::Image* pin = GetImage(kPinImageKey);
    mPinImageHeight = pin != nullptr ? pin->getHeight() : 0;
}

void ParamEQ::UpdateChildrenBounds()
{
    // The paths are stored in pixels, so a new size makes them stale and they have to be rebuilt.
    OnParameterChanged(0);
}

// Lists the parameters that a drag can change; the on switch is not among them. Press and release
// both use this list, which keeps each BeginEdit paired with an EndEdit.
std::vector<int> ParamEQ::BandPositions(int band) const
{
    std::vector<int> positions{kFrequencyPositions[band], kGainPositions[band]};
    if (kQPositions[band] >= 0)
        positions.push_back(kQPositions[band]);
    return positions;
}

// Picks the nearest pin that is switched on, and on equal distance the lower band. When it is
// close enough, edits begin on the band's bound parameters, so a true result has to be followed by
// the EndEdit calls in mouseUp.
bool ParamEQ::SelectBand(float x, float y)
{
    float best = 100000.0f;
    int candidate = -1;
    for (int b = 0; b < kBandCount; ++b)
    {
        if (mOn[b] == 0)
            continue;
        const juce::Point<float> p = PinPosition(b);
        const float d = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
        if (d < best)
        {
            best = d;
            candidate = b;
        }
    }
    // Compared with a squared distance: a point size of 12 gives 36, which reaches 6 pixels from
    // the centre. With a picture, the reach is half its drawn height, squared in the same way.
    float limit = 3.0f * static_cast<float>(mPointSize);
    if (GetImage(kPinImageKey) != nullptr)
    {
        const float radius = static_cast<float>(getHeight() * mPinImageHeight) * 0.5f /
                             static_cast<float>(mReferenceHeight > 0 ? mReferenceHeight : std::max(getHeight(), 1));
        limit = static_cast<float>(static_cast<int>(radius * radius));
    }
    if (candidate < 0 || best > limit)
    {
        mSelectedBand = -1;
        return false;
    }
    // Stored from 1 upwards, with -1 for none, so users of the field subtract 1 to get the band
    // index.
    mSelectedBand = candidate + 1;
    for (int position : BandPositions(candidate))
        if (mParamIds[static_cast<size_t>(position)] != kNoParameter)
            GetParameterController(mParamIds[static_cast<size_t>(position)]).BeginEdit();
    // A Q drag is measured from the press, so the starting value is kept; adding to the current
    // value at each move would count the same distance repeatedly.
    if (kQPositions[candidate] >= 0)
        mQAtPress = mQ[candidate - 1];
    return true;
}

void ParamEQ::Write(int position, float value)
{
    const uint32_t id = mParamIds[static_cast<size_t>(position)];
    if (id != kNoParameter)
        SetParamValue(id, value, true);
}

// The right button changes Q relative to the press, and otherwise the pin follows the pointer's
// absolute position. dragged is the vertical distance since the press, positive downwards. With a
// plot 200 high, dragging 50 up gives -0.25 and raises the Q value by 0.25; on a band without Q
// the right button writes nothing.
void ParamEQ::ApplyMouse(int band, const juce::MouseEvent& event, float dragged)
{
    const float innerHeight = static_cast<float>(std::max(getHeight() - mBottomMargin - mTopMargin, 1));
    if (event.mods.isRightButtonDown())
    {
        if (kQPositions[band] >= 0)
        {
            const float second = std::clamp(dragged / innerHeight, -1.0f, 1.0f);
            Write(kQPositions[band], std::clamp(mQAtPress - second, 0.0f, 1.0f));
        }
    }
    else
    {
        const float frequency = std::clamp(
            GetNormalisedFrequency(band, static_cast<float>(FrequencyOfX(static_cast<double>(event.x)))), 0.0f, 1.0f);
        const float gain = std::clamp(1.0f - (static_cast<float>(event.y) - static_cast<float>(mTopMargin)) / innerHeight,
                                      0.0f, 1.0f);
        Write(kFrequencyPositions[band], frequency);
        Write(kGainPositions[band], gain);
    }
    // Reads the values back and rebuilds the curve at once, so the pin and the curve show what the
    // parameters now hold.
    OnParameterChanged(0);
}

void ParamEQ::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // The pointer position is applied on the press already, so a left click near a pin moves it
    // there without a drag.
    if (SelectBand(static_cast<float>(event.x), static_cast<float>(event.y)))
        ApplyMouse(mSelectedBand - 1, event, 0.0f);
    SmartComponent::mouseDown(event);
}

void ParamEQ::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedBand > 0)
        ApplyMouse(mSelectedBand - 1, event, static_cast<float>(event.getDistanceFromDragStartY()));
    SmartComponent::mouseDrag(event);
}

void ParamEQ::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedBand > 0)
    {
        // Ends the edits begun in SelectBand. The selection is cleared afterwards, because it is
        // what names the band whose edits are open.
        for (int position : BandPositions(mSelectedBand - 1))
            if (mParamIds[static_cast<size_t>(position)] != kNoParameter)
                GetParameterController(mParamIds[static_cast<size_t>(position)]).EndEdit();
        mSelectedBand = -1;
    }
    SmartComponent::mouseUp(event);
}

ParamEQAttributes ParamEQ::GetParamEQAttribute(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    ParamEQAttributes attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto attribute = [node, style](const std::string& name) {
        return DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style);
    };
    // An absent attribute leaves the target as it was, so the defaults of ParamEQAttributes, or
    // the flag's value before the call, remain in force.
    const auto integer = [&attribute](const std::string& name, int& target) {
        if (const xml_tools::XmlAttribute* found = attribute(name))
            target = CheckedNumbers::ReadInt(found->value(), INT_MIN, INT_MAX);
    };
    if (const xml_tools::XmlAttribute* colour = attribute("color"))
        attributes.colour = BColour::GetColourFromAttribute(colour, context);
    integer("point-size", attributes.pointSize);
    const xml_tools::XmlAttribute* low = attribute("min-freq");
    const xml_tools::XmlAttribute* high = attribute("max-freq");
    // The two limits describe one axis and are accepted together or not at all; a single one would
    // be paired with an unrelated default.
    if ((low == nullptr) != (high == nullptr))
        throw CException("One of the attributes (freq-min or freq-max) is not defined", kSource, 1082);
    integer("min-freq", attributes.minFreq);
    integer("max-freq", attributes.maxFreq);
    integer("dB-lines", attributes.dbLines);
    integer("freq-lines", attributes.freqLines);
    // Every paint draws the grid's lines: their counts stay within what a description may ask for.
    attributes.dbLines = std::min(attributes.dbLines, DeclarativeUI::kMaxElementCount);
    attributes.freqLines = std::min(attributes.freqLines, DeclarativeUI::kMaxElementCount);
    for (int b = 0; b < kBandCount; ++b)
    {
        // The attributes count bands from 1, as the pin numbers do, so min1 and max1 fill entry 0.
        integer("min" + std::to_string(b + 1), attributes.bandMin[b]);
        integer("max" + std::to_string(b + 1), attributes.bandMax[b]);
    }
    int flag = 1;
    integer("draw-grid", flag);
    // Just the value 1 turns a flag on. The grid is on when its attribute is absent and the glow
    // is off, which is why flag is reset between the two reads.
    attributes.drawGrid = flag == 1;
    flag = 0;
    integer("draw-glow", flag);
    attributes.drawGlow = flag == 1;
    if (const xml_tools::XmlAttribute* pin = attribute("pin-image"))
    {
        // Macros are replaced before the lookup, and the expanded path is what gets stored. A
        // missing picture throws here, while the description is being read, so the element is not
        // built with plain dots in its place.
        const std::string path = DeclarativeUI::ReplaceAll(pin->value(), context.mMacros);
        std::string found;
        if (!BrivantImageManager::GetInstance()->FindImage(path, found, false))
            throw CException("Can't find image " + path + " for param-eq ", "GetParamEQAttribute", 1106);
        attributes.pinImage = path;
    }
    return attributes;
}

ParamEQ* ParamEQ::Create(const xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const ParamEQAttributes attributes = GetParamEQAttribute(node, context);
    // A lone parameter id becomes a list of one, and the constructor's count check then decides
    // whether there are enough.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    auto eq = std::make_unique<ParamEQ>(name, attributes, context.mGenerator, ids);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(eq.get(), eq.get());
    // Ownership passes to the caller here; until then the unique_ptr frees the component if a step
    // throws.
    return eq.release();
}

BRIVANT_UI_REGISTRATION(widgets_param_eq)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ParamEQ::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                          DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return ParamEQ::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
