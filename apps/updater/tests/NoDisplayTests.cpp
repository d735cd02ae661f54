#include <gtest/gtest.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <chrono>

#include "testmain/ChildProcess.h"
#include "foundation/DisplayCheck.h"
#include "updatemanager_servers/TestCertificates.h"
#include "support/UpdateService.h"
#include "testdisplay/WithoutDisplay.h"

// The update program started where there is no display to show its window on, with an update
// waiting at the service: it ends before it asks the service.
namespace Brivant::Updater
{
namespace
{
namespace fs = boost::filesystem;
namespace UM = Brivant::UpdateManager;
using namespace std::chrono_literals;
using Brivant::Testing::MissingDisplay;
using Brivant::Testing::ChildProcess;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    boost::algorithm::split(lines, text, [](char c) { return c == '\n'; });
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

class UpdaterWithoutDisplay : public ::testing::Test
{
protected:
    UpdaterWithoutDisplay() { mScenario.Publish("2.0", std::string(5000, 'x')); }

    /** The update program asked to update the product and start the recording stub again. */
    std::unique_ptr<ChildProcess> Start(const MissingDisplay& missing)
    {
        return std::make_unique<ChildProcess>(
            Brivant::Testing::WithoutDisplay(missing, Command(), StandardOutput().string()),
            Brivant::Testing::ChildEnvironment{{{"HOME", mScenario.Home().string()},
                                               {"XDG_DATA_HOME", (mScenario.Home() / ".local" / "share").string()},
                                               {"SSL_CERT_FILE", UM::Testing::TestCertificates::Get().mCaFile},
                                               {"BRIVANT_STUB_RECORD", mScenario.Record().string()}}},
            StandardError().string());
    }

    std::vector<std::string> Command()
    {
        return {UPDATER_PATH, "--product-sku",     Testing::kSku, "--server", mScenario.Service().Url(""),
                "--",         RECORDING_STUB_PATH, "word"};
    }

    fs::path StandardOutput() const { return mScenario.Folder() / "stdout.txt"; }
    fs::path StandardError() const { return mScenario.Folder() / "stderr.txt"; }

    /** The one message: why there is no display and how to start the caller on a virtual one; nothing asked or started.
     */
    void ExpectTold(const std::vector<std::string>& messages, const MissingDisplay& missing)
    {
        const std::string errors = Testing::ReadFile(StandardError());
        ASSERT_EQ(messages.size(), 1u) << missing.mName << "\n" << errors;
        const std::string& message = messages[0];
        EXPECT_EQ(message.rfind("updater needs a graphical display, but ", 0), 0u) << message;
        EXPECT_NE(message.find(missing.mProblem), std::string::npos) << message;
        EXPECT_TRUE(boost::algorithm::ends_with(message, "; use a desktop session, or a virtual display: xvfb-run -a " +
                                                             Brivant::ShellCommand({RECORDING_STUB_PATH, "word"})))
            << message;
        // Logged: on standard output, where the program's log goes.
        const auto logged = Brivant::Testing::LinesWith(Lines(Testing::ReadFile(StandardOutput())), "| " + message);
        ASSERT_EQ(logged.size(), 1u) << missing.mName << "\n" << Testing::ReadFile(StandardOutput());
        EXPECT_NE(logged[0].find("| gui "), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("| error "), std::string::npos) << logged[0];
        EXPECT_TRUE(mScenario.Service().Requests().empty()) << missing.mName;
        EXPECT_TRUE(Testing::ReadRecordedStarts(mScenario.Record()).empty()) << missing.mName;
    }

    Testing::UpdateScenario mScenario;
};

TEST_F(UpdaterWithoutDisplay, SaysOnStandardErrorAndInItsLogThatItNeedsOneAndEndsWithOne)
{
    for (const MissingDisplay& missing : Brivant::Testing::MissingDisplays())
    {
        const auto start = std::chrono::steady_clock::now();
        auto updater = Start(missing);
        // A program that waits for a display is ended after a minute (WithoutDisplay).
        ASSERT_TRUE(updater->Wait(30s)) << missing.mName;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
        EXPECT_EQ(updater->ExitCode(), 1) << missing.mName << " " << updater->TermSignal();
        // Nothing else on standard error: the line is all the user reads.
        ExpectTold(Lines(Brivant::Testing::WithoutSharedMemoryNote(Testing::ReadFile(StandardError()))), missing);
    }
}

TEST_F(UpdaterWithoutDisplay, AnXServerThatTakesNoWindowOfItIsNoDisplayEither)
{
    const Brivant::Testing::PrivateXServer server("320x240x8");
    ASSERT_FALSE(server.GetDisplayName().empty()) << "Xvfb did not start";
    const MissingDisplay missing = Brivant::Testing::EightBitDisplay(server);
    auto updater = Start(missing);
    ASSERT_TRUE(updater->Wait(30s));
    EXPECT_EQ(updater->ExitCode(), 1) << updater->TermSignal();
    // JUCE writes its own line about the display before.
    ExpectTold(Brivant::Testing::LinesWith(Lines(Testing::ReadFile(StandardError())), "needs a graphical display"),
               missing);
}
} // namespace
} // namespace Brivant::Updater
