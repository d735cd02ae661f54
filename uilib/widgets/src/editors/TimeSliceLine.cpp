/*
 * Keeps a chain of time slices in step with a set of parameters and shows them as draggable
 * handles on a horizontal line. A slice is placed after the one before it by its own delay and
 * time, so moving one shifts those behind it. Edits go out through Write; OnParameterChanged
 * brings values back into the slice times and active flags, then lays out or rebuilds the handles.
 * Active slices count as an unbroken run from slice 0, and pages count from 1. The current page
 * decides which data blobs are copied and where the selection is remembered.
 */
#include "editors/TimeSliceLine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/PixelMath.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kSliceSize = 60;
constexpr int kAnchorSize = 54;
constexpr int kMarkerSize = 24;
constexpr float kHoverGrowth = 1.4f;
} // namespace

TimeSliceLine::TimeSliceLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, int maxTime)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mMaxTime(maxTime), mParamIds(paramIds),
      mSliceTimes(kSliceCount, {0.0f, 0.0f}), mClipboard(kBlobSize, 0)
{
    if (static_cast<int>(mParamIds.size()) != kParameterCount)
        throw CException("[TimeSliceLine] " + std::to_string(kParameterCount) + " parameters required", "TimeSliceLine",
                         __LINE__);
    if (maxTime <= 0)
        throw CException("[TimeSliceLine] max_time must be positive", "TimeSliceLine", __LINE__);
    for (int i = 0; i < kParameterCount; ++i)
        mPositions.emplace(mParamIds[static_cast<size_t>(i)], i);

    using namespace DeclarativeUI;
    RegisterSignal("FramChanged", kSignalVoid, &mFrameChanged);
    RegisterSlot("StoreSlice", kSignalVoid, std::function<void()>([this] { StoreSlice(); }));
    RegisterSlot("PasteSlice", kSignalVoid, std::function<void()>([this] { PasteSlice(); }));
    RegisterSlot("DeleteSlice", kSignalVoid, std::function<void()>([this] { DeleteSlice(); }));
    RegisterSlot("ResetSelectedSlice", kSignalVoid, std::function<void()>([this] { ResetSelectedSlice(); }));

    // The first delay's mapping serves for the delays and times of all slices, so these parameters
    // need the same range.
    mMapping = GetParameterController(Id(kDelayBase)).GetMapping();
}

TimeSliceLine::~TimeSliceLine()
{
    RemovePoints();
}

// Turns nine described ids into the full list, taking the ids of a group to be consecutive: a
// first active id of 100 gives 100, 101 and 102 for slices 0, 1 and 2. The caller must pass at
// least nine ids, as p[8] is read.
std::vector<uint32_t> TimeSliceLine::ExpandParameterIds(const std::vector<uint32_t>& p)
{
    std::vector<uint32_t> ids(kParameterCount);
    ids[kPagePosition] = p[0];
    ids[kSelectionPosition] = p[1];
    for (uint32_t k = 0; k < kSliceCount; ++k)
    {
        ids[kActiveBase + k] = p[2] + k;
        ids[kDelayBase + k] = p[3] + k;
        ids[kTimeBase + k] = p[4] + k;
    }
    for (uint32_t j = 0; j < kSliceCount * kPageCount; ++j)
        ids[kBlobBase + j] = p[5] + j;
    for (uint32_t j = 0; j < kPageCount; ++j)
    {
        ids[kMarkerSliceBase + j] = p[6] + j;
        ids[kMarkerFractionBase + j] = p[7] + j;
        ids[kPageSelectionBase + j] = p[8] + j;
    }
    return ids;
}

// Helpers -------------------------------------------------------------------------------------

float TimeSliceLine::ValueAt(int position)
{
    return GetParameterController(Id(position)).GetValue();
}

void TimeSliceLine::Write(int position, float value, bool notify)
{
    SetParamValue(Id(position), value, notify);
}

int TimeSliceLine::BlobPosition(int k) const
{
    // Since pages count from 1, page 1 starts kSliceCount positions after kTimeBase, just past the
    // times; -1 stands for no valid page.
    return IsPageValid() ? kTimeBase + kSliceCount * mPage + k : -1;
}

int TimeSliceLine::Nearest(double v) const
{
    return DeclarativeUI::ToPixels(std::round(v));
}

