/*
 * Fetches resources over https with Poco and hands the body to the caller block by block, so that
 * a download can be resumed, stopped or cut off when it stalls. A request runs in a fixed order:
 * StartingAt, Setup, then HasBytesToRead before each Read; HasBytesToRead is what records how the
 * transfer ended. HttpResourceClient::Get runs that sequence itself for a JSON reply, with one
 * deadline over header and body. Each client owns a session and a ConnectionWatch, through which
 * deadlines, the low-speed limit and aborts reach a blocked call. Settings and the list of clients
 * are shared by the process, each under its own mutex.
 */
#include "updatemanager/HttpClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/NumberParser.h>
#include <Poco/URI.h>
#include <boost/property_tree/json_parser.hpp>
#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>
#include <set>
#include <sstream>

#include "ConnectionWatch.h"
#include "updatemanager/LogText.h"
#include "foundation/Log.h"
#include "foundation/LogEngine.h"

namespace Brivant::UpdateManager
{
namespace
{
const char* const kCategory = "web";

// Guards the settings below. They are copied out under the lock, so no network call runs while it
// is held.
std::mutex gSettingsMutex;
std::string gCaFile;
std::chrono::milliseconds gTimeout{10000};
std::chrono::milliseconds gRequestDeadline{30000};
int64_t gLowSpeedBytesPerSecond = 1024;
std::chrono::milliseconds gLowSpeedPeriod{30000};

// Every client of the process, for AbortAll.
std::mutex gClientsMutex;
// Pointers that own nothing: the constructor inserts and the destructor erases, both under
// gClientsMutex.
std::set<HttpClient*> gClients;
// Stays set after AbortAll until ResumeAll, so that clients created in between start aborted and a
// ClearAbort on one client changes nothing.
std::atomic<bool> gAllAborted{false};

CLog& Log()
{
    return *CSingleton<CLog>::getInstance();
}

// A client context that verifies the chain (system CAs plus the CA file) and the host name.
Poco::Net::Context::Ptr CreateContext(const std::string& caFile)
{
    static std::once_flag sInitialized;
    // OpenSSL must be set up before the first context exists, and clients may be created on
    // several threads at once.
    std::call_once(sInitialized, [] { Poco::Net::initializeSSL(); });

    Poco::Net::Context::Params params;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    params.loadDefaultCAs = true;
    params.caLocation = caFile;
    Poco::Net::Context::Ptr context;
    try
    {
        context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    }
    catch (const Poco::Exception& error)
    {
        BrivantLog(kCategory, kLogError, "Could not load the CA file ", caFile, ": ", TextForLog(error.displayText(), 1024));
        // Only the CA file is given up. VERIFY_STRICT and the system CAs stay in params, so a
        // server known through that file alone is refused, not accepted unverified. If this second
        // attempt throws too, the exception leaves the HttpClient constructor.
        params.caLocation.clear();
        context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    }
    // Leaves TLS 1.2 as the lowest version a server can negotiate.
    context->disableProtocols(Poco::Net::Context::PROTO_SSLV2 | Poco::Net::Context::PROTO_SSLV3 |
                              Poco::Net::Context::PROTO_TLSV1 | Poco::Net::Context::PROTO_TLSV1_1);
    // Without the host name check, a valid certificate issued for another host would pass.
    context->enableExtendedCertificateVerification(true);
    return context;
}

// A session whose connections are watched from their start: the handshake is put off to the
// first write, so that it too runs under the watch.
class WatchedSession : public Poco::Net::HTTPSClientSession
{
public:
    WatchedSession(Poco::Net::Context::Ptr context, ConnectionWatch& watch)
        : Poco::Net::HTTPSClientSession(context)
        , mWatch(watch)
    {
    }

protected:
    void connect(const Poco::Net::SocketAddress& address) override
    {
        // The temporary shares the implementation of the session's own socket, so the setting
        // outlives it. It has to come before connect, which would otherwise do the handshake
        // before the watch is attached.
        Poco::Net::SecureStreamSocket(socket()).setLazyHandshake(true);
        Poco::Net::HTTPSClientSession::connect(address);
        // The descriptor can be handed over only once the connection exists; until then the
        // session's time-out is what bounds the connect.
        mWatch.Attach(socket().impl()->sockfd());
    }

private:
    ConnectionWatch& mWatch;
};

// The user information of an https address: its authority up to the last "@" in it. A parser
// that stops at the first "@" would take part of a password holding a raw "@" for the host.
std::string UserInfoOf(const std::string& address)
{
    // Needs an address with its scheme, which Setup has ensured. For "u:p@ss@host/x" after the
    // scheme, the search runs back from just before the slash, finds the second "@" and returns
    // "u:p@ss". An "@" in the path or query lies past the end and is ignored.
    const size_t start = address.find("://") + 3;
    const size_t end = address.find_first_of("/?#", start);
    const size_t at = address.rfind('@', end == std::string::npos ? std::string::npos : end - 1);
    return at == std::string::npos || at < start ? std::string() : address.substr(start, at - start);
}

std::string DeadlineText(std::chrono::milliseconds deadline)
{
    return "no complete answer within " + std::to_string(deadline.count()) + " ms";
}
} // namespace

// Read when a client is constructed; clients that already exist keep the context they were built
// with.
void HttpClient::SetCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gCaFile = path;
}

