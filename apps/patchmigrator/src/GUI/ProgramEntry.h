#pragma once

#include <string>

namespace Brivant::PatchMigrator
{
/**
    The whole run of the conversion program: asks the update service at server for a newer
    release and hands over to the update program when there is one; otherwise sets up the
    resources folder and the log, runs the application with its window until it quits and shuts
    the log down. Returns 0 after the window closed, 1 when a newer release was found but the
    hand-off failed (a working hand-off replaces the process and never returns).
*/
int RunProgram(int argc, char* argv[], const std::string& server);
} // namespace Brivant::PatchMigrator
