// The player library's preload ends with its owner: a load not yet begun is skipped, one under way is waited for,
// so no load runs on while the process exits.

#include "platform/media/DeferredLibraries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace {

TEST(PlayerLibraryPreload, EndingBeforeTheDelaySkipsTheLoad) {
    std::atomic<bool> loaded{false};
    {
        media::PlayerLibraryPreload preload(std::chrono::hours(1), [&] { loaded = true; });
    }
    EXPECT_FALSE(loaded);
}

TEST(PlayerLibraryPreload, EndingDuringTheLoadWaitsForIt) {
    std::promise<void> started;
    std::promise<void> release;
    std::atomic<bool> finished{false};
    std::optional<std::thread> releaser;
    {
        media::PlayerLibraryPreload preload(std::chrono::milliseconds(0), [&] {
            started.set_value();
            release.get_future().wait();
            finished = true;
        });
        started.get_future().wait();
        // Let go of the load only once the end has begun waiting (or soon after): it must not return before.
        releaser.emplace([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        });
    }
    EXPECT_TRUE(finished);
    releaser->join();
}

} // namespace
