/*
 * Shows an envelope as five points computed from cached parameter values and lets the mouse edit
 * them. Parameter values flow through Value into mTimes and mLevels, and ComputeGeometry turns
 * those into the points that both picking and drawing use. A press picks a point and opens its
 * edit gestures, a drag writes new values to the parameters and reads them back, and the release
 * closes the gestures. Mouse positions are converted to value units first, so picking and dragging
 * work in the same space as the points.
 */
#include "editors/EnvelopeEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;

namespace
{
constexpr const char* kSource = "src/widgets/EnvelopeEditor";
// Positions in the bound id list. Levels sit at the even positions 0 to 8 and times at the odd
// positions 1 to 7; the alternative last time and the selector follow at 9 and 10.
constexpr int kLastTimePosition = 7;
constexpr int kAlternativeTimePosition = 9;
constexpr int kSelectorPosition = 10;
} // namespace

EnvelopeEditor::EnvelopeEditor(const std::string& name, const SEnvelopeEditorAttribute& attributes,
                               DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParameterIds(ids), mAttributes(attributes),
      mPrecision(attributes.mousePrecision)
{
    // The fixed positions up to 10 index the list without a further check, so a shorter list has
    // to be refused here. Single entries may still be kNoParameter, which Value handles.
    if (static_cast<int>(ids.size()) < kParameterCount)
        throw CException("Envelope editor - Wrong number of parameters", kSource, __LINE__);
    // Both numbers are divisors in mouseDrag.
    if (attributes.mousePrecision == 0 || attributes.mousePrecisionFineTune == 0)
        throw CException("Envelope editor - mouse precision must not be 0", kSource, __LINE__);
    mClickOnMouseDown = true;
    mTimes[0] = Value(1, 0.0f);
    mTimes[1] = Value(3, 0.0f);
    mTimes[2] = Value(5, 0.0f);
    for (int k = 0; k < 5; ++k)
        mLevels[k] = Value(2 * k, 0.0f);
    mLastTimeSelector = static_cast<int>(Value(kSelectorPosition, 0.0f));
    mTimes[3] = Value(kLastTimePosition, 0.0f);
    ComputeGeometry();
    // Reads the values again through UpdatePoint, which also replaces the last time with the
    // alternative one when the selector is not 0.
    OnParameterChanged(0);
}

float EnvelopeEditor::Value(int position, float current)
{
    const uint32_t id = mParameterIds[static_cast<size_t>(position)];
    // An unbound position keeps the value the caller passes in, which is the cached one during
    // updates and 0 at construction.
    if (id == kNoParameter)
        return current;
    return GetParameterController(id).GetValue();
}

void EnvelopeEditor::ComputeGeometry()
{
    // Times are segment lengths, so the x positions are running sums. Times 0.5, 0.25, 1 and 0.5
    // give x = 0, 0.5, 0.75 and 1.75, a plateau end at 1.95 and a last point at 2.45. With four
    // times of 1 the last point is at 4.2, still inside the view, which ends at 4.24.
    const float x2 = mTimes[0];
    const float x3 = x2 + mTimes[1];
    const float x4 = x3 + mTimes[2];
    mPlateauEnd = x4 + kPlateauWidth;
    const float xs[5] = {0.0f, x2, x3, x4, mPlateauEnd + mTimes[3]};
    for (size_t k = 0; k < 5; ++k)
        mPoints[k] = {xs[k], mLevels[k]};
}

void EnvelopeEditor::UpdatePoint(int k)
{
    if (k < 1 || k > 5)
        return;
    if (k == 5)
    {
        // The selector must be read before the time, since it decides which of the two positions
        // supplies the last time.
        mLastTimeSelector = static_cast<int>(Value(kSelectorPosition, static_cast<float>(mLastTimeSelector)));
        mTimes[3] = Value(mLastTimeSelector != 0 ? kAlternativeTimePosition : kLastTimePosition, mTimes[3]);
    }
    else if (k > 1)
        mTimes[k - 2] = Value(2 * k - 3, mTimes[k - 2]);
    mLevels[k - 1] = Value(2 * k - 2, mLevels[k - 1]);
    // A changed time shifts the later points too, so the whole geometry is rebuilt rather than the
    // one point.
    ComputeGeometry();
}

void EnvelopeEditor::OnParameterChanged(uint32_t /*paramId*/)
{
    for (int k = 1; k <= 5; ++k)
        UpdatePoint(k);
    repaint();
}

std::pair<int, int> EnvelopeEditor::PointPositions(int k)
{
    if (k == 1)
        return {-1, 0};
    return {2 * k - 3, 2 * k - 2};
}

void EnvelopeEditor::ForPointParameters(int k, bool begin)
{
    // Begin and end must come in pairs for the same point: PickPoint opens the gestures and
    // mouseUp closes them. Point 1 has a level but no time, hence the skipped position.
    const auto [time, level] = PointPositions(k);
    for (int position : {time, level})
    {
        if (position < 0)
            continue;
        DeclarativeUI::IParameterController& controller = GetParameterController(mParameterIds[static_cast<size_t>(position)]);
        if (begin)
            controller.BeginEdit();
        else
            controller.EndEdit();
    }
}

bool EnvelopeEditor::PickPoint(float x, float y)
{
    int nearest = 1;
    float smallest = 0.0f;
    for (int k = 1; k <= 5; ++k)
    {
        const juce::Point<float> p = GetPoint(k);
        // Squared distance in value units, so no root is needed. The limit of 0.01 means a radius
        // of 0.1, which is 10 pixels each way in an editor of 429 x 106 pixels and stretches with
        // the editor's size.
        const float d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        // The strict comparison lets the lower point win when two coincide, for example when a
        // segment time is 0 and both levels are equal.
        if (k == 1 || smallest > d)
        {
            smallest = d;
            nearest = k;
        }
    }
    if (smallest > kPickDistance)
    {
        mSelectedPoint = -1;
        return false;
    }
    mSelectedPoint = nearest;
    ForPointParameters(nearest, true);
    // The values at the press are the base for the whole drag. Point 1 gets a placeholder time,
    // which SetPointValues later drops.
    mStartTime = nearest == 1 ? 0.0f : mTimes[nearest - 2];
    mStartLevel = mLevels[nearest - 1];
    return true;
}

void EnvelopeEditor::SetPointValues(int k, float time, float level)
{
    const auto [timePosition, levelPosition] = PointPositions(k);
    if (timePosition >= 0)
        SetParamValue(mParameterIds[static_cast<size_t>(timePosition)], time, false);
    SetParamValue(mParameterIds[static_cast<size_t>(levelPosition)], level, false);
}

int EnvelopeEditor::ToPixelX(float x) const
{
    // Adding 0.5 before the cast rounds to the nearest pixel. The left end of the view, -0.05,
    // lands in column 0 and the right end, 4.24, in column width - 1.
    return static_cast<int>(static_cast<float>(getWidth() - 1) * (x - kXMin) / kXSpan + 0.5f);
}

int EnvelopeEditor::ToPixelY(float y) const
{
    // Levels grow upwards and rows downwards, so the value is mirrored within the view range
    // first. At a height of 107, level 1.03 is row 0, level 1 is row 3 and level -0.03 is row 106.
    return static_cast<int>(static_cast<float>(getHeight() - 1) * ((kYMax + kYMin - y) - kYMin) / kYSpan + 0.5f);
}

juce::Point<float> EnvelopeEditor::ToValue(juce::Point<int> position) const
{
    // At least 1, so an editor without a size does not divide by zero.
    const float width = static_cast<float>(std::max(getWidth(), 1));
    const float height = static_cast<float>(std::max(getHeight(), 1));
    const float x = static_cast<float>(position.x) / width * kXSpan + kXMin;
    const float y = (kYMin + kYMax) - (static_cast<float>(position.y) / height * kYSpan + kYMin);
    return {x, y};
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Point<float> value = ToValue(event.getPosition());
    if (PickPoint(value.x, value.y))
    {
        // The precision is chosen at the press and kept until the next one, so changing the Ctrl
        // key during a drag has no effect.
        const bool fine = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
        mPrecision = fine ? mAttributes.mousePrecisionFineTune : mAttributes.mousePrecision;
        mPressValue = value;
        repaint();
    }
    SmartComponent::mouseDown(event);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedPoint != -1)
    {
        const juce::Point<float> value = ToValue(event.getPosition());
        const float precision = static_cast<float>(mPrecision);
        // The change is measured from the press and subtracted after the division, so a negative
        // precision makes the point follow the mouse. Moving right by 0.3 adds 0.3 at precision -1
        // and 0.06 at -5; a positive precision would reverse the direction.
        const float time = std::clamp(mStartTime - (value.x - mPressValue.x) / precision, 0.0f, 1.0f);
        float level = std::clamp(mStartLevel - (value.y - mPressValue.y) / precision, 0.0f, 1.0f);
        // A locked last point can still change its time; its level is written back as it was at
        // the press.
        if (mSelectedPoint == 5 && mAttributes.y5Locked)
            level = mStartLevel;
        SetPointValues(mSelectedPoint, time, level);
        // Reads the point back from its parameters, so the drawing shows what they hold and not
        // the values asked for.
        UpdatePoint(mSelectedPoint);
        repaint();
    }
    SmartComponent::mouseDrag(event);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mPressValue = {0.0f, 0.0f};
    if (mSelectedPoint != -1)
    {
        ForPointParameters(mSelectedPoint, false);
        mSelectedPoint = -1;
    }
    SmartComponent::mouseUp(event);
}

