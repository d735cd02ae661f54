#include "updatemanager/HttpClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/NumberParser.h>
#include <Poco/URI.h>
#include <boost/property_tree/json_parser.hpp>
#include <cctype>
#include <mutex>
#include <sstream>

#include "LogText.h"
#include "foundation/Log.h"

namespace Brivant::UpdateManager
{
namespace
{
const char* const kCategory = "web";

std::mutex gSettingsMutex;
std::string gCaFile;
std::chrono::milliseconds gTimeout{10000};

CLog& Log()
{
    return *CSingleton<CLog>::getInstance();
}

// Letters followed by "://".
bool HasScheme(const std::string& url)
{
    size_t i = 0;
    while (i < url.size() && std::isalpha(static_cast<unsigned char>(url[i])))
        ++i;
    return i > 0 && url.compare(i, 3, "://") == 0;
}

// A client context that verifies the chain (system CAs plus the CA file) and the host name.
Poco::Net::Context::Ptr CreateContext(const std::string& caFile)
{
    static std::once_flag sInitialized;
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
        BrivantLog(kCategory, kLogError, "Could not load the CA file ", caFile, ": ", error.displayText());
        params.caLocation.clear();
        context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    }
    context->disableProtocols(Poco::Net::Context::PROTO_SSLV2 | Poco::Net::Context::PROTO_SSLV3 |
                              Poco::Net::Context::PROTO_TLSV1 | Poco::Net::Context::PROTO_TLSV1_1);
    context->enableExtendedCertificateVerification(true);
    return context;
}
} // namespace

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

HttpClient::HttpClient()
    : mSession(std::make_unique<Poco::Net::HTTPSClientSession>(CreateContext(GetCaFile())))
{
    mSession->setTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(GetTimeout().count()) * 1000));
    mSession->setKeepAlive(false);
}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::StartingAt(long offset)
{
    mStartOffset = offset;
    return *this;
}

void HttpClient::ResetSession()
{
    mBodyStream = nullptr;
    mSession->reset();
}

HttpClient& HttpClient::Setup(const std::string& url)
{
    mResult = kResultNone;
    mProgress = 0.0;
    mBytesRead = 0;
    mSucceeded = false;
    mBodyStream = nullptr;
    mStatusCode = 0;

    std::string address = url;
    if (!StartsWithNoCase(url, "https://"))
    {
        if (HasScheme(url))
        {
            BrivantLog(kCategory, kLogError, "Refused request to ", UrlForLog(url), ": only https is allowed");
            return *this;
        }
        address = "https://" + url;
    }

    const Poco::URI uri(address);
    BrivantLog(kCategory, kLogDebug, "Request URI: ", UrlForLog(address));

    try
    {
        if (mSession->getHost() != uri.getHost() || mSession->getPort() != uri.getPort())
        {
            ResetSession();
            mSession->setHost(uri.getHost());
            mSession->setPort(uri.getPort());
        }

        std::string target = uri.getPathAndQuery();
        if (target.empty())
            target = "/";
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setKeepAlive(false);

        const std::string userInfo = uri.getUserInfo();
        if (!userInfo.empty())
        {
            const size_t colon = userInfo.find(':');
            const std::string user = userInfo.substr(0, colon);
            const std::string password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
            Poco::Net::HTTPBasicCredentials(user, password).authenticate(request);
            BrivantLog(kCategory, kLogDebug, "Authenticate with ", user);
        }

        if (mStartOffset > 0)
            request.set("Range", "bytes=" + std::to_string(mStartOffset.load()) + "-");

        mSession->sendRequest(request);
        Poco::Net::HTTPResponse response;
        std::istream& body = mSession->receiveResponse(response);
        mBodyStream = &body;
        if (body.fail())
        {
            mSucceeded = false;
            ResetSession();
            mResult = kResultNoConnection;
            return *this;
        }

        if (Log().GetCategoryLevel(kCategory) <= kLogDebug)
        {
            std::ostringstream header;
            response.write(header);
            BrivantLog(kCategory, kLogDebug, "Response Header: ", header.str());
        }

        mContentLength = response.getContentLength64();
        mStatusCode = static_cast<int>(response.getStatus());
        switch (mStatusCode)
        {
        case 200:
        case 201:
        case 202:
        case 206:
        case 302:
            mSucceeded = true;
            break;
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
                    BrivantLog(kCategory, kLogError, "Bad response header: Content-Range: ", range);
                    mResult = kResultFailed;
                }
                else
                {
                    mContentLength = static_cast<int64_t>(total) - mStartOffset;
                    mSucceeded = mContentLength == 0;
                }
            }
            break;
        }
        default:
            mSucceeded = false;
            break;
        }
        if (!mSucceeded)
            mBodyStream = nullptr;

        const int64_t total = mStartOffset + mContentLength;
        mProgress = total > 0 ? static_cast<double>(mPosition) / static_cast<double>(total) : 0.0;
    }
    catch (const Poco::Exception& error)
    {
        BrivantLog(kCategory, kLogError, "Error connecting to ", UrlForLog(url), ": ", error.displayText());
        mSucceeded = false;
        ResetSession();
        mResult = kResultNoConnection;
    }
    catch (const std::exception& error)
    {
        BrivantLog(kCategory, kLogError, "Error connecting to ", UrlForLog(url), ": ", error.what());
        mSucceeded = false;
        ResetSession();
        mResult = kResultNoConnection;
    }
    return *this;
}

