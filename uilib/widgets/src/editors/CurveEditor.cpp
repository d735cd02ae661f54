/*
 * Lets the user draw a sampled curve with mouse tools and step back and forth through its edits. A
 * drag is converted to -1..1 coordinates and an ordered range, and the current tool then either
 * writes straight into the stored curve or fills a work buffer over that range as a preview.
 * Releasing the mouse copies the buffer into the curve, publishes it and records a history
 * snapshot. Each rebuild composes the paths from the stored curve outside the range and the buffer
 * inside it, and painting only uses these finished paths. Parameter changes go through the same
 * rebuild and may also add a history entry.
 */
#include "editors/CurveEditor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "skin/colours/BColour.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;

CurveEditor::CurveEditor(std::string name, const std::vector<unsigned>& ids, const std::vector<std::string>& titles,
                         const SCurveEditorAttribute& attributes, DeclarativeUI::IParameterControllerGenerator* generator)
    : CurveSmallView(std::move(name), ids, titles, attributes.colour, generator), mGlowSize(attributes.glowSize),
      mAlphaValue(attributes.alphaValue)
{
    RegisterSlot(kSetActiveSlot, DeclarativeUI::kSignalInt, std::function<void(int)>([this](int tool) { mTool = tool; }));
    RegisterSlot(kUndoSlot, DeclarativeUI::kSignalVoid, std::function<void()>([this] { Undo(); }));
    RegisterSlot(kRedoSlot, DeclarativeUI::kSignalVoid, std::function<void()>([this] { Redo(); }));
}

// Maps the pointer to -1..1 on both axes with y pointing up: in an area of 200 by 100, pixel (50,
// 25) becomes (-0.5, 0.5). Drags beyond the edge are clamped, and the minimum size of 1 prevents a
// division by zero.
juce::Point<float> CurveEditor::Normalised(const juce::MouseEvent& event) const
{
    const float width = static_cast<float>(std::max(getWidth(), 1));
    const float height = static_cast<float>(std::max(getHeight(), 1));
    const float x = 2.0f * static_cast<float>(event.x) / width - 1.0f;
    const float y = 1.0f - 2.0f * static_cast<float>(event.y) / height;
    return {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
}

// The clamp keeps the index on an existing point; with no points at all it yields 0.
int CurveEditor::RangeStartIndex() const
{
    return std::clamp(IndexOfX(mRangeStart), 0, std::max(mPointCount - 1, 0));
}

int CurveEditor::RangeEndIndex() const
{
    return std::clamp(IndexOfX(mRangeEnd), 0, std::max(mPointCount - 1, 0));
}

// Returns a copy, so a tool can change it freely and nothing is stored until PublishCurve.
std::vector<float> CurveEditor::ReadCurve()
{
    SyncPointCount();
    std::vector<float> values(static_cast<size_t>(mStoredPoints));
    // memcpy must not be given a null pointer even for zero bytes, and an empty vector may hand
    // one out.
    if (!values.empty())
        std::memcpy(values.data(), mCurveValues, values.size() * sizeof(float));
    return values;
}

// Stores the values as raw bytes, so the size passed is four times the number of floats. A history
// step passes flag 1, while the drawing tools and mouseUp pass 0. The point count is synchronised
// again afterwards because the stored size may have changed.
void CurveEditor::PublishCurve(const std::vector<float>& values, int flag)
{
    SetActiveParamsData({values.data(), static_cast<uint32_t>(values.size() * sizeof(float))}, flag != 0);
    SyncPointCount();
}

void CurveEditor::mouseDown(const juce::MouseEvent& event)
{
    mPressPoint = mPreviousPoint = Normalised(event);
    // mouseUp leaves the curve tool in kCurvature; a new press goes back to kCurve, so the next
    // drag draws a fresh stroke.
    if (mTool == kCurvature)
        mTool = kCurve;
}

void CurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (!CheckCurveData())
        return;
    const juce::Point<float> p = Normalised(event);
    // The range is kept in ascending x, and each height stays with its own end. A press at x 0.5
    // dragged to -0.2 gives a range from -0.2 to 0.5 with the heights swapped to match, so the
    // tools never deal with a reversed range.
    if (p.x >= mPressPoint.x)
    {
        mRangeStart = mPressPoint.x;
        mRangeEnd = p.x;
        mRangeStartY = mPressPoint.y;
        mRangeEndY = p.y;
    }
    else
    {
        mRangeStart = p.x;
        mRangeEnd = mPressPoint.x;
        mRangeStartY = p.y;
        mRangeEndY = mPressPoint.y;
    }
    // The tool gets the raw pointer position, not the ordered range: several tools use its height
    // as their amplitude.
    ApplyTool(p.x, p.y);
    // Rebuilds the paths at once for the preview. It can also commit to the history: buffer tools
    // have not changed the stored curve yet, so the equal snapshot is dropped, while an erasing
    // step is recorded.
    OnParameterChanged(0);
    repaint();
}

