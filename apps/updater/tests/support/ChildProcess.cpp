#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace Brivant::Updater::Testing
{
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                           const std::string& outputFile)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        merged[name] = value;
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : merged)
        environmentTexts.push_back(name + "=" + value);

    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> environmentPointers;
    for (std::string& text : environmentTexts)
        environmentPointers.push_back(text.data());
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv.at(0).c_str(), &actions, nullptr, arguments.data(), environmentPointers.data()) == 0)
        mPid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (mPid > 0 && !mEnded)
    {
        kill(mPid, SIGKILL);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
}

void ChildProcess::Reap(int status)
{
    mEnded = true;
    if (WIFEXITED(status))
        mExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        mTermSignal = WTERMSIG(status);
}

bool ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (mPid <= 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!mEnded)
    {
        int status = 0;
        const pid_t result = waitpid(mPid, &status, WNOHANG);
        if (result == mPid)
            Reap(status);
        else if (result < 0 || std::chrono::steady_clock::now() >= end)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return mEnded;
}

bool ChildProcess::IsRunning()
{
    return mPid > 0 && !Wait(std::chrono::milliseconds(0));
}

void ChildProcess::Signal(int signal)
{
    if (mPid > 0 && !mEnded)
        kill(mPid, signal);
}
} // namespace Brivant::Updater::Testing
