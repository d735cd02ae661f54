#include "updatemanager/platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace Brivant::UpdateManager::Platform
{
namespace
{
constexpr size_t kMaxLineLength = 64 * 1024;

std::vector<char*> ArgumentVector(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

bool IsRunnable(const std::vector<std::string>& argv)
{
    return !argv.empty() && !argv[0].empty() && argv[0][0] == '/';
}

/**
    Forks and executes argv with standard input from files.mInput (or /dev/null), in the folder
    files.mFolder (when not -1), and standard output to outputFd (when not -1) or to outputFile
    (with standard error, when not empty). The child
    gets SIGKILL when the calling thread ends, starts with no signal blocked and SIGPIPE and
    SIGXFSZ at their defaults, and writes files of at most maxFileSize bytes (0: no bound). It
    inherits no descriptor but these three: what the tool starts in turn (an installer opened for
    the user outlives the update program) holds none of the update program's files and locks. With
    ownGroup it leads a process group of its own. Only async-signal-safe calls run between fork
    and exec.
*/
pid_t StartBoundChild(const std::vector<std::string>& argv, int outputFd, const std::string& outputFile,
                      uint64_t maxFileSize, bool ownGroup, const ToolFiles& files)
{
    if (!IsRunnable(argv))
        return -1;
    std::vector<char*> args = ArgumentVector(argv);
    const char* const output = outputFile.empty() ? nullptr : outputFile.c_str();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
    {
        // Set on both sides, so that the group exists before either goes on.
        if (pid > 0 && ownGroup)
            setpgid(pid, pid);
        return pid < 0 ? -1 : pid;
    }

    if (ownGroup && setpgid(0, 0) != 0)
        _exit(127);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (maxFileSize > 0)
    {
        const rlimit limit{static_cast<rlim_t>(maxFileSize), static_cast<rlim_t>(maxFileSize)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(127);
    }
    const int input = files.mInput >= 0 ? files.mInput : open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, 0) < 0)
        _exit(127);
    if (files.mFolder >= 0 && fchdir(files.mFolder) != 0)
        _exit(127);
    if (files.mPrivateFiles)
        umask(077);
    if (outputFd >= 0 && dup2(outputFd, 1) < 0)
        _exit(127);
    if (output != nullptr)
    {
        const int file = open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (file < 0 || dup2(file, 1) < 0 || dup2(file, 2) < 0)
            _exit(127);
    }
    closefrom(3);
    execve(args[0], args.data(), environ);
    _exit(127);
}
} // namespace

/** One tool run under a ToolStop: started only while the stop was not told, and known to it until reaped. */
class ToolRun
{
public:
    explicit ToolRun(ToolStop* stop)
        : mStop(stop)
    {
    }

    pid_t Start(const std::vector<std::string>& argv, int outputFd, const std::string& outputFile, uint64_t maxFileSize,
                const ToolFiles& files)
    {
        if (mStop == nullptr)
        {
            mPid = StartBoundChild(argv, outputFd, outputFile, maxFileSize, false, files);
            return mPid;
        }
        std::lock_guard<std::mutex> lock(mStop->mMutex);
        if (mStop->mStopped)
            return -1;
        mPid = StartBoundChild(argv, outputFd, outputFile, maxFileSize, true, files);
        mStop->mRunning = mPid;
        return mPid;
    }

    /** Waits for the child's end; the stop forgets it before it is reaped. */
    int Wait()
    {
        if (mStop == nullptr || mPid <= 0)
            return WaitProcess(mPid);
        siginfo_t info {};
        while (waitid(P_PID, static_cast<id_t>(mPid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
        {
        }
        bool stopped = false;
        {
            std::lock_guard<std::mutex> lock(mStop->mMutex);
            mStop->mRunning = -1;
            stopped = mStop->mStopped;
        }
        const int status = WaitProcess(mPid);
        return stopped ? -1 : status;
    }

    /** Kills the child's process group (or the child itself) at once. */
    void Kill()
    {
        if (mPid > 0)
            kill(mStop != nullptr ? -mPid : mPid, SIGKILL);
    }

private:
    ToolStop* mStop;
    pid_t mPid = -1;
};

void ToolStop::Stop()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mStopped = true;
    if (mRunning > 0)
        kill(-mRunning, SIGKILL);
}

bool ToolStop::IsStopped() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStopped;
}

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outputFile)
{
    if (!IsRunnable(argv))
        return -1;
    std::vector<char*> args = ArgumentVector(argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!outputFile.empty())
    {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int WaitProcess(pid_t pid)
{
    if (pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) != pid)
        if (errno != EINTR)
            return -1;
    return status;
}

int RunProcess(const std::vector<std::string>& argv, const std::string& outputFile, uint64_t maxFileSize,
               ToolStop* stop, const ToolFiles& files)
{
    ToolRun run(stop);
    const pid_t pid = run.Start(argv, -1, outputFile, maxFileSize, files);
    return pid < 0 ? -1 : run.Wait();
}

int RunProcessReadingLines(const std::vector<std::string>& argv, const std::function<bool(const std::string&)>& onLine,
                           ToolStop* stop, const ToolFiles& files)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    ToolRun run(stop);
    const pid_t pid = run.Start(argv, pipeFds[1], std::string(), 0, files);
    close(pipeFds[1]);
    if (pid < 0)
    {
        close(pipeFds[0]);
        return -1;
    }
    bool stopped = false;
    std::string line;
    char block[8192];
    while (!stopped)
    {
        const ssize_t count = read(pipeFds[0], block, sizeof(block));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count && !stopped; ++i)
        {
            if (block[i] != '\n')
            {
                line += block[i];
                stopped = line.size() > kMaxLineLength;
                continue;
            }
            stopped = !onLine(line);
            line.clear();
        }
    }
    if (!stopped && !line.empty())
        stopped = !onLine(line);
    if (stopped)
        run.Kill();
    close(pipeFds[0]);
    const int status = run.Wait();
    return stopped ? -1 : status;
}
} // namespace Brivant::UpdateManager::Platform