std::string HttpClient::GetCaFile()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gCaFile;
}

// A session takes this value at construction, while HttpResourceClient::Get reads it anew for each
// request as a cap on its deadline.
void HttpClient::SetTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gTimeout = timeout;
}

std::chrono::milliseconds HttpClient::GetTimeout()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gTimeout;
}

// Read at each Setup, so a change holds from the next request on, for existing clients too.
void HttpClient::SetRequestDeadline(std::chrono::milliseconds deadline)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gRequestDeadline = deadline;
}

std::chrono::milliseconds HttpClient::GetRequestDeadline()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gRequestDeadline;
}

void HttpClient::SetLowSpeedLimit(int64_t bytesPerSecond, std::chrono::milliseconds period)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gLowSpeedBytesPerSecond = bytesPerSecond;
    gLowSpeedPeriod = period;
}

int64_t HttpClient::GetLowSpeedBytesPerSecond()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gLowSpeedBytesPerSecond;
}

std::chrono::milliseconds HttpClient::GetLowSpeedPeriod()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gLowSpeedPeriod;
}

// The session keeps a reference to the watch, so the watch has to be built first and outlive it.
// The order in which the class declares the two members decides this, not the order of this list.
HttpClient::HttpClient()
    : mWatch(std::make_unique<ConnectionWatch>())
    , mSession(std::make_unique<WatchedSession>(CreateContext(GetCaFile()), *mWatch))
{
    // Poco counts in microseconds: the default 10000 ms becomes 10000000.
    mSession->setTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(GetTimeout().count()) * 1000));
    // Each request gets a new connection, which passes through WatchedSession::connect and is
    // attached to the watch again.
    mSession->setKeepAlive(false);
    std::lock_guard<std::mutex> lock(gClientsMutex);
    gClients.insert(this);
    // Checked under the same lock as the insertion: a concurrent AbortAll either finds this client
    // in the set or has already raised the flag seen here.
    if (gAllAborted)
        mWatch->Abort();
}

// Erased before the members are destroyed, so AbortAll and ResumeAll cannot reach a watch that is
// gone.
HttpClient::~HttpClient()
{
    std::lock_guard<std::mutex> lock(gClientsMutex);
    gClients.erase(this);
}

void HttpClient::AbortAll()
{
    std::lock_guard<std::mutex> lock(gClientsMutex);
    gAllAborted = true;
    for (HttpClient* client : gClients)
        client->mWatch->Abort();
}

// Also lifts an abort that was set on a single client through Abort.
void HttpClient::ResumeAll()
{
    std::lock_guard<std::mutex> lock(gClientsMutex);
    gAllAborted = false;
    for (HttpClient* client : gClients)
        client->mWatch->ClearAbort();
}

// The offset is kept across requests until it is set again; Setup does not clear it. Zero asks for
// the whole resource.
HttpClient& HttpClient::StartingAt(long offset)
{
    mStartOffset = offset;
    return *this;
}

// Holds beyond the current request: until it is cleared, Setup returns without connecting.
void HttpClient::Abort()
{
    mWatch->Abort();
}

