/*
 * Turns handle drags into edits of four note parameters and draws the outline they span. A press,
 * drag or release converts the handle's x to a note with XToValue and passes it to SetPointValue,
 * which moves that corner and the neighbours that must follow. SetClampedValue does the writing;
 * the parameters themselves hold the state, and the handles and the outline are placed by reading
 * them back through GetPointX. The update slot also enters at SetPointValue, so outside edits obey
 * the same rules as a drag. mDraggedIndex is set by a press and goes back to kPointCount on
 * release.
 */
#include "keyboards/KeyboardRangeSelector.h"

#include <algorithm>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;

namespace
{
/** value limited to [low, high], low winning when the bounds cross. */
float Clamp(float value, float low, float high)
{
    return std::max(std::min(value, high), low);
}

constexpr int kNotes = 128;
} // namespace

KeyboardRangeSelector::KeyboardRangeSelector(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             std::vector<uint32_t> paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    // Corner i takes the parameter at position i. kNoParameter marks a corner as unbound: it reads
    // as 0, sits at x 0, and writes to it are skipped.
    for (int i = 0; i < kPointCount; ++i)
        mRangeParamIds[static_cast<size_t>(i)] = GetParamIdFromIndex(i);
    RegisterSignal(kBeginEditSignal, DeclarativeUI::kSignalInt, &mBeginEditSignal);
    RegisterSignal(kEndEditSignal, DeclarativeUI::kSignalInt, &mEndEditSignal);
    // An outside edit takes the same path as a drag, signal included. A value equal to the current
    // one signals nothing, so two selectors wired to each other stop after one exchange.
    RegisterSlot(kUpdateParamSlot, DeclarativeUI::kSignalIntFloat,
                 std::function<void(int, float)>([this](int paramId, float value) {
                     const int index = IndexOf(static_cast<uint32_t>(paramId));
                     if (index >= 0)
                         SetPointValue(index, value);
                 }));
    for (int i = 0; i < kPointCount; ++i)
    {
        // JUCE keeps only a pointer to a child added by reference, so mRangePoints is the owner.
        // Moving the unique_ptr afterwards leaves the handle at the address the component tree
        // knows.
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<int>(0, 0),
                                                      kPointSize);
        point->SetShowOnHoverOnly(true);
        addAndMakeVisible(*point);
        mRangePoints[static_cast<size_t>(i)] = std::move(point);
    }
}

KeyboardRangeSelector::~KeyboardRangeSelector()
{
    // Listeners are cut off first, then the handles go while the selector they were given as owner
    // is still whole.
    mBeginEditSignal.disconnect_all_slots();
    mEndEditSignal.disconnect_all_slots();
    for (int i = kPointCount - 1; i >= 0; --i)
        mRangePoints[static_cast<size_t>(i)].reset();
}

int KeyboardRangeSelector::IndexOf(uint32_t paramId) const
{
    if (paramId == kNoParameter)
        return -1;
    for (int i = 0; i < kPointCount; ++i)
        if (mRangeParamIds[static_cast<size_t>(i)] == paramId)
            return i;
    return -1;
}

float KeyboardRangeSelector::ValueOf(int index)
{
    const uint32_t id = mRangeParamIds[static_cast<size_t>(index)];
    return id == kNoParameter ? 0.0f : GetParameterController(id).GetValue();
}

// Geometry ------------------------------------------------------------------------------------

std::pair<int, float> KeyboardRangeSelector::XToValue(int x, int index) const
{
    const int w = getWidth();
    const int offset = index <= 1 ? 0 : w / kNotes;
    const double span = w - w / static_cast<double>(kNotes);
    // At width 1280 a column is 10 and the span 1270, so x 600 on handle 0 and x 610 on handle 2
    // both give note 60. The 0.5 rounds to the nearest note: 604 stays at 60, 606 becomes 61. A
    // zero width yields note 0 instead of a division by zero. An x outside the component can give
    // a note outside 0..127, which SetPointValue limits.
    const double position = span > 0.0 ? (x - offset) / span : 0.0;
    const int note = static_cast<int>(static_cast<float>(position) * 127.0f + 0.5f);
    return {note, static_cast<float>(note) / 127.0f};
}

