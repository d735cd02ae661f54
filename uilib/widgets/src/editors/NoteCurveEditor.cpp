/*
 * Edits a curve made of draggable points joined by exponential segments and turns it into one
 * output value per note. The child handles are the only model: a point's position and a segment's
 * bend are the curve itself, with segment k joining points k and k + 1. Mouse actions on a handle
 * reach the editor through the handle's index; the editor moves components, places the
 * neighbouring segment handles again, then saves the preset blob and sends the note table. In the
 * other direction, a changed preset parameter rebuilds the curve, while a changed note parameter
 * starts a glow that a timer fades out.
 */
#include "editors/NoteCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "foundation/Log.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/NoteCurveEditor";
// About 9.19: with this bend the curve has covered 1 / (1 + 99) = 1 % of its rise at mid-segment,
// which is as far as a handle can be dragged. BendFromMiddle gives the same magnitude, negated, at
// the other end.
const float kMaxDragBend = 2.0f * std::log(99.0f);
// Bends from a loaded preset are checked only for being finite, so they may exceed the drag limit.
// Single-precision expm1 overflows a little above 88, and infinity over infinity would give NaN
// coordinates while drawing.
constexpr float kMaxDrawnBend = 40.0f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kStrokeRadius = 0.7f;
} // namespace

// ---------------------------------------------------------------------------------------------
// Handles

NoteCurveEditor::DraggablePoint::DraggablePoint(const std::string& name, NoteCurveEditor* editor, int index)
    : SmartComponent(name), mIndex(index), mEditor(editor)
{
    setBounds(0, 0, editor->GetPointSize(), editor->GetPointSize());
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

// Remembers where the handle stood at the press, in the editor's coordinates, as the base for the
// whole drag.
void NoteCurveEditor::DraggablePoint::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (event.mods.isLeftButtonDown())
        mPressPosition = getPosition();
    else if (event.mods.isRightButtonDown())
        mEditor->RemovePoint(mIndex); // may destroy this handle: nothing follows
}

void NoteCurveEditor::DraggablePoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (!event.mods.isLeftButtonDown())
        return;
    // The offset is counted from the press, not from the previous drag event, so it is added to
    // the press position. Adding it to the current position would count the earlier movement again
    // on each event.
    const juce::Point<int> offset = event.getOffsetFromDragStart();
    mEditor->MovePoint(mIndex, mPressPosition.x + offset.x, mPressPosition.y + offset.y);
}

// The drawn dot covers only the middle of the square: at size 60 it is a circle 24 wide starting
// at 18, and the rest of the component stays clear.
void NoteCurveEditor::DraggablePoint::DrawComponent(juce::Graphics& g)
{
    const float s = static_cast<float>(getHeight());
    const juce::Colour colour = mEditor->GetBackgroundColour();
    g.setColour(colour);
    g.drawEllipse(0.3f * s, 0.3f * s, 0.4f * s, 0.4f * s, 2.0f);
    g.setColour(colour.withAlpha(0.8f));
    g.fillEllipse(0.3f * s + 1.0f, 0.3f * s + 1.0f, 0.4f * s - 2.0f, 0.4f * s - 2.0f);
}

NoteCurveEditor::BendableSegment::BendableSegment(const std::string& name, NoteCurveEditor* editor, int index)
    : SmartComponent(name), mIndex(index), mEditor(editor)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, editor->GetSegmentWidth(), editor->GetSegmentHeight());
}

void NoteCurveEditor::BendableSegment::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (event.mods.isLeftButtonDown())
        mPressPosition = getPosition();
}

void NoteCurveEditor::BendableSegment::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (event.mods.isLeftButtonDown())
        mEditor->DragSegment(mIndex, mPressPosition.y + event.getOffsetFromDragStart().y);
}

