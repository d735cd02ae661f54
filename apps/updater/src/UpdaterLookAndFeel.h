#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brivant::Updater
{
/** The update program's look-and-feel: a flat light-blue progress bar with a contrasting percentage. */
class UpdaterLookAndFeel : public juce::LookAndFeel_V3
{
public:
    UpdaterLookAndFeel();

    /** Fills width x progress (limited to [0, 1]) with the foreground colour over the background. */
    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& text) override;

    JUCE_DECLARE_NON_COPYABLE(UpdaterLookAndFeel)
};
} // namespace Brivant::Updater
