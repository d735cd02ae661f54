#include <gtest/gtest.h>

#include <Poco/Crypto/DigestEngine.h>
#include <boost/filesystem.hpp>
#include <fstream>
#include <iterator>
#include <locale>
#include <thread>

#include "updatemanager_testsupport/FileSizeLimit.h"
#include "updatemanager_testsupport/HttpFixture.h"
#include "logcapture/LogCapture.h"
#include "updatemanager_servers/NginxServer.h"
#include "updatemanager_testsupport/PlatformFakes.h"
#include "updatemanager_servers/Process.h"
#include "updatemanager_testsupport/TestHttpsServer.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "updatemanager/DownloadMarks.h"
#include "updatemanager/DownloaderBackgrounder.h"

namespace Brivant::UpdateManager
{
namespace
{
using Brivant::Testing::kLoadedMachineMargin;
using Brivant::Testing::LogCapture;
using Testing::Route;
using Testing::TestHttpsServer;
using State = DownloaderBackgrounder::State;

std::string Body(size_t size, unsigned seed = 1)
{
    std::string body(size, '\0');
    uint32_t value = seed;
    for (size_t i = 0; i < size; ++i)
    {
        value = value * 1664525u + 1013904223u;
        body[i] = static_cast<char>(value >> 24);
    }
    return body;
}

std::string Md5(const std::string& data)
{
    Poco::Crypto::DigestEngine engine("MD5");
    engine.update(data);
    return Poco::Crypto::DigestEngine::digestToHex(engine.digest());
}

std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const boost::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    out << content;
}

// A partial download of the installer file path as the worker leaves it: the updater's own file.
void WritePartialFile(const boost::filesystem::path& path, const std::string& content)
{
    DownloadMarks::RemovePartialFile(path);
    EXPECT_TRUE(Testing::LeavePartialDownload(path, content));
}

// A route that pauses before every block.
Route Slow(const std::string& content, std::chrono::milliseconds blockDelay)
{
    Route slow{content};
    slow.mBlockDelay = blockDelay;
    return slow;
}

// Waits until the job left the idle and downloading states.
State WaitForEnd(DownloaderBackgrounder& downloader, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!downloader.HasStopped() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return static_cast<State>(downloader.mState.load());
}

class DownloadTest : public Testing::TrustTestCa
{
protected:
    DownloaderBackgrounder::Data Order(const std::string& url, const std::string& content, int64_t start = 0)
    {
        DownloaderBackgrounder::Data data;
        data.mUrl = url;
        data.mFile = mFile.string();
        data.mExpectedChecksum = Md5(content);
        data.mExpectedSize = static_cast<int64_t>(content.size());
        data.mStartingPosition = start;
        return data;
    }

    /** Where the partial download of the installer file lies. */
    boost::filesystem::path Partial() const { return DownloadMarks::PartialFileOf(mFile); }

    /** Waits until the download under way holds at least bytes of total. */
    static bool WaitForBytes(DownloaderBackgrounder& downloader, size_t bytes, size_t total)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (downloader.mDownloadProgress.load() * static_cast<double>(total) < static_cast<double>(bytes) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return downloader.mDownloadProgress.load() * static_cast<double>(total) >= static_cast<double>(bytes);
    }

    Brivant::Testing::TempFolder mFolder;
    boost::filesystem::path mFile = mFolder.Path() / "Setup KS5.tar";
};
} // namespace

TEST(FileMeasures, GiveSizeAndLowerCaseMd5OrNothing)
{
    Brivant::Testing::TempFolder folder;
    const auto abc = folder.WriteFile("abc.bin", "abc");
    const auto empty = folder.WriteFile("empty.bin", "");
    EXPECT_EQ(Check::ComputeSize(abc), 3u);
    EXPECT_EQ(Check::ComputeChecksum(abc), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Check::ComputeSize(empty), 0u);
    EXPECT_EQ(Check::ComputeChecksum(empty), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Check::ComputeSize(folder.Path() / "missing"), 0u);
    EXPECT_EQ(Check::ComputeChecksum(folder.Path() / "missing"), "");
    EXPECT_EQ(Check::ComputeSize(folder.Path()), 0u);

    const std::string big = Body(3 * 8192 + 17);
    const auto bigFile = folder.WriteFile("big.bin", big);
    EXPECT_EQ(Check::ComputeChecksum(bigFile), Md5(big));
}