// Draws an upward and a downward arrowhead, each a quadrilateral whose tip is one pixel wide. The
// integer divisions put them on whole pixels: a 22 by 34 handle gives left 7, top 10 and a tip
// ending at x 10.
void NoteCurveEditor::BendableSegment::DrawComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float sw = static_cast<float>(mEditor->GetSegmentWidth());
    const float sh = static_cast<float>(mEditor->GetSegmentHeight());
    const float aw = 0.36f * w;
    const float ah = 0.12f * h;
    const float gap = 0.18f * h;
    const float left = static_cast<float>(static_cast<int>(sw - aw) / 2);
    const float top = static_cast<float>(static_cast<int>(sh - 2.0f * ah - gap) / 2 + 1);
    const float mid = static_cast<float>(static_cast<int>(aw) / 2) + left;
    juce::Path arrows;
    arrows.addQuadrilateral(mid - 1.0f, top, mid, top, left + aw - 1.0f, top + ah - 1.0f, left, top + ah - 1.0f);
    arrows.addQuadrilateral(left, top + ah + gap, left + aw - 1.0f, top + ah + gap, mid, top + 2.0f * ah + gap - 1.0f,
                            mid - 1.0f, top + 2.0f * ah + gap - 1.0f);
    g.setColour(mEditor->GetBackgroundColour().brighter(0.4f));
    g.fillPath(arrows);
}

// ---------------------------------------------------------------------------------------------
// Editor