void HttpClient::ClearAbort()
{
    // Under the lock, an AbortAll cannot slip in between the test and the clearing and have its
    // abort undone.
    std::lock_guard<std::mutex> lock(gClientsMutex);
    if (!gAllAborted)
        mWatch->ClearAbort();
}

void HttpClient::ResetSession()
{
    // The stream belongs to the session, so the pointer goes before the session is reset.
    mBodyStream = nullptr;
    mSession->reset();
    mWatch->StopSpeedWatch();
    mWatch->Detach();
}

// Lets go of the watch but leaves the session alone. ResetSession in turn does not disarm the
// deadline, so a transfer that is cut off needs both calls.
void HttpClient::EndReading()
{
    mBodyStream = nullptr;
    mWatch->Disarm();
    mWatch->StopSpeedWatch();
    mWatch->Detach();
}

void HttpClient::StopReading()
{
    // Does nothing once the body has ended. When it does cut a body, mResult is left as it was, so
    // the caller has to record its own reason.
    if (mBodyStream == nullptr)
        return;
    ResetSession();
    EndReading();
}

void HttpClient::LogInterruption()
{
    // Once per request; a stop asked by the owner is no failure to report.
    if (mInterruptionLogged || mWatch->IsAborted())
        return;
    // Read and HasBytesToRead can both report the same cut; Setup clears the flag for the next
    // request.
    mInterruptionLogged = true;
    // The read error is the fallback: an expired deadline or a transfer that was too slow replaces
    // it as the reason.
    std::string reason = TextForLog(mReadError, 1024);
    if (mWatch->HasExpired())
        reason = DeadlineText(mDeadline);
    else if (mWatch->WasTooSlow())
        reason = "less than " + std::to_string(GetLowSpeedBytesPerSecond()) + " bytes a second over " +
                 std::to_string(GetLowSpeedPeriod().count()) + " ms";
    // Counts this request only: a download resumed at byte 400 of 1000 and cut after 100 more
    // reads "100 of 600 bytes".
    mError = "Transfer from " + UrlForLog(mUrl) + " interrupted after " + std::to_string(mBytesRead) + " of " +
             std::to_string(mContentLength.load()) + " bytes" + (reason.empty() ? "" : ": ") + reason;
    BrivantLog(kCategory, kLogError, mError);
}

