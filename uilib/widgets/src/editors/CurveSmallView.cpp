/*
 * Turns a curve of floats held in a parameter's data block into a cached path and strokes it. A
 * parameter change drives the rebuild: OnParameterChanged reads the quantisation, checks and
 * measures the curve block, builds the path, then refreshes the remanence trails and the tracking
 * gradient if those roles are bound. DrawComponent works from these cached results. CheckCurveData
 * has to run before curve values are read, because RawValue relies on the pointer and point count
 * that SyncPointCount stores. UpdateAfterChildrenLoading sets the sizes that the remanence and
 * tracking steps start from.
 */
#include "editors/CurveSmallView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;
using DeclarativeUI::ParameterDataBlock;

namespace
{
// Indexed by the quantisation item; 0 means no quantisation. The other counts divide 48 exactly,
// which QuantisedIndex relies on: a count of 5 would give a step of 9.6 but runs of 9, so point 18
// would read point 19.
constexpr int kQuantizationTable[] = {0, 16, 12, 8, 6, 4, 3, 2};
constexpr int kQuantizationBase = 48;
} // namespace

CurveSmallView::CurveSmallView(std::string name, const std::vector<unsigned>& ids, const std::vector<std::string>& titles,
                               juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, std::vector<uint32_t>(ids.begin(), ids.end()), this),
      mColour(colour), mTrailColour(colour.brighter(0.4f))
{
    // Roles come from the titles, matched to ids by position. An id without a title, or with an
    // unknown one, is logged and gets no role; if a title occurs twice, the later id wins.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const std::string title = i < titles.size() ? titles[i] : std::string();
        if (title == kCurveTitle)
            mCurveId = ids[i];
        else if (title == kTrackingTitle)
            mTrackingId = ids[i];
        else if (title == kRemanenceTitle)
            mRemanenceId = ids[i];
        else if (title == kQuantizationTitle)
            mQuantizationId = ids[i];
        else if (title == kActiveTitle)
            mActiveId = ids[i];
        else
            BrivantLog("parameters", kLogError, "Invalid param name for curve view");
    }
}

int CurveSmallView::QuantizationStepsOfItem(int itemIndex)
{
    // An index outside the table means no quantisation.
    if (itemIndex < 0 || itemIndex >= static_cast<int>(sizeof(kQuantizationTable) / sizeof(kQuantizationTable[0])))
        return 0;
    return kQuantizationTable[itemIndex];
}

ParameterDataBlock CurveSmallView::CurveData()
{
    return GetParameterController(mCurveId).GetData();
}

// Refreshes the pointer and size of the curve block on each call, even when the point count is
// unchanged, since RawValue reads through them. A null block counts as zero points.
void CurveSmallView::SyncPointCount()
{
    const ParameterDataBlock data = CurveData();
    mCurveValues = static_cast<const float*>(data.data);
    mStoredPoints = data.data != nullptr ? static_cast<int>(data.size / 4) : 0;
    if (mStoredPoints == mPointCount)
        return;
    // The curve changed size since loading: follow it rather than read past its end.
    mPointCount = mStoredPoints;
    mHalfSpan = static_cast<float>(mPointCount - 1) * 0.5f;
    if (mTrackingId != kNoParameter)
    {
        // Points added by growth start at age 0, fully opaque. The last reader position is pulled
        // back inside the curve, or to 0 when it is empty.
        mTrackingAges.resize(static_cast<size_t>(mPointCount), 0);
        mLastTrackingIndex = std::min(mLastTrackingIndex, std::max(mPointCount - 1, 0));
    }
}

float CurveSmallView::RawValue(int index)
{
    if (mCurveValues == nullptr || index < 0 || index >= mStoredPoints)
        return 0.0f;
    float value = 0.0f;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(mCurveValues) + 4 * static_cast<size_t>(index), 4);
    return value;
}

// Holds the curve flat over runs of 48 / steps points by sending each index to the first point of
// its run. With 8 steps a run is 6 points, so index 17 gives 17 / 6 = 2 and reads point 12.
int CurveSmallView::QuantisedIndex(int index) const
{
    if (mQuantizationSteps == 0)
        return index;
    const float step = static_cast<float>(kQuantizationBase) / static_cast<float>(mQuantizationSteps);
    const int run = std::max(static_cast<int>(step), 1);
    return static_cast<int>(static_cast<float>(index / run) * step);
}

float CurveSmallView::QuantisedValue(int index)
{
    return RawValue(QuantisedIndex(index));
}

