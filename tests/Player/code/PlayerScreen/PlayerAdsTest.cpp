// Ads in the player against the demo service and real media: merged front ads count down inside the stream and
// the film starts at 0 of film time; a separate front ad plays in its own view before the film; pause ads come
// with a user pause and go with play. Taps on the picture open the ad.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "Player/code/PlayerControls/NQPlayControlFSAdBottomView.h"
#include "Player/code/PlayerControls/NQPlayControlFSAdTopView.h"
#include "Player/code/PlayerControls/NQPlayerToolBar.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdViewMovieFront.h"
#include "advertising/NQAdvertiseManager.h"
#include "advertising/VHMAdDataParser.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Strings.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/URLOpener.h"
#include "service/ImageCacheManager.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"
#include "tests/advertising/AdServerOnLoopback.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/LoopbackTest.h"
#include "tests/support/TempFolder.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQBrowserOpener.h"
#include "ui/NQButtonEx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using playertest::PlayerScreenTest;
using Controller = NQMoviePlayerViewController;

// The ad server of these tests: the front chain the platform answers, and one pause picture (ad 21).
struct AdSupply {
    adtest::AdServerOnLoopback server;
    void install(demo::DemoService& service) {
        server.install(service);
        server.setAds(adtest::AdServerOnLoopback::kPause,
                      {{service.url("/posters/pause.png?w=300&h=250"), 5, false, "", "21"}});
    }
    void front(std::vector<adtest::Ad> ads) { server.setAds(adtest::AdServerOnLoopback::kFront, std::move(ads)); }
    ~AdSupply() {
        for (int type : {1, 2}) {
            NQAdvertiseManager::sharedManager()->removeAdWithType(type);
        }
    }
};

// A front record of the ads as an answer of the platform fills it.
std::shared_ptr<NQMovieAdvertiseData> frontRecordOf(const std::vector<adtest::Ad>& ads) {
    const adtest::AdServerOnLoopback server;
    VHMAdReqParams params{VHMAdSlotPreRoll, NQMovieAdvertiseData::getBasicClientInfo()};
    auto record = std::make_shared<NQMovieAdvertiseData>();
    record->setAdvertiseType(1);
    record->handleAnswer(VHMAdDataParser().parseAdData(server.answerOf(ads), params, "1").items);
    return record;
}

class PlayerAdsTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false);
        SettingManager::saveStringValueToUserDefaultsForKey(ns::Value("1"), SettingManager::kAdvertiseConfigedKey);
        supply.install(service);
        ImageCacheManager::initCacheDirectory(); // the ad pictures' cache, as the launch makes it
    }
    void TearDown() override {
        PlayerScreenTest::TearDown();
        media::MoviePlayerController::setPlayerOptions({});
    }
    void merge(bool on) {
        SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(on ? "1" : "0"),
                                                            SettingManager::kAdvertisePinConfigedKey);
    }
    // The free 20-minute video of the members' album, opened as a poster opens it; slow playback leaves time
    // between the checks.
    std::shared_ptr<Controller> play(const char* speed) {
        media::MoviePlayerController::setPlayerOptions(
            {{"vo", "null"}, {"ao", "null"}, {"aid", "no"}, {"speed", speed}});
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
        container->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, "100011", "210011",
                                                                                                  0, "", 7);
        NQPopMoviePlayerView::show();
        return container->popMoivePlayer();
    }
    bool waitForTime(const std::shared_ptr<Controller>& player, double from, double to) {
        return waitFor([&] {
            auto facade = player->moviePlayer();
            const double t = facade ? facade->currentPlaybackTime() : NAN;
            return t >= from && t < to;
        });
    }
    // One progress tick of the loop's clock.
    void tick() {
        clock.advance(1.0);
        ns::RunLoop::main().runUntilIdle();
    }
    template <class V> static bool slotted(const std::shared_ptr<V>& view) { return view && view->superview(); }
    void tap(const std::shared_ptr<Controller>& player) {
        player->NQPlayControlViewDidTriggerGesture(player->viewPlayControl().get(), 0);
    }

    AdSupply supply;
    ns::ScopedOverride<media::AudioSession> audio{std::make_shared<media::AudioSession>()};
    std::shared_ptr<ui::RecordingURLOpener> opener = std::make_shared<ui::RecordingURLOpener>();
    ns::ScopedOverride<ui::URLOpener> openerScope{opener};
};

