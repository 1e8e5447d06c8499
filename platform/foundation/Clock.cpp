#include "platform/foundation/Clock.h"

#include "platform/foundation/RunLoop.h"

#include <chrono>

namespace ns {

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::monotonic() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Forwards to the clock installed on the main loop at the time of each call, so a reference taken once stays
// right when tests swap clocks.
class MainLoopClock final : public Clock {
public:
    double now() const override { return RunLoop::main().currentClock()->now(); }
    double monotonic() const override { return RunLoop::main().currentClock()->monotonic(); }
};

} // namespace

Clock& clock() {
    static MainLoopClock* forwarder = new MainLoopClock(); // never destroyed: threads may read it during exit
    return *forwarder;
}

} // namespace ns
