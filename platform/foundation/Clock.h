#pragma once

// Time as the run loop sees it. The app runs on the system clock; tests install ns::ManualClock on the main
// loop so timers, delayed calls and time-outs can be driven without waiting.
// Thread: now() and monotonic() may be called from any thread.

namespace ns {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall time: seconds since 1970-01-01 UTC (what a date is made from).
    virtual double now() const = 0;
    // Seconds from an arbitrary origin that never goes back; timers and time-outs measure on it.
    virtual double monotonic() const = 0;
};

// std::chrono's system and steady clocks.
class SystemClock final : public Clock {
public:
    double now() const override;
    double monotonic() const override;
};

// The main run loop's clock (system or manual). The reference stays valid for the whole process: it forwards to
// whichever clock is installed at the time of each call.
Clock& clock();

} // namespace ns
