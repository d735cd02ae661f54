#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace Brivant::Testing
{
/** Changes to the test's own environment for a child: variables set (added or replaced) and removed. */
struct ChildEnvironment
{
    std::map<std::string, std::string> set{};
    std::vector<std::string> unset{};
};

/**
    A program started by a test, without a shell, with its standard output and error in a file;
    killed and reaped with the object when it still runs.
*/
class ChildProcess
{
public:
    /**
        Starts arguments[0] (a full path) with arguments in folder (the test's own when empty), its
        output and errors written to outputFile (the test's own output when empty), its errors to
        errorFile instead when one is given.
    */
    ChildProcess(const std::vector<std::string>& arguments, const ChildEnvironment& environment,
                 const std::string& outputFile, const std::string& folder = "", const std::string& errorFile = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /** True when the program was started. */
    bool IsStarted() const { return mPid > 0; }
    /** The process id (kept across the program images the process executes). */
    pid_t Pid() const { return mPid; }

    /** Waits for the end; true when it ended within limit. */
    bool Wait(std::chrono::milliseconds limit);
    /** Waits for the end, however long it takes. */
    void Wait();
    /** True while the program runs. */
    bool IsRunning();
    /** Sends a signal. */
    void Signal(int signal);

    /** The exit code once ended (-1 when it ended by a signal or has not ended). */
    int ExitCode() const { return mExitCode; }
    /** The signal that ended it, 0 when it exited. */
    int TermSignal() const { return mTermSignal; }

private:
    bool Reap(int options);

    pid_t mPid = -1;
    bool mEnded = false;
    int mExitCode = -1;
    int mTermSignal = 0;
};

/** What a finished child left: its exit code (-1 when it did not exit) and its output, a line an entry. */
struct ChildResult
{
    int status = -1;
    std::vector<std::string> output;
};

/** The lines of a file (a program's output), without their line feeds; none when it cannot be read. */
std::vector<std::string> ReadLines(const std::string& file);

/** Runs the program arguments[0] with arguments in folder, with environment, until it ends. */
ChildResult RunChild(const std::vector<std::string>& arguments, const std::string& folder,
                     const ChildEnvironment& environment);
} // namespace Brivant::Testing