TEST_F(DownloadTest, ResumeTrustsAPartialFileOnlyAtTheRecordedPosition)
{
    TestHttpsServer server;
    const std::string content = Body(5000);
    server.SetRoute("/setup", Route{content});
    struct Case
    {
        std::string name;
        long partialSize; // -1: no file
        long startingPosition;
        std::string expectedRange;
    };
    const std::vector<Case> cases = {
        {"matching partial file", 1000, 1000, "bytes=1000-"},
        {"partial file of another size", 1200, 1000, ""},
        {"recorded position without file", -1, 1000, ""},
        {"fresh download", -1, 0, ""},
    };
    for (const auto& c : cases)
    {
        DownloadMarks::RemoveFile(mFile);
        if (c.partialSize >= 0)
            WritePartialFile(mFile, content.substr(0, static_cast<size_t>(c.partialSize)));
        const size_t requestsBefore = server.Requests().size();
        DownloaderBackgrounder downloader("soft/test");
        downloader.StartDownload(Order(server.Url("/setup"), content, c.startingPosition));
        EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded) << c.name;
        EXPECT_EQ(ReadFile(mFile), content) << c.name;
        EXPECT_FALSE(boost::filesystem::exists(Partial())) << c.name;
        EXPECT_EQ(downloader.mComputedChecksum, Md5(content)) << c.name;
        EXPECT_DOUBLE_EQ(downloader.mDownloadProgress.load(), 1.0) << c.name;
        ASSERT_EQ(server.Requests().size(), requestsBefore + 1) << c.name;
        EXPECT_EQ(server.Requests().back().mRange, c.expectedRange) << c.name;
    }
}

// A mismatch, a missing reference, a redirect and a body without length each fail the download
// and say what they are, none taken for another; nothing of them is kept.
TEST_F(DownloadTest, VerificationFailsOnAnyMismatchOrMissingReferenceAndSaysWhich)
{
    TestHttpsServer server;
    const std::string content = Body(20000);
    server.SetRoute("/setup", Route{content});
    Route unannounced{content};
    unannounced.mNoContentLength = true;
    server.SetRoute("/unannounced", unannounced);
    std::string flipped = content;
    flipped[12345] = static_cast<char>(flipped[12345] ^ 0x01);
    server.SetRoute("/flipped", Route{flipped});
    Route redirect{"<html>Moved</html>"};
    redirect.mStatus = 302;
    redirect.mHeaders["Location"] = server.Url("/elsewhere/Setup.tar");
    server.SetRoute("/redirect", redirect);
    // Chunks for as long as anyone reads them.
    Route chunked{Body(4u << 20, 5)};
    chunked.mChunked = true;
    server.SetRoute("/chunked", chunked);

    std::string upperCase = Md5(content);
    for (auto& c : upperCase)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    const std::string file = "\"" + mFile.string() + "\"";
    const std::string mismatch = "The download " + file + " does not match its checksum";
    const std::string unframed = " without its length (no Content-Length, or a chunked body); it is not read";
    struct Case
    {
        std::string name, path, checksum;
        std::string errorStart; // of a line of the log
        std::string reason;     // for the user
    };
    const std::vector<Case> cases = {
        {"flipped byte", "/flipped", Md5(content), "Bad checksum for ", mismatch},
        {"upper-case checksum", "/setup", upperCase, "Bad checksum for ", mismatch},
        {"no published checksum", "/setup", "", "No expected checksum for ",
         "The update service gave no checksum for " + file},
        {"no announced length", "/unannounced", Md5(content), "Invalid expected size for ",
         "The server sent the download of " + server.Url("/unannounced") + unframed},
        {"endless chunked body", "/chunked", Md5(content), "Invalid expected size for ",
         "The server sent the download of " + server.Url("/chunked") + unframed},
        {"redirect", "/redirect", Md5(content), "The server redirected ",
         "The server redirected the download of " + server.Url("/redirect") + " to " +
             server.Url("/elsewhere/Setup.tar") + " (HTTP status 302); the updater follows no redirect"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        DownloaderBackgrounder downloader("soft/test");
        auto order = Order(server.Url(c.path), content);
        order.mExpectedChecksum = c.checksum;
        downloader.StartDownload(order);
        EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kFailed) << c.name;
        EXPECT_EQ(downloader.GetFailure(), c.reason) << c.name;
        bool found = false;
        for (const auto& line : log.Messages("download", "error"))
            found = found || line.rfind(c.errorStart, 0) == 0;
        EXPECT_TRUE(found) << c.name;
        EXPECT_FALSE(boost::filesystem::exists(mFile)) << c.name;
        EXPECT_FALSE(boost::filesystem::exists(Partial())) << c.name;
    }
    for (const auto& request : server.Requests())
        EXPECT_EQ(request.mPath.find("/elsewhere"), std::string::npos);
}