NoteCurveEditor::NoteCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids, juce::Colour background, juce::Colour foreground)
    : SmartComponent(name), IViewControlled(generator, ids, this), mBgColour(background), mFgColour(foreground)
{
    // The ids come in a fixed order: one per note, then the preset, then the curve table. The
    // count is checked before any indexing, so a short list throws instead of being read past its
    // end.
    if (ids.size() != static_cast<size_t>(kParameterCount))
        throw CException("Note curve editor - Wrong number of parameters", kSource, 35);
    mPresetParamId = ids[kNoteCount];
    mCurveParamId = ids[kNoteCount + 1];
    mNoteParamIds.assign(ids.begin(), ids.begin() + kNoteCount);
    mNoteFade.assign(kNoteCount, 0);
    mNoteLineHeight.assign(kNoteCount, 0);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

// Destroys the handles while the editor, which is their parent and which they point back to, still
// exists.
NoteCurveEditor::~NoteCurveEditor()
{
    ClearCurve();
    stopTimer();
}

// Records the current height as the one at which a point handle measures 60, the base for later
// scaling. UpdateChildrenBounds has to run before the default curve is made, because it computes
// the segment handle size that new handles read in their constructor.
void NoteCurveEditor::UpdateAfterChildrenLoading()
{
    mLastHeight = getHeight();
    mLastPointSize = 60;
    mPointSize = 60;
    UpdateChildrenBounds();
    SetDefaultCurve();
}

// Builds a flat line at half height with two end points. The segment is added before its
// right-hand point exists; adding that second point then places the segment's handle.
void NoteCurveEditor::SetDefaultCurve()
{
    ClearCurve();
    AddPoint(false, 0.0f, 0.5f, 0.0f);
    AddSegment(0, 0.0f);
    AddPoint(false, 1.0f, 0.5f, 0.0f);
}

void NoteCurveEditor::OnParameterChanged(uint32_t paramId)
{
    // The preset path only loads and repaints. It does not save, so a preset that arrives from the
    // controller is not written straight back to it.
    if (paramId == mPresetParamId)
    {
        LoadPresetData(GetParameterController(mPresetParamId).GetData());
        repaint();
        return;
    }
    const auto found = std::find(mNoteParamIds.begin(), mNoteParamIds.end(), paramId);
    if (found == mNoteParamIds.end())
        return;
    const float value = GetParameterController(paramId).GetValue();
    // A zero starts nothing and leaves a glow that is already running to fade out by itself.
    if (value == 0.0f)
        return;
    const auto n = static_cast<size_t>(found - mNoteParamIds.begin());
    // Only a full value gives a solid column; lower values show the fading glow alone.
    mNoteLineHeight[n] = static_cast<int>(value) * getHeight();
    mNoteFade[n] = kFadeSteps;
    startTimer(kFadeIntervalMs);
    repaint();
}

void NoteCurveEditor::timerCallback()
{
    bool fading = false;
    for (int& fade : mNoteFade)
    {
        // Each counter is lowered before it is tested, so the timer stops on the very tick that
        // brings the last one to 0. The repaint after that still runs and clears the final trace
        // of the glow.
        if (fade > 0)
            --fade;
        fading = fading || fade > 0;
    }
    if (!fading)
        stopTimer();
    repaint();
}

// Adds a point where the background was clicked. The click becomes a fraction of the editor's
// size, hence the check for an empty size before the divisions. AddPoint already repaints, so only
// saving and sending remain.
void NoteCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (!event.mods.isLeftButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;
    AddPoint(true, static_cast<float>(event.x) / static_cast<float>(getWidth()),
             static_cast<float>(event.y) / static_cast<float>(getHeight()), 0.0f);
    SavePresetData();
    SendCurveTable();
}

// Brings each handle's stored index back in line with its place in the vector. The mouse callbacks
// pass that index to the editor, so after an insertion or removal a stale one would edit the wrong
// point or segment.
void NoteCurveEditor::Renumber()
{
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->mIndex = static_cast<int>(i);
    for (size_t i = 0; i < mSegments.size(); ++i)
        mSegments[i]->mIndex = static_cast<int>(i);
}

void NoteCurveEditor::CurveChanged()
{
    repaint();
    SavePresetData();
    SendCurveTable();
}

// Inserts a point whose centre is at the fractions (x, y) of the editor and returns its index, or
// -1 when the curve already holds the maximum number of points.
int NoteCurveEditor::AddPoint(bool withSegment, float x, float y, float bend)
{
    if (mPoints.size() >= static_cast<size_t>(NoteCurvePreset::kMaxPoints))
        return -1;
    const int count = GetPointCount();
    auto point = std::make_unique<DraggablePoint>("Note Curve Editor Point " + std::to_string(count), this, count);
    const int left = static_cast<int>(static_cast<float>(getWidth()) * x - static_cast<float>(mPointSize) * 0.5f);
    const int top = static_cast<int>(static_cast<float>(getHeight()) * y - static_cast<float>(mPointSize) * 0.5f);
    point->setTopLeftPosition(left, top);
    addAndMakeVisible(point.get());
    // Finds the place by left edge, which orders like the centres since all point handles share
    // one size. Equal positions go after the existing point, so a click at x 0 lands behind the
    // first point and leaves it first.
    int k = 0;
    while (k < count && mPoints[static_cast<size_t>(k)]->getX() <= left)
        ++k;
    mPoints.insert(mPoints.begin() + k, std::move(point));
    Renumber();
    // The new segment takes index k, to the right of the new point. Splitting segment k - 1
    // therefore leaves the old bend on the left part and gives the requested bend to the right
    // part.
    if (withSegment)
        AddSegment(k, bend);
    if (k > 0)
        UpdateSegmentPosition(k - 1);
    // Both neighbours need placing again, as each now ends at the new point. With k at 0 there is
    // no left segment, and while a curve is being built the right one may not exist yet.
    if (k < GetSegmentCount())
        UpdateSegmentPosition(k);
    repaint();
    return k;
}

// Only inserts the handle and does not place it, because its right-hand point may still be to
// come. An index beyond the end appends.
int NoteCurveEditor::AddSegment(int k, float bend)
{
    if (k < 0)
        return -1;
    auto segment = std::make_unique<BendableSegment>("Note Curve Editor Segment " + std::to_string(k), this, k);
    segment->mBend = bend;
    addAndMakeVisible(segment.get());
    const size_t at = std::min(static_cast<size_t>(k), mSegments.size());
    mSegments.insert(mSegments.begin() + static_cast<std::ptrdiff_t>(at), std::move(segment));
    Renumber();
    return k;
}

// Refuses the first and last points, so the curve keeps its ends and at least two points. Removing
// point k drops segment k, and segment k - 1 then stretches to the following point with its own
// bend unchanged.
void NoteCurveEditor::RemovePoint(int k)
{
    if (k <= 0 || k >= GetPointCount() - 1)
        return;
    mPoints.erase(mPoints.begin() + k);
    Renumber();
    RemoveSegment(k);
    UpdateSegmentPosition(k - 1);
    if (k < GetSegmentCount())
        UpdateSegmentPosition(k);
    CurveChanged();
}

void NoteCurveEditor::RemoveSegment(int k)
{
    if (k < 0 || k >= GetSegmentCount())
        return;
    mSegments.erase(mSegments.begin() + k);
    Renumber();
}

// Moves a point to the requested top-left position within its limits. End points may move only
// vertically; inner ones stop at their neighbours' x, which keeps the order, though two points may
// share an x and form a vertical segment.
void NoteCurveEditor::MovePoint(int k, int x, int y)
{
    const int count = GetPointCount();
    if (k < 0 || k >= count)
        return;
    const int h = mPointSize / 2;
    int low = 0;
    int high = 0;
    if (k == 0)
        low = high = -h;
    else if (k == count - 1)
        low = high = getWidth() - h;
    else
    {
        low = mPoints[static_cast<size_t>(k - 1)]->getX();
        high = mPoints[static_cast<size_t>(k + 1)]->getX();
    }
    x = std::min(std::max(x, low), high);
    // Limits the centre, not the handle, to the editor: with size 60 and height 300, y runs from
    // -30 to 270, so the centre runs from 0 to 300.
    y = std::min(std::max(y, -h), getHeight() - h);
    mPoints[static_cast<size_t>(k)]->setTopLeftPosition(x, y);
    if (k > 0)
        UpdateSegmentPosition(k - 1);
    if (k < GetSegmentCount())
        UpdateSegmentPosition(k);
    CurveChanged();
}

// Takes the wanted top of the handle, holds its centre between the heights of the two points and
// derives the bend from there. The handle's x does not change.
void NoteCurveEditor::DragSegment(int k, int y)
{
    if (k < 0 || k >= GetSegmentCount() || k + 1 >= GetPointCount())
        return;
    const int ya = mPoints[static_cast<size_t>(k)]->getY();
    const int yb = mPoints[static_cast<size_t>(k + 1)]->getY();
    // Besides having no visible bend, equal heights would make BendFromMiddle divide by zero.
    if (ya == yb)
        return; // a flat segment cannot be bent
    const int h = mPointSize / 2;
    const int centre = std::min(std::max(y + mSegmentHeight / 2, std::min(ya, yb) + h), std::max(ya, yb) + h);
    BendableSegment& segment = *mSegments[static_cast<size_t>(k)];
    segment.setTopLeftPosition(segment.getX(), centre - mSegmentHeight / 2);
    // Reads the position back in whole pixels, so the stored bend matches where the handle really
    // stands.
    const int middle = segment.getY() + mSegmentHeight / 2;
    segment.mBend = BendFromMiddle(static_cast<float>(middle), static_cast<float>(ya + h), static_cast<float>(yb + h));
    CurveChanged();
}

// Inverts the curve's midpoint formula: at half width the curve has covered t = 1 / (1 + exp(bend
// / 2)) of the way from ya to yb, so bend = 2 ln(1 / t - 1). With ya 200, yb 100 and middle 175, t
// is 0.25 and the bend is 2 ln 3, about 2.2. Limiting t to 0.01 .. 0.99 keeps the logarithm
// finite. Requires ya != yb.
float NoteCurveEditor::BendFromMiddle(float middle, float ya, float yb)
{
    const float t = 1.0f - std::abs((middle - yb) / (ya - yb));
    if (t < 0.01f)
        return kMaxDragBend;
    return 2.0f * std::log(1.0f / std::min(t, 0.99f) - 1.0f);
}

void NoteCurveEditor::ClearCurve()
{
    mPoints.clear();
    mSegments.clear();
}

// Centres the handle halfway between its points and on the curve at that x. For centres at 200 and
// 100, bend 0 gives 150 and bend 2 ln 3 gives 200 - 100 / (1 + 3) = 175, the inverse of
// BendFromMiddle. Does nothing while either point is missing.
void NoteCurveEditor::UpdateSegmentPosition(int k)
{
    if (k < 0 || k >= GetSegmentCount() || k + 1 >= GetPointCount())
        return;
    const int h = mPointSize / 2;
    const DraggablePoint& a = *mPoints[static_cast<size_t>(k)];
    const DraggablePoint& b = *mPoints[static_cast<size_t>(k + 1)];
    BendableSegment& segment = *mSegments[static_cast<size_t>(k)];
    const int x = (a.getX() + b.getX() + 2 * h) / 2 - mSegmentWidth / 2;
    const int ya = a.getY() + h;
    const int yb = b.getY() + h;
    int y = 0;
    if (segment.mBend == 0.0f)
        y = (ya + yb) / 2 - mSegmentHeight / 2;
    else
        y = static_cast<int>(static_cast<float>(ya) +
                             static_cast<float>(yb - ya) / (1.0f + std::exp(segment.mBend * 0.5f)) -
                             static_cast<float>(mSegmentHeight) * 0.5f);
    segment.setTopLeftPosition(x, y);
}

// Stores point centres as fractions of the editor's size, so a preset loads alike at any size.
// Without a size the fractions cannot be formed, and nothing is saved.
void NoteCurveEditor::SavePresetData()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    NoteCurvePreset preset;
    preset.count = static_cast<uint32_t>(mPoints.size());
    const float half = static_cast<float>(mPointSize) * 0.5f;
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        preset.x[i] = (static_cast<float>(mPoints[i]->getX()) + half) / static_cast<float>(getWidth());
        preset.y[i] = (static_cast<float>(mPoints[i]->getY()) + half) / static_cast<float>(getHeight());
    }
    for (size_t i = 0; i < mSegments.size(); ++i)
        preset.bend[i] = mSegments[i]->mBend;
    GetParameterController(mPresetParamId).SetData({&preset, kPresetSize}, false);
}

