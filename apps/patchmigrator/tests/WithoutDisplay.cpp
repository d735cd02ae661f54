/*
 * Provides the situations in which a program finds no X display it can draw on, and the means to
 * run a command in them. A MissingDisplay pairs arguments for env with the message text expected
 * from the program; WithoutDisplay wraps a command with those arguments, and LinesWith picks the
 * matching lines from the output. EightBitXServer adds a situation that needs a live server, so
 * the object must exist for as long as the command runs. Both kinds draw their display numbers
 * from the same search.
 */
#include "WithoutDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace Brivant::Testing
{
namespace
{
/** A display number of a range that the tests' other X servers do not use, with no server on it now. */
std::string UnusedDisplayNumber()
{
    // Seeded once per process; the numbers tried are 1000 to 1999. An X server on display 1234 has
    // the lock file /tmp/.X1234-lock and the socket /tmp/.X11-unix/X1234, and a number is taken
    // only if neither exists. Nothing is reserved by this, so EightBitXServer compares the number
    // its server reports.
    static std::mt19937 random(std::random_device{}());
    for (;;)
    {
        const std::string n = std::to_string(1000 + random() % 1000);
        if (::access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0 &&
            ::access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0)
            return n;
    }
}
} // namespace

std::vector<MissingDisplay> MissingDisplays()
{
    const std::string absent = ":" + UnusedDisplayNumber();
    // The middle lists are arguments of env, where the -u options must come before any NAME=value.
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

// The result starts with an absolute path, so it can be run without a PATH search. timeout ends
// the command after 60 seconds. With sh -c, the first argument after the script is $0, here the
// output file, and the rest are "$@", so the command needs no quoting. exec replaces the shell, so
// the signal from timeout reaches the program itself.
std::vector<std::string> WithoutDisplay(const MissingDisplay& missing, const std::vector<std::string>& command,
                                        const std::string& stdoutFile)
{
    std::vector<std::string> arguments = {"/usr/bin/timeout", "60", "/usr/bin/env"};
    arguments.insert(arguments.end(), missing.mEnvironment.begin(), missing.mEnvironment.end());
    // Standard error to where standard output went, then standard output to the file.
    arguments.insert(arguments.end(), {"/bin/sh", "-c", "exec \"$@\" 2>&1 >\"$0\"", stdoutFile});
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

// Keeps order and duplicates; an empty text matches every line.
std::vector<std::string> LinesWith(const std::vector<std::string>& output, const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : output)
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Makes up to eight attempts, each with a new number. If none succeeds, or no pipe can be made,
// mDisplayName stays empty.
EightBitXServer::EightBitXServer()
{
    for (int attempt = 0; attempt < 8 && mDisplayName.empty(); ++attempt)
    {
        const std::string n = UnusedDisplayNumber();
        int pipeEnds[2] = {-1, -1};
        if (::pipe(pipeEnds) != 0)
            return;
        const std::string display = ":" + n;
        const std::string fd = std::to_string(pipeEnds[1]);
        // The child inherits the write end of the pipe, and -displayfd tells the server to write
        // its number there. The depth of 8 in the screen size is what makes this display
        // unsuitable.
        const char* argv[] = {"Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen",
                              "0",    "320x240x8",     "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const bool started = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        // The server writes its display number once it accepts connections.
        std::string written;
        char c = 0;
        pollfd wait{pipeEnds[0], POLLIN, 0};
        // Reads byte by byte up to the newline, waiting at most 20 seconds for each. A server that
        // exits closes the last write end, as the parent's was closed above, so read returns 0 and
        // the loop ends.
        while (started && ::poll(&wait, 1, 20000) == 1 && ::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            written += c;
        ::close(pipeEnds[0]);
        // Only a server that reports exactly the number asked for is kept; any other is stopped
        // and reaped before the next attempt.
        if (started && written == n)
        {
            mPid = pid;
            mDisplayName = display;
        }
        else if (started)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

EightBitXServer::~EightBitXServer()
{
    // The check matters: kill with a pid of 0 would signal the whole process group of the tests.
    if (mPid > 0)
    {
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
    }
}

MissingDisplay EightBitXServer::AsMissingDisplay() const
{
    return {"an X server of 8-bit colour only",
            {"DISPLAY=" + mDisplayName},
            "the X display \"" + mDisplayName + "\" gives the program no window to draw in"};
}
} // namespace Brivant::Testing
