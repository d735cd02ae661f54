#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace Brivant::Testing
{
/**
    What a loaded machine may add, under AddressSanitizer, to a wait that the code bounds. A test
    judges a time against the code's own bound plus this margin, and sets up the fault it is to
    catch so that the fault costs clearly more than that: a longer stall, a longer time-out.
*/
inline constexpr std::chrono::milliseconds kLoadedMachineMargin{5000};

/** A duration as "<n> ms", for the message of a time bound that failed. */
std::string InMilliseconds(std::chrono::nanoseconds duration);

/** Tests condition every few milliseconds until it holds or limit passes; the condition's last value. */
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
} // namespace Brivant::Testing