// Replaces the curve with the one in the blob and returns whether it was accepted. The old curve
// is cleared first, so a rejected blob, even one rejected halfway through, ends in the default
// curve and not in the previous one.
bool NoteCurveEditor::LoadPresetData(const DeclarativeUI::ParameterDataBlock& blob)
{
    ClearCurve();
    const auto corrupted = [this] {
        BrivantLog("preset", kLogError, kCorruptedMessage);
        SetDefaultCurve();
        return false;
    };
    if (blob.data == nullptr || blob.size < kPresetSize)
        return corrupted();
    NoteCurvePreset preset;
    std::memcpy(&preset, blob.data, kPresetSize);
    // The count must be in range before it is used below to tell which entries have a segment; two
    // points are the least that form a curve.
    if (preset.count < 2 || preset.count > static_cast<uint32_t>(NoteCurvePreset::kMaxPoints))
        return corrupted();
    for (int i = 0; i < NoteCurvePreset::kMaxPoints; ++i)
    {
        const float x = preset.x[i];
        const float y = preset.y[i];
        // (0, 0) marks an empty entry, but a point before the last one may sit there too: the first
        // point dragged to the top edge is at (0, 0). Only the last point (always at x 1) and the
        // entries after it are never there.
        if (x == 0.0f && y == 0.0f && i >= static_cast<int>(preset.count) - 1)
            continue;
        const bool hasSegment = i < static_cast<int>(preset.count) - 1;
        // Rejects more filled entries than the count announces, and any NaN or infinity before it
        // becomes a pixel position. The bend is checked only where a segment will use it.
        if (static_cast<uint32_t>(GetPointCount()) >= preset.count || !std::isfinite(x) || !std::isfinite(y) ||
            (hasSegment && !std::isfinite(preset.bend[i])))
            return corrupted();
        // The point is added without a segment because segment i needs its stored bend. The last
        // point gets none, which leaves one segment fewer than points.
        AddPoint(false, x, y, 0.0f);
        if (hasSegment)
            AddSegment(i, preset.bend[i]);
    }
    // Empty entries inside the list would leave a segment without its right-hand point.
    if (GetPointCount() < 2 || GetSegmentCount() != GetPointCount() - 1)
        return corrupted();
    for (int k = 0; k < GetSegmentCount(); ++k)
        UpdateSegmentPosition(k);
    return true;
}

