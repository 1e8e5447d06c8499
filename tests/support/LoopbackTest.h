#pragma once

// A test against the demo service on loopback, with the manual clock on the main loop. Waits run the main loop
// until a condition holds or a real-time cap passes; tests never sleep.

#include "demo/src/DemoService.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// Generous real-time cap for loopback I/O.
inline constexpr double kIoCap = 20.0;

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    void TearDown() override { service.stop(); }

    // Runs the main loop until pred holds (or the cap passes).
    bool waitFor(const std::function<bool()>& pred, double cap = kIoCap) {
        return ns::RunLoop::main().runUntil(pred, cap);
    }

    // Runs the main loop until the service has seen `count` requests of `path` (the main loop keeps running, so
    // work it must do before the request goes out gets done).
    bool waitForServiceRequests(const std::string& path, std::size_t count) {
        std::thread watcher([this, path, count] {
            service.waitForRequests(path, count, kIoCap);
            ns::RunLoop::main().post([] {});
        });
        bool seen = waitFor([&] { return service.requestCount(path) >= count; });
        watcher.join();
        return seen;
    }

    ns::ManualClockScope clock;
    demo::DemoService service;
};

} // namespace testsupport
