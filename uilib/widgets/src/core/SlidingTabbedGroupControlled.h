#pragma once

#include <juce_events/juce_events.h>

#include "core/TabbedGroup.h"

namespace Brivant::JuceBrivantLib
{
/** A bound tabbed group whose pages slide horizontally into place, by the shorter way round. */
class SlidingTabbedGroupControlled : public TabbedGroupControlled, public juce::Timer
{
public:
    /** Ticks of one slide, and the time between them. */
    static constexpr int kSlideTicks = 12;
    static constexpr int kTickMs = 50;

    SlidingTabbedGroupControlled(const std::string& name, bool selectOnMouseEntry,
                                 DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~SlidingTabbedGroupControlled() override;

    /** Slides to the parameter's page; the index is not used. The first activation switches at once. */
    void SetActive(int index) override;
    void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    int GetFrom() const { return mFrom; }
    int GetTo() const { return mTo; }
    bool IsBackward() const { return mBackward; }

private:
    juce::Component* Page(int index) const;

    int mFrom = 0;
    int mTo = 0;
    int mStep = 0;
    bool mBackward = false;
    bool mStarted = false;
};
} // namespace Brivant::JuceBrivantLib
