#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Poco::Net
{
class HTTPServer;
}

namespace Brivant::UpdateManager::Testing
{
/** How the test server answers one path. */
struct Route
{
    Route() = default;
    explicit Route(std::string body)
        : mBody(std::move(body))
    {
    }

    std::string mBody;
    /** Status to send; 0 answers 200, or 206 / 416 for a "Range" request when mHonourRange. */
    int mStatus = 0;
    bool mHonourRange = true;
    /** Body bytes sent before the connection is dropped; -1 sends everything. */
    long mDropAfter = -1;
    /** Body bytes sent before the server sends nothing more, the connection open, until it is destroyed; -1: no stall. */
    long mStallAfter = -1;
    /**
        Abrupt cuts, one for each request of this path in turn: the resource offset after which
        the TCP connection is shut down under the TLS session (no close_notify, as a broken link
        does it). Requests beyond the list are not cut.
    */
    std::vector<long> mCutAt;
    /** The Content-Length announced; -1 announces the body's size. */
    long long mAnnouncedLength = -1;
    /** Size of each body write. */
    size_t mBlockSize = 8192;
    bool mChunked = false;
    bool mNoContentLength = false;
    /** Pause before every 8 KB block. */
    std::chrono::milliseconds mBlockDelay{0};
    /** Pause before the response header. */
    std::chrono::milliseconds mHeaderDelay{0};
    std::map<std::string, std::string> mHeaders;
};

/** One request as the server saw it. */
struct SeenRequest
{
    std::string mPath;
    std::string mRange;
    std::string mAuthorization;
};

/**
    A programmable HTTPS server on 127.0.0.1 with a free port, serving the routes it is given.
    Destroying it cuts the pauses of its routes short and waits until every connection it
    handles has ended, so no handler outlives it (or the process).
*/
class TestHttpsServer
{
public:
    /** Starts on a free port with the given certificate (the test server certificate by default). */
    TestHttpsServer();
    TestHttpsServer(const std::string& certFile, const std::string& keyFile);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    int Port() const { return mPort; }

    /** "https://127.0.0.1:<port>" followed by path. */
    std::string Url(const std::string& path) const;

    /** Serves path with route from now on (its cuts count from the next request). */
    void SetRoute(const std::string& path, Route route);

    /** The requests received so far. */
    std::vector<SeenRequest> Requests() const;

    class Handler;

private:
    friend class Handler;
    bool FindRoute(const std::string& path, Route& route) const;
    void Record(SeenRequest request);

    /** The number of requests of path seen before this one. */
    int CountHit(const std::string& path);

    /** Waits for pause, or until the server is being destroyed. */
    void Pause(std::chrono::milliseconds pause);

    mutable std::mutex mMutex;
    std::map<std::string, Route> mRoutes;
    std::map<std::string, int> mHits;
    std::vector<SeenRequest> mRequests;
    bool mStopping = false;
    std::condition_variable mStoppingChanged;
    std::unique_ptr<Poco::Net::HTTPServer> mServer;
    int mPort = 0;
};
} // namespace Brivant::UpdateManager::Testing