// Two merged ads, the second a brand ad: the stream starts 2 s before film time 0 with the ad bar in place of
// the top bar and the countdown of the seconds before the brand ad; each ad is opened as it starts; once the
// facade leaves the ads (its whole second reads 0) the normal bars return and the film plays on into film time
// 0 without a seek.
TEST_F(PlayerAdsTest, MergedFrontAdsCountDownAndTheFilmStartsAtZero) {
    merge(true);
    supply.front({{service.url("/ads/one.mp4"), 1, false, "http://ads.test/a1", "11"},
                  {service.url("/ads/brand.mp4"), 1, true, "http://ads.test/a2", "12"}});
    auto player = play("0.4");
    ASSERT_TRUE(waitForTime(player, -2.0, -1.3));
    EXPECT_TRUE(player->adFrontPlayFlag().pin);
    EXPECT_EQ(player->startPosition(), -2);
    EXPECT_EQ(player->playStatisticsInfo().isFrontAdExisted, 1);
    auto bar = player->viewAdTopPlayControl();
    ASSERT_TRUE(bar);
    EXPECT_EQ(player->viewPlayControl()->viewTop(), bar);
    EXPECT_FALSE(slotted(player->viewBottomPlayControl()));
    EXPECT_FALSE(slotted(player->viewCenterPlayControl()));
    EXPECT_FALSE(player->NQPlayControlControlHideSupported()); // the ad bar stays up
    ASSERT_TRUE(bar->counterButton());
    EXPECT_FALSE(bar->counterButton()->isHidden());
    EXPECT_EQ(bar->counterButton()->currentTitle(), "1"); // the ads before the brand ad
    EXPECT_FALSE(bar->muteButton()->isHidden());          // a video ad that is no brand ad
    EXPECT_TRUE(bar->backButton()->isHidden() == (player->playerStyle() != 1));
    auto front = player->viewAdFront();
    ASSERT_TRUE(front && front->adData());
    EXPECT_TRUE(waitFor([&] { return supply.server.hitsOf("impression:11") == 1; }));
    EXPECT_EQ(front->adData()->clientInfo()->playerStatusDelegate().get(),
              static_cast<VHMPlayerStatusDelegate*>(player.get()));
    EXPECT_NEAR(player->adCurrentTime(), 2.0 + player->videoCurrentTime(), 1e-9);

    tick(); // inside the first ad
    EXPECT_TRUE(player->adFrontPlayFlag().pin);
    EXPECT_EQ(player->adFrontPlayFlag().pinAdStaus, 3);
    EXPECT_FALSE(bar->counterButton()->isHidden());
    tap(player);
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_TRUE(ns::hasPrefix(opener->opened[0], "http://ads.test/a1")) << opener->opened[0];

    auto facade = player->moviePlayer();
    ASSERT_TRUE(waitForTime(player, -0.95, -0.3));
    tick();                               // the first ad ended: the brand ad is opened, and the ads are over
    EXPECT_TRUE(front->isAdFrontBrand()); // the brand ad is current
    EXPECT_TRUE(waitFor([&] { return supply.server.hitsOf("complete:11") == 1; }));
    EXPECT_TRUE(waitFor([&] { return supply.server.hitsOf("impression:12") == 1; }));
    EXPECT_FALSE(player->adFrontPlayFlag().pin);
    EXPECT_EQ(player->adFrontPlayFlag().pinAdStaus, 1);
    EXPECT_EQ(front->adStatus(), 1); // finished
    EXPECT_FALSE(bar->superview());
    EXPECT_TRUE(slotted(player->viewBottomPlayControl()));
    EXPECT_TRUE(player->NQPlayControlControlHideSupported());
    EXPECT_EQ(player->adCurrentTime(), 0);
    // Film time 0 follows in the same stream: nothing sought, nothing rebuilt.
    ASSERT_TRUE(waitForTime(player, 0.0, 0.5));
    EXPECT_EQ(player->moviePlayer(), facade);
    EXPECT_NEAR(facade->duration(), demo::PlayRoutes::kFilmSeconds - 2.0, 0.15); // the film alone
    tap(player);                                                                 // the film: no ad opens
    EXPECT_EQ(opener->opened.size(), 1u);
}

