// The player controller against the demo service and real media: the road from a play request to the picture in
// the player's frame, its timers, the commands, the end of play and the release; the frames of the three styles;
// the loading screen and the first-play guide.

#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"

#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Player/code/PlayerControls/NQFSEpisodeView.h"
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"
#include "Player/code/PlayerControls/NQPlayControlTopView.h"
#include "Player/code/PlayerControls/NQPlayLoadingView.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "demo/src/SeriesRoutes.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MovieView.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/TestDriver.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"
#include "tests/platform/media/MediaTestFiles.h"
#include "ui/NQButtonEx.h"

#include <cmath>

namespace {

using playertest::PlayerScreenTest;

class ControllerTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false); // no guide over the picture
    }
    void TearDown() override {
        NQPlayProcess::setSystemPlayerSupportTest(nullptr);
        PlayerScreenTest::TearDown();
    }

    static std::shared_ptr<NQMoviePlayerViewController> controller() {
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
        return container ? container->popMoivePlayer() : nullptr;
    }
    // The first frame reached the video view and the screen has taken in the player's report that it is ready
    // (which lays the film out and lifts the loading screen): pictures come on the player's own thread and can be
    // seen before the report is.
    bool waitForPicture() {
        return waitFor([] {
            auto c = controller();
            if (!c || !c->moviePlayer()) {
                return false;
            }
            auto view = std::dynamic_pointer_cast<media::MovieView>(c->moviePlayer()->viewVideo());
            return view && view->frameCount() > 0 && c->timerProgress();
        });
    }
    static bool isBlack(std::uint32_t argb) { return (argb & 0xffffffu) == 0; }
    // A colourful test picture, not the black of the player or the letterbox.
    static bool isPicture(std::uint32_t argb) {
        const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
        return r + g + b > 60;
    }
    std::string clip() const { return service.url("/media/clip_640x360.mp4"); }
    // An open player (no request of its own) handed a final address as the process hands it over, the plain
    // address being the clip.
    std::shared_ptr<NQMoviePlayerViewController> readyPlayer(const std::string& url, int offset = 0, int pinAd = 0,
                                                             int trialState = 0) {
        media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
        NQPopMoviePlayerView::sharedPopMoviePlayer();
        NQPopMoviePlayerView::show();
        auto player = controller();
        const auto address = ns::URL::parse(url);
        EXPECT_TRUE(
            player
                ->NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
                    *address, ns::URL::parse(clip()), offset, pinAd, pinAd, trialState, 0, 0, false));
        return player;
    }
};