// Height at x of the segment from (xa, ya) to (xb, yb). The ratio of the expm1 terms runs from 0
// to 1, so both ends are met exactly; at t 0.5 with bend 2 ln 3 it is 2 / 8 = 0.25. A positive
// bend stays near ya at first, a negative one leaves it quickly.
float NoteCurveEditor::CurveY(float x, float xa, float ya, float xb, float yb, float bend)
{
    if (xb == xa)
        return ya;
    const float t = (x - xa) / (xb - xa);
    // Bend 0 would make the ratio 0 / 0; its limit is the straight line.
    if (bend == 0.0f)
        return ya + (yb - ya) * t;
    return ya + (yb - ya) * std::expm1(bend * t) / std::expm1(bend);
}

// Samples the curve once per note, spreading the notes over the full width, and returns an empty
// table when there is no curve or no height. Pixel y grows downwards, so it is flipped: the top
// edge gives 1, a quarter of the way down 0.75, the bottom 0.
std::vector<float> NoteCurveEditor::ComputeCurveTable() const
{
    const int count = GetPointCount();
    if (count < 2 || getHeight() <= 0)
        return {};
    const float half = static_cast<float>(mPointSize) * 0.5f;
    const auto cx = [this, half](int i) { return static_cast<float>(mPoints[static_cast<size_t>(i)]->getX()) + half; };
    const auto cy = [this, half](int i) { return static_cast<float>(mPoints[static_cast<size_t>(i)]->getY()) + half; };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    std::vector<float> table(kNoteCount);
    int a = 0;
    for (int n = 0; n < kNoteCount; ++n)
    {
        const auto x = static_cast<float>(static_cast<int>(static_cast<float>(n) / 127.0f * w));
        // x never decreases from note to note, so a only moves forward. Passing points at or left
        // of x also skips vertical segments, which leaves cx(a) < cx(a + 1) for the interpolation.
        while (a + 1 < count && cx(a + 1) <= x)
            ++a;
        float y = 0.0f;
        // Can hold only while a is still 0, left of the first point, where the curve continues
        // flat at that point's height.
        if (x < cx(a))
            y = cy(0);
        else if (a + 1 >= count)
            y = cy(count - 1);
        else
        {
            const float bend = a < GetSegmentCount() ? mSegments[static_cast<size_t>(a)]->mBend : 0.0f;
            y = CurveY(x, cx(a), cy(a), cx(a + 1), cy(a + 1), bend);
        }
        table[static_cast<size_t>(n)] = 1.0f - y / h;
    }
    return table;
}

