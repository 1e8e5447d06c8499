/*
 * Records ad-tracking URLs in process-wide state and requests them over the network. A tracking
 * call appends its URL to a list under the one mutex, then unlocks and sends, so the lists show
 * what was asked for, not what arrived. The other calls read or change the same state under that
 * mutex, which isn't recursive: none may call another while holding it.
 */
#include "platform/sdk/AdMonitoring.h"

#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"

#include <mutex>

namespace sdk {

namespace {

std::mutex mutex;
std::string& miaozhenDomain() { // mutex
    static std::string domain = "miaozhen.com";
    return domain;
}
std::vector<std::string>& miaozhenTracked() { // mutex
    static std::vector<std::string> urls;
    return urls;
}
MMATracker::State& mmaState() { // mutex
    static MMATracker::State state;
    return state;
}

// A URL that doesn't parse or isn't HTTP is dropped silently, though the callers have already
// recorded it.
void send(const std::string& url) {
    const auto parsed = ns::URL::parse(url);
    if (parsed && parsed->isHTTP()) {
        net::URLConnection::sendAsynchronous(net::URLRequest(url, net::URLRequest::ReloadIgnoringLocalCacheData, 10),
                                             nullptr, {});
    }
}

} // namespace

bool MiaozhenTracker::isOwnURL(const std::string& url) {
    const auto parsed = ns::URL::parse(url);
    if (!parsed) {
        return false;
    }
    std::lock_guard lock(mutex);
    const std::string& domain = miaozhenDomain();
    const std::string& host = parsed->host();
    // The added dot keeps matches on label borders: ad.miaozhen.com passes, notmiaozhen.com
    // doesn't. An empty domain matches nothing.
    return !domain.empty() && (host == domain || (host.size() > domain.size() && host.ends_with("." + domain)));
}

void MiaozhenTracker::track(const std::string& url) {
    {
        std::lock_guard lock(mutex);
        miaozhenTracked().push_back(url);
    }
    send(url);
}

void MiaozhenTracker::setOwnDomain(const std::string& domain) {
    std::lock_guard lock(mutex);
    miaozhenDomain() = domain;
}

std::vector<std::string> MiaozhenTracker::tracked() {
    std::lock_guard lock(mutex);
    // The copy is made before the lock is released, so later tracking can't alter the caller's
    // list.
    return miaozhenTracked();
}

void MiaozhenTracker::reset() {
    std::lock_guard lock(mutex);
    miaozhenTracked().clear();
    miaozhenDomain() = "miaozhen.com";
}

void MMATracker::clearAll() {
    std::lock_guard lock(mutex);
    // The count outlives the wipe: from 2, the fresh state gets 3.
    const int clears = mmaState().clears + 1;
    mmaState() = {};
    mmaState().clears = clears;
}

void MMATracker::configure(const std::string& configURL) {
    std::lock_guard lock(mutex);
    mmaState().configURL = configURL;
}

void MMATracker::onView(const std::string& url) {
    {
        std::lock_guard lock(mutex);
        mmaState().views.push_back(url);
    }
    send(url);
}

void MMATracker::onClick(const std::string& url) {
    {
        std::lock_guard lock(mutex);
        mmaState().clicks.push_back(url);
    }
    send(url);
}

MMATracker::State MMATracker::state() {
    std::lock_guard lock(mutex);
    return mmaState();
}

void MMATracker::reset() {
    std::lock_guard lock(mutex);
    // Unlike clearAll, this doesn't carry the clears count over.
    mmaState() = {};
}

} // namespace sdk