bool HttpClient::HasBytesToRead()
{
    if (mBodyStream == nullptr)
        return false;
    if (mBodyStream->eof() || mBytesRead >= mContentLength)
    {
        // A body that ends before its announced length is an interrupted transfer, not a complete one.
        const bool cutShort = mBytesRead < mContentLength;
        mResult = cutShort ? kResultInterrupted : kResultComplete;
        if (cutShort)
            ResetSession();
        mBodyStream = nullptr;
        return false;
    }
    if (mBodyStream->good())
        return true;
    const bool cutShort = mPosition < mStartOffset + mContentLength;
    ResetSession();
    mResult = cutShort ? kResultInterrupted : kResultFailed;
    return false;
}

long HttpClient::Read(std::ostream& out)
{
    if (mBodyStream == nullptr)
        return 0;
    // One block straight from the stream buffer: a short block is handed out at once and the end
    // of the body shows as a read of nothing, which marks the stream at its end.
    std::streamsize count = 0;
    try
    {
        count = mBodyStream->rdbuf()->sgetn(mBuffer, static_cast<std::streamsize>(kBlockSize));
        if (count <= 0)
            mBodyStream->setstate(std::ios::eofbit);
    }
    catch (...)
    {
        count = 0;
        mBodyStream->setstate(std::ios::badbit);
    }
    if (count > 0)
    {
        out.write(mBuffer, count);
        mPosition = out.good() ? static_cast<int64_t>(out.tellp()) : -1;
        const int64_t total = mStartOffset + mContentLength;
        mProgress = total > 0 ? static_cast<double>(mPosition) / static_cast<double>(total) : 0.0;
        mBytesRead += count;
    }
    if (mBodyStream->bad())
        mSession->reset();
    return static_cast<long>(count);
}

bool HttpResourceClient::Get(const std::string& url, boost::property_tree::ptree& tree)
{
    std::stringstream stream;
    Setup(url);
    if (!HasSetupSucceeded())
        return false;
    while (HasBytesToRead())
        Read(stream);
    if (GetResult() != kResultComplete)
        return false;
    return ParseJson(stream.str(), tree);
}

bool HttpResourceClient::ParseJson(const std::string& text, boost::property_tree::ptree& tree)
{
    try
    {
        if (!JsonDepthWithin(text, kMaxJsonDepth))
        {
            BrivantLog(kCategory, kLogError, "Invalid json format Response: ", "nesting deeper than ", kMaxJsonDepth);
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
        BrivantLog(kCategory, kLogError, "Fatal error reading json response.");
        return false;
    }
    return true;
}
} // namespace Brivant::UpdateManager
