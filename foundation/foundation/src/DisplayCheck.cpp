/*
 * Checks whether an X11 display can be used and, when it cannot, prints and logs the reason with a
 * command line for a virtual display. FindDisplayProblem goes from the DISPLAY variable through
 * loading Xlib and opening a connection to the colour depths of the default screen, stopping at
 * the first failure, while FindWindowProblem judges two flags. Both return text, where empty means
 * no problem, and the two Require functions pass it through NoDisplayMessage to Report.
 * RunIgnoringXErrors stands apart: it swaps the process-wide X error handler around a callback and
 * counts what arrives.
 */
#include "foundation/DisplayCheck.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "foundation/Log.h"
#include "foundation/SharedLibrary.h"

// Xlib's types only: the library itself is loaded when the check runs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Brivant
{
namespace
{
// Xlib is loaded the way JUCE loads it, so that a machine without it still gets the message.
const char* const kXlibFile = "libX11.so.6";
using XInitThreadsFunction = int (*)();
using XOpenDisplayFunction = void* (*)(const char*);
using XCloseDisplayFunction = int (*)(void*);
using XDefaultScreenFunction = int (*)(Display*);
using XGetVisualInfoFunction = XVisualInfo* (*)(Display*, long, XVisualInfo*, int*);
using XFreeFunction = int (*)(void*);
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
using XSetErrorHandlerFunction = XErrorHandlerFunction (*)(XErrorHandlerFunction);

/** The X errors ignored while RunIgnoringXErrors runs; Xlib calls its handler on the thread that met the error. */
int gIgnoredXErrors = 0;

// Stands in for Xlib's default handler, which prints the error and ends the process; returning
// lets the program go on.
int IgnoreXError(Display*, XErrorEvent*)
{
    ++gIgnoredXErrors;
    return 0;
}

// An unset variable and one set to nothing both come back empty, so callers need a single test.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string NamedDisplay()
{
    return "the X display \"" + Environment("DISPLAY") + "\"";
}

// Tells whether a word can stand unquoted in a shell line. An empty word cannot: without quotes it
// would vanish from the command.
bool IsPlainWord(const std::string& word)
{
    if (word.empty())
        return false;
    // The cast matters: isalnum is undefined for the negative values that bytes above 127 have
    // where char is signed.
    for (const char c : word)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && std::string("@%+=:,./_-").find(c) == std::string::npos)
            return false;
    return true;
}

/**
    False when the default screen of the connection has no visual of the depths that the programs'
    windows can have (16, 24 or 32 bits); true as well when Xlib lacks the functions to tell.
*/
bool HasWindowDepth(const SharedLibrary& xlib, void* connection)
{
    const auto defaultScreen = reinterpret_cast<XDefaultScreenFunction>(xlib.FindSymbol("XDefaultScreen"));
    const auto getVisualInfo = reinterpret_cast<XGetVisualInfoFunction>(xlib.FindSymbol("XGetVisualInfo"));
    const auto xFree = reinterpret_cast<XFreeFunction>(xlib.FindSymbol("XFree"));
    if (defaultScreen == nullptr || getVisualInfo == nullptr || xFree == nullptr)
        return true;
    Display* const display = static_cast<Display*>(connection);
    XVisualInfo wanted{};
    wanted.screen = defaultScreen(display);
    int count = 0;
    // The mask matches on the screen number alone, so visuals of every depth come back. With no
    // match the result is null and count stays 0, which skips the loop and leaves found false.
    XVisualInfo* const visuals = getVisualInfo(display, VisualScreenMask, &wanted, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = visuals[i].depth == 16 || visuals[i].depth == 24 || visuals[i].depth == 32;
    if (visuals != nullptr)
        xFree(visuals);
    return found;
}

// Returns false in every case, so that a caller can report and fail in one expression.
bool Report(const std::string& message)
{
    std::cerr << message << std::endl;
    BrivantLog("gui", kLogError, message);
    return false;
}
} // namespace

std::string FindDisplayProblem()
{
    const std::string display = Environment("DISPLAY");
    if (display.empty())
    {
        if (!Environment("WAYLAND_DISPLAY").empty())
            return "DISPLAY is not set (WAYLAND_DISPLAY is, but the program draws through X11 only: in a Wayland "
                   "session DISPLAY names the XWayland display)";
        return "DISPLAY is not set";
    }
    // The function pointers below point into this library and hold only while the object lives, so
    // the connection is closed before the function returns.
    SharedLibrary xlib;
    if (!xlib.LoadLibrary(kXlibFile, false, SharedLibrary::Binding::kNow))
        return std::string("the X11 library ") + kXlibFile + " cannot be loaded";
    const auto initThreads = reinterpret_cast<XInitThreadsFunction>(xlib.FindSymbol("XInitThreads"));
    const auto openDisplay = reinterpret_cast<XOpenDisplayFunction>(xlib.FindSymbol("XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<XCloseDisplayFunction>(xlib.FindSymbol("XCloseDisplay"));
    std::string problem;
    if (initThreads == nullptr || openDisplay == nullptr || closeDisplay == nullptr)
        problem = std::string("the X11 library ") + kXlibFile + " lacks the functions to open a display";
    else
    {
        // The first Xlib call of a program with threads, as JUCE makes it before its own.
        initThreads();
        if (void* connection = openDisplay(display.c_str()))
        {
            // The flags choose the "no window to draw in" text: false for the window, true for the
            // screen area.
            if (!HasWindowDepth(xlib, connection))
                problem = FindWindowProblem(false, true);
            closeDisplay(connection);
        }
        else
            problem = NamedDisplay() + " named by DISPLAY cannot be opened";
    }
    return problem;
}

int RunIgnoringXErrors(const std::function<void()>& show)
{
    SharedLibrary xlib;
    const auto setErrorHandler = xlib.LoadLibrary(kXlibFile, false, SharedLibrary::Binding::kNow)
                                     ? reinterpret_cast<XSetErrorHandlerFunction>(xlib.FindSymbol("XSetErrorHandler"))
                                     : nullptr;
    if (setErrorHandler == nullptr)
    {
        show();
        return 0;
    }
    // The count starts afresh, so the result covers this call alone.
    gIgnoredXErrors = 0;
    const XErrorHandlerFunction previous = setErrorHandler(&IgnoreXError);
    try
    {
        show();
    }
    catch (...)
    {
        // The earlier handler goes back on this path too; otherwise X errors after an exception
        // would still be swallowed.
        setErrorHandler(previous);
        throw;
    }
    setErrorHandler(previous);
    return gIgnoredXErrors;
}

// The missing window is tested first, so its text wins when both flags are false.
std::string FindWindowProblem(bool hasNativeWindow, bool hasScreenArea)
{
    if (!hasNativeWindow)
        return NamedDisplay() + " gives the program no window to draw in (it needs 16, 24 or 32-bit colour)";
    if (!hasScreenArea)
        return NamedDisplay() + " has no screen area to place a window in";
    return {};
}

std::string ShellCommand(const std::vector<std::string>& command)
{
    std::string line;
    for (const std::string& word : command)
    {
        // An empty first word has already become '' by the second pass, so this test still puts a
        // space after it.
        if (!line.empty())
            line += ' ';
        if (IsPlainWord(word))
        {
            line += word;
            continue;
        }
        line += '\'';
        // A quote cannot be escaped inside single quotes: the string is closed, an escaped quote
        // added and the string reopened, so it's becomes 'it'\''s'.
        for (const char c : word)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

std::string NoDisplayMessage(const std::string& program, const std::string& problem,
                             const std::vector<std::string>& command)
{
    // With program "Editor", problem "DISPLAY is not set" and no command, the text ends in
    // "xvfb-run -a Editor".
    return program + " needs a graphical display, but " + problem +
           "; use a desktop session, or a virtual display: xvfb-run -a " +
           (command.empty() ? program : ShellCommand(command));
}

bool RequireDisplay(const std::string& program, const std::vector<std::string>& command)
{
    const std::string problem = FindDisplayProblem();
    // Report runs only when there is a problem, and its false becomes the result.
    return problem.empty() || Report(NoDisplayMessage(program, problem, command));
}

bool RequireWindowOnDisplay(bool hasNativeWindow, bool hasScreenArea, const std::string& program,
                            const std::vector<std::string>& command)
{
    const std::string problem = FindWindowProblem(hasNativeWindow, hasScreenArea);
    return problem.empty() || Report(NoDisplayMessage(program, problem, command));
}
} // namespace Brivant