// Merged ads watched in half screen: the panel's play and full-screen buttons wait while the ads play and come
// back once they end.
TEST_F(PlayerAdsTest, MergedAdsEndingInHalfScreenGiveBackThePanelsButtons) {
    merge(true);
    supply.front({{service.url("/ads/one.mp4"), 1, false, "http://ads.test/a1"}});
    auto player = play("0.4");
    ASSERT_TRUE(waitForTime(player, -1.0, -0.5));
    ASSERT_TRUE(player->adFrontPlayFlag().pin);
    player->NQPlayControlSwitchPlayerStyle(0);
    clock.advance(0.5);
    auto panel = player->viewBehindPlayControl();
    ASSERT_TRUE(panel && panel->toolBarView());
    const auto& bar = *panel->toolBarView();
    EXPECT_FALSE(bar.playButton()->isEnabled());
    EXPECT_FALSE(bar.resolutionButton()->isEnabled());

    ASSERT_TRUE(waitForTime(player, 0.0, 0.6));
    tick();
    ASSERT_FALSE(player->adFrontPlayFlag().pin);
    EXPECT_TRUE(bar.playButton()->isEnabled());
    EXPECT_TRUE(bar.resolutionButton()->isEnabled());
}

// The ad bar as merged ads start: the countdown of the seconds before a brand ad (none for a brand ad alone),
// the mute button for video ads that are no brand ad, and not while floating.
TEST_F(PlayerAdsTest, TheAdBarAsMergedAdsStart) {
    const struct {
        const char* name;
        std::vector<adtest::Ad> chain;
        int material;
        bool counterHidden;
        const char* counter;
        bool muteHidden;
    } cases[] = {
        {"video ads before a brand ad",
         {{"http://ads.test/a.mp4", 1}, {"http://ads.test/b.mp4", 1, true}},
         1,
         false,
         "1",
         false},
        // A brand ad alone still counts itself (only a brand ad closing a longer chain is left out).
        {"a brand ad alone", {{"http://ads.test/b.mp4", 2, true}}, 1, true, "2", true},
        {"a picture", {{"http://ads.test/i.png", 2}}, 3, false, "2", true},
    };
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    NQPopMoviePlayerView::sharedPopMoviePlayer();
    NQPopMoviePlayerView::show();
    auto player = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()->popMoivePlayer();
    const auto clip = ns::URL::parse(service.url("/media/clip_640x360.mp4"));
    const auto merged = ns::URL::parse(service.url("/media/clip_640x360.mp4?ads=1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = frontRecordOf(c.chain);
        ASSERT_EQ(data->adType(), c.material);
        auto view = std::make_shared<NQAdViewMovieFront>(ui::Rect(0, 0, 300, 250));
        view->setAdData(data);
        player->NQPlayProcessFrontAdviewPreparedWithPinFlag(view, true);
        ASSERT_TRUE(
            player
                ->NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
                    *merged, clip, 0, data->getAdTotalDuration(), data->getAdTotalDurationExceptBrand(), 0, 0, 0,
                    false));
        auto bar = player->viewAdTopPlayControl();
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->counterButton());
        EXPECT_EQ(bar->counterButton()->isHidden(), c.counterHidden);
        EXPECT_EQ(bar->counterButton()->currentTitle(), c.counter);
        EXPECT_EQ(bar->muteButton()->isHidden(), c.muteHidden);
        player->updateFloating(true);
        player->loadPlayControlAdTopView();
        EXPECT_TRUE(bar->muteButton()->isHidden());
        player->updateFloating(false);
        player->releaseMoviePlayer();
        EXPECT_FALSE(player->adFrontPlayFlag().pin);
    }
}