void EnvelopeEditor::UpdateChildrenBounds()
{
    // The diameter is 5 percent of the height, cut to whole pixels: a height of 190 gives 9.
    mPointDiameter = static_cast<int>(0.05f * static_cast<float>(getHeight()));
    OnParameterChanged(0);
}

void EnvelopeEditor::DrawComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const auto pixel = [this](int k) {
        const juce::Point<float> p = GetPoint(k);
        return juce::Point<float>(static_cast<float>(ToPixelX(p.x)), static_cast<float>(ToPixelY(p.y)));
    };
    juce::Path line;
    juce::Path fill;
    // The fill starts at the bottom left corner and runs along the left edge up to the first
    // level, because point 1 lies slightly inside the view and the area beside it would otherwise
    // stay empty.
    fill.startNewSubPath(0.0f, h);
    const juce::Point<float> first = pixel(1);
    line.startNewSubPath(first);
    fill.lineTo(0.0f, first.y);
    fill.lineTo(first);
    for (int k = 2; k <= 4; ++k)
    {
        line.lineTo(pixel(k));
        fill.lineTo(pixel(k));
    }
    const juce::Point<float> p4 = pixel(4);
    const juce::Point<float> p5 = pixel(5);
    // The control point lies 30 percent across and 92 percent of the way to the last level, so the
    // curve moves steeply at first and then flattens. From (100, 20) to (200, 120) it is (130,
    // 112). The sign lets the same formula serve a last point above or below the fourth.
    const float controlX = p4.x + 0.3f * std::abs(p5.x - p4.x);
    const float towards = p5.y >= p4.y ? 1.0f : -1.0f;
    const float controlY = p4.y + towards * 0.92f * std::abs(p5.y - p4.y);
    line.quadraticTo(controlX, controlY, p5.x, p5.y);
    fill.quadraticTo(controlX, controlY, p5.x, p5.y);
    fill.lineTo(w, p5.y);
    BLookAndFeel::getInstance()->DrawGlowingPath(g, line, mAttributes.lineColour, 0.007f * h, 0.03f * h);
    fill.lineTo(w, h);
    fill.closeSubPath();
    g.setGradientFill(juce::ColourGradient(mAttributes.lineColour.withAlpha(0.13f), 0.0f, 0.0f,
                                           mAttributes.lineColour.withAlpha(0.0f), 0.0f, h, false));
    g.fillPath(fill);
    const int d = mPointDiameter;
    for (int k = 1; k <= 5; ++k)
    {
        const juce::Point<float> p = pixel(k);
        const int left = static_cast<int>(p.x) - d / 2;
        const int top = static_cast<int>(p.y) - d / 2;
        g.setColour(mAttributes.lineColour);
        g.drawEllipse(static_cast<float>(left), static_cast<float>(top), static_cast<float>(d), static_cast<float>(d),
                      0.005f * h);
        g.setColour(mAttributes.lineColour.withAlpha(0.5f));
        g.fillEllipse(static_cast<float>(left + 1), static_cast<float>(top + 1), static_cast<float>(d - 2),
                      static_cast<float>(d - 2));
    }
}