TEST_F(DownloadTest, RefusalsFailOrPauseAsTheyCanBeResumed)
{
    TestHttpsServer server;
    const std::string content = Body(10000);
    server.SetRoute("/setup", Route{content});
    Route ignoresRange{content};
    ignoresRange.mHonourRange = false;
    server.SetRoute("/norange", ignoresRange);
    Route dropping{content};
    dropping.mDropAfter = 4000;
    server.SetRoute("/drop", dropping);
    const std::string refusedPort = "https://127.0.0.1:" + std::to_string(Testing::FreePort()) + "/setup";

    struct Case
    {
        std::string name, url;
        long partialSize;
        State state;
        long partialAfter;   // the partial download's size; -1: none
        long installerAfter; // the installer file's size; -1: none
    };
    const std::vector<Case> cases = {
        {"not found", server.Url("/missing"), -1, DownloaderBackgrounder::kFailed, -1, -1},
        {"connection refused", refusedPort, 3000, DownloaderBackgrounder::kPaused, 3000, -1},
        {"plain http", "http://127.0.0.1:" + std::to_string(server.Port()) + "/setup", -1,
         DownloaderBackgrounder::kFailed, -1, -1},
        {"range ignored", server.Url("/norange"), 3000, DownloaderBackgrounder::kFailed, 3000, -1},
        {"partial longer than resource", server.Url("/setup"), 12000, DownloaderBackgrounder::kFailed, 12000, -1},
        {"partial already complete", server.Url("/setup"), 10000, DownloaderBackgrounder::kDownloaded, -1, 10000},
        {"connection dropped", server.Url("/drop"), -1, DownloaderBackgrounder::kPaused, 4000, -1},
    };
    const auto sizeOf = [](const boost::filesystem::path& path) {
        return boost::filesystem::exists(path) ? static_cast<long>(Check::ComputeSize(path)) : -1L;
    };
    for (const auto& c : cases)
    {
        DownloadMarks::RemoveFile(mFile);
        DownloadMarks::RemovePartialFile(mFile);
        std::string partial;
        if (c.partialSize >= 0)
        {
            partial = c.partialSize <= 10000 ? content.substr(0, static_cast<size_t>(c.partialSize))
                                             : content + Body(static_cast<size_t>(c.partialSize) - 10000, 9);
            WritePartialFile(mFile, partial);
        }
        DownloaderBackgrounder downloader("soft/test");
        downloader.StartDownload(Order(c.url, content, c.partialSize > 0 ? c.partialSize : 0));
        EXPECT_EQ(WaitForEnd(downloader), c.state) << c.name;
        EXPECT_EQ(sizeOf(Partial()), c.partialAfter) << c.name;
        EXPECT_EQ(sizeOf(mFile), c.installerAfter) << c.name;
        if (!partial.empty())
        {
            EXPECT_EQ(ReadFile(c.installerAfter >= 0 ? mFile : Partial()), partial) << c.name;
        }
        // Nothing but a whole, verified download ever lies under the installer's name.
        if (c.state != DownloaderBackgrounder::kDownloaded)
        {
            EXPECT_FALSE(boost::filesystem::exists(mFile)) << c.name;
        }
    }
}

