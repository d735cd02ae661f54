#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** The colours of a "modulation-curve" element. */
struct ModulationCurveAttributes
{
    juce::Colour lineColour{0x00000000u};
    juce::Colour arrowColour{0x00000000u};
    juce::Colour backgroundColour{0x00000000u};
};

/**
    A modulation shape drawn as a quadratic curve over the unit square, from a start level on the
    left edge through a free control point to an end level on the right edge; the three dots are
    dragged to set the four bound parameters (start level, control x and y, end level).
*/
class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "modulation-curve";
    static constexpr int kParameterCount = 4;
    /** Squared distance in value units within which a press picks a dot. */
    static constexpr float kPickDistance = 0.02f;

    ModulationCurve(const std::string& name, const ModulationCurveAttributes& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~ModulationCurve() override = default;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void DrawComponent(juce::Graphics& g) override;
    /** Re-reads the four values, whichever parameter changed. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Selects the dot nearest to (x, y) in value units when near enough and begins its gestures. */
    bool SelectPoint(float x, float y);
    juce::Point<int> ValueToPixel(float x, float y) const;
    juce::Point<float> PixelToValue(int x, int y) const;

    int GetSelectedPoint() const { return mSelectedPoint; }
    float GetStartLevel() const { return mStartLevel; }
    float GetControlX() const { return mControlX; }
    float GetControlY() const { return mControlY; }
    float GetEndLevel() const { return mEndLevel; }

    static ModulationCurveAttributes ReadAttributes(const xml_tools::XmlNode* node,
                                                    const DeclarativeUI::BuildContext& context);
    /** Builds the curve of a "modulation-curve" element. */
    static ModulationCurve* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context);

private:
    std::vector<int> SelectedPositions() const;
    void WriteSelected(float x, float y);
    float Read(int position, float current);

    std::vector<uint32_t> mParamIds;
    juce::Point<float> mPressValue;
    juce::Point<float> mAnchor;
    float mStartLevel = 0.0f;
    float mControlX = 0.0f;
    float mControlY = 0.0f;
    float mEndLevel = 0.0f;
    int mSelectedPoint = -1;
    juce::Colour mColours[3];
    float mSpanX = 1.1f;
    float mSpanY = 1.2f;
    float mLeftValue = -0.055f;
    float mTopValue = 1.1f;
};
} // namespace Brivant::JuceBrivantLib