void NoteCurveEditor::SendCurveTable()
{
    const std::vector<float> table = ComputeCurveTable();
    if (table.empty())
        return;
    GetParameterController(mCurveParamId).SetData({table.data(), kCurveTableSize}, false);
}

// Rescales the handles from the previous height to the new one. The first and last points are put
// back on the left and right edges whatever the ratio gives.
void NoteCurveEditor::UpdateChildrenBounds()
{
    const int w = getWidth();
    const int h = getHeight();
    mSegmentWidth = static_cast<int>(0.1f * static_cast<float>(h));
    mSegmentHeight = static_cast<int>(static_cast<float>(mSegmentWidth) * 1.55f);
    if (!mPoints.empty())
    {
        const float ratio = mLastHeight > 0 ? static_cast<float>(h) / static_cast<float>(mLastHeight) : 1.0f;
        const int s = static_cast<int>(static_cast<float>(mLastPointSize) * ratio);
        // Rounds up to an even size so that half of it is exact and centres fall on whole pixels.
        // From height 300 to 225, a size of 60 scales to 45 and becomes 46, with half 23.
        mPointSize = s + s % 2;
        const int half = mPointSize / 2;
        const size_t last = mPoints.size() - 1;
        for (size_t i = 0; i < mPoints.size(); ++i)
        {
            DraggablePoint& point = *mPoints[i];
            const int x = i == 0 ? -half : i == last ? w - half : static_cast<int>(static_cast<float>(point.getX()) * ratio);
            const int y = std::min(std::max(static_cast<int>(static_cast<float>(point.getY()) * ratio), -half), h - half);
            point.setBounds(x, y, mPointSize, mPointSize);
        }
    }
    for (int k = 0; k < GetSegmentCount(); ++k)
    {
        UpdateSegmentPosition(k);
        mSegments[static_cast<size_t>(k)]->setSize(mSegmentWidth, mSegmentHeight);
    }
    // The next resize scales from these values, so they may change only after the points have been
    // scaled.
    mLastHeight = h;
    mLastPointSize = mPointSize;
    repaint();
}

