/*
 * Sets the bar's colour and paints the progress bar as two flat rectangles with optional text on
 * top. The colours are looked up through the bar, so one set on the bar itself wins over the one
 * set here.
 */
#include "UpdaterLookAndFeel.h"

namespace Brivant::Updater
{
UpdaterLookAndFeel::UpdaterLookAndFeel()
{
    setColour(juce::ProgressBar::foregroundColourId, juce::Colours::lightblue);
}

void UpdaterLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& text)
{
    const juce::Colour background = bar.findColour(juce::ProgressBar::backgroundColourId);
    const juce::Colour foreground = bar.findColour(juce::ProgressBar::foregroundColourId);
    g.setColour(background);
    g.fillRect(0, 0, width, height);

    if (progress > 1.0)
        progress = 1.0;
    if (!(progress > 0.0)) // negative or not a number
        progress = 0.0;
    g.setColour(foreground);
    // The cast drops the fraction: a width of 250 at 0.335 fills 83 pixels.
    g.fillRect(0, 0, static_cast<int>(width * progress), height);

    if (text.isNotEmpty())
    {
        // Chosen to stand out from both colours, since the text may lie across the edge between
        // them.
        g.setColour(juce::Colour::contrasting(background, foreground));
        g.setFont(static_cast<float>(height) * 0.6f);
        g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
    }
}
} // namespace Brivant::Updater
