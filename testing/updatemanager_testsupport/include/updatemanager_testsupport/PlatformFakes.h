#pragma once

#include <sys/types.h>

#include <boost/filesystem/path.hpp>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "updatemanager/platform/HelperAuthorizer.h"
#include "updatemanager/platform/InstallerOpener.h"

namespace Brivant::UpdateManager::Testing
{
/** Records file, as it is now, as the updater's own download, as the download worker does for the file it completes. */
bool MarkAsDownloaded(const boost::filesystem::path& file);

/** Leaves content as the updater's partial download of file, kept for a resume, as a paused download does. */
bool LeavePartialDownload(const boost::filesystem::path& file, const std::string& content);

/** Stands in for the helper authorization: accepts or refuses; counts the requests. Installed while it lives. */
class FakeAuthorizer : public Platform::IHelperAuthorizer
{
public:
    explicit FakeAuthorizer(bool accept = true);
    ~FakeAuthorizer() override;
    bool AuthorizeHelper(const std::string& label) override;

    bool mAccept;
    int mRequests = 0;
    std::string mLabel;
};

/**
    Records the installers opened for the user; answers mResult (true: the installer ended, as
    a tool that waits reports it); can hold the caller until Release.
*/
class FakeOpener : public Platform::IInstallerOpener
{
public:
    explicit FakeOpener(bool result = true, bool hold = false);
    explicit FakeOpener(Platform::OpenResult result, bool hold = false);
    ~FakeOpener() override;
    Platform::OpenResult Open(const std::string& path) override;

    /** Lets every held and later call return. */
    void Release();
    /** Lets count more held calls return, one each, while the others stay held. */
    void Allow(size_t count);
    /** Waits until count calls have entered Open. */
    bool WaitForCalls(size_t count);
    std::vector<std::string> Paths() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mPaths;
    Platform::OpenResult mResult;
    bool mHold;
    size_t mPermits = 0;
};

/** The test helper daemon on the socket of "com.Brivant.UpdaterHelper" in runtimeFolder. */
class TestHelperDaemon
{
public:
    /** Starts the daemon in mode (ok, wrong, die, silent, nomessage), installing into targetRoot. */
    TestHelperDaemon(const std::string& runtimeFolder, const std::string& targetRoot, const std::string& mode);
    ~TestHelperDaemon();
    TestHelperDaemon(const TestHelperDaemon&) = delete;
    TestHelperDaemon& operator=(const TestHelperDaemon&) = delete;

    bool IsRunning() const { return mRunning; }
    /** Every request received: source, a tab, the message. */
    std::vector<std::string> Requests() const;
    /** Ends the daemon now. */
    void Stop();

private:
    pid_t mPid = -1;
    bool mRunning = false;
    std::string mSocket;
    std::string mRequestLog;
};
} // namespace Brivant::UpdateManager::Testing
