#include "updatemanager/DownloaderBackgrounder.h"

#include <Poco/Crypto/DigestEngine.h>
#include <Poco/URI.h>
#include <boost/filesystem.hpp>
#include <fstream>
#include <optional>
#include <vector>

#include "AppendFile.h"
#include "updatemanager/LogText.h"
#include "updatemanager/DownloadMarks.h"
#include "foundation/Log.h"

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
    Poco::Crypto::DigestEngine engine("MD5");
    std::ifstream stream(file.string(), std::ios::in | std::ios::binary);
    std::vector<char> block(HttpClient::kBlockSize);
    while (stream)
    {
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize count = stream.gcount();
        if (count <= 0)
            break;
        engine.update(block.data(), static_cast<unsigned>(count));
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

        if (!PrepareFile(data, file))
        {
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
            mState.exchange(mClient.GetResult() == HttpClient::kResultNoConnection ? kPaused : kFailed);
        }
        else if (data->mStartingPosition > 0 && status != 206 && status != 416)
        {
            // The whole resource came back instead of the rest: never append it to the partial file.
            BrivantLog(kCategory, kLogError, "The server ignored the resume request for ", UrlForLog(data->mUrl),
                       " (status ", status, ")");
            mFailure = "The server ignored the resume request for " + UrlForLog(data->mUrl);
            mState.exchange(kFailed);
        }
        else
        {
            // Opened only now: a refused request leaves nothing behind.
            boost::system::error_code ignored;
            Transfer(file, boost::filesystem::symlink_status(file, ignored).type() == boost::filesystem::file_not_found);
        }
        BrivantLog(kCategory, kLogInfo, "Download complete (", file, ")");

        if (mState.load() == kDownloading)
            mState.exchange(CheckDownload(data, file));
    }
    catch (const std::exception& error)
    {
        BrivantLog(kCategory, kLogError, "Error while downloading ", UrlForLog(data->mUrl), " to ", file.string(),
                   " : ", TextForLog(error.what(), 1024));
        mFailure = "Error while downloading " + UrlForLog(data->mUrl) + ": " + TextForLog(error.what(), 1024);
        mState.exchange(kFailed);
    }
    FinishJob();
}

bool DownloaderBackgrounder::PrepareFile(const std::shared_ptr<Data>& data, const boost::filesystem::path& file)
{
    // Only a partial file of the updater's own is continued, or deleted to start afresh.
    boost::system::error_code missing;
    const bool exists = boost::filesystem::symlink_status(file, missing).type() != boost::filesystem::file_not_found;
    const int64_t present = exists ? static_cast<int64_t>(Check::ComputeSize(file)) : 0;
    if (exists && !DownloadMarks::IsMarkedFile(file))
    {
        Fail("Could not start the download: " + PathForLog(file.string()) + " is not the updater's");
        return false;
    }
    if (present != data->mStartingPosition)
    {
        data->mStartingPosition = 0;
        if (exists && !DownloadMarks::RemoveFile(file))
        {
            Fail("Could not start the download: " + PathForLog(file.string()) + " cannot be removed");
            return false;
        }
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
    mState.exchange(kFailed);
}

void DownloaderBackgrounder::Transfer(const boost::filesystem::path& file, bool fresh)
{
    mDownloadProgress.exchange(mClient.GetProgress());
    // The file is opened for the first byte only: a response without body leaves nothing behind.
    // A fresh download makes its file as the updater's, never over one that is there; a partial
    // one is continued only when it is the updater's.
    std::optional<AppendFile> out;
    if (mClient.HasBytesToRead())
    {
        std::string error;
        const int fd = fresh ? DownloadMarks::CreateInstallerFile(file, mName, error)
                             : DownloadMarks::OpenInstallerFile(file, error);
        if (fd < 0)
        {
            mClient.StopReading();
            Fail(error + "; nothing is downloaded");
            return;
        }
        out.emplace(fd);
    }

    // The outcome is published once the file is closed.
    State outcome = kDownloading;
    while (out && out->Stream() && mClient.HasBytesToRead())
    {
        const long count = mClient.Read(out->Stream());
        if (!out->Stream())
            break;
        if (count == 0)
        {
            outcome = kPaused;
            break;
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
    if (out && !out->Close())
    {
        // The rest is not fetched, and the partial file goes: it cannot be completed where it is,
        // and a download that failed starts afresh.
        mWriteError = out->Error();
        mClient.StopReading();
        const bool removed = DownloadMarks::RemoveFile(file);
        if (removed)
            DownloadMarks::Forget(file);
        Fail("Could not write " + PathForLog(file.string()) + ": " + mWriteError +
             (removed ? "; the partial file is removed" : ""));
        return;
    }
    if (outcome == kDownloading)
    {
        if (mClient.GetResult() == HttpClient::kResultInterrupted)
            outcome = kPaused;
        else if (mClient.GetResult() == HttpClient::kResultFailed)
            outcome = kFailed;
    }
    if (outcome != kDownloading)
    {
        mFailure = mClient.GetError();
        mState.exchange(outcome);
    }
}

DownloaderBackgrounder::State DownloaderBackgrounder::CheckDownload(std::shared_ptr<Data> data,
                                                                    const boost::filesystem::path& file)
{
    // An installer is only ever handed on verified: an unknown size or checksum fails the check.
    State outcome = kDownloaded;
    if (mExpectedTotal < 1)
    {
        BrivantLog(kCategory, kLogError, "Invalid expected size for ", data->mFile, " (", mExpectedTotal, ")");
        mFailure = "The server gave no size for " + PathForLog(data->mFile);
        outcome = kFailed;
    }
    else
    {
        mCurrentSize = static_cast<int64_t>(Check::ComputeSize(file));
        if (mCurrentSize != mExpectedTotal)
        {
            BrivantLog(kCategory, kLogError, "The size of ", file, " is ", mCurrentSize, " while ", mExpectedTotal,
                       " is expected");
            mFailure = "The download " + PathForLog(file.string()) + " holds " + std::to_string(mCurrentSize) +
                       " bytes instead of " + std::to_string(mExpectedTotal);
            outcome = kFailed;
        }
    }

    mComputedChecksum.clear();
    if (data->mExpectedChecksum.empty())
    {
        BrivantLog(kCategory, kLogError, "No expected checksum for ", file, ". Can't verify download.");
        mFailure = "The update service gave no checksum for " + PathForLog(file.string());
        return kFailed;
    }
    mComputedChecksum = Check::ComputeChecksum(file);
    BrivantLog(kCategory, kLogDebug, "Checksum : '", mComputedChecksum, "'. Expected: '", TextForLog(data->mExpectedChecksum),
               "'");
    if (mComputedChecksum == data->mExpectedChecksum)
        return outcome;
    BrivantLog(kCategory, kLogError, "Bad checksum for ", file);
    mFailure = "The download " + PathForLog(file.string()) + " does not match its checksum";
    return kFailed;
}
} // namespace Brivant::UpdateManager