TEST_F(DownloadTest, AStopRequestPausesAfterTheCurrentBlockAndKeepsTheBytes)
{
    TestHttpsServer server;
    const std::string content = Body(400 * 1024);
    server.SetRoute("/slow", Slow(content, std::chrono::milliseconds(20)));

    DownloaderBackgrounder downloader("soft/test");
    downloader.StopDownload(false); // idle: nothing is queued
    downloader.StartDownload(Order(server.Url("/slow"), content));
    ASSERT_TRUE(WaitForBytes(downloader, 3 * 8192, content.size()));
    ASSERT_EQ(downloader.mState.load(), DownloaderBackgrounder::kDownloading);
    // Written where the user's files are not: nothing lies under the installer's name meanwhile.
    EXPECT_FALSE(boost::filesystem::exists(mFile));
    downloader.StopDownload(true);
    EXPECT_EQ(downloader.mState.load(), DownloaderBackgrounder::kPaused);
    const uint64_t kept = Check::ComputeSize(Partial());
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, content.size());
    EXPECT_EQ(ReadFile(Partial()), content.substr(0, kept));
    EXPECT_FALSE(boost::filesystem::exists(mFile));
    EXPECT_GT(downloader.mDownloadProgress.load(), 0.0);
    EXPECT_LT(downloader.mDownloadProgress.load(), 1.0);

    // Two requests for one download: neither reaches the next one.
    downloader.StopDownload(false);
    server.SetRoute("/fast", Route{content});
    downloader.StartDownload(Order(server.Url("/fast"), content, static_cast<int64_t>(kept)));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);
    EXPECT_EQ(ReadFile(mFile), content);
}

TEST_F(DownloadTest, AStalledTransferPausesAfterTheTimeOut)
{
    // The first block never comes in the test's time; the time-out leaves a loaded machine time to connect.
    TestHttpsServer server;
    const std::string content = Body(64 * 1024);
    Route stalling{content};
    stalling.mBlockDelay = 12 * kLoadedMachineMargin;
    server.SetRoute("/stall", stalling);
    HttpClient::SetTimeout(std::chrono::milliseconds(2000));
    DownloaderBackgrounder downloader("soft/test");
    downloader.StartDownload(Order(server.Url("/stall"), content));
    EXPECT_EQ(WaitForEnd(downloader, std::chrono::seconds(20)), DownloaderBackgrounder::kPaused);
    EXPECT_LT(Check::ComputeSize(Partial()), content.size());
    EXPECT_FALSE(boost::filesystem::exists(mFile));
}

TEST_F(DownloadTest, ATransferBelowTheLowSpeedFloorEndsAsACutAndResumes)
{
    TestHttpsServer server;
    const std::string content = Body(60000);
    // The floor's period is the margin of a loaded machine: a reader held up for less is never cut.
    HttpClient::SetLowSpeedLimit(1000, kLoadedMachineMargin);
    // Quick enough: 8 KB every 100 ms for two and a half seconds.
    const std::string steady = Body(25 * 8192, 3);
    server.SetRoute("/steady", Slow(steady, std::chrono::milliseconds(100)));
    DownloaderBackgrounder downloader("soft/test");
    downloader.StartDownload(Order(server.Url("/steady"), steady));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);

    // A byte every 50 ms: twenty bytes a second, far below the floor.
    DownloadMarks::RemoveFile(mFile);
    Route trickle = Slow(content, std::chrono::milliseconds(50));
    trickle.mBlockSize = 1;
    server.SetRoute("/setup", trickle);
    LogCapture log;
    downloader.StartDownload(Order(server.Url("/setup"), content));
    EXPECT_EQ(WaitForEnd(downloader, std::chrono::seconds(20)), DownloaderBackgrounder::kPaused);
    const int64_t kept = static_cast<int64_t>(Check::ComputeSize(Partial()));
    // Cut long before the end: at twenty bytes a second the whole would take fifty minutes.
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 1000);
    const auto errors = log.Messages("web", "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(" interrupted after " + std::to_string(kept) + " of 60000 bytes: less than 1000 bytes a "
                             "second over " + std::to_string(kLoadedMachineMargin.count()) + " ms"),
              std::string::npos)
        << errors[0];

    server.SetRoute("/setup", Route{content});
    downloader.StartDownload(Order(server.Url("/setup"), content, kept));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);
    EXPECT_EQ(server.Requests().back().mRange, "bytes=" + std::to_string(kept) + "-");
    EXPECT_EQ(ReadFile(mFile), content);
}

