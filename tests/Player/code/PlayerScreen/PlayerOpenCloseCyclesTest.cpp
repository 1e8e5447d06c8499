// Opening and closing the player again and again leaves nothing behind: no observer, no view on the window, no
// container, controller or facade. Three cycles in the suite; QIRO_PLAYER_CYCLES=N runs N and prints the
// resident memory after the first and after the last close (run it with ASAN_OPTIONS=detect_leaks=1 for the
// leak check).

#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Utility/SettingManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/media/MovieView.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using playertest::PlayerScreenTest;

// Returns the process's resident size by scanning /proc/self/status for its VmRSS line: "VmRSS:
// 51200 kB" gives 51200, because strtol starts after the six characters of the label and skips the
// blanks. A status file that can't be opened or lacks the line gives -1.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

class OpenCloseTest : public PlayerScreenTest {};

TEST_F(OpenCloseTest, OpeningAndClosingLeavesNothingBehind) {
    const char* asked = std::getenv("QIRO_PLAYER_CYCLES");
    // Two cycles are the least that test anything beyond the first, since the first close only
    // records the observer baseline. A value such as "abc" is read as 0 and raised to 2.
    const int cycles = asked ? std::max(2, std::atoi(asked)) : 3;
    SettingManager::setFirstPlay(false);
    const std::string clip = service.url("/media/clip_320x180.mp4");

    std::size_t observers = 0;
    long afterFirst = 0;
    for (int i = 0; i < cycles; ++i) {
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            9, false, "", "", "", clip, "", 7);
        // Held weakly, as is the facade below, so that the test's own references can't keep alive
        // the objects it expects to be gone.
        std::weak_ptr<NQMoviePlayerViewController> player =
            NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()->popMoivePlayer();
        // The player is closed only after a frame has been shown, so the close has a running movie
        // to take down. The strong pointers inside the predicate end with each call.
        ASSERT_TRUE(waitFor([&] {
            auto p = player.lock();
            auto facade = p ? p->moviePlayer() : nullptr;
            auto view = facade ? std::dynamic_pointer_cast<media::MovieView>(facade->viewVideo()) : nullptr;
            return view && view->frameCount() > 0;
        })) << "cycle "
            << i;
        std::weak_ptr<NQMoviePlayerManager> facade = player.lock()->moviePlayer();
        // Even cycles close without animation and odd ones with it, so cycle 0 passes false and
        // cycle 1 passes true.
        NQPopMoviePlayerView::dismiss(i % 2 == 1);
        clock.advance(0.3); // the animated close
        ns::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(media::MoviePlayerController::waitForShutdowns(playertest::kIoCap));

        EXPECT_FALSE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted());
        EXPECT_TRUE(player.expired()) << "cycle " << i;
        EXPECT_TRUE(facade.expired()) << "cycle " << i;
        EXPECT_EQ(window->subviews().size(), 1u) << "cycle " << i;
        if (i == 0) {
            // The baseline is taken after the first close, not before the first opening: observers
            // that a first use registers for good are allowed, but later cycles may not change the
            // number.
            observers = center->observerCount();
            afterFirst = residentKiB();
        } else {
            EXPECT_EQ(center->observerCount(), observers) << "cycle " << i;
        }
        if (asked && (i + 1) % 10 == 0) {
            std::printf("after close %d: %ld KiB\n", i + 1, residentKiB());
        }
    }
    if (asked) {
        const long afterLast = residentKiB();
        std::printf("resident memory after the first close: %ld KiB, after close %d: %ld KiB (%+ld KiB)\n", afterFirst,
                    cycles, afterLast, afterLast - afterFirst);
    }
}

} // namespace