int TimeSliceLine::PixelsOf(double time) const
{
    // With a width of 800 and a maximum time of 4, a time of 1 lands on pixel 200; TimeOf is the
    // inverse.
    return Nearest(static_cast<double>(getWidth()) * time / static_cast<double>(mMaxTime));
}

double TimeSliceLine::TimeOf(double pixels) const
{
    const int w = getWidth();
    return w > 0 ? static_cast<double>(mMaxTime) * pixels / static_cast<double>(w) : 0.0;
}

int TimeSliceLine::ScaledSize(int base) const
{
    // Sizes follow the height found at loading: a 60 pixel handle becomes 90 when the height goes
    // from 100 to 150. Without a reference height the base size is used.
    return mReferenceHeight > 0 ? getHeight() * base / mReferenceHeight : base;
}

// The anchor of slice k, at index k - 1, marks where its delay ends and its time begins, so k must
// be at least 1.
int TimeSliceLine::AnchorX(int k)
{
    return mSlicePoints[static_cast<size_t>(k - 1)]->GetCentreX() + PixelsOf(Delay(k));
}

void TimeSliceLine::ResizeAboutCentre(DraggablePoint& point, int size)
{
    const juce::Point<int> centre = point.GetCentre();
    point.setBounds(centre.x - size / 2, centre.y - size / 2, size, size);
}

// The component holds its children by plain pointer and does not own them, so the handles are
// detached before the lists delete them.
void TimeSliceLine::RemovePoints()
{
    for (auto& point : mSlicePoints)
        removeChildComponent(point.get());
    for (auto& anchor : mDelayAnchors)
        removeChildComponent(anchor.get());
    mSlicePoints.clear();
    mDelayAnchors.clear();
}

// Geometry ------------------------------------------------------------------------------------

int TimeSliceLine::GetSliceX(int k)
{
    if (k <= 0)
        return 0;
    const int n = GetSliceCount();
    if (k > n)
    {
        BrivantLog("gui", kLogError,
                   "TimeSliceLine : Non zero point has no predecessor, unable to find x position, index : ", k);
        return 0;
    }
    // Needs the previous handle already in place. At width 800 and maximum time 4, a previous
    // centre of 200, a delay of 0.5 and a time of 1 give 200 + 300 = 500.
    return mSlicePoints[static_cast<size_t>(k - 1)]->GetCentreX() + PixelsOf(Delay(k) + Time(k));
}

// Replaces the handles, so a pointer to an old one is dead afterwards; delay and time changes go
// through LayoutFrom instead, which keeps a handle alive while it is dragged.
void TimeSliceLine::RebuildPoints()
{
    RemovePoints();
    const int y = getHeight() / 2;
    // The run ends at the first inactive slice: flags 1, 1, 0, 1 give two handles.
    for (int k = 0; k < kSliceCount && mActiveSlices.test(static_cast<size_t>(k)); ++k)
    {
        // Handles are appended in slice order, so the new one is always slice k.
        const int x = GetSliceX(k);
        auto point = std::make_unique<DraggablePoint>("TimeSliceDragPoint" + std::to_string(k), this, k,
                                                      juce::Point<int>(x, y), ScaledSize(kSliceSize));
        point->mShape = DraggablePoint::kShapeRound;
        point->mColour = juce::Colour(kSliceColour);
        point->mSelected = false;
        addAndMakeVisible(point.get());
        point->SetCentre(x, y);
        mSlicePoints.push_back(std::move(point));
        if (k == 0)
            continue;
        const int ax = AnchorX(k);
        auto anchor = std::make_unique<DraggablePoint>("TimeSliceDragDelayAnchor" + std::to_string(k - 1), this, k - 1,
                                                       juce::Point<int>(ax, y), ScaledSize(kAnchorSize));
        anchor->mShape = DraggablePoint::kShapeSquare;
        anchor->mColour = juce::Colour(kLineColour);
        anchor->mSelected = true;
        addChildComponent(anchor.get());
        anchor->SetCentre(ax, y);
        anchor->setVisible(Delay(k) > 0.0f);
        mDelayAnchors.push_back(std::move(anchor));
    }
    // New handles start unselected, so the selection is applied again.
    SelectSlice(GetSliceCount() > 0 ? mSelectedSlice : 0, true);
}