TEST_F(DownloadTest, AddressesWithoutSchemeGetHttpsAndOtherSchemesFailAtOnce)
{
    TestHttpsServer server;
    const std::string content = Body(3000);
    server.SetRoute("/setup", Route{content});
    DownloaderBackgrounder downloader("soft/test");
    downloader.StartDownload(Order("127.0.0.1:" + std::to_string(server.Port()) + "/setup", content));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);

    for (const std::string url : {"FTP://127.0.0.1/setup", "ftp://user:pw@127.0.0.1/setup", "file:///etc/passwd"})
    {
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        downloader.StartDownload(Order(url, content));
        EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kFailed) << url;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
            << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start) << " " << url;
        ASSERT_EQ(log.Messages("web", "error").size(), 1u) << url;
        EXPECT_EQ(log.Messages("web", "error")[0].rfind("Refused request to ", 0), 0u);
        EXPECT_EQ(log.Messages("web", "error")[0].find("pw@"), std::string::npos);
    }
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(DownloadTest, AbruptCutsAtSeveralOffsetsResumeFromTheLastByteToAVerifiedFile)
{
    TestHttpsServer server;
    const std::string content = Body(300000, 7);
    Route flaky{content};
    flaky.mCutAt = {5000, 100000, 100001, 250000};
    server.SetRoute("/setup", flaky);

    DownloaderBackgrounder downloader("soft/test");
    int64_t kept = 0;
    for (const long cut : flaky.mCutAt)
    {
        downloader.StartDownload(Order(server.Url("/setup"), content, kept));
        ASSERT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kPaused) << cut;
        EXPECT_EQ(server.Requests().back().mRange, kept > 0 ? "bytes=" + std::to_string(kept) + "-" : "") << cut;
        kept = static_cast<int64_t>(Check::ComputeSize(Partial()));
        EXPECT_EQ(kept, cut);
        EXPECT_TRUE(ReadFile(Partial()) == content.substr(0, static_cast<size_t>(kept))) << cut;
    }
    downloader.StartDownload(Order(server.Url("/setup"), content, kept));
    ASSERT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);
    EXPECT_EQ(server.Requests().back().mRange, "bytes=250000-");
    EXPECT_EQ(downloader.mComputedChecksum, Md5(content));
}

TEST_F(DownloadTest, StoppingOrEndingTheWorkerDuringAStalledTransferReturnsAtOnce)
{
    // No block comes in the test's time, and the time-out is far off: only the stop ends the read in time.
    TestHttpsServer server;
    const std::string content = Body(64 * 1024);
    Route stalling{content};
    stalling.mBlockDelay = 12 * kLoadedMachineMargin;
    server.SetRoute("/stall", stalling);
    HttpClient::SetTimeout(6 * kLoadedMachineMargin);

    for (const bool destroy : {false, true})
    {
        auto downloader = std::make_unique<DownloaderBackgrounder>("soft/test");
        downloader->StartDownload(Order(server.Url("/stall"), content));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.Requests().size() < (destroy ? 2u : 1u) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(downloader->mState.load(), DownloaderBackgrounder::kDownloading);
        const auto start = std::chrono::steady_clock::now();
        if (destroy)
            downloader.reset();
        else
            downloader->StopDownload(true);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
            << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start) << " " << destroy;
        if (!destroy)
        {
            EXPECT_EQ(downloader->mState.load(), DownloaderBackgrounder::kPaused);
        }
    }
}

TEST_F(DownloadTest, StartLineNamesTheOrderWithoutPassword)
{
    TestHttpsServer server;
    const std::string content = Body(100);
    server.SetRoute("/setup", Route{content});
    LogCapture log;
    log.SetLevel("download", kLogInfo);
    DownloaderBackgrounder downloader("soft/test");
    const std::string url = "https://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/setup";
    downloader.StartDownload(Order(url, content));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);
    const auto info = log.Messages("download", "info");
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0], "HttpDownload Start " + server.Url("/setup") + " -> \"" + mFile.string() +
                           "\" (expected size: 100, checksum: " + Md5(content));
    EXPECT_EQ(info[1], "Download complete (\"" + mFile.string() + "\")");
}

