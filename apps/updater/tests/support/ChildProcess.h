#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace Brivant::Updater::Testing
{
/** A program started by a test with its own environment, its output in a file; ended with the test. */
class ChildProcess
{
public:
    /** Starts argv[0] (a full path) with argv; environment entries replace or add to the test's own. */
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 const std::string& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsStarted() const { return mPid > 0; }
    /** The process id (kept across the program images the process executes). */
    pid_t Pid() const { return mPid; }

    /** Waits for the end; true when it ended in time. */
    bool Wait(std::chrono::milliseconds limit);
    /** True while the program runs. */
    bool IsRunning();
    /** Sends a signal. */
    void Signal(int signal);

    /** The exit code once ended (-1 when it ended by a signal). */
    int ExitCode() const { return mExitCode; }
    /** The signal that ended it, 0 when it exited. */
    int TermSignal() const { return mTermSignal; }

private:
    void Reap(int status);

    pid_t mPid = -1;
    bool mEnded = false;
    int mExitCode = -1;
    int mTermSignal = 0;
};
} // namespace Brivant::Updater::Testing
