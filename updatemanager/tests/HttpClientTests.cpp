/*
 * Runs HttpClient and HttpResourceClient against local TestHttpsServer instances and checks what
 * they accept, deliver, log and report. A test typically sets a route, calls Setup, drains the
 * body while HasBytesToRead holds and then reads GetResult; Get on the resource client does the
 * request and the JSON parsing in one call. Several tests walk a table of cases and make a new
 * client and LogCapture for each, so that error counts belong to one request. The CA file,
 * time-out, request deadline and AbortAll are static calls that reach beyond a single client, so
 * they are made before the requests they should affect. Time checks add kLoadedMachineMargin to
 * the expected duration, and server delays are chosen well beyond that sum.
 */
#include <gtest/gtest.h>

#include <Poco/Base64Decoder.h>
#include <iterator>
#include <sstream>
#include <thread>

#include "updatemanager_testsupport/HttpFixture.h"
#include "PeakMemory.h"
#include "logcapture/LogCapture.h"
#include "updatemanager_servers/Process.h"
#include "updatemanager_testsupport/TestHttpsServer.h"
#include "testmain/TimeBounds.h"

namespace Brivant::UpdateManager
{
namespace
{
using Brivant::Testing::kLoadedMachineMargin;
using Brivant::Testing::LogCapture;
using Testing::Route;
using Testing::TestHttpsServer;

// Adds nothing to its base. Only the first test calls SetCaFile, so the others rely on the base
// for the CA that makes their connections succeed.
class HttpClientTest : public Testing::TrustTestCa
{
};

// Reads every block of an accepted response.
std::string ReadAll(HttpClient& client)
{
    std::ostringstream out;
    // The loop ends after an interruption as well as at the end of the body, so the returned text
    // may be partial. Callers that care must check GetResult or the size.
    while (client.HasBytesToRead())
        client.Read(out);
    return out.str();
}

// Makes a predictable text in which neighbouring bytes differ, so shifted or repeated data shows
// up in a comparison. The letters run a, h, o, v, c and repeat after 26 bytes, since 7 and 26
// share no factor; byte 1000 is 'g' because 7000 % 26 is 6.
std::string Body(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i * 7) % 26);
    return body;
}

// Returns the "user:password" text of an Authorization value such as "Basic <base64>" by decoding
// what follows the first space. Without a space, find gives npos, npos + 1 wraps to 0 and the
// whole value is decoded.
std::string DecodeBasic(const std::string& header)
{
    std::istringstream encoded(header.substr(header.find(' ') + 1));
    Poco::Base64Decoder decoder(encoded);
    return std::string(std::istreambuf_iterator<char>(decoder), {});
}
} // namespace

TEST_F(HttpClientTest, TrustsOnlyAVerifiedChainThatNamesTheHost)
{
    const auto& certificates = Testing::TestCertificates::Get();
    struct Case
    {
        std::string name, caFile;
        bool wrongHostCertificate;
        bool accepted;
    };
    // Each refused row changes one thing against the first. In the last row the CA is the trusted
    // one, so the host name alone must cause the refusal.
    const std::vector<Case> cases = {
        {"test CA trusted", certificates.mCaFile, false, true},
        {"system CAs only", "", false, false},
        {"another CA", certificates.mOtherCaFile, false, false},
        {"certificate for another host", certificates.mCaFile, true, false},
    };
    for (const auto& c : cases)
    {
        // The certificate is fixed when the server is constructed, so each case needs a server of
        // its own.
        std::unique_ptr<TestHttpsServer> server =
            c.wrongHostCertificate ? std::make_unique<TestHttpsServer>(certificates.mWrongHostCert, certificates.mWrongHostKey)
                                   : std::make_unique<TestHttpsServer>();
        server->SetRoute("/hello", Route{"hello"});
        // Must come before Setup, which makes the connection that the CA file is to judge.
        HttpClient::SetCaFile(c.caFile);
        LogCapture log;
        HttpClient client;
        client.Setup(server->Url("/hello"));
        EXPECT_EQ(client.HasSetupSucceeded(), c.accepted) << c.name;
        if (c.accepted)
        {
            EXPECT_EQ(ReadAll(client), "hello") << c.name;
            EXPECT_EQ(client.GetResult(), HttpClient::kResultComplete) << c.name;
        }
        else
        {
            EXPECT_EQ(client.GetResult(), HttpClient::kResultNoConnection) << c.name;
            const auto errors = log.Messages("web", "error");
            ASSERT_EQ(errors.size(), 1u) << c.name;
            // rfind with position 0 can match only at the start, so a result of 0 means "begins
            // with". The rest of the message, the reason for the failure, is left open. The same
            // idiom is used throughout these tests.
            EXPECT_EQ(errors[0].rfind("Error connecting to " + server->Url("/hello") + ": ", 0), 0u) << errors[0];
            // The refusal has to come during the handshake: the server must not have seen even the
            // request line or its headers.
            EXPECT_TRUE(server->Requests().empty()) << c.name;
        }
    }
}

