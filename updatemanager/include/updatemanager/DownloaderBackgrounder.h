#pragma once

#include <atomic>
#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "updatemanager/ActiveDownloader.h"
#include "updatemanager/HttpClient.h"

namespace Brivant::UpdateManager
{
/** Size and MD5 measures of a file. */
class Check
{
public:
    /** The size of a regular file; 0 when it is missing, not a regular file, or on an error. */
    static uint64_t ComputeSize(const boost::filesystem::path& file);

    /** The MD5 of the file as 32 lower-case hexadecimal digits; empty when it is missing or on an error. */
    static std::string ComputeChecksum(const boost::filesystem::path& file);

    /** The MD5 of the file open as fd, read from its start whatever its offset; empty on a read error. */
    static std::string ComputeChecksum(int fd);
};

/**
    Downloads one product's installer on a thread of its own, resuming a partial file, stopping
    between two blocks on request, and verifying the size and the MD5 of the result.
*/
class DownloaderBackgrounder
{
public:
    /** One download order. */
    struct Data
    {
        std::string mUrl;
        std::string mFile;
        std::string mExpectedChecksum;
        int64_t mExpectedSize = 0;
        int64_t mStartingPosition = 0;
    };

    /** Values of mState. */
    enum State
    {
        kIdle = 0,
        kDownloading = 1,
        kPaused = 2,
        kDownloaded = 4,
        kFailed = 5
    };

    /** The scheme given to an address that has none. */
    static const std::string kDefaultScheme;

    /** Starts the worker thread, named name. */
    explicit DownloaderBackgrounder(const std::string& name);
    ~DownloaderBackgrounder();
    DownloaderBackgrounder(const DownloaderBackgrounder&) = delete;
    DownloaderBackgrounder& operator=(const DownloaderBackgrounder&) = delete;

    /** Starts a download of data on the worker thread. */
    void StartDownload(Data data);

    /** Asks a running download to stop; with wait, also cuts its transfer short and returns once no download job runs. */
    void StopDownload(bool wait);

    /** True when the state is neither idle nor downloading. */
    bool HasStopped() const;

    std::atomic<double> mDownloadProgress{0.0};
    std::atomic<int> mState{kIdle};
    /** The MD5 computed by the last check; read only once the state is kDownloaded. */
    std::string mComputedChecksum;

    /**
        Why the installer file could not be written (the system's text: a full disk, a file size
        limit), empty when it could; read only once the state is kFailed.
    */
    const std::string& GetWriteError() const { return mWriteError; }

    /** Why the last download paused or failed, for the user; empty when it did not; read only once it stopped. */
    const std::string& GetFailure() const { return mFailure; }

private:
    void HttpDownload(std::shared_ptr<Data> data);
    std::string CreatePath(std::shared_ptr<Data> data);
    /**
        Reads the accepted response into the partial download of file, ending at once when a
        write fails: a fresh one is made as the updater's, a partial one of the updater's continued.
        A whole, verified download is put under its name; a paused one is kept; a failed one goes.
    */
    void Transfer(const std::shared_ptr<Data>& data, const boost::filesystem::path& file);
    /** Makes the job's outcome a failure for reason, which is logged. */
    void Fail(const std::string& reason);
    /** Readies the download of file from the order's position (a partial download of the updater's only); false when the job fails. */
    bool PrepareFile(const std::shared_ptr<Data>& data, const boost::filesystem::path& file);
    /** What every job does last. */
    void FinishJob();
    /** The size and checksum checks of the download open as fd (-1: nothing was written). */
    State CheckDownload(const std::shared_ptr<Data>& data, int fd);

    std::unique_ptr<ActiveDownloader> mWorker;
    SharedQueue<int> mStopRequests;
    HttpClient mClient;
    int64_t mCurrentSize = 0;
    int64_t mExpectedTotal = 0;
    std::mutex mDownloadMutex;
    std::atomic<bool> mShuttingDown{false};
    std::string mWriteError;
    /** The state the running job ends in, published as it ends. */
    State mOutcome = kIdle;
    /** The product the downloads are for. */
    std::string mName;
    std::string mFailure;
};
} // namespace Brivant::UpdateManager