HttpClient& HttpClient::Setup(const std::string& url)
{
    mResult = kResultNone;
    mProgress = 0.0;
    mBytesRead = 0;
    mSucceeded = false;
    mBodyStream = nullptr;
    mStatusCode = 0;
    mReadError.clear();
    mError.clear();
    mLocation.clear();
    mInterruptionLogged = false;

    std::string address = url;
    if (!StartsWithNoCase(url, "https://"))
    {
        // A refused scheme leaves mResult at kResultNone, so DownloaderBackgrounder takes it for a
        // failure and not for a pause to resume from.
        if (HasScheme(url))
        {
            mError = "Refused request to " + UrlForLog(url) + ": only https is allowed";
            BrivantLog(kCategory, kLogError, mError);
            return *this;
        }
        address = "https://" + url;
    }

    // Parsed outside the try block: a malformed address throws to the caller, before the deadline
    // is armed.
    const Poco::URI uri(address);
    mUrl = address;
    BrivantLog(kCategory, kLogDebug, "Request URI: ", UrlForLog(address));
    // Ends as kResultNoConnection without an error text, which DownloaderBackgrounder turns into a
    // pause.
    if (mWatch->IsAborted())
    {
        mResult = kResultNoConnection;
        return *this;
    }

    // With the defaults a JSON request gets min(30000, 10000) = 10000 ms for header and body
    // together, while a download gets 30000 ms up to its header. A long body is then held to the
    // low-speed limit instead.
    mDeadline = mDeadlineCoversBody ? std::min(GetRequestDeadline(), GetTimeout()) : GetRequestDeadline();
    mWatch->Arm(std::chrono::steady_clock::now() + mDeadline);
    try
    {
        if (mSession->getHost() != uri.getHost() || mSession->getPort() != uri.getPort())
        {
            // Poco refuses to change the host or port of a connected session, so the old
            // connection is closed first.
            ResetSession();
            mSession->setHost(uri.getHost());
            mSession->setPort(uri.getPort());
        }

        std::string target = uri.getPathAndQuery();
        // An address that is only a host has an empty path, but the request line needs one.
        if (target.empty())
            target = "/";
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setKeepAlive(false);

        const std::string userInfo = UserInfoOf(address);
        if (!userInfo.empty())
        {
            // Split at the first colon, so a password may hold more of them: "u:a:b" gives "u" and
            // "a:b". Without a colon the whole text is the user and the password is empty. Nothing
            // is percent-decoded.
            const size_t colon = userInfo.find(':');
            const std::string user = userInfo.substr(0, colon);
            const std::string password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
            Poco::Net::HTTPBasicCredentials(user, password).authenticate(request);
            BrivantLog(kCategory, kLogDebug, "Authenticate with ", TextForLog(user));
        }

        // Offset 400 asks for "bytes=400-". A server may ignore this and answer 200 with the whole
        // resource, which Setup accepts; a caller that appends must check for 206 itself.
        if (mStartOffset > 0)
            request.set("Range", "bytes=" + std::to_string(mStartOffset.load()) + "-");

        mSession->sendRequest(request);
        Poco::Net::HTTPResponse response;
        std::istream& body = mSession->receiveResponse(response);
        mBodyStream = &body;
        if (body.fail())
        {
            mError = "No response from " + UrlForLog(url);
            mSucceeded = false;
            ResetSession();
            mWatch->Disarm();
            mResult = kResultNoConnection;
            return *this;
        }

        // Skips building the text when the level would drop it.
        if (Log().GetCategoryLevel(kCategory) <= kLogDebug)
        {
            // The server's lines, each escaped, as further lines of the one message.
            std::ostringstream header;
            response.write(header);
            const std::string sent = header.str();
            std::string shown;
            for (size_t start = 0; start < sent.size();)
            {
                size_t end = sent.find("\r\n", start);
                if (end == std::string::npos)
                    end = sent.size();
                if (end > start)
                    shown += (shown.empty() ? "" : "\n[LOG] ## ") + TextForLog(sent.substr(start, end - start), 1024);
                // Steps over the line break. After the last line end equals the size, so start
                // moves past it and the loop ends.
                start = end + 2;
            }
            BrivantLog(kCategory, kLogDebug, "Response Header: ", shown);
        }

        // As HTTP/1.1 frames a message: a chunked body has no length, whatever Content-Length says.
        mContentLength = response.getChunkedTransferEncoding() ? -1 : response.getContentLength64();
        mStatusCode = static_cast<int>(response.getStatus());
        mLocation = response.get("Location", "");
        switch (mStatusCode)
        {
        case 200:
        case 201:
        case 202:
        case 206:
        // Counts as success so that the caller can read the status and location; nothing is
        // followed here. Other 3xx codes fall to the default and fail.
        case 302:
            mSucceeded = true;
            break;
        // The range starts at or past the end. With a total of 1000, a start at 1000 leaves 0
        // bytes and succeeds, since the resource is already held in full; a start at 1200 leaves
        // -200 and fails. A total that is no number, such as "*", fails as well.
        case 416:
        {
            mSucceeded = false;
            const std::string range = response.get("Content-Range");
            const size_t slash = range.rfind('/');
            if (slash != std::string::npos)
            {
                Poco::UInt64 total = 0;
                if (!Poco::NumberParser::tryParseUnsigned64(range.substr(slash + 1), total))
                {
                    mError = "Bad response header: Content-Range: " + TextForLog(range);
                    BrivantLog(kCategory, kLogError, mError);
                    mResult = kResultFailed;
                }
                else
                {
                    mContentLength = static_cast<int64_t>(total) - mStartOffset;
                    mSucceeded = mContentLength == 0;
                    if (!mSucceeded)
                    {
                        mError = "Range not satisfiable: " + UrlForLog(url) + " holds " + std::to_string(total) +
                                 " bytes, the request started at byte " + std::to_string(mStartOffset.load());
                        BrivantLog(kCategory, kLogError, mError);
                    }
                }
            }
            break;
        }
        default:
            mError = UrlForLog(url) + " answered with the HTTP status " + std::to_string(mStatusCode);
            mSucceeded = false;
            break;
        }
        if (!mSucceeded)
        {
            // With no stream, HasBytesToRead returns false at once and StopReading has nothing to
            // do.
            mBodyStream = nullptr;
            mWatch->Detach();
        }
        else
        {
            const std::chrono::milliseconds period = GetLowSpeedPeriod();
            // The limit is handed over as bytes per period: 1024 * 30000 / 1000 = 30720 by
            // default. Multiplying first keeps periods under a second from rounding down to zero.
            mWatch->WatchSpeed(GetLowSpeedBytesPerSecond() * period.count() / 1000, period);
        }

        // The announced length covers only the rest, so the offset is added: 400 + 600 = 1000. An
        // unknown length of -1 from offset 0 gives a negative total and a progress of 0.
        const int64_t total = mStartOffset + mContentLength;
        mProgress = total > 0 ? static_cast<double>(mPosition) / static_cast<double>(total) : 0.0;
    }
    catch (const Poco::Exception& error)
    {
        FailConnection(url, error.displayText());
    }
    catch (const std::exception& error)
    {
        FailConnection(url, error.what());
    }
    // For a JSON request that succeeded the deadline stays armed over the body, and EndReading
    // disarms it.
    if (!mSucceeded || !mDeadlineCoversBody)
        mWatch->Disarm();
    return *this;
}