TEST_F(HttpClientTest, RefusesEverySchemeButHttpsAndCompletesAMissingOne)
{
    TestHttpsServer server;
    server.SetRoute("/x", Route{"x"});
    const std::string hostAndPath = "127.0.0.1:" + std::to_string(server.Port()) + "/x";
    struct Case
    {
        std::string url;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"http://" + hostAndPath, false}, {"ftp://" + hostAndPath, false}, {"file://" + hostAndPath, false},
        {hostAndPath, true},              {"HTTPS://" + hostAndPath, true},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        HttpClient client;
        client.Setup(c.url);
        EXPECT_EQ(client.HasSetupSucceeded(), c.accepted) << c.url;
        if (!c.accepted)
        {
            // A refused scheme leaves the result at None rather than NoConnection, because no
            // connection was tried.
            EXPECT_EQ(client.GetResult(), HttpClient::kResultNone) << c.url;
            EXPECT_EQ(log.Messages("web", "error"),
                      std::vector<std::string>{"Refused request to " + c.url + ": only https is allowed"});
        }
    }
    // Only the two accepted URLs, the one without a scheme and the one in capitals, may have
    // reached the server; the three refused ones leave no request.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpClientTest, ResumesWithRangeAndCountsTheOffsetIntoTheTotal)
{
    TestHttpsServer server;
    const std::string body = Body(1500);
    server.SetRoute("/file", Route{body});

    HttpClient client;
    client.StartingAt(1000).Setup(server.Url("/file"));
    ASSERT_TRUE(client.HasSetupSucceeded());
    // The total is that of the whole file, not of this answer: 1000 bytes skipped plus 500 sent
    // gives 1500.
    EXPECT_EQ(client.GetTotalLenght(), 1500);
    EXPECT_EQ(ReadAll(client), body.substr(1000));
    EXPECT_EQ(client.GetResult(), HttpClient::kResultComplete);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].mRange, "bytes=1000-");

    // Asking again from 0 sends no "Range".
    client.StartingAt(0).Setup(server.Url("/file"));
    // The same client is used again, so this also shows that Setup drops the offset, position and
    // result of the finished transfer.
    EXPECT_EQ(ReadAll(client), body);
    EXPECT_EQ(server.Requests()[1].mRange, "");
}

