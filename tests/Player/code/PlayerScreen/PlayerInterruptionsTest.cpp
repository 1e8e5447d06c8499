// Interruptions of a playing film against real media: the first interrupt bit pauses and keeps the position,
// the last one cleared plays on where playback was; the sound goes on in the background and the return neither
// restarts nor rewinds it; the audio route's changes are handled on the main thread.

#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Utility/SettingManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/Device.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using playertest::PlayerScreenTest;
using Controller = NQMoviePlayerViewController;

class PlayerInterruptionsTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false);
        app->launch(); // active
    }
    // The clip handed over as the process hands over a final address, playing slowly (its 3 s last 12).
    std::shared_ptr<Controller> playingPlayer(int pinAd = 0) {
        media::MoviePlayerController::setPlayerOptions(
            {{"vo", "null"}, {"ao", "null"}, {"aid", "no"}, {"speed", "0.25"}});
        NQPopMoviePlayerView::sharedPopMoviePlayer();
        NQPopMoviePlayerView::show();
        auto player = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()->popMoivePlayer();
        const auto clip = ns::URL::parse(service.url("/media/clip_640x360.mp4"));
        const auto url = pinAd > 0 ? ns::URL::parse(service.url("/media/clip_640x360.mp4?ads=1")) : clip;
        EXPECT_TRUE(
            player
                ->NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
                    *url, clip, 1, pinAd, pinAd, 0, -1, 0, false));
        EXPECT_TRUE(waitFor([&] {
            auto facade = player->moviePlayer();
            return facade && facade->playbackState() == 1 && std::isfinite(facade->currentPlaybackTime());
        }));
        return player;
    }
    bool playsOnFrom(const std::shared_ptr<NQMoviePlayerManager>& facade, double from) {
        const bool ok =
            waitFor([&] { return facade->playbackState() == 1 && facade->currentPlaybackTime() > from + 0.05; });
        if (!ok) {
            ADD_FAILURE() << "state " << facade->playbackState() << " at " << facade->currentPlaybackTime() << " from "
                          << from;
        }
        return ok;
    }
    void post(const char* name) { ns::NotificationCenter::shared()->post(name, nullptr, {}); }

    ns::ScopedOverride<media::AudioSession> audio{std::make_shared<media::AudioSession>()};
};

// Each way in pauses the facade and keeps the whole second it was at; each way out plays the same facade on
// from there: the detail pop-up over the player, the network lost during a stall.
TEST_F(PlayerInterruptionsTest, AnInterruptionAndItsReturnResumeWherePlaybackWas) {
    const struct {
        const char* name;
        std::function<void(Controller&)> in, out;
        Controller::PlayerFlagBit why;
    } cases[] = {
        {"detail pop-up", [this](Controller&) { post("NQMovieDetailShowNotification"); },
         [this](Controller&) { post("NQMovieDetailCloseNotification"); }, Controller::kIsPauseByPopView},
        {"network lost", [](Controller& c) { c.playInterrupt(16); }, [](Controller& c) { c.playResume(16); },
         Controller::kIsPauseByNetworkErr},
    };
    auto player = playingPlayer();
    auto facade = player->moviePlayer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(playsOnFrom(facade, facade->currentPlaybackTime()));
        c.in(*player);
        EXPECT_NE(player->playInterruptFlag(), 0u);
        EXPECT_EQ(facade->playbackState(), 2);
        EXPECT_TRUE(player->hasPlayerFlag(c.why));
        const double at = facade->currentPlaybackTime();
        EXPECT_EQ(player->offsetBeforeInterrupt(), static_cast<int>(at));
        c.out(*player);
        EXPECT_EQ(player->playInterruptFlag(), 0u);
        EXPECT_FALSE(player->hasPlayerFlag(c.why));
        EXPECT_EQ(player->moviePlayer(), facade);
        EXPECT_TRUE(playsOnFrom(facade, at));
        EXPECT_LT(facade->currentPlaybackTime(), at + 1.0); // on from there, not from elsewhere
    }

    // Bits set while interrupted only accumulate; the last one cleared resumes.
    player->playInterrupt(4);
    player->playInterrupt(256);
    player->playResume(4);
    EXPECT_EQ(facade->playbackState(), 2);
    player->playResume(256);
    EXPECT_TRUE(playsOnFrom(facade, facade->currentPlaybackTime()));
}

