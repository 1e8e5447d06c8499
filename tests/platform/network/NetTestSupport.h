#pragma once

// Shared set-up of the network tests: a manual clock on the main loop and the demo service on loopback.

#include "demo/src/DemoService.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

// Generous real-time cap for loopback I/O; tests wait on the run loop, never sleep.
inline constexpr double kIoCap = 20.0;

class ServiceTest : public ::testing::Test {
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

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qiro-net-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace nettest
