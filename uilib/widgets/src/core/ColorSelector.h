#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <string>
#include <vector>

#include "uiengine/Signals.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class SmartComponent;
}

/** A window with a colour picker over a list of named colours, written to a file after every change. */
class ColorSelector : public juce::DocumentWindow, public DeclarativeUI::Signals, public juce::ChangeListener
{
public:
    struct NamedColour
    {
        juce::Colour colour;
        std::string name;
    };

    /** Connects "ColorChanged" to target's "UpdateOnColorChanged" when a target is given. */
    explicit ColorSelector(DeclarativeUI::SmartComponent* target = nullptr);
    ~ColorSelector() override;

    bool keyStateChanged(bool isKeyDown) override;
    void closeButtonPressed() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /** Shows the current entry: title and picker colour. */
    void ApplyCurrentColour();
    /** Writes "name : AARRGGBB" per entry to color.txt in the desktop folder under HOME. */
    void WriteColoursFile() const;
    /** The file WriteColoursFile writes. */
    static std::string GetColoursFilePath();
    /** Moves the selection by delta entries, wrapping around. */
    void MoveSelection(int delta);

    juce::ColourSelector mPicker;
    std::vector<NamedColour> mColours;
    int mCurrentIndex = -1;
    boost::signals2::signal<void()> mChanged;
};
} // namespace Brivant::JuceBrivantLib
