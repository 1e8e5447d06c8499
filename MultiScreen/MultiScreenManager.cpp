/*
 * Sends framed messages over one socket and matches the replies to them by count alone.
 * socketWrite raises awaitedReplies_, the finished write starts a read, and the read callback
 * takes whole frames from reader_, lowering the count and telling the delegate once per frame. One
 * deadline covers the oldest unanswered message. Every way the link ends passes through
 * forgetReplies and raises link_, so nothing of an old connection is counted on the next one.
 */
#include "MultiScreen/MultiScreenManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Differs from the connect failure key, so forgetReplies can cancel the deadline alone, while the
// destructor cancels everything held for the manager.
ns::PerformKey replyDeadlineKey(const MultiScreenManager* manager) {
    return {manager, "multi-screen", "reply deadline"};
}

ns::PerformKey connectFailureKey(const MultiScreenManager* manager) {
    return {manager, "multi-screen", "connect failure"};
}

} // namespace

void MultiScreenManager::didMake() {
    socket_ = std::make_shared<net::AsyncSocket>(ns::weakSelf<net::AsyncSocketDelegate>(this));
}

MultiScreenManager::~MultiScreenManager() {
    ns::RunLoop::main().cancelPerforms(this);
    if (socket_) {
        socket_->setDelegate({});
    }
}

std::shared_ptr<MultiScreenManager> MultiScreenManager::shareInstance() {
    static const std::shared_ptr<MultiScreenManager> shared = ns::make<MultiScreenManager>();
    return shared;
}

int MultiScreenManager::socketOpenPortSendMsg(const std::string& host, int port, const std::string& message) {
    // Kept before the connection is checked: if a connect is still under way,
    // onSocketDidConnectToHostPort sends the newest message and the earlier one is replaced.
    sendMsg_ = message;
    if (socket_->isConnected()) {
        return 0;
    }
    if (!socket_->hasDelegate()) {
        socket_->setDelegate(ns::weakSelf<net::AsyncSocketDelegate>(this));
    }
    peer_ = host + ":" + std::to_string(port);
    // The range is tested before the cast, which would turn 65536 into port 0.
    const bool started =
        port > 0 && port <= 0xffff && socket_->connect(host, static_cast<std::uint16_t>(port), kConnectTimeout);
    // A refused start counts as a failure only when the socket is idle; while an earlier connect
    // is running, its own events report the outcome.
    if (!started && socket_->isDisconnected()) {
        ns::log::warning("multi-screen: cannot connect to \"" + peer_ + "\"");
        // Delayed to the run loop so that the delegate is not called inside this method; the key
        // lets socketClose withdraw the report.
        ns::RunLoop::main().performAfter(0, connectFailureKey(this), ns::guard(this, [this] {
                                             if (auto d = delegate()) {
                                                 d->receiveSocketDataFailed();
                                             }
                                         }));
    }
    return 0;
}

int MultiScreenManager::socketClose() {
    ns::RunLoop::main().cancelPerform(connectFailureKey(this));
    forgetReplies();
    ++link_;
    if (socket_) {
        // The delegate is removed before disconnecting, which keeps the close silent.
        // socketOpenPortSendMsg puts it back.
        socket_->setDelegate({});
        socket_->disconnect();
    }
    return 0;
}

bool MultiScreenManager::isSocketConnect() const {
    return socket_ && socket_->isConnected();
}

int MultiScreenManager::socketWrite(const std::string& message) {
    if (!isSocketConnect()) {
        return 0;
    }
    // Only the first unanswered message arms the deadline. With writes at 0 s and 10 s it stays at
    // 15 s; a first reply at 12 s moves it to 27 s for the second.
    if (awaitedReplies_++ == 0) {
        armReplyDeadline();
    }
    socket_->write(multiscreen::frame(message), kReplyTimeout, kTag);
    return 0;
}

void MultiScreenManager::readSoketData() {
    if (isSocketConnect() && !reading_) {
        startRead();
    }
}

void MultiScreenManager::startRead() {
    // Set before the read: if data is delivered at once, the callback clears the flag, and setting
    // it afterwards would leave it stuck.
    reading_ = true;
    socket_->read(-1, kTag); // the reply deadline bounds the wait; the read itself may deliver at once
}

void MultiScreenManager::armReplyDeadline() {
    ns::RunLoop::main().cancelPerform(replyDeadlineKey(this));
    ns::RunLoop::main().performAfter(kReplyTimeout, replyDeadlineKey(this), ns::guard(this, [this] {
                                         dropLink("no whole reply within " +
                                                  std::to_string(static_cast<int>(kReplyTimeout)) + " s");
                                     }));
}

void MultiScreenManager::forgetReplies() {
    ns::RunLoop::main().cancelPerform(replyDeadlineKey(this));
    awaitedReplies_ = 0;
    reading_ = false;
    reader_.reset();
}

void MultiScreenManager::dropLink(const std::string& why) {
    ns::log::warning("multi-screen: the link to " + peer_ + " is dropped: " + why);
    forgetReplies();
    ++link_;
    socket_->disconnect(); // reports the loss through onSocketDidDisconnect
}

void MultiScreenManager::onSocketDidConnectToHostPort(net::AsyncSocket& /*socket*/, const std::string& /*host*/,
                                                      std::uint16_t /*port*/) {
    socketWrite(sendMsg_);
}

void MultiScreenManager::onSocketDidWriteDataWithTag(net::AsyncSocket& /*socket*/, long /*tag*/) {
    if (awaitedReplies_ > 0 && !reading_) {
        startRead();
    }
}

void MultiScreenManager::onSocketDidReadDataWithTag(net::AsyncSocket& /*socket*/, const std::string& data,
                                                    long /*tag*/) {
    // The delegate may release the last outside reference during the loop, so the manager holds
    // itself until the method returns.
    const auto keep = weak_from_this().lock();
    reading_ = false;
    reader_.append(data);
    const std::uint64_t link = link_;
    while (awaitedReplies_ > 0) {
        std::string body;
        const auto status = reader_.next(body);
        if (status == multiscreen::FrameReader::Status::NeedMore) {
            break;
        }
        if (status == multiscreen::FrameReader::Status::TooLarge) {
            dropLink("a reply announces " + std::to_string(reader_.announcedLength()) + " bytes (at most " +
                     std::to_string(multiscreen::FrameReader::kMaxFrame) + ")");
            return;
        }
        // Lowered before the delegate is called, so a socketWrite made from there sees the true
        // count and arms a new deadline when it was 0.
        if (--awaitedReplies_ > 0) {
            armReplyDeadline();
        } else {
            ns::RunLoop::main().cancelPerform(replyDeadlineKey(this));
        }
        dataDictionary_ = multiscreen::replyFromBody(body);
        if (!dataDictionary_) {
            ns::log::info("multi-screen: a reply from " + peer_ + " is blank or no JSON object");
        }
        if (auto d = delegate()) {
            d->recieveSocketData(dataDictionary_);
        }
        if (link != link_) {
            return; // the delegate closed or reopened the link
        }
    }
    if (awaitedReplies_ > 0 && !reading_ && isSocketConnect()) {
        startRead();
    }
}

void MultiScreenManager::onSocketWillDisconnectWithError(net::AsyncSocket& /*socket*/, const net::Error& error) {
    ns::log::warning("multi-screen: the link to " + peer_ + " ends: " + error.message);
}

void MultiScreenManager::onSocketDidDisconnect(net::AsyncSocket& /*socket*/) {
    forgetReplies();
    ++link_;
    if (auto d = delegate()) {
        d->receiveSocketDataFailed();
    }
}
