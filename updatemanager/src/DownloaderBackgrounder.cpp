#include "updatemanager/DownloaderBackgrounder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Poco/Crypto/DigestEngine.h>
#include <Poco/URI.h>
#include <boost/filesystem.hpp>
#include <cassert>
#include <cerrno>
#include <optional>
#include <vector>

#include "AppendFile.h"
#include "updatemanager/LogText.h"
#include "updatemanager/DownloadMarks.h"
#include "foundation/Log.h"
#include "foundation/FileDescriptor.h"

namespace Brivant::UpdateManager
{
namespace
{
const char* const kCategory = "download";
} // namespace

const std::string DownloaderBackgrounder::kDefaultScheme = "https";

uint64_t Check::ComputeSize(const boost::filesystem::path& file)
{
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(file, error) || error)
        return 0;
    const uintmax_t size = boost::filesystem::file_size(file, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

std::string Check::ComputeChecksum(const boost::filesystem::path& file)
{
    boost::system::error_code error;
    if (!boost::filesystem::exists(file, error) || error)
        return {};
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // A file that does not open gives the digest of nothing.
    if (fd.fd < 0)
    {
        Poco::Crypto::DigestEngine nothing("MD5");
        return Poco::Crypto::DigestEngine::digestToHex(nothing.digest());
    }
    return ComputeChecksum(fd.fd);
}

std::string Check::ComputeChecksum(int fd)
{
    Poco::Crypto::DigestEngine engine("MD5");
    std::vector<char> block(HttpClient::kBlockSize);
    for (off_t offset = 0;;)
    {
        const ssize_t count = ::pread(fd, block.data(), block.size(), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {};
        if (count == 0)
            break;
        engine.update(block.data(), static_cast<unsigned>(count));
        offset += count;
    }
    return Poco::Crypto::DigestEngine::digestToHex(engine.digest());
}

DownloaderBackgrounder::DownloaderBackgrounder(const std::string& name)
    : mWorker(ActiveDownloader::createActive(name))
    , mName(name)
{
}

DownloaderBackgrounder::~DownloaderBackgrounder()
{
    // A job still queued behind the running one is dropped rather than run during destruction.
    mShuttingDown = true;
    StopDownload(true);
    mWorker.reset();
}

void DownloaderBackgrounder::StartDownload(Data data)
{
    auto order = std::make_shared<Data>(std::move(data));
    mState.exchange(kIdle);
    // Every address goes to the client, which refuses any scheme but https at once (an ftp
    // address too, so that the download fails instead of waiting for ever).
    if (!HasScheme(order->mUrl))
        order->mUrl = "https://" + order->mUrl;
    mClient.ClearAbort();
    mWorker->Send([this, order] { HttpDownload(order); });
}

void DownloaderBackgrounder::StopDownload(bool wait)
{
    if (mState.load() == kDownloading)
        mStopRequests.Push(1);
    if (wait)
    {
        // A read that waits on a silent server would hold the wait for its whole time-out.
        mClient.Abort();
        std::lock_guard<std::mutex> lock(mDownloadMutex);
    }
}

bool DownloaderBackgrounder::HasStopped() const
{
    const int state = mState.load();
    return state != kIdle && state != kDownloading;
}

std::string DownloaderBackgrounder::CreatePath(std::shared_ptr<Data> data)
{
    // Parsed to refuse what is no address; an address with its scheme goes out as the server
    // wrote it, so that the client reads its user information from the text itself.
    Poco::URI uri(data->mUrl);
    if (!uri.getScheme().empty())
        return data->mUrl;
    uri.setScheme(kDefaultScheme);
    return uri.toString();
}

void DownloaderBackgrounder::HttpDownload(std::shared_ptr<Data> data)
{
    std::lock_guard<std::mutex> lock(mDownloadMutex);
    if (mShuttingDown)
        return;
    const boost::filesystem::path file(data->mFile);
    BrivantLog(kCategory, kLogInfo, "HttpDownload Start ", UrlForLog(data->mUrl), " -> ", file,
               " (expected size: ", data->mExpectedSize, ", checksum: ", TextForLog(data->mExpectedChecksum));
    try
    {
        const std::string address = CreatePath(data);
        mWriteError.clear();
        mFailure.clear();
        mState.exchange(kDownloading);
        mOutcome = kDownloading;

        if (!PrepareFile(data, file))
        {
            mState.exchange(mOutcome);
            FinishJob();
            return;
        }

        double progress = 0.0;
        if (data->mExpectedSize >= 1 && data->mStartingPosition >= 0)
            progress = std::min(1.0, static_cast<double>(data->mStartingPosition) / static_cast<double>(data->mExpectedSize));
        mDownloadProgress.exchange(progress);

        mClient.StartingAt(static_cast<long>(data->mStartingPosition));
        mClient.Setup(address);
        mExpectedTotal = mClient.GetTotalLenght();

        const int status = mClient.GetStatusCode();
        if (!mClient.HasSetupSucceeded())
        {
            mFailure = mClient.GetError();
            mOutcome = mClient.GetResult() == HttpClient::kResultNoConnection ? kPaused : kFailed;
        }
        else if (status >= 300 && status < 400)
        {
            // The body of a redirect is no installer: it is not taken for one.
            mClient.StopReading();
            const std::string location = mClient.GetLocation();
            Fail("The server redirected the download of " + UrlForLog(data->mUrl) +
                 (location.empty() ? std::string() : " to " + UrlForLog(location)) + " (HTTP status " +
                 std::to_string(status) + "); the updater follows no redirect");
        }
        else if (data->mStartingPosition > 0 && status != 206 && status != 416)
        {
            // The whole resource came back instead of the rest: never append it to the partial file.
            mClient.StopReading();
            BrivantLog(kCategory, kLogError, "The server ignored the resume request for ", UrlForLog(data->mUrl),
                       " (status ", status, ")");
            mFailure = "The server ignored the resume request for " + UrlForLog(data->mUrl);
            mOutcome = kFailed;
        }
        else if (mExpectedTotal < 1)
        {
            // Without a length nothing tells a whole installer from a cut one, nor bounds the body.
            mClient.StopReading();
            BrivantLog(kCategory, kLogError, "Invalid expected size for ", data->mFile, " (", mExpectedTotal, ")");
            Fail("The server sent the download of " + UrlForLog(data->mUrl) +
                 " without its length (no Content-Length, or a chunked body); it is not read");
        }
        else
        {
            Transfer(data, file);
        }
        BrivantLog(kCategory, kLogInfo, "Download complete (", file, ")");
    }
    catch (const std::exception& error)
    {
        BrivantLog(kCategory, kLogError, "Error while downloading ", UrlForLog(data->mUrl), " to ", file.string(),
                   " : ", TextForLog(error.what(), 1024));
        mFailure = "Error while downloading " + UrlForLog(data->mUrl) + ": " + TextForLog(error.what(), 1024);
        mOutcome = kFailed;
    }
    // Published last: whoever sees the state sees all the job did.
    mState.exchange(mOutcome);
    FinishJob();
}

bool DownloaderBackgrounder::PrepareFile(const std::shared_ptr<Data>& data, const boost::filesystem::path& file)
{
    // A file of the user's under the name keeps it: the download would have no place.
    boost::system::error_code missing;
    if (boost::filesystem::symlink_status(file, missing).type() != boost::filesystem::file_not_found &&
        !DownloadMarks::IsMarkedFile(file))
    {
        Fail("Could not start the download: " + PathForLog(file.string()) + " is not the updater's");
        return false;
    }
    // Only a partial download of the updater's own is continued, and only from the position it
    // was recorded at; any other goes, and the download starts afresh.
    const int64_t present = DownloadMarks::PartialSize(file);
    if (present == data->mStartingPosition && present > 0)
        return true;
    data->mStartingPosition = 0;
    if (present >= 0 && !DownloadMarks::RemovePartialFile(file))
    {
        Fail("Could not start the download: the partial download of " + PathForLog(file.string()) +
             " cannot be removed");
        return false;
    }
    return true;
}

void DownloaderBackgrounder::FinishJob()
{
    // A request made after the loop had ended, or a second one, does not reach the next download.
    if (!mStopRequests.IsEmpty())
        mStopRequests.TryPop();
}

void DownloaderBackgrounder::Fail(const std::string& reason)
{
    BrivantLog(kCategory, kLogError, reason);
    mFailure = reason;
    mOutcome = kFailed;
}

void DownloaderBackgrounder::Transfer(const std::shared_ptr<Data>& data, const boost::filesystem::path& file)
{
    mDownloadProgress.exchange(mClient.GetProgress());
    // A fresh download is written where no file of the user's is, and put under its name only
    // once it is whole and verified; a partial one of the updater's is continued.
    const bool fresh = data->mStartingPosition == 0;
    if (fresh && !mClient.HasBytesToRead())
    {
        // Nothing came: nothing is written, and the checks find no file.
        mOutcome = CheckDownload(data, -1);
        return;
    }
    std::string error;
    AppendFile out(fresh ? DownloadMarks::CreatePartialFile(file, mName, error)
                         : DownloadMarks::OpenPartialFile(file, error));
    if (!out.IsOpened())
    {
        mClient.StopReading();
        Fail(error + "; nothing is downloaded");
        return;
    }
    const int fd = out.Descriptor();
    assert(fd >= 0);

    // The outcome holds once the file is kept, put in place or dropped.
    State outcome = kDownloading;
    bool underWay = false;
    while (out.Stream() && mClient.HasBytesToRead())
    {
        const long count = mClient.Read(out.Stream());
        if (!out.Stream())
            break;
        if (count == 0)
        {
            outcome = kPaused;
            break;
        }
        if (!underWay)
        {
            underWay = true;
            DownloadMarks::Step("download under way");
        }
        mDownloadProgress.exchange(mClient.GetProgress());
        mCurrentSize = mClient.GetPosition();
        if (!mStopRequests.IsEmpty())
        {
            mStopRequests.TryPop();
            outcome = kPaused;
            break;
        }
    }
    if (!out.Stream() || !out.Error().empty())
    {
        // The rest is not fetched, and the partial file goes: it cannot be completed where it is,
        // and a download that failed starts afresh.
        mWriteError = out.Error();
        mClient.StopReading();
        DownloadMarks::DiscardPartialFile(file, fd);
        Fail("Could not write " + PathForLog(file.string()) + ": " + mWriteError + "; the partial file is removed");
        return;
    }
    if (outcome == kDownloading)
    {
        if (mClient.GetResult() == HttpClient::kResultInterrupted)
            outcome = kPaused;
        else if (mClient.GetResult() == HttpClient::kResultFailed)
            outcome = kFailed;
    }
    if (outcome == kDownloading)
    {
        outcome = CheckDownload(data, fd);
        if (outcome == kDownloaded && !DownloadMarks::CompleteDownload(file, fd, error))
        {
            Fail(error);
            return;
        }
        if (outcome != kDownloaded)
            DownloadMarks::DiscardPartialFile(file, fd);
        mOutcome = outcome;
        return;
    }
    mFailure = mClient.GetError();
    if (outcome == kPaused)
    {
        // Kept to be resumed, sealed as it is now.
        if (!DownloadMarks::KeepPartialFile(file, fd, error) && !error.empty())
            BrivantLog(kCategory, kLogNotice, error);
    }
    else
    {
        DownloadMarks::DiscardPartialFile(file, fd);
    }
    mOutcome = outcome;
}

DownloaderBackgrounder::State DownloaderBackgrounder::CheckDownload(const std::shared_ptr<Data>& data, int fd)
{
    // An installer is only ever handed on verified: an unknown size or checksum fails the check,
    // and the first mismatch found is the reason given.
    const boost::filesystem::path file(data->mFile);
    State outcome = kDownloaded;
    struct stat info {};
    mCurrentSize = fd >= 0 && ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
    if (mCurrentSize != mExpectedTotal)
    {
        BrivantLog(kCategory, kLogError, "The size of ", file, " is ", mCurrentSize, " while ", mExpectedTotal,
                   " is expected");
        mFailure = "The download " + PathForLog(file.string()) + " holds " + std::to_string(mCurrentSize) +
                   " bytes instead of " + std::to_string(mExpectedTotal);
        outcome = kFailed;
    }

    mComputedChecksum.clear();
    if (data->mExpectedChecksum.empty())
    {
        BrivantLog(kCategory, kLogError, "No expected checksum for ", file, ". Can't verify download.");
        if (outcome == kDownloaded)
            mFailure = "The update service gave no checksum for " + PathForLog(file.string());
        return kFailed;
    }
    mComputedChecksum = fd >= 0 ? Check::ComputeChecksum(fd) : std::string();
    BrivantLog(kCategory, kLogDebug, "Checksum : '", mComputedChecksum, "'. Expected: '", TextForLog(data->mExpectedChecksum),
               "'");
    if (mComputedChecksum == data->mExpectedChecksum)
        return outcome;
    BrivantLog(kCategory, kLogError, "Bad checksum for ", file);
    if (outcome == kDownloaded)
        mFailure = "The download " + PathForLog(file.string()) + " does not match its checksum";
    return kFailed;
}
} // namespace Brivant::UpdateManager
