#pragma once

#include "platform/network/Error.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/Transport.h"
#include "platform/network/URLRequest.h"

#include <functional>
#include <memory>
#include <optional>

namespace ns {
class Timer;
}

namespace net {

// Asks an address for its first byte, to hear where it leads and how its server answers. The request ends once the
// head came (a server that ignores Range would send the whole file; a few bytes at most are read), and at its
// deadline whatever still arrives (a server that sends its head a line at a time renews the transport's idle
// time-out without end).
// Main thread: start, cancel and the completion, which comes once; none comes after cancel or destruction.
class HeadProbe {
public:
    struct Answer {
        std::optional<HTTPURLResponse> response; // the head, when one came in time (any status)
        std::optional<Error> error;              // why no head came (ErrorTimedOut at the deadline)
    };
    using Completion = std::function<void(const Answer&)>;

    // `request` asks for the first byte (a Range header is set); `deadline` is in seconds of the loop clock.
    static std::unique_ptr<HeadProbe> start(URLRequest request, double deadline, Completion completion);
    ~HeadProbe();
    HeadProbe(const HeadProbe&) = delete;
    HeadProbe& operator=(const HeadProbe&) = delete;

    void cancel();

private:
    struct State;
    HeadProbe() = default;

    std::shared_ptr<State> state_;
    std::shared_ptr<ns::Timer> deadline_;
};

} // namespace net