// A separate front ad: its view covers the player's picture before any facade exists, with only the ad bar;
// taps open it, an interruption pauses it; when it ends the process hands over the film, which plays from 0.
// Then a user pause brings the pause ad over the picture's centre, and play takes it away.
TEST_F(PlayerAdsTest, ASeparateFrontAdPlaysInItsOwnViewThenTheFilmAndPauseAdsComeWithPauses) {
    merge(false);
    supply.front({{service.url("/posters/s1.png?w=64&h=36"), 5, false, "http://ads.test/s1", "11"}});
    auto player = play("0.25");
    ASSERT_TRUE(waitFor([&] { return player->adFrontPlayFlag().normal; }));
    auto front = player->viewAdFront();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->superview(), player->viewPlayerContainer());
    EXPECT_EQ(player->viewPlayerContainer()->subviews().back(), front);
    EXPECT_EQ(front->frame().size, player->viewPlayerContainer()->frame().size);
    EXPECT_FALSE(player->moviePlayer());
    EXPECT_EQ(player->viewPlayControl()->viewTop(), player->viewAdTopPlayControl());
    EXPECT_FALSE(slotted(player->viewBottomPlayControl()));
    EXPECT_FALSE(slotted(player->viewCenterPlayControl()));
    EXPECT_TRUE(player->viewAdTopPlayControl()->muteButton()->isHidden()); // a picture has no sound
    const auto counter = player->viewAdTopPlayControl()->counterButton();
    EXPECT_TRUE(!counter || counter->isHidden()); // the ad view counts itself
    tap(player);
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_TRUE(ns::hasPrefix(opener->opened[0], "http://ads.test/s1")) << opener->opened[0];
    player->playInterrupt(4);
    EXPECT_TRUE(front->isAdPaused());
    player->playResume(4);
    EXPECT_FALSE(front->isAdPaused());

    front->onCloseByHand();
    EXPECT_FALSE(player->adFrontPlayFlag().normal);
    EXPECT_FALSE(front->superview());
    ASSERT_TRUE(waitFor([&] {
        return player->moviePlayer() && player->moviePlayer()->playbackState() == 1 &&
               std::isfinite(player->moviePlayer()->currentPlaybackTime());
    }));
    EXPECT_EQ(player->startPosition(), 0);
    EXPECT_LT(player->moviePlayer()->currentPlaybackTime(), 1.0);
    EXPECT_TRUE(slotted(player->viewBottomPlayControl()));
    EXPECT_FALSE(player->viewAdTopPlayControl()->superview());

    // The pause ad needs the album's detail.
    ASSERT_TRUE(waitFor([&] { return player->playProcess()->movieDetail() != nullptr; }));
    player->NQPlayControlPause();
    ASSERT_TRUE(waitFor([&] { return player->viewAdPause() != nullptr; }));
    auto pause = player->viewAdPause();
    ASSERT_EQ(pause->superview(), player->view());
    const auto& siblings = player->view()->subviews();
    const auto layout = std::find(siblings.begin(), siblings.end(), player->viewPlayControl());
    ASSERT_NE(layout, siblings.end());
    EXPECT_EQ(*(layout + 1), pause); // just above the layout layer
    const ui::Rect picture =
        player->viewPlayerContainer()->convertRectToView(player->viewPlayerContainer()->bounds(), player->view().get());
    EXPECT_EQ(pause->center(),
              (ui::Point{picture.origin.x + picture.size.width / 2, picture.origin.y + picture.size.height / 2}));
    EXPECT_TRUE(waitFor([&] { return supply.server.hitsOf("impression:21") == 1; }));
    // In half screen it sits 10 points below the smaller picture's centre.
    player->NQPlayControlSwitchPlayerStyle(0);
    clock.advance(0.5);
    const ui::Rect half =
        player->viewPlayerContainer()->convertRectToView(player->viewPlayerContainer()->bounds(), player->view().get());
    EXPECT_NE(half, picture);
    EXPECT_EQ(pause->center(),
              (ui::Point{half.origin.x + half.size.width / 2, half.origin.y + half.size.height / 2 + 10}));

    player->NQPlayControlPlay();
    EXPECT_FALSE(player->viewAdPause());
    EXPECT_FALSE(pause->superview());

    // Without a user pause a pause ad is refused.
    auto late = std::make_shared<NQAdView>(ui::Rect(0, 0, 300, 250));
    EXPECT_EQ(player->NQPlayProcessPauseAdviewPrepared(late), false);
    EXPECT_FALSE(late->superview());

    // A pause ad handed over from another thread is shown by the main thread while that thread waits.
    player->NQPlayControlPause();
    ASSERT_TRUE(waitFor([&] { return player->viewAdPause() != nullptr; }));
    auto other = std::make_shared<NQAdView>(ui::Rect(0, 0, 300, 250));
    std::optional<bool> answer;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = player->NQPlayProcessPauseAdviewPrepared(other);
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(player->viewAdPause(), other);
    EXPECT_EQ(other->superview(), player->view());
}

