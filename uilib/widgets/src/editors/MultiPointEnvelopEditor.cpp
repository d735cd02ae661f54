#include "editors/MultiPointEnvelopEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/PixelMath.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;

namespace
{
constexpr int kMaxCoordinate = 1000000;
constexpr float kMaxMagnitude = 1.0e6f;
} // namespace

// BendableSegment -------------------------------------------------------------------------------

MultiPointEnvelopEditor::BendableSegment::BendableSegment(const std::string& name, MultiPointEnvelopEditor* editor,
                                                          int index)
    : SmartComponent(name), mEditor(editor), mIndex(index)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, kWidth, kHeight);
}

void MultiPointEnvelopEditor::BendableSegment::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (event.mods.isLeftButtonDown())
        mPressPosition = getPosition();
}

void MultiPointEnvelopEditor::BendableSegment::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (event.mods.isLeftButtonDown())
        mEditor->MoveSegmentHandle(mIndex, mPressPosition.y + event.getOffsetFromDragStart().y + kMiddle);
}

void MultiPointEnvelopEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent& /*event*/)
{
    mBend = 0.0f;
    mEditor->PlaceSegment(mIndex);
    mEditor->WriteSegment(mIndex);
    mEditor->repaint();
}

void MultiPointEnvelopEditor::BendableSegment::DrawComponent(juce::Graphics& g)
{
    g.setColour(mEditor->GetSegmentColour().brighter(0.4f));
    juce::Path arrows;
    arrows.addQuadrilateral(10.0f, 11.0f, 11.0f, 11.0f, 14.0f, 14.0f, 7.0f, 14.0f);
    arrows.addQuadrilateral(7.0f, 21.0f, 14.0f, 21.0f, 11.0f, 24.0f, 10.0f, 24.0f);
    g.fillPath(arrows);
}

// Editor ----------------------------------------------------------------------------------------

MultiPointEnvelopEditor::MultiPointEnvelopEditor(const std::string& name,
                                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                                 const std::vector<uint32_t>& ids, int maxPoints, int playParamId,
                                                 int lastActivePointParamId)
    : SmartComponent(name), IViewControlled(generator, ids, this), mPlayParamId(playParamId),
      mLastActivePointParamId(lastActivePointParamId)
{
    const size_t pointCount = std::min(static_cast<size_t>(std::max(maxPoints, 0)), ids.size());
    mPointParamIds.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(pointCount));
    for (size_t i = pointCount; i + 1 < ids.size(); ++i)
        if (ids[i] != static_cast<uint32_t>(lastActivePointParamId))
            mSegmentParamIds.push_back(ids[i]);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    if (mPointParamIds.size() < 2)
        throw std::logic_error("MultiPointEnvelopEditor needs at least 2 points");
    if (mSegmentParamIds.empty())
        throw std::logic_error("MultiPointEnvelopEditor needs at least 1 segment");
    for (size_t i = 0; i < mSegmentParamIds.size(); ++i)
    {
        auto segment = std::make_unique<BendableSegment>("MultiPointEnvelopEditorSegment" + std::to_string(i), this,
                                                         static_cast<int>(i));
        addChildComponent(segment.get());
        mSegments.push_back(std::move(segment));
    }
}

MultiPointEnvelopEditor::~MultiPointEnvelopEditor()
{
    stopTimer();
    while (!mSegments.empty())
        mSegments.pop_back();
    while (!mPoints.empty())
        mPoints.pop_back();
}

float MultiPointEnvelopEditor::Bend(int i) const
{
    return i >= 0 && i < GetSegmentCount() ? mSegments[static_cast<size_t>(i)]->mBend : 0.0f;
}

void MultiPointEnvelopEditor::SetBendOf(int i, float bend)
{
    if (i >= 0 && i < GetSegmentCount())
        mSegments[static_cast<size_t>(i)]->mBend = bend;
}

std::string MultiPointEnvelopEditor::FormatFixed(int decimals, float value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string MultiPointEnvelopEditor::FormatTime(float seconds)
{
    if (seconds < 10.0f)
        return FormatFixed(0, seconds * 1000.0f) + " ms";
    return FormatFixed(3, seconds) + " s";
}

float MultiPointEnvelopEditor::BendToValue(float bend) const
{
    const float g = (bend - kMaxBend) / (kMinBend - kMaxBend);
    return mMaxTension * (1.0f - 2.0f * g);
}

float MultiPointEnvelopEditor::ValueToBend(float value) const
{
    if (mMaxTension == 0.0f)
        return kMaxBend;
    return kMaxBend + (kMinBend - kMaxBend) * (value - mMaxTension) / (-2.0f * mMaxTension);
}

void MultiPointEnvelopEditor::AddPoint()
{
    const int n = GetPointCount();
    auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(n), this, n,
                                                  juce::Point<int>(getWidth(), getHeight()), kPointSize);
    addChildComponent(point.get());
    mPoints.push_back(std::move(point));
}

