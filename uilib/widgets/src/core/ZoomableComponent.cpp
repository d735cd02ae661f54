/*
 * Shows one child component inside a juce::Viewport and lets the user zoom it by resizing it and
 * scroll it by moving the view. Create reads the settings from the description node, and
 * UpdateAfterChildrenLoading later moves the named child out of the normal children into the
 * viewport. Until that has happened mAttached is null, and the zoom and scroll methods leave at
 * once. Mouse events arrive through a listener on the controller component, clicks through the two
 * zoom buttons, and a timer keeps the view scrolling towards a dragged child.
 */
#include "widgets/core/ZoomableComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/UIBuilder.h"
#include "description/PixelMath.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SmartComponent;

ZoomableComponent::ZoomableComponent(const std::string& name, const std::string& attachedName,
                                     const std::string& controllerName, bool zooming, bool stretchWidth,
                                     bool buttonCombos, bool scrollXOnDrag)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mViewport(std::make_unique<juce::Viewport>("Viewport")),
      mAttachedName(attachedName),
      mControllerName(controllerName),
      mZooming(zooming),
      mStretchWidth(stretchWidth),
      mButtonCombos(buttonCombos),
      mScrollXOnDrag(scrollXOnDrag)
{
    setBufferedToImage(false);
    // Each signal replaces the target and restarts the 20 ms timer, so scrolling goes on between
    // signals until timerCallback finds that the view no longer moves.
    RegisterSlot("ChildDraggedY", DeclarativeUI::kSignalInt, std::function<void(int)>([this](int y) {
                     stopTimer();
                     mAutoScrollTarget = y;
                     startTimer(20);
                 }));
}

ZoomableComponent::~ZoomableComponent()
{
    stopTimer();
    if (mZoomIn != nullptr)
        mZoomIn->RemoveListener(this);
    if (mZoomOut != nullptr)
        mZoomOut->RemoveListener(this);
    // The mouse source is the attached child or a component found through it, so the listener must
    // be removed before mAttached is reset. The viewport also lets go of the child first, so that
    // it never points to a deleted component.
    if (mMouseSource != nullptr)
        mMouseSource->removeMouseListener(this);
    mViewport->setViewedComponent(nullptr, false);
    mViewport.reset();
    mAttached.reset();
}

void ZoomableComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* attached = FindChildComponent(mAttachedName, false);
    // Without the named child nothing else is set up: the viewport is not added, and neither the
    // mouse nor the zoom buttons are connected.
    if (attached == nullptr)
        return;
    // The index is read before the child is removed, so the viewport can take over its place in
    // the z-order. The raw pointer stays usable afterwards because mAttached now holds the child.
    const int index = getIndexOfChildComponent(attached);
    mAttached = RemoveChildSmartComponent(mAttachedName);
    // An empty controller name makes the attached child its own mouse source. A name that is not
    // found leaves no mouse source, so dragging over the content does nothing here.
    SmartComponent* controller = mControllerName.empty() ? attached : attached->FindChildComponent(mControllerName, false);
    if (controller != nullptr)
    {
        controller->addMouseListener(this, true);
        mMouseSource = controller;
    }
    // Passing false keeps ownership with mAttached; otherwise the viewport would delete the child
    // as well.
    mViewport->setViewedComponent(attached, false);
    addAndMakeVisible(mViewport.get(), index);
    for (const char* name : {"h_zoom_in", "h_zoom_out"})
    {
        auto* button = dynamic_cast<Button*>(FindChildComponent(name, false));
        if (button == nullptr)
            continue;
        (std::string(name) == "h_zoom_in" ? mZoomIn : mZoomOut) = button;
        // The buttons must lie above the viewport to receive clicks. Passing false raises them
        // without taking the keyboard focus.
        button->toFront(false);
        button->AddListener(this);
    }
}

void ZoomableComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    UpdateDrawablesBounds();
    // The viewport gets its new bounds before Stretch, which may read the width of its scroll bar
    // and then resizes the content inside it.
    mViewport->setBounds(0, 0, getWidth(), getHeight());
    if (mStretchWidth && mAttached != nullptr)
        Stretch();
}

