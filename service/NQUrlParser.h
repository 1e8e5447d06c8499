#pragma once

// The dispatch resolver: one plain GET of a dispatch (or live) URL per start; the JSON answer's "location" (or
// "nodelist"[*]."location") is the play URL, when it is an http or https address. HTTP 424 means the signature expired.
// Success = status 200, no error and a body. Each start sends one request and brings exactly one answer to the
// delegate, on the main thread; the pending request keeps the resolver alive until it answered. The request times out
// after 60 s of no progress on the run loop's clock, which answers as a failure.
//
// Holds its delegate weakly. Threads: main thread; the answer is parsed on the request's own queue.

#include "service/NQUrlParserDelegate.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NQUrlParser : public std::enable_shared_from_this<NQUrlParser> {
public:
    static constexpr double kTimeoutSeconds = 60;

    // YES when the request was sent (one answer follows). NO, and no answer, for a blank URL, an unusable
    // network (connectedToNetwork) or a text no request can be made from.
    bool parserUrl(const std::string& url);
    bool parserLiveUrl(const std::string& url);
    // Does nothing: a started resolution always runs to its end.
    void cancelParse() {}

    // The play address of a successful on-demand answer: its "location" when that is a web address, else "".
    static std::string locationOfAnswer(const std::string& data);
    // The node addresses of a successful live answer, in order; "" for a node without a web address.
    static std::vector<std::string> locationsOfLiveAnswer(const std::string& data);
    // An absolute http or https address with a host: the only kind a stream is fetched or played from, so an
    // answer cannot point the player at a local file or a script.
    static bool isWebAddress(const std::string& url);

    // Main thread: a delegate taken here may be its last owner, whose release must not run on another thread.
    std::shared_ptr<NQUrlParserDelegate> delegate() const {
        std::lock_guard lock(delegateMutex_);
        return delegate_.lock();
    }
    // Asked on the request's queue as well, while a new start may set the delegate: tests for it without owning it.
    bool hasDelegate() const {
        std::lock_guard lock(delegateMutex_);
        return !delegate_.expired();
    }
    void setDelegate(std::weak_ptr<NQUrlParserDelegate> delegate) {
        std::lock_guard lock(delegateMutex_);
        delegate_ = std::move(delegate);
    }

private:
    bool start(const std::string& url, bool live);

    mutable std::mutex delegateMutex_;
    std::weak_ptr<NQUrlParserDelegate> delegate_; // guarded by delegateMutex_
};
