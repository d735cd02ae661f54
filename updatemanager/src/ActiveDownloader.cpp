/*
 * Runs queued jobs one at a time on a worker thread: Send queues a job, Run pops and executes it,
 * and the destructor queues a last job that ends the loop, then joins.
 */
#include "updatemanager/ActiveDownloader.h"

#include "foundation/Log.h"

namespace Brivant::UpdateManager
{
std::unique_ptr<ActiveDownloader> ActiveDownloader::createActive(const std::string& name)
{
    std::unique_ptr<ActiveDownloader> active(new ActiveDownloader(name));
    active->mThread = std::thread(&ActiveDownloader::Run, active.get());
    return active;
}

ActiveDownloader::ActiveDownloader(const std::string& name)
    : mWorkerName(name)
{
}

ActiveDownloader::~ActiveDownloader()
{
    // The flag is set by a job rather than directly, so that a worker blocked in WaitAndPop wakes
    // up and then sees it; otherwise the join could wait forever.
    Send([this] { DoDone(); });
    if (mThread.joinable())
        mThread.join();
}

void ActiveDownloader::Send(std::function<void()> job)
{
    mJobs.Push(std::move(job));
}

void ActiveDownloader::Run()
{
    BrivantLog("download", kLogDebug, "ActiveDownloader Start Thread", mWorkerName);
    while (!mDone)
    {
        std::function<void()> job;
        mJobs.WaitAndPop(job);
        if (job)
            job();
    }
    BrivantLog("download", kLogDebug, "ActiveDownloader Exit Thread", mWorkerName);
}

void ActiveDownloader::DoDone()
{
    mDone = true;
}
} // namespace Brivant::UpdateManager
