#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
class SmartComponent;
struct BuildContext;
} // namespace DeclarativeUI

/** The settings of a component flasher and the running state of its flash. */
struct ComponentFlasherAttributes
{
    /** Steps are ticks per second times milliseconds over 1000, in unsigned 32-bit arithmetic. */
    ComponentFlasherAttributes(uint32_t refreshRate = 20, uint32_t fadeInMs = 0, uint32_t fadeOutMs = 1000);

    juce::Colour mFlashColour{0xffffffffu};
    float mFlashAlpha = 1.0f;
    uint32_t mFadeInSteps;
    uint32_t mFadeOutSteps;
    uint32_t mRefreshRate;
    uint32_t mStep = 0;
    bool mFadingIn = true;
};

/**
    A behaviour object that makes the background, foreground or text colour of listed components
    fade towards a flash colour and back, stepped by a timer, each time its slot
    "FlashComponents" is called.
*/
class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         public juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    static constexpr const char* kTag = "component-flasher";
    static constexpr const char* kFlashSlot = "FlashComponents";

    /** Which colour of a component flashes. */
    enum FlashType : int
    {
        kFlashBackground = 0,
        kFlashForeground = 1,
        kFlashText = 2
    };

    struct FlashEntry
    {
        int type = kFlashBackground;
        juce::Colour flashColour;
        float flashAlpha = 1.0f;
        juce::Colour baseColour;
        juce::Colour currentColour;
        bool active = false;
    };

    static ComponentFlasher* Create(const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::BuildContext& context);

    ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes);
    ~ComponentFlasher() override;
    ComponentFlasher(const ComponentFlasher&) = delete;
    ComponentFlasher& operator=(const ComponentFlasher&) = delete;

    /** Lists a component; transparentWhite as colour means the flasher's own colour and alpha. */
    void AddComponent(DeclarativeUI::SmartComponent* component, int type, juce::Colour colour);
    /** Changes the flash colour (its alpha the peak share) of a listed component. */
    void SetComponentFlashColour(DeclarativeUI::SmartComponent* component, juce::Colour colour);
    /** Starts a flash, restoring a running one first. */
    void FlashComponents();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    const std::map<DeclarativeUI::SmartComponent*, FlashEntry>& GetEntries() const { return mEntries; }

    /** The colour of type of a component; transparentWhite for an unknown type. */
    static juce::Colour ReadColour(DeclarativeUI::SmartComponent& component, int type);
    /** Writes the colour of type and repaints; nothing for an unknown type. */
    static void WriteColour(DeclarativeUI::SmartComponent& component, int type, juce::Colour colour);

private:
    void RestoreColours();
    static juce::Colour Mix(const FlashEntry& entry, uint32_t step, uint32_t divisor);

    std::map<DeclarativeUI::SmartComponent*, FlashEntry> mEntries;
};
} // namespace Brivant::JuceBrivantLib