void CurveEditor::mouseUp(const juce::MouseEvent& event)
{
    if (!CheckCurveData())
        return;
    // Saved before the range is reset below, because the kCurvature tool reshapes the stroke over
    // this same range.
    mLastRange = {mRangeStart, mRangeEnd};
    mReleasePoint = Normalised(event);
    std::vector<float> curve = ReadCurve();
    const int s = RangeStartIndex();
    const int e = RangeEndIndex();
    // Starts at s + 1, so the point at the range start keeps its stored value, just as
    // UpdateCurvePaths previews it. Freehand and eraser strokes collapse the range to one point
    // and have already stored their values, so nothing is copied for them.
    for (int k = s + 1; k <= e && k < static_cast<int>(curve.size()) && k < static_cast<int>(mWorkBuffer.size()); ++k)
        curve[static_cast<size_t>(k)] = mWorkBuffer[static_cast<size_t>(k)];
    if (mTool == kCurve)
        mTool = kCurvature;
    mRangeStart = mRangeEnd = 0.0f;
    mPressPoint = {0.0f, 0.0f};
    mBufferDirty = false;
    PublishCurve(curve, 0);
    CommitHistory();
    // Cleared after the commit. While it is set OnParameterChanged records nothing, so a freehand
    // stroke becomes one history entry however many drag steps it had.
    mDrawingInProgress = false;
}

void CurveEditor::ApplyTool(float x, float y)
{
    const int s = RangeStartIndex();
    const int e = RangeEndIndex();
    // This test needs the enumerators from kLine to kSquare to stay one unbroken run of tools that
    // write to the buffer.
    const bool bufferTool = mTool >= kLine && mTool <= kSquare;
    if (bufferTool)
    {
        mBufferDirty = true;
        // The loops below index the buffer directly with s to e, which are clamped against
        // mPointCount, so the buffer must have that size before they run.
        mWorkBuffer.resize(static_cast<size_t>(mPointCount), 0.0f);
        if (e < s)
            return;
    }
    const auto buffer = [this](int i) -> float& { return mWorkBuffer[static_cast<size_t>(i)]; };
    switch (mTool)
    {
        case kFreehand:
            // Collapsing the range keeps the work buffer out of both the preview and the final
            // copy, since this tool writes into the curve itself.
            mRangeStart = mRangeEnd = 0.0f;
            DrawFreehand(x, y);
            mDrawingInProgress = true;
            break;
        case kLine:
            // A range without width would make the span zero and the slope a division by zero.
            if (mRangeStart != mRangeEnd)
            {
                // The range width measured in points, fractions included. With mHalfSpan 50, a
                // range from -0.5 to 0.5 spans 50 points, so a line from height 0 to 1 reaches 0.5
                // at 25 points after s.
                const float span = (mRangeEnd + 1.0f) * mHalfSpan - (mRangeStart + 1.0f) * mHalfSpan;
                for (int i = s; i <= e; ++i)
                    buffer(i) = mRangeStartY + static_cast<float>(i - s) * (mRangeEndY - mRangeStartY) / span;
            }
            break;
        case kCurve: DrawExponential(y); break;
        case kSine:
        {
            // One full turn is spread over the range, so the sine starts and ends near zero. The
            // pointer height scales it, and a negative height turns it upside down. A single point
            // gets step 0 instead of a division by zero.
            const float step = e > s ? 6.2831855f / static_cast<float>(e - s) : 0.0f;
            float angle = 0.0f;
            for (int i = s; i <= e; ++i)
            {
                buffer(i) = std::sin(angle) * y;
                angle += step;
            }
            break;
        }
        case kRandom:
        {
            // The noise is added to the stored curve, not to the previous buffer, so it does not
            // pile up over the steps of one drag.
            const std::vector<float> curve = ReadCurve();
            for (int i = s; i <= e; ++i)
            {
                const float current = i < static_cast<int>(curve.size()) ? curve[static_cast<size_t>(i)] : 0.0f;
                // The state spans the signed 32-bit range, so the added noise stays within about
                // 0.21 times the pointer height in either direction.
                buffer(i) = current + static_cast<float>(mNoiseState) * 1e-10f * y;
                // Computed in unsigned arithmetic, where overflow wraps by definition; in signed
                // arithmetic it would be undefined. The state carries over, so every drag step
                // brings new noise.
                mNoiseState = static_cast<int32_t>(static_cast<uint32_t>(mNoiseState) * 196314165u + 907633515u);
            }
            break;
        }
        case kSquare:
        {
            // With s = 10 and e = 20 the middle is 15: points 10 to 14 get -y and points 15 to 20
            // get y.
            const float mid = static_cast<float>(s) + static_cast<float>(e - s) * 0.5f;
            for (int i = s; i <= e; ++i)
                buffer(i) = static_cast<float>(i) < mid ? -y : y;
            break;
        }
        case kEraser:
        {
            mRangeStart = mRangeEnd = 0.0f;
            if (x != mPreviousPoint.x)
            {
                std::vector<float> curve = ReadCurve();
                const int last = static_cast<int>(curve.size()) - 1;
                // Clears everything between the previous and the current pointer position, in
                // either direction, so a fast drag leaves no untouched points in between.
                const int from = std::clamp(IndexOfX(std::min(x, mPreviousPoint.x)), 0, std::max(last, 0));
                const int to = std::clamp(IndexOfX(std::max(x, mPreviousPoint.x)), 0, last);
                for (int i = from; i <= to; ++i)
                    curve[static_cast<size_t>(i)] = 0.0f;
                // Stored silently: the rebuild of this drag step records it in the history.
                PublishCurve(curve, 0);
            }
            mPreviousPoint = {x, y};
            break;
        }
        case kCurvature:
        {
            // Reshapes the last curve-tool stroke: the height sets its steepness.
            mRangeStart = mLastRange.x;
            mRangeEnd = mLastRange.y;
            // Heights from -1 to 1 give a curvature from 0 to 25; the middle of the editor gives
            // 12.5. Zero is replaced by a small positive value because DrawExponential would
            // otherwise divide by zero.
            mCurvature = (y + 1.0f) * 12.5f;
            if (!(mCurvature > 0.0f))
                mCurvature = 0.001f;
            mBufferDirty = true;
            mWorkBuffer.resize(static_cast<size_t>(mPointCount), 0.0f);
            // The amplitude is the height where the curve stroke was released, so this drag bends
            // the stroke without changing its end value.
            DrawExponential(mReleasePoint.y);
            break;
        }
        default: break;
    }
}

