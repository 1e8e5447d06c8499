#pragma once

#include "platform/network/Transport.h"

#include <memory>
#include <string_view>

namespace net {

// The real transport: libcurl's multi interface driven by one network thread ("net.transport").
// http and https only (redirects too, and an https request's only to https), certificates always verified,
// compressed bodies decoded, cookies in the shared HTTPCookieStorage jar. Time-outs: the request's interval without
// progress, measured on the main run loop's clock (ns::clock()) and, as a backstop, in real time.
//
// Threads: start/cancel from any thread; handlers run on the network thread (see Transport).
class CurlTransport final : public Transport {
public:
    // Connections open at once to one host; further requests to it wait in order for one to be free.
    static constexpr long kMaxConnectionsPerHost = 6;
    // Background requests (pictures) running at once to one host: the rest wait in order, in the transport, so
    // a request the user waits for always finds a connection of its host free or soon free.
    static constexpr int kMaxBackgroundPerHost = 4;

    CurlTransport();
    ~CurlTransport() override; // cancels what runs (no handler is called) and joins the thread

    TaskId start(const URLRequest& request, Handlers handlers) override;
    void cancel(TaskId task) override;
    // Joins the network thread before `main` returns: OpenSSL's exit cleanup must not run under a handshake.
    void stop() override;

    // Number of tasks started and not yet finished, failed or cancelled (tests, benches).
    size_t activeTaskCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The schemes a redirect of a request for `url` may lead to (curl's list): an http request's http or https, any
// other's https only, so a redirect never takes an https request to plain http.
const char* redirectSchemes(std::string_view url);

} // namespace net
