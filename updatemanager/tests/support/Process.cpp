/*
 * Starts, runs and stops child programs with posix_spawn, and probes ports on the loopback
 * address. A pid from StartProgram belongs to the caller, who passes it to StopProgram to end and
 * reap it; RunProgram does its own waiting. Failures come back as -1, or as 0 for a port.
 */
#include "Process.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace Brivant::UpdateManager::Testing
{
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outputFile)
{
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call. The list must end with a null
    // pointer.
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open of descriptor 1, so that errors land in the same output file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv needs a first entry that is a path to the program.
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile)
{
    const pid_t pid = StartProgram(argv, outputFile);
    if (pid < 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // An exit with code 3 gives 3; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StopProgram(pid_t pid)
{
    // kill with 0 or -1 would signal a whole group of processes instead of one child.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Allows 2 seconds (100 times 20 ms) after SIGTERM before SIGKILL; both ways reap the child.
    for (int i = 0; i < 100; ++i)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname reads the choice back. The port is free again
    // after close, so another process can take it before the caller does.
    address.sin_port = 0;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        socklen_t length = sizeof(address);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

bool PortAccepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return accepted;
}
} // namespace Brivant::UpdateManager::Testing
