#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Brivant::UpdateManager::Platform
{
/** Starts argv[0], a full path, with argv (no shell); output to outputFile, or inherited when empty. -1 on failure. */
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outputFile = std::string());

/** Waits for a started child; its wait status (0 when it exited with code 0), -1 on failure. */
int WaitProcess(pid_t pid);

/**
    Starts argv and waits for it; the wait status, 0 when it exited with code 0 (a program that
    cannot be executed exits with 127), -1 when no process could be started. The child is ended
    by the system when the calling thread ends (a program killed while it waits leaves no tool
    running on); with maxFileSize, no file it writes grows beyond that many bytes (the system
    ends it with SIGXFSZ).
*/
int RunProcess(const std::vector<std::string>& argv, const std::string& outputFile = std::string(),
               uint64_t maxFileSize = 0);

/**
    Runs argv as RunProcess does and hands each line of its standard output (without the line
    end, at most 64 KiB) to onLine; when onLine returns false, or a line is longer, the child is
    killed and the result is -1.
*/
int RunProcessReadingLines(const std::vector<std::string>& argv, const std::function<bool(const std::string&)>& onLine);
} // namespace Brivant::UpdateManager::Platform