TEST_F(DownloadTest, PasswordsHoldingSeparatorsNeverReachTheLogWhetherTheAddressParsesOrNot)
{
    TestHttpsServer server;
    const std::string content = Body(100);
    server.SetRoute("/dl/x.pkg", Route{content});
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    // Each password holds a separator between two marks that must not be logged.
    for (const std::string separator : {"/", "#", "?", "@", " ", ":", "/x@y:", "\n"})
    {
        const std::string password = "Qv7" + separator + "Zk9";
        for (const std::string& url : {"https://alice:" + password + "@" + host + "/dl/x.pkg",
                                       "alice:" + password + "@" + host + "/dl/x.pkg"})
        {
            LogCapture log({"download", "web"});
            boost::filesystem::remove(mFile);
            DownloaderBackgrounder downloader("soft/test");
            downloader.StartDownload(Order(url, content));
            WaitForEnd(downloader);
            ASSERT_FALSE(log.Lines().empty()) << url;
            for (const std::string& line : log.Lines())
            {
                EXPECT_EQ(line.find("Qv7"), std::string::npos) << line;
                EXPECT_EQ(line.find("Zk9"), std::string::npos) << line;
            }
        }
    }
}

TEST_F(DownloadTest, RefusedOrUnframedResponsesWriteNothing)
{
    TestHttpsServer server;
    const std::string content = Body(16384);
    // Chunked framing wins over the length announced beside it: the body has no length.
    Route chunked{content};
    chunked.mChunked = true;
    chunked.mHeaders["Content-Length"] = "10240";
    server.SetRoute("/chunked", chunked);
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    for (const std::string& url : {"ftp://" + host + "/chunked", "http://" + host + "/chunked", "https://" + host + "/missing",
                                   "https://" + host + "/chunked"})
    {
        LogCapture log;
        DownloaderBackgrounder downloader("soft/test");
        downloader.StartDownload(Order(url, content));
        EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kFailed) << url;
        EXPECT_FALSE(boost::filesystem::exists(mFile)) << url;
    }
}

TEST_F(DownloadTest, AFailedWriteEndsTheDownloadAtOnceWithTheSystemsReasonAndRemovesThePart)
{
    TestHttpsServer server;
    // Thirty seconds of transfer if it were fetched whole.
    const std::string content = Body(1000 * 8192);
    server.SetRoute("/setup", Slow(content, std::chrono::milliseconds(30)));
    LogCapture log;
    DownloaderBackgrounder downloader("soft/test");
    State state;
    const auto start = std::chrono::steady_clock::now();
    {
        Testing::FileSizeLimit limit(64 * 1024);
        downloader.StartDownload(Order(server.Url("/setup"), content));
        state = WaitForEnd(downloader, std::chrono::seconds(60));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(state, DownloaderBackgrounder::kFailed);
    EXPECT_EQ(downloader.GetWriteError(), "File too large");
    EXPECT_FALSE(boost::filesystem::exists(mFile));
    EXPECT_TRUE(log.Has("Could not write \"" + mFile.string() + "\": File too large; the partial file is removed"));
}

class NginxDownloadTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        ASSERT_TRUE(boost::filesystem::exists(Testing::NginxServer::kBinary))
            << "nginx is missing: scripts/install-deps.sh installs it";
        boost::filesystem::create_directories(mFolder.Path() / "www");
        mNginx = std::make_unique<Testing::NginxServer>((mFolder.Path() / "www").string(),
                                                        (mFolder.Path() / "nginx").string(),
                                                        Testing::TestCertificates::Get().mServerCert,
                                                        Testing::TestCertificates::Get().mServerKey);
        ASSERT_TRUE(mNginx->IsRunning()) << "nginx did not start (see " << (mFolder.Path() / "nginx") << ")";
    }

    void TearDown() override
    {
        mNginx.reset();
        DownloadTest::TearDown();
    }

    std::unique_ptr<Testing::NginxServer> mNginx;
};

