#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    One period of the sum of 24 sine partials, their amplitudes and phases taken from 48 bound
    parameters, drawn as a filled curve around a centre line; "Animate" replays it growing from flat.
*/
class AdditiveWaveformDisplay : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::IViewControlled,
                                public juce::Timer
{
public:
    static constexpr const char* kTag = "AdditiveWaveformDisplay";
    static constexpr int kPartialCount = 24;
    static constexpr juce::uint32 kCentreLineColour = 0xff9633ffu;

    AdditiveWaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                            const std::vector<uint32_t>& paramIds);
    ~AdditiveWaveformDisplay() override;

    void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;

    /** Starts the growing animation unless one runs. */
    void Animate();
    /** The summed partials for each of the current width's columns. */
    std::vector<float> ComputeSamples() const;
    /** The pixel row of each column of the curve at the current size and scale. */
    std::vector<int> ComputeColumnYs() const;
    /** The curve's path for the current size and scale. */
    juce::Path BuildCurvePath() const;
    /** The line thickness at the current height. */
    float GetLineThickness() const;

    float GetAmplitude(int k) const { return mAmplitudes[static_cast<size_t>(k)]; }
    float GetPhase(int k) const { return mPhases[static_cast<size_t>(k)]; }
    float GetAnimationScale() const { return mAnimationScale; }
    int GetAnimationStep() const { return mAnimationStep; }

    static AdditiveWaveformDisplay* Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& context);

private:
    std::vector<uint32_t> mParamIds;
    std::array<float, kPartialCount> mAmplitudes{};
    std::array<float, kPartialCount> mPhases{};
    int mReferenceHeight = 0;
    int mAnimationStep = 0;
    float mAnimationScale = 1.0f;
};
} // namespace Brivant::JuceBrivantLib