void MultiPointEnvelopEditor::SortPoints()
{
    std::stable_sort(mPoints.begin(), mPoints.end(),
                     [](const auto& a, const auto& b) { return a->GetCentreX() < b->GetCentreX(); });
}

void MultiPointEnvelopEditor::LayoutPoints(bool sort)
{
    const int n = GetPointCount();
    const int k = static_cast<int>(mLastActivePoint);
    if (n > 0)
        mPoints[0]->SetCentreX(0);
    if (k < n)
        mPoints[static_cast<size_t>(k)]->SetCentreX(getWidth());
    if (sort)
        SortPoints();
    if (k >= n)
        return;
    for (int i = 0; i < n; ++i)
    {
        mPoints[static_cast<size_t>(i)]->setVisible(i <= k);
        mPoints[static_cast<size_t>(i)]->SetIndex(i);
    }
}

void MultiPointEnvelopEditor::PlaceSegment(int i)
{
    if (i < 0 || i >= GetSegmentCount() || i + 1 >= GetPointCount())
    {
        std::cout << "out of bounds dragging" << std::endl;
        return;
    }
    const DraggablePoint& a = *mPoints[static_cast<size_t>(i)];
    const DraggablePoint& b = *mPoints[static_cast<size_t>(i + 1)];
    BendableSegment& segment = *mSegments[static_cast<size_t>(i)];
    const int left = (a.getX() + b.getX() + kPointSize) / 2 - BendableSegment::kWidth / 2;
    int top = 0;
    if (segment.mBend == 0.0f)
        top = (a.GetCentreY() + b.GetCentreY()) / 2 - BendableSegment::kMiddle;
    else
    {
        const float f = static_cast<float>(1.0 / (std::exp(static_cast<double>(segment.mBend) / 2.0) + 1.0));
        top = static_cast<int>(static_cast<float>(a.GetCentreY()) +
                               static_cast<float>(b.GetCentreY() - a.GetCentreY()) * f -
                               static_cast<float>(BendableSegment::kMiddle));
    }
    segment.setTopLeftPosition(left, top);
    segment.setVisible(static_cast<unsigned>(i) < mLastActivePoint);
}

void MultiPointEnvelopEditor::UpdateSegments(unsigned count)
{
    const unsigned placed = std::min(static_cast<unsigned>(GetSegmentCount() - 1), count);
    for (int i = 0; i < GetSegmentCount(); ++i)
    {
        if (static_cast<unsigned>(i) < placed)
            PlaceSegment(i);
        else
            mSegments[static_cast<size_t>(i)]->setVisible(false);
    }
}

void MultiPointEnvelopEditor::UpdateAdjacentSegments(int i)
{
    if (i > 0)
        PlaceSegment(i - 1);
    if (i < GetSegmentCount())
        PlaceSegment(i);
    repaint();
}

void MultiPointEnvelopEditor::ComputeBend(int i)
{
    if (i < 0 || i >= GetSegmentCount() || i + 1 >= GetPointCount())
        return;
    const float span = static_cast<float>(Cy(i) - Cy(i + 1));
    if (span == 0.0f)
        return;
    BendableSegment& segment = *mSegments[static_cast<size_t>(i)];
    const float r = 1.0f - std::abs(static_cast<float>(segment.getY() + BendableSegment::kMiddle - Cy(i + 1)) / span);
    const float c = r < 0.01f ? std::log(99.0f) : std::log(1.0f / std::min(r, 0.99f) - 1.0f);
    segment.mBend = 2.0f * c;
    WriteSegment(i);
    repaint();
}

void MultiPointEnvelopEditor::MoveSegmentHandle(int i, int y)
{
    if (i < 0 || i >= GetSegmentCount() || i + 1 >= GetPointCount() || Cy(i) == Cy(i + 1))
        return;
    const int low = std::min(Cy(i), Cy(i + 1));
    const int high = std::max(Cy(i), Cy(i + 1));
    BendableSegment& segment = *mSegments[static_cast<size_t>(i)];
    segment.setTopLeftPosition(segment.getX(), std::clamp(y, low, high) - BendableSegment::kMiddle);
    ComputeBend(i);
}

