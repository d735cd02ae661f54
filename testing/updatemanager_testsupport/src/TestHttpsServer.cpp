#include "updatemanager_testsupport/TestHttpsServer.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/NumberParser.h>
#include <Poco/URI.h>

#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <thread>

#include "updatemanager_servers/TestCertificates.h"

namespace Brivant::UpdateManager::Testing
{
class TestHttpsServer::Handler : public Poco::Net::HTTPRequestHandler
{
public:
    explicit Handler(TestHttpsServer& server)
        : mServer(server)
    {
    }

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
    {
        const std::string path = Poco::URI(request.getURI()).getPath();
        mServer.Record({path, request.get("Range", ""), request.get("Authorization", "")});
        response.setKeepAlive(false);

        Route route;
        if (!mServer.FindRoute(path, route))
        {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
            response.setContentLength(0);
            response.send();
            return;
        }
        const int hit = mServer.CountHit(path);
        mServer.Pause(route.mHeaderDelay);

        std::string body = route.mBody;
        size_t bodyStart = 0;
        int status = route.mStatus != 0 ? route.mStatus : 200;
        const std::string range = request.get("Range", "");
        if (route.mStatus == 0 && route.mHonourRange && range.rfind("bytes=", 0) == 0)
        {
            Poco::UInt64 start = 0;
            const std::string first = range.substr(6, range.find('-') - 6);
            if (Poco::NumberParser::tryParseUnsigned64(first, start))
            {
                const std::string total = std::to_string(route.mBody.size());
                if (start >= route.mBody.size())
                {
                    status = 416;
                    body.clear();
                    response.set("Content-Range", "bytes */" + total);
                }
                else
                {
                    status = 206;
                    bodyStart = static_cast<size_t>(start);
                    body = route.mBody.substr(start);
                    response.set("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                      std::to_string(route.mBody.size() - 1) + "/" + total);
                }
            }
        }
        response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        for (const auto& [name, value] : route.mHeaders)
            response.set(name, value);
        if (route.mChunked)
            response.setChunkedTransferEncoding(true);
        else if (!route.mNoContentLength)
            response.setContentLength64(route.mAnnouncedLength >= 0 ? static_cast<Poco::Int64>(route.mAnnouncedLength)
                                                                    : static_cast<Poco::Int64>(body.size()));

        std::ostream& out = response.send();
        out.flush();
        size_t limit = route.mDropAfter >= 0 ? std::min(body.size(), static_cast<size_t>(route.mDropAfter))
                                             : body.size();
        const bool cut = static_cast<size_t>(hit) < route.mCutAt.size();
        if (cut)
        {
            const long offset = route.mCutAt[static_cast<size_t>(hit)] - static_cast<long>(bodyStart);
            limit = std::min(limit, static_cast<size_t>(std::max(0L, offset)));
        }
        const size_t blockSize = std::max<size_t>(1, route.mBlockSize);
        const size_t stall = route.mStallAfter >= 0 ? static_cast<size_t>(route.mStallAfter) : body.size() + 1;
        for (size_t offset = 0; offset < limit && out.good();)
        {
            if (offset >= stall)
            {
                mServer.Pause(std::chrono::hours(1));
                break;
            }
            mServer.Pause(route.mBlockDelay);
            const size_t count = std::min({blockSize, limit - offset, stall - offset});
            out.write(body.data() + offset, static_cast<std::streamsize>(count));
            out.flush();
            offset += count;
        }
        if (cut)
        {
            // Everything written so far reaches the client, then the stream ends without the TLS
            // closing alert; the session's later writes fail (SIGPIPE is ignored).
            const int fd = static_cast<Poco::Net::HTTPServerRequestImpl&>(request).socket().impl()->sockfd();
            ::shutdown(fd, SHUT_RDWR);
        }
    }

private:
    TestHttpsServer& mServer;
};

namespace
{
class Factory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
    explicit Factory(TestHttpsServer& server)
        : mServer(server)
    {
    }

    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        return new TestHttpsServer::Handler(mServer);
    }

private:
    TestHttpsServer& mServer;
};
} // namespace

TestHttpsServer::TestHttpsServer()
    : TestHttpsServer(TestCertificates::Get().mServerCert, TestCertificates::Get().mServerKey)
{
}

TestHttpsServer::TestHttpsServer(const std::string& certFile, const std::string& keyFile)
{
    // Cut connections make writes of the server's session fail; they must not end the tests.
    signal(SIGPIPE, SIG_IGN);
    Poco::Net::initializeSSL();
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, keyFile, certFile, "",
                                                             Poco::Net::Context::VERIFY_NONE);
    Poco::Net::SecureServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context);
    mPort = socket.address().port();
    auto* params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(8);
    params->setKeepAlive(false);
    mServer = std::make_unique<Poco::Net::HTTPServer>(new Factory(*this), socket, params);
    mServer->start();
}

TestHttpsServer::~TestHttpsServer()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mStoppingChanged.notify_all();
    mServer->stopAll(true);
    // A handler still at work would touch this server, or the process's statics once main has returned.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mServer->currentConnections() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void TestHttpsServer::Pause(std::chrono::milliseconds pause)
{
    if (pause.count() <= 0)
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    mStoppingChanged.wait_for(lock, pause, [this] { return mStopping; });
}

std::string TestHttpsServer::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(mPort) + path;
}

void TestHttpsServer::SetRoute(const std::string& path, Route route)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRoutes[path] = std::move(route);
    mHits.erase(path);
}

std::vector<SeenRequest> TestHttpsServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

bool TestHttpsServer::FindRoute(const std::string& path, Route& route) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mRoutes.find(path);
    if (found == mRoutes.end())
        return false;
    route = found->second;
    return true;
}

int TestHttpsServer::CountHit(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHits[path]++;
}

void TestHttpsServer::Record(SeenRequest request)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.push_back(std::move(request));
}
} // namespace Brivant::UpdateManager::Testing