// Moves the existing handles from slice first onwards. The order is ascending because GetSliceX
// builds on the centre of the handle before, and the anchors follow in a second loop since AnchorX
// reads the new centres.
void TimeSliceLine::LayoutFrom(int first)
{
    const int n = GetSliceCount();
    const int y = getHeight() / 2;
    for (int k = std::max(first, 0); k < n; ++k)
    {
        DraggablePoint& point = *mSlicePoints[static_cast<size_t>(k)];
        if (k != 0)
            point.SetCentreX(GetSliceX(k));
        point.SetCentreY(y);
    }
    for (int k = std::max(first, 1); k - 1 < GetAnchorCount(); ++k)
    {
        DraggablePoint& anchor = *mDelayAnchors[static_cast<size_t>(k - 1)];
        anchor.setVisible(Delay(k) > 0.0f);
        anchor.SetCentreX(AnchorX(k));
        anchor.SetCentreY(y);
    }
}

void TimeSliceLine::SelectSlice(int slice, bool writeBack)
{
    const int n = GetSliceCount();
    const int old = mSelectedSlice;
    mSelectedSlice = slice;
    if (old >= 0 && old < n)
    {
        mSlicePoints[static_cast<size_t>(old)]->SetHighlighted(false);
        mSlicePoints[static_cast<size_t>(old)]->SetSelected(false);
        mSlicePoints[static_cast<size_t>(old)]->repaint();
    }
    if (slice >= 0 && slice < n)
    {
        DraggablePoint& point = *mSlicePoints[static_cast<size_t>(slice)];
        point.SetHighlighted(true);
        point.SetSelected(true);
        ResizeAboutCentre(point, ScaledSize(kSliceSize));
        point.repaint();
    }
    // Stored per page as a fraction of 50, without notification. Slice 7 gives 0.14, which
    // OnParameterChanged reads back as the whole part of 51 * 0.14 = 7.14, the factor 51 keeping
    // rounding from dropping to 6; slice 50 gives 51 and is capped at 50.
    if (IsPageValid())
        Write(kPageSelectionBase - 1 + mPage, static_cast<float>(slice) / 50.0f, false);
    // writeBack is false when the selection parameter itself brought the change, which saves
    // echoing it.
    if (writeBack)
    {
        const int count = GetParameterController(Id(kSelectionPosition)).GetNbValues();
        Write(kSelectionPosition, count <= 1 ? 0.0f : static_cast<float>(slice) / static_cast<float>(count - 1), true);
    }
}

// Parameters ----------------------------------------------------------------------------------

void TimeSliceLine::OnParameterChanged(uint32_t paramId)
{
    const auto it = mPositions.find(paramId);
    if (it == mPositions.end())
        return;
    const int p = it->second;
    DeclarativeUI::IParameterController& controller = GetParameterController(paramId);
    // The tests below rely on the groups lying in this order in the list, each one ending where
    // the next base begins.
    if (p == kPagePosition)
    {
        const int page = controller.GetValueIndex();
        if (page < 1 || page > kPageCount)
            return;
        // Set first, as SelectSlice writes to the selection slot of the current page.
        mPage = page;
        const float stored = ValueAt(kPageSelectionBase - 1 + mPage);
        SelectSlice(std::min(static_cast<int>(51.0f * stored), 50), true);
        mFrameChanged();
    }
    else if (p == kSelectionPosition)
        SelectSlice(controller.GetValueIndex(), false);
    else if (p < kDelayBase)
    {
        mActiveSlices.set(static_cast<size_t>(p - kActiveBase), controller.GetValue() == 1.0f);
        RebuildPoints();
    }
    else if (p < kTimeBase)
    {
        mSliceTimes[static_cast<size_t>(p - kDelayBase)].first =
            mMapping.PositionToValue(std::clamp(controller.GetValue(), 0.0f, 1.0f));
        LayoutFrom(p - kDelayBase);
    }
    else if (p < kBlobBase)
    {
        mSliceTimes[static_cast<size_t>(p - kTimeBase)].second =
            mMapping.PositionToValue(std::clamp(controller.GetValue(), 0.0f, 1.0f));
        LayoutFrom(p - kTimeBase);
    }
    else if (p < kMarkerSliceBase)
        return;
    else if (p < kMarkerFractionBase)
    {
        if (p - (kMarkerSliceBase - 1) == mPage)
            mMarkerSlice = std::min(static_cast<int>(51.0f * controller.GetValue()), 50);
    }
    else if (p - (kMarkerFractionBase - 1) == mPage)
        mMarkerFraction = controller.GetValue();
    repaint();
}