// Joins the previous and the current pointer position with a straight line, so points skipped by a
// fast drag are filled too. From height 0 at point 10 to height 1 at point 14, the values become
// 0, 0.25, 0.5, 0.75 and 1.
void CurveEditor::DrawFreehand(float x, float y)
{
    if (x != mPreviousPoint.x)
    {
        std::vector<float> curve = ReadCurve();
        // Ordering the two ends by x lets one ascending loop serve strokes in both directions.
        const bool previousFirst = mPreviousPoint.x < x;
        const juce::Point<float> a = previousFirst ? mPreviousPoint : juce::Point<float>(x, y);
        const juce::Point<float> b = previousFirst ? juce::Point<float>(x, y) : mPreviousPoint;
        const float ua = (a.x + 1.0f) * mHalfSpan;
        const float ub = (b.x + 1.0f) * mHalfSpan;
        const int first = static_cast<int>(std::roundf(ua));
        const int last = static_cast<int>(std::roundf(ub));
        for (int i = std::max(first, 0); i <= last && i < static_cast<int>(curve.size()); ++i)
            curve[static_cast<size_t>(i)] = a.y + static_cast<float>(i - first) * (b.y - a.y) / (ub - ua);
        mPreviousPoint = {x, y};
        PublishCurve(curve, 0);
        return;
    }
    // A purely vertical move has no width to interpolate over. The stored values stay as they are,
    // but the next segment starts from the new height.
    mPreviousPoint = {x, y};
    PublishCurve(ReadCurve(), 0);
}

