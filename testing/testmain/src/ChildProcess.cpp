/*
 * Starts programs for tests with posix_spawn, without a shell, and collects how they ended. The
 * constructor prepares arguments, environment and redirections and sets mPid only on success; the
 * waiting methods all go through Reap, which records the end once in mEnded. After that the
 * process id may belong to another process, so nothing signals or waits for it again. RunChild
 * puts this together with a temporary file for the output.
 */
#include "testmain/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace Brivant::Testing
{
namespace
{
std::vector<std::string> EnvironmentFor(const ChildEnvironment& changes)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        // Split at the first equals sign, so "A=b=c" is the name "A" with the value "b=c".
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& name : changes.unset)
        merged.erase(name);
    // Set comes after unset, so a name in both ends up set.
    for (const auto& [name, value] : changes.set)
        merged[name] = value;
    std::vector<std::string> texts;
    for (const auto& [name, value] : merged)
        texts.push_back(name + "=" + value);
    return texts;
}

// The pointers lead into texts, which must stay alive and unchanged until the spawn is done. The
// null at the end is how argv and envp tell their length.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const ChildEnvironment& environment,
                           const std::string& outputFile, const std::string& folder, const std::string& errorFile)
{
    if (arguments.empty())
        return;
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = EnvironmentFor(environment);
    std::vector<char*> argv = Pointers(argumentTexts);
    std::vector<char*> envp = Pointers(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty())
    {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // The actions run in the order they are added, so this copies the output already sent to
        // the file. Sharing one file position, the two streams do not overwrite each other.
        if (errorFile.empty())
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    // Added after the files are opened, so relative output paths are taken from the test's folder
    // and not from the child's.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        mPid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (mPid > 0 && !mEnded)
    {
        // SIGKILL cannot be caught or ignored, so the blocking Reap after it comes to an end.
        kill(mPid, SIGKILL);
        Reap(0);
    }
}

bool ChildProcess::Reap(int options)
{
    int status = 0;
    // With WNOHANG a running child gives 0, and an error gives -1; both leave the recorded state
    // as it was.
    if (waitpid(mPid, &status, options) != mPid)
        return false;
    mEnded = true;
    // An exit with code 3 gives mExitCode 3 and mTermSignal 0; an end by SIGKILL leaves mExitCode
    // at -1 and sets mTermSignal to 9.
    if (WIFEXITED(status))
        mExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        mTermSignal = WTERMSIG(status);
    return true;
}

bool ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (mPid <= 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    // Reap comes before the look at the clock, so even a limit of 0 tries once, and a child that
    // ends during the last pause is still noticed.
    while (!mEnded && !Reap(WNOHANG) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return mEnded;
}

void ChildProcess::Wait()
{
    if (mPid > 0 && !mEnded)
        Reap(0);
}

bool ChildProcess::IsRunning()
{
    // This also reaps a child that has ended, so its exit code is there afterwards.
    return mPid > 0 && !Wait(std::chrono::milliseconds(0));
}

void ChildProcess::Signal(int signal)
{
    if (mPid > 0 && !mEnded)
        kill(mPid, signal);
}

ChildResult RunChild(const std::vector<std::string>& arguments, const std::string& folder,
                     const ChildEnvironment& environment)
{
    ChildResult result;
    std::string outputFile = (std::getenv("TMPDIR") != nullptr ? std::string(std::getenv("TMPDIR")) : "/tmp") +
                             "/brivant-child-XXXXXX";
    // Replaces the X characters in outputFile by a unique name and creates the file; the child
    // opens it again by that name.
    const int descriptor = mkstemp(outputFile.data());
    if (descriptor < 0)
        return result;
    close(descriptor);
    {
        ChildProcess child(arguments, environment, outputFile, folder);
        child.Wait();
        result.status = child.ExitCode();
    }
    result.output = ReadLines(outputFile);
    std::remove(outputFile.c_str());
    return result;
}

std::vector<std::string> ReadLines(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream stream(file);
    // Empty lines count, and so does a last line without a line feed.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
} // namespace Brivant::Testing
