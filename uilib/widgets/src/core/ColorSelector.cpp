#include "core/ColorSelector.h"

#include <cstdlib>
#include <fstream>

#include "uiengine/SmartComponent.h"
#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib
{
ColorSelector::ColorSelector(DeclarativeUI::SmartComponent* target)
    : juce::DocumentWindow("Color Selector", juce::Colours::white, juce::DocumentWindow::allButtons, true),
      mPicker(juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
                  juce::ColourSelector::showSliders,
              4, 7)
{
    RegisterSignal("ColorChanged", DeclarativeUI::kSignalVoid, &mChanged);
    mPicker.addChangeListener(this);
    if (target != nullptr && !DeclarativeUI::SignalConnector(this, target).Connect("ColorChanged", "UpdateOnColorChanged"))
        BRIVANT_THROW("Cannot connect signal ColorChanged from ColorSelector to slot UpdateOnColorChanged from SmartComponent");
}

ColorSelector::~ColorSelector()
{
    mPicker.removeChangeListener(this);
    mChanged.disconnect_all_slots();
    clearContentComponent();
}

void ColorSelector::MoveSelection(int delta)
{
    if (mColours.empty())
        return;
    const int count = static_cast<int>(mColours.size());
    mCurrentIndex = mCurrentIndex < 0 && delta > 0 ? 0 : ((mCurrentIndex + delta) % count + count) % count;
    ApplyCurrentColour();
}

bool ColorSelector::keyStateChanged(bool /*isKeyDown*/)
{
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::backspaceKey))
        MoveSelection(-1);
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey))
        MoveSelection(1);
    return true;
}

void ColorSelector::closeButtonPressed()
{
    setVisible(false);
}

void ColorSelector::ApplyCurrentColour()
{
    if (mCurrentIndex < 0)
        return;
    const NamedColour& entry = mColours.at(static_cast<size_t>(mCurrentIndex));
    setName(juce::String("Color Selector : " + entry.name));
    mPicker.setCurrentColour(entry.colour);
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (dynamic_cast<juce::ColourSelector*>(source) != nullptr && mCurrentIndex >= 0)
        mColours.at(static_cast<size_t>(mCurrentIndex)).colour = mPicker.getCurrentColour();
    WriteColoursFile();
    mChanged();
}

std::string ColorSelector::GetColoursFilePath()
{
    std::string path = "~/Desktop/";
    if (const char* home = std::getenv("HOME"))
        path = std::string(home) + path.substr(1);
    return path + "/color.txt";
}

void ColorSelector::WriteColoursFile() const
{
    std::ofstream file(GetColoursFilePath(), std::ios::out | std::ios::trunc);
    if (!file.is_open())
        return;
    for (const NamedColour& entry : mColours)
        file << entry.name << " : " << entry.colour.toString().toStdString() << "\n";
}
} // namespace Brivant::JuceBrivantLib