// A stream address from the jump dispatcher (code 9): the loading screen, then the picture in the player's frame
// (a render of the window shows video pixels there), progress ticks, pause and resume, a seek, and the exit back
// to the page.
TEST_F(ControllerTest, AStreamFromTheDispatcherPlaysInThePlayersFrame) {
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        9, false, "", "", "直播", clip(), "", 7);
    auto player = controller();
    ASSERT_TRUE(player);
    auto loading = player->playLoadingView();
    ASSERT_TRUE(loading);
    EXPECT_FALSE(loading->isHidden());
    EXPECT_EQ(loading->frame(), (ui::Rect{0, 64, 1024, 704}));
    EXPECT_EQ(player->viewPlayControl()->subviews().back(), loading); // in front of the controls
    EXPECT_TRUE(loading->viewactivityIndicator()->isAnimating());
    EXPECT_EQ(posted(kMoviePlayerDidPlayNotification), 0); // only the movie entry posts it

    ASSERT_TRUE(waitForPicture());
    auto facade = player->moviePlayer();
    EXPECT_TRUE(loading->isHidden());
    EXPECT_EQ(player->playerStyle(), 1);
    EXPECT_EQ(player->viewPlayControl()->rectPlayer(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(facade->viewVideo()->superview(), player->viewPlayerContainer());

    render::Renderer renderer;
    renderer.setRoot(window);
    renderer.render();
    // The 16:9 picture fills the width of the landscape frame between black bars.
    EXPECT_TRUE(isPicture(renderer.pixelAt(512, 384)));
    EXPECT_TRUE(isPicture(renderer.pixelAt(200, 300)));
    EXPECT_TRUE(isBlack(renderer.pixelAt(512, 70))); // below the full-screen top bar
    EXPECT_TRUE(isBlack(renderer.pixelAt(512, 740)));

    // Progress and speed tick every second of the loop's clock while the facade plays.
    ASSERT_TRUE(player->timerProgress() && player->speedTimer());
    const double due = player->timerProgress()->fireDate();
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(player->timerProgress()->fireDate(), due + 1.0);
    EXPECT_NE(player->playSpeedText().find("KB/S"), std::string::npos);
    reachability->setFlags(net::FakeReachability::kNone); // offline the speed reads 0
    clock.advance(1.0);
    EXPECT_EQ(player->playSpeedText(), "0KB/S");
    reachability->setFlags(net::FakeReachability::kWifi);

    player->NQPlayControlPause();
    EXPECT_TRUE(player->hasPlayerFlag(NQMoviePlayerViewController::kIsPauseByUser));
    EXPECT_EQ(facade->playbackState(), 2);
    player->NQPlayControlChangePlaybacktime(2);
    ASSERT_TRUE(waitFor([&] { return std::fabs(facade->currentPlaybackTime() - 2.0) < 0.1; }));
    player->NQPlayControlPlay();
    EXPECT_FALSE(player->hasPlayerFlag(NQMoviePlayerViewController::kIsPauseByUser));
    EXPECT_TRUE(waitFor([&] { return facade->playbackState() == 1 && facade->currentPlaybackTime() > 2.1; }));

    std::weak_ptr<NQMoviePlayerManager> weakFacade = facade;
    std::weak_ptr<NQMoviePlayerViewController> weakPlayer = player;
    facade.reset();
    player.reset();
    loading.reset();
    NQPopMoviePlayerView::dismiss(false);
    EXPECT_TRUE(weakPlayer.expired());
    EXPECT_TRUE(weakFacade.expired());
    EXPECT_EQ(window->subviews().size(), 1u); // the page alone
    EXPECT_EQ(window->subviews().front(), root->view());
    EXPECT_GE(posted(kMoviePlayerDidFinishNotification), 1);
    EXPECT_EQ(posted(kExitMoviePlayerNotification), 1);
}

// The last (and only) episode's normal end closes the player: a live address has no next episode (failure 12).
TEST_F(ControllerTest, TheEndOfTheLastEpisodeClosesThePlayer) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}, {"untimed", "yes"}});
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        9, false, "", "", "", clip(), "", 7);
    ASSERT_TRUE(controller());
    ASSERT_TRUE(waitFor([] { return !NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted(); }));
    EXPECT_EQ(posted(kNQPopMoviePlayerDismissNotification), 1);
}

// Posters (jump code 2) and history rows open the album entry: the movie entry alone posts moviePlayerDidPlay,
// the loading screen covers the player while the process resolves the album through the signed stream list and
// the dispatch, and then the album's picture plays in the player's frame.
TEST_F(ControllerTest, PostersAndHistoryRowsPlayTheAlbum) {
    struct Road {
        const char* name;
        std::function<void()> open;
    };
    const Road roads[] = {
        {"poster",
         [] {
             ViewControllerNavManager::
                 enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
                     2, false, "100001", "1", "海报", "", "9.0", 7);
         }},
        {"history row",
         [] {
             ViewControllerNavManager::enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom(
                 "100001", "1", "200001", 30, "历史", 7);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        posts.clear();
        road.open();
        ns::RunLoop::main().runUntilIdle();
        auto player = controller();
        ASSERT_TRUE(player);
        EXPECT_EQ(NQPopMoviePlayerView::getInitialPlayerStyle(), 1);
        EXPECT_EQ(posted(kMoviePlayerDidPlayNotification), 1);
        EXPECT_EQ(player->playStatisticsInfo().playFrom, 7);
        ASSERT_TRUE(player->playLoadingView());
        EXPECT_FALSE(player->playLoadingView()->isHidden());

        ASSERT_TRUE(waitForPicture());
        EXPECT_TRUE(player->playLoadingView()->isHidden());
        EXPECT_EQ(player->playURL()->absoluteString(), service.url("/media/drama_480x270.mp4")); // its episode
        EXPECT_EQ(player->playProcess()->pid(), "100001");
        render::Renderer renderer;
        renderer.setRoot(window);
        renderer.render();
        EXPECT_TRUE(isPicture(renderer.pixelAt(512, 384)));
        NQPopMoviePlayerView::dismiss(false);
    }
}

// A request from the detail pop-up (play-from 2) closes it while the player plays and shows it again, on its base
// view with the album detail the play process holds, when the player goes.
TEST_F(ControllerTest, TheDetailPopUpItCameFromClosesAndComesBack) {
    auto popUp = std::make_shared<NQPopMovieDetailView>();
    ns::ScopedOverride<NQPopMovieDetailView> popUpScope(popUp);
    std::vector<std::string> detail;
    ViewControllerNavManager::targets().closeDetail = [&](bool animated) {
        detail.push_back(animated ? "close animated" : "close");
    };
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
    container->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, "100001", "", 0,
                                                                                              "详情", 2);
    NQPopMoviePlayerView::show();
    EXPECT_TRUE(controller()->bNeedBackToMovieDetailView());
    EXPECT_EQ(detail, std::vector<std::string>{"close animated"});
    ASSERT_TRUE(waitForPicture());
    EXPECT_FALSE(popUp->window());
    NQPopMoviePlayerView::dismiss(false);
    EXPECT_EQ(detail, std::vector<std::string>{"close animated"});
    ASSERT_TRUE(popUp->movieDetail());
    EXPECT_EQ(popUp->movieDetail()->id(), "100001");
    EXPECT_EQ(popUp->movieType(), "1");
    EXPECT_TRUE(popUp->window());
    EXPECT_FALSE(popUp->showsShareView());
    popUp->close(false);
}