TEST_F(HttpClientTest, RangeNotSatisfiableAnswersAreReadByTheirTotal)
{
    TestHttpsServer server;
    struct Case
    {
        std::string name;
        long offset;
        std::string contentRange; // empty: no header
        bool accepted;
        int result;
        std::string errorStart;
    };
    // A 416 answer means the offset lies at or past the end. It counts as success only if the
    // total after the slash equals the offset, as then the file is already complete: 500 of 500
    // passes, while 600 against 500 is refused. The other rows fix the result for a total that
    // can't be read.
    const std::vector<Case> cases = {
        {"total equals offset", 500, "bytes */500", true, HttpClient::kResultNone, ""},
        {"other total", 600, "bytes */500", false, HttpClient::kResultNone,
         "Range not satisfiable: https://127.0.0.1:" + std::to_string(server.Port()) +
             "/r holds 500 bytes, the request started at byte 600"},
        {"no slash", 500, "bytes *", false, HttpClient::kResultNone, ""},
        {"total not a number", 500, "bytes */many", false, HttpClient::kResultFailed,
         "Bad response header: Content-Range: bytes */many"},
        {"no header", 500, "", false, HttpClient::kResultNoConnection, "Error connecting to "},
    };
    for (const auto& c : cases)
    {
        Route route;
        route.mStatus = 416;
        if (!c.contentRange.empty())
            route.mHeaders["Content-Range"] = c.contentRange;
        server.SetRoute("/r", route);
        LogCapture log;
        HttpClient client;
        client.StartingAt(c.offset).Setup(server.Url("/r"));
        EXPECT_EQ(client.HasSetupSucceeded(), c.accepted) << c.name;
        // Checked before HasBytesToRead is called below: right after Setup the accepted case still
        // reports None, and it reports Complete only later. Swapping these checks would change
        // what is tested.
        EXPECT_EQ(client.GetResult(), c.result) << c.name;
        const auto errors = log.Messages("web", "error");
        // An empty errorStart demands that no error is logged at all, which also holds for the
        // refused "no slash" case.
        if (c.errorStart.empty())
        {
            EXPECT_TRUE(errors.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0].rfind(c.errorStart, 0), 0u) << errors[0];
        }
        if (c.accepted)
        {
            EXPECT_EQ(client.GetTotalLenght(), c.offset) << c.name;
            EXPECT_FALSE(client.HasBytesToRead()) << c.name;
            EXPECT_EQ(client.GetResult(), HttpClient::kResultComplete) << c.name;
        }
    }
}

TEST_F(HttpClientTest, StatusDecidesWhetherTheBodyIsRead)
{
    TestHttpsServer server;
    struct Case
    {
        int status;
        bool accepted;
    };
    // 302 is accepted and its own body is read, whereas 301 is refused. The accepted set is
    // therefore a list of particular codes, not a range such as everything below 400.
    for (const Case c : {Case{200, true}, Case{201, true}, Case{202, true}, Case{206, true}, Case{302, true},
                         Case{301, false}, Case{404, false}, Case{500, false}})
    {
        Route route{"body of " + std::to_string(c.status)};
        route.mStatus = c.status;
        server.SetRoute("/s", route);
        HttpClient client;
        client.Setup(server.Url("/s"));
        EXPECT_EQ(client.HasSetupSucceeded(), c.accepted) << c.status;
        if (c.accepted)
        {
            EXPECT_EQ(ReadAll(client), "body of " + std::to_string(c.status));
        }
        else
        {
            // The server did answer, so the result is None and not NoConnection. The body it sent
            // with the refused status is not offered for reading.
            EXPECT_EQ(client.GetResult(), HttpClient::kResultNone) << c.status;
            EXPECT_FALSE(client.HasBytesToRead());
        }
    }
}

TEST_F(HttpClientTest, ResponsesWithoutContentLengthReadAsCompleteAndEmpty)
{
    TestHttpsServer server;
    Route chunked{"{\"a\": 1}"};
    chunked.mChunked = true;
    Route unannounced{"{\"a\": 1}"};
    unannounced.mNoContentLength = true;
    // Chunked framing beside a length: HTTP/1.1 ignores the length.
    Route chunkedWithLength{"{\"a\": 1}"};
    chunkedWithLength.mChunked = true;
    // The body has 8 bytes, so a client that believed this header would report a total of 5
    // instead of -1.
    chunkedWithLength.mHeaders["Content-Length"] = "5";
    server.SetRoute("/chunked", chunked);
    server.SetRoute("/unannounced", unannounced);
    server.SetRoute("/chunked-with-length", chunkedWithLength);
    for (const std::string path : {"/chunked", "/unannounced", "/chunked-with-length"})
    {
        HttpClient client;
        client.Setup(server.Url(path));
        ASSERT_TRUE(client.HasSetupSucceeded()) << path;
        // -1 stands for an unknown total. With no total to count towards, HasBytesToRead is false
        // from the start and the transfer is Complete with nothing read.
        EXPECT_EQ(client.GetTotalLenght(), -1) << path;
        EXPECT_FALSE(client.HasBytesToRead()) << path;
        EXPECT_EQ(client.GetResult(), HttpClient::kResultComplete) << path;

        // Created after the first client is done, so the single error expected below belongs to
        // the Get call.
        LogCapture log;
        HttpResourceClient resources;
        boost::property_tree::ptree tree;
        // The JSON on the wire is valid, but the body counts as empty, so the parser has nothing
        // to accept. A service must announce the length of its replies for Get to succeed.
        EXPECT_FALSE(resources.Get(server.Url(path), tree)) << path;
        const auto errors = log.Messages("web", "error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Invalid json format Response: ", 0), 0u) << errors[0];
    }
}

