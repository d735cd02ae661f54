/*
 * Holds, for each animated component, an ordered list of steps and at most one move in progress,
 * with a juce::Timer as the clock, so its callback runs on the message thread. AddStep fills the
 * lists that a later Animate call plays. Three maps share the component's address as key: the
 * steps, the running moves and a guarded pointer that tells whether the component still exists.
 */
#pragma once

#include <juce_events/juce_events.h>

#include <map>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** One step of a component: rectangles as fractions of the animator's root. */
struct AnimationStep
{
    // Being fractions, the values do not depend on the root's pixel size: an x of 0.5 is 400 in a
    // root 800 wide and 600 in one 1200 wide.
    float initialX = 0.0f, initialY = 0.0f, initialWidth = 0.0f, initialHeight = 0.0f;
    float finalX = 0.0f, finalY = 0.0f, finalWidth = 0.0f, finalHeight = 0.0f;
    float duration = 0.0f;
    int easing = 0;
    bool drawAsImage = true;
    bool toFront = false;
};

/** The move of one component through its steps. */
struct StepMove
{
    int stepIndex = 0;
    int direction = 0;
    float from[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float to[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float duration = 0.0f;
    int easing = 0;
    int64_t lastTick = 0;
    double elapsed = 0.0;
    bool running = false;
};

/** Moves and resizes components through steps along easing curves, forward or backward. */
class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public DeclarativeUI::Slots,
                                      public DeclarativeUI::Signals,
                                      public DeclarativeUI::IViewControlled,
                                      public juce::Timer
{
public:
    MultipleStepComponentAnimator(const std::string& name, DeclarativeUI::SmartComponent* root,
                                  DeclarativeUI::IParameterControllerGenerator* generator, unsigned int paramId);
    ~MultipleStepComponentAnimator() override;

    static MultipleStepComponentAnimator* Create(const xml_tools::XmlNode* node, const std::string& name,
                                                 DeclarativeUI::BuildContext& context);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void timerCallback() override;
    void OnParameterChanged(uint32_t paramId) override;

    /** 1 plays every component's steps forward, 0 backward. */
    void Animate(int direction);
    /** Appends a step to a component's list. */
    void AddStep(juce::Component* component, const AnimationStep& step)
    {
        // The first call for a component creates its list, and call order sets the index: the
        // first step is 0, the next 1. Adding an equal step again stores it twice.
        mSteps[component].push_back(step);
        // The SafePointer turns null when the component is deleted, while the raw key keeps the
        // old address. Check this entry before dereferencing a key from any of the maps.
        mAlive[component] = component;
    }

    bool IsImmediate() const { return mImmediate; }
    // Gives a reference to the live map, not a copy, so its contents follow the animator's state.
    const std::map<juce::Component*, StepMove>& GetRunningMoves() const { return mRunningMoves; }

    boost::signals2::signal<void(int)> mRunningSignal;

private:
    void AnimateComponent(juce::Component* component, int direction);
    void StartStep(juce::Component* component, int direction, int previousIndex);
    void Advance(juce::Component* component, StepMove& move, int64_t now);
    void SetBounds(juce::Component* component, int x, int y, int width, int height);
    static void SetSnapshotMode(juce::Component* component, bool on);

    DeclarativeUI::SmartComponent* mRoot;
    bool mImmediate = false;
    std::map<juce::Component*, StepMove> mRunningMoves;
    std::map<juce::Component*, std::vector<AnimationStep>> mSteps;
    // Components may be destroyed before the animator: they are skipped then.
    std::map<juce::Component*, juce::Component::SafePointer<juce::Component>> mAlive;
};
} // namespace Brivant::JuceBrivantLib
