#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/** The stored form of a note curve: its points' centres relative to the editor and its segments' bends. */
struct NoteCurvePreset
{
    static constexpr int kMaxPoints = 32;
    uint32_t count = 0;
    float x[kMaxPoints] = {};
    float y[kMaxPoints] = {};
    float bend[kMaxPoints - 1] = {};
};
static_assert(sizeof(NoteCurvePreset) == 384, "the stored note curve is 384 bytes");

/**
    A curve over the 128 notes: 2 to 32 points joined by segments bent into exponential shapes.
    A click on the free area adds a point, handles move points and bend segments, a right click
    removes a point. Every edit stores the point list in one data parameter and the curve sampled
    at the 128 notes in another; notes whose parameter turns on show a fading column.
*/
class NoteCurveEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    /** The square handle of one point. */
    class DraggablePoint : public DeclarativeUI::SmartComponent
    {
    public:
        DraggablePoint(const std::string& name, NoteCurveEditor* editor, int index);
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void DrawComponent(juce::Graphics& g) override;

        int mIndex;

    private:
        NoteCurveEditor* mEditor;
        juce::Point<int> mPressPosition;
    };

    /** The handle in the middle of one segment, dragged up or down to bend it. */
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& name, NoteCurveEditor* editor, int index);
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void DrawComponent(juce::Graphics& g) override;

        int mIndex;
        float mBend = 0.0f;

    private:
        NoteCurveEditor* mEditor;
        juce::Point<int> mPressPosition;
    };

    static constexpr const char* kTag = "notecurveeditor";
    static constexpr const char* kBackgroundColourAttribute = "bg-color";
    static constexpr const char* kForegroundColourAttribute = "fg-color";
    static constexpr int kNoteCount = 128;
    static constexpr int kParameterCount = kNoteCount + 2;
    static constexpr int kFadeSteps = 20;
    static constexpr int kFadeIntervalMs = 60;
    static constexpr uint32_t kPresetSize = sizeof(NoteCurvePreset);
    static constexpr uint32_t kCurveTableSize = kNoteCount * sizeof(float);
    static constexpr const char* kCorruptedMessage = "Note curve editor : corrupted preset data";

    NoteCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids, juce::Colour background, juce::Colour foreground);
    ~NoteCurveEditor() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    // Editing operations; those that change the curve store it and send the table.
    void SetDefaultCurve();
    /** Adds a point at (x, y) relative to the editor's size; its index, or -1 when there are 32 already. */
    int AddPoint(bool withSegment, float x, float y, float bend);
    /** Inserts a segment at k; k, or -1 when k is negative. */
    int AddSegment(int k, float bend);
    void RemovePoint(int k);
    void RemoveSegment(int k);
    /** Moves point k's top-left corner to (x, y), kept between its neighbours and inside the editor. */
    void MovePoint(int k, int x, int y);
    /** Moves segment k's handle to top y, within its points' levels, and bends the segment to follow. */
    void DragSegment(int k, int y);
    void ClearCurve();
    void UpdateSegmentPosition(int k);
    void SavePresetData();
    /** Rebuilds the curve from a stored point list; false (and the default curve) when it is corrupted. */
    bool LoadPresetData(const DeclarativeUI::ParameterDataBlock& blob);
    void SendCurveTable();

    /** The curve sampled at the 128 notes, 0 at the bottom and 1 at the top. */
    std::vector<float> ComputeCurveTable() const;
    /** The curve's y at x between centres (xa, ya) and (xb, yb) for a bend. */
    static float CurveY(float x, float xa, float ya, float xb, float yb, float bend);
    /** The bend that puts the curve's middle at the given height between ya and yb. */
    static float BendFromMiddle(float middle, float ya, float yb);

    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    int GetSegmentCount() const { return static_cast<int>(mSegments.size()); }
    DraggablePoint& GetPoint(int k) const { return *mPoints[static_cast<size_t>(k)]; }
    BendableSegment& GetSegment(int k) const { return *mSegments[static_cast<size_t>(k)]; }
    int GetPointSize() const { return mPointSize; }
    int GetSegmentWidth() const { return mSegmentWidth; }
    int GetSegmentHeight() const { return mSegmentHeight; }
    int GetNoteFade(int note) const { return mNoteFade[static_cast<size_t>(note)]; }
    int GetNoteLineHeight(int note) const { return mNoteLineHeight[static_cast<size_t>(note)]; }
    juce::Colour GetBackgroundColour() const { return mBgColour; }

    /** Builds the editor of a "notecurveeditor" element. */
    static NoteCurveEditor* Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context);

private:
    void Renumber();
    void CurveChanged();
    void DrawCurve(juce::Graphics& g);
    void DrawActivity(juce::Graphics& g);
    void DrawOctaves(juce::Graphics& g);

    std::vector<uint32_t> mNoteParamIds;
    uint32_t mPresetParamId;
    uint32_t mCurveParamId;
    std::vector<int> mNoteFade;
    std::vector<int> mNoteLineHeight;
    std::deque<std::unique_ptr<DraggablePoint>> mPoints;
    std::deque<std::unique_ptr<BendableSegment>> mSegments;
    juce::Colour mBgColour;
    juce::Colour mFgColour;
    int mLastHeight = 0;
    int mLastPointSize = 60;
    int mPointSize = 60;
    int mSegmentWidth = 0;
    int mSegmentHeight = 0;
};
} // namespace Brivant::JuceBrivantLib
