/*
 * Runs an HTTPS server on the loopback address that answers from a table of routes and can imitate
 * slow, partial or broken downloads. The server asks the factory for a handler per request; the
 * handler records the request, copies the matching route and shapes the response from it. Test
 * code and server threads share the route table and the request list, both guarded by one mutex,
 * so routes can change while the server runs.
 */
#include "TestHttpsServer.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/NumberParser.h>
#include <Poco/URI.h>

#include <algorithm>
#include <thread>

#include "TestCertificates.h"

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
        // Routes match on the path alone: "/a?x=1" is recorded and looked up as "/a".
        const std::string path = Poco::URI(request.getURI()).getPath();
        // Recorded before the lookup, so requests that end in 404 are listed too.
        mServer.Record({path, request.get("Range", ""), request.get("Authorization", "")});
        response.setKeepAlive(false);

        // FindRoute fills this copy under the lock, so the delays below don't block other requests
        // and a later SetRoute can't change a response under way.
        Route route;
        if (!mServer.FindRoute(path, route))
        {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
            response.setContentLength(0);
            response.send();
            return;
        }
        std::this_thread::sleep_for(route.mHeaderDelay);

        std::string body = route.mBody;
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
                    body = route.mBody.substr(start);
                    response.set("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                      std::to_string(route.mBody.size() - 1) + "/" + total);
                }
            }
        }
        response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        // Set after the range handling, so a route can override Content-Range.
        for (const auto& [name, value] : route.mHeaders)
            response.set(name, value);
        if (route.mChunked)
            response.setChunkedTransferEncoding(true);
        else if (!route.mNoContentLength)
            response.setContentLength64(static_cast<Poco::Int64>(body.size()));

        // Flushing sends the headers before the first block's delay.
        std::ostream& out = response.send();
        out.flush();
        // A negative mDropAfter sends everything. Otherwise the body stops early although
        // Content-Length, when sent, still gives the full size: with 20000 bytes and a drop after
        // 10000, blocks of 8192 and 1808 bytes go out.
        const size_t limit = route.mDropAfter >= 0 ? std::min(body.size(), static_cast<size_t>(route.mDropAfter))
                                                   : body.size();
        for (size_t offset = 0; offset < limit && out.good(); offset += 8192)
        {
            std::this_thread::sleep_for(route.mBlockDelay);
            out.write(body.data() + offset, static_cast<std::streamsize>(std::min<size_t>(8192, limit - offset)));
            out.flush();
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

    // The server takes ownership of the returned handler and deletes it after the request.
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
    Poco::Net::initializeSSL();
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, keyFile, certFile, "",
                                                             Poco::Net::Context::VERIFY_NONE);
    // Port 0 lets the system pick a free port, which is read back for Url, so several servers can
    // run at once.
    Poco::Net::SecureServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context);
    mPort = socket.address().port();
    auto* params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(8);
    params->setKeepAlive(false);
    // The HTTP server takes ownership of the factory and the parameters.
    mServer = std::make_unique<Poco::Net::HTTPServer>(new Factory(*this), socket, params);
    mServer->start();
}

TestHttpsServer::~TestHttpsServer()
{
    // Passing true aborts the current connections instead of letting slow responses run to their
    // end.
    mServer->stopAll(true);
}

std::string TestHttpsServer::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(mPort) + path;
}

void TestHttpsServer::SetRoute(const std::string& path, Route route)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRoutes[path] = std::move(route);
}

// Returns a copy, so the caller can inspect it while further requests arrive.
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

void TestHttpsServer::Record(SeenRequest request)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.push_back(std::move(request));
}
} // namespace Brivant::UpdateManager::Testing