void MultiPointEnvelopEditor::WritePoint(int i)
{
    if (i < 0 || i >= GetPointCount() || static_cast<size_t>(i) >= mPointParamIds.size())
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float values[2] = {w != 0.0f ? static_cast<float>(Cx(i)) / w : 0.0f,
                             h != 0.0f ? (h - static_cast<float>(Cy(i))) / h : 0.0f};
    GetParameterController(mPointParamIds[static_cast<size_t>(i)]).SetData({values, sizeof(values)}, false);
}

void MultiPointEnvelopEditor::WriteSegment(int i)
{
    if (i < 0 || static_cast<size_t>(i) >= mSegmentParamIds.size())
        return;
    SetParamValue(mSegmentParamIds[static_cast<size_t>(i)], BendToValue(Bend(i)), false);
}

void MultiPointEnvelopEditor::WriteLastActivePoint()
{
    const int n = GetPointCount();
    const float value = n > 1 ? static_cast<float>(mLastActivePoint) / static_cast<float>(n - 1) : 0.0f;
    SetParamValue(static_cast<uint32_t>(mLastActivePointParamId), value, false);
}

void MultiPointEnvelopEditor::WriteActiveParameters()
{
    const int k = static_cast<int>(mLastActivePoint);
    for (int i = 0; i <= k && i < GetPointCount(); ++i)
        WritePoint(i);
    for (int i = 0; i < k; ++i)
        WriteSegment(i);
}

void MultiPointEnvelopEditor::WriteInactiveParameters()
{
    const int n = GetPointCount();
    const int k = static_cast<int>(mLastActivePoint);
    if (k >= n - 1)
        return;
    for (int i = k; i <= n - 2; ++i)
    {
        WritePoint(i);
        WriteSegment(i);
    }
    WritePoint(n - 1);
}

void MultiPointEnvelopEditor::AddPointAt(int x, int y)
{
    const int n = GetPointCount();
    if (n == 0)
        return;
    if (static_cast<int>(mLastActivePoint) >= n - 1)
        mPoints[static_cast<size_t>(n - 1)]->SetCentre(getWidth(), y);
    else
    {
        ++mLastActivePoint;
        const int k = static_cast<int>(mLastActivePoint);
        mPoints[static_cast<size_t>(k)]->SetCentre(x, y);
        // The segment ending at the new point keeps its bend, the next starts straight, the later ones shift up.
        float carried = 0.0f;
        for (int i = 0; i < k; ++i)
        {
            if (Cx(i) > x)
            {
                const float bend = Bend(i);
                SetBendOf(i, carried);
                carried = bend;
            }
        }
        SortPoints();
        LayoutPoints(false);
        WriteLastActivePoint();
    }
    for (int i = 0; i + 1 < GetSegmentCount(); ++i)
        PlaceSegment(i);
    mSegments.back()->setVisible(false);
    repaint();
}

void MultiPointEnvelopEditor::RemovePoint(int i)
{
    const int k = static_cast<int>(mLastActivePoint);
    if (i <= 0 || i >= k)
        return;
    for (int s = i; s <= k - 2; ++s)
        SetBendOf(s, Bend(s + 1));
    const float range = mMaxY - mMinY;
    const int zeroLine = range != 0.0f ? static_cast<int>(static_cast<float>(getHeight()) * (0.0f - mMinY) / range) : 0;
    DraggablePoint& point = *mPoints[static_cast<size_t>(i)];
    point.setVisible(false);
    point.SetCentre(getWidth() + 1, zeroLine);
    --mLastActivePoint;
    SortPoints();
    LayoutPoints(false);
    WriteLastActivePoint();
    UpdateSegments(mLastActivePoint);
    repaint();
}

void MultiPointEnvelopEditor::MovePointOntoNext(int i)
{
    if (i >= 0 && i + 1 < GetPointCount())
        mPoints[static_cast<size_t>(i)]->SetCentre(Cx(i + 1), Cy(i + 1));
}

void MultiPointEnvelopEditor::PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre)
{
    const int k = static_cast<int>(mLastActivePoint);
    if (index < 0 || index >= GetPointCount())
        return;
    if (index > 0 && index < k)
        point->SetCentreX(std::clamp(centre.x, Cx(index - 1), Cx(index + 1)));
    point->SetCentreY(centre.y);
    UpdateLabels(point->GetCentreX(), point->GetCentreY());
    WritePoint(index);
    if (index > 0)
        PlaceSegment(index - 1);
    if (index < GetSegmentCount())
        PlaceSegment(index);
    repaint();
}

