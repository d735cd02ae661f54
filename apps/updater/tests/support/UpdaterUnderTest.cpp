// The update program as the tests run it: the installer helper's socket lives in the folder named
// by BRIVANT_TEST_HELPER_FOLDER instead of the system's runtime folder. BRIVANT_TEST_STEP_LOG names
// a file that receives every write step of the updater's marks, a line each;
// BRIVANT_TEST_KILL_AT_STEP=N kills the program at the N-th of them, and BRIVANT_TEST_KILL_AT_STEP=name
// at the first step of that name ("download under way"); BRIVANT_TEST_FILE_SYSTEM takes
// features from the file systems as the marks see them ("no-birth-times", "no-extended-attributes",
// "no-unnamed-files", separated by commas). BRIVANT_TEST_HTTP_TIMEOUT_MS sets the time-out of every
// receive and turns the low-speed floor off, so that a stalled transfer waits for the test.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "JUCEUpdaterApplication.h"
#include "updatemanager/platform/HelperSocket.h"
#include "updatemanager/HttpClient.h"
#include "updatemanager/DownloadMarks.h"

namespace
{
namespace UM = Brivant::UpdateManager;

void SetUpSteps()
{
    const char* log = std::getenv("BRIVANT_TEST_STEP_LOG");
    const char* kill = std::getenv("BRIVANT_TEST_KILL_AT_STEP");
    if (log == nullptr && kill == nullptr)
        return;
    const std::string logFile = log != nullptr ? log : "";
    const std::string killAt = kill != nullptr ? kill : "";
    const bool byNumber = killAt.find_first_not_of("0123456789") == std::string::npos;
    const long killAtNumber = byNumber ? std::atol(killAt.c_str()) : 0;
    UM::DownloadMarks::SetStepHookForTesting([logFile, killAt, killAtNumber, count = 0L](const std::string& step) mutable {
        if (!logFile.empty())
            std::ofstream(logFile, std::ios::app) << step << "\n";
        if (++count == killAtNumber || step == killAt)
            ::kill(::getpid(), SIGKILL);
    });
}

void SetUpFileSystem()
{
    const char* taken = std::getenv("BRIVANT_TEST_FILE_SYSTEM");
    if (taken == nullptr)
        return;
    const std::string features = taken;
    UM::DownloadMarks::FileSystemFeatures offered;
    offered.mBirthTimes = features.find("no-birth-times") == std::string::npos;
    offered.mExtendedAttributes = features.find("no-extended-attributes") == std::string::npos;
    offered.mUnnamedFiles = features.find("no-unnamed-files") == std::string::npos;
    UM::DownloadMarks::SetFileSystemFeaturesForTesting(offered);
}
} // namespace

int main(int argc, const char* argv[])
{
    if (const char* folder = std::getenv("BRIVANT_TEST_HELPER_FOLDER"))
        Brivant::UpdateManager::Platform::SetHelperRuntimeFolder(folder);
    if (const char* timeout = std::getenv("BRIVANT_TEST_HTTP_TIMEOUT_MS"))
    {
        UM::HttpClient::SetTimeout(std::chrono::milliseconds(std::atol(timeout)));
        UM::HttpClient::SetLowSpeedLimit(0, std::chrono::milliseconds(0));
    }
    SetUpSteps();
    SetUpFileSystem();
    return Brivant::Updater::RunUpdater(argc, argv);
}
