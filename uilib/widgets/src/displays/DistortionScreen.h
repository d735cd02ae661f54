#pragma once

#include <cstdint>
#include <string>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** The transfer curve of a saturating distortion for the drive its parameter sets, over four quadrants. */
class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /** The colours of a "distortion-screen" element. */
    struct SDistortionScreenAttribute
    {
        juce::Colour backgroundColour{0x00000000u};
        juce::Colour curveColour{0x00000000u};
    };

    static constexpr const char* kTag = "distortion-screen";
    static constexpr const char* kBackgroundColourAttribute = "background-color";
    static constexpr const char* kCurveColourAttribute = "curve-color";

    DistortionScreen(const std::string& name, const SDistortionScreenAttribute& colours,
                     DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId);
    ~DistortionScreen() override = default;

    void DrawComponent(juce::Graphics& g) override;
    void OnParameterChanged(uint32_t paramId) override;

    /** The drive of a normalised value: the table interpolated, 1 below 0 and 6 from 1. */
    static float DriveOf(float value);
    /** The curve's row at column i of a screen w by h for a drive. */
    static int CurveRow(int i, int w, int h, float drive);

    float GetValue() const { return mValue; }
    const SDistortionScreenAttribute& GetColours() const { return mColours; }

    static SDistortionScreenAttribute GetDistortionScreenAttribute(const xml_tools::XmlNode* node,
                                                                   const DeclarativeUI::BuildContext& context);
    /** Builds the screen of a "distortion-screen" element. */
    static DistortionScreen* Create(const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::BuildContext& context);

private:
    uint32_t mParameterId;
    float mValue = 0.0f;
    SDistortionScreenAttribute mColours;
};
} // namespace Brivant::JuceBrivantLib