void MultiPointEnvelopEditor::PointPressed(DraggablePoint* /*point*/, int index, const juce::Point<int>& /*centre*/,
                                           const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && index > 0 && index < static_cast<int>(mLastActivePoint))
    {
        RemovePoint(index);
        WriteActiveParameters();
        WriteInactiveParameters();
    }
}

void MultiPointEnvelopEditor::PointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& /*event*/)
{
    point->SetCentreY(getHeight() / 2);
    WritePoint(index);
    UpdateAdjacentSegments(index);
}

void MultiPointEnvelopEditor::mouseMove(const juce::MouseEvent& event)
{
    UpdateLabels(event.x, event.y);
}

void MultiPointEnvelopEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (event.mods.isLeftButtonDown() && static_cast<int>(mLastActivePoint) < GetPointCount() - 1)
    {
        AddPointAt(event.x, event.y);
        WriteActiveParameters();
    }
}

bool MultiPointEnvelopEditor::IsSegmentParam(uint32_t id, size_t& index) const
{
    const auto found = std::find(mSegmentParamIds.begin(), mSegmentParamIds.end(), id);
    index = static_cast<size_t>(found - mSegmentParamIds.begin());
    return found != mSegmentParamIds.end();
}

void MultiPointEnvelopEditor::OnParameterChanged(uint32_t paramId)
{
    if (paramId == static_cast<uint32_t>(mPlayParamId))
    {
        if (GetParameterController(paramId).GetValue() > 0.0f)
        {
            mCursorPosition = 0.0f;
            startTimer(CheckedNumbers::ToInt(mCursorRate, 1, INT_MAX, 1));
        }
        else
        {
            mCursorPosition = -1.0f;
            stopTimer();
        }
        return;
    }
    if (paramId == static_cast<uint32_t>(mLastActivePointParamId))
    {
        const int n = GetPointCount();
        const float value = GetParameterController(paramId).GetValue();
        const int k = static_cast<int>(value * static_cast<float>(n - 1));
        mLastActivePoint = static_cast<unsigned>(std::clamp(k, 0, std::max(n - 1, 0)));
        LayoutPoints(true);
        UpdateSegments(mLastActivePoint);
        return;
    }
    const auto point = std::find(mPointParamIds.begin(), mPointParamIds.end(), paramId);
    if (point != mPointParamIds.end())
    {
        const int i = static_cast<int>(point - mPointParamIds.begin());
        const DeclarativeUI::ParameterDataBlock data = GetParameterController(paramId).GetData();
        if (data.data != nullptr && data.size == 8)
        {
            float values[2];
            std::memcpy(values, data.data, sizeof(values));
            while (GetPointCount() <= i)
                AddPoint();
            // Without a size every point would land in a corner, and the next edit would write the
            // corners back: the values are read again once the editor has a size.
            if (getWidth() <= 0 || getHeight() <= 0)
            {
                mPointsAwaitSize = true;
                return;
            }
            const float w = static_cast<float>(getWidth());
            const float h = static_cast<float>(getHeight());
            const float x = CheckedNumbers::LimitFloat(w * values[0], -1.0e9f, 1.0e9f, 0.0f);
            const float y = CheckedNumbers::LimitFloat(h - h * values[1], -1.0e9f, 1.0e9f, 0.0f);
            DraggablePoint& target = *mPoints[static_cast<size_t>(i)];
            // A later point at time 0 is parked beyond the right edge.
            if (i == 0 || static_cast<int>(x) != 0)
                target.SetCentre(static_cast<int>(x), static_cast<int>(y));
            else
                target.SetCentre(getWidth() + 1, static_cast<int>(y));
        }
        repaint();
        return;
    }
    size_t segment = 0;
    if (IsSegmentParam(paramId, segment))
        SetBendOf(static_cast<int>(segment), ValueToBend(GetParameterController(paramId).GetValue()));
}

void MultiPointEnvelopEditor::timerCallback()
{
    const float w = static_cast<float>(getWidth());
    if (mMaxX != 0.0f)
        mCursorPosition += mCursorRate * w / (1000.0f * mMaxX);
    const float fraction = w != 0.0f ? mCursorPosition / w : 0.0f;
    SetLabelText(mCursorLabel, "Cursor: " + FormatTime((mMaxX - mMinX) * fraction + mMinX));
    repaint();
}

