#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    A read-only thumbnail of a curve kept in a data parameter: a polyline over the whole area,
    optionally held flat in steps (quantisation), faded along the curve behind a moving reader
    (tracking) and overlaid with the trails of up to 32 moving readers (remanence). Each bound
    parameter's title gives its role.
*/
class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /** The attributes of a "curve-small-view" element. */
    struct SCurveSmallViewAttribute
    {
        std::string colourText;
        juce::Colour colour{0xffffffffu};
    };

    // Description vocabulary.
    static constexpr const char* kTag = "curve-small-view";
    static constexpr const char* kColourAttribute = "color";
    static constexpr const char* kCurveTitle = "Curve";
    static constexpr const char* kTrackingTitle = "Tracking";
    static constexpr const char* kRemanenceTitle = "Remanence";
    static constexpr const char* kQuantizationTitle = "Quantization";
    static constexpr const char* kActiveTitle = "Active";
    /** Rows of the remanence data: one per reader. */
    static constexpr int kRemanenceRows = 32;
    /** Ages of the tracking fade: a point passed this many updates ago is invisible. */
    static constexpr int kMaxTrackingAge = 100;

    CurveSmallView(std::string name, const std::vector<unsigned>& ids, const std::vector<std::string>& titles,
                   juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveSmallView() override = default;

    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    /** Rebuilds everything from the current parameter values, whichever changed. */
    void OnParameterChanged(uint32_t paramId) override;

    /** Whether the curve data can be drawn; logs why not. */
    bool CheckCurveData();
    void UpdateRemanence();
    void UpdateTrackingAges();
    void UpdateTrackingGradient();

    /** The step count of a quantisation item index: 0 (none), 16, 12, 8, 6, 4, 3 or 2. */
    static int QuantizationStepsOfItem(int itemIndex);

    int GetPointCount() const { return mPointCount; }
    int GetQuantizationSteps() const { return mQuantizationSteps; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const std::vector<juce::Path>& GetRemanenceTrails() const { return mRemanenceTrails; }
    const juce::Path& GetRemanenceDots() const { return mRemanenceDots; }
    const std::vector<int>& GetTrackingAges() const { return mTrackingAges; }
    int GetTrackingDirection() const { return mTrackingDirection; }
    const juce::ColourGradient& GetTrackingGradient() const { return mTrackingGradient; }
    bool IsTrackingActive() const { return mActive; }
    juce::Colour GetColour() const { return mColour; }
    juce::Colour GetTrailColour() const { return mTrailColour; }
    unsigned GetCurveId() const { return mCurveId; }

    static SCurveSmallViewAttribute GetCurveSmallViewAttribute(const xml_tools::XmlNode* node,
                                                               const DeclarativeUI::BuildContext& context);
    /** Builds the view of a "curve-small-view" element. */
    static CurveSmallView* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::BuildContext& context);

protected:
    /** The curve's data block (the first bound parameter's when no parameter has the Curve role). */
    DeclarativeUI::ParameterDataBlock CurveData();
    /** The stored height of point index, 0 outside the stored points. */
    float RawValue(int index);
    /** The height used for point index under the current quantisation. */
    float QuantisedValue(int index);
    /** The index the quantisation reads for point index. */
    int QuantisedIndex(int index) const;
    /** The pixel row of a curve height. */
    float PixelRow(float value) const;
    /** The point index of a normalised x. */
    int IndexOfX(float x) const;
    /** Follows a change of the curve's size. */
    void SyncPointCount();
    void ReadQuantization();

    unsigned mCurveId = DeclarativeUI::kNoParameter;
    unsigned mRemanenceId = DeclarativeUI::kNoParameter;
    unsigned mQuantizationId = DeclarativeUI::kNoParameter;
    unsigned mTrackingId = DeclarativeUI::kNoParameter;
    unsigned mActiveId = DeclarativeUI::kNoParameter;
    int mPointCount = 0;
    float mHalfSpan = -0.5f;
    int mRemanenceColumns = 0;
    int mQuantizationSteps = 0;
    juce::Path mCurvePath;
    std::vector<juce::Path> mRemanenceTrails;
    juce::Path mRemanenceDots;
    std::vector<int> mTrackingAges;
    int mTrackingDirection = 0;
    int mLastTrackingIndex = 0;
    int mHeightAtLoad = 0;
    juce::Colour mColour;
    juce::Colour mTrailColour;
    juce::ColourGradient mTrackingGradient;
    bool mActive = true;
    // The curve block as read for the current rebuild.
    const float* mCurveValues = nullptr;
    int mStoredPoints = 0;
};
} // namespace Brivant::JuceBrivantLib
