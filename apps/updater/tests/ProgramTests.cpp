/*
 * Starts the updater as a child process against a loopback update service and judges it from
 * outside: by exit code, ending signal, output, recorded relaunches, and the requests that reached
 * the service and the installer helper. A test first shapes the service's replies and, where an
 * install is expected, starts the helper; then it launches the program through the fixture, whose
 * environment points the child at the scenario's folders. Tests that interrupt an update poll
 * those requests or the output until the wanted stage is reached, then send a signal and check how
 * the process ended. The poll loops have a deadline, so a stage that is never reached fails the
 * test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "testmain/ChildProcess.h"
#include "updatemanager_testsupport/Archives.h"
#include "updatemanager_servers/Process.h"
#include "updatemanager_servers/TestCertificates.h"
#include "support/UpdateService.h"
#include "updater/UpdaterCommandLine.h"
#include "testdisplay/XTestDisplay.h"
#include "testmain/TimeBounds.h"

namespace Brivant::Updater
{
namespace
{
namespace fs = boost::filesystem;
namespace UM = Brivant::UpdateManager;
using namespace std::chrono_literals;
using Brivant::Testing::ChildProcess;
using Brivant::Testing::kLoadedMachineMargin;
using Testing::UpdateScenario;

// The usage, as its own test reads it word for word.
const std::string kUsage = [] {
    // Taken from PrintUsage itself, so rewording the usage does not break the tests here, which
    // check when and on which stream it appears.
    std::ostringstream usage;
    PrintUsage(usage);
    return usage.str();
}();

/** Runs the update program as its caller does, in the scenario's temporary root. */
class UpdaterProgramTest : public ::testing::Test
{
protected:
    /** The program with its standard error in Errors() when separateErrors, else with its output. */
    std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::map<std::string, std::string>& more = {}, bool separateErrors = false)
    {
        // The program's path goes first because argv[0] is the program's own name; the options
        // follow from index 1.
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // HOME and XDG_DATA_HOME lead to the same data folder. Tests that build paths such as
        // .local/share/Brivant/Marks from Home() depend on the two agreeing.
        Brivant::Testing::ChildEnvironment environment{{
            {"HOME", mScenario.Home().string()},
            {"XDG_DATA_HOME", (mScenario.Home() / ".local" / "share").string()},
            {"SSL_CERT_FILE", UM::Testing::TestCertificates::Get().mCaFile},
            {"BRIVANT_TEST_HELPER_FOLDER", mScenario.HelperFolder().string()},
            {"BRIVANT_STUB_RECORD", mScenario.Record().string()}}};
        // Applied last, so an entry in more replaces a default of the same name. Tests use this to
        // blank DISPLAY or to put another PATH in front of the child.
        for (const auto& [name, value] : more)
            environment.set[name] = value;
        // Every start in a test names the same files. Tests that loop over cases compare whole
        // contents, so they must wait for one child and read its files before starting the next.
        return std::make_unique<ChildProcess>(argv, environment, Output().string(), "",
                                              separateErrors ? Errors().string() : std::string());
    }

    /** The update program of the tests, asked to update the product and start the installed program again. */
    std::unique_ptr<ChildProcess> StartUpdate(const std::vector<std::string>& relaunch,
                                              const std::map<std::string, std::string>& more = {})
    {
        // The "--" is added even before an empty relaunch, so words of the relaunch command are
        // not read as options of the updater. A test that needs a command line without "--" calls
        // Start directly.
        std::vector<std::string> arguments = {"--product-sku", Testing::kSku, "--server", mScenario.Service().Url(""),
                                              "--"};
        arguments.insert(arguments.end(), relaunch.begin(), relaunch.end());
        return Start(UPDATER_UNDER_TEST_PATH, arguments, more);
    }

    fs::path Output() const { return mScenario.Folder() / "output.txt"; }
    fs::path Errors() const { return mScenario.Folder() / "errors.txt"; }
    // Reads the file named to the child in BRIVANT_STUB_RECORD, one inner vector per start of the
    // recording stub. An empty result is how the tests see that nothing was relaunched.
    std::vector<std::vector<std::string>> Starts() const { return Testing::ReadRecordedStarts(mScenario.Record()); }

    // Google Test builds a new fixture for each test, so requests, records and homes do not carry
    // over between tests. The ChildProcess objects are locals of the test body and are therefore
    // destroyed before the scenario they use.
    UpdateScenario mScenario;
};

