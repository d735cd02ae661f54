#pragma once

#include <string>
#include <vector>

#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    A zoomable time axis: a component wider than the window its parent shows, with a band of ticks
    and time labels at its top. Vertical drags in the band zoom around the pressed point, horizontal
    drags pan; the described children are laid out relative to its width and follow both.
*/
class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    /** One tick of the band: its x, its length and its label (empty when unlabelled). */
    struct Tick
    {
        int x = 0;
        int length = 0;
        std::string label;
    };

    // Description vocabulary of the "timeruler" element.
    static constexpr const char* kTag = "timeruler";
    static constexpr const char* kMaxTimeAttribute = "max_time";
    static constexpr const char* kRulerHeightAttribute = "ruler_height";
    static constexpr const char* kDefaultZoomAttribute = "default_zoom";
    static constexpr const char* kZoomResetAttribute = "zoom_reset";
    static constexpr const char* kMaxZoomAttribute = "max-zoom-factor";

    TimeRuler(const std::string& name, int rulerHeight, float maxTime, float defaultZoom);
    ~TimeRuler() override = default;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    /** Restores the default zoom with the left edge at 0. */
    void ResetZoom();
    /** Multiplies the zoom by factor around the last anchor. */
    void ZoomBy(float factor);
    /** Moves the left edge by dx, keeping the ruler over its window. */
    void ScrollBy(int dx);
    void SetZoomReset(bool zoomReset) { mZoomReset = zoomReset; }
    void SetMaxZoom(int maxZoom) { mMaxZoom = maxZoom; }

    float GetZoom() const { return mZoom; }
    int GetBaseWidth() const { return mBaseWidth; }
    float GetMaxTime() const { return mMaxTime; }
    float GetDefaultZoom() const { return mDefaultZoom; }
    bool IsZoomReset() const { return mZoomReset; }
    int GetMaxZoom() const { return mMaxZoom; }
    bool IsDragging() const { return mDragging; }

    /** The ticks of a band width pixels wide over maxTime seconds, labels labelWidth wide, long ticks length pixels. */
    static std::vector<Tick> LayoutTicks(int width, float maxTime, float labelWidth, int length);
    /** A tick's label: no decimals on whole seconds, two on quarters, else three. */
    static std::string FormatTickTime(float seconds);

    /** Builds the ruler of a "timeruler" element. */
    static TimeRuler* Create(const xml_tools::XmlNode* node, const std::string& name,
                             const DeclarativeUI::BuildContext& context);

private:
    void ApplyZoom(float zoom);
    void RestoreDefaultZoom();

    float mMaxTime;
    int mRulerHeight;
    float mRulerFraction = 0.0f;
    int mBaseWidth = 0;
    float mZoom = 1.0f;
    float mAnchorFraction = 0.0f;
    int mAnchorX = 0;
    int mLastScreenX = 0;
    int mLastY = 0;
    int mLastHeight = 0;
    bool mDragging = false;
    bool mZoomReset = false;
    float mDefaultZoom;
    int mMaxZoom = 256;
};
} // namespace Brivant::JuceBrivantLib
