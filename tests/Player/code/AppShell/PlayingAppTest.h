#pragma once
// The whole app under test with the demo's play routes and a player that makes no sound: launched by a push
// without a target (so the day's first recommendation stays away), and the player closed and shut down after.

#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "demo/src/PlayRoutes.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Window.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace appshelltest {

class PlayingAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        media::MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"aid", "no"}, {"vd-lavc-threads", "1"}});
        demo::PlayRoutes::install(harness.service,
                                  {(*harness.config)->salt("streamFile"), (*harness.config)->salt("liveStream"),
                                   (*harness.config)->salt("voucher")});
    }
    void TearDown() override {
        NQPopMoviePlayerView::dismiss(false);
        harness.clock.runUntilIdle();
        media::MoviePlayerController::setPlayerOptions({});
        EXPECT_TRUE(media::MoviePlayerController::waitForShutdowns(kIoCap));
    }
    void launchByPush() {
        delegate = harness.launch(ns::Value::dictionaryOf(
            {{QiroZazeClientAppDelegate::kRemoteNotificationLaunchKey, ns::Value::dictionaryOf({{"msgid", "1"}})}}));
    }
    // The demo film in the pop-up player, once its first frame is shown and the screen has taken in that it is
    // ready (null if it never was).
    std::shared_ptr<NQMoviePlayerViewController> playDemoFilm() {
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
        container->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, "100001", "200001",
                                                                                                  0, "春潮往事", 7);
        NQPopMoviePlayerView::show();
        auto player = container->popMoivePlayer();
        const bool shown = harness.waitFor([&] {
            auto view = player->moviePlayer()
                            ? std::dynamic_pointer_cast<media::MovieView>(player->moviePlayer()->viewVideo())
                            : nullptr;
            return view && view->frameCount() > 0 && player->timerProgress();
        });
        return shown ? player : nullptr;
    }
    bool shows(const std::string& text) const {
        return ui::TestDriver::dumpTree(*delegate->window()).find(text) != std::string::npos;
    }

    AppShellHarness harness;
    std::shared_ptr<QiroZazeClientAppDelegate> delegate;
};

} // namespace appshelltest
