/*
 * Draws a curve through the centres of its visible children and keeps those pins within their
 * horizontal limits. Loading registers the editor as listener on its children; from then on a
 * moved child first has its neighbours' limits updated, then the line and fill paths are rebuilt
 * and repainted. Painting only strokes and fills the two stored paths, so anything that changes a
 * pin's place or visibility has to reach RebuildPaths before it shows. The limits are also renewed
 * on a mouse press and after a resize, because they are kept in pixels.
 */
#include "editors/BasicCurveEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "panelcontrols/XYParameterPin.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

namespace
{
// Integer halves: a child at x 10 with width 15 has its centre at 17, not 17.5.
juce::Point<int> CentreOf(const SmartComponent& child)
{
    return {child.getX() + child.getWidth() / 2, child.getY() + child.getHeight() / 2};
}
} // namespace

BasicCurveEditor::BasicCurveEditor(const std::string& name, bool seqXAxisConstraint, bool firstXAxisFixed,
                                   bool lastXAxisFixed, int gapSize)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mSeqXAxisConstraint(seqXAxisConstraint),
      mFirstXAxisFixed(firstXAxisFixed), mLastXAxisFixed(lastXAxisFixed), mGapSize(gapSize)
{
}

BasicCurveEditor::~BasicCurveEditor()
{
    // The children outlive this part of the object: they must not call it back while they go.
    for (int i = 0; i < GetNumChildSmartComponents(); ++i)
        GetChildSmartComponent(i)->RemoveListener(this);
}

// Ratio of the current height to the height stored at loading, for sizes that must grow with the
// editor: loaded at 200 and now 300 high gives 1.5. Until a height is stored the ratio is 1, which
// also avoids a division by zero.
float BasicCurveEditor::Scale() const
{
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& /*event*/)
{
    mModified = true;
    UpdatePointConstraints();
}

void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNumChildSmartComponents(); ++i)
        GetChildSmartComponent(i)->AddListener(this);
    // The height at this moment becomes the 1.0 of Scale, so gaps and line widths are meant for
    // the size the editor has when its children are loaded.
    mReferenceHeight = getHeight();
    UpdatePointConstraints();
    // The pins may already stand where their parameters put them: draw the line through them now.
    RebuildPaths();
}

void BasicCurveEditor::UpdateChildrenBounds()
{
    // The children must have their new bounds first, since the limits below are derived from their
    // positions and widths.
    SmartComponent::UpdateChildrenBounds();
    UpdatePointConstraints();
}

// Gives the pin equal lower and upper limits, which leaves it a single x. Children that are not an
// XYParameterPin are left alone.
void BasicCurveEditor::FixPinX(SmartComponent* component, int x)
{
    auto* pin = dynamic_cast<XYParameterPin*>(component);
    if (pin == nullptr)
        return;
    // Subtracting the pin's width keeps its right edge inside. The last pin is asked for x =
    // getWidth(): in an editor 400 wide, a pin 20 wide is held at 380.
    const int limit = std::min(std::max(x, 0), getWidth() - pin->getWidth());
    pin->SetMinX(limit);
    pin->SetMaxX(limit);
}

void BasicCurveEditor::UpdatePointConstraints()
{
    const int n = GetNumChildSmartComponents();
    if (mSeqXAxisConstraint)
        for (int i = 0; i < n; ++i)
            if (SmartComponent* child = GetChildSmartComponent(i); child->isVisible())
                UpdateNeighbourLimits(child);
    if (n == 0)
        return;
    // The edge pins come after the neighbour pass, so their fixed limits are the ones that stand.
    // They are the first and last child by index, visible or not.
    if (mFirstXAxisFixed)
        FixPinX(GetChildSmartComponent(0), 0);
    if (mLastXAxisFixed)
        FixPinX(GetChildSmartComponent(n - 1), getWidth());
}

// Walks outwards from the moved child in both directions until it meets a visible pin, and keeps
// that pin at least one pixel away. A child at x 100 gives the next visible pin a minimum of 101
// and the previous one a maximum of 99. Order means the order of the child records, not the
// current x positions.
void BasicCurveEditor::UpdateNeighbourLimits(SmartComponent* moved)
{
    const auto& records = GetChildRecords();
    const int n = static_cast<int>(records.size());
    // The child is looked up by name and the first match wins, so pin names have to be unique
    // within one editor.
    const std::string name = moved->getName().toStdString();
    int j = -1;
    for (int i = 0; i < n && j < 0; ++i)
        if (records[static_cast<size_t>(i)].name == name)
            j = i;
    if (j < 0)
        return;
    // Fixed edge pins are left out of the walk, or their single allowed x would be loosened. With
    // five pins and both ends fixed, only indices 1 to 3 can be limited.
    const int last = mLastXAxisFixed ? n - 2 : n - 1;
    const int first = mFirstXAxisFixed ? 1 : 0;
    auto* movedPin = dynamic_cast<XYParameterPin*>(moved);
    // Returns true once the first visible pin got its limit.
    const auto visit = [&](int c, bool forward) {
        auto* pin = dynamic_cast<XYParameterPin*>(records[static_cast<size_t>(c)].component.get());
        if (pin == nullptr)
            return false;
        if (!pin->isVisible())
        {
            // A hidden pin takes over the moved pin's values, so it sits on that pin when it is
            // shown again; the walk then goes on to the next one.
            if (movedPin != nullptr)
                pin->SetValues(movedPin->GetX(), movedPin->GetY());
            return false;
        }
        if (forward)
            pin->SetMinX(moved->getX() + 1);
        else
            pin->SetMaxX(moved->getX() - 1);
        return true;
    };
    if (j < last)
        for (int c = j + 1; c <= last; ++c)
            if (visit(c, true))
                break;
    if (j > first)
        for (int c = j - 1; c >= first; --c)
            if (visit(c, false))
                break;
}