// Editing -------------------------------------------------------------------------------------

void TimeSliceLine::AddSliceAt(int cx)
{
    const int n = GetSliceCount();
    if (n == 0)
        return;
    // i becomes the slot for the new slice: that of the first handle at or right of the click, or
    // n behind the last one.
    int i = n;
    for (int k = 0; k < n; ++k)
        if (mSlicePoints[static_cast<size_t>(k)]->GetCentreX() >= cx)
        {
            i = k;
            break;
        }
    // Nothing goes before slice 0, and a used last slot means the line is full.
    if (i == 0 || mActiveSlices.test(kSliceCount - 1))
        return;
    const float vmax = mMapping.PositionToValue(1.0f);
    const int previousX = mSlicePoints[static_cast<size_t>(i - 1)]->GetCentreX();
    const float g = static_cast<float>(TimeOf(cx - previousX));
    if (i == n)
    {
        // The flag is written last, so handles rebuilt because of it find the delay and time in
        // place, and SelectSlice finds the new handle.
        Write(kDelayBase + i, 0.0f, true);
        Write(kTimeBase + i, mMapping.ValueToPosition(std::min(g, vmax)), true);
        Write(kActiveBase + i, 1.0f, true);
        SelectSlice(i, true);
        return;
    }
    // Splits the interval of slice i at the click, measured before the slots shift. With a delay
    // of 0.5 and a time of 1, a click at 1.2 gives h = 0.2: the new slice gets delay 0.2 and time
    // 1, the next one time 0.3. A click at 0.6 gives h below 0, so the new slice gets delay 0 and
    // time 0.6, the next one 0.9.
    const float h = g - Time(i);
    const float r = static_cast<float>(TimeOf(mSlicePoints[static_cast<size_t>(i)]->GetCentreX() - cx));
    // Going from the end down, each slice is copied away before its slot is overwritten.
    for (int k = n; k >= i + 1; --k)
        CopySlice(k - 1, k);
    Write(kDelayBase + i, mMapping.ValueToPosition(std::max(0.0f, h)), true);
    Write(kTimeBase + i, mMapping.ValueToPosition(h >= 0.0f ? Time(i) : g), true);
    Write(kDelayBase + i + 1, mMapping.ValueToPosition(0.0f), true);
    Write(kTimeBase + i + 1, mMapping.ValueToPosition(std::min(vmax, r)), true);
    // CopySlice sets active flags without notification, so the handles are rebuilt here.
    RebuildPoints();
    SelectSlice(i, true);
}

void TimeSliceLine::CopySlice(int from, int to)
{
    const int n = GetSliceCount();
    // The target may be at most the first free slot, which keeps the run of active slices
    // unbroken.
    if (from >= n || to > n || to < 0 || to >= kSliceCount)
        return;
    DeclarativeUI::ParameterDataBlock blob;
    if (from == kClipboard)
    {
        if (mClipboardSize != kBlobSize)
            return;
        blob = {mClipboard.data(), static_cast<uint32_t>(mClipboardSize)};
    }
    else if (BlobPosition(from) >= 0)
        blob = GetParameterController(Id(BlobPosition(from))).GetData();
    // A slice whose blob is missing or malformed still moves; only its data is skipped.
    if (blob.size == kBlobSize && blob.data != nullptr && BlobPosition(to) >= 0)
        GetParameterController(Id(BlobPosition(to))).SetData(blob, false);
    Write(kActiveBase + to, 1.0f, false);
    mActiveSlices.set(static_cast<size_t>(to));
    // Pasting replaces the data only: the target keeps its own delay and time.
    const int source = from == kClipboard ? to : from;
    const float delay = Delay(source);
    const float time = Time(source);
    Write(kDelayBase + to, mMapping.ValueToPosition(delay), true);
    Write(kTimeBase + to, mMapping.ValueToPosition(time), true);
}

