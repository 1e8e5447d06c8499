#pragma once

// The demo television side of the multi-screen service: a TCP peer on 127.0.0.1 that speaks the link's frames
// (4-byte big-endian length, then the text) and answers loadbalance (naming itself as the device server), init,
// query_device_list, push and heart, and the service's HTTP interface for the download push (the stream query
// and the push itself, on the demo service's root path). It logs what it is asked to play or to download.
//
// The televisions of each user come from the fixture "multiscreen_devices.json": {"default": [devices],
// "users": {"<user name>": [devices]}}; a device is {"type", "id", "name", "hardDrives", "brandCode",
// "seriesCode"}. A frame above 1 MiB, a message that is not the client's quoted object, or a connection silent
// for 30 s ends that connection.
//
// Threads: every member from any thread; connections are served on threads of their own.

#include "demo/src/DemoService.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// {'k':'v',...} as the client writes it (values quoted, \' and \\ escaped); none for anything else.
std::optional<std::map<std::string, std::string>> parseQuotedObject(std::string_view text);

class TvPeer {
public:
    using Log = std::function<void(const std::string& line)>;

    // `fixturesDirectory` holds multiscreen_devices.json; `log` receives one line per play or download.
    TvPeer(std::string fixturesDirectory, Log log);
    ~TvPeer(); // stops
    TvPeer(const TvPeer&) = delete;
    TvPeer& operator=(const TvPeer&) = delete;

    // Listens on address:port (a loopback address; port 0: a free one); false when the port cannot be bound or it
    // already runs.
    bool start(int port = 0, const std::string& address = "127.0.0.1");
    void stop();
    int port() const; // 0 when not running

    // The lines logged so far ("play ..." and "download ..."), oldest first.
    std::vector<std::string> log() const;

    // The stream query and the download push on `service`'s root path ("/?act=...").
    void installRoutes(DemoService& service);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace demo
