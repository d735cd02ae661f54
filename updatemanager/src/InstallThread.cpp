#include "InstallThread.h"

#include <chrono>

#include "foundation/Log.h"
#include "updatemanager/Installer.h"

namespace Brivant::UpdateManager
{
InstallThread::InstallThread()
{
    // Started once every member exists.
    mWorker = std::thread(&InstallThread::Run, this);
}

InstallThread::~InstallThread()
{
    ExitAndJoin();
}

void InstallThread::ScheduleInstall(Installer* installer)
{
    if (installer != nullptr)
        mInput.Push(installer);
}

bool InstallThread::HasOutputCommand() const
{
    return !mOutput.IsEmpty();
}

Installer* InstallThread::PopOutputCommand()
{
    Installer* installer = nullptr;
    return mOutput.Pop(installer) ? installer : nullptr;
}

void InstallThread::ExitAndJoin()
{
    {
        std::lock_guard<std::mutex> lock(mSleepMutex);
        mExit.exchange(true);
    }
    mWakeUp.notify_all();
    // A helper request may wait for minutes: the program is ending, so it ends now.
    if (Installer* running = mRunning.load())
        running->Cancel();
    if (mWorker.joinable() && mWorker.get_id() != std::this_thread::get_id())
        mWorker.join();
}

void InstallThread::Run()
{
    BrivantLog("install", kLogInfo, "Start install thread");
    if (mExit.load())
        return;
    while (true)
    {
        Installer* installer = nullptr;
        if (!mInput.Pop(installer))
        {
            // An exit cuts the sleep short; an install scheduled meanwhile waits for its end.
            std::unique_lock<std::mutex> lock(mSleepMutex);
            mWakeUp.wait_for(lock, std::chrono::milliseconds(500), [this] { return mExit.load(); });
            if (mExit.load())
                return;
            continue;
        }
        if (installer == nullptr)
            continue;
        mRunning.store(installer);
        if (mExit.load())
            installer->Cancel();
        installer->Run();
        mRunning.store(nullptr);
        mOutput.Push(installer);
    }
}
} // namespace Brivant::UpdateManager
