#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brivant::JuceBrivantLib
{
/** A small round dot dragged with the left button, kept on its pad by the pad's constrainer. */
class BrivantDot : public juce::Component
{
public:
    BrivantDot();
    ~BrivantDot() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    /** The limits of drags; not owned, null off a pad. */
    void SetConstrainer(juce::ComponentBoundsConstrainer* constrainer) { mConstrainer = constrainer; }
    bool IsDragging() const { return mDragging; }

private:
    bool mDragging = false;
    juce::Path mShape;
    juce::ComponentDragger mDragger;
    juce::ComponentBoundsConstrainer* mConstrainer = nullptr;

    JUCE_DECLARE_NON_COPYABLE(BrivantDot)
};
} // namespace Brivant::JuceBrivantLib
