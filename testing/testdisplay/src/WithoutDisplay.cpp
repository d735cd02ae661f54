/*
 * Builds the command lines and expected messages for running a program where it can show no
 * window. A MissingDisplay carries env arguments, which WithoutDisplay places in front of the
 * command, and LinesWith then picks lines out of the output.
 */
#include "testdisplay/WithoutDisplay.h"

#include <unistd.h>

#include <random>

namespace Brivant::Testing
{
namespace
{
/** A display number of a range that the tests' other X servers do not use, with no server on it now. */
std::string UnusedDisplayNumber()
{
    static std::mt19937 random(std::random_device{}());
    for (;;)
    {
        // The remainder is 0 to 999, so the number lies between 1000 and 1999: a draw of 2345
        // gives 1345.
        const std::string n = std::to_string(1000 + random() % 1000);
        // An X server marks its display number with a lock file and a socket; a number with either
        // is passed over.
        if (::access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0 &&
            ::access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0)
            return n;
    }
}
} // namespace

std::vector<MissingDisplay> MissingDisplays()
{
    // Drawn once, so that the environment and the expected message name the same display.
    const std::string absent = ":" + UnusedDisplayNumber();
    return {
        {"no DISPLAY", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}, "DISPLAY is not set;"},
        {"only WAYLAND_DISPLAY",
         {"-u", "DISPLAY", "WAYLAND_DISPLAY=wayland-0"},
         "DISPLAY is not set (WAYLAND_DISPLAY is, but the program draws through X11 only"},
        {"a display that does not exist",
         {"DISPLAY=" + absent},
         "the X display \"" + absent + "\" named by DISPLAY cannot be opened"},
    };
}

std::vector<std::string> WithoutDisplay(const MissingDisplay& missing, const std::vector<std::string>& command,
                                        const std::string& stdoutFile)
{
    std::vector<std::string> arguments = {"/usr/bin/timeout", "60", "/usr/bin/env"};
    arguments.insert(arguments.end(), missing.mEnvironment.begin(), missing.mEnvironment.end());
    // Standard error to where standard output went, then standard output to the file.
    arguments.insert(arguments.end(), {"/bin/sh", "-c", "exec \"$@\" 2>&1 >\"$0\"", stdoutFile});
    // The shell takes stdoutFile as $0 and these words as $1 onwards, so an argument such as "a b"
    // stays whole without quoting.
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

std::vector<std::string> LinesWith(const std::vector<std::string>& output, const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : output)
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

MissingDisplay EightBitDisplay(const PrivateXServer& server)
{
    // Only the name is kept, so server must outlive the program's run.
    return {"an X server of 8-bit colour only",
            {"DISPLAY=" + server.GetDisplayName()},
            "the X display \"" + server.GetDisplayName() + "\" gives the program no window to draw in"};
}
} // namespace Brivant::Testing