// Fits the content to the component's width and derives the height from its aspect ratio. With a
// ratio of 3 and a width of 600 the height becomes 200.
void ZoomableComponent::Stretch()
{
    SmartComponent& content = *mAttached;
    if (content.getHeight() <= 0)
        return;
    const double ratio = static_cast<double>(content.getWidth()) / static_cast<double>(content.getHeight());
    // mLastAspectRatio is the ratio left by the previous run, after rounding to whole pixels. If
    // it still matches, nothing else has resized the content and the exact mAspectRatio is kept,
    // so rounding errors do not add up. For example, 300 by 100 stretched to 400 becomes 400 by
    // 133, about 3.008, yet the next run still uses 3.
    if (mLastAspectRatio == -1.0 || mLastAspectRatio != ratio)
        mAspectRatio = mLastAspectRatio = ratio;
    int width = getWidth();
    // These calls tell whether the bars are enabled, not whether they are visible at this moment.
    if (mViewport->isVerticalScrollBarShown() && mViewport->isHorizontalScrollBarShown())
        width -= mViewport->getVerticalScrollBar().getWidth();
    if (mAspectRatio <= 0.0)
        return;
    int height = static_cast<int>(width / mAspectRatio);
    // A difference of up to two pixels is treated as rounding, so the content fills the height
    // exactly instead of leaving a thin gap or a tiny scroll range.
    if (std::abs(height - getHeight()) <= 2)
        height = getHeight();
    content.setSize(width, height);
    if (content.getHeight() > 0)
        mLastAspectRatio = static_cast<double>(content.getWidth()) / static_cast<double>(content.getHeight());
}

void ZoomableComponent::Zoom(Axis axis, juce::Point<int> anchor, float factor)
{
    // A NaN or infinite factor must stop here, because converting the result to int would be
    // undefined.
    if (mAttached == nullptr || !std::isfinite(factor))
        return;
    SmartComponent& content = *mAttached;
    const juce::Rectangle<int> bounds = content.getBounds();
    if (axis == Axis::Horizontal)
    {
        const int width = std::max(getWidth(), static_cast<int>(static_cast<float>(bounds.getWidth()) * factor));
        // Moves the left edge so that the point under the anchor stays put. With x = -100, width
        // 800, anchor 300 and factor 1.5, the width becomes 1200 and x becomes -300; the point 400
        // into the content is now 600 into it, still at 300.
        const int x = static_cast<int>(static_cast<float>(bounds.getX()) -
                                       (factor - 1.0f) * static_cast<float>(anchor.x - bounds.getX()));
        content.setBounds(x, bounds.getY(), width, bounds.getHeight());
    }
    else
    {
        const int height = std::max(getHeight(), static_cast<int>(static_cast<float>(bounds.getHeight()) * factor));
        // Vertical zoom ignores the anchor and centres the content: a height of 300 in a component
        // 200 high gives y = -50.
        content.setBounds(bounds.getX(), (getHeight() - height) / 2, bounds.getWidth(), height);
    }
}

