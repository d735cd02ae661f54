#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    Five points on a square of two normalised coordinates each, shown turned into a diamond whose
    corners stand for four mixed sources. Dragging a point writes its coordinates (finer with the
    right button or Ctrl) and, on request, the four bilinear weights of the corners.
*/
class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /** The attributes of an "envelopemixer" element. */
    struct SEnvelopeMixerAttribute
    {
        std::vector<std::string> imagePaths;
        int mousePrecision = -1;
        int mousePrecisionFinetune = -5;
        bool computeCoeff = false;
        juce::Colour lineColour{0x00000000u};
        juce::Colour hlLineColour{0x00000000u};
    };

    static constexpr const char* kTag = "envelopemixer";
    static constexpr const char* kImagePathAttribute = "img-path";
    static constexpr const char* kMousePrecisionAttribute = "mouse-precision";
    static constexpr const char* kMousePrecisionFinetuneAttribute = "mouse-precision-finetune";
    static constexpr const char* kComputeCoeffAttribute = "compute-coeff";
    static constexpr const char* kLineColourAttribute = "line-color";
    static constexpr const char* kHighlightLineColourAttribute = "hl-line-color";

    static constexpr int kPointCount = 5;
    static constexpr int kSegmentCount = 4;
    /** Squared distance in value units within which a press picks a point. */
    static constexpr float kPickDistance = 0.013f;

    EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~EnvelopeMixer() override = default;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    /** Re-reads all five points, whichever parameter changed. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Re-reads point n (1 to 5) from its parameters. */
    void ReadPointValues(int n);
    /** Writes point n (1 to 5) without notification, with the corner weights when asked for. */
    void SetPointValues(int n, float x, float y);
    /** Selects the point nearest to (x, y) in value units when near enough and begins its gestures. */
    bool SelectNearestPoint(float x, float y);

    /** Pixel position of a value-space point. */
    juce::Point<int> ValueToPixel(float x, float y) const;
    /** Value-space position of a pixel position. */
    juce::Point<float> PixelToValue(int x, int y) const;

    /** Point i (0 to 4) in value units. */
    juce::Point<float> GetPoint(int i) const { return mPointValues[static_cast<size_t>(i)]; }
    int GetSelectedPoint() const { return mSelectedPoint; }
    int GetCurrentPrecision() const { return mCurrentPrecision; }
    bool IsSegmentHighlighted(int segment) const { return mSegmentHighlighted[static_cast<size_t>(segment - 1)]; }
    /** The colour segment k (1 to 4) is drawn in. */
    juce::Colour SegmentColour(int segment) const;
    juce::Point<float> GetPointImageRatio() const { return mPointImageRatio; }
    const std::vector<std::string>& GetImagePaths() const { return mImagePaths; }

    static SEnvelopeMixerAttribute GetEnvelopeMixerAttribute(const xml_tools::XmlNode* node,
                                                             const DeclarativeUI::BuildContext& context);
    /** Builds the mixer of an "envelopemixer" element. */
    static EnvelopeMixer* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context);

private:
    void ForPointParameters(int n, bool begin);
    void DrawPoint(juce::Graphics& g, int i, bool highlighted);

    std::vector<std::string> mImagePaths;
    std::vector<uint32_t> mParamIds;
    int mCurrentPrecision;
    int mMousePrecision;
    int mMousePrecisionFinetune;
    juce::Point<float> mPressPosition;
    juce::Point<float> mPressValue;
    std::array<juce::Point<float>, kPointCount> mPointValues{};
    std::array<bool, kSegmentCount> mSegmentHighlighted{};
    int mSelectedPoint = -1;
    juce::Colour mLineColour;
    juce::Colour mHighlightLineColour;
    float mRangeX = 1.16f;
    float mRangeY = 1.16f;
    float mMinX = -0.08f;
    [[maybe_unused]] float mMaxX = 1.08f;
    float mMinY = -0.08f;
    [[maybe_unused]] float mMaxY = 1.08f;
    juce::Point<float> mPointImageRatio;
    bool mComputeCoeff;
};
} // namespace Brivant::JuceBrivantLib
