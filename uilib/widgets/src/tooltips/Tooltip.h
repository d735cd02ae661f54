#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
/** A small bubble floating on the desktop beside a target, fading out once its expiry has passed. */
class Tooltip : public juce::BubbleComponent, public juce::Timer
{
public:
    Tooltip();
    ~Tooltip() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    /** Fades the bubble out when its expiry has passed. */
    virtual void HideIfExpired();
    void timerCallback() override { HideIfExpired(); }

    /** Shows text pointing at target; the expiry is left as it is. */
    void ShowAt(juce::Component* target, const juce::String& text);
    /** Fades the bubble out milliseconds from now (never for less than 1). */
    void HideAfter(int milliseconds);

    uint32_t GetExpiry() const { return mExpiry; }
    const juce::TextLayout& GetLayout() const { return mLayout; }

protected:
    juce::TextLayout mLayout;
    uint32_t mExpiry = 0;
};

/** A bubble with the "display-all-notified" flag, which nothing reads. */
class ParamTooltip : public Tooltip
{
public:
    static ParamTooltip* Create(const xml_tools::XmlNode* node, const std::string& name);
    bool mDisplayAllNotified = false;
};
} // namespace Brivant::JuceBrivantLib
