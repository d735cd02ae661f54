#pragma once

#include <atomic>
#include <boost/property_tree/ptree.hpp>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace Poco::Net
{
class HTTPSClientSession;
}

namespace Brivant::UpdateManager
{
class ConnectionWatch;

/**
    One HTTPS GET at a time over a session kept between requests, with resume by "Range" and the
    body handed out in blocks of at most 8192 bytes. The server's chain is verified against the
    system's trusted certificates (plus the CA file setting) and its name against the host.
    Besides the time-out of each receive, a request has an overall deadline from connecting to
    the response header (to the end of the body for resource requests), a body ends when it
    crawls below a low-speed floor, and a request can be stopped from another thread.
*/
class HttpClient
{
public:
    /** Result codes of a request. */
    enum Result
    {
        kResultNone = 0,
        kResultComplete = 1,
        kResultFailed = 3,
        kResultInterrupted = 4,
        kResultNoConnection = 5
    };

    /** The block size of Read. */
    static constexpr size_t kBlockSize = 8192;

    /** Extra CA certificates (a PEM file) trusted beside the system's; empty for none. Read by new clients. */
    static void SetCaFile(const std::string& path);
    static std::string GetCaFile();

    /** Time-out of connecting and of every receive for new clients (10 seconds by default). */
    static void SetTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds GetTimeout();

    /**
        Overall deadline of a request for new requests (30 seconds by default). A request to the
        update service (HttpResourceClient) ends within the time-out as a whole, when that is shorter.
    */
    static void SetRequestDeadline(std::chrono::milliseconds deadline);
    static std::chrono::milliseconds GetRequestDeadline();

    /**
        The low-speed floor of a body, as curl's --speed-limit and --speed-time: a transfer that
        moves less than bytesPerSecond on average over a period ends as a cut does (interrupted,
        so a download resumes). 1024 bytes a second over 30 seconds by default; 0 turns it off.
    */
    static void SetLowSpeedLimit(int64_t bytesPerSecond, std::chrono::milliseconds period);
    static int64_t GetLowSpeedBytesPerSecond();
    static std::chrono::milliseconds GetLowSpeedPeriod();

    /** Takes the CA file and time-out set so far; aborted at once while AbortAll holds. */
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /** The resume offset of the next Setup; 0 asks for the whole resource. */
    HttpClient& StartingAt(long offset);

    /** Sends a GET for url and reads the response header. */
    HttpClient& Setup(const std::string& url);

    /** Whether the response was accepted and a body is to be read. */
    bool HasSetupSucceeded() const { return mSucceeded; }

    /** Whether Read is to be called again; when false, GetResult says why. */
    bool HasBytesToRead();

    /** Reads up to 8192 body bytes into out; the number read. */
    long Read(std::ostream& out);

    /** Ends reading the current response before its end (its connection is closed). */
    void StopReading();

    /** Position divided by the total length. */
    double GetProgress() const { return mProgress.load(); }

    /** Start offset plus the announced length: the resource's full size when resuming. */
    long GetTotalLenght() const { return static_cast<long>(mStartOffset.load() + mContentLength.load()); }

    /** The caller's stream position after the last Read; -1 when that stream had failed. */
    long GetPosition() const { return static_cast<long>(mPosition.load()); }

    /** The result code of the current request. */
    int GetResult() const { return mResult; }

    /** Why the current request failed or was cut, in words for the user; empty when it did not. */
    const std::string& GetError() const { return mError; }

    /** The HTTP status of the last response; 0 when none arrived. */
    int GetStatusCode() const { return mStatusCode; }

    /** The "Location" of the last response (where a redirect points); empty when it named none. */
    const std::string& GetLocation() const { return mLocation; }

    /** The resume offset that the current request was sent with. */
    long GetStartOffset() const { return static_cast<long>(mStartOffset.load()); }

    /**
        Ends the request in progress at once, from any thread: a waiting read returns, and the
        request ends as interrupted or without connection. Requests fail so until ClearAbort.
    */
    void Abort();
    /** Lets requests run again after Abort, unless AbortAll holds. */
    void ClearAbort();

    /**
        Aborts the request in flight of every client of the process, and every later one until
        ResumeAll: the program is quitting. Any thread.
    */
    static void AbortAll();
    /** Ends what AbortAll started, for every client. */
    static void ResumeAll();

protected:
    /** Whether the request deadline also covers reading the body. */
    bool mDeadlineCoversBody = false;
    /** The watch of the current connection. */
    std::unique_ptr<ConnectionWatch> mWatch;

    /** Closes the connection and forgets the body: the next Setup connects afresh. */
    void ResetSession();
    /** Reading ended: the deadline and the watch of the connection end. */
    void EndReading();

private:
    friend class HttpResourceClient;
    void LogInterruption();
    void FailConnection(const std::string& url, const std::string& error);

    std::unique_ptr<Poco::Net::HTTPSClientSession> mSession;
    std::istream* mBodyStream = nullptr;
    char mBuffer[kBlockSize];
    int64_t mBytesRead = 0;
    std::atomic<double> mProgress{0.0};
    std::atomic<int64_t> mPosition{0};
    int mResult = kResultNone;
    bool mSucceeded = false;
    std::atomic<int64_t> mContentLength{0};
    std::atomic<int64_t> mStartOffset{0};
    int mStatusCode = 0;
    /** The deadline of the current request. */
    std::chrono::milliseconds mDeadline{0};
    /** The address of the current request, and why its last read failed. */
    std::string mUrl;
    std::string mReadError;
    std::string mError;
    std::string mLocation;
    bool mInterruptionLogged = false;
};

/** The update service's JSON request: one whole body parsed into a property tree. */
class HttpResourceClient : public HttpClient
{
public:
    /** Largest reply body accepted: far above any real reply. */
    static constexpr int64_t kMaxReplySize = 4 * 1024 * 1024;

    /** True when the body of url arrived completely, within the deadline and the size limit, and parsed as JSON into tree. */
    bool Get(const std::string& url, boost::property_tree::ptree& tree);

    /** Parses a reply body as JSON into tree (nesting and number of values bounded); false, with an error line, otherwise. */
    static bool ParseJson(const std::string& text, boost::property_tree::ptree& tree);
};
} // namespace Brivant::UpdateManager
