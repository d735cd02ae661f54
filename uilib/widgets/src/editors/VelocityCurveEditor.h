#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "editors/BasicCurveEditor.h"

namespace Brivant::JuceBrivantLib
{
/**
    A velocity response curve: a curve editor whose pins map the incoming velocity (x) to its
    response (y). Its 128 parameters report played velocities, each shown as a fading marker
    standing on the curve. The whole curve is read and set as a list of points.
*/
class VelocityCurveEditor : public BasicCurveEditor, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using CurvePoints = std::vector<std::pair<float, float>>;

    static constexpr const char* kTag = "velocitycurveeditor";
    static constexpr int kMarkerCount = 128;
    /** Ticks a marker stays, fading, after a hit. */
    static constexpr int kMarkerTicks = 20;
    static constexpr int kTimerMs = 60;

    VelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, bool seqXAxisConstraint, bool firstXAxisFixed,
                        bool lastXAxisFixed, int gapSize);
    ~VelocityCurveEditor() override;

    void DrawComponent(juce::Graphics& g) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    /** Starts the marker of a reported velocity. */
    void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    /** Shows the first m - 1 pins and the last pin on the m points, parking the others on the last point. */
    void SetCurvePoints(const CurvePoints& points);
    /** The values of the visible pins, in child order. */
    CurvePoints GetCurvePoints() const;

    int GetHitCounter(int marker) const { return mHitCounters[static_cast<size_t>(marker)]; }
    float GetHitPosition(int marker) const { return mHitPositions[static_cast<size_t>(marker)]; }
    /** The pixel column of a marker at a velocity; pinWidth is the first child's width. */
    int MarkerX(float position, int pinWidth) const;
    /** The row where the curve crosses column x, from the segment of the children around it. */
    float CurveYAt(int x, int pinWidth) const;

    /** Builds the editor of a "velocitycurveeditor" element. */
    static VelocityCurveEditor* Create(const xml_tools::XmlNode* node, const std::string& name,
                                       DeclarativeUI::BuildContext& context);

private:
    std::vector<uint32_t> mParamIds;
    std::array<int, kMarkerCount> mHitCounters{};
    std::array<float, kMarkerCount> mHitPositions{};
};
} // namespace Brivant::JuceBrivantLib
