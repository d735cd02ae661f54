#pragma once

#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}
class Slider;

/**
    Sets a row of buttons in one gesture: pressing one of them and dragging across the others gives
    every button passed over the state the pressed one took. A drag that starts on a slider is
    forwarded to the slider under the pointer. Not a component: it listens to its children.
*/
class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    ClickAndDragSelector(const std::string& name, juce::Component* parent);
    ~ClickAndDragSelector() override;

    /** Adds a child that clicks on press; any other child throws. */
    void AddChild(DeclarativeUI::SmartComponent* child);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    /** Builds the selector of a "click_and_drag_selector" action element. */
    static ClickAndDragSelector* Create(const xml_tools::XmlNode* node, const std::string& name,
                                        DeclarativeUI::BuildContext& context);

    float GetSelectionValue() const { return mSelectionValue; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetChildren() const { return mChildren; }

private:
    void ForwardToSlider(Slider* pressed, const juce::MouseEvent& event);
    /** Gives the sliders the drag was forwarded to their own press handling back and ends their gestures. */
    void ReleaseTargets();

    juce::Component::SafePointer<juce::Component> mParent;
    std::vector<DeclarativeUI::SmartComponent*> mChildren;
    std::vector<juce::Component::SafePointer<Slider>> mTargets;
    bool mDraggingOntoSliders = false;
    float mSelectionValue = -1.0f;
};
} // namespace Brivant::JuceBrivantLib