void HttpClient::FailConnection(const std::string& url, const std::string& error)
{
    // Disarmed first because the answer tells whether the deadline ran out, in which case that is
    // reported instead of the exception's text.
    const bool expired = mWatch->Disarm();
    mError = "Error connecting to " + UrlForLog(url) + ": " + (expired ? DeadlineText(mDeadline) : TextForLog(error, 1024));
    // An abort was asked for, so it is kept in mError but not logged as an error.
    if (!mWatch->IsAborted())
        BrivantLog(kCategory, kLogError, mError);
    mSucceeded = false;
    ResetSession();
    mResult = kResultNoConnection;
}

// Not a mere query: on the call that finds the end it sets mResult, reports a cut and releases the
// stream. Later calls return false and leave the result as it is.
bool HttpClient::HasBytesToRead()
{
    if (mBodyStream == nullptr)
        return false;
    // Reaching the announced length ends the transfer without waiting for the server to close. An
    // unknown length, -1, counts as reached at once, so such a body is not read.
    if (mBodyStream->eof() || mBytesRead >= mContentLength)
    {
        // A body that ends before its announced length is an interrupted transfer, not a complete one.
        const bool cutShort = mBytesRead < mContentLength;
        mResult = cutShort ? kResultInterrupted : kResultComplete;
        if (cutShort)
        {
            LogInterruption();
            ResetSession();
        }
        EndReading();
        return false;
    }
    if (mBodyStream->good())
        return true;
    // Here the stream has failed without reaching its end. kResultInterrupted lets
    // DownloaderBackgrounder keep the partial file for a resume; kResultFailed makes it discard
    // the file.
    const bool cutShort = mPosition < mStartOffset + mContentLength;
    if (cutShort)
        LogInterruption();
    ResetSession();
    EndReading();
    mResult = cutShort ? kResultInterrupted : kResultFailed;
    return false;
}