EnvelopeEditor::SEnvelopeEditorAttribute EnvelopeEditor::GetEnvelopeEditorAttribute(
    const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    // Attributes that are found neither on the node nor in its style leave the defaults of the
    // struct in place.
    SEnvelopeEditorAttribute attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto attribute = [node, style](const char* name) {
        return DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style);
    };
    const std::string nodeName = DeclarativeUI::UIBuilderUtils::NodeName(node);
    if (const xml_tools::XmlAttribute* locked = attribute(kY5LockedAttribute))
        attributes.y5Locked = xml_tools::ParseBoolAttribute(locked->value(), nodeName, kY5LockedAttribute);
    if (const xml_tools::XmlAttribute* colour = attribute(kLineColourAttribute))
        attributes.lineColour = BColour::GetColourFromAttribute(colour, context);
    // The full int range is accepted here, negative values included; the constructor is what
    // rejects 0.
    if (const xml_tools::XmlAttribute* precision = attribute(kMousePrecisionAttribute))
        attributes.mousePrecision = CheckedNumbers::ReadInt(precision->value(), INT_MIN, INT_MAX);
    if (const xml_tools::XmlAttribute* fine = attribute(kMousePrecisionFineTuneAttribute))
        attributes.mousePrecisionFineTune = CheckedNumbers::ReadInt(fine->value(), INT_MIN, INT_MAX);
    return attributes;
}

EnvelopeEditor* EnvelopeEditor::Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SEnvelopeEditorAttribute attributes = GetEnvelopeEditorAttribute(node, context);
    // A single id is wrapped in a list so that the constructor can report the wrong count with its
    // own exception.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    auto editor = std::make_unique<EnvelopeEditor>(name, attributes, context.mGenerator, ids);
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(editor.get(), editor.get());
    // The smart pointer frees the editor if a step above throws; from here on the caller holds the
    // raw pointer.
    return editor.release();
}

BRIVANT_UI_REGISTRATION(widgets_envelope_editor)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        EnvelopeEditor::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return EnvelopeEditor::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