// A member coming back to the player (its view shown again) never sees the rest of a front ad: a separate ad
// view goes and the film is handed over; merged ads give way to the plain stream.
// A click on a browser ad where no browser can be opened (no desktop opener): the user is told, and the click
// still reaches the ad platform's click tracker.
TEST_F(PlayerAdsTest, ABrowserAdClickCountsWhenNoBrowserCanBeOpened) {
    merge(false);
    supply.front({{service.url("/posters/s1.png?w=64&h=36"), 5, false, "http://ads.test/s1", "11"}});
    opener->answer = false;
    const auto notices = NQAutocloseToastView::sharedView()->showCounter();
    auto player = play("0.25");
    ASSERT_TRUE(waitFor([&] { return player->adFrontPlayFlag().normal && player->viewAdFront(); }));
    tap(player);
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(NQAutocloseToastView::sharedView()->showCounter(), notices + 1);
    EXPECT_EQ(NQAutocloseToastView::sharedView()->lblToast()->text(), nq_browser::kNoBrowser);
    EXPECT_TRUE(waitFor([&] { return supply.server.hitsOf("click:11") == 1; }));
}

// The desktop's opener runs but ends without a browser (xdg-open's status 3): told as when there is none.
TEST_F(PlayerAdsTest, ABrowserAdClickTellsAnOpenerThatFoundNoBrowser) {
    merge(false);
    supply.front({{service.url("/posters/s1.png?w=64&h=36"), 5, false, "http://ads.test/s1", "11"}});
    testsupport::TempFolder folder;
    const std::string script = folder / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    auto failing = std::make_shared<ui::URLOpener>();
    failing->setProgram(script);
    ns::ScopedOverride<ui::URLOpener> scope{failing};
    const auto notices = NQAutocloseToastView::sharedView()->showCounter();
    auto player = play("0.25");
    ASSERT_TRUE(waitFor([&] { return player->adFrontPlayFlag().normal && player->viewAdFront(); }));
    tap(player);
    ASSERT_TRUE(waitFor([&] { return NQAutocloseToastView::sharedView()->showCounter() > notices; }));
    EXPECT_EQ(NQAutocloseToastView::sharedView()->lblToast()->text(), nq_browser::kNoBrowser);
    EXPECT_TRUE(waitFor([&] { return supply.server.hitsOf("click:11") == 1; }));
}