// Maps heights 1 to -1 onto rows 0 to the component height, top down. At height 100, 1 gives row
// 0, 0 gives 50 and -1 gives 100; heights beyond that range are clamped to the edges.
float CurveSmallView::PixelRow(float value) const
{
    const int h = getHeight();
    const int row = static_cast<int>(static_cast<float>(h) * (1.0f - value) * 0.5f);
    return static_cast<float>(std::clamp(row, 0, h));
}

int CurveSmallView::IndexOfX(float x) const
{
    return static_cast<int>(std::roundf((x + 1.0f) * mHalfSpan));
}

bool CurveSmallView::CheckCurveData()
{
    DeclarativeUI::IParameterController& controller = GetParameterController(mCurveId);
    const ParameterDataBlock data = controller.GetData();
    if (data.data == nullptr)
    {
        BrivantLog("parameters", kLogError, "Data not found for parameter");
        return false;
    }
    // Fewer than four bytes cannot hold one float.
    if (data.size <= 3)
    {
        BrivantLog("parameters", kLogError, "Data number incorrect", controller.GetName());
        return false;
    }
    SyncPointCount();
    return true;
}

// Takes the sizes that later rebuilds start from. Until this has run the remanence column count is
// 0, and UpdateRemanence produces nothing.
void CurveSmallView::UpdateAfterChildrenLoading()
{
    const ParameterDataBlock curve = CurveData();
    mPointCount = static_cast<int>(curve.size / 4);
    mHalfSpan = static_cast<float>(mPointCount - 1) * 0.5f;
    // The factor is 1 / 128, that is 32 rows of 4-byte floats, so a block of 1280 bytes has 10
    // columns.
    if (mRemanenceId != kNoParameter)
        mRemanenceColumns = static_cast<int>(static_cast<float>(GetParameterController(mRemanenceId).GetData().size) * 0.0078125f);
    if (mTrackingId != kNoParameter)
    {
        mTrackingAges.assign(static_cast<size_t>(mPointCount), 0);
        mLastTrackingIndex = 0;
    }
    // Reference height for the remanence dots, which grow and shrink with the component relative
    // to it.
    mHeightAtLoad = getHeight();
}

void CurveSmallView::ReadQuantization()
{
    if (mQuantizationId != kNoParameter)
        mQuantizationSteps = QuantizationStepsOfItem(GetParameterController(mQuantizationId).GetValueIndex());
}

// The changed id is ignored and everything is rebuilt. With tracking bound and active, each
// successful pass also ages the fade by one step, whichever parameter caused it.
void CurveSmallView::OnParameterChanged(uint32_t /*paramId*/)
{
    // Has to come before the path is built, because QuantisedValue uses the step count.
    ReadQuantization();
    mCurvePath.clear();
    if (!CheckCurveData())
        return;
    // The path is built with one x unit per point and stretched to the width afterwards. With 100
    // points over 200 pixels, point i lands at 2i and the last one at 198.
    mCurvePath.startNewSubPath(0.0f, PixelRow(RawValue(0)));
    for (int i = 0; i < mPointCount; ++i)
        mCurvePath.lineTo(static_cast<float>(i), PixelRow(QuantisedValue(i)));
    if (mPointCount > 0)
        mCurvePath.applyTransform(
            juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mPointCount), 1.0f));
    if (mRemanenceId != kNoParameter)
        UpdateRemanence();
    if (mTrackingId != kNoParameter)
        UpdateTrackingGradient();
    repaint();
}

