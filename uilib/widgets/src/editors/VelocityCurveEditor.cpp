/*
 * Draws fading vertical markers under an editable curve and converts the curve to and from a list
 * of points. A parameter change stores a position and a full counter and starts the timer; each
 * tick lowers the counters and repaints, and drawing turns the counter into opacity. The curve
 * itself lives in the child pins, whose number stays fixed here: a shorter list hides the pins it
 * does not need, and reading back skips the hidden ones.
 */
#include "editors/VelocityCurveEditor.h"

#include <algorithm>
#include <numeric>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "panelcontrols/XYParameterPin.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/VelocityCurveEditor";
}

VelocityCurveEditor::VelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids, bool seqXAxisConstraint,
                                         bool firstXAxisFixed, bool lastXAxisFixed, int gapSize)
    : BasicCurveEditor(name, seqXAxisConstraint, firstXAxisFixed, lastXAxisFixed, gapSize),
      IViewControlled(generator, ids, this), mParamIds(ids)
{
    // The position of an id in this list is also the index of its hit counter and hit position.
    if (ids.size() != static_cast<size_t>(kMarkerCount))
        throw CException("Velocity curve editor - Wrong number of parameters", kSource, __LINE__);
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    stopTimer();
}

void VelocityCurveEditor::OnParameterChanged(uint32_t paramId)
{
    const float value = GetParameterController(paramId).GetValue();
    // The negated test also turns away NaN. A rejected value leaves a marker that is already
    // fading untouched.
    if (!(value > 0.0f) || value > 1.0f)
        return;
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (found == mParamIds.end())
        return;
    const size_t i = static_cast<size_t>(found - mParamIds.begin());
    // A new hit during the fade starts again at full opacity.
    mHitCounters[i] = kMarkerTicks;
    mHitPositions[i] = value;
    startTimer(kTimerMs);
}

void VelocityCurveEditor::timerCallback()
{
    for (int& counter : mHitCounters)
        if (counter > 0)
            --counter;
    // Counters are not lowered past zero, so a finished marker cannot offset a running one in this
    // sum.
    if (std::accumulate(mHitCounters.begin(), mHitCounters.end(), 0) <= 0)
        stopTimer();
    // Needed on the last tick too, to wipe the marker that has just run out.
    repaint();
}

// Maps 0 to 1 onto the range of pin centres. With a width of 200 and pins of 10, position 0 gives
// 5, 0.5 gives 100 and 1 gives 195.
int VelocityCurveEditor::MarkerX(float position, int pinWidth) const
{
    return static_cast<int>(static_cast<float>(getWidth() - pinWidth) * position + static_cast<float>(pinWidth / 2));
}

// Interpolates between the centres of the two children around x. It needs at least two children,
// in left to right order; DrawComponent checks the count before calling.
float VelocityCurveEditor::CurveYAt(int x, int pinWidth) const
{
    const int n = GetNumChildSmartComponents();
    const float half = static_cast<float>(pinWidth) * 0.5f;
    // The last segment is the default, so the loop tests just the inner children: with four, it
    // tests 1 and 2, and anything further right uses 2 and 3. An x left of the first centre
    // extends the first segment.
    int j = n - 2;
    for (int i = 0; i <= n - 3; ++i)
        if (static_cast<float>(x) < static_cast<float>(GetChildSmartComponent(i + 1)->getX()) + half)
        {
            j = i;
            break;
        }
    const SmartComponent* a = GetChildSmartComponent(j);
    const SmartComponent* b = GetChildSmartComponent(j + 1);
    const juce::Point<float> p(static_cast<float>(a->getX()) + half, static_cast<float>(a->getY()) + half);
    const juce::Point<float> q(static_cast<float>(b->getX()) + half, static_cast<float>(b->getY()) + half);
    // Two children on one column: the marker stands on the higher of them.
    if (q.x == p.x)
        return std::min(p.y, q.y);
    return (q.y - p.y) * ((static_cast<float>(x) - p.x) / (q.x - p.x)) + p.y;
}

