/*
 * Shows a text bubble on the desktop beside a target and fades it out after a deadline. ShowAt
 * lays the text out and displays it, HideAfter stores the deadline in mExpiry and starts a timer,
 * and HideIfExpired, run by that timer, compares the clock with it. The registration at the end
 * stores a bubble and its manager in the builder and gives the builder a function that enrols
 * components.
 */
#include "tooltips/Tooltip.h"

#include <memory>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kBubblePeriodMs = 77;
constexpr const char* kTooltipBubbleService = "TextTooltip";
} // namespace

Tooltip::Tooltip()
{
    setAlwaysOnTop(true);
    // Removes the drop shadow that juce::BubbleComponent installs by default.
    setComponentEffect(nullptr);
}

Tooltip::~Tooltip()
{
    stopTimer();
}

void Tooltip::ShowAt(juce::Component* target, const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.append(text, juce::Font(14.0f));
    attributed.setJustification(juce::Justification::centred);
    // Must come before setPosition, which sizes the bubble through getContentSize and so reads
    // mLayout. Longer lines wrap at 256 pixels.
    mLayout.createLayout(attributed, 256.0f);
    setPosition(target);
    toFront(false);
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    setAlpha(1.0f);
    repaint();
}

void Tooltip::HideAfter(int milliseconds)
{
    // A delay of 500 at counter 10000 gives 10500; zero or a negative delay stores 0, which
    // HideIfExpired takes as no deadline.
    mExpiry = milliseconds >= 1 ? juce::Time::getMillisecondCounter() + static_cast<uint32_t>(milliseconds) : 0;
    if (!isTimerRunning())
        startTimer(kBubblePeriodMs);
}

void Tooltip::mouseDown(const juce::MouseEvent& /*event*/)
{
    mExpiry = 0;
    if (!isTimerRunning())
        startTimer(kBubblePeriodMs);
}

void Tooltip::getContentSize(int& width, int& height)
{
    width = static_cast<int>(mLayout.getWidth()) + 16;
    height = static_cast<int>(mLayout.getHeight()) + 16;
}

void Tooltip::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::textColourId, false));
    mLayout.draw(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void Tooltip::HideIfExpired()
{
    if (mExpiry != 0 && juce::Time::getMillisecondCounter() > mExpiry)
    {
        // mExpiry stays in the past, so a timer left running would start the fade again at the
        // next tick.
        stopTimer();
        juce::Desktop::getInstance().getAnimator().fadeOut(this, 150);
    }
}

ParamTooltip* ParamTooltip::Create(const xml_tools::XmlNode* node, const std::string& name)
{
    auto tooltip = std::make_unique<ParamTooltip>();
    tooltip->setName(name);
    if (const xml_tools::XmlAttribute* a = node->first_attribute("display-all-notified"))
        tooltip->mDisplayAllNotified = xml_tools::ParseBoolAttribute(a->value(), "param_tooltip", a->name());
    return tooltip.release();
}

BRIVANT_UI_REGISTRATION(widgets_tooltip)
{
    DeclarativeUI::ElementRegistry::RegisterShared(
        "text_tooltip", [](const xml_tools::XmlNode*, DeclarativeUI::UIBuilder& builder) {
            // The builder owns the bubble with the managers; the manager only shows texts in it.
            Tooltip* bubble = builder.SetSharedService(kTooltipBubbleService, std::make_unique<Tooltip>());
            builder.SetSharedService(kTextTooltipService, std::make_unique<TextTooltipManager>(bubble));
            // The component is passed twice, as the watched object and as the source of the text.
            builder.mTextTooltipRegistrar = [&builder](DeclarativeUI::SmartComponent* component) {
                if (auto* tooltips = builder.GetSharedService<TextTooltipManager>(kTextTooltipService))
                    tooltips->RegisterComponent(component, component);
            };
        });
}
} // namespace Brivant::JuceBrivantLib
