#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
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
    One cycle of a basic wave shape (sine, triangle, rising ramp, falling ramp, square) drawn across
    the width as a glowing line over a translucent fill, with the shape chosen by the parameter
    named "WaveForm" and the cycle shifted by the one named "Phase".
*/
class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "waveformdisplay";
    static constexpr const char* kShapeParameter = "WaveForm";
    static constexpr const char* kPhaseParameter = "Phase";

    enum Shape
    {
        kSine = 0,
        kTriangle,
        kSawUp,
        kSawDown,
        kSquare
    };

    WaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    ~WaveformDisplay() override = default;

    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void OnParameterChanged(uint32_t paramId) override;

    /** Appends count samples of a shape to samples; nothing for count <= 0. */
    void GenerateSine(std::vector<float>& samples, int count) const;
    void GenerateTriangle(std::vector<float>& samples, int count) const;
    void GenerateSawUp(std::vector<float>& samples, int count) const;
    void GenerateSawDown(std::vector<float>& samples, int count) const;
    void GenerateSquare(std::vector<float>& samples, int count) const;
    /** The samples of the current shape; empty for an unknown shape. */
    std::vector<float> GenerateShape(int count) const;

    static int ValueToY(int height, float value, float scale);
    juce::Colour GetWaveColour() const { return mWaveColour; }
    juce::Colour GetAxisColour() const { return mAxisColour; }
    int GetShape() const { return mShape; }
    float GetPhase() const { return mPhase; }
    bool IsCentered() const { return mCentered; }
    int GetReferenceHeight() const { return mReferenceHeight; }
    /** The line and glow widths at the current height. */
    std::pair<float, float> GetLineWidths() const;
    /** The pixel row of each column's sample; empty when there is no sample. */
    std::vector<int> ComputeColumnYs() const;
    /** The wave's path for the current size, from (-100, H); empty when there is no sample. */
    juce::Path BuildWavePath() const;

    /** Builds the display of a "waveformdisplay" element. */
    static WaveformDisplay* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context);

    juce::Colour mAxisColour{0xff000000u};
    juce::Colour mWaveColour{0xff7f0000u};
    bool mCentered = true;

private:
    float Phase(int i, int count, float offset) const;

    std::map<int, std::string> mParamNames;
    float mPhase = 0.0f;
    int mShape = kSine;
    int mReferenceHeight = 0;
};
} // namespace Brivant::JuceBrivantLib