void MultiPointEnvelopEditor::SetLabelText(SmartComponent* label, const std::string& text)
{
    if (label == nullptr)
        return;
    label->mText = text;
    label->repaint();
}

void MultiPointEnvelopEditor::UpdateLabels(int x, int y)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float fx = w != 0.0f ? static_cast<float>(x) / w : 0.0f;
    const float fy = h != 0.0f ? static_cast<float>(y) / h : 0.0f;
    SetLabelText(mXLabel, "Time: " + FormatTime((mMaxX - mMinX) * fx + mMinX));
    SetLabelText(mYLabel, "Value: " + FormatFixed(2, -((mMaxY - mMinY) * fy + mMinY)));
}

void MultiPointEnvelopEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    const std::string name = getName().toStdString();
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
    {
        const auto lookUp = [this, &name](SmartComponent* where) {
            mXLabel = where->FindChildComponent(name + "_XLabel", true);
            mYLabel = where->FindChildComponent(name + "_YLabel", true);
            mCursorLabel = where->FindChildComponent(name + "_CursorLabel", true);
        };
        lookUp(parent);
        if (mXLabel == nullptr)
            if (auto* grandParent = dynamic_cast<SmartComponent*>(parent->getParentComponent()))
                lookUp(grandParent);
    }
    const auto dashes = [](int extent) {
        const int count = extent / 6;
        return std::vector<float>(static_cast<size_t>(count % 2 == 1 ? count : count + 1), 6.0f);
    };
    mVerticalDashes = dashes(getHeight());
    mHorizontalDashes = dashes(getWidth());
    // Nobody announces the first values: the editor reads what it was built with.
    NotifyCurrentValues();
}

void MultiPointEnvelopEditor::ReadPointsAfterSizing()
{
    if (!mPointsAwaitSize || getWidth() <= 0 || getHeight() <= 0)
        return;
    mPointsAwaitSize = false;
    for (const uint32_t id : mPointParamIds)
        OnParameterChanged(id);
    // The layout of the active points follows their places, as when the values came with a size.
    const uint32_t lastActive = static_cast<uint32_t>(mLastActivePointParamId);
    if (std::any_of(mRecords.begin(), mRecords.end(), [lastActive](const auto& r) { return r.paramId == lastActive; }))
        OnParameterChanged(lastActive);
}

void MultiPointEnvelopEditor::UpdateChildrenBounds()
{
    ReadPointsAfterSizing();
    for (const auto& point : mPoints)
        point->UpdatePositionFromOwner();
    UpdateSegments(mLastActivePoint);
    SmartComponent::UpdateChildrenBounds();
}

void MultiPointEnvelopEditor::DrawCursor(juce::Graphics& g)
{
    if (mCursorPosition > -1.0f)
    {
        g.setColour(mCursorColour);
        g.fillRect(DeclarativeUI::ToPixels(mCursorPosition), 0, mCursorWidth, getHeight());
    }
}