void TimeSliceLine::DeleteSlice()
{
    const int s = mSelectedSlice;
    const int n = GetSliceCount();
    if (s <= 0 || s >= n || !mActiveSlices.test(static_cast<size_t>(s)))
        return;
    if (s == n - 1)
        Write(kActiveBase + s, mMapping.ValueToPosition(0.0f), true);
    else
    {
        const float vmax = mMapping.PositionToValue(1.0f);
        // The distance between the neighbours is taken before the slots shift. With neighbours at
        // 1 and 3.5 and a delay of 0.25, the span is 2.5 and the slice moving into slot s gets a
        // time of 2.25, so it stays where it was unless the cap cuts it.
        const float span = static_cast<float>(TimeOf(GetSliceX(s + 1) - GetSliceX(s - 1)));
        const float delay = Delay(s);
        for (int k = s; k <= n - 2; ++k)
            CopySlice(k + 1, k);
        Write(kActiveBase + (n - 1), mMapping.ValueToPosition(0.0f), true);
        // Written after the loop, which has put the values of slice s + 1 into this slot.
        Write(kDelayBase + s, mMapping.ValueToPosition(delay), true);
        Write(kTimeBase + s, mMapping.ValueToPosition(std::min(vmax, span - delay)), true);
    }
    SelectSlice(s - 1, true);
}

void TimeSliceLine::StoreSlice()
{
    const int s = mSelectedSlice;
    if (s < 0 || s >= kSliceCount || !mActiveSlices.test(static_cast<size_t>(s)) || BlobPosition(s) < 0)
        return;
    const DeclarativeUI::ParameterDataBlock blob = GetParameterController(Id(BlobPosition(s))).GetData();
    if (blob.size != kBlobSize || blob.data == nullptr)
        return;
    // The data is copied into the line's own buffer, so a later edit or deletion of the slice
    // leaves the clipboard as it was.
    std::memcpy(mClipboard.data(), blob.data, kBlobSize);
    mClipboardSize = kBlobSize;
}

void TimeSliceLine::ResetSelectedSlice()
{
    for (int j = 0; j < kPageCount; ++j)
        Write(kPageSelectionBase + j, 0.0f, false);
    SelectSlice(0, true);
}

// Handles -------------------------------------------------------------------------------------

void TimeSliceLine::PointDragged(DraggablePoint* point, int /*index*/, const juce::Point<int>& centre)
{
    const int n = GetSliceCount();
    const float vmax = mMapping.PositionToValue(1.0f);
    const int y = getHeight() / 2;
    // The handle is found by address, since a slice handle and an anchor can carry the same index.
    const auto handle = std::find_if(mSlicePoints.begin(), mSlicePoints.end(),
                                     [point](const auto& p) { return p.get() == point; });
    if (handle != mSlicePoints.end())
    {
        const int k = static_cast<int>(handle - mSlicePoints.begin());
        if (k == 0)
            return;
        const int previousX = mSlicePoints[static_cast<size_t>(k - 1)]->GetCentreX();
        int f = std::max(previousX, centre.x);
        if (k + 1 < n)
            f = std::min(f, mSlicePoints[static_cast<size_t>(k + 1)]->GetCentreX());
        // The delay stays and the time takes up the drag. With a delay of 0.5, a drag to 0.3
        // behind the previous slice gives dt = -0.2, so the time becomes 0 and the delay 0.3.
        const float dt = static_cast<float>(TimeOf(f - previousX)) - Delay(k);
        float time = dt;
        float delay = Delay(k);
        if (dt >= vmax)
        {
            time = vmax;
            f = previousX + PixelsOf(vmax + Delay(k));
        }
        else if (dt < 0.0f)
        {
            time = 0.0f;
            delay = Delay(k) + dt;
        }
        Write(kDelayBase + k, mMapping.ValueToPosition(delay), true);
        Write(kTimeBase + k, mMapping.ValueToPosition(time), true);
        point->SetCentre(f, y);
        return;
    }
    const auto anchor = std::find_if(mDelayAnchors.begin(), mDelayAnchors.end(),
                                     [point](const auto& p) { return p.get() == point; });
    if (anchor == mDelayAnchors.end())
        return;
    const int j = static_cast<int>(anchor - mDelayAnchors.begin());
    if (j >= n)
        return;
    const double x = mSlicePoints[static_cast<size_t>(j)]->GetCentreX();
    const double w = getWidth();
    // The anchor stays between its previous slice and the longest delay. Dragged from that slice
    // at 200 to 300, on a width of 800 with maximum time 4, it gives a delay of 0.5; slice j + 1
    // moves along, as its time is kept.
    const double ax = std::min(x + static_cast<double>(vmax) * w / mMaxTime, std::max(x, static_cast<double>(centre.x)));
    Write(kDelayBase + j + 1, mMapping.ValueToPosition(static_cast<float>(TimeOf(ax - x))), true);
    point->SetCentre(Nearest(ax), y);
}