void ZoomableComponent::ResetZoom()
{
    if (mAttached != nullptr)
        mAttached->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::ScrollBy(Axis axis, int delta)
{
    if (mAttached == nullptr)
        return;
    SmartComponent& content = *mAttached;
    // The position is clamped so that no empty space opens at either end. Content 1000 wide in a
    // component 400 wide can move between x = -600 and x = 0.
    if (axis == Axis::Horizontal)
        content.setTopLeftPosition(std::max(getWidth() - content.getWidth(), std::min(0, content.getX() + delta)),
                                   content.getY());
    else
        content.setTopLeftPosition(content.getX(),
                                   std::max(getHeight() - content.getHeight(), std::min(0, content.getY() + delta)));
}

bool ZoomableComponent::AutoScroll(int x, int y, int border, int speed)
{
    if (mAttached == nullptr)
        return false;
    // The caller passes content coordinates, while the viewport expects them relative to its own
    // visible corner, hence the subtraction.
    return mViewport->autoScroll(x - mViewport->getViewPositionX(), y - mViewport->getViewPositionY(), border, speed);
}

juce::Rectangle<int> ZoomableComponent::GetViewportBounds() const
{
    return mViewport->getViewArea();
}

void ZoomableComponent::SetScrollBarsShown(bool vertical, bool horizontal, bool withoutBar)
{
    // One flag serves both axes and allows scrolling along an axis whose bar is disabled.
    mViewport->setScrollBarsShown(vertical, horizontal, withoutBar, withoutBar);
}

void ZoomableComponent::SetScrollBarThickness(int thickness)
{
    mViewport->setScrollBarThickness(thickness);
}

juce::Point<int> ZoomableComponent::AnchorOf(const juce::MouseEvent& event) const
{
    if (mAttached == nullptr)
        return event.getMouseDownPosition();
    // Uses the press point rather than the current pointer, so a whole drag zooms around the spot
    // where it began. Adding the content's position gives the coordinates that Zoom compares with
    // the content's bounds.
    return mAttached->getPosition() + event.getEventRelativeTo(mAttached.get()).getMouseDownPosition();
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // A button that was not found leaves its pointer null, so a null component would otherwise
    // match it and trigger a zoom.
    if (component == nullptr)
        return;
    if (component == mZoomIn)
        Zoom(Axis::Horizontal, AnchorOf(event), 1.1f);
    else if (component == mZoomOut)
        Zoom(Axis::Horizontal, AnchorOf(event), 0.9f);
}

void ZoomableComponent::mouseDown(const juce::MouseEvent& event)
{
    mMouseDownScreen = event.source.getScreenPosition();
    mLastMouse = event.getScreenPosition();
    // With button combos the command key must be held at the press. It is not checked again during
    // the drag, so releasing it midway does not end the zoom.
    if (mZooming && (!mButtonCombos || event.mods.isCommandDown()))
    {
        mZoomDragActive = true;
        juce::MouseInputSource source = event.source;
        source.enableUnboundedMouseMovement(true);
    }
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (mAttached == nullptr)
        return;
    const juce::Point<int> current = event.getScreenPosition();
    if (mZoomDragActive)
    {
        // The vertical movement since the last event sets the factor: 20 pixels down in a
        // component 200 high gives 1.1, and upward movement gives less than 1.
        const float dy = static_cast<float>(current.y - mLastMouse.y);
        if (mButtonCombos && event.mods.isShiftDown())
        {
            if (mAttached->getHeight() > 0)
                Zoom(Axis::Vertical, AnchorOf(event), dy / static_cast<float>(mAttached->getHeight()) + 1.0f);
        }
        else if (getHeight() > 0)
            Zoom(Axis::Horizontal, AnchorOf(event), dy / static_cast<float>(getHeight()) + 1.0f);
    }
    // With button combos a drag either zooms or pans; without them it can do both at once. The
    // view moves against the pointer, so the content follows the hand.
    if (mScrollXOnDrag && !event.mods.isShiftDown() && (!mButtonCombos || !mZoomDragActive))
        mViewport->setViewPosition(mLastMouse.x - current.x + mViewport->getViewPositionX(), mViewport->getViewPositionY());
    mLastMouse = current;
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& event)
{
    if (!mZoomDragActive)
        return;
    juce::MouseInputSource source = event.source;
    source.enableUnboundedMouseMovement(false);
    // Unbounded movement lets the pointer travel far during a zoom, so it is put back where the
    // button went down.
    source.setScreenPosition(mMouseDownScreen);
    mZoomDragActive = false;
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mZooming && event.mods.isCommandDown())
        ResetZoom();
}

void ZoomableComponent::timerCallback()
{
    const juce::Point<int> before = mViewport->getViewPosition();
    // Half the width keeps x away from the side borders in all but very narrow components, so only
    // vertical scrolling results.
    mViewport->autoScroll(getWidth() / 2, mAutoScrollTarget - before.y, 10, 100);
    const juce::Point<int> after = mViewport->getViewPosition();
    if (after == before)
        stopTimer();
    else
        mAutoScrollTarget += after.y - before.y;
}

ZoomableComponent* ZoomableComponent::Create(const xml_tools::XmlNode* node, const std::string& name,
                                             DeclarativeUI::BuildContext& context)
{
    const auto text = [&](const char* attribute) {
        const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
        return a != nullptr ? std::string(a->value()) : std::string();
    };
    const auto boolean = [&](const char* attribute, bool fallback) {
        const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
        return a != nullptr ? xml_tools::ParseBoolAttribute(a->value(), name, attribute) : fallback;
    };
    bool vertical = true;
    bool horizontal = true;
    // The attribute takes an axis name, which disables the other bar, or a boolean for both. When
    // it is absent, both stay enabled.
    const std::string shown = text("show-scrollbar");
    if (shown == "vertical")
        horizontal = false;
    else if (shown == "horizontal")
        vertical = false;
    else if (!shown.empty())
        vertical = horizontal = xml_tools::ParseBoolAttribute(shown, name, "show-scrollbar");
    const bool withoutBar = boolean("scroll-without-bar", false);
    const std::string width = text("scrollbar-width");
    // The width may be an expression over the numeric constants. Without one, 0 is passed, which
    // makes JUCE use its default thickness.
    const int thickness =
        width.empty() ? 0 : DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(width).evaluate(context.mNumericConstants));
    auto zoomable = std::make_unique<ZoomableComponent>(name, text("attached_comp"), text("controller_comp"),
                                                        boolean("zooming", true), boolean("stretch-width", false),
                                                        boolean("button-combos", true), boolean("scroll-x-on-drag", true));
    zoomable->SetScrollBarsShown(vertical, horizontal, withoutBar);
    zoomable->SetScrollBarThickness(thickness);
    // Ownership passes to the caller with the raw pointer.
    return zoomable.release();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_zoomable)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        "zoomablecomponent",
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return ZoomableComponent::Create(node, name, builder.GetBuildContext()); });
}