float KeyboardRangeSelector::GetPointX(int index)
{
    const uint32_t id = mRangeParamIds[static_cast<size_t>(index)];
    if (id == kNoParameter)
        return 0.0f;
    // The column is kept fractional so that positions do not drift on widths that 128 does not
    // divide. Since the end corners lie one column further right, a range of the single note 60
    // still spans 600 to 610 at width 1280.
    const auto column = static_cast<float>(getWidth()) / static_cast<float>(kNotes);
    const auto x = static_cast<float>(GetParameterController(id).GetValueIndex()) * column;
    return index <= 1 ? x : x + column;
}

// Editing -------------------------------------------------------------------------------------

void KeyboardRangeSelector::SetClampedValue(uint32_t paramId, bool emit, float value, float low, float high)
{
    if (paramId == kNoParameter)
        return;
    const float clamped = Clamp(value, low, high);
    // Exact comparison is enough here, because it only has to stop a write of the very value the
    // parameter already returns; that also suppresses the signal.
    if (clamped == GetParameterController(paramId).GetValue())
        return;
    if (emit)
        mValueChangedWithParamId(static_cast<int>(paramId), clamped);
    SetParamValue(paramId, clamped, true);
}

void KeyboardRangeSelector::SetPointValue(int index, float value)
{
    if (index < 0 || index >= kPointCount)
        return;
    const float v = Clamp(value, 0.0f, 1.0f);
    // All four values are taken before the first write, as the rules below compare the new
    // position with where the corners stood before this edit.
    const float v0 = ValueOf(0);
    const float v1 = ValueOf(1);
    const float v2 = ValueOf(2);
    const float v3 = ValueOf(3);
    const auto id = [this](int i) { return mRangeParamIds[static_cast<size_t>(i)]; };
    // Plain writes: the new value unless it is the current one.
    const auto write = [this, &id](int i, float n) { SetClampedValue(id(i), false, n, n, n); };

    switch (index)
    {
        case 0:
        {
            const float n0 = Clamp(v, 0.0f, v3);
            if (n0 == v0)
                return;
            SetClampedValue(id(0), true, n0, n0, n0);
            // The inner corner moves by the same distance as the outer one. With corners at notes
            // 40, 50, 70, 80, dragging corner 0 to 65 puts corner 1 at 75, which passes corner 2
            // and takes it along: 65, 75, 75, 80. Only the dragged corner signals; followers are
            // written silently.
            const float n1 = Clamp(v1 + (v - v0), 0.0f, v3);
            if (n1 == v1)
                return;
            write(1, n1);
            if (n1 > v2)
                write(2, n1);
            return;
        }
        case 3:
        {
            const float n3 = Clamp(v, v0, v);
            if (n3 == v3)
                return;
            SetClampedValue(id(3), true, n3, n3, n3);
            // Relies on Clamp letting the low bound win. From 40, 50, 70, 80, dragging corner 3 to
            // 45 asks for note 35 here and gets 40, which then pulls corner 1 down to 40. Dragged
            // to 30, the bounds cross (40 and 30) and both right corners stop at 40.
            const float n2 = Clamp(v2 + (v - v3), v0, v);
            if (n2 == v2)
                return;
            write(2, n2);
            if (n2 < v1)
                write(1, n2);
            return;
        }
        case 1:
        {
            // Moving left cannot cross corner 2, so a clamp to the outer corners suffices. Moving
            // right can: from 40, 50, 70, 80, a drag to 75 sets corner 1 to 75 and pushes corner 2
            // there as well.
            if (v <= v1)
            {
                SetClampedValue(id(1), true, v, v0, v3);
                return;
            }
            const float n = Clamp(v, v0, v3);
            if (n == v1)
                return;
            SetClampedValue(id(1), true, n, n, n);
            if (n > v2)
                write(2, n);
            return;
        }
        default:
        {
            // Mirror of case 1: only a move to the left can run into corner 1 and push it.
            if (v >= v2)
            {
                SetClampedValue(id(2), true, v, v0, v3);
                return;
            }
            const float n = Clamp(v, v0, v3);
            if (n == v2)
                return;
            SetClampedValue(id(2), true, n, n, n);
            if (n < v1)
                write(1, n);
            return;
        }
    }
}