// Builds one path per column rather than per reader: column c collects the c-th segment behind the
// heads of all rows, so DrawComponent can fade the trails by age with one colour per path. Column
// 0 holds the heads and its path stays empty.
void CurveSmallView::UpdateRemanence()
{
    mRemanenceTrails.clear();
    mRemanenceDots.clear();
    if (mRemanenceColumns == 0)
        return;
    SyncPointCount();
    const ParameterDataBlock data = GetParameterController(mRemanenceId).GetData();
    if (data.data == nullptr)
    {
        BrivantLog("parameters", kLogError, "Data not found for parameter", "UpdateRemanence", 150);
        return;
    }
    if (mPointCount <= 0)
        return;
    // The columns that the block really holds, should it have shrunk since loading.
    const int columns = std::min(mRemanenceColumns, static_cast<int>(data.size / (4 * kRemanenceRows)));
    const auto entry = [&data, columns](int row, int column) {
        float value = 0.0f;
        std::memcpy(&value, static_cast<const unsigned char*>(data.data) + 4 * static_cast<size_t>(row * columns + column), 4);
        return value;
    };
    // Converts a stored position to a valid point index. The negated test also sends NaN to 0, and
    // the upper bound is checked before the cast, so a huge value cannot overflow the int.
    const auto toIndex = [this](float value) {
        if (!(value > 0.0f))
            return 0;
        return value >= static_cast<float>(mPointCount - 1) ? mPointCount - 1 : static_cast<int>(value);
    };
    const float scaleY =
        mHeightAtLoad > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mHeightAtLoad) : 1.0f;
    const float sx = static_cast<float>(getWidth()) / static_cast<float>(mPointCount);
    const float radius = 8.0f * scaleY;
    const float diameter = 16.0f * scaleY;
    mRemanenceTrails.resize(static_cast<size_t>(mRemanenceColumns));
    for (int row = 0; row < kRemanenceRows && columns > 0; ++row)
    {
        const float head = entry(row, 0);
        if (head > -2.0f && head < 1.0f) // a current position of 0 or -1: the row is idle
            continue;
        int j = toIndex(head);
        // Dots are placed in final pixels, unlike the trails, because a later horizontal stretch
        // would turn the circles into ellipses.
        mRemanenceDots.addEllipse(static_cast<float>(j) * sx - radius, PixelRow(QuantisedValue(j)) - radius, diameter,
                                  diameter);
        for (int column = 1; column < columns; ++column)
        {
            const int k = toIndex(entry(row, column));
            juce::Path& trail = mRemanenceTrails[static_cast<size_t>(column)];
            // The older position lies to the right of the newer one, so the reader jumped back to
            // the start in between. Only a starting point is set, which avoids a line across the
            // whole view.
            if (k > j)
                trail.startNewSubPath(static_cast<float>(k), PixelRow(QuantisedValue(k)));
            else
            {
                trail.startNewSubPath(static_cast<float>(j), PixelRow(QuantisedValue(j)));
                // Follows the curve point by point back to the older position, so the trail lies
                // on the curve instead of cutting across it.
                for (int m = j; m >= k; --m)
                    trail.lineTo(static_cast<float>(m), PixelRow(QuantisedValue(m)));
            }
            j = k;
        }
    }
    for (juce::Path& trail : mRemanenceTrails)
        trail.applyTransform(juce::AffineTransform::scale(sx, 1.0f));
}

void CurveSmallView::UpdateTrackingAges()
{
    for (int& age : mTrackingAges)
        age = std::min(age + 1, kMaxTrackingAge);
    const float value = GetParameterController(mTrackingId).GetValue();
    float x = value;
    if (value > 50.0f)
    {
        mTrackingDirection = 1;
        x = value - 100.0f;
    }
    else if (value < -50.0f)
    {
        mTrackingDirection = -1;
        x = value + 100.0f;
    }
    else
        mTrackingDirection = 0;
    const int n = static_cast<int>(mTrackingAges.size());
    if (n == 0)
        return;
    const int e = std::clamp(IndexOfX(x), 0, n - 1);
    const int c = std::clamp(mLastTrackingIndex, 0, n - 1);
    const auto zero = [this](int from, int to) {
        for (int i = from; i <= to; ++i)
            mTrackingAges[static_cast<size_t>(i)] = 0;
    };
    // Without a direction the whole curve is made fresh, so nothing is faded.
    if (mTrackingDirection == 0)
        zero(0, n - 1);
    else if (e == c)
        zero(c, c);
    else if (e > c)
    {
        if (mTrackingDirection > 0)
            zero(c, e);
        else
        {
            // Moving backward yet ending further right means the reader wrapped past the start.
            // From 5 to 90 among 100 points, 0 to 4 and 90 to 99 are reset.
            zero(0, c - 1);
            zero(e, n - 1);
        }
    }
    else if (mTrackingDirection < 0)
        zero(e, c);
    else
    {
        // Forward wrap past the end: from 90 to 5 among 100 points, 90 to 99 and 0 to 4 are reset.
        zero(c, n - 1);
        zero(0, e - 1);
    }
    mLastTrackingIndex = e;
}

