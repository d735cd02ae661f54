/*
 * Fades a chosen colour of listed components towards a flash colour and back. Create reads the
 * settings and the components from a node, and the slot registered in the constructor starts a
 * flash. FlashComponents paints the first step and starts the timer; timerCallback then moves one
 * step count, shared by the whole list, up through the fade in and down through the fade out. Each
 * entry remembers the last colour written, so that a change made elsewhere drops its component
 * from the running flash.
 */
#include "panelcontrols/ComponentFlasher.h"

#include <memory>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/SmartComponent.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Stands for "no colour given" in AddComponent, so a component cannot be listed with exactly this
// colour as its own.
const juce::Colour kTransparentWhite(0x00ffffffu);

/** A count expression of the node truncated to an integer; 0 for negative values, fallback when absent. */
uint32_t Count(const xml_tools::XmlNode* node, const char* attribute, uint32_t fallback, const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
    if (a == nullptr)
        return fallback;
    const double value = DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants);
    // Written as a negation so that NaN also gives 0.
    if (!(value > 0.0))
        return 0;
    // The cap comes before the cast because converting a double beyond the range of uint32_t is
    // undefined.
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}
} // namespace

// The defaults 20, 0 and 1000 give no fade in and 20 * 1000 / 1000 = 20 fade-out steps. A short
// fade in may round down to 0 steps and is then skipped, but a fade out has at least one: 10 ticks
// per second over 50 ms make 500, which is below 1000 and counts as 1.
ComponentFlasherAttributes::ComponentFlasherAttributes(uint32_t refreshRate, uint32_t fadeInMs, uint32_t fadeOutMs)
    : mFadeInSteps(refreshRate * fadeInMs / 1000u),
      mFadeOutSteps(refreshRate * fadeOutMs < 1000u ? 1u : refreshRate * fadeOutMs / 1000u),
      mRefreshRate(refreshRate)
{
}

// The listed components are looked up by title below the context's root, so they must already be
// there when this node is read. A title that is not found or an unknown flash type ends the build
// with an exception.
ComponentFlasher* ComponentFlasher::Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& context)
{
    ComponentFlasherAttributes attributes(Count(node, "refresh-rate", 20, context), Count(node, "fade-in", 0, context),
                                          Count(node, "fade-out", 1000, context));
    if (const xml_tools::XmlAttribute* colour = node->first_attribute("flash-color"))
    {
        // The alpha is split off as the peak share of the mix and the colour is kept opaque: an
        // alpha of one half fades about halfway to it.
        const juce::Colour flash = BColour::GetColourFromAttribute(colour, context);
        attributes.mFlashAlpha = flash.getFloatAlpha();
        attributes.mFlashColour = flash.withAlpha(1.0f);
    }
    // Owned until returned, so that a later child's error unregisters the components already added.
    auto flasher = std::make_unique<ComponentFlasher>(name, attributes);
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || DeclarativeUI::UIBuilderUtils::NodeName(child) != "smartcomponent")
            continue;
        const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(child, "title");
        const std::string componentName = DeclarativeUI::ReplaceAll(std::string(title->value()), context.mMacros);
        DeclarativeUI::SmartComponent* component =
            context.mRoot != nullptr ? context.mRoot->FindChildComponent(componentName, true) : nullptr;
        if (component == nullptr)
            throw CException("[ComponentFlasher] Unknown component " + componentName, "Create", __LINE__);
        const xml_tools::XmlAttribute* flashType = xml_tools::RequiredAttribute(child, "flash-type");
        const std::string typeText = flashType->value();
        int type = kFlashBackground;
        if (typeText == "bg-color")
            type = kFlashBackground;
        else if (typeText == "fg-color")
            type = kFlashForeground;
        else if (typeText == "text-color")
            type = kFlashText;
        else
            throw CException(std::string("Unknown ") + "flash-type" + " in " + kTag + " " + name + ": " + typeText, __FILE__,
                             __LINE__);
        const xml_tools::XmlAttribute* colour = child->first_attribute("flash-color");
        flasher->AddComponent(component, type,
                              colour != nullptr ? BColour::GetColourFromAttribute(colour, context) : kTransparentWhite);
    }
    return flasher.release();
}

ComponentFlasher::ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes)
    : ISmartComponentListener(name), ComponentFlasherAttributes(attributes)
{
    RegisterSlot(kFlashSlot, DeclarativeUI::kSignalVoid, std::function<void()>([this] { FlashComponents(); }));
}

ComponentFlasher::~ComponentFlasher()
{
    stopTimer();
    // The components may live on, so they must not keep a pointer to this listener.
    for (auto& [component, entry] : mEntries)
        component->RemoveListener(this);
    mEntries.clear();
}

juce::Colour ComponentFlasher::ReadColour(DeclarativeUI::SmartComponent& component, int type)
{
    switch (type)
    {
        case kFlashBackground: return component.mBackgroundColour;
        case kFlashForeground: return component.mForegroundColour;
        case kFlashText: return component.mTextColour;
        default: return kTransparentWhite;
    }
}