// Handles -------------------------------------------------------------------------------------

void KeyboardRangeSelector::PointPressed(DraggablePoint* /*point*/, int index, const juce::Point<int>& centre,
                                         const juce::MouseEvent& /*event*/)
{
    if (index < 0 || index >= kPointCount)
        return;
    mDraggedIndex = index;
    // The begin signal precedes the first write, so a listener can open its edit before the value
    // changes.
    mBeginEditSignal(static_cast<int>(mRangeParamIds[static_cast<size_t>(index)]));
    SetPointValue(index, XToValue(centre.x, index).second);
}

void KeyboardRangeSelector::PointDragged(DraggablePoint* /*point*/, int index, const juce::Point<int>& centre)
{
    if (index != mDraggedIndex)
        return;
    SetPointValue(index, XToValue(centre.x, index).second);
    repaint();
}

void KeyboardRangeSelector::PointReleased(DraggablePoint* /*point*/, int index, const juce::Point<int>& centre)
{
    // Without a press mDraggedIndex is kPointCount, which SetPointValue ignores, so such a release
    // writes nothing. The last value is written before the end signal closes the edit.
    SetPointValue(mDraggedIndex, XToValue(centre.x, index).second);
    if (index >= 0 && index < kPointCount)
        mEndEditSignal(static_cast<int>(mRangeParamIds[static_cast<size_t>(index)]));
    mDraggedIndex = kPointCount;
}

// Layout and painting -------------------------------------------------------------------------

void KeyboardRangeSelector::OnParameterChanged(uint32_t paramId)
{
    const int index = IndexOf(paramId);
    if (index < 0)
        return;
    mRangePoints[static_cast<size_t>(index)]->SetCentreX(static_cast<int>(GetPointX(index)));
    repaint();
}

void KeyboardRangeSelector::UpdateAfterChildrenLoading()
{
    UpdateChildrenBounds();
}

void KeyboardRangeSelector::UpdateChildrenBounds()
{
    for (const uint32_t id : mRangeParamIds)
        OnParameterChanged(id);
    for (int i = 0; i < kPointCount; ++i)
    {
        // Outer corners sit on the bottom edge and inner ones on the top edge, matching the
        // outline in DrawComponent.
        const int y = i == 0 || i == 3 ? getHeight() : 0;
        DraggablePoint& point = *mRangePoints[static_cast<size_t>(i)];
        point.SetCentre(static_cast<int>(GetPointX(i)), y);
        point.SetCentreY(y);
    }
    repaint();
}

void KeyboardRangeSelector::DrawComponent(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    const auto h = static_cast<float>(getHeight());
    juce::Path path;
    // The one pixel inset at top and bottom keeps the stroke inside the component. The path stays
    // open, so the stroke has no base line, while the fill closes it implicitly.
    path.startNewSubPath(GetPointX(0), h - 1.0f);
    path.lineTo(GetPointX(1), 1.0f);
    path.lineTo(GetPointX(2), 1.0f);
    path.lineTo(GetPointX(3), h - 1.0f);
    g.setColour(mForegroundColour);
    g.strokePath(path, juce::PathStrokeType(1.0f));
    g.setColour(mForegroundColour.withAlpha(0.15f));
    g.fillPath(path);
}

KeyboardRangeSelector* KeyboardRangeSelector::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                     DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::vector<uint32_t> ids = parameters.ids;
    // An element that names a single parameter instead of a list still yields one id, which goes
    // to corner 0.
    if (ids.empty())
        ids.push_back(parameters.id);
    return new KeyboardRangeSelector(name, context.mGenerator, ids);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_keyboard_range_selector)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        KeyboardRangeSelector::kTag,
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* {
            return KeyboardRangeSelector::Create(node, name, builder.GetBuildContext());
        });
}
