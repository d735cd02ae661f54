#include "updatemanager_testsupport/PlatformFakes.h"

#include <unistd.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <thread>

#include "updatemanager_servers/Process.h"
#include "updatemanager/platform/HelperSocket.h"
#include "updatemanager/platform/Process.h"
#include "updatemanager/DownloadMarks.h"

namespace Brivant::UpdateManager::Testing
{
bool MarkAsDownloaded(const boost::filesystem::path& file)
{
    return DownloadMarks::MarkFile(file);
}

bool LeavePartialDownload(const boost::filesystem::path& file, const std::string& content)
{
    std::string error;
    const int fd = DownloadMarks::CreatePartialFile(file, "test", error);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    const bool kept = written ? DownloadMarks::KeepPartialFile(file, fd, error) : false;
    if (!written)
        DownloadMarks::DiscardPartialFile(file, fd);
    ::close(fd);
    return kept;
}

FakeAuthorizer::FakeAuthorizer(bool accept)
    : mAccept(accept)
{
    Platform::HelperAuthorizer().Set(this);
}

FakeAuthorizer::~FakeAuthorizer()
{
    Platform::HelperAuthorizer().Set(nullptr);
}

bool FakeAuthorizer::AuthorizeHelper(const std::string& label)
{
    ++mRequests;
    mLabel = label;
    return mAccept;
}

FakeOpener::FakeOpener(bool result, bool hold)
    : FakeOpener(result ? Platform::OpenResult::kInstallerEnded : Platform::OpenResult::kFailed, hold)
{
}

FakeOpener::FakeOpener(Platform::OpenResult result, bool hold)
    : mResult(result)
    , mHold(hold)
{
    Platform::InstallerOpener().Set(this);
}

FakeOpener::~FakeOpener()
{
    Release();
    Platform::InstallerOpener().Set(nullptr);
}

Platform::OpenResult FakeOpener::Open(const std::string& path)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mPaths.push_back(path);
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return !mHold || mPermits > 0; });
    if (mHold)
        --mPermits;
    return mResult;
}

void FakeOpener::Allow(size_t count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPermits += count;
    mChanged.notify_all();
}

void FakeOpener::Release()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHold = false;
    mChanged.notify_all();
}

bool FakeOpener::WaitForCalls(size_t count)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mPaths.size() >= count; });
}

std::vector<std::string> FakeOpener::Paths() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPaths;
}

TestHelperDaemon::TestHelperDaemon(const std::string& runtimeFolder, const std::string& targetRoot,
                                   const std::string& mode)
{
    boost::filesystem::create_directories(runtimeFolder);
    boost::filesystem::create_directories(targetRoot);
    Platform::SetHelperRuntimeFolder(runtimeFolder);
    mSocket = Platform::HelperSocketPath("com.Brivant.UpdaterHelper");
    mRequestLog = runtimeFolder + "/requests.log";
    boost::filesystem::remove(mSocket);
    boost::filesystem::remove(mRequestLog);
    mPid = Platform::StartProcess({TEST_HELPER_PATH, mSocket, targetRoot, mode, mRequestLog, std::to_string(getuid())},
                                  runtimeFolder + "/helper.out");
    for (int i = 0; i < 250 && mPid > 0 && !mRunning; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mRunning = boost::filesystem::exists(mSocket);
    }
}

TestHelperDaemon::~TestHelperDaemon()
{
    Stop();
}

void TestHelperDaemon::Stop()
{
    StopProgram(mPid);
    mPid = -1;
    mRunning = false;
    boost::system::error_code error;
    boost::filesystem::remove(mSocket, error);
}

std::vector<std::string> TestHelperDaemon::Requests() const
{
    std::vector<std::string> requests;
    std::ifstream log(mRequestLog);
    for (std::string line; std::getline(log, line);)
        requests.push_back(line);
    return requests;
}
} // namespace Brivant::UpdateManager::Testing