// A file the user imported plays from its path as a local file.
TEST_F(ControllerTest, AnImportedFilePlaysAsALocalFile) {
    NQPlayProcess::setSystemPlayerSupportTest([](const std::string&) { return true; });
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
    container->refreshPopMoviePlayerWithiTunesFilePathAndTitleAndPlayFrom(
        demo::DemoService::defaultMediaDirectory() + "/clip_320x180.mp4", "导入", 7);
    NQPopMoviePlayerView::show();
    ASSERT_TRUE(waitForPicture());
    auto player = controller();
    EXPECT_TRUE(player->hasPlayerFlag(NQMoviePlayerViewController::kIsPlayLocalFile));
    EXPECT_EQ(player->playProcess()->playingInfo()->playStatus(), NQPlayingInfo::kStatusImportedSystemPlayer);
    // A resumed local play shows "本地播放" in place of a speed and leaves the controls' hide timer stopped.
    player->NQPlayControlPause();
    player->NQPlayControlBegin();
    player->NQPlayControlPlay();
    EXPECT_EQ(player->playSpeedText(), "本地播放");
    EXPECT_FALSE(player->viewPlayControl()->controlTimer());
}

struct EndCase {
    double left; // seconds before the end when the finish arrives
    bool reached;
};

// An end with less than 60 s left counts as reached (next episode; an imported file has none, so the player
// closes); with 60 s left it does not, and the process retries instead (the player stays).
TEST_F(ControllerTest, AnEndCountsAsReachedWithinSixtySecondsOfTheEnd) {
    mediatest::TempFolder folder;
    const std::string movie = folder.file("long.mp4");
    ASSERT_TRUE(
        mediatest::run({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "color=c=blue:s=64x36:r=1:d=130",
                        "-c:v", "libx264", "-preset", "ultrafast", "-g", "1", "-pix_fmt", "yuv420p", movie}));
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    NQPlayProcess::setSystemPlayerSupportTest([](const std::string&) { return true; });
    for (const EndCase& c : {EndCase{59, true}, EndCase{60, false}}) {
        SCOPED_TRACE(c.left);
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
        container->refreshPopMoviePlayerWithiTunesFilePathAndTitleAndPlayFrom(movie, "", 7);
        NQPopMoviePlayerView::show();
        auto player = controller();
        ASSERT_TRUE(waitFor([&] { return player->moviePlayer() && player->moviePlayer()->duration() > 100; }));
        auto facade = player->moviePlayer();
        player->NQPlayControlPause();
        const double target = std::trunc(facade->duration()) - c.left;
        player->NQPlayControlChangePlaybacktime(static_cast<int>(target));
        ASSERT_TRUE(waitFor([&] { return std::fabs(facade->currentPlaybackTime() - target) < 0.5; }));
        player->NQMoviePlayerPlayBackDidFinish(false);
        EXPECT_FALSE(player->moviePlayer()); // released either way
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted() == nullptr, c.reached);
        NQPopMoviePlayerView::dismiss(false);
    }
}

