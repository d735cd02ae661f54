#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Brivant::UpdateManager::Testing
{
/** Runs argv[0] (a full path) with argv, waits, and returns its exit code (-1 when it could not run). */
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = "/dev/null");

/** Starts argv[0] with argv without waiting; its output goes to outputFile. The child's id, or -1. */
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outputFile);

/** Ends a child that StartProgram started and reaps it. */
void StopProgram(pid_t pid);

/** A TCP port on 127.0.0.1 that was free a moment ago. */
int FreePort();

/** True when something accepts connections on 127.0.0.1:port. */
bool PortAccepts(int port);
} // namespace Brivant::UpdateManager::Testing