void TimeSliceLine::PointPressed(DraggablePoint* point, int /*index*/, const juce::Point<int>& /*centre*/,
                                 const juce::MouseEvent& /*event*/)
{
    for (size_t k = 0; k < mSlicePoints.size(); ++k)
        if (mSlicePoints[k].get() == point)
        {
            SelectSlice(static_cast<int>(k), true);
            return;
        }
    for (size_t j = 0; j < mDelayAnchors.size(); ++j)
        if (mDelayAnchors[j].get() == point)
        {
            SelectSlice(static_cast<int>(j) + 1, true);
            return;
        }
}

void TimeSliceLine::PointEntered(DraggablePoint* point, int index, const juce::MouseEvent& /*event*/)
{
    if (index == mSelectedSlice)
        return;
    ResizeAboutCentre(*point, static_cast<int>(static_cast<float>(ScaledSize(kSliceSize)) * kHoverGrowth));
}

void TimeSliceLine::PointExited(DraggablePoint* point, int /*index*/, const juce::MouseEvent& /*event*/)
{
    // The size is computed afresh rather than divided by the growth factor, so repeated hovering
    // adds no rounding error.
    ResizeAboutCentre(*point, ScaledSize(kSliceSize));
}

// Component -----------------------------------------------------------------------------------

void TimeSliceLine::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    AddSliceAt(event.x);
}

void TimeSliceLine::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    const int page = GetParameterController(Id(kPagePosition)).GetValueIndex();
    // The page is set before the values are announced, since OnParameterChanged ignores markers of
    // other pages.
    if (page >= 1 && page <= kPageCount)
        mPage = page;
    // Nobody announces the first values: the line reads the slices it was built with.
    NotifyCurrentValues();
}

void TimeSliceLine::UpdateChildrenBounds()
{
    LayoutFrom(0);
    // LayoutFrom only moves handles; rebuilding also gives them sizes for the new height.
    RebuildPoints();
}

void TimeSliceLine::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(juce::Colour(kLineColour));
    g.drawLine(0.0f, static_cast<float>(h) * 0.5f, static_cast<float>(w), static_cast<float>(h) * 0.5f, 2.0f);
    const int n = GetSliceCount();
    // The marker needs a handle on both sides. Between 200 and 500 a fraction of 0.25 puts it at
    // 275.
    if (mMarkerSlice >= 0 && mMarkerSlice + 1 < n)
    {
        const float x0 = static_cast<float>(mSlicePoints[static_cast<size_t>(mMarkerSlice)]->GetCentreX());
        const float x1 = static_cast<float>(mSlicePoints[static_cast<size_t>(mMarkerSlice + 1)]->GetCentreX());
        const float x = x0 + (x1 - x0) * mMarkerFraction;
        const float d = static_cast<float>(ScaledSize(kMarkerSize));
        g.fillEllipse(x - d / 2.0f, static_cast<float>(h / 2) - d / 2.0f, d, d);
    }
}

TimeSliceLine* TimeSliceLine::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const xml_tools::XmlAttribute* maxTime = node->first_attribute("max_time");
    if (maxTime == nullptr)
        throw CException("[TimeSliceLine] missing mandatory max_time attribute", "Create", 575);
    const int t = CheckedNumbers::ReadInt(maxTime->value(), INT_MIN, INT_MAX);
    if (t <= 0)
        throw CException("[TimeSliceLine] max_time must be positive", "Create", __LINE__);
    // Checked before the ids are expanded; ids beyond the ninth are ignored.
    if (static_cast<int>(parameters.ids.size()) < kDescribedParameterCount)
        throw CException("[TimeSliceLine] nine parameters required for component " + name, "Create", __LINE__);
    return new TimeSliceLine(name, context.mGenerator, ExpandParameterIds(parameters.ids), t);
}

BRIVANT_UI_REGISTRATION(widgets_time_slice_line)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        TimeSliceLine::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return TimeSliceLine::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