// An episode played out to its natural end goes on to the next one, in the same open player.
TEST_F(ControllerTest, AnEpisodePlayedOutGoesOnToTheNext) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        2, false, demo::SeriesRoutes::kSeriesAlbum, "1", demo::SeriesRoutes::kSeriesName, "", "9.0", 7);
    auto player = controller();
    ASSERT_TRUE(player);
    auto playing = [&] {
        const auto& video = player->playProcess()->playingInfo()->video();
        return video ? video->id().value_or("") : "";
    };
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer() && player->moviePlayer()->duration() > 100; }));
    EXPECT_EQ(playing(), "400001");
    player->NQPlayControlChangePlaybacktime(static_cast<int>(player->moviePlayer()->duration()) - 2);
    ASSERT_TRUE(waitFor([&] { return playing() == "400002" && player->moviePlayer(); }));
    EXPECT_EQ(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()->popMoivePlayer(), player);
}

struct StartCase {
    int previewLength; // the preview length setting
    int trialState;
    int offset;
    int pinAdLength;
    double expectedStart; // film seconds handed to the facade
};

// Where a new facade starts: a preview request at or beyond the preview's length starts 5 s before its end (not
// below 0); with merged front ads the facade starts at minus their length and the offset waits for the ads' end.
TEST_F(ControllerTest, TheStartPositionOfANewFacade) {
    std::shared_ptr<NQMoviePlayerViewController> player;
    const StartCase cases[] = {
        {360, 0, 400, 0, 400}, // full playback: the offset as it is
        {360, 1, 100, 0, 100}, // inside the preview
        {360, 3, 360, 0, 355}, // at the preview's end
        {360, 5, 500, 0, 355}, // beyond it
        {3, 2, 10, 0, 0},      // a preview shorter than 5 s
        {360, 0, 30, 2, -2},   // merged ads: minus their length
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trialState << " " << c.offset << " " << c.pinAdLength);
        SettingManager::setVideoTrialPlayTime(c.previewLength);
        player = readyPlayer(clip(), c.offset, c.pinAdLength, c.trialState);
        ASSERT_TRUE(player->moviePlayer());
        EXPECT_EQ(player->startPosition(), c.expectedStart);
        EXPECT_EQ(player->adFrontPlayFlag().pin, c.pinAdLength > 0);
        EXPECT_EQ(player->playerFlag().playTrialState, c.trialState);
        EXPECT_EQ(player->moviePlayer()->adduration(), c.pinAdLength);
        player->releaseMoviePlayer();
        EXPECT_FALSE(player->adFrontPlayFlag().pin);
    }
}

// A seek to 0 while merged ads are in the stream restarts on the plain movie address without ads; a seek below 0
// without ads only restarts the hide timer; an ordinary seek moves the facade.
TEST_F(ControllerTest, SeekingToTheStartDuringMergedAdsDropsTheAds) {
    auto player = readyPlayer(service.url("/media/clip_640x360.mp4?merged=1"), 0, 1);
    auto withAds = player->moviePlayer();
    ASSERT_TRUE(withAds);
    player->NQPlayControlChangePlaybacktime(0);
    auto withoutAds = player->moviePlayer();
    ASSERT_TRUE(withoutAds);
    EXPECT_NE(withoutAds, withAds);
    EXPECT_FALSE(withAds->moviePlayer()); // the old one was released at once
    EXPECT_EQ(withoutAds->adduration(), 0);
    EXPECT_EQ(withoutAds->moviePlayer()->contentURL(), clip());
    EXPECT_EQ(player->startPosition(), 0);

    ASSERT_TRUE(waitFor([&] { return withoutAds->duration() > 0; }));
    player->NQPlayControlPause();
    player->NQPlayControlChangePlaybacktime(-1);
    EXPECT_EQ(player->moviePlayer(), withoutAds);
    player->NQPlayControlChangePlaybacktime(2);
    ASSERT_TRUE(waitFor([&] { return std::fabs(withoutAds->currentPlaybackTime() - 2.0) < 0.1; }));
    EXPECT_EQ(player->moviePlayer(), withoutAds);
}

struct CommandCase {
    const char* name;
    std::function<void(NQMoviePlayerViewController&)> send;
    bool controlsHideLater; // the gesture layer's hide timer runs afterwards
};

