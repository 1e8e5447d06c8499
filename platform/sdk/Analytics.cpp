/*
 * Keeps the session settings and logged events in one process-wide record, which state() hands out
 * as a copy and reset() replaces with a fresh one. Each read or write of the record happens under
 * the same mutex, so a caller gets a consistent snapshot. Settings are accepted before or after
 * the start, but events are kept only while an application key is stored.
 */
#include "platform/sdk/Analytics.h"

#include "platform/foundation/Log.h"

#include <mutex>

namespace sdk {

namespace {

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

Analytics::State& current() {
    static Analytics::State state;
    return state;
}

} // namespace

void Analytics::setSessionContinueSeconds(double seconds) {
    std::lock_guard lock(mutex());
    current().sessionContinueSeconds = seconds;
}

void Analytics::setAppVersion(const std::string& version) {
    std::lock_guard lock(mutex());
    current().appVersion = version;
}

void Analytics::setSecureTransport(bool on) {
    std::lock_guard lock(mutex());
    current().secureTransport = on;
}

// A refused start leaves an earlier key in place, so events go on being kept after a good start
// followed by an empty one.
bool Analytics::startSession(const std::string& applicationKey) {
    if (applicationKey.empty()) {
        ns::log::info("analytics: no application key, the session is not started");
        return false;
    }
    std::lock_guard lock(mutex());
    current().applicationKey = applicationKey;
    return true;
}

void Analytics::setSessionReportsOnClose(bool on) {
    std::lock_guard lock(mutex());
    current().reportOnClose = on;
}

void Analytics::setUserId(const std::string& userId) {
    std::lock_guard lock(mutex());
    current().userId = userId;
}

void Analytics::logEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    std::lock_guard lock(mutex());
    // Events logged before the start are dropped, not queued for it.
    if (current().applicationKey.empty()) {
        return;
    }
    current().events.push_back({name, parameters});
    ns::log::debug("analytics: event " + name);
}

Analytics::State Analytics::state() {
    std::lock_guard lock(mutex());
    return current();
}

void Analytics::reset() {
    std::lock_guard lock(mutex());
    current() = State();
}

} // namespace sdk