TEST_F(UpdaterProgramTest, AMissingProductPrintsTheUsageAndEndsWithOne)
{
    // Four ways to have no product: no words at all, another option alone, an empty value, and the
    // option placed after "--", where it belongs to the program to relaunch.
    const std::vector<std::vector<std::string>> commandLines = {
        {},
        {"--server", "https://127.0.0.1:1"},
        {"--product-sku", ""},
        {"--", "--product-sku", "p1"},
    };
    for (const auto& commandLine : commandLines)
    {
        auto updater = Start(UPDATER_PATH, commandLine, {}, true);
        // A fatal assertion, since an exit code says nothing while the child is still running.
        ASSERT_TRUE(updater->Wait(20s));
        EXPECT_EQ(updater->ExitCode(), 1) << commandLine.size();
        // The log engine's own start and end lines follow: the program shuts the engine down.
        const std::string output = Testing::ReadFile(Output());
        EXPECT_EQ(output.substr(0, kUsage.size()), kUsage) << commandLine.size();
        // The search starts at position 1 to step over the heading of the usage already matched at
        // position 0; a further hit would mean the usage was printed twice.
        EXPECT_EQ(output.find("Usage:", 1), std::string::npos) << output;
        EXPECT_EQ(Brivant::Testing::WithoutSharedMemoryNote(Testing::ReadFile(Errors())),
                  "updater: no product to update (--product-sku SKU)\n") << commandLine.size();
    }
}

TEST_F(UpdaterProgramTest, HelpIsAnsweredOnStandardOutputAndAWrongCommandLineRefusedWithTwo)
{
    // Starts with the quote that closes the offending word: "unknown option \"-x" + refusal gives
    // unknown option "-x" and then the hint. Messages that do not end in a quoted word append
    // refusal.substr(1), which drops that quote and keeps the line break.
    const std::string refusal = "\"\nTry \"updater --help\" for the options.\n";
    const std::string separator = " (the program to start again follows \"--\")\nTry \"updater --help\" for the options.\n";
    struct Case
    {
        std::vector<std::string> mArguments;
        int mExitCode;
        std::string mOutput, mErrors;
    };
    // The order of the words decides. --help wins over a complete update request before it, but
    // "-x" ahead of --help is refused first. "--product-sku=p1" is not split at the equals sign
    // and counts as an unknown option, and "--" is not accepted as the value of --server.
    const std::vector<Case> cases = {
        {{"--help"}, 0, kUsage, ""},
        {{"-h"}, 0, kUsage, ""},
        {{"--product-sku", "p1", "--server", "https://127.0.0.1:1", "--help", "--", "/opt/p"}, 0, kUsage, ""},
        {{"--verbose"}, 2, "", "updater: unknown option \"--verbose" + refusal},
        {{"--product-sku", "p1", "-x", "--help"}, 2, "", "updater: unknown option \"-x" + refusal},
        {{"--product-sku=p1"}, 2, "", "updater: unknown option \"--product-sku=p1" + refusal},
        // An option without its value, an empty server and stray words never start an update.
        {{"--product-sku"}, 2, "", "updater: the option \"--product-sku\" needs a value" + refusal.substr(1)},
        {{"--product-sku", "p1", "--server"}, 2, "", "updater: the option \"--server\" needs a value" + refusal.substr(1)},
        {{"--product-sku", "p1", "--server", "--", "/opt/p"}, 2, "",
         "updater: the option \"--server\" needs a value" + refusal.substr(1)},
        {{"--product-sku", "p1", "--server", ""}, 2, "",
         "updater: the server given with \"--server\" is empty" + refusal.substr(1)},
        {{"/opt/p", "--product-sku", "p1"}, 2, "", "updater: unexpected word \"/opt/p\"" + separator},
        {{"--product-sku", "p1", "now", "please"}, 2, "", "updater: unexpected words \"now\", \"please\"" + separator},
    };
    for (const Case& c : cases)
    {
        const std::string line = ::testing::PrintToString(c.mArguments);
        // Answered before anything starts: no display, no log, no request.
        auto updater = Start(UPDATER_PATH, c.mArguments, {{"DISPLAY", ""}}, true);
        ASSERT_TRUE(updater->Wait(20s)) << line;
        EXPECT_EQ(updater->ExitCode(), c.mExitCode) << line;
        // Both streams are compared in full, so a single log line or library message before the
        // answer would fail the case.
        EXPECT_EQ(Testing::ReadFile(Output()), c.mOutput) << line;
        EXPECT_EQ(Testing::ReadFile(Errors()), c.mErrors) << line;
    }
    EXPECT_TRUE(mScenario.Service().Requests().empty());
}