TEST_F(HttpClientTest, CredentialsSplitAtTheFirstColonAndThePasswordIsNeverLogged)
{
    TestHttpsServer server;
    server.SetRoute("/secret", Route{"s"});
    LogCapture log;
    // The debug level brings in the lines on authentication, request and response, which is where
    // a password would be most likely to show.
    log.SetLevel("web", kLogDebug);
    HttpClient client;
    const std::string url = "https://joe:pa:ss@127.0.0.1:" + std::to_string(server.Port()) + "/secret";
    client.Setup(url);
    ASSERT_TRUE(client.HasSetupSucceeded());
    ASSERT_EQ(server.Requests().size(), 1u);
    // This proves that both parts arrive intact but not where they were split, since joining them
    // again gives the same text for either colon. The "Authenticate with joe" line shows the
    // split: at the last colon the user would be "joe:pa".
    EXPECT_EQ(DecodeBasic(server.Requests()[0].mAuthorization), "joe:pa:ss");
    EXPECT_TRUE(log.Contains("web", "Authenticate with joe"));
    // The logged address is the plain one from server->Url, without the "joe:pa:ss@" part of the
    // URL that was requested.
    EXPECT_TRUE(log.Contains("web", "Request URI: " + server.Url("/secret")));
    EXPECT_TRUE(log.Contains("web", "Response Header: HTTP/1.1 200"));
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.find("pa:ss"), std::string::npos) << line;
}