TEST_F(PlayerAdsTest, AMemberReturningSeesNoMoreOfTheFrontAd) {
    for (bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "separate");
        SettingManager::setUserCenterUserInfo(ns::Value());
        merge(merged);
        supply.front({{merged ? service.url("/ads/one.mp4") : service.url("/posters/m1.png?w=64&h=36"), 2}});
        auto player = play("0.25");
        ASSERT_TRUE(
            waitFor([&] { return merged ? player->moviePlayer() != nullptr : player->adFrontPlayFlag().normal; }));
        ASSERT_TRUE(player->adFrontPlayFlag().pin == merged);
        auto front = player->viewAdFront();
        auto withAds = player->moviePlayer();

        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "7"}, {"isvip", "1"}}));
        player->viewWillAppear(false);
        EXPECT_FALSE(player->adFrontPlayFlag().pin || player->adFrontPlayFlag().normal);
        EXPECT_FALSE(front && front->superview());
        ASSERT_TRUE(waitFor([&] { return player->moviePlayer() && player->moviePlayer() != withAds; }));
        EXPECT_EQ(player->moviePlayer()->adduration(), 0);
        EXPECT_EQ(player->startPosition(), 0);
        EXPECT_FALSE(player->adFrontPlayFlag().pin);
        EXPECT_TRUE(slotted(player->viewBottomPlayControl()));
        NQPopMoviePlayerView::dismiss(false);
        ns::RunLoop::main().runUntilIdle();
    }
    SettingManager::setUserCenterUserInfo(ns::Value());
}

// The skip bar lies under a front ad; its button shows for an ad whose answer lets it be skipped, and a touch
// ends the whole chain at once: the film plays without the next ad. An ad that may not be skipped hides it
// and ignores the command.
TEST_F(PlayerAdsTest, ASkippableFrontAdEndsWithTheSkipButton) {
    merge(false);
    for (bool skippable : {false, true}) {
        SCOPED_TRACE(skippable ? "skippable" : "not skippable");
        supply.front({{service.url("/posters/k1.png?w=64&h=36"), 5, false, "", "31", skippable},
                      {service.url("/ads/two.mp4"), 5, false, "", "32"}});
        auto player = play("0.25");
        ASSERT_TRUE(waitFor([&] { return player->adFrontPlayFlag().normal; }));
        auto bar = player->viewAdBottomPlayControl();
        ASSERT_TRUE(bar);
        EXPECT_EQ(player->viewPlayControl()->viewBottom(), bar);
        EXPECT_EQ(bar->skipButton()->isHidden(), !skippable);
        bar->skipButton()->sendActionsForControlEvents(ui::ControlEventTouchDown);
        if (!skippable) {
            EXPECT_TRUE(player->adFrontPlayFlag().normal);
            NQPopMoviePlayerView::dismiss(false);
            ns::RunLoop::main().runUntilIdle();
            continue;
        }
        EXPECT_FALSE(player->adFrontPlayFlag().normal);
        ASSERT_TRUE(waitFor([&] { return player->moviePlayer() != nullptr; }));
        EXPECT_FALSE(player->adFrontPlayFlag().normal); // the second ad never came
        EXPECT_TRUE(slotted(player->viewBottomPlayControl()));
        EXPECT_FALSE(bar->superview());
        EXPECT_EQ(supply.server.hitsOf("impression:32"), 0);
    }
}

