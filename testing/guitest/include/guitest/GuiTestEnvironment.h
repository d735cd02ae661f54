#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Brivant::Testing
{
/**
    The JUCE GUI environment of uilib_tests: one juce::ScopedJuceInitialiser_GUI for the whole
    test run, installed as a gtest global environment by GuiTestEnvironment.cpp. Tests run on the
    message thread (the test main's thread).
*/
class GuiTestEnvironment
{
public:
    /** True once the JUCE GUI subsystem is initialised for the run. */
    static bool IsInitialised();
};

/** Dispatches pending messages (timers, async updates) for about milliseconds, then returns. */
void PumpMessageLoop(int milliseconds);

/**
    Dispatches messages until condition holds; returns the condition. timeoutMilliseconds is the time
    that the code takes for it at the most: the wait allows a loaded machine's margin
    (kLoadedMachineMargin, testmain/TimeBounds.h) beyond it, so that a busy machine never fails a test
    that waits for something to happen.
*/
bool PumpMessageLoopUntil(const std::function<bool()>& condition, int timeoutMilliseconds);
} // namespace Brivant::Testing