TEST_F(UpdaterProgramTest, AFailedUpdateSaysWhyOnStandardError)
{
    // Nothing listens on this port, so a connection to it fails quickly instead of running into a
    // time-out.
    const int free = UM::Testing::FreePort();
    // Names the same port as the https service. The refusal has to come from the scheme of the
    // address, not from a host that cannot be reached.
    const std::string http = "http://127.0.0.1:" + std::to_string(mScenario.Service().Port()) + "/dl/KS5-Installer.pkg";
    struct Case
    {
        const char* mName;
        std::string mServer;
        std::string mPermalink; // empty: no release published
        std::string mReason;    // how the line on standard error begins
    };
    // The first two cases both leave the permalink empty and so get a 404 route, but the first
    // never reaches it because its server address is the unused port. That is what separates
    // "cannot be reached" from "gave no description".
    const std::vector<Case> cases = {
        {"service unreachable", "https://127.0.0.1:" + std::to_string(free), "",
         "Update failed. The update service cannot be reached: Error connecting to https://127.0.0.1:" +
             std::to_string(free) + Testing::ResourcePath(Testing::kSku) + ": "},
        {"product unknown", mScenario.Service().Url(""), "",
         "Update failed. The update service gave no description of " + Testing::kSku + ": " +
             mScenario.Service().Url(Testing::ResourcePath(Testing::kSku)) + " answered with the HTTP status 404"},
        {"installer on a plain http server", mScenario.Service().Url(""), http,
         "Update failed. Refused request to " + http + ": only https is allowed"},
    };
    for (const Case& c : cases)
    {
        UM::Testing::Route reply{Testing::ReleaseReply(Testing::kSku, "2.0", c.mPermalink, "x")};
        if (c.mPermalink.empty())
            reply.mStatus = 404;
        mScenario.Service().SetRoute(Testing::ResourcePath(Testing::kSku), reply);
        auto updater = Start(UPDATER_PATH, {"--product-sku", Testing::kSku, "--server", c.mServer, "--", RECORDING_STUB_PATH},
                             {}, true);
        ASSERT_TRUE(updater->Wait(30s)) << c.mName;
        EXPECT_EQ(updater->ExitCode(), 1) << c.mName;
        const std::string errors = Brivant::Testing::WithoutSharedMemoryNote(Testing::ReadFile(Errors()));
        // rfind with position 0 can match only at the start, which makes it a prefix test. The end
        // of the line is left open because it may hold the system's own wording of a connection
        // error.
        EXPECT_EQ(errors.rfind(c.mReason, 0), 0u) << c.mName << ": " << errors;
        // With the prefix matched above, one line break means that standard error holds a single
        // line. The check below takes off that line break and looks for the same text behind the
        // log's error column.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.mName << ": " << errors;
        // The log says it too.
        EXPECT_NE(Testing::ReadFile(Output()).find("| error  | " + errors.substr(0, errors.size() - 1) + "\n"),
                  std::string::npos)
            << c.mName;
        EXPECT_TRUE(Starts().empty()) << c.mName;
    }

    // A folder of marks that cannot be trusted is named before anything is asked of the service.
    const fs::path marks = mScenario.Home() / ".local" / "share" / "Brivant" / "Marks";
    // The runs above may have left a folder here, so it is removed before a regular file takes its
    // place. The temporary stream closes at the end of its statement, so the text is on disk
    // before the program starts.
    fs::remove_all(marks);
    fs::create_directories(marks.parent_path());
    std::ofstream(marks.string()) << "not a folder";
    mScenario.Publish("2.0", mScenario.StubPackage());
    // The runs above already left requests in the service's list, so the check compares with this
    // count instead of expecting an empty list.
    const size_t requests = mScenario.Service().Requests().size();
    auto updater = Start(UPDATER_PATH, {"--product-sku", Testing::kSku, "--server", mScenario.Service().Url(""), "--",
                                        RECORDING_STUB_PATH},
                         {}, true);
    ASSERT_TRUE(updater->Wait(30s));
    EXPECT_EQ(updater->ExitCode(), 1);
    EXPECT_EQ(Brivant::Testing::WithoutSharedMemoryNote(Testing::ReadFile(Errors())),
              "The folder of the updater's marks \"" + marks.string() +
                  "\" is refused: it is not a folder; nothing of the updater's is resumed, "
                  "confirmed, installed or deleted\n");
    EXPECT_EQ(mScenario.Service().Requests().size(), requests);
    // The refused file must also stay as it was: neither deleted nor replaced by a folder.
    EXPECT_EQ(Testing::ReadFile(marks), "not a folder");
}