// Commands that only keep the controls up or let them hide again leave the playing facade alone: a chosen episode
// that is the playing one, or one that cannot be played, and the paging and mode commands.
TEST_F(ControllerTest, CommandsThatOnlyMoveTheHideTimerKeepThePlay) {
    auto player = readyPlayer(clip());
    auto facade = player->moviePlayer();
    ASSERT_TRUE(facade);
    player->playProcess()->playingInfo()->setVid(std::string("v1"));
    auto playing = std::make_shared<VideoModel>();
    playing->setId(std::string("v1"));
    playing->setPlay(true);
    auto unplayable = std::make_shared<VideoModel>();
    unplayable->setId(std::string("v2"));

    const CommandCase cases[] = {
        {"begin", [](auto& p) { p.NQPlayControlBegin(); }, false},
        {"end", [](auto& p) { p.NQPlayControlEnd(); }, true},
        {"playing episode", [&](auto& p) { p.NQPlayControlSelectEpisodeWithPlayerStyle(playing, 1); }, true},
        {"unplayable episode", [&](auto& p) { p.NQPlayControlSelectEpisodeWithPlayerStyle(unplayable, 1); }, true},
        {"episode page", [](auto& p) { p.NQPlayControlSwitchEpisodePage(1); }, true},
        {"download code type", [](auto& p) { p.NQPlayControlSwitchDownloadCodeType(2); }, true},
        {"go to download", [](auto& p) { p.NQPlayControlGotoDownload(); }, false},
        {"pan moved", [](auto& p) { p.NQPlayControlHorizonPanGestureMoved(true); }, false},
        {"pan ended", [](auto& p) { p.NQPlayControlHorizonPanGestureEnded(); }, true},
        {"seek below 0", [](auto& p) { p.NQPlayControlChangePlaybacktime(-1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->NQPlayControlBegin();
        c.send(*player);
        EXPECT_EQ(player->viewPlayControl()->controlTimer() != nullptr, c.controlsHideLater);
        EXPECT_EQ(player->moviePlayer(), facade);
    }
    player->NQPlayControlSwitchEpisodeType(2);
    EXPECT_EQ(player->episodeType(), 2);
    player->NQPlayControlSwitchPlayerStyle(0); // half screen puts the episodes back into play mode
    EXPECT_EQ(player->episodeType(), 1);
}

// The gesture layer's double tap over the picture reaches the controller and toggles the picture's scaling.
TEST_F(ControllerTest, ADoubleTapOverThePictureTogglesItsScaling) {
    auto player = readyPlayer(clip());
    auto back = player->moviePlayer()->moviePlayer();
    ASSERT_TRUE(back);
    const auto before = back->scalingMode();
    ui::TestDriver driver(window);
    driver.doubleTap(window->pointFromPresentation({512, 384}));
    driver.wait(0.5);
    EXPECT_NE(back->scalingMode(), before);
}

// A bit-rate switch releases the play and becomes the default bit rate of later plays; the screen lock survives a
// release and is lifted by every style switch.
TEST_F(ControllerTest, ABitRateSwitchBecomesTheDefault) {
    auto player = readyPlayer(clip());
    player->NQPlayControlScreenLocked(true);
    SettingManager::setDefaultBitrateOfPlay(2);
    posts.clear();
    player->NQPlayControlSwitchCodeType(3);
    EXPECT_FALSE(player->moviePlayer());
    EXPECT_EQ(SettingManager::getDefaultBitrateOfPlay(), 3);
    EXPECT_EQ(posted(kMoviePlayerDidFinishNotification), 1);
    EXPECT_TRUE(player->hasPlayerFlag(NQMoviePlayerViewController::kIsScreenLocked));
    player->NQPlayControlSwitchPlayerStyle(1);
    EXPECT_FALSE(player->hasPlayerFlag(NQMoviePlayerViewController::kIsScreenLocked));
}

// Full screen: landscape frames with gestures; half screen: the landscape screen with the picture on its top 432
// points (the short side's 16:9 height); floating: the window's whole film, and the drag refresh that follows it.
TEST_F(ControllerTest, FramesOfTheThreeStyles) {
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
    container->refreshPopMoviePlayerWithLivingUrlAndTitleAndPlayFrom(service.url("/media/none.mp4"), "", 7);
    NQPopMoviePlayerView::show();
    auto player = controller();
    auto layer = player->viewPlayControl();
    EXPECT_EQ(layer->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(layer->rectPlayer(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_TRUE(layer->isGestureSupported());

    player->NQPlayControlSwitchPlayerStyle(0);
    EXPECT_EQ(layer->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(layer->rectPlayer(), (ui::Rect{0, 0, 1024, 432}));
    EXPECT_FALSE(layer->isGestureSupported());
    EXPECT_FALSE(layer->isStatusBarHidden());
    EXPECT_EQ(player->episodeType(), 1);

    player->updateFloating(true);
    EXPECT_EQ(layer->frame(), (ui::Rect{0, 0, 512, 288}));
    EXPECT_EQ(layer->rectPlayer(), (ui::Rect{0, 0, 512, 288}));
    EXPECT_FALSE(layer->isGestureSupported());
    EXPECT_TRUE(layer->isStatusBarHidden());
    // The refresh with the window (507, 475, 512, 288): the picture fills it.
    EXPECT_EQ(player->viewPlayerContainer()->frame(), (ui::Rect{0, 0, 512, 288}));
    EXPECT_EQ(layer->subviews().back(), player->playLoadingView());

    player->updateFloating(false);
    EXPECT_EQ(layer->rectPlayer(), (ui::Rect{0, 0, 1024, 432}));
    player->NQPlayControlSwitchPlayerStyle(1);
    EXPECT_EQ(layer->rectPlayer(), (ui::Rect{0, 0, 1024, 768}));
}

// The guide shows at the first play only, unless merged ads are configured (the setting then stays), and goes
// after 3 s.
TEST_F(ControllerTest, TheGestureGuideShowsOnceAtTheFirstPlay) {
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
    container->refreshPopMoviePlayerWithLivingUrlAndTitleAndPlayFrom(service.url("/media/none.mp4"), "", 7);
    NQPopMoviePlayerView::show();
    auto player = controller();

    SettingManager::setFirstPlay(true);
    sandbox.defaults()->setBool(true, SettingManager::kAdvertisePinConfigedKey);
    player->showGestureGuideByFirstPlay();
    EXPECT_FALSE(player->guideView());
    EXPECT_TRUE(SettingManager::isFirstPlay());

    sandbox.defaults()->setBool(false, SettingManager::kAdvertisePinConfigedKey);
    player->showGestureGuideByFirstPlay();
    auto guide = player->guideView();
    ASSERT_TRUE(guide);
    EXPECT_FALSE(SettingManager::isFirstPlay());
    EXPECT_EQ(guide->tag(), NQMoviePlayerViewController::kGuideViewTag);
    EXPECT_EQ(guide->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(player->viewPlayControl()->viewWithTag(NQMoviePlayerViewController::kGuideViewTag), guide);
    clock.advance(2.9);
    EXPECT_TRUE(player->guideView());
    clock.advance(0.2);
    EXPECT_FALSE(player->guideView());
    EXPECT_FALSE(guide->superview());
    player->showGestureGuideByFirstPlay(); // not the first play any more
    EXPECT_FALSE(player->guideView());
}

// The guide of a series' first play: its hints lie beside the controls, not over them (the episode pane's
// column, the bars), and the controls under it still take taps: the back button closes the player.
TEST_F(ControllerTest, TheGestureGuideLeavesTheControlsFreeToSeeAndTouch) {
    SettingManager::setFirstPlay(true);
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        2, false, demo::SeriesRoutes::kSeriesAlbum, "1", "山海长歌", "", "9.0", 7);
    auto player = controller();
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor([&] { return player->guideView() != nullptr; }));
    auto guide = player->guideView();
    auto pane = player->viewFSEpiosde();
    ASSERT_TRUE(pane && pane->superview());
    auto top = player->viewTopPlayControl();
    auto bottom = player->viewBottomPlayControl();
    std::vector<std::shared_ptr<ui::View>> controls{top, bottom};
    for (const auto& column : pane->subviews()) {
        if (!column->isHidden()) {
            controls.push_back(column);
        }
    }
    ASSERT_EQ(guide->subviews().size(), 2u);
    for (const auto& hint : guide->subviews()) {
        const ui::Rect at = hint->frame();
        EXPECT_TRUE(guide->bounds().contains(at)) << at.minX() << "," << at.minY();
        for (const auto& control : controls) {
            const ui::Rect taken = control->convertRectToView(control->bounds(), guide.get());
            EXPECT_FALSE(at.intersects(taken)) << control->className() << " at " << taken.minX() << "," << taken.minY()
                                               << " under a hint at " << at.minX() << "," << at.minY();
        }
    }

    ui::TestDriver driver(window);
    driver.tap(*top->btnBack());
    EXPECT_TRUE(waitFor([] { return !NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted(); }));
}

} // namespace