// Both modes return early when there is nothing to draw, before either path is cleared, so the
// earlier paths stay in place. Past those returns there is at least one centre, which the front()
// and back() calls of the fill rely on.
void BasicCurveEditor::RebuildPaths()
{
    std::vector<juce::Point<int>> centres;
    for (int i = 0; i < GetNumChildSmartComponents(); ++i)
        if (const SmartComponent* child = GetChildSmartComponent(i); child->isVisible())
            centres.push_back(CentreOf(*child));
    if (mGapSize <= 0)
    {
        if (centres.empty())
            return;
        mCurvePath.clear();
        mCurvePath.startNewSubPath(centres.front().toFloat());
        for (size_t i = 1; i < centres.size(); ++i)
            mCurvePath.lineTo(centres[i].toFloat());
    }
    else
    {
        if (centres.size() < 2)
            return;
        // The gap is scaled and then cut to whole pixels: a gap of 5 at scale 1.5 becomes 7.
        const float gap = static_cast<float>(static_cast<int>(static_cast<float>(mGapSize) * Scale()));
        std::vector<std::pair<juce::Point<float>, juce::Point<float>>> pieces;
        for (size_t i = 0; i + 1 < centres.size(); ++i)
        {
            const juce::Point<float> p = centres[i].toFloat();
            const juce::Point<float> q = centres[i + 1].toFloat();
            const float d = p.getDistanceFrom(q);
            // Two pins on the same spot have no direction between them, and dividing by their
            // distance would fail; the pair simply gets no piece.
            if (d == 0.0f)
                continue;
            // Shortens the segment by the gap at both ends. From (0, 0) to (30, 40) the distance
            // is 50, so a gap of 10 gives a step of (6, 8) and a piece from (6, 8) to (24, 32).
            const juce::Point<float> step = (q - p) * (gap / d);
            const juce::Point<float> a = p + step;
            const juce::Point<float> b = q - step;
            pieces.emplace_back(juce::Point<float>(std::trunc(a.x), std::trunc(a.y)),
                                juce::Point<float>(std::trunc(b.x), std::trunc(b.y)));
        }
        if (pieces.empty())
            return;
        mCurvePath.clear();
        for (const auto& [a, b] : pieces)
        {
            mCurvePath.startNewSubPath(a);
            mCurvePath.lineTo(b);
        }
    }
    // The fill ignores the gaps: it runs from the bottom left corner up to the first pin's height,
    // through every centre, level to the right edge and back down.
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    mFillPath.clear();
    mFillPath.startNewSubPath(0.0f, h);
    mFillPath.lineTo(0.0f, static_cast<float>(centres.front().y));
    for (const juce::Point<int>& centre : centres)
        mFillPath.lineTo(centre.toFloat());
    mFillPath.lineTo(w, static_cast<float>(centres.back().y));
    mFillPath.lineTo(w, h);
    mFillPath.closeSubPath();
    repaint();
}

void BasicCurveEditor::onSmartComponentMoved(SmartComponent* component)
{
    // Hidden children set no limits on others, but their move still marks the curve as modified
    // and rebuilds it.
    if (mSeqXAxisConstraint && component->isVisible())
        UpdateNeighbourLimits(component);
    mModified = true;
    RebuildPaths();
}

void BasicCurveEditor::DrawComponent(juce::Graphics& g)
{
    const float s = Scale();
    const juce::Path line(mCurvePath);
    BLookAndFeel::getInstance()->DrawGlowingPath(g, line, mForegroundColour, 3.0f * s, 30.0f * s);
    const float h = static_cast<float>(getHeight());
    // The gradient runs from fully transparent at the bottom edge to half the foreground's alpha
    // at the top.
    g.setGradientFill(juce::ColourGradient(mForegroundColour.withMultipliedAlpha(0.0f), 0.0f, h,
                                           mForegroundColour.withMultipliedAlpha(0.5f), 0.0f, 0.0f, false));
    g.fillPath(mFillPath);
}

BasicCurveEditor::SCurveAttributes BasicCurveEditor::ReadCurveAttributes(const xml_tools::XmlNode* node)
{
    const auto integer = [node](const char* name) {
        const xml_tools::XmlAttribute* attribute = node->first_attribute(name);
        // A missing attribute reads as 0, which means false for the three flags and an unbroken
        // line for the gap.
        return attribute != nullptr ? CheckedNumbers::ReadInt(attribute->value(), INT_MIN, INT_MAX) : 0;
    };
    SCurveAttributes attributes;
    attributes.seqXAxisConstraint = integer(kSeqXAxisConstraintAttribute) == 1;
    attributes.firstXAxisFixed = integer(kFirstXAxisFixedAttribute) == 1;
    attributes.lastXAxisFixed = integer(kLastXAxisFixedAttribute) == 1;
    attributes.gapSize = integer(kGapSizeAttribute);
    return attributes;
}

BasicCurveEditor* BasicCurveEditor::Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& /*context*/)
{
    const SCurveAttributes attributes = ReadCurveAttributes(node);
    return new BasicCurveEditor(name, attributes.seqXAxisConstraint, attributes.firstXAxisFixed,
                                attributes.lastXAxisFixed, attributes.gapSize);
}

BRIVANT_UI_REGISTRATION(widgets_basic_curve_editor)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        BasicCurveEditor::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return BasicCurveEditor::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