// Marks every twelfth note, from C-2 at note 0 to C8 at note 120, with a dotted line and a label.
// Note 0 gets no line, as it would lie on the left edge.
void NoteCurveEditor::DrawOctaves(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float fh = static_cast<float>(h);
    for (int n = 0, octave = -2; n <= 120; n += 12, ++octave)
    {
        const int x = static_cast<int>(static_cast<float>(w * n) / 127.0f);
        g.setColour(mFgColour);
        if (n != 0)
            for (int y = 0; y < h; y += 2)
                g.fillRect(x, y, 1, 1);
        g.setColour(mTextColour);
        g.setFont(GetFont().withHeight(0.05f * fh));
        const int box = static_cast<int>(0.083f * fh);
        g.drawText("C" + juce::String(octave),
                   juce::Rectangle<int>(static_cast<int>(0.01f * static_cast<float>(w) + static_cast<float>(x)),
                                        static_cast<int>(0.87f * fh), box, box),
                   juce::Justification::bottomLeft, false);
    }
}

// Draws each active note as nine one-pixel columns that weaken away from the centre and with the
// fade. The weight is squared: at full fade the centre has alpha 1 and the column two pixels aside
// 0.6 * 0.6 = 0.36.
void NoteCurveEditor::DrawActivity(juce::Graphics& g)
{
    const int w = getWidth();
    const float h = static_cast<float>(getHeight());
    for (int n = 0; n < kNoteCount; ++n)
    {
        const int fade = mNoteFade[static_cast<size_t>(n)];
        if (fade <= 0)
            continue;
        const int x = static_cast<int>(static_cast<float>(w * n) / 127.0f);
        // A full value puts top at the upper edge, so the solid part fills the height. A line
        // height of 0 puts it just below the lower edge, and only the gradient, fading towards the
        // top, remains.
        const float top = h - static_cast<float>(mNoteLineHeight[static_cast<size_t>(n)]) + 0.5f;
        for (int j = -4; j <= 4; ++j)
        {
            const float weight = static_cast<float>(5 - std::abs(j)) * (static_cast<float>(fade) / kFadeSteps) / 5.0f;
            const juce::Colour colour = mBgColour.withAlpha(weight * weight);
            g.setColour(colour);
            g.drawVerticalLine(x + j, top, h);
            g.setGradientFill(juce::ColourGradient(colour, 0.0f, top, colour.withAlpha(0.0f), 0.0f, 0.0f, false));
            g.drawVerticalLine(x + j, 0.0f, top);
        }
    }
}