// A separate front video that never loads holds the film for the front ad's time limit at most; its address goes
// out as the ad answer gives it, without the CDN's playback pair.
TEST_F(PlayerAdsTest, AFrontVideoThatNeverLoadsHoldsTheFilmForTheLimitAtMost) {
    merge(false);
    testsupport::HeldAnswers held;
    held.catchRoute(service, "GET", "/adclip/.*");
    supply.front({{service.url("/adclip/never.mp4?c=1"), 15, false, "", "41"}});
    auto player = play("0.25");
    ASSERT_TRUE(waitFor([&] { return !held.targets().empty(); }));
    EXPECT_EQ(held.targets().front(), "/adclip/never.mp4?c=1");
    clock.advance(NQAdView::kFrontAdLimitSeconds - 1);
    waitFor([] { return false; }, 0.3);
    EXPECT_FALSE(player->moviePlayer()); // still the ad's time
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer() != nullptr; }));
    EXPECT_FALSE(player->adFrontPlayFlag().normal);
    held.release();
}

// A front video that never answers is ended by the time limit as a load error, as the same ad answering 404 is: the
// platform gets the load error record and neither the complete tracker nor a completed view's record.
TEST_F(PlayerAdsTest, AFrontVideoEndedByTheLimitIsALoadErrorNotACompletedView) {
    merge(false);
    testsupport::HeldAnswers held;
    held.catchRoute(service, "GET", "/adclip/.*");
    const struct {
        const char* label;
        std::string address;
        bool answers;
    } cases[] = {
        {"404", service.url("/ads/missing.mp4"), true},
        {"never answers", service.url("/adclip/never.mp4"), false},
    };
    int n = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string id = std::to_string(++n);
        const std::string orderItem = "19" + id;
        supply.front({{c.address, 15, false, "", id}});
        auto player = play("0.25");
        if (!c.answers) {
            ASSERT_TRUE(waitFor([&] { return !held.targets().empty(); }));
            clock.advance(NQAdView::kFrontAdLimitSeconds);
        }
        ASSERT_TRUE(waitFor([&] {
            return player->moviePlayer() != nullptr &&
                   supply.server.recordsOf(adtest::AdServerOnLoopback::recordOf(orderItem, "1", "1")) == 1;
        }));
        EXPECT_FALSE(player->adFrontPlayFlag().normal);
        EXPECT_EQ(supply.server.hitsOf("impression:" + id), 0);
        EXPECT_EQ(supply.server.hitsOf("complete:" + id), 0);
        EXPECT_EQ(supply.server.recordsOf(adtest::AdServerOnLoopback::recordOf(orderItem, "3", "0")), 0);
        NQPopMoviePlayerView::dismiss(false);
        ns::RunLoop::main().runUntilIdle();
    }
    held.release();
}

// An address in the ad answer is a web address whatever it looks like: a file URL or a bare path (of a real film, of
// a text file, of no file) is never opened nor played; the ad fails as a load error without any tracker, and the
// film plays.
TEST_F(PlayerAdsTest, AFrontVideoAddressNamingALocalFilePlaysNothing) {
    merge(false);
    testsupport::TempFolder dir;
    const std::string film = dir.file("own film.mp4");
    std::filesystem::copy_file(demo::DemoService::defaultMediaDirectory() + "/clip_320x180.mp4", film);
    const std::string text = dir.file("secret.txt");
    std::ofstream(text) << "root:x:0:0\n";
    const std::pair<const char*, std::string> cases[] = {
        {"file URL of a film", ns::URL::fileURL(film).absoluteString()},
        {"path of a film", film},
        {"file URL of a text", "file://" + text},
        {"file URL of no file", "file://" + dir.file("missing.mp4")},
    };
    int n = 60;
    for (const auto& [label, address] : cases) {
        SCOPED_TRACE(label);
        const std::string id = std::to_string(++n);
        supply.front({{address, 15, false, "", id}});
        auto player = play("0.25");
        ASSERT_TRUE(waitFor([&] {
            return player->moviePlayer() && player->moviePlayer()->playbackState() == 1 &&
                   std::isfinite(player->moviePlayer()->currentPlaybackTime());
        }));
        EXPECT_FALSE(player->adFrontPlayFlag().normal);
        EXPECT_EQ(supply.server.hitsOf("impression:" + id), 0);
        EXPECT_EQ(supply.server.hitsOf("complete:" + id), 0);
        EXPECT_EQ(supply.server.recordsOf(adtest::AdServerOnLoopback::recordOf("19" + id, "3", "0")), 0);
        NQPopMoviePlayerView::dismiss(false);
        ns::RunLoop::main().runUntilIdle();
    }
}