// Fills the range with a rise from 0 to the amplitude, normalised so that it ends exactly there
// whatever the curvature. With curvature 2, the halfway point is (1 - e^-1) / (1 - e^-2), about
// 0.73 of the amplitude; larger curvatures rise earlier. The curvature must not be zero, or d
// would be.
void CurveEditor::DrawExponential(float amplitude)
{
    const int s = RangeStartIndex();
    const int e = RangeEndIndex();
    if (e < s || static_cast<int>(mWorkBuffer.size()) <= e)
        return;
    const double d = 1.0 - std::exp(-static_cast<double>(mCurvature));
    for (int i = s; i <= e; ++i)
    {
        // A stroke of one point is its start: t = 0.
        const float t = e > s ? static_cast<float>(i - s) / static_cast<float>(e - s) : 0.0f;
        mWorkBuffer[static_cast<size_t>(i)] =
            static_cast<float>((1.0 - std::exp(static_cast<double>(t) * -static_cast<double>(mCurvature))) / d) * amplitude;
    }
}

// Builds the curve in three runs: stored values up to s, the buffer from s to e as the separate
// edit path, and stored values again after e. With 100 points on a width of 400, s = 20 and e =
// 30, the edit path covers x 80 to 120. The fill follows all three runs and is anchored at half
// height on both sides.
void CurveEditor::UpdateCurvePaths()
{
    mCurvePath.clear();
    mFillPath.clear();
    mEditPath.clear();
    if (!CheckCurveData())
        return;
    const int n = mPointCount;
    const int s = RangeStartIndex();
    const int e = RangeEndIndex();
    mWorkBuffer.resize(static_cast<size_t>(n), 0.0f);
    const float sx = n > 0 ? static_cast<float>(getWidth()) / static_cast<float>(n) : 0.0f;
    const float halfHeight = static_cast<float>(getHeight() / 2);
    const auto bufferValue = [this](int i) {
        // The buffer is read at the quantised index, so the preview shows the same horizontal
        // steps as the stored curve; an index outside the buffer counts as 0.
        const int index = QuantisedIndex(i);
        return index >= 0 && index < static_cast<int>(mWorkBuffer.size()) ? mWorkBuffer[static_cast<size_t>(index)] : 0.0f;
    };
    float lastY = PixelRow(QuantisedValue(0));
    mCurvePath.startNewSubPath(0.0f, lastY);
    mFillPath.startNewSubPath(0.0f, halfHeight);
    for (int j = 0; j <= s && j < n; ++j)
    {
        lastY = PixelRow(QuantisedValue(j));
        mCurvePath.lineTo(static_cast<float>(j) * sx, lastY);
        mFillPath.lineTo(static_cast<float>(j) * sx, lastY);
    }
    // lastY carries the height from one run to the next, so each path starts where the one before
    // it ended and no gap shows at the seams.
    mEditPath.startNewSubPath(static_cast<float>(s) * sx, lastY);
    if ((mBufferDirty || mTool == kCurvature) && s < e)
        for (int k = s + 1; k <= e && k < n; ++k)
        {
            lastY = PixelRow(bufferValue(k));
            mEditPath.lineTo(static_cast<float>(k) * sx, lastY);
            mFillPath.lineTo(static_cast<float>(k) * sx, lastY);
        }
    mCurvePath.startNewSubPath(static_cast<float>(e) * sx, lastY);
    for (int k = e + 1; k < n; ++k)
    {
        const float y = PixelRow(QuantisedValue(k));
        mCurvePath.lineTo(static_cast<float>(k) * sx, y);
        mFillPath.lineTo(static_cast<float>(k) * sx, y);
    }
    mFillPath.lineTo(static_cast<float>(getWidth()), halfHeight);
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    CurveSmallView::UpdateAfterChildrenLoading();
    // Set only after the base class has finished loading; before that, UpdateChildrenBounds stops
    // short of rebuilding anything.
    mLoaded = true;
}

void CurveEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mLoaded)
        return;
    ReadQuantization();
    UpdateRemanence();
    UpdateCurvePaths();
}

// The parameter id is ignored: any change re-reads the quantisation and rebuilds what is bound.
void CurveEditor::OnParameterChanged(uint32_t /*paramId*/)
{
    ReadQuantization();
    if (mCurveId != kNoParameter)
        UpdateCurvePaths();
    if (mRemanenceId != kNoParameter)
        UpdateRemanence();
    // A history step must not be recorded as an edit: a snapshot fitted to another curve size
    // would differ from the last one, and committing it would clear the redo queue. Other changes
    // may commit freely, since equal snapshots are dropped.
    if (!mDrawingInProgress && !mHistoryStepInProgress)
        CommitHistory();
    // The mark covers a single notification, so the next change is recorded again.
    mHistoryStepInProgress = false;
    repaint();
}

void CurveEditor::CommitHistory()
{
    mHistory.Commit(ReadCurve());
}

