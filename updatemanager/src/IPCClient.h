#pragma once

#include <memory>
#include <string>

namespace Brivant::IPC
{
/** Result values of the helper client; their texts are IPCErrorCodeMessages. */
enum IPCErrorCodeEnum
{
    kNoError = 0,
    kUnknownError = 1,
    kConnectionFailed = 2,
    kTimeout = 3,
    kOperationInProgress = 4,
    kNoMessageSent = 5,
    kMalformedMessage = 6
};

/** Texts of the result values, indexed by value. */
extern const char* const IPCErrorCodeMessages[7];

/** Prefix of every service name. */
extern const std::string kMacDomainName;
/** Key of the sender's name in a message. */
extern const std::string kPropertySource;
/** Key of the payload in a message and in a reply. */
extern const std::string kPropertyMessage;

/** A result: a value and an extra message. True when it holds an error. */
class IPCErrorCode
{
public:
    /** message is extra detail, appended to the value's text by GetErrorMessage. */
    IPCErrorCode(IPCErrorCodeEnum value = kNoError, std::string message = std::string())
        : mValue(value)
        , mMessage(std::move(message))
    {
    }
    virtual ~IPCErrorCode() = default;

    /** The success code. */
    static const IPCErrorCode ok;

    explicit operator bool() const { return mValue != kNoError; }
    /** Codes compare by value alone, never by their extra message. */
    bool operator==(const IPCErrorCode& other) const { return mValue == other.mValue; }
    bool operator!=(const IPCErrorCode& other) const { return !(*this == other); }
    IPCErrorCodeEnum GetValue() const { return mValue; }

    /** The text of value for 1 to 6; empty otherwise. */
    static std::string GetErrorMessage(IPCErrorCodeEnum value);

    /** The text of this code's value followed by its extra message. */
    std::string GetErrorMessage() const;

private:
    IPCErrorCodeEnum mValue;
    std::string mMessage;
};

/** A client sending one text message at a time to a named local service. */
class IMessageClient
{
public:
    /** clientName is sent as "source" with every message; destination names the service. */
    IMessageClient(std::string clientName, std::string destination)
        : mClientName(std::move(clientName))
        , mDestination(std::move(destination))
    {
    }
    virtual ~IMessageClient() = default;

    /** Replaces the name sent as "source". */
    virtual void SetClientName(const std::string& name) { mClientName = name; }

    /** Sends without expecting a reply. */
    virtual IPCErrorCode Send(const std::string& message) = 0;

    /** Sends and leaves the reply pending. */
    virtual IPCErrorCode AsyncSendWithReply(const std::string& message) = 0;

    /** Waits for the pending reply and stores its text in reply. */
    virtual IPCErrorCode ReceiveReply(std::string& reply) = 0;

    /** AsyncSendWithReply, then ReceiveReply when the send succeeded. */
    IPCErrorCode SyncSendWithReply(const std::string& message, std::string& reply);

protected:
    std::string mClientName;
    std::string mDestination;
};

/**
    The helper client over the service's Unix-domain socket in the helper runtime folder. A lost
    connection, a refusal or the end of the stream ends a request with kConnectionFailed; a reply
    that does not come within the time-out (when one is set) ends it with kTimeout.
*/
class IPCClient : public IMessageClient
{
public:
    /**
        Connects at once (see ReconnectIfNeeded). A reply waits timeoutMs at most (0: without
        bound); a privileged service must run as root or as the calling user.
    */
    IPCClient(std::string source, std::string destination, unsigned int timeoutMs, bool privileged);
    ~IPCClient() override;
    IPCClient(const IPCClient&) = delete;
    IPCClient& operator=(const IPCClient&) = delete;

    IPCErrorCode Send(const std::string& message) override;
    IPCErrorCode AsyncSendWithReply(const std::string& message) override;
    IPCErrorCode ReceiveReply(std::string& reply) override;

    /**
        Ends the pending request at once (kConnectionFailed) and makes every later one fail; the
        one operation that may be called from another thread while a request is pending.
    */
    void Cancel();

    /**
        Sends the descriptor fd (not owned; -1 for none) with every later message: the service
        reads that very file instead of looking up a path.
    */
    void AttachDescriptor(int fd);

    /** Opens a new connection when the current one is gone; always ok. */
    virtual IPCErrorCode ReconnectIfNeeded();

    /** The full service name of the destination: kMacDomainName followed by it. */
    std::string GetServiceName() const { return kMacDomainName + mDestination; }

private:
    class Implementation;
    std::unique_ptr<Implementation> mImplementation;
};
} // namespace Brivant::IPC
