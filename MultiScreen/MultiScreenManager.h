#pragma once

// MultiScreenManager: one TCP connection to the multi-screen service. A message is written as one frame once the
// connection is made (or at once on an open connection), and one reply frame is read for each message written,
// in order.
//
// The peer is not trusted: the connection must be made within kConnectTimeout and each reply must be whole within
// kReplyTimeout of its message; a reply announcing more than 1 MiB is refused before anything is kept for it.
// Each of these drops the connection with a warning in the log and reports receiveSocketDataFailed.
// socketClose() drops the connection without reporting anything.
//
// Made with ns::make (the socket calls back through a weak reference). Holds its delegate weakly.
// Thread: main thread; the delegate is called on the main run loop, never inside a call to the manager.

#include "MultiScreen/MultiScreenFrame.h"
#include "MultiScreen/MultiScreenManagerDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/network/AsyncSocket.h"

#include <memory>
#include <optional>
#include <string>

class MultiScreenManager : public ns::Object,
                           public net::AsyncSocketDelegate,
                           public std::enable_shared_from_this<MultiScreenManager> {
public:
    static constexpr double kConnectTimeout = 10;
    static constexpr double kReplyTimeout = 15;

    ~MultiScreenManager() override;

    // One manager for callers that share it, made on first use.
    static std::shared_ptr<MultiScreenManager> shareInstance();

    void setDelegate(std::weak_ptr<MultiScreenManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MultiScreenManagerDelegate> delegate() const { return delegate_.lock(); }

    // Keeps `message` and, unless connected already, connects to host:port; the message goes out once connected
    // (on an open connection it is only kept). A connection that cannot start (no host, port 0) is reported as
    // failed on the run loop. Answers 0.
    int socketOpenPortSendMsg(const std::string& host, int port, const std::string& message);
    // Drops the connection and every reply still awaited, reporting nothing. Answers 0.
    int socketClose();
    bool isSocketConnect() const;
    // Writes one frame of `message` when connected; otherwise nothing. Answers 0.
    int socketWrite(const std::string& message);
    // Starts a read on an open connection (replies are read after each write anyway).
    void readSoketData();

    const std::string& sendMsg() const { return sendMsg_; }
    // The last reply read (none after a blank or unreadable one); an empty dictionary before the first.
    const std::optional<ns::Value>& dataDictionary() const { return dataDictionary_; }

    // --- The socket's events ---
    void onSocketDidConnectToHostPort(net::AsyncSocket& socket, const std::string& host, std::uint16_t port) override;
    void onSocketDidWriteDataWithTag(net::AsyncSocket& socket, long tag) override;
    void onSocketDidReadDataWithTag(net::AsyncSocket& socket, const std::string& data, long tag) override;
    void onSocketWillDisconnectWithError(net::AsyncSocket& socket, const net::Error& error) override;
    void onSocketDidDisconnect(net::AsyncSocket& socket) override;

protected:
    void didMake() override;

private:
    static constexpr long kTag = 1;

    void startRead();
    void armReplyDeadline();
    void dropLink(const std::string& why);
    void forgetReplies();

    std::shared_ptr<net::AsyncSocket> socket_;
    std::weak_ptr<MultiScreenManagerDelegate> delegate_;
    std::string sendMsg_;
    std::optional<ns::Value> dataDictionary_ = ns::Value::emptyDictionary();
    multiscreen::FrameReader reader_;
    std::string peer_;       // "host:port" of the connection, for the log
    int awaitedReplies_ = 0; // messages written whose replies have not been read
    bool reading_ = false;   // a read of the socket is pending
    std::uint64_t link_ = 0; // counts connections and closes, so a delegate call that closes ends a read loop
};