// A front video whose address is no web address (a filter graph that would write a file of its choosing) is never
// opened: the ad fails at once, reports no impression, and the film plays.
TEST_F(PlayerAdsTest, AFrontVideoThatIsNoWebAddressFailsAndTheFilmPlays) {
    merge(false);
    testsupport::TempFolder dir;
    const std::string written = dir.file("written.txt");
    supply.front(
        {{"av://lavfi:testsrc=size=32x32:duration=1,metadata=mode=print:file=" + written, 15, false, "", "42"}});
    auto player = play("0.25");
    ASSERT_TRUE(waitFor([&] {
        return player->moviePlayer() && player->moviePlayer()->playbackState() == 1 &&
               std::isfinite(player->moviePlayer()->currentPlaybackTime());
    }));
    EXPECT_FALSE(player->adFrontPlayFlag().normal);
    EXPECT_EQ(supply.server.hitsOf("impression:42"), 0);
    EXPECT_FALSE(std::filesystem::exists(written));
}

// A logged-in member's play asks the ad server for nothing and starts with the film.
TEST_F(PlayerAdsTest, AMemberSeesNoAds) {
    merge(false);
    supply.front({{service.url("/posters/v1.png?w=64&h=36"), 5}});
    SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "7"}, {"isvip", "1"}}));
    auto player = play("0.25");
    ASSERT_TRUE(
        waitFor([&] { return player->moviePlayer() && player->playStatisticsInfo().resourceLoadFinishTime > 0; }));
    EXPECT_FALSE(player->viewAdFront());
    EXPECT_EQ(player->playStatisticsInfo().isFrontAdExisted, 0);
    EXPECT_EQ(player->moviePlayer()->adduration(), 0);
    EXPECT_EQ(supply.server.requests(), 0);
    SettingManager::setUserCenterUserInfo(ns::Value());
}

// An ad server that takes the connection and never answers holds the film back by the ad request's 10 s
// time-out at most, and one that refuses it not at all: the film's first frame comes within that time of the
// play's start on the loop's clock.
TEST_F(PlayerAdsTest, ADeadAdServerDelaysTheFilmByTheTimeOutAtMost) {
    constexpr double kTimeOut = 10;
    merge(false);
    for (bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "silent" : "refusing");
        const testsupport::SilentPort server(listening); // the kernel takes the connection; nobody reads it
        ASSERT_NE(server.port(), 0);
        const std::string dead = "http://127.0.0.1:" + std::to_string(server.port()) + "/zot/";
        VHMDebugManager::setServers({dead, dead, dead + "va/", dead + "va/", "http://cdn."});

        const double start = ns::clock().now();
        auto player = play("0.25");
        auto framed = [&] { return player->moviePlayer() && player->playStatisticsInfo().resourceLoadFinishTime > 0; };
        // The loop's clock moves a second at a time while the film is awaited, up to a second past the time-out,
        // and then stands while the film loads however long that takes; a refusal needs no time at all.
        for (int second = 0; listening && second <= kTimeOut && !framed(); ++second) {
            waitFor(framed, 1.0);
            if (!framed()) {
                tick();
            }
        }
        ASSERT_TRUE(waitFor(framed));
        EXPECT_FALSE(player->adFrontPlayFlag().normal);
        EXPECT_LE(player->playStatisticsInfo().resourceLoadFinishTime - start, listening ? kTimeOut + 1 : 0);
        NQPopMoviePlayerView::dismiss(false);
        ns::RunLoop::main().runUntilIdle();
    }
}

} // namespace