void CurveEditor::ApplyHistoryStep(const CurveEditHistory::Snapshot& snapshot)
{
    // Set before publishing, because the notification caused by the new data must already find it.
    mHistoryStepInProgress = true;
    // The curve keeps its current size: a snapshot of another size fills what fits.
    std::vector<float> curve = ReadCurve();
    std::copy_n(snapshot.begin(), std::min(snapshot.size(), curve.size()), curve.begin());
    PublishCurve(curve, 1);
}

void CurveEditor::Undo()
{
    CurveEditHistory::Snapshot snapshot;
    if (mHistory.Undo(snapshot))
        ApplyHistoryStep(snapshot);
}

void CurveEditor::Redo()
{
    CurveEditHistory::Snapshot snapshot;
    if (mHistory.Redo(snapshot))
        ApplyHistoryStep(snapshot);
}

void CurveEditor::DrawComponent(juce::Graphics& g)
{
    SmartComponent::DrawComponent(g);
    const float scale =
        mHeightAtLoad > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mHeightAtLoad) : 1.0f;
    // A disabled editor shows only the faint curve and its fill, without glow, edit stroke or
    // trails.
    if (!isEnabled())
    {
        g.setColour(mColour.withAlpha(0.05f));
        g.strokePath(mCurvePath, juce::PathStrokeType(6.0f * scale));
        g.fillPath(mFillPath);
        return;
    }
    BLookAndFeel* lookAndFeel = BLookAndFeel::getInstance();
    const float glow = mGlowSize * 50.0f * scale;
    lookAndFeel->DrawGlowingPath(g, mCurvePath, mColour, 3.0f * scale, glow);
    g.setColour(mColour.withAlpha(mAlphaValue * 0.3f));
    g.fillPath(mFillPath);
    lookAndFeel->DrawGlowingPath(g, mEditPath, mEditColour, 3.0f * scale, glow);
    g.setColour(mTrailColour);
    g.fillPath(mRemanenceDots);
    lookAndFeel->DrawGlowingPath(g, mRemanenceDots, mTrailColour, 3.0f * scale, glow);
    juce::Colour colour = mTrailColour.withAlpha(1.0f);
    // Each trail is drawn at 0.8 times the opacity of the one before: 1, 0.8, 0.64 and so on, so
    // the order of the list decides which fades most.
    for (const juce::Path& trail : mRemanenceTrails)
    {
        g.setColour(colour);
        g.strokePath(trail, juce::PathStrokeType(6.0f * scale));
        colour = colour.withMultipliedAlpha(0.8f);
    }
}

// Each value is looked up with both the element and its predefined style; one that is not found
// keeps the default of the attribute struct.
CurveEditor::SCurveEditorAttribute CurveEditor::GetCurveEditorAttribute(const xml_tools::XmlNode* node,
                                                                        const DeclarativeUI::BuildContext& context)
{
    SCurveEditorAttribute attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    if (const xml_tools::XmlAttribute* colour = DeclarativeUI::UIBuilderUtils::GetAttribute(kColourAttribute, node, style))
    {
        attributes.colourText = colour->value();
        attributes.colour = BColour::GetColourFromAttribute(colour, context);
    }
    if (const xml_tools::XmlAttribute* glow = DeclarativeUI::UIBuilderUtils::GetAttribute(kGlowSizeAttribute, node, style))
        attributes.glowSize = CheckedNumbers::ReadFloat(glow->value(), -FLT_MAX, FLT_MAX);
    if (const xml_tools::XmlAttribute* alpha = DeclarativeUI::UIBuilderUtils::GetAttribute(kAlphaValueAttribute, node, style))
        attributes.alphaValue = CheckedNumbers::ReadFloat(alpha->value(), -FLT_MAX, FLT_MAX);
    return attributes;
}

CurveEditor* CurveEditor::Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SCurveEditorAttribute attributes = GetCurveEditorAttribute(node, context);
    // An element bound to a single parameter has no id list, so its one id is wrapped: the
    // constructor is given at least one id in either case.
    const std::vector<unsigned> ids = parameters.ids.empty() ? std::vector<unsigned>{parameters.id}
                                                              : std::vector<unsigned>(parameters.ids.begin(), parameters.ids.end());
    return new CurveEditor(name, ids, parameters.titles, attributes, context.mGenerator);
}

BRIVANT_UI_REGISTRATION(widgets_curve_editor)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        CurveEditor::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                              DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return CurveEditor::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
