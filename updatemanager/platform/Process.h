#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Brivant::UpdateManager::Platform
{
/** Starts argv[0], a full path, with argv (no shell); output to outputFile, or inherited when empty. -1 on failure. */
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outputFile = std::string());

/** Waits for a started child; its wait status (0 when it exited with code 0), -1 on failure. */
int WaitProcess(pid_t pid);

/** Starts argv and waits for it; the wait status, 0 when it exited with code 0, -1 when it could not run. */
int RunProcess(const std::vector<std::string>& argv, const std::string& outputFile = std::string());
} // namespace Brivant::UpdateManager::Platform