void ComponentFlasher::WriteColour(DeclarativeUI::SmartComponent& component, int type, juce::Colour colour)
{
    switch (type)
    {
        case kFlashBackground: component.mBackgroundColour = colour; break;
        case kFlashForeground: component.mForegroundColour = colour; break;
        case kFlashText: component.SetTextColour(colour); break;
        default: return;
    }
    // Two of the colours are plain fields whose assignment redraws nothing, so the repaint is
    // requested here.
    component.repaint();
}

void ComponentFlasher::AddComponent(DeclarativeUI::SmartComponent* component, int type, juce::Colour colour)
{
    if (component == nullptr)
        return;
    FlashEntry entry;
    entry.type = type;
    if (colour == kTransparentWhite)
    {
        entry.flashColour = mFlashColour;
        entry.flashAlpha = mFlashAlpha;
    }
    else
    {
        entry.flashColour = colour.withAlpha(1.0f);
        entry.flashAlpha = colour.getFloatAlpha();
    }
    // These are starting values only: FlashComponents reads the base colour again at the start of
    // a flash.
    entry.baseColour = entry.currentColour = ReadColour(*component, type);
    // The map holds one entry per component, so listing a component again replaces its earlier
    // type and colours.
    mEntries[component] = entry;
    component->AddListener(this);
}

// A running flash takes the new colour at its next tick. Transparent white has no special meaning
// here: its alpha of 0 makes the flash invisible.
void ComponentFlasher::SetComponentFlashColour(DeclarativeUI::SmartComponent* component, juce::Colour colour)
{
    const auto it = mEntries.find(component);
    if (it == mEntries.end())
        return;
    it->second.flashAlpha = colour.getFloatAlpha();
    it->second.flashColour = colour.withAlpha(1.0f);
}

juce::Colour ComponentFlasher::Mix(const FlashEntry& entry, uint32_t step, uint32_t divisor)
{
    const float share = divisor > 0 ? static_cast<float>(step) * entry.flashAlpha / static_cast<float>(divisor) : 0.0f;
    return entry.baseColour.interpolatedWith(entry.flashColour, share);
}

void ComponentFlasher::RestoreColours()
{
    stopTimer();
    mStep = 0;
    // Entries that have finished or that the timer has dropped are inactive and are not written
    // back.
    for (auto& [component, entry] : mEntries)
        if (entry.active && component != nullptr)
            WriteColour(*component, entry.type, entry.baseColour);
}

void ComponentFlasher::FlashComponents()
{
    // Must come before the base colours are read: a flash restarted midway would otherwise take
    // its own blended colour as the new base.
    RestoreColours();
    // Without ticks per second there is no period to step by: nothing flashes.
    if (mRefreshRate == 0)
        return;
    mFadingIn = mFadeInSteps != 0;
    // With a fade in, the first colour painted is the base itself; without one, the flash starts
    // at its peak and only fades out.
    mStep = mFadingIn ? 0 : mFadeOutSteps;
    const uint32_t divisor = mFadingIn ? mFadeInSteps : mFadeOutSteps;
    for (auto& [component, entry] : mEntries)
    {
        if (component == nullptr)
            continue;
        entry.baseColour = ReadColour(*component, entry.type);
        entry.currentColour = Mix(entry, mStep, divisor);
        entry.active = true;
        WriteColour(*component, entry.type, entry.currentColour);
    }
    // At 20 ticks per second the period is 50 ms.
    startTimer(static_cast<int>(1000.0 / static_cast<double>(mRefreshRate)));
}

// With 2 fade-in and 3 fade-out steps the ticks paint steps 1 and 2 of 2, then 2, 1 and 0 of 3,
// and the sixth tick stops the timer.
void ComponentFlasher::timerCallback()
{
    uint32_t divisor = mFadeOutSteps;
    if (mFadingIn && mStep < mFadeInSteps)
    {
        ++mStep;
        divisor = mFadeInSteps;
    }
    else
    {
        if (mFadingIn)
        {
            mFadingIn = false;
            // The fade in has just painted the peak, so the decrement below goes straight on to
            // the first lower step.
            mStep = mFadeOutSteps;
        }
        if (mStep == 0)
        {
            stopTimer();
            return;
        }
        --mStep;
    }
    for (auto& [component, entry] : mEntries)
    {
        if (component == nullptr || !entry.active)
            continue;
        if (ReadColour(*component, entry.type) != entry.currentColour)
        {
            // Someone else changed the colour: leave it to them.
            entry.active = false;
            continue;
        }
        entry.currentColour = Mix(entry, mStep, divisor);
        WriteColour(*component, entry.type, entry.currentColour);
        // Step 0 has put the base colour back. Ending the entry here keeps a later restore from
        // overwriting a colour set after the flash.
        if (!mFadingIn && mStep == 0)
            entry.active = false;
    }
}

void ComponentFlasher::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // The pointer has to leave the map before the next tick or restore would use it.
    mEntries.erase(component);
}

BRIVANT_UI_REGISTRATION(widgets_component_flasher)
{
    DeclarativeUI::ElementRegistry::RegisterAction(
        ComponentFlasher::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name,
           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::ISmartComponentListener* {
            return ComponentFlasher::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
