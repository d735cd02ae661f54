#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Brivant::JuceBrivantLib
{
class IPresetManager;

/** Delivers a preset manager's notifications to its listeners on the JUCE message thread. */
class IPresetManagerMessageListener : public juce::MessageListener
{
public:
    /** One notification code on its way to the message thread. */
    class Message : public juce::Message
    {
    public:
        explicit Message(std::int32_t code) : mCode(code) {}
        const std::int32_t mCode;
    };

    explicit IPresetManagerMessageListener(IPresetManager* manager) : mManager(manager) {}

    /** Hands the code of a Message to the manager's listeners; other messages are ignored. */
    void handleMessage(const juce::Message& message) override;

private:
    IPresetManager* mManager;

    JUCE_DECLARE_NON_COPYABLE(IPresetManagerMessageListener)
};
} // namespace Brivant::JuceBrivantLib
