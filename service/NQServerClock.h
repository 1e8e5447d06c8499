#pragma once
// The estimated server clock: the last server time received and the device time at which it arrived, so a signed
// request can stamp "now" as the server sees it. The app delegate forwards its server-time operations here; the
// play and download processes read it without reaching up to the app shell.
//
// Asking the server for its time is the launch checks' job (a higher floor): the app installs that request with
// setServerTimeRequester at launch. Without one, a caller that needs the time gets the empty text at once.
//
// Thread: main thread (the shared slot itself may be read from any thread).
#include <functional>
#include <memory>
#include <string>

class NQServerClock {
public:
    // Asks the server for its time, feeds updateTmServer, then calls `ended` (also after a failure).
    using ServerTimeRequester = std::function<void(std::function<void()> ended)>;

    static std::shared_ptr<NQServerClock> shared();
    static std::shared_ptr<NQServerClock> exchangeShared(std::shared_ptr<NQServerClock> replacement);

    // Seconds since 1970. 0 or less, more than 2^53 or not a number clears the clock.
    void updateTmServer(double serverTime);
    double tmServer() const { return tmServer_; }
    double tmClient() const { return tmClient_; }

    // tmServer + (now - tmClient), truncated toward zero, as decimal text; "" when no server time is held.
    std::string getRoughSeverTimeStamp() const;
    // The estimate at once when a server time is held, else after asking the server first.
    void getRoughSeverTimeStamp(std::function<void(const std::string&)> block);

    void setServerTimeRequester(ServerTimeRequester requester) { requester_ = std::move(requester); }

private:
    bool holdsTime() const { return tmServer_ > 0 && tmClient_ > 0; }

    double tmServer_ = 0;
    double tmClient_ = 0;
    ServerTimeRequester requester_;
};