TEST_F(HttpClientTest, RefusedPortAndSilentServerReportNoConnection)
{
    const int port = Testing::FreePort();
    HttpClient client;
    client.Setup("https://127.0.0.1:" + std::to_string(port) + "/x");
    EXPECT_FALSE(client.HasSetupSucceeded());
    EXPECT_EQ(client.GetResult(), HttpClient::kResultNoConnection);

    // A header that would come after the request deadline (30 s): only the time-out ends the wait in time.
    TestHttpsServer server;
    Route slow{"late"};
    slow.mHeaderDelay = std::chrono::seconds(60);
    server.SetRoute("/slow", slow);
    const auto timeout = std::chrono::milliseconds(300);
    // Set before the second client connects. The first request needs no time-out, as a closed port
    // is refused right away.
    HttpClient::SetTimeout(timeout);
    HttpClient impatient;
    const auto start = std::chrono::steady_clock::now();
    impatient.Setup(server.Url("/slow"));
    EXPECT_FALSE(impatient.HasSetupSucceeded());
    EXPECT_EQ(impatient.GetResult(), HttpClient::kResultNoConnection);
    EXPECT_LT(std::chrono::steady_clock::now() - start, timeout + kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
}

TEST_F(HttpClientTest, BodyThatStallsOrBreaksEndsInterrupted)
{
    // Each block comes four time-outs after the last; the time-out leaves a loaded machine time to connect.
    TestHttpsServer server;
    Route stalling{Body(64 * 1024)};
    const auto timeout = std::chrono::milliseconds(2000);
    stalling.mBlockDelay = 4 * timeout;
    server.SetRoute("/stall", stalling);
    HttpClient::SetTimeout(timeout);
    HttpClient client;
    client.Setup(server.Url("/stall"));
    // The header isn't delayed, only the blocks of the body are, so Setup succeeds and the
    // time-out strikes while reading.
    ASSERT_TRUE(client.HasSetupSucceeded());
    std::ostringstream out;
    while (client.HasBytesToRead())
        client.Read(out);
    EXPECT_EQ(client.GetResult(), HttpClient::kResultInterrupted);
    // How much arrives before the stall is left open; it just may not be the whole 65536 bytes.
    EXPECT_LT(out.str().size(), 64u * 1024u);
}

TEST_F(HttpClientTest, ReadingIntoAFailedStreamMarksThePosition)
{
    TestHttpsServer server;
    server.SetRoute("/f", Route{Body(20000)});
    HttpClient client;
    client.Setup(server.Url("/f"));
    ASSERT_TRUE(client.HasSetupSucceeded());
    std::ostringstream out;
    // Writes to a stream in this state store nothing, and its tellp returns -1. Read still has to
    // consume the body, or the loop below would never end.
    out.setstate(std::ios::failbit);
    long total = 0;
    while (client.HasBytesToRead())
        total += client.Read(out);
    // Read returns the bytes received, not the bytes stored, so the sum reaches 20000 although the
    // stream kept none.
    EXPECT_EQ(total, 20000);
    // The position is -1 once the target has failed, and the progress turns negative with it, so a
    // caller can tell a lost file from a slow one.
    EXPECT_EQ(client.GetPosition(), -1);
    EXPECT_LT(client.GetProgress(), 0.0);
}

TEST_F(HttpClientTest, ResourceRequestsParseCompleteJsonBodies)
{
    TestHttpsServer server;
    struct Case
    {
        std::string body;
        bool parsed;
        std::string errorStart;
    };
    // The last body is well-formed JSON with balanced brackets; 200 levels against a limit of 64
    // is the sole reason to refuse it.
    const std::vector<Case> cases = {
        {"{}", true, ""},
        {R"({"total": 1, "resources": [{"a": "b"}]})", true, ""},
        {"not json", false, "Invalid json format Response: "},
        {std::string(200, '[') + std::string(200, ']'), false, "Invalid json format Response: nesting deeper than 64"},
    };
    for (const auto& c : cases)
    {
        server.SetRoute("/api", Route{c.body});
        LogCapture log;
        HttpResourceClient client;
        boost::property_tree::ptree tree;
        EXPECT_EQ(client.Get(server.Url("/api"), tree), c.parsed) << c.body;
        const auto errors = log.Messages("web", "error");
        if (c.parsed)
            EXPECT_TRUE(errors.empty());
        else
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind(c.errorStart, 0), 0u) << errors[0];
        }
    }

    HttpResourceClient client;
    boost::property_tree::ptree tree;
    // No route exists for this path. The server still answers, so the result is None, as for the
    // refused statuses, and not NoConnection.
    EXPECT_FALSE(client.Get(server.Url("/missing"), tree));
    EXPECT_EQ(client.GetResult(), HttpClient::kResultNone);
}
TEST_F(HttpClientTest, ResourceRepliesAboveTheLimitAreRefusedUnread)
{
    TestHttpsServer server;
    // A long JSON text value: the size of a reply, not its nesting, is what is bounded.
    const std::string below = "{\"a\": \"" + std::string(3 * 1024 * 1024, 'x') + "\"}";
    Route huge{"{}"};
    // Announces far more than the two bytes of its body, and more than 32 bits can hold. A length
    // cut to 32 bits would appear in the message as 1705032704.
    huge.mAnnouncedLength = 6000000000LL;
    // One byte over the limit, 4194305, to pin the boundary. The content doesn't matter, since the
    // announced length decides before any parsing.
    Route justAbove{std::string(static_cast<size_t>(HttpResourceClient::kMaxReplySize) + 1, ' ')};
    server.SetRoute("/below", Route{below});
    server.SetRoute("/huge", huge);
    server.SetRoute("/above", justAbove);
    struct Case
    {
        std::string path;
        bool parsed;
        std::string announced;
    };
    for (const Case& c : {Case{"/below", true, ""}, Case{"/huge", false, "6000000000"},
                          Case{"/above", false, std::to_string(HttpResourceClient::kMaxReplySize + 1)}})
    {
        LogCapture log;
        HttpResourceClient client;
        boost::property_tree::ptree tree;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Get(server.Url(c.path), tree), c.parsed) << c.path;
        // Waiting for bytes that were announced but never come would take until a time-out, so a
        // quick return shows that the refusal rests on the header alone.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kLoadedMachineMargin)
            << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start) << " " << c.path;
        if (c.parsed)
        {
            EXPECT_EQ(tree.get<std::string>("a").size(), 3u * 1024u * 1024u);
            continue;
        }
        EXPECT_EQ(client.GetResult(), HttpClient::kResultFailed) << c.path;
        EXPECT_EQ(log.Messages("web", "error"),
                  std::vector<std::string>{"Reply of " + server.Url(c.path) + " refused: " + c.announced +
                                           " bytes announced, at most 4194304 accepted"});
    }
}

