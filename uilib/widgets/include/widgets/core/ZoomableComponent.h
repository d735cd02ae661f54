#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class Button;

namespace DeclarativeUI
{
struct BuildContext;
}

/**
    Shows one child (the attached component) in a scrolling viewport, zoomed by mouse drags or by
    the "h_zoom_in" / "h_zoom_out" buttons, scrolled by drags, and reset by a command double click.
*/
class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::Timer
{
public:
    enum class Axis
    {
        Horizontal,
        Vertical
    };

    ZoomableComponent(const std::string& name, const std::string& attachedName, const std::string& controllerName,
                      bool zooming, bool stretchWidth, bool buttonCombos, bool scrollXOnDrag);
    ~ZoomableComponent() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    /** Moves the attached child into the viewport and finds the zoom buttons. */
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void timerCallback() override;

    /** Scales the attached component by factor, never below this component's size. */
    void Zoom(Axis axis, juce::Point<int> anchor, float factor);
    void ResetZoom();
    /** Moves the attached component by delta, kept inside this component's span. */
    void ScrollBy(Axis axis, int delta);
    /** Scrolls the viewport when (x, y), in the attached component's coordinates, is near its edge. */
    bool AutoScroll(int x, int y, int border, int speed);
    /** The visible area in the attached component's coordinates. */
    juce::Rectangle<int> GetViewportBounds() const;
    void SetScrollBarsShown(bool vertical, bool horizontal, bool withoutBar);
    void SetScrollBarThickness(int thickness);

    const std::string& GetAttachedComponentName() const { return mAttachedName; }
    DeclarativeUI::SmartComponent* GetAttachedComponent() const { return mAttached.get(); }
    juce::Viewport& GetViewport() { return *mViewport; }

    /** Builds the component of a "zoomablecomponent" element. */
    static ZoomableComponent* Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context);

private:
    /** The press position of event in the coordinates in which the attached component is placed. */
    juce::Point<int> AnchorOf(const juce::MouseEvent& event) const;
    void Stretch();

    std::unique_ptr<juce::Viewport> mViewport;
    // Held here once it lives in the viewport, and deleted after the viewport.
    std::unique_ptr<DeclarativeUI::SmartComponent> mAttached;
    juce::Component* mMouseSource = nullptr;
    std::string mAttachedName;
    std::string mControllerName;
    bool mZooming;
    bool mStretchWidth;
    bool mButtonCombos;
    bool mScrollXOnDrag;
    bool mZoomDragActive = false;
    juce::Point<float> mMouseDownScreen;
    juce::Point<int> mLastMouse;
    int mAutoScrollTarget = 0;
    Button* mZoomIn = nullptr;
    Button* mZoomOut = nullptr;
    double mAspectRatio = -1.0;
    double mLastAspectRatio = -1.0;
};
} // namespace Brivant::JuceBrivantLib