// Turns the ages into a horizontal gradient whose opacity falls with age. While the Active
// parameter is not above 0 it returns before ageing, so the fade stands still and DrawComponent
// leaves the curve out.
void CurveSmallView::UpdateTrackingGradient()
{
    if (mActiveId != kNoParameter)
    {
        mActive = GetParameterController(mActiveId).GetValue() > 0.0f;
        if (!mActive)
            return;
    }
    UpdateTrackingAges();
    const int n = static_cast<int>(mTrackingAges.size());
    const float width = static_cast<float>(getWidth());
    if (n == 0)
        return;
    // Age 0 is opaque, 25 gives alpha 0.75 and 100 is invisible.
    const auto alphaOf = [this](int i) {
        return mColour.withAlpha(1.0f - static_cast<float>(mTrackingAges[static_cast<size_t>(i)]) /
                                            static_cast<float>(kMaxTrackingAge));
    };
    // Dividing by n rather than n - 1 matches the path's scaling, so a stop falls exactly on its
    // point.
    const auto at = [n](int i) { return static_cast<double>(static_cast<float>(i) / static_cast<float>(n)); };
    const auto age = [this](int i) { return mTrackingAges[static_cast<size_t>(i)]; };
    if (mTrackingDirection == 0)
    {
        mTrackingGradient = juce::ColourGradient(mColour, 0.0f, 0.0f, mColour, width, 0.0f, false);
        return;
    }
    mTrackingGradient = juce::ColourGradient(alphaOf(0), 0.0f, 0.0f, alphaOf(n - 1), width, 0.0f, false);
    bool descentSeen = false;
    int counter = 0;
    if (mTrackingDirection > 0)
    {
        // Walks in the reader's direction, where ages fall towards the reader and jump up just
        // past it. A falling stretch gets a stop at its start and then at most one every 11
        // points, which keeps the gradient small.
        for (int i = 0; i + 1 < n; ++i)
        {
            if (!descentSeen && age(i + 1) < age(i))
            {
                mTrackingGradient.addColour(at(i), alphaOf(i));
                descentSeen = true;
                counter = 0;
            }
            else if (counter >= 11 && age(i + 1) < age(i))
            {
                mTrackingGradient.addColour(at(i), alphaOf(i + 1));
                counter = 0;
            }
            if (age(i + 1) > age(i))
            {
                // Two stops on neighbouring points make the jump in age a sharp edge at the reader
                // instead of a blend.
                mTrackingGradient.addColour(at(i), alphaOf(i));
                mTrackingGradient.addColour(at(i + 1), alphaOf(i + 1));
                descentSeen = false;
                counter = 0;
            }
            ++counter;
        }
        return;
    }
    // Mirror image for a backward reader, scanned from the right end. The stops may be added in
    // descending order because ColourGradient sorts them by position.
    for (int i = n - 1; i >= 1; --i)
    {
        if (!descentSeen && age(i - 1) < age(i))
        {
            mTrackingGradient.addColour(at(i), alphaOf(i));
            descentSeen = true;
            counter = 0;
        }
        else if (counter >= 11 && age(i - 1) < age(i))
        {
            mTrackingGradient.addColour(at(i), alphaOf(i - 1));
            counter = 0;
        }
        if (age(i - 1) > age(i))
        {
            mTrackingGradient.addColour(at(i), alphaOf(i));
            mTrackingGradient.addColour(at(i - 1), alphaOf(i - 1));
            descentSeen = false;
            counter = 0;
        }
        ++counter;
    }
}

// Draws the trails first so that the curve lies on top. Each path has 0.8 times the opacity of the
// one before; as the first is empty, the visible trails start at 0.8, then 0.64.
void CurveSmallView::DrawComponent(juce::Graphics& g)
{
    if (mRemanenceId != kNoParameter)
    {
        juce::Colour colour = mTrailColour.withAlpha(1.0f);
        for (const juce::Path& trail : mRemanenceTrails)
        {
            g.setColour(colour);
            g.strokePath(trail, juce::PathStrokeType(1.5f));
            colour = colour.withMultipliedAlpha(0.8f);
        }
    }
    if (mTrackingId != kNoParameter)
    {
        if (!mActive)
            return;
        g.setGradientFill(mTrackingGradient);
    }
    else
        g.setColour(mColour);
    g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
}

CurveSmallView::SCurveSmallViewAttribute CurveSmallView::GetCurveSmallViewAttribute(
    const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    SCurveSmallViewAttribute attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    // Without a colour attribute the default opaque white remains.
    if (const xml_tools::XmlAttribute* colour = DeclarativeUI::UIBuilderUtils::GetAttribute(kColourAttribute, node, style))
    {
        attributes.colourText = colour->value();
        attributes.colour = BColour::GetColourFromAttribute(colour, context);
    }
    return attributes;
}

CurveSmallView* CurveSmallView::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SCurveSmallViewAttribute attributes = GetCurveSmallViewAttribute(node, context);
    // Falls back to the single id when there is no id list, so the view is built with at least one
    // entry. The new view is handed to the caller, and nothing here keeps a pointer to it.
    const std::vector<unsigned> ids = parameters.ids.empty() ? std::vector<unsigned>{parameters.id}
                                                              : std::vector<unsigned>(parameters.ids.begin(), parameters.ids.end());
    return new CurveSmallView(name, ids, parameters.titles, attributes.colour, context.mGenerator);
}

BRIVANT_UI_REGISTRATION(widgets_curve_small_view)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        CurveSmallView::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return CurveSmallView::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
