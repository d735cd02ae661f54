/*
 * Lets tests that run as root check what another user can do. Work is handed to user id 65534
 * either as a function in a forked child, whose text comes back through a pipe, or as a command
 * line prefixed with setpriv. That user must also reach the test's files, so CopyForOtherUsers and
 * OpenToOtherUsers widen permissions, but only below the temporary folder.
 */
#include "testmain/Unprivileged.h"

#include <boost/filesystem.hpp>
#include <exception>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Brivant::Testing
{
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body)
{
    // Without root there is nothing to give up: body runs in this process and its exceptions reach
    // the caller, whereas the child turns standard ones into text.
    if (::geteuid() != 0)
        return body();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipe[0]);
        // The group goes first, because after setuid the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0)
            ::_exit(2);
        // The child never returns into the test: what body throws is its output.
        std::string output;
        try
        {
            output = body();
        }
        catch (const std::exception& error)
        {
            output = std::string("exception: ") + error.what() + "\n";
        }
        catch (...)
        {
            ::_exit(4);
        }
        // A pipe may take only part of a write, so the loop carries on after the bytes already
        // sent.
        for (std::size_t written = 0; written < output.size();)
        {
            const ssize_t n = ::write(pipe[1], output.data() + written, output.size() - written);
            if (n <= 0)
                ::_exit(3);
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string output;
    char buffer[4096];
    // Reading to the end comes before waitpid: a child with more output than the pipe holds would
    // block, and both would wait forever. The end is seen only because the parent closed its own
    // write end above.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::vector<std::string> UnprivilegedCommand(const std::vector<std::string>& command)
{
    const char* const setpriv = "/usr/bin/setpriv";
    if (::geteuid() != 0 || ::access(setpriv, X_OK) != 0)
        return {};
    std::vector<std::string> arguments = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

void OpenToOtherUsers(const std::string& folder)
{
    namespace fs = boost::filesystem;
    const fs::path temporary = fs::canonical(fs::temp_directory_path());
    const fs::path opened = fs::canonical(folder);
    // The trailing slash makes /tmp2/x fail against /tmp/ and also rejects the temporary folder
    // itself.
    const std::string prefix = temporary.string() + "/";
    if (opened.string().compare(0, prefix.size(), prefix) != 0)
        throw std::runtime_error("only the test's own folders below " + temporary.string() +
                                 " are opened to other users, not " + opened.string());
    // Only root's tests hand their folders to "nobody".
    for (fs::path path = temporary; ::geteuid() == 0 && !path.empty();
         path = path == path.root_path() ? fs::path() : path.parent_path())
    {
        // Each folder from the temporary one up to the root needs the execute bit for others,
        // without which nothing below it can be reached.
        struct stat status{};
        if (::stat(path.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            throw std::runtime_error("the test runs part of its case as the user nobody, who cannot enter " +
                                     path.string() + " above the temporary folder " + temporary.string() +
                                     ": set TMPDIR to a folder every user may enter, such as /tmp");
    }
    // The prefix check ensures that this climb meets the temporary folder and ends there, leaving
    // that folder's own permissions unchanged.
    for (fs::path path = opened; path != temporary; path = path.parent_path())
        fs::permissions(path, fs::add_perms | fs::others_read | fs::others_exe);
}

std::string CopyForOtherUsers(const std::string& file, const std::string& copy)
{
    namespace fs = boost::filesystem;
    const fs::path folder = fs::path(copy).parent_path();
    fs::create_directories(folder);
    fs::copy_file(file, copy, fs::copy_option::overwrite_if_exists);
    fs::permissions(copy, fs::perms(0755));
    OpenToOtherUsers(folder.string());
    return copy;
}
} // namespace Brivant::Testing