TEST_F(HttpClientTest, RepliesParseWithinTensOfMegabytesAndMoreValuesThanThatAreRefused)
{
    TestHttpsServer server;
    // Just below the size limit: 1,390,000 empty objects, each a node of the parsed tree.
    std::string objects = "[{}";
    for (size_t i = 1; i < 1390000; ++i)
        objects += ",{}";
    objects += "]";
    ASSERT_LE(objects.size(), static_cast<size_t>(HttpResourceClient::kMaxReplySize));
    // At the limits: as many values as accepted, with a text that fills the rest of the size.
    std::string accepted = "{\"notes\": \"" + std::string(3 * 1024 * 1024, 'n') + "\", \"list\": [0";
    // The list starts with the 0 above, so 18999 objects bring it to 19000 entries, under the
    // limit of 20000 values.
    for (size_t i = 1; i < 19000; ++i)
        accepted += ",{}";
    accepted += "]}";
    server.SetRoute("/objects", Route{objects});
    server.SetRoute("/accepted", Route{accepted});
    struct Case
    {
        std::string path;
        bool parsed;
    };
    for (const Case& c : {Case{"/objects", false}, Case{"/accepted", true}})
    {
        LogCapture log;
        boost::property_tree::ptree tree;
        // Made after the bodies, the routes and the tree, so that memory already taken by them
        // isn't counted as growth of this request.
        Testing::PeakMemory peak;
        {
            // The inner block destroys the client before the growth is read, while the parsed tree
            // lives on.
            HttpResourceClient client;
            EXPECT_EQ(client.Get(server.Url(c.path), tree), c.parsed) << c.path;
        }
        EXPECT_LT(peak.GrowthMb(), Testing::PeakMemory::Bound(48.0)) << c.path;
        if (c.parsed)
            EXPECT_EQ(tree.get_child("list").size(), 19000u);
        else
            EXPECT_EQ(log.Messages("web", "error"),
                      std::vector<std::string>{"Invalid json format Response: more than 20000 values"});
    }
}

TEST_F(HttpClientTest, ABodyCutAbruptlyKeepsEveryByteReadBeforeTheCut)
{
    TestHttpsServer server;
    const std::string body = Body(200000);
    // The cuts include the first byte, the last but one, and the three lengths around 8192, where
    // an error of one at a power-of-two buffer edge would show.
    for (const long cut : {1L, 5000L, 8191L, 8192L, 8193L, 100000L, 199999L})
    {
        Route route{body};
        route.mCutAt = {cut};
        server.SetRoute("/cut", route);
        LogCapture log;
        HttpClient client;
        client.Setup(server.Url("/cut"));
        ASSERT_TRUE(client.HasSetupSucceeded()) << cut;
        const std::string received = ReadAll(client);
        EXPECT_EQ(received.size(), static_cast<size_t>(cut));
        // EXPECT_TRUE on the comparison keeps a mismatch from printing up to 200000 bytes, which
        // EXPECT_EQ would do.
        EXPECT_TRUE(received == body.substr(0, received.size())) << cut;
        EXPECT_EQ(client.GetResult(), HttpClient::kResultInterrupted) << cut;
        // The position counts exactly what was delivered, so a download can resume from it: after
        // a cut at 5000 the next request may start at byte 5000.
        EXPECT_EQ(client.GetPosition(), cut);
        const auto errors = log.Messages("web", "error");
        ASSERT_EQ(errors.size(), 1u) << cut;
        const std::string start = "Transfer from " + server.Url("/cut") + " interrupted after " + std::to_string(cut) +
                                  " of 200000 bytes";
        EXPECT_EQ(errors[0].rfind(start, 0), 0u) << errors[0];
    }
}