TEST_F(UpdaterProgramTest, AnUnreachableServiceEndsWithOneAndStartsNothing)
{
    const std::string server = "https://127.0.0.1:" + std::to_string(UM::Testing::FreePort());
    auto updater = Start(UPDATER_PATH, {"--product-sku", Testing::kSku, "--server", server, "--", RECORDING_STUB_PATH});
    ASSERT_TRUE(updater->Wait(20s));
    EXPECT_EQ(updater->ExitCode(), 1);
    // A missing product ends with 1 as well, but prints the usage. Its absence shows that the
    // command line was accepted and the update itself failed.
    EXPECT_EQ(Testing::ReadFile(Output()).find("Usage:"), std::string::npos);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(UpdaterProgramTest, UpdatesThroughTheHelperAndStartsTheInstalledProgramWithTheSavedArguments)
{
    const std::string package = mScenario.StubPackage();
    // Two thirds, so that what remains after the cut is shorter than the first part and one resume
    // completes it. For a package of 30000 bytes the cut is at 20000 and the second request asks
    // for "bytes=20000-".
    const long cut = static_cast<long>(package.size() * 2 / 3);
    mScenario.Publish("2.0", package, cut);
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    const std::string program = mScenario.ProgramInRoot().string();
    // The program must not exist yet; otherwise the exit code 42 below could come from a file that
    // the install did not bring.
    ASSERT_FALSE(fs::exists(program));

    // The empty last argument checks that the relaunch passes on an empty word instead of dropping
    // it.
    auto updater = StartUpdate({program, "word", ""});
    ASSERT_TRUE(updater->Wait(60s)) << Testing::ReadFile(Output());
    // The process became the installed program, which records its arguments and exits with 42.
    EXPECT_EQ(updater->ExitCode(), 42) << Testing::ReadFile(Output());
    // Arguments stand between quotes in the record, which keeps the empty one visible as a bare
    // pair of quotes.
    EXPECT_EQ(Starts(),
              (std::vector<std::vector<std::string>>{{"\"" + program + "\"", "\"word\"", "\"\""}}));
    EXPECT_FALSE(fs::exists(mScenario.InstallerFile()));
    EXPECT_FALSE(fs::exists(mScenario.ConfirmFile()));

    const auto downloads = mScenario.DownloadRequests();
    // Fatal, because the next line indexes the second download; the helper's list is guarded the
    // same way before its first entry is read.
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(downloads[1].mRange, "bytes=" + std::to_string(cut) + "-");
    ASSERT_EQ(mScenario.HelperRequests().size(), 1u);
    EXPECT_EQ(mScenario.HelperRequests()[0],
              "updater\trun /usr/sbin/installer -verboseR -target / -pkg " + mScenario.InstallerFile().string());
}

TEST_F(UpdaterProgramTest, SixPausesOfTheDownloadEndWithOneAndNoRelaunch)
{
    // Six responses of 10000 bytes bring 60000 of the 70000, so the download is still incomplete
    // when the updater gives up. No helper is started, as the update does not get as far as an
    // install.
    mScenario.Publish("2.0", std::string(70000, 'x'), 10000);
    auto updater = StartUpdate({RECORDING_STUB_PATH});
    ASSERT_TRUE(updater->Wait(60s));
    EXPECT_EQ(updater->ExitCode(), 1);
    EXPECT_EQ(mScenario.DownloadRequests().size(), 6u);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(UpdaterProgramTest, ARefusedInstallWaitsForTheUserAndEndsWithZeroWhenTheUserQuits)
{
    // These bytes are no package, so the install fails although the helper is started in the same
    // mode as for a successful update.
    mScenario.Publish("2.0", std::string(5000, 'n'));
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    auto updater = StartUpdate({RECORDING_STUB_PATH});
    const auto end = std::chrono::steady_clock::now() + 30s;
    // Waiting for the helper's request puts the next steps after the download. The assertion that
    // follows tells a request from an expired deadline.
    while (mScenario.HelperRequests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(mScenario.HelperRequests().size(), 1u);
    // The window offers the manual install and waits.
    EXPECT_FALSE(updater->Wait(1500ms));
    updater->Signal(SIGINT); // the system asks the application to quit
    ASSERT_TRUE(updater->Wait(20s));
    EXPECT_EQ(updater->ExitCode(), 0);
    EXPECT_TRUE(Starts().empty());
    // The downloaded installer is kept here because the manual install needs it; after a
    // successful install it is gone.
    EXPECT_TRUE(fs::exists(mScenario.InstallerFile()));
}

TEST_F(UpdaterProgramTest, QuittingWhileDownloadingEndsWithZeroAndNoRelaunch)
{
    const std::string package(400000, 'x');
    mScenario.Publish("2.0", package);
    UM::Testing::Route slow{package};
    slow.mBlockDelay = 30ms;
    // Set after Publish, so that this slow reply is the one served for the path while the release
    // description still matches the same bytes.
    mScenario.Service().SetRoute("/dl/KS5-Installer.pkg", slow);
    auto updater = StartUpdate({RECORDING_STUB_PATH});
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (mScenario.DownloadRequests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    // The request is recorded before its reply has been sent, so this pause lets some blocks
    // arrive and the signal falls within the transfer.
    std::this_thread::sleep_for(300ms);
    updater->Signal(SIGINT);
    ASSERT_TRUE(updater->Wait(20s));
    EXPECT_EQ(updater->ExitCode(), 0);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(UpdaterProgramTest, ARelaunchThatCannotBeExecutedEndsWithOneAfterTheInstall)
{
    mScenario.Publish("2.0", mScenario.StubPackage());
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    auto updater = StartUpdate({(mScenario.TargetRoot() / "no such program").string()});
    ASSERT_TRUE(updater->Wait(60s));
    EXPECT_EQ(updater->ExitCode(), 1);
    // The failed relaunch does not undo the update: the new program stays in place and the
    // installer file is deleted as after any finished install.
    EXPECT_TRUE(fs::exists(mScenario.ProgramInRoot()));
    EXPECT_FALSE(fs::exists(mScenario.InstallerFile()));
}

TEST_F(UpdaterProgramTest, ACompletedUpdateWithoutRelaunchArgumentsEndsWithZero)
{
    mScenario.Publish("2.0", mScenario.StubPackage());
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    // Uses Start because StartUpdate would add a "--". With no command to become, the process ends
    // with its own 0 rather than the 42 of the installed stub.
    auto updater = Start(UPDATER_UNDER_TEST_PATH, {"--product-sku", Testing::kSku, "--server", mScenario.Service().Url("")});
    ASSERT_TRUE(updater->Wait(60s));
    EXPECT_EQ(updater->ExitCode(), 0);
    EXPECT_TRUE(fs::exists(mScenario.ProgramInRoot()));
    EXPECT_TRUE(Starts().empty());
}

TEST_F(UpdaterProgramTest, AbruptCutsAtSeveralOffsetsEndInAVerifiedInstallAfterResumes)
{
    const std::string package = mScenario.StubPackage();
    // Keeps the three cuts below distinct and in rising order, since the last one depends on the
    // size and must lie beyond 12000.
    ASSERT_GT(package.size(), 15000u);
    mScenario.Publish("2.0", package);
    UM::Testing::Route flaky{package};
    // The last cut leaves a single byte. For a package of 20000 bytes the requests are: no range,
    // 5000-, 12000- and 19999-.
    flaky.mCutAt = {5000, 12000, static_cast<long>(package.size()) - 1};
    mScenario.Service().SetRoute("/dl/KS5-Installer.pkg", flaky);
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    const std::string program = mScenario.ProgramInRoot().string();

    auto updater = StartUpdate({program});
    ASSERT_TRUE(updater->Wait(60s)) << Testing::ReadFile(Output());
    EXPECT_EQ(updater->ExitCode(), 42) << Testing::ReadFile(Output());
    std::vector<std::string> ranges;
    for (const auto& request : mScenario.DownloadRequests())
        ranges.push_back(request.mRange);
    EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=5000-", "bytes=12000-",
                                                "bytes=" + std::to_string(package.size() - 1) + "-"}));
    EXPECT_EQ(mScenario.HelperRequests().size(), 1u);
    EXPECT_EQ(Starts(), (std::vector<std::vector<std::string>>{{"\"" + program + "\""}}));
}

TEST_F(UpdaterProgramTest, QuittingDuringTheFirstRequestToATricklingServiceEndsAtOnce)
{
    // A request that only its deadline, the program's time-out of 10 s, would end.
    UM::Testing::Route trickle{Testing::ReleaseReply(Testing::kSku, "2.0", "https://example.invalid/x.pkg", "x")};
    // One byte every 100 ms means data keeps arriving, so a limit on silence alone would not end
    // the request. A reply of 100 bytes would take 10 s.
    trickle.mBlockSize = 1;
    trickle.mBlockDelay = 100ms;
    mScenario.Service().SetRoute(Testing::ResourcePath(Testing::kSku), trickle);
    auto updater = StartUpdate({RECORDING_STUB_PATH});
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (mScenario.Service().Requests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(mScenario.Service().Requests().empty());
    std::this_thread::sleep_for(500ms);
    const auto start = std::chrono::steady_clock::now();
    updater->Signal(SIGINT);
    ASSERT_TRUE(updater->Wait(15s));
    // The time counts from the signal. The wait above allows longer than a prompt quit needs, so a
    // slow quit is reported with its duration.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(updater->ExitCode(), 0) << Testing::ReadFile(Output());
    EXPECT_TRUE(Starts().empty());
}

TEST_F(UpdaterProgramTest, QuittingWhileASilentHelperInstallsEndsAtOnce)
{
    mScenario.Publish("2.0", mScenario.StubPackage());
    ASSERT_TRUE(mScenario.StartHelper("silent"));
    auto updater = StartUpdate({RECORDING_STUB_PATH});
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (mScenario.HelperRequests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    // The request proves that the updater is inside the install step, the stage this test has to
    // interrupt.
    ASSERT_EQ(mScenario.HelperRequests().size(), 1u);
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    updater->Signal(SIGINT);
    ASSERT_TRUE(updater->Wait(30s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(updater->ExitCode(), 0);
    EXPECT_TRUE(Starts().empty());
    // This log line shows that the quit stopped the install; the exit code alone would not tell at
    // which stage the program ended.
    EXPECT_NE(Testing::ReadFile(Output()).find("Install through the installer helper stopped: the program is quitting"),
              std::string::npos);
}

TEST_F(UpdaterProgramTest, ASignalToQuitWhileAnImageIsListedEndsTheProgramAtOnceAndExtractsNothing)
{
    // A disk image whose decompression takes a minute, so that its listing is under way.
    const fs::path staging = mScenario.Folder() / "staging";
    fs::create_directories(staging / "image");
    std::ofstream((staging / "image" / "KS5.pkg").string(), std::ios::binary) << mScenario.StubPackage();
    // Packed here with the ordinary xz, before the child is given a PATH with the slow one. The
    // content is a tar archive under the name of a disk image.
    ASSERT_TRUE(UM::Testing::MakeTar(staging / "image", staging / "Setup.dmg", "xz -0"));
    const std::string image = Testing::ReadFile(staging / "Setup.dmg");
    mScenario.Service().SetRoute(Testing::ResourcePath(Testing::kSku),
                                 UM::Testing::Route{Testing::ReleaseReply(Testing::kSku, "2.0",
                                                                          mScenario.Service().Url("/dl/Setup.dmg"), image)});
    mScenario.Service().SetRoute("/dl/Setup.dmg", UM::Testing::Route{image});
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    const fs::path volumes = mScenario.Home() / ".local" / "share" / "Brivant" / "Volumes";

    for (const int signal : {SIGINT, SIGTERM})
    {
        // A new folder per signal, so that the count of tool starts begins at zero in each round.
        // Declared before the updater, it is also destroyed after it.
        const UM::Testing::SlowXz xz(mScenario.Folder() / ("slow-" + std::to_string(signal)), 60s);
        auto updater = StartUpdate({RECORDING_STUB_PATH}, {{"PATH", xz.SearchPath()}});
        ASSERT_TRUE(xz.WaitForStarts(1, 30s)) << Testing::ReadFile(Output());
        const auto start = std::chrono::steady_clock::now();
        updater->Signal(signal);
        ASSERT_TRUE(updater->Wait(30s)) << signal;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
            << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start) << " " << signal;
        // No ending signal together with exit code 0 means that the program handled SIGINT or
        // SIGTERM and returned by itself instead of being killed by it.
        EXPECT_EQ(updater->TermSignal(), 0) << signal;
        EXPECT_EQ(updater->ExitCode(), 0) << signal;
        // The listing's tool went with the program, and no extraction started.
        const std::vector<pid_t> starts = xz.Starts();
        // One start is the listing; a second would be the extraction. The wait below grants the
        // tool a moment, since it may end slightly after its parent.
        EXPECT_EQ(starts.size(), 1u) << signal;
        for (const pid_t tool : starts)
            EXPECT_TRUE(UM::Testing::WaitUntilEnded(tool, kLoadedMachineMargin)) << signal;
        EXPECT_FALSE(fs::exists(volumes / "updatemanager")) << signal;
        EXPECT_TRUE(mScenario.HelperRequests().empty()) << signal;
        EXPECT_TRUE(Starts().empty()) << signal;
    }
}

TEST_F(UpdaterProgramTest, QuittingDuringAStalledDownloadEndsAtOnce)
{
    const std::string package(64 * 1024, 's');
    mScenario.Publish("2.0", package);
    UM::Testing::Route stalled{package};
    stalled.mBlockDelay = 60s; // the header comes, then nothing for longer than a quit may take
    mScenario.Service().SetRoute("/dl/KS5-Installer.pkg", stalled);
    auto updater = StartUpdate({RECORDING_STUB_PATH});
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (mScenario.DownloadRequests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(500ms);
    const auto start = std::chrono::steady_clock::now();
    updater->Signal(SIGINT);
    // The limit of 30 s is shorter than the 60 s between blocks, so the program cannot pass by
    // simply receiving the next block and noticing the quit then.
    ASSERT_TRUE(updater->Wait(30s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(updater->ExitCode(), 0);
}

TEST_F(UpdaterProgramTest, AFileSizeLimitEndsTheDownloadWithItsReasonAndNotTheProgram)
{
    mScenario.Publish("2.0", std::string(1000 * 1000, 'z'));
    // prlimit sets the limit and then executes the updater in its own process, so signals and exit
    // code are the updater's. The first "--" ends prlimit's options, the second introduces the
    // relaunch command. The 1000000 bytes of the download cannot fit into 65536.
    std::vector<std::string> arguments = {"--fsize=65536", "--", UPDATER_UNDER_TEST_PATH, "--product-sku", Testing::kSku,
                                          "--server", mScenario.Service().Url(""), "--", RECORDING_STUB_PATH};
    auto updater = Start("/usr/bin/prlimit", arguments);
    const std::string line = "\": File too large; the partial file is removed";
    const auto end = std::chrono::steady_clock::now() + 30s;
    // Also stops when the program has ended, so that an early exit is reported at once and not
    // after 30 s.
    while (updater->IsRunning() && Testing::ReadFile(Output()).find(line) == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    // The window shows the reason until the user quits.
    EXPECT_FALSE(updater->Wait(500ms)) << Testing::ReadFile(Output());
    updater->Signal(SIGINT);
    ASSERT_TRUE(updater->Wait(20s));
    // Writing past the limit raises SIGXFSZ, which kills a process by default. Zero shows that the
    // updater survived it and saw the write fail instead.
    EXPECT_EQ(updater->TermSignal(), 0);
    // Quitting after the failed download ends with 1, whereas quitting while a download is still
    // running ends with 0.
    EXPECT_EQ(updater->ExitCode(), 1);
    EXPECT_NE(Testing::ReadFile(Output()).find(line), std::string::npos) << Testing::ReadFile(Output());
    EXPECT_FALSE(fs::exists(mScenario.InstallerFile()));
    EXPECT_TRUE(Starts().empty());
}

TEST_F(UpdaterProgramTest, AKilledUpdaterKeepsTheLogLinesWrittenBeforeItsEnd)
{
    const std::string package(2 * 1000 * 1000, 'k');
    mScenario.Publish("2.0", package);
    UM::Testing::Route cutThenSlow{package};
    // The first response stops after 20000 bytes, which produces the log line awaited below. The
    // remaining 1980000 bytes come at 1000 per 100 ms, about 198 s, so the updater is still
    // downloading when it is killed.
    cutThenSlow.mCutAt = {20000};
    cutThenSlow.mBlockDelay = 100ms;
    cutThenSlow.mBlockSize = 1000;
    mScenario.Service().SetRoute("/dl/KS5-Installer.pkg", cutThenSlow);
    auto updater = StartUpdate({RECORDING_STUB_PATH});
    const std::string line = "interrupted after 20000 of 2000000 bytes";
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (Testing::ReadFile(Output()).find(line) == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    // SIGKILL cannot be caught, so the program gets no chance to flush its log; what is in the
    // file afterwards was written out before.
    updater->Signal(SIGKILL);
    ASSERT_TRUE(updater->Wait(10s));
    EXPECT_NE(Testing::ReadFile(Output()).find(line), std::string::npos) << Testing::ReadFile(Output());
    // Confirms that the kill ended the process and that it had not already exited by itself, which
    // would have let it flush the log.
    EXPECT_EQ(updater->TermSignal(), SIGKILL);
}
} // namespace
} // namespace Brivant::Updater