// Needs at least one point, which DrawComponent ensures by asking for two. The stroke is painted
// pixel by pixel, and the same steps are collected in a path for the glow.
void NoteCurveEditor::DrawCurve(juce::Graphics& g)
{
    const int half = mPointSize / 2;
    juce::Path path;
    path.startNewSubPath(static_cast<float>(mPoints[0]->getX()), static_cast<float>(mPoints[0]->getY()));
    for (int k = 0; k < GetSegmentCount() && k + 1 < GetPointCount(); ++k)
    {
        const DraggablePoint& a = *mPoints[static_cast<size_t>(k)];
        const DraggablePoint& b = *mPoints[static_cast<size_t>(k + 1)];
        const int xa = a.getX() + half;
        const int xb = b.getX() + half;
        const auto ya = static_cast<float>(a.getY() + half);
        const auto yb = static_cast<float>(b.getY() + half);
        // A vertical segment has no width to step across, and CurveY would return only its
        // starting height, so it is drawn as a plain line.
        if (xa == xb)
        {
            g.setColour(mBgColour);
            g.drawLine(static_cast<float>(xa), ya, static_cast<float>(xa), yb, 2.0f);
            continue;
        }
        const float bend = std::clamp(mSegments[static_cast<size_t>(k)]->mBend, -kMaxDrawnBend, kMaxDrawnBend);
        float y0 = ya;
        for (int x = xa; x <= xb; ++x)
        {
            const auto fx = static_cast<float>(x);
            const float y = CurveY(fx, static_cast<float>(xa), ya, static_cast<float>(xb), yb, bend);
            // A hand-antialiased stroke of the step from (x, y0) to (x + 1, y).
            g.setColour(mBgColour);
            const float d = y - y0;
            // phi is the direction across the stroke, so ex and ey say how far its radius reaches
            // sideways and up or down. A flat step gives 0 and 0.7, a slope of 1 about 0.5 each;
            // they bound the pixels to visit.
            const float phi = std::atan(d) + kHalfPi;
            const float ex = std::abs(std::cos(phi)) * kStrokeRadius;
            const float ey = std::sin(phi) * kStrokeRadius;
            const float norm = std::sqrt(d * d + 1.0f);
            const int c0 = static_cast<int>(std::floor(fx - ex));
            const int c1 = static_cast<int>(std::ceil(fx + 1.0f + ex));
            const int r0 = static_cast<int>(std::floor(std::min(y, y0) - ey));
            const int r1 = static_cast<int>(std::ceil(std::max(y, y0) + ey));
            for (int c = c0; c <= c1; ++c)
            {
                for (int r = r0; r <= r1; ++r)
                {
                    // Perpendicular distance from pixel (c, r) to the line through (x, y0) with
                    // slope d.
                    const float dist = std::abs(d * static_cast<float>(c) + (y0 - fx * d) - static_cast<float>(r)) / norm;
                    const float q = std::min(dist / kStrokeRadius, 2.4f);
                    // Full strength up to 0.3 radii, then a linear fall to 0 at 2.4 radii; the
                    // factor is 1 / 2.1. Squaring softens the edge: q = 1.35 gives 0.5 and an
                    // opacity of 0.25.
                    const float alpha = q <= 0.3f ? 1.0f : (2.4f - q) * 0.47619045f;
                    g.setOpacity(alpha * alpha);
                    g.fillRect(c, r, 1, 1);
                }
            }
            path.lineTo(fx + 1.0f, y);
            y0 = y;
        }
    }
    const float h = static_cast<float>(getHeight());
    BLookAndFeel::getInstance()->DrawGlowingPath(g, path, mBgColour, 0.01f * h, 0.07f * h);
}

// Paints from back to front: middle line, octave marks and note activity lie beneath the curve.
void NoteCurveEditor::DrawComponent(juce::Graphics& g)
{
    g.setColour(mBgColour);
    g.drawHorizontalLine(getHeight() / 2, 0.0f, static_cast<float>(getWidth()));
    DrawOctaves(g);
    DrawActivity(g);
    if (GetPointCount() >= 2)
        DrawCurve(g);
}

NoteCurveEditor* NoteCurveEditor::Create(const xml_tools::XmlNode* node, const std::string& name,
                                         DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const juce::Colour background = BColour::GetColourFromAttribute(
        DeclarativeUI::UIBuilderUtils::GetAttribute(kBackgroundColourAttribute, node, style), context);
    const juce::Colour foreground = BColour::GetColourFromAttribute(
        DeclarativeUI::UIBuilderUtils::GetAttribute(kForegroundColourAttribute, node, style), context);
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // An element that names a single parameter yields a list of one id, which then goes through
    // the constructor's count check like any other list.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    return new NoteCurveEditor(name, context.mGenerator, ids, background, foreground);
}

BRIVANT_UI_REGISTRATION(widgets_note_curve_editor)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        NoteCurveEditor::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return NoteCurveEditor::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