// Returns the bytes taken from the connection, even when writing them to out failed, so the caller
// must check out before trusting the count. Zero means that nothing came.
long HttpClient::Read(std::ostream& out)
{
    if (mBodyStream == nullptr)
        return 0;
    // Hands out what has arrived, up to one block. It waits for more only while nothing has
    // arrived or the bytes stream in (large fills of the stream's buffer), so a trickle goes out
    // as it comes and a stop request is seen between blocks. Bytes taken before a failed read are kept.
    using Traits = std::istream::traits_type;
    constexpr std::streamsize kFullFill = 1024;
    std::streambuf& buffer = *mBodyStream->rdbuf();
    std::streamsize count = 0;
    // Starts as full so that bytes left over from an earlier call do not end the block before one
    // more fill has been tried.
    std::streamsize lastFill = kFullFill;
    try
    {
        while (count < static_cast<std::streamsize>(kBlockSize))
        {
            std::streamsize available = buffer.in_avail();
            if (available <= 0)
            {
                // A fill of 300 bytes is handed out as it is, since waiting for more could block;
                // after a fill of 1024 or more the loop goes on to the next.
                if (count > 0 && lastFill < kFullFill)
                    break;
                // Blocks until the connection delivers something, and consumes nothing.
                if (Traits::eq_int_type(buffer.sgetc(), Traits::eof()))
                {
                    // Working on the buffer directly bypasses the stream's own flags, and
                    // HasBytesToRead relies on this one.
                    mBodyStream->setstate(std::ios::eofbit);
                    break;
                }
                // The character just seen proves that at least one byte is there, even if in_avail
                // reports none.
                available = std::max<std::streamsize>(1, buffer.in_avail());
                lastFill = available;
            }
            count += buffer.sgetn(mBuffer + count,
                                  std::min<std::streamsize>(available, static_cast<std::streamsize>(kBlockSize) - count));
        }
    }
    catch (const Poco::Exception& error)
    {
        // Kept for LogInterruption; the bad bit makes the next HasBytesToRead end the transfer.
        mReadError = error.displayText();
        mBodyStream->setstate(std::ios::badbit);
    }
    catch (const std::exception& error)
    {
        mReadError = error.what();
        mBodyStream->setstate(std::ios::badbit);
    }
    if (count > 0)
    {
        mWatch->Count(count);
        out.write(mBuffer, count);
        // The position in the output, not in this response: for a file continued at its end, 400
        // bytes held plus 100 read give 500 of 1000, a progress of 0.5. A failed write gives -1.
        mPosition = out.good() ? static_cast<int64_t>(out.tellp()) : -1;
        const int64_t total = mStartOffset + mContentLength;
        mProgress = total > 0 ? static_cast<double>(mPosition) / static_cast<double>(total) : 0.0;
        mBytesRead += count;
    }
    if ((mBodyStream->eof() || mBodyStream->bad()) && mBytesRead < mContentLength)
        LogInterruption();
    // mBodyStream stays set, so that the next HasBytesToRead still sees the failure and records
    // the result.
    if (mBodyStream->bad())
        mSession->reset();
    return static_cast<long>(count);
}

// True only for a reply that arrived whole and parsed. The flag is needed only during Setup, which
// uses it to choose the deadline and to decide whether to leave it armed.
bool HttpResourceClient::Get(const std::string& url, boost::property_tree::ptree& tree)
{
    std::stringstream stream;
    mDeadlineCoversBody = true;
    Setup(url);
    mDeadlineCoversBody = false;
    if (!HasSetupSucceeded())
        return false;
    // Judged by the announced length, before any of the body is held in memory.
    if (GetTotalLenght() > kMaxReplySize)
    {
        mError = "Reply of " + UrlForLog(url) + " refused: " + std::to_string(GetTotalLenght()) +
                 " bytes announced, at most " + std::to_string(kMaxReplySize) + " accepted";
        BrivantLog(kCategory, kLogError, mError);
        // The connection is dropped with its body unread; EndReading then disarms the deadline,
        // which is still running.
        ResetSession();
        EndReading();
        mResult = kResultFailed;
        return false;
    }
    while (HasBytesToRead())
        Read(stream);
    EndReading();
    // A reply that was cut short is refused even if the part received would parse.
    if (GetResult() != kResultComplete)
        return false;
    if (ParseJson(stream.str(), tree))
        return true;
    mError = "The reply of " + UrlForLog(url) + " is not valid JSON";
    return false;
}

bool HttpResourceClient::ParseJson(const std::string& text, boost::property_tree::ptree& tree)
{
    try
    {
        std::string reason;
        // Must come before read_json, whose parser recurses with each level of nesting and could
        // exhaust the stack on a deeply nested reply.
        if (!JsonWithinLimits(text, kJsonLimits, reason))
        {
            BrivantLog(kCategory, kLogError, "Invalid json format Response: ", reason);
            return false;
        }
        std::istringstream stream(text);
        boost::property_tree::read_json(stream, tree);
    }
    catch (const boost::property_tree::json_parser_error& error)
    {
        BrivantLog(kCategory, kLogError, "Invalid json format Response: ", error.what());
        return false;
    }
    catch (...)
    {
        // Catches what is no parse error, such as a failed allocation, so that it becomes a false
        // result for Get.
        BrivantLog(kCategory, kLogError, "Fatal error reading json response.");
        return false;
    }
    return true;
}
} // namespace Brivant::UpdateManager