void VelocityCurveEditor::DrawComponent(juce::Graphics& g)
{
    BasicCurveEditor::DrawComponent(g);
    if (GetNumChildSmartComponents() < 2)
        return;
    const int pinWidth = GetChildSmartComponent(0)->getWidth();
    for (size_t i = 0; i < mHitCounters.size(); ++i)
    {
        const int counter = mHitCounters[i];
        if (counter <= 0)
            continue;
        g.setColour(juce::Colour(0xffd3d3d3u).withAlpha(static_cast<float>(counter) / static_cast<float>(kMarkerTicks)));
        const int x = MarkerX(mHitPositions[i], pinWidth);
        g.drawVerticalLine(x, CurveYAt(x, pinWidth), static_cast<float>(getHeight()));
    }
}

// The last point always goes to the last pin, and the earlier ones fill the pins from the front.
// Three points on five pins show pins 0, 1 and 4 and hide 2 and 3. With more points than pins, the
// surplus before the last point is dropped.
void VelocityCurveEditor::SetCurvePoints(const CurvePoints& points)
{
    // An empty list leaves the curve as it is.
    if (points.empty())
        return;
    const int m = static_cast<int>(points.size());
    const int n = GetNumChildSmartComponents();
    const auto write = [](XYParameterPin* pin, const std::pair<float, float>& point) {
        // NaN is no position: it reads as 0 (std::clamp would pass it through).
        pin->SetValues(CheckedNumbers::LimitFloat(point.first, 0.0f, 1.0f, 0.0f),
                       CheckedNumbers::LimitFloat(point.second, 0.0f, 1.0f, 0.0f));
    };
    const auto pinAt = [this](int k) { return dynamic_cast<XYParameterPin*>(GetChildSmartComponent(k)); };
    for (int k = 0; k <= m - 2 && k < n; ++k)
    {
        XYParameterPin* pin = pinAt(k);
        if (pin == nullptr)
            break;
        pin->setVisible(true);
        write(pin, points[static_cast<size_t>(k)]);
    }
    // Hidden pins still count as children in CurveYAt, so they are parked on the last point, where
    // they add no bend to the curve.
    for (int k = m - 1; k <= n - 2; ++k)
    {
        XYParameterPin* pin = pinAt(k);
        if (pin == nullptr)
            break;
        pin->setVisible(false);
        write(pin, points.back());
    }
    if (n == 0)
        return;
    if (XYParameterPin* last = pinAt(n - 1))
    {
        last->setVisible(true);
        write(last, points.back());
        // Runs once, after the pins have their new positions, not between writes.
        UpdatePointConstraints();
    }
}

VelocityCurveEditor::CurvePoints VelocityCurveEditor::GetCurvePoints() const
{
    CurvePoints points;
    for (int i = 0; i < GetNumChildSmartComponents(); ++i)
    {
        const auto* pin = dynamic_cast<const XYParameterPin*>(GetChildSmartComponent(i));
        if (pin == nullptr)
            break;
        // Skipping hidden pins drops the parked copies of the last point that SetCurvePoints
        // leaves behind.
        if (pin->isVisible())
            points.emplace_back(pin->GetX(), pin->GetY());
    }
    return points;
}

VelocityCurveEditor* VelocityCurveEditor::Create(const xml_tools::XmlNode* node, const std::string& name,
                                                 DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SCurveAttributes attributes = ReadCurveAttributes(node);
    // A description with a single id leaves the list empty; the constructor then checks the count
    // either way.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    return new VelocityCurveEditor(name, context.mGenerator, ids, attributes.seqXAxisConstraint,
                                   attributes.firstXAxisFixed, attributes.lastXAxisFixed, attributes.gapSize);
}

BRIVANT_UI_REGISTRATION(widgets_velocity_curve_editor)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        VelocityCurveEditor::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                      DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return VelocityCurveEditor::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
