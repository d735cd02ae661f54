/*
 * Lets one press both switch a slider on and start dragging it. The button lies on top and
 * receives the mouse while visible; its listener callbacks pass enter, exit, press, drag and
 * release on to the Slider base, with positions converted to this component. Once the button is
 * hidden, new presses reach the slider's own mouse methods, where mDragged tells a click from a
 * drag. The button's toggle state is the record of on or off, read through IsSliderActive.
 */
#include "core/SliderTogglable.h"

#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
SliderTogglable::SliderTogglable(const std::string& name, const SSliderAttribute& attributes,
                                 DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId,
                                 Button* button)
    : Slider(name, attributes, generator, parameterId), ISmartComponentListener(name + "_Listener"), mButton(button)
{
    if (mButton == nullptr)
        throw CException("Button cannot be null", "SliderTogglable", __LINE__);
    // The toggle must happen on the press, so that the same press can go on as the slider's drag.
    if (!mButton->mClickOnMouseDown)
        throw CException("Button should be triggered on mouse down for the slidertogglable", "SliderTogglable", __LINE__);
    // The button is only moved to the corner below, not resized, so unequal sizes would leave the
    // two out of line.
    if (mButton->getWidth() != getWidth())
        throw CException("Slider and Button should have the same width", "SliderTogglable", __LINE__);
    if (mButton->getHeight() != getHeight())
        throw CException("Slider and Button should have the same height", "SliderTogglable", __LINE__);
    addAndMakeVisible(mButton);
    mButton->setTopLeftPosition(0, 0);
    mButton->setVisible(!mButton->GetToggleState());
    mButton->AddListener(this);
}

SliderTogglable::~SliderTogglable()
{
    if (mButton != nullptr)
    {
        mButton->RemoveListener(this);
        removeChildComponent(mButton);
    }
}

void SliderTogglable::SwitchOff()
{
    if (mButton == nullptr)
        return;
    mButton->SetToggleState(false);
    mButton->setVisible(true);
    repaint();
}

void SliderTogglable::mouseDown(const juce::MouseEvent& event)
{
    if (!IsSliderActive())
        return;
    mDragged = false;
    Slider::mouseDown(event);
}

void SliderTogglable::mouseDrag(const juce::MouseEvent& event)
{
    if (!IsSliderActive())
        return;
    // Stays true once set, so dragging back to the starting point does not turn the release into a
    // click.
    mDragged = mDragged || event.mouseWasDraggedSinceMouseDown();
    Slider::mouseDrag(event);
}

void SliderTogglable::mouseUp(const juce::MouseEvent& event)
{
    // Read before the base handles the release. Switching off waits until after it, so the slider
    // has handled its release before the button covers it again.
    const bool clickOnly = IsSliderActive() && !mDragged;
    Slider::mouseUp(event);
    if (clickOnly)
        SwitchOff();
}

void SliderTogglable::DrawComponent(juce::Graphics& g)
{
    if (IsSliderActive())
        Slider::DrawComponent(g);
}

void SliderTogglable::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != mButton || mButton == nullptr)
        return;
    // The button has switched itself on this press: the slider takes the press over.
    mButton->setVisible(!mButton->GetToggleState());
    repaint();
    mDragged = true; // a press that switches on is no click that switches off
    if (IsSliderActive())
        Slider::mouseDown(event.getEventRelativeTo(this));
}

void SliderTogglable::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == mButton)
        Slider::mouseEnter(event.getEventRelativeTo(this));
}

void SliderTogglable::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == mButton)
        Slider::mouseExit(event.getEventRelativeTo(this));
}

void SliderTogglable::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    // JUCE keeps sending a drag to the component that took the press, so these events still arrive
    // through the button after it is hidden.
    if (component == mButton && IsSliderActive())
        Slider::mouseDrag(event.getEventRelativeTo(this));
}

void SliderTogglable::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    // The press forwarded from the button began a gesture: its release ends it.
    if (component == mButton)
        Slider::mouseUp(event.getEventRelativeTo(this));
}

void SliderTogglable::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // From here on IsSliderActive is false: the slider draws nothing and ignores new presses, and
    // the destructor leaves the button alone.
    if (component == mButton)
        mButton = nullptr;
}
} // namespace Brivant::JuceBrivantLib
