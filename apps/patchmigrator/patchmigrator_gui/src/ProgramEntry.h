#pragma once

#include <string>
#include <vector>

namespace Brivant::PatchMigrator
{
/** The program's name in what it tells the user. */
inline constexpr const char* kProgramName = "patchmigrator";

/**
    The whole run of the conversion program: asks the update service at server for a newer
    release and hands over to the update program when there is one; otherwise, unless the user's
    program already runs or there is no display, sets up the resources folder and the log, runs
    the application with its window until it quits and shuts the log down. Returns 0 after the
    window closed, 1 when a newer release was found but the hand-off failed (a working hand-off
    replaces the process and never returns), 0 when the user's program already runs and 1 when
    there is no display to show the window on (both said on standard error; the log file is left
    as the running or the last program wrote it), 1 when the window's description cannot be read
    (said on standard error and in a message box).
*/
int RunProgram(int argc, char* argv[], const std::string& server);

/** Tells the user why the program ends: on standard error, and in a message box where there is a display. */
void TellWhyItEnds(const std::string& message);

/** The command that starts this program again, for a user told to start it another way. */
std::vector<std::string> RestartCommand();
} // namespace Brivant::PatchMigrator
