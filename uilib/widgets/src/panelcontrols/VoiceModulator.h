#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    A container whose children stand for voices: when a voice's parameter reaches exactly 1, the
    child of that voice takes the active colour as its foreground colour for a moment.
    Bound either to one parameter per voice or to one parameter whose value picks the voice.
*/
class VoiceModulator : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr const char* kTag = "voicemodulator";
    static constexpr const char* kActiveColourAttribute = "active-color";
    /** How long a child stays tinted, in milliseconds. */
    static constexpr int kTintDuration = 300;

    static VoiceModulator* Create(const xml_tools::XmlNode* node, const std::string& name,
                                  DeclarativeUI::BuildContext& context);

    /** One parameter per voice, the first id standing for the first child. */
    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds);
    /** One parameter whose value, scaled to the child count, picks the child. */
    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~VoiceModulator() override;

    virtual void OnParameterChanged(uint32_t paramId) override;
    void timerCallback() override;

    /** Tints or restores the child of a voice: a parameter id in the list form, a child index otherwise. */
    void HighlightChild(uint32_t voice);

    void SetActiveColour(juce::Colour colour) { mActiveColour = colour; }
    juce::Colour GetActiveColour() const { return mActiveColour; }
    juce::Colour GetSavedColour() const { return mSavedColour; }
    int GetTintedChild() const { return mTintedChild; }
    bool IsListForm() const { return mListForm; }

private:
    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mSavedColour{0x00000000u};
    uint32_t mFirstParamId = 0;
    int mTintedChild = -1;
    bool mListForm = false;
};
} // namespace Brivant::JuceBrivantLib
