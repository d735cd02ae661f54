#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panelcontrols/BrivantDot.h"

namespace Brivant::JuceBrivantLib
{
/** A plain two-dimensional pad on which its dots are dragged; placed from code. */
class BrivantXYController : public juce::Component
{
public:
    /** How much of a dragged dot stays on the pad on each side, in pixels. */
    static constexpr int kOnscreenAmount = 5;

    BrivantXYController();
    ~BrivantXYController() override;

    void paint(juce::Graphics& g) override;

    /** Takes ownership of dot and centres it on (x, y). */
    virtual void AddDot(BrivantDot* dot, int x, int y);

    int GetNumDots() const { return mDots.size(); }
    BrivantDot* GetDot(int index) const { return mDots[index]; }
    juce::ComponentBoundsConstrainer& GetConstrainer() { return mConstrainer; }

private:
    juce::OwnedArray<BrivantDot> mDots;
    juce::ComponentBoundsConstrainer mConstrainer;

    JUCE_DECLARE_NON_COPYABLE(BrivantXYController)
};
} // namespace Brivant::JuceBrivantLib
