#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Brivant::UpdateManager::Platform
{
/**
    Lets another thread end the tool that a run started with it, with every process the tool
    started (the tool runs in a process group of its own), and refuse the tools that would be
    started with it later.
*/
class ToolStop
{
public:
    ToolStop() = default;
    ToolStop(const ToolStop&) = delete;
    ToolStop& operator=(const ToolStop&) = delete;

    /** Kills the running tool's process group and makes later runs fail at once. Any thread. */
    void Stop();
    bool IsStopped() const;

private:
    friend class ToolRun;
    mutable std::mutex mMutex;
    bool mStopped = false;
    /** The running tool, not yet reaped, so its id names no other process. */
    pid_t mRunning = -1;
};

/**
    What a tool run starts with besides its output: its standard input (a descriptor of the
    caller's, /dev/null when -1), the folder it works in (a descriptor, the caller's folder when
    -1), and whether the files it makes are its user's alone (a umask of 077).
*/
struct ToolFiles
{
    int mInput = -1;
    int mFolder = -1;
    bool mPrivateFiles = false;
};

/** Starts argv[0], a full path, with argv (no shell); output to outputFile, or inherited when empty. -1 on failure. */
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outputFile = std::string());

/** Waits for a started child; its wait status (0 when it exited with code 0), -1 on failure. */
int WaitProcess(pid_t pid);

/**
    Starts argv and waits for it; the wait status, 0 when it exited with code 0 (a program that
    cannot be executed exits with 127), -1 when no process could be started. The child is ended
    by the system when the calling thread ends (a program killed while it waits leaves no tool
    running on); with maxFileSize, no file it writes grows beyond that many bytes (the system
    ends it with SIGXFSZ). With stop, the run is refused (-1) once stop was told, and ended when
    it is told meanwhile. files says what else it starts with.
*/
int RunProcess(const std::vector<std::string>& argv, const std::string& outputFile = std::string(),
               uint64_t maxFileSize = 0, ToolStop* stop = nullptr, const ToolFiles& files = ToolFiles());

/**
    Runs argv as RunProcess does and hands each line of its standard output (without the line
    end, at most 64 KiB) to onLine; when onLine returns false, or a line is longer, the child is
    killed and the result is -1; so is it when stop is told.
*/
int RunProcessReadingLines(const std::vector<std::string>& argv, const std::function<bool(const std::string&)>& onLine,
                           ToolStop* stop = nullptr, const ToolFiles& files = ToolFiles());
} // namespace Brivant::UpdateManager::Platform
