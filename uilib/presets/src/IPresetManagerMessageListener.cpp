/*
 * Casts each incoming JUCE message to its own notification type and forwards the code to the
 * preset manager.
 */
#include "IPresetManagerMessageListener.h"

#include "presets/IPresetManager.h"

namespace Brivant::JuceBrivantLib
{
void IPresetManagerMessageListener::handleMessage(const juce::Message& message)
{
    if (const auto* notification = dynamic_cast<const Message*>(&message))
        mManager->DeliverManagerMessage(notification->mCode);
}
} // namespace Brivant::JuceBrivantLib
