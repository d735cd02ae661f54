#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "editors/DraggablePoint.h"

namespace Brivant::JuceBrivantLib
{
/**
    A free breakpoint envelope: points on a time and value plane joined by exponential segments,
    each bent by a small handle in its middle. A left click on the background adds a point, a
    right click removes one, double clicks flatten a point or straighten a segment; a play cursor
    runs across while a play parameter is on. Each point is the data of its own parameter, each
    bend the value of its own parameter, and the number of points in use a further parameter.
*/
class MultiPointEnvelopEditor : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::IViewControlled,
                                public DraggablePoint::Owner,
                                public juce::Timer
{
public:
    /** The handle that bends segment i, between points i and i + 1. */
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        static constexpr int kWidth = 22;
        static constexpr int kHeight = 34;
        /** Offset from the handle's top to the curve point it controls. */
        static constexpr int kMiddle = 17;

        BendableSegment(const std::string& name, MultiPointEnvelopEditor* editor, int index);
        ~BendableSegment() override = default;

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseDoubleClick(const juce::MouseEvent& event) override;
        void DrawComponent(juce::Graphics& g) override;

        void SetBend(float bend) { mBend = bend; }
        float GetBend() const { return mBend; }

        MultiPointEnvelopEditor* mEditor;
        int mIndex;
        float mBend = 0.0f;
        juce::Point<int> mPressPosition;
    };

    // Description vocabulary.
    static constexpr const char* kTag = "multipointenvelopeditor";
    static constexpr const char* kLastActivePointTitle = "EnvelopLastActivePointIndex";
    static constexpr int kPointSize = 26;
    /** The largest bends a handle gives: 2 ln 99 and 2 ln(1 / 0.99 - 1), in single precision. */
    static constexpr float kMaxBend = 9.190240f;
    static constexpr float kMinBend = -9.1902494f;

    MultiPointEnvelopEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                            const std::vector<uint32_t>& ids, int maxPoints, int playParamId,
                            int lastActivePointParamId);
    ~MultiPointEnvelopEditor() override;

    void timerCallback() override;
    void OnParameterChanged(uint32_t paramId) override;
    void PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre) override;
    void PointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                      const juce::MouseEvent& event) override;
    void PointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    void SetCursorColour(juce::Colour colour) { mCursorColour = colour; }
    void SetCursorWidth(int width) { mCursorWidth = width; }
    void SetCursorRate(float rate) { mCursorRate = rate; }
    void SetSegmentColour(juce::Colour colour) { mSegmentColour = colour; }
    juce::Colour GetSegmentColour() const { return mSegmentColour; }
    void SetMinX(float value) { mMinX = value; }
    void SetMaxX(float value) { mMaxX = value; }
    void SetMinY(float value) { mMinY = value; }
    void SetMaxY(float value) { mMaxY = value; }
    void SetMaxTension(float value) { mMaxTension = value; }

    /** Orders every point by its centre x. */
    void SortPoints();
    /** Pins the first and last active points to the edges, optionally sorts, then shows the active ones. */
    void LayoutPoints(bool sort);
    /** Places handles 0 .. min(segments - 1, count) - 1 and hides the others. */
    void UpdateSegments(unsigned count);
    /** Places the handles on both sides of point i and repaints. */
    void UpdateAdjacentSegments(int i);
    /** Places the handle of segment i from its points and its bend. */
    void PlaceSegment(int i);
    /** The bend of segment i from its handle's position; writes it. */
    void ComputeBend(int i);
    /** Drags the handle of segment i to the curve point at y. */
    void MoveSegmentHandle(int i, int y);
    void WritePoint(int i);
    void WriteSegment(int i);
    void WriteActiveParameters();
    void WriteInactiveParameters();
    /** Adds a point at (x, y), or moves the last one there when every point is in use. */
    void AddPointAt(int x, int y);
    void RemovePoint(int i);
    void MovePointOntoNext(int i);
    void DrawCursor(juce::Graphics& g);
    void UpdateLabels(int x, int y);

    /** The segment parameter's value of a bend. */
    float BendToValue(float bend) const;
    /** The bend of a segment parameter's value. */
    float ValueToBend(float value) const;
    /** "2500 ms" below 10 s, "12.500 s" from there. */
    static std::string FormatTime(float seconds);
    static std::string FormatFixed(int decimals, float value);

    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    DraggablePoint* GetPoint(int i) const { return mPoints[static_cast<size_t>(i)].get(); }
    int GetSegmentCount() const { return static_cast<int>(mSegments.size()); }
    BendableSegment* GetSegment(int i) const { return mSegments[static_cast<size_t>(i)].get(); }
    unsigned GetLastActivePoint() const { return mLastActivePoint; }
    float GetCursorPosition() const { return mCursorPosition; }
    const std::vector<uint32_t>& GetPointParamIds() const { return mPointParamIds; }
    const std::vector<uint32_t>& GetSegmentParamIds() const { return mSegmentParamIds; }
    int GetPlayParamId() const { return mPlayParamId; }
    int GetLastActivePointParamId() const { return mLastActivePointParamId; }
    SmartComponent* GetXLabel() const { return mXLabel; }
    SmartComponent* GetYLabel() const { return mYLabel; }
    SmartComponent* GetCursorLabel() const { return mCursorLabel; }
    float GetMaxTension() const { return mMaxTension; }
    float GetMaxX() const { return mMaxX; }
    float GetCursorRate() const { return mCursorRate; }
    int GetCursorWidth() const { return mCursorWidth; }
    juce::Colour GetCursorColour() const { return mCursorColour; }

    /** Builds the editor of a "multipointenvelopeditor" element. */
    static MultiPointEnvelopEditor* Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& context);

private:
    void AddPoint();
    void SetLabelText(SmartComponent* label, const std::string& text);
    void WriteLastActivePoint();
    float Bend(int i) const;
    void SetBendOf(int i, float bend);
    int Cx(int i) const { return mPoints[static_cast<size_t>(i)]->GetCentreX(); }
    int Cy(int i) const { return mPoints[static_cast<size_t>(i)]->GetCentreY(); }
    bool IsSegmentParam(uint32_t id, size_t& index) const;
    void ReadPointsAfterSizing();

    SmartComponent* mXLabel = nullptr;
    SmartComponent* mYLabel = nullptr;
    SmartComponent* mCursorLabel = nullptr;
    int mPlayParamId;
    std::vector<float> mVerticalDashes;
    std::vector<float> mHorizontalDashes;
    juce::Colour mCursorColour{0xff7f0000u};
    int mCursorWidth = 4;
    float mCursorRate = 50.0f;
    float mMinX = 0.0f;
    float mMaxX = 40.0f;
    float mMinY = -1.0f;
    float mMaxY = 1.0f;
    float mMaxTension = 10.0f;
    float mCursorPosition = -1.0f;
    int mReferenceHeight = 0;
    std::vector<uint32_t> mPointParamIds;
    std::vector<uint32_t> mSegmentParamIds;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<BendableSegment>> mSegments;
    unsigned mLastActivePoint = 0;
    int mLastActivePointParamId;
    /** Point values arrived while the editor had no size: they are placed once it has one. */
    bool mPointsAwaitSize = false;
    juce::Colour mSegmentColour{0x00000000u};
};
} // namespace Brivant::JuceBrivantLib