void MultiPointEnvelopEditor::DrawComponent(juce::Graphics& g)
{
    SmartComponent::DrawComponent(g);
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(mSegmentColour);
    g.drawHorizontalLine(h / 2, 0.0f, static_cast<float>(w));
    g.setColour(juce::Colour(115, 115, 115));
    if (!mHorizontalDashes.empty())
        for (int j = 1; j <= 8; ++j)
            if (j != 4)
            {
                const float y = static_cast<float>(j * (h / 8));
                g.drawDashedLine({0.0f, y, static_cast<float>(w), y}, mHorizontalDashes.data(),
                                 static_cast<int>(mHorizontalDashes.size()), 1.0f);
            }
    // A line a second; more seconds than pixels take every n-th second, so the loop stays within the width.
    const double stride = std::max(1.0, std::ceil(static_cast<double>(mMaxX) / std::max(w, 1)));
    if (!mVerticalDashes.empty() && mMaxX > 0.0f)
        for (double j = stride; j < static_cast<double>(mMaxX); j += stride)
        {
            const float x = static_cast<float>(w) / mMaxX * static_cast<float>(j);
            g.drawDashedLine({x, 0.0f, x, static_cast<float>(h)}, mVerticalDashes.data(),
                             static_cast<int>(mVerticalDashes.size()), 1.0f);
        }
    DrawCursor(g);
    if (mPoints.empty())
        return;
    const float height = static_cast<float>(h);
    juce::Path path;
    path.startNewSubPath(-100.0f, height);
    path.lineTo(-50.0f, static_cast<float>(Cy(0)));
    for (int i = 0; i < static_cast<int>(mLastActivePoint) && i + 1 < GetPointCount(); ++i)
    {
        const DraggablePoint& from = *mPoints[static_cast<size_t>(i)];
        const DraggablePoint& to = *mPoints[static_cast<size_t>(i + 1)];
        if (!to.isVisible() || from.getX() < -kPointSize / 2 || to.getX() < -kPointSize / 2)
            break;
        const int a = Cx(i);
        const int b = Cx(i + 1);
        const float m = static_cast<float>(Cy(i));
        const float l = static_cast<float>(Cy(i + 1));
        if (a == b)
        {
            g.setColour(mSegmentColour);
            g.drawLine(static_cast<float>(a), m, static_cast<float>(a), l, 2.0f);
            continue;
        }
        const double o = std::clamp(static_cast<double>(Bend(i)), -40.0, 40.0);
        for (int x = a; x <= b; ++x)
        {
            const double t = static_cast<double>(x - a) / static_cast<double>(b - a);
            const double y = o == 0.0 ? m + (l - m) * t : m + (l - m) / std::expm1(o) * std::expm1(o * t);
            path.lineTo(static_cast<float>(x + 1), static_cast<float>(y));
        }
    }
    const float scale = mReferenceHeight > 0 ? height / static_cast<float>(mReferenceHeight) : 1.0f;
    BLookAndFeel::getInstance()->DrawGlowingPath(g, path, mSegmentColour, 4.0f * scale, 32.0f * scale);
    path.lineTo(static_cast<float>(w), height);
    g.setGradientFill(juce::ColourGradient(mSegmentColour.withAlpha(0.6f), 0.0f, 0.0f,
                                           mSegmentColour.withAlpha(0.05f), 0.0f, height, false));
    g.fillPath(path);
}

MultiPointEnvelopEditor* MultiPointEnvelopEditor::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                         DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = parameters.ids;
    int lastActivePointParamId = 0;
    for (size_t i = 0; i < parameters.titles.size() && i < ids.size(); ++i)
        if (parameters.titles[i] == kLastActivePointTitle)
            lastActivePointParamId = static_cast<int>(ids[i]);
    ids.push_back(parameters.id);
    const auto text = [node](const char* attribute) -> const char* {
        const xml_tools::XmlAttribute* found = node->first_attribute(attribute);
        return found != nullptr ? found->value() : nullptr;
    };
    const char* maxPoints = text("max-points");
    auto editor = std::make_unique<MultiPointEnvelopEditor>(
        name, context.mGenerator, ids, maxPoints != nullptr ? CheckedNumbers::ReadInt(maxPoints, 0, INT_MAX) : 0,
        static_cast<int>(parameters.id), lastActivePointParamId);
    if (const xml_tools::XmlAttribute* colour = node->first_attribute("segment-color"))
        editor->SetSegmentColour(BColour::GetColourFromAttribute(colour, context));
    if (const xml_tools::XmlAttribute* colour = node->first_attribute("cursor-color"))
        editor->SetCursorColour(BColour::GetColourFromAttribute(colour, context));
    if (const char* value = text("cursor-width"))
        editor->SetCursorWidth(CheckedNumbers::ReadInt(value, 0, kMaxCoordinate));
    // Times, values and the tension stay where their products with pixels hold in a float.
    const auto readFloat = [&text](const char* attribute, auto setter) {
        if (const char* value = text(attribute))
            setter(CheckedNumbers::ReadFloat(value, -kMaxMagnitude, kMaxMagnitude));
    };
    MultiPointEnvelopEditor* e = editor.get();
    readFloat("cursor-rate", [e](float v) { e->SetCursorRate(v); });
    readFloat("min-x", [e](float v) { e->SetMinX(v); });
    readFloat("max-x", [e](float v) { e->SetMaxX(v); });
    readFloat("min-y", [e](float v) { e->SetMinY(v); });
    readFloat("max-y", [e](float v) { e->SetMaxY(v); });
    readFloat("max-tension", [e](float v) { e->SetMaxTension(v); });
    return editor.release();
}

BRIVANT_UI_REGISTRATION(widgets_multi_point_envelope)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        MultiPointEnvelopEditor::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                          DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return MultiPointEnvelopEditor::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
