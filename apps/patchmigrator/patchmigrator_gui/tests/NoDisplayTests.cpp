#include <gtest/gtest.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>

#include "testmain/ChildProcess.h"
#include "foundation/DisplayCheck.h"
#include "testdisplay/WithoutDisplay.h"
#include "testmain/TempFolder.h"

// The conversion program started where there is no display to show its window on.
namespace
{
namespace fs = boost::filesystem;
using namespace std::chrono_literals;
using Brivant::Testing::MissingDisplay;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

/** The program installed in a temporary folder with its log configuration, so that its log file lands there. */
class ProgramWithoutDisplay : public ::testing::Test
{
protected:
    ProgramWithoutDisplay()
    {
        fs::create_directories(mInstall / "resources");
        fs::copy_file(PATCHMIGRATOR_PATH, Program());
        fs::permissions(Program(), fs::owner_all);
        fs::copy_file(fs::path(PATCHMIGRATOR_RESOURCES_DIR) / "log.conf", mInstall / "resources" / "log.conf");
    }

    fs::path Program() const { return mInstall / "patchmigrator"; }

    struct Run
    {
        int status = -1;
        std::vector<std::string> errors; ///< standard error, one entry a line
        std::chrono::steady_clock::duration duration{};
    };

    Run Start(const MissingDisplay& missing) const
    {
        const auto start = std::chrono::steady_clock::now();
        const auto result = Brivant::Testing::RunChild(
            Brivant::Testing::WithoutDisplay(missing, {Program().string()}, (mFolder.Path() / "stdout.txt").string()),
            mFolder.Path().string(), {});
        return {result.status, result.output, std::chrono::steady_clock::now() - start};
    }

    /** The log lines that end with message, of the program's standard output: it ends before its log is set up. */
    std::vector<std::string> LoggedLines(const std::string& message) const
    {
        fs::ifstream file(mFolder.Path() / "stdout.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            if (line.rfind("[LOG] ", 0) == 0 && boost::algorithm::ends_with(line, "| " + message))
                lines.push_back(line);
        return lines;
    }

    /** The one message of the run: why there is no display and how to start the program on a virtual one. */
    void ExpectTold(const Run& run, const std::vector<std::string>& messages, const MissingDisplay& missing) const
    {
        EXPECT_EQ(run.status, 1) << missing.mName << "\n" << Joined(run.errors);
        // A program that waits for a display is ended after a minute (WithoutDisplay).
        EXPECT_LT(run.duration, 30s) << missing.mName;
        ASSERT_EQ(messages.size(), 1u) << missing.mName << "\n" << Joined(run.errors);
        const std::string& message = messages[0];
        EXPECT_EQ(message.rfind("patchmigrator needs a graphical display, but ", 0), 0u) << message;
        EXPECT_NE(message.find(missing.mProblem), std::string::npos) << message;
        // The installation folder's name holds a blank.
        EXPECT_TRUE(boost::algorithm::ends_with(
            message, "; use a desktop session, or a virtual display: xvfb-run -a '" + Program().string() + "'"))
            << message;
        const auto logged = LoggedLines(message);
        ASSERT_EQ(logged.size(), 1u) << missing.mName;
        EXPECT_NE(logged[0].find("| gui "), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("| error "), std::string::npos) << logged[0];
    }

    Brivant::Testing::TempFolder mFolder;
    fs::path mInstall = mFolder.Path() / "install dir";
};

TEST_F(ProgramWithoutDisplay, SaysOnStandardErrorAndInItsLogThatItNeedsOneAndEndsWithOne)
{
    for (const MissingDisplay& missing : Brivant::Testing::MissingDisplays())
    {
        const Run run = Start(missing);
        // Nothing else on standard error: the line is all the user reads.
        ExpectTold(run, run.errors, missing);
    }
}

TEST_F(ProgramWithoutDisplay, AnXServerThatTakesNoWindowOfItIsNoDisplayEither)
{
    const Brivant::Testing::PrivateXServer server("320x240x8");
    ASSERT_FALSE(server.GetDisplayName().empty()) << "Xvfb did not start";
    // The display opens, but offers no colour depth that the program's windows can have.
    const MissingDisplay missing = Brivant::Testing::EightBitDisplay(server);
    const Run run = Start(missing);
    ExpectTold(run, Brivant::Testing::LinesWith(run.errors, "needs a graphical display"), missing);
}

TEST_F(ProgramWithoutDisplay, LeavesTheLastReportInItsLog)
{
    const Brivant::Testing::PrivateXServer server("320x240x8");
    ASSERT_FALSE(server.GetDisplayName().empty()) << "Xvfb did not start";
    std::vector<MissingDisplay> cases = Brivant::Testing::MissingDisplays();
    cases.push_back(Brivant::Testing::EightBitDisplay(server));
    const fs::path log = mInstall / "conversion.log";
    const std::string report = "#### Stdout redirected to file " + log.string() +
                               "\n[LOG] 812    | 0x7f3a | preset          | notice | Success\n"
                               "------------------------------------------\n";
    for (const MissingDisplay& missing : cases)
    {
        {
            fs::ofstream file(log, std::ios::binary);
            file << report;
        }
        const Run run = Start(missing);
        EXPECT_EQ(run.status, 1) << missing.mName << "\n" << Joined(run.errors);
        fs::ifstream file(log, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), report) << missing.mName;
    }
}

TEST(NoDisplayMessage, NamesACommandThatAShellRunsWordForWord)
{
    const std::vector<std::vector<std::string>> commands = {
        {"/usr/bin/patchmigrator"},
        {"/opt/KS4 Preset Updater/patchmigrator", "--server=https://127.0.0.1:9090/x", "a@b%c+d,e"},
        {"it's", "", "$HOME", "a;b|c&d", "x\"y", "`id`", "*", "~"},
    };
    for (const auto& command : commands)
    {
        const std::string line = Brivant::ShellCommand(command);
        const auto result = Brivant::Testing::RunChild({"/bin/sh", "-c", "printf '[%s]' " + line}, "/", {});
        std::string expected;
        for (const std::string& word : command)
            expected += "[" + word + "]";
        EXPECT_EQ(Joined(result.output), Joined({expected})) << line;
    }
    EXPECT_EQ(Brivant::ShellCommand({"/usr/bin/patchmigrator"}), "/usr/bin/patchmigrator");
    EXPECT_EQ(Brivant::ShellCommand({"/a b/updater", "it's"}), "'/a b/updater' 'it'\\''s'");
}
} // namespace
