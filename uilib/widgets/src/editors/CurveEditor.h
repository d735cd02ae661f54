#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/CurveEditHistory.h"
#include "editors/CurveSmallView.h"

namespace Brivant::JuceBrivantLib
{
/**
    Draws the curve of a curve data parameter with the mouse: freehand, line, curve, sine, random,
    square and eraser tools chosen through the slot "SetActive", with undo and redo through the
    slots "Undo" and "Redo". Shows the curve with a glow and a fill to the middle line, the section
    being drawn in a second colour, and the remanence dots and trails.
*/
class CurveEditor : public CurveSmallView
{
public:
    /** The attributes of a "curve-editor" element. */
    struct SCurveEditorAttribute
    {
        std::string colourText;
        juce::Colour colour{0xffffffffu};
        float glowSize = 1.0f;
        float alphaValue = 1.0f;
    };

    /** The drawing tools, as "SetActive" selects them. */
    enum Tool
    {
        kFreehand = 0,
        kLine = 1,
        kCurve = 2,
        kSine = 3,
        kRandom = 4,
        kSquare = 5,
        kEraser = 6,
        kCurvature = 7
    };

    // Description vocabulary.
    static constexpr const char* kTag = "curve-editor";
    static constexpr const char* kGlowSizeAttribute = "glow-size";
    static constexpr const char* kAlphaValueAttribute = "alpha-value";
    static constexpr const char* kSetActiveSlot = "SetActive";
    static constexpr const char* kUndoSlot = "Undo";
    static constexpr const char* kRedoSlot = "Redo";

    CurveEditor(std::string name, const std::vector<unsigned>& ids, const std::vector<std::string>& titles,
                const SCurveEditorAttribute& attributes, DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveEditor() override = default;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void OnParameterChanged(uint32_t paramId) override;

    /** Records the current curve in the history. */
    void CommitHistory();
    /** Shows the curve recorded before the current one. */
    void Undo();
    /** Shows the curve undone last. */
    void Redo();

    int GetTool() const { return mTool; }
    void SetTool(int tool) { mTool = tool; }
    float GetCurvature() const { return mCurvature; }
    int32_t GetNoiseState() const { return mNoiseState; }
    const std::vector<float>& GetWorkBuffer() const { return mWorkBuffer; }
    const juce::Path& GetEditPath() const { return mEditPath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    const CurveEditHistory& GetHistory() const { return mHistory; }
    float GetGlowSize() const { return mGlowSize; }
    float GetAlphaValue() const { return mAlphaValue; }

    static SCurveEditorAttribute GetCurveEditorAttribute(const xml_tools::XmlNode* node,
                                                         const DeclarativeUI::BuildContext& context);
    /** Builds the editor of a "curve-editor" element. */
    static CurveEditor* Create(const xml_tools::XmlNode* node, const std::string& name,
                               DeclarativeUI::BuildContext& context);

private:
    juce::Point<float> Normalised(const juce::MouseEvent& event) const;
    int RangeStartIndex() const;
    int RangeEndIndex() const;
    /** A copy of the stored curve, one float per point. */
    std::vector<float> ReadCurve();
    /** Stores values as the curve; flag 1 also notifies the parameter's views. */
    void PublishCurve(const std::vector<float>& values, int flag);
    void ApplyTool(float x, float y);
    void DrawFreehand(float x, float y);
    void DrawExponential(float amplitude);
    void UpdateCurvePaths();
    void ApplyHistoryStep(const CurveEditHistory::Snapshot& snapshot);

    int mTool = kFreehand;
    float mCurvature = 1.0f;
    juce::Colour mEditColour{0xffff00ffu};
    float mGlowSize;
    float mAlphaValue;
    juce::Path mEditPath;
    juce::Path mFillPath;
    std::vector<float> mWorkBuffer;
    bool mBufferDirty = false;
    bool mDrawingInProgress = false;
    bool mHistoryStepInProgress = false;
    juce::Point<float> mPreviousPoint;
    juce::Point<float> mPressPoint;
    float mRangeStart = 0.0f;
    float mRangeEnd = 0.0f;
    float mRangeStartY = 0.0f;
    float mRangeEndY = 0.0f;
    juce::Point<float> mLastRange;
    juce::Point<float> mReleasePoint;
    int32_t mNoiseState = 0;
    bool mLoaded = false;
    CurveEditHistory mHistory;
};
} // namespace Brivant::JuceBrivantLib
