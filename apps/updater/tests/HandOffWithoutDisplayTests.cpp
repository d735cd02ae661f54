#include <gtest/gtest.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem.hpp>
#include <chrono>

#include "testmain/ChildProcess.h"
#include "foundation/DisplayCheck.h"
#include "patchmigrator_constants/ProgramConstants.h"
#include "updatemanager_servers/TestCertificates.h"
#include "support/UpdateService.h"
#include "testdisplay/WithoutDisplay.h"

// The conversion program's self-update where there is no display: the program hands over to the
// update program, which cannot show its window; whoever started the program gets the update
// program's message and its exit code, as for any update that cannot start.
namespace Brivant::Updater
{
namespace
{
namespace fs = boost::filesystem;
namespace UM = Brivant::UpdateManager;
using namespace std::chrono_literals;
using Brivant::Testing::ChildProcess;

/** The conversion program installed with its update program beside it, and its program-data folder. */
class HandOffWithoutDisplay : public ::testing::Test
{
protected:
    HandOffWithoutDisplay()
    {
        fs::create_directories(Program().parent_path() / "updater");
        fs::copy_file(ENTRY_CHILD_PATH, Program());
        fs::copy_file(UPDATER_UNDER_TEST_PATH, Program().parent_path() / "updater" / "updater");
        fs::create_directories(DataFolder());
        mScenario.Publish("2.0", mScenario.StubPackage());
    }

    fs::path Program() const { return mScenario.ProgramInRoot(); }
    fs::path DataHome() const { return mScenario.Home() / ".local" / "share"; }
    fs::path DataFolder() const { return DataHome() / "Brivant" / PatchMigrator::kProductName; }
    fs::path StandardError() const { return mScenario.Folder() / "stderr.txt"; }

    Testing::UpdateScenario mScenario;
};

TEST_F(HandOffWithoutDisplay, TheCallerGetsTheUpdateProgramsMessageAndOne)
{
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    const Brivant::Testing::MissingDisplay missing = Brivant::Testing::MissingDisplays().front();
    const auto start = std::chrono::steady_clock::now();
    ChildProcess program(Brivant::Testing::WithoutDisplay(missing,
                                                          {Program().string(), mScenario.Service().Url(""),
                                                           UM::Testing::TestCertificates::Get().mCaFile},
                                                          (mScenario.Folder() / "stdout.txt").string()),
                         {{{"HOME", mScenario.Home().string()},
                          {"XDG_DATA_HOME", DataHome().string()},
                          {"SSL_CERT_FILE", UM::Testing::TestCertificates::Get().mCaFile},
                          {"BRIVANT_TEST_HELPER_FOLDER", mScenario.HelperFolder().string()},
                          {"BRIVANT_STUB_RECORD", mScenario.Record().string()}}},
                         StandardError().string());
    // A program that waits for a display is ended after a minute (WithoutDisplay).
    ASSERT_TRUE(program.Wait(30s)) << Testing::ReadFile(StandardError());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(program.ExitCode(), 1) << program.TermSignal();

    std::vector<std::string> errors;
    boost::algorithm::split(errors, Testing::ReadFile(StandardError()), [](char c) { return c == '\n'; });
    const auto messages = Brivant::Testing::LinesWith(errors, "needs a graphical display");
    ASSERT_EQ(messages.size(), 1u) << Testing::ReadFile(StandardError());
    EXPECT_EQ(messages[0].rfind("updater needs a graphical display, but " + missing.mProblem, 0), 0u) << messages[0];
    // The user starts the program again on a virtual display, and the update from it.
    const std::string hint = "xvfb-run -a " + Brivant::ShellCommand({Program().string()});
    EXPECT_TRUE(boost::algorithm::ends_with(messages[0], hint)) << messages[0];

    // The program asked the service and copied the update program out; the update never began.
    EXPECT_TRUE(fs::exists(DataFolder() / "temp" / "updater" / "updater"));
    const auto requests = mScenario.Service().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mPath, Testing::ResourcePath(Testing::kSku));
    EXPECT_TRUE(mScenario.HelperRequests().empty());
    EXPECT_TRUE(Testing::ReadRecordedStarts(mScenario.Record()).empty());
}
} // namespace
} // namespace Brivant::Updater
