#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    A five-point envelope over eleven parameters (five levels, four segment times, an alternative
    last time and its selector). Dragging a point changes the time of the segment ending at it
    horizontally and its level vertically, finer with the right button or Ctrl.
*/
class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /** The attributes of an "envelopeeditor" element. */
    struct SEnvelopeEditorAttribute
    {
        int mousePrecision = -1;
        int mousePrecisionFineTune = -5;
        bool y5Locked = false;
        juce::Colour lineColour{0x00000000u};
    };

    // Description vocabulary.
    static constexpr const char* kTag = "envelopeeditor";
    static constexpr const char* kY5LockedAttribute = "y5-locked";
    static constexpr const char* kLineColourAttribute = "line-color";
    static constexpr const char* kMousePrecisionAttribute = "mouse-precision";
    static constexpr const char* kMousePrecisionFineTuneAttribute = "mouse-precision-finetune";
    /** Bound parameters, in this order. */
    static constexpr int kParameterCount = 11;

    // The fixed view range, in value units.
    static constexpr float kXMin = -0.05f;
    static constexpr float kXSpan = 4.29f;
    static constexpr float kYMin = -0.03f;
    static constexpr float kYMax = 1.03f;
    static constexpr float kYSpan = 1.06f;
    static constexpr float kPlateauWidth = 0.2f;
    /** Squared distance within which a press picks a point. */
    static constexpr float kPickDistance = 0.01f;

    EnvelopeEditor(const std::string& name, const SEnvelopeEditorAttribute& attributes,
                   DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~EnvelopeEditor() override = default;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    /** Refreshes all five points, whichever parameter changed. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Re-reads point k (1 to 5) from its parameters. */
    void UpdatePoint(int k);
    /** Selects the point nearest to (x, y) in value units, when near enough, and starts its gestures. */
    bool PickPoint(float x, float y);
    /** Writes the time and level of point k to its parameters without notification. */
    void SetPointValues(int k, float time, float level);

    /** Point k (1 to 5) in value units. */
    juce::Point<float> GetPoint(int k) const { return mPoints[static_cast<size_t>(k - 1)]; }
    int GetSelectedPoint() const { return mSelectedPoint; }
    int GetPrecision() const { return mPrecision; }
    int GetPointDiameter() const { return mPointDiameter; }
    const SEnvelopeEditorAttribute& GetAttributes() const { return mAttributes; }

    /** Pixel column of a time value. */
    int ToPixelX(float x) const;
    /** Pixel row of a level value. */
    int ToPixelY(float y) const;
    /** Value-space position of a mouse position. */
    juce::Point<float> ToValue(juce::Point<int> position) const;

    static SEnvelopeEditorAttribute GetEnvelopeEditorAttribute(const xml_tools::XmlNode* node,
                                                               const DeclarativeUI::BuildContext& context);
    /** Builds the editor of an "envelopeeditor" element. */
    static EnvelopeEditor* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::BuildContext& context);

private:
    float Value(int position, float current);
    void ComputeGeometry();
    /** Positions of the parameters of point k: its time (or -1) and its level. */
    static std::pair<int, int> PointPositions(int k);
    void ForPointParameters(int k, bool begin);

    std::vector<uint32_t> mParameterIds;
    float mTimes[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // t1, t2, t3, t5
    float mLevels[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int mLastTimeSelector = 0;
    std::vector<juce::Point<float>> mPoints = std::vector<juce::Point<float>>(5);
    float mPlateauEnd = 0.0f;
    SEnvelopeEditorAttribute mAttributes;
    int mPrecision;
    int mSelectedPoint = -1;
    juce::Point<float> mPressValue;
    float mStartTime = 0.0f;
    float mStartLevel = 0.0f;
    int mPointDiameter = 0;
};
} // namespace Brivant::JuceBrivantLib
