#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Brivant
{
/**
    What keeps the programs' windows off this machine's screen: empty when the X11 display named
    by DISPLAY opens (the programs draw through X11 only, Wayland through XWayland's DISPLAY) and
    offers a colour depth that their windows can have, otherwise the reason, such as "DISPLAY is
    not set".
*/
std::string FindDisplayProblem();

/**
    What keeps a window that was just put on the desktop off the screen although the display
    opened: the windowing system made no native window for it (hasNativeWindow false), or the
    desktop has no display area to place it in (hasScreenArea false). Empty when it can be shown.
*/
std::string FindWindowProblem(bool hasNativeWindow, bool hasScreenArea);

/**
    Runs show, which puts a window on the display (a message box before the application runs, say),
    with the X errors of the process ignored instead of ending it, as JUCE's application does for
    its own windows: without a window manager the atoms that JUCE sets on a window may not exist.
    Returns how many X errors were ignored.
*/
int RunIgnoringXErrors(const std::function<void()>& show);

/** The words of command joined into one line that a shell runs as they are. */
std::string ShellCommand(const std::vector<std::string>& command);

/**
    The one line that tells the user that program needs a graphical display, why there is none
    (problem) and how to run command with a virtual display instead.
*/
std::string NoDisplayMessage(const std::string& program, const std::string& problem,
                             const std::vector<std::string>& command);

/**
    The check a program makes before its first window: when FindDisplayProblem finds a problem,
    writes NoDisplayMessage to standard error, logs it (category "gui", error) and returns false.
*/
bool RequireDisplay(const std::string& program, const std::vector<std::string>& command);

/** The same for a window that was just put on the desktop (FindWindowProblem). */
bool RequireWindowOnDisplay(bool hasNativeWindow, bool hasScreenArea, const std::string& program,
                            const std::vector<std::string>& command);
} // namespace Brivant