TEST_F(HttpClientTest, ARequestEndsAtItsDeadlineHoweverSlowlyTheServerAnswers)
{
    TestHttpsServer server;
    // One byte every 50 ms: no receive ever waits for the time-out, the whole takes fifty seconds.
    // The header of the other comes after the time-out, which is far beyond the deadline.
    Route trickle{"{\"resources\": \"" + std::string(1000, 't') + "\"}"};
    trickle.mBlockSize = 1;
    trickle.mBlockDelay = std::chrono::milliseconds(50);
    Route lateHeader{"{}"};
    lateHeader.mHeaderDelay = 8 * kLoadedMachineMargin;
    server.SetRoute("/trickle", trickle);
    server.SetRoute("/late", lateHeader);
    const auto deadline = std::chrono::milliseconds(1500);
    // Longer than the deadline plus the margin, so a request that ended by the time-out instead
    // would fail the upper bound below.
    HttpClient::SetTimeout(4 * kLoadedMachineMargin);
    HttpClient::SetRequestDeadline(deadline);
    struct Case
    {
        std::string path;
        int result;
        std::string error;
    };
    // The result tells how far the request got: the trickle has sent its header and ends
    // Interrupted, with about 30 of its 1017 bytes, while the late one never had a header and ends
    // as NoConnection.
    for (const Case& c : {Case{"/trickle", HttpClient::kResultInterrupted, "Transfer from "},
                          Case{"/late", HttpClient::kResultNoConnection, "Error connecting to "}})
    {
        LogCapture log;
        HttpResourceClient client;
        boost::property_tree::ptree tree;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.Get(server.Url(c.path), tree)) << c.path;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The lower bound shows that the deadline ended the request and not some earlier failure.
        // It allows for a wake-up up to 50 ms early.
        EXPECT_GE(elapsed, deadline - std::chrono::milliseconds(50)) << c.path;
        EXPECT_LT(elapsed, deadline + kLoadedMachineMargin)
            << Brivant::Testing::InMilliseconds(elapsed) << " " << c.path;
        EXPECT_EQ(client.GetResult(), c.result) << c.path;
        const auto errors = log.Messages("web", "error");
        ASSERT_EQ(errors.size(), 1u) << c.path;
        EXPECT_EQ(errors[0].rfind(c.error + server.Url(c.path), 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("no complete answer within 1500 ms"), std::string::npos) << errors[0];
    }

    // A download reads its body without a deadline, block by block as the bytes come.
    HttpClient download;
    download.Setup(server.Url("/trickle"));
    ASSERT_TRUE(download.HasSetupSucceeded());
    std::ostringstream out;
    // Read returns 1 because the server sends blocks of one byte: it hands over what has arrived
    // and doesn't wait for a full buffer.
    for (int i = 0; i < 3 && download.HasBytesToRead(); ++i)
        EXPECT_EQ(download.Read(out), 1);
    // Puts the download past the 1500 ms that ended the service request above. Most of the 1017
    // bytes are still to come, so it must still have bytes to read.
    std::this_thread::sleep_for(deadline + std::chrono::milliseconds(100));
    EXPECT_TRUE(download.HasBytesToRead());
}