TEST_F(NginxDownloadTest, ADownloadCutAtFortyPercentResumesToAVerifiedFile)
{
    const std::string content = Body(5 * 1000 * 1000, 5);
    WriteFile(mFolder.Path() / "www" / "setup.tar", content);
    TestHttpsServer cutting;
    Route cut{content};
    cut.mDropAfter = 2 * 1000 * 1000;
    cutting.SetRoute("/setup.tar", cut);

    DownloaderBackgrounder downloader("soft/test");
    downloader.StartDownload(Order(cutting.Url("/setup.tar"), content));
    ASSERT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kPaused);
    const uint64_t kept = Check::ComputeSize(Partial());
    EXPECT_EQ(kept, 2u * 1000u * 1000u);
    EXPECT_NEAR(downloader.mDownloadProgress.load(), 0.4, 0.01);

    LogCapture log;
    log.SetLevel("web", kLogDebug);
    downloader.StartDownload(Order(mNginx->Url("/setup.tar"), content, static_cast<int64_t>(kept)));
    ASSERT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);
    EXPECT_TRUE(log.Contains("web", "206 Partial Content"));
    EXPECT_TRUE(log.Contains("web", "Content-Range: bytes 2000000-4999999/5000000"));
    EXPECT_EQ(Check::ComputeChecksum(mFile), Md5(content));
    EXPECT_EQ(downloader.mComputedChecksum, Md5(content));
}

TEST_F(NginxDownloadTest, ResumingAtTheEndIsSatisfiedWithNothingToRead)
{
    const std::string content = Body(70000, 3);
    WriteFile(mFolder.Path() / "www" / "setup.tar", content);
    WritePartialFile(mFile, content);
    LogCapture log;
    log.SetLevel("web", kLogDebug);
    DownloaderBackgrounder downloader("soft/test");
    downloader.StartDownload(Order(mNginx->Url("/setup.tar"), content, 70000));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kDownloaded);
    EXPECT_TRUE(log.Contains("web", "416"));
    EXPECT_EQ(ReadFile(mFile), content);

    // One byte too many on disk: the server's total differs and nothing is touched.
    DownloadMarks::RemoveFile(mFile);
    WritePartialFile(mFile, content + "x");
    downloader.StartDownload(Order(mNginx->Url("/setup.tar"), content, 70001));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kFailed);
    EXPECT_EQ(ReadFile(Partial()), content + "x");
    EXPECT_FALSE(boost::filesystem::exists(mFile));
}

TEST_F(NginxDownloadTest, MissingFilesFail)
{
    DownloaderBackgrounder downloader("soft/test");
    downloader.StartDownload(Order(mNginx->Url("/absent.tar"), "x"));
    EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kFailed);
}
} // namespace Brivant::UpdateManager

namespace Brivant::UpdateManager
{
// The worker continues, or deletes to start afresh, only a partial file of the updater's: a file
// of the user's under the name stays as it is, and nothing is asked of the server.
TEST_F(DownloadTest, AFileThatIsNotTheUpdatersIsNeitherContinuedNorDeleted)
{
    TestHttpsServer server;
    const std::string content = Body(5000);
    server.SetRoute("/setup", Route{content});
    const std::string mine = "the user's own file";
    for (const long startingPosition : {static_cast<long>(mine.size()), 3L, 0L})
    {
        WriteFile(mFile, mine);
        LogCapture log;
        DownloaderBackgrounder downloader("soft/test");
        downloader.StartDownload(Order(server.Url("/setup"), content, startingPosition));
        EXPECT_EQ(WaitForEnd(downloader), DownloaderBackgrounder::kFailed) << startingPosition;
        EXPECT_EQ(ReadFile(mFile), mine) << startingPosition;
        EXPECT_EQ(downloader.GetFailure(),
                  "Could not start the download: \"" + mFile.string() + "\" is not the updater's")
            << startingPosition;
        EXPECT_TRUE(log.Contains("download", downloader.GetFailure())) << startingPosition;
    }
    EXPECT_TRUE(server.Requests().empty());
}
} // namespace Brivant::UpdateManager