// To the background and back: the sound plays on in the background (the session set for playback), and the
// return keeps the same facade playing on from where the background left it - no new resolution, no jump back
// to where the app left. After a user pause nothing resumes.
TEST_F(PlayerInterruptionsTest, BackgroundThenForegroundNeitherRestartsNorRewinds) {
    auto player = playingPlayer();
    auto facade = player->moviePlayer();
    ASSERT_TRUE(playsOnFrom(facade, facade->currentPlaybackTime()));
    const int finishedBefore = posted(kMoviePlayerDidFinishNotification);

    app->enterBackground();
    EXPECT_EQ(player->playInterruptFlag(), 1u);
    const int left = player->offsetBeforeInterrupt();
    EXPECT_GE(left, 0);
    // The pause of the interruption turns into playback of the sound.
    ASSERT_TRUE(playsOnFrom(facade, facade->currentPlaybackTime()));
    EXPECT_EQ(audio->category(), media::AudioSessionCategoryPlayback);
    EXPECT_TRUE(audio->isActive());
    EXPECT_TRUE(app->isReceivingRemoteControlEvents());
    ASSERT_TRUE(waitFor([&] { return facade->currentPlaybackTime() > left + 1.1; }));
    const double heard = facade->currentPlaybackTime();

    app->enterForeground();
    app->becomeActive();
    EXPECT_EQ(player->playInterruptFlag(), 0u);
    EXPECT_EQ(player->moviePlayer(), facade);
    EXPECT_EQ(posted(kMoviePlayerDidFinishNotification), finishedBefore); // never released
    EXPECT_EQ(facade->playbackState(), 1);
    EXPECT_GE(facade->currentPlaybackTime(), heard);

    // A user pause, then away and back: it stays paused.
    player->NQPlayControlPause();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(player->moviePlayer(), facade);
    EXPECT_EQ(facade->playbackState(), 2);
    EXPECT_TRUE(player->hasPlayerFlag(Controller::kIsPauseByUser));
}

// Merged ads are not paused in the background but dropped; the return builds the player again on the merged
// address at the ad time it left (a negative film time).
TEST_F(PlayerInterruptionsTest, BackgroundDuringMergedAdsDropsAndRebuildsThePlayer) {
    auto player = playingPlayer(2);
    auto withAds = player->moviePlayer();
    ASSERT_TRUE(withAds->isAdPlaying());
    const double at = withAds->currentPlaybackTime();
    app->enterBackground();
    EXPECT_FALSE(player->moviePlayer());
    EXPECT_EQ(player->offsetBeforeInterrupt(), static_cast<int>(at));
    EXPECT_LT(player->offsetBeforeInterrupt(), 0);
    app->enterForeground();
    app->becomeActive();
    auto rebuilt = player->moviePlayer();
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, withAds);
    EXPECT_EQ(rebuilt->adduration(), 2);
    EXPECT_EQ(player->startPosition(), static_cast<int>(at));
    EXPECT_TRUE(player->adFrontPlayFlag().pin);
}

// The session tells route changes on its own audio thread; the controller sees them only once the main loop
// runs. Headphones in: no speaker override. Pulled out: on the speaker, and a film the system paused plays on
// unless the user paused it. A category change is ignored; the face near the screen turns the override off.
TEST_F(PlayerInterruptionsTest, RouteChangesArriveOnTheMainThread) {
    auto player = playingPlayer();
    auto facade = player->moviePlayer();
    ASSERT_FALSE(audio->routeOverrides().empty()); // set up as the view was shown
    EXPECT_EQ(audio->routeOverrides().back(), media::AudioRouteOverride::Speaker);
    EXPECT_FALSE(player->bIsHeadPhonePlugin());

    std::thread([&] {
        audio->raiseRouteChange(media::kAudioSessionRouteChangeReasonNewDeviceAvailable, "Headphones");
    }).join();
    ASSERT_TRUE(audio->waitUntilDelivered());
    const std::size_t overrides = audio->routeOverrides().size();
    EXPECT_FALSE(player->bIsHeadPhonePlugin()); // delivered, but not yet on the main thread
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(player->bIsHeadPhonePlugin());
    ASSERT_EQ(audio->routeOverrides().size(), overrides + 1);
    EXPECT_EQ(audio->routeOverrides().back(), media::AudioRouteOverride::None);

    facade->pause(); // the system pauses playback as the headphones go
    audio->raiseRouteChange(media::kAudioSessionRouteChangeReasonOldDeviceUnavailable, "Speaker");
    ASSERT_TRUE(audio->waitUntilDelivered());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(player->bIsHeadPhonePlugin());
    EXPECT_EQ(audio->routeOverrides().back(), media::AudioRouteOverride::Speaker);
    EXPECT_TRUE(playsOnFrom(facade, facade->currentPlaybackTime()));

    const std::size_t before = audio->routeOverrides().size();
    audio->raiseRouteChange(media::kAudioSessionRouteChangeReasonCategoryChange, "Headphones");
    ASSERT_TRUE(audio->waitUntilDelivered());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(audio->routeOverrides().size(), before);
    EXPECT_FALSE(player->bIsHeadPhonePlugin());

    player->NQPlayControlPause();
    audio->raiseRouteChange(media::kAudioSessionRouteChangeReasonOldDeviceUnavailable, "Speaker");
    ASSERT_TRUE(audio->waitUntilDelivered());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(facade->playbackState(), 2);

    auto device = ui::Device::shared();
    device->setProximityMonitoringEnabled(true);
    device->setProximityState(true);
    EXPECT_EQ(audio->routeOverrides().back(), media::AudioRouteOverride::None);
    device->setProximityState(false);
    EXPECT_EQ(audio->routeOverrides().back(), media::AudioRouteOverride::Speaker);
    device->setProximityMonitoringEnabled(false);

    // The view gone, route changes reach nothing.
    player->viewWillDisappear(false);
    const std::size_t gone = audio->routeOverrides().size();
    audio->raiseRouteChange(media::kAudioSessionRouteChangeReasonNewDeviceAvailable, "Headphones");
    ASSERT_TRUE(audio->waitUntilDelivered());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(audio->routeOverrides().size(), gone);
}

} // namespace