TEST_F(HttpClientTest, AbortEndsAWaitingReadAtOnceAndRefusesRequestsUntilCleared)
{
    // Its first block comes long after the time-out, which is long too: only the abort ends the read in time.
    TestHttpsServer server;
    Route stalling{Body(64 * 1024)};
    stalling.mBlockDelay = 12 * kLoadedMachineMargin;
    server.SetRoute("/stall", stalling);
    server.SetRoute("/x", Route{"x"});
    HttpClient::SetTimeout(6 * kLoadedMachineMargin);
    LogCapture log;
    HttpClient client;
    client.Setup(server.Url("/stall"));
    ASSERT_TRUE(client.HasSetupSucceeded());
    // The thread holds references to the client and must be joined before the function ends. Keep
    // ASSERT macros out of the stretch up to the join: they return at once, and destroying a
    // joinable std::thread terminates the program.
    std::thread stopper([&] {
        // Gives the main thread time to be waiting inside Read, the case under test.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    std::ostringstream out;
    while (client.HasBytesToRead())
        client.Read(out);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200) + kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(client.GetResult(), HttpClient::kResultInterrupted);
    // A requested stop is not an error: the result says Interrupted, yet nothing is logged, unlike
    // with a cut or a deadline.
    EXPECT_TRUE(log.Messages("web", "error").empty());

    // The abort stays in force after the read it ended, so a new Setup on the same client is
    // refused until ClearAbort.
    client.Setup(server.Url("/x"));
    EXPECT_FALSE(client.HasSetupSucceeded());
    EXPECT_EQ(client.GetResult(), HttpClient::kResultNoConnection);
    client.ClearAbort();
    client.Setup(server.Url("/x"));
    EXPECT_EQ(ReadAll(client), "x");
}

TEST_F(HttpClientTest, QuittingAbortsTheRequestsOfEveryClientAtOnceAndRefusesLaterOnes)
{
    // Fifty seconds of reply, with a time-out and a deadline beyond the margin: only the abort ends them in time.
    TestHttpsServer server;
    Route trickle{"{\"resources\": \"" + std::string(1000, 't') + "\"}"};
    trickle.mBlockSize = 1;
    trickle.mBlockDelay = std::chrono::milliseconds(50);
    server.SetRoute("/trickle", trickle);
    server.SetRoute("/x", Route{"{}"});
    HttpClient::SetTimeout(6 * kLoadedMachineMargin);
    HttpClient::SetRequestDeadline(12 * kLoadedMachineMargin);
    LogCapture log;
    HttpResourceClient first;
    HttpResourceClient second;
    std::thread quitter([&] {
        // Waits until both requests have reached the server, so that AbortAll meets two transfers
        // in progress and not a client that hasn't started.
        while (server.Requests().size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        HttpClient::AbortAll();
    });
    boost::property_tree::ptree tree;
    // The second client runs on its own thread because Get blocks; one call to AbortAll has to
    // release both.
    std::thread other([&] { EXPECT_FALSE(second.Get(server.Url("/trickle"), tree)); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(first.Get(server.Url("/trickle"), tree));
    other.join();
    quitter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200) + kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(log.Messages("web", "error").empty());

    // Clients made or cleared afterwards are refused too, until the program goes on after all.
    HttpResourceClient later;
    // ClearAbort lifts only the client's own abort. The stop set by AbortAll still holds, even for
    // a client constructed after it.
    later.ClearAbort();
    EXPECT_FALSE(later.Get(server.Url("/x"), tree));
    EXPECT_EQ(later.GetResult(), HttpClient::kResultNoConnection);
    // Lifts the stop for the whole program; without it the two requests below would be refused.
    HttpClient::ResumeAll();
    EXPECT_TRUE(later.Get(server.Url("/x"), tree));
    // This client was aborted in mid-transfer and works again without ClearAbort, so AbortAll
    // leaves no lasting mark on single clients.
    EXPECT_TRUE(first.Get(server.Url("/x"), tree));
}

TEST_F(HttpClientTest, AServiceRequestEndsWithinTheTimeOutHoweverSlowlyItsReplyComes)
{
    // Fifty seconds of reply; the request deadline and the low-speed floor (30 s) are far off.
    TestHttpsServer server;
    Route trickle{"{\"resources\": \"" + std::string(1000, 't') + "\"}"};
    trickle.mBlockSize = 1;
    trickle.mBlockDelay = std::chrono::milliseconds(50);
    server.SetRoute("/trickle", trickle);
    // For a service request the time-out also bounds the whole exchange, not just each wait. A
    // byte comes every 50 ms, so no single wait gets near 800 ms, and still the request ends after
    // about 16 bytes. Whichever of time-out and deadline is shorter decides.
    const auto timeout = std::chrono::milliseconds(800);
    HttpClient::SetTimeout(timeout);
    HttpClient::SetRequestDeadline(std::chrono::seconds(60));
    LogCapture log;
    HttpResourceClient client;
    boost::property_tree::ptree tree;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Get(server.Url("/trickle"), tree));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, timeout - std::chrono::milliseconds(50));
    EXPECT_LT(elapsed, timeout + kLoadedMachineMargin) << Brivant::Testing::InMilliseconds(elapsed);
    // The message names the limit that took effect, 800 ms, and not the deadline of 60 seconds.
    EXPECT_TRUE(log.Contains("web", "no complete answer within 800 ms"));
}
} // namespace Brivant::UpdateManager
