/*
 * Runs a program as a child process and collects its exit status and combined output. RunChild
 * makes a pipe, starts the child with both output streams on it, reads to the end and only then
 * waits. EnvironmentWith builds the variable list that the child receives.
 */
#include "ChildProcess.h"

#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Brivant::Testing
{
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& add, const std::vector<std::string>& remove)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string text = *variable;
        bool removed = false;
        // The "=" is part of the comparison, so removing HOME leaves a variable such as HOMEPAGE
        // alone.
        for (const std::string& name : remove)
            removed = removed || text.rfind(name + "=", 0) == 0;
        if (!removed)
            variables.push_back(text);
    }
    // Additions are only appended; to replace a variable, name it in remove as well.
    variables.insert(variables.end(), add.begin(), add.end());
    return variables;
}

ChildResult RunChild(const std::vector<std::string>& arguments, const std::string& folder,
                     const std::vector<std::string>& extraEnvironment)
{
    ChildResult result;
    int pipeEnds[2] = {-1, -1};
    if (arguments.empty() || ::pipe(pipeEnds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // Takes effect before the program starts; if the folder cannot be entered, the spawn fails and
    // the status stays -1.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> variables = EnvironmentWith(extraEnvironment, {});
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    // Must come before waitpid: a child that fills the pipe would block and never exit. The end is
    // seen only because the parent closed its own write end.
    while (spawned == 0 && (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    int status = 0;
    // A child ended by a signal has not exited in this sense and keeps -1.
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.output.push_back(line);
    return result;
}
} // namespace Brivant::Testing
