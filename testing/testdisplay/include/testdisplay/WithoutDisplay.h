#pragma once

#include <string>
#include <vector>

#include "testdisplay/XTestDisplay.h"

// Starting the programs where they find no display to show a window on.
namespace Brivant::Testing
{
/** One way of starting a program without a usable display. */
struct MissingDisplay
{
    std::string mName;
    /** The arguments of env(1) that make it: "-u" and a name to unset, or "NAME=value". */
    std::vector<std::string> mEnvironment;
    /** What the program's message says is missing. */
    std::string mProblem;
};

/** DISPLAY not set, only WAYLAND_DISPLAY set, and DISPLAY naming an X display that does not exist. */
std::vector<MissingDisplay> MissingDisplays();

/**
    The argument vector that runs command in missing's environment, for at most a minute, with
    its standard output written to stdoutFile: what the vector's process writes is the command's
    standard error alone.
*/
std::vector<std::string> WithoutDisplay(const MissingDisplay& missing, const std::vector<std::string>& command,
                                        const std::string& stdoutFile);

/** The lines of output that hold text. */
std::vector<std::string> LinesWith(const std::vector<std::string>& output, const std::string& text);

/**
    The way of starting a program on server, an X server whose screen has 8-bit colour only: it
    opens, but JUCE can make no window on it.
*/
MissingDisplay EightBitDisplay(const PrivateXServer& server);
} // namespace Brivant::Testing
