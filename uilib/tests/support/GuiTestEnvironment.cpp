/*
 * Keeps JUCE's GUI side initialised for the whole test run and lets tests run the message loop,
 * either for a fixed time or until a condition holds.
 */
#include "GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace Brivant::Testing
{
namespace
{
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { mInitialiser.reset(); }
    bool IsInitialised() const { return mInitialiser != nullptr; }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mInitialiser;
};

// Registered during static initialisation, ahead of RUN_ALL_TESTS; GoogleTest owns the environment
// and deletes it.
JuceGuiEnvironment* gEnvironment =
    static_cast<JuceGuiEnvironment*>(::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment));
} // namespace

bool GuiTestEnvironment::IsInitialised()
{
    return gEnvironment != nullptr && gEnvironment->IsInitialised();
}

void PumpMessageLoop(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool PumpMessageLoopUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMilliseconds);
    while (!condition())
    {
        // The condition gets a last look at the deadline, so one that has just turned true still
        // counts.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}
} // namespace Brivant::Testing
