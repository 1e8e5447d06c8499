// The player controller's failures, stalls and previews against real media: each failure code shows its one
// alert (one at a time) or acts, a stalled picture shows the spinner from its second tick, a stall without the
// network interrupts the play until the network returns, and a preview stops at its length with its prompt.
// The bars are fed and sit in their slots.

#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/Membership/NQPopVipPreView.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "Player/code/PlayerControls/NQPlayLoadingView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "demo/src/AccountRoutes.h"
#include "demo/src/SeriesRoutes.h"
#include "mediaplayer/NQMediaPlayerController.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/network/Transport.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "service/MovieDetailModel.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"
#include "tests/platform/media/MediaTestFiles.h"
#include "tests/support/HeldAnswers.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using playertest::PlayerScreenTest;
using Controller = NQMoviePlayerViewController;

class FailuresTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false);
    }
    std::shared_ptr<Controller> openPlayer() {
        NQPopMoviePlayerView::sharedPopMoviePlayer();
        NQPopMoviePlayerView::show();
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
        return container ? container->popMoivePlayer() : nullptr;
    }
    // A player handed the clip as the process hands over a final address, waiting until it plays. A slow
    // speed keeps the picture still long enough for whole-second checks.
    std::shared_ptr<Controller> playingPlayer(int offset, int trialState, int voucherCount = -1,
                                              const char* speed = "1") {
        media::MoviePlayerController::setPlayerOptions(
            {{"vo", "null"}, {"ao", "null"}, {"aid", "no"}, {"speed", speed}});
        auto player = openPlayer();
        const auto clip = ns::URL::parse(service.url("/media/clip_640x360.mp4"));
        EXPECT_TRUE(
            player
                ->NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
                    *clip, clip, offset, 0, 0, trialState, voucherCount, 0, false));
        EXPECT_TRUE(waitFor([&] { return player->timerProgress() && player->moviePlayer()->playbackState() == 1; }));
        return player;
    }
    static std::string topAlertText() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? "" : alerts.back()->message();
    }
    bool waitForClose() {
        return waitFor([] { return !NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted(); });
    }
};

TEST_F(FailuresTest, EachFailureCodeShowsItsOneAlertAndItsButtonClosesThePlayer) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "播放失败, 请稍后重试"},
        {2, "播放失败, 请稍后重试"},
        {8, "播放失败, 请稍后重试"},
        {3, "抱歉，您观看的影片在当前地区无播放版权"},
        {4, "抱歉，您观看的影片在移动端无播放版权"},
        {5, "网络异常，请检查设置"},
    };
    // Alerts other players left open in this process are not this test's.
    const std::size_t before = ui::AlertView::visibleAlerts().size();
    for (const auto& c : cases) {
        auto player = openPlayer();
        ASSERT_TRUE(player);
        player->addPlayLoadingView();
        player->showPlayLoadingView();
        player->NQPlayProcessPlayFailedWithCode(c.code);
        player->NQPlayProcessPlayFailedWithCode(4); // a second failure keeps the first alert
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), before + 1) << c.code;
        EXPECT_EQ(topAlertText(), c.text) << c.code;
        EXPECT_EQ(player->playErrorAlert()->tag(), Controller::kPlayErrorAlertTag);
        EXPECT_TRUE(player->playLoadingView()->isHidden()) << c.code;
        ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
        EXPECT_TRUE(waitForClose()) << c.code;
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), before);
    }
}

TEST_F(FailuresTest, CodesThatCloseWaitOrMoveOn) {
    const std::size_t before = ui::AlertView::visibleAlerts().size();
    // 12 (nothing left to play) and 13 (an unusable download) close the player without an alert.
    for (int code : {12, 13}) {
        openPlayer()->NQPlayProcessPlayFailedWithCode(code);
        EXPECT_TRUE(waitForClose()) << code;
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), before);
    }
    // A live channel that breaks off shows the default text.
    auto live = openPlayer();
    live->refreshWithLivingUrlAndTitleAndPlayFrom(service.url("/live/none.m3u8"), "直播", 7);
    live->NQPlayProcessPlayFailedWithCode(7);
    EXPECT_EQ(topAlertText(), Controller::kDefaultPlayErrorText);
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    ASSERT_TRUE(waitForClose());

    // The 2G/3G wait: paused look, the bottom bar leaves its slot.
    auto player = playingPlayer(0, 0);
    auto bar = player->viewBottomPlayControl();
    ASSERT_TRUE(bar);
    EXPECT_EQ(player->viewPlayControl()->viewBottom(), bar);
    player->NQPlayProcessPlayFailedWithCode(6);
    EXPECT_TRUE(player->hasPlayerFlag(Controller::kIsPauseVia3G));
    EXPECT_TRUE(bar->btnPlay()->isSelected());
    EXPECT_FALSE(bar->superview());
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), before);
}

TEST_F(FailuresTest, AnUnplayableVideoWithNothingAfterItSaysSoInsteadOfClosing) {
    const std::size_t before = ui::AlertView::visibleAlerts().size();
    // Every dispatch of this stand-alone video fails: its streams are used up (7) and no episode follows (12).
    service.setFault("/play/dispatch/ok", demo::Fault{.status = 404});
    auto player = openPlayer();
    ASSERT_TRUE(player);
    player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(3, "200009", "200009", 0, "片", 7);
    ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlerts().size() == before + 1; }));
    EXPECT_EQ(topAlertText(), "播放失败, 请稍后重试");
    EXPECT_TRUE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()) << "the player waits for the user";
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    EXPECT_TRUE(waitForClose());
    service.clearFaults();
}

// A media host that refuses the stream (404, a server error) or cannot be reached refuses the next episode as
// well: once the episode's streams are used up the player stops there with the failure alert instead of walking
// the series.
TEST_F(FailuresTest, AStreamItsHostRefusesStopsAtTheFirstEpisode) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    const std::string media = std::string("/media/") + demo::SeriesRoutes::kSeriesMedia;
    for (int status : {404, 503}) {
        SCOPED_TRACE(status);
        NQPlayHistoryCommand::clean(); // no position near the end moves the play on before it starts
        const std::size_t before = ui::AlertView::visibleAlerts().size();
        service.clearRequestLog();
        service.setFault(media, demo::Fault{.status = status});
        auto player = openPlayer();
        ASSERT_TRUE(player);
        player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
            1, demo::SeriesRoutes::kSeriesAlbum, "400001", 0, demo::SeriesRoutes::kSeriesName, 7);
        ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlerts().size() == before + 1; }));
        EXPECT_EQ(topAlertText(), "播放失败, 请稍后重试");
        EXPECT_EQ(player->playProcess()->playingInfo()->vid(), "400001");
        std::set<std::string> streamFilesAsked;
        for (const auto& logged : service.requestLog()) {
            auto ctl = logged.params.find("ctl");
            auto mmsid = logged.params.find("mmsid");
            if (ctl != logged.params.end() && ctl->second == "videofile" && mmsid != logged.params.end()) {
                streamFilesAsked.insert(mmsid->second);
            }
        }
        EXPECT_EQ(streamFilesAsked.size(), 1u);
        EXPECT_GE(service.requestCount(media), 1u);
        ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
        EXPECT_TRUE(waitForClose());
    }
    service.clearFaults();
}

// A series whose detail says 30-minute episodes of a 3-second clip, where every start lies past the clip's end
// (the intro's end, 90 s): each episode plays from its start to its end and the next one follows, each loaded
// once; none is retried or skipped.
TEST_F(FailuresTest, EpisodesShorterThanTheirDetailPlayFromTheStartIntoTheNext) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    NQPlayHistoryCommand::clean();
    const std::size_t before = ui::AlertView::visibleAlerts().size();
    service.clearRequestLog();
    auto player = openPlayer();
    ASSERT_TRUE(player);
    const std::string first = std::to_string(demo::PlayRoutes::kWrongLengthFirstVideo);
    const std::string third = std::to_string(demo::PlayRoutes::kWrongLengthFirstVideo + 2);
    player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, demo::PlayRoutes::kWrongLengthAlbum,
                                                                             first, 0, "时长不符", 7);
    double lowest = 1e9;
    ASSERT_TRUE(waitFor(
        [&] {
            auto facade = player->moviePlayer();
            const double t = facade ? facade->currentPlaybackTime() : NAN;
            if (player->playProcess()->playingInfo()->vid() == first && std::isfinite(t)) {
                lowest = std::min(lowest, t);
            }
            return player->playProcess()->playingInfo()->vid() == third;
        },
        3 * playertest::kIoCap));
    EXPECT_LT(lowest, 1.0) << "the first episode played from its start";
    EXPECT_LE(service.requestCount("/play/dispatch/ok"), 3u) << "each episode was loaded once";
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), before);
}

// Episodes whose streams never open (the media host answers with something that is no media) are skipped past
// once: the next one failing alike stops the player there with the failure alert, instead of walking the series.
TEST_F(FailuresTest, ARunOfFailedStartsStopsAtTheSecondEpisode) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    NQPlayHistoryCommand::clean();
    for (const char* clip : {"/media/clip_320x180.mp4", "/media/clip_640x360.mp4", "/media/clip_1280x720.mp4"}) {
        service.setFault(clip, demo::Fault{.malformedJSON = true});
    }
    const std::size_t before = ui::AlertView::visibleAlerts().size();
    auto player = openPlayer();
    ASSERT_TRUE(player);
    const std::string first = std::to_string(demo::PlayRoutes::kWrongLengthFirstVideo);
    player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, demo::PlayRoutes::kWrongLengthAlbum,
                                                                             first, 0, "时长不符", 7);
    ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlerts().size() == before + 1; }, 3 * playertest::kIoCap));
    EXPECT_EQ(topAlertText(), "播放失败, 请稍后重试");
    EXPECT_EQ(player->playProcess()->playingInfo()->vid(),
              std::to_string(demo::PlayRoutes::kWrongLengthFirstVideo + 1));
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    EXPECT_TRUE(waitForClose());
    service.clearFaults();
}

// A lone picture where the film should be opens, holds no movie (no length, no sound) and is over at once. Served
// as the film, it fails with the failure alert after one load, not after every location and definition of the
// same content; imported, it gets the alert that the device cannot play the file instead of a silent close.
TEST_F(FailuresTest, ALonePictureInPlaceOfTheFilmFailsOnceWithItsAlert) {
    mediatest::TempFolder folder;
    const std::string picture = folder.file("picture.mp4");
    ASSERT_TRUE(mediatest::run({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc2=size=320x240",
                                "-frames:v", "1", "-c:v", "png", "-f", "image2", picture}));
    std::ifstream in(picture, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 100u);
    const std::string media = std::string("/media/") + demo::PlayRoutes::kFilmMedia;
    service.addRoute("GET", media, [png](const demo::Request&, demo::Response& r) {
        r.contentType = "image/png";
        r.body = png;
    });
    // The app's engines: files the movie player takes go to it first, the own engine after it.
    NQPlayProcess::setSystemPlayerSupportTest([](const std::string&) { return true; });
    NQMoviePlayerManager::setSoftwarePlayerMaker(
        [](const std::string& path) { return NQMediaPlayerController::create(path); });
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}});
    const struct {
        const char* label;
        bool imported;
        const char* alert;
    } cases[] = {
        {"served", false, "播放失败, 请稍后重试"},
        {"imported", true, "抱歉，当前设备无法流畅播放该视频文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NQPlayHistoryCommand::clean();
        service.clearRequestLog();
        const std::size_t before = ui::AlertView::visibleAlerts().size();
        auto player = openPlayer();
        ASSERT_TRUE(player);
        if (c.imported) {
            player->refreshWithiTunesFilePathAndTitleAndPlayFrom(picture, "picture", 7);
        } else {
            player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
                3, demo::PlayRoutes::kFilmVideo, demo::PlayRoutes::kFilmVideo, 0, demo::PlayRoutes::kFilmName, 7);
        }
        ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlerts().size() == before + 1; }));
        EXPECT_EQ(topAlertText(), c.alert);
        if (!c.imported) {
            EXPECT_EQ(service.requestCount("/play/dispatch/ok"), 1u) << "one location of one definition";
        }
        EXPECT_TRUE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()) << "the player waits for the user";
        ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
        EXPECT_TRUE(waitForClose());
    }
    NQMoviePlayerManager::setSoftwarePlayerMaker({});
    NQPlayProcess::setSystemPlayerSupportTest({});
}

// A real film under a second long, without sound, is no lone picture: served or imported, it plays to its end and
// the player closes as after any film, without a failure alert.
TEST_F(FailuresTest, AFilmUnderASecondLongPlaysToItsEnd) {
    mediatest::TempFolder folder;
    const std::string film = folder.file("short.mp4");
    ASSERT_TRUE(
        mediatest::run({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t",
                        "0.8", "-c:v", "libx264", "-preset", "ultrafast", film}));
    std::ifstream in(film, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string media = std::string("/media/") + demo::PlayRoutes::kFilmMedia;
    service.addRoute("GET", media, [body](const demo::Request&, demo::Response& r) {
        r.contentType = "video/mp4";
        r.body = body;
    });
    NQPlayProcess::setSystemPlayerSupportTest([](const std::string&) { return true; });
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}});
    for (const bool imported : {false, true}) {
        SCOPED_TRACE(imported ? "imported" : "served");
        NQPlayHistoryCommand::clean();
        const std::size_t before = ui::AlertView::visibleAlerts().size();
        auto player = openPlayer();
        ASSERT_TRUE(player);
        if (imported) {
            player->refreshWithiTunesFilePathAndTitleAndPlayFrom(film, "short", 7);
        } else {
            player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
                3, demo::PlayRoutes::kFilmVideo, demo::PlayRoutes::kFilmVideo, 0, demo::PlayRoutes::kFilmName, 7);
        }
        EXPECT_TRUE(waitFor([&] {
            return ui::AlertView::visibleAlerts().size() > before ||
                   !NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
        }));
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), before) << topAlertText();
        if (ui::AlertView::visibleAlerts().size() > before) {
            ui::AlertView::tapButtonOfTopAlert(0);
        }
        EXPECT_TRUE(waitForClose());
    }
    NQPlayProcess::setSystemPlayerSupportTest({});
}

// A film whose stream never answers: its locations and definitions are tried in turn, each waiting its share of
// the start limit, the loading screen says it is still trying once the first has failed, and the start ends with the
// failure alert at the start limit after the first address was handed to the player, long before all of them
// had waited their time.
TEST_F(FailuresTest, AStreamThatNeverAnswersEndsAtTheStartLimit) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    NQPlayHistoryCommand::clean();
    const std::string media = std::string("/media/") + demo::PlayRoutes::kFilmMedia;
    service.setFault(media, demo::Fault{.delay = 3600});
    const std::size_t before = ui::AlertView::visibleAlerts().size();
    auto player = openPlayer();
    ASSERT_TRUE(player);
    player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
        3, demo::PlayRoutes::kFilmVideo, demo::PlayRoutes::kFilmVideo, 0, demo::PlayRoutes::kFilmName, 7);
    const auto alerted = [&] { return ui::AlertView::visibleAlerts().size() > before; };
    // The next address reaches the player, which asks the media host for it (mpv's report that the load started
    // comes before it opens the stream, and is taken in before time moves on).
    std::weak_ptr<NQMoviePlayerManager> trying;
    std::size_t asked = 0;
    const auto nextAddressTried = [&] {
        if (!waitFor([&] { return alerted() || (player->moviePlayer() && player->moviePlayer() != trying.lock()); }) ||
            alerted() || !service.waitForRequests(media, asked + 1, playertest::kIoCap)) {
            return false;
        }
        trying = player->moviePlayer();
        asked = service.requestCount(media);
        ns::RunLoop::main().runUntilIdle();
        return true;
    };
    ASSERT_TRUE(nextAddressTried());
    const double start = ns::clock().monotonic();
    bool toldStillTrying = false;
    int tried = 1;
    // Each step runs out the player's time-out of the address being tried.
    while (!alerted() && ns::clock().monotonic() - start < 400) {
        clock.advance(media::MoviePlayerController::kStallTimeout);
        tried += nextAddressTried() ? 1 : 0;
        const auto& loading = player->playLoadingView();
        toldStillTrying |=
            loading && !loading->isHidden() && loading->lblLoading()->text() == Controller::kStillTryingText;
    }
    ASSERT_TRUE(alerted());
    EXPECT_LE(ns::clock().monotonic() - start, Controller::kStartLimit);
    EXPECT_EQ(topAlertText(), "播放失败, 请稍后重试");
    EXPECT_TRUE(toldStillTrying);
    EXPECT_EQ(tried, 3) << "addresses tried in turn until the limit";
    service.clearFaults();
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    EXPECT_TRUE(waitForClose());
}

// The app's requests of one kind that are still open: started, and not yet finished, failed or cancelled.
class OpenRequests : public net::Transport {
public:
    explicit OpenRequests(std::function<bool(const net::URLRequest&)> counts)
        : counts_(std::move(counts)), real_(net::Transport::shared()) {}
    TaskId start(const net::URLRequest& request, Handlers h) override {
        if (!counts_(request)) {
            return real_->start(request, std::move(h));
        }
        auto state = state_;
        const auto close = [state](TaskId id) {
            std::lock_guard lock(state->mutex);
            state->open.erase(id);
        };
        auto ids = std::make_shared<std::atomic<TaskId>>(0);
        h.finish = [finish = std::move(h.finish), close, ids] {
            close(*ids);
            finish();
        };
        h.fail = [fail = std::move(h.fail), close, ids](const net::Error& e) {
            close(*ids);
            fail(e);
        };
        std::lock_guard lock(state->mutex); // the handlers wait for the id
        const TaskId id = real_->start(request, std::move(h));
        *ids = id;
        state->open.insert(id);
        return id;
    }
    void cancel(TaskId task) override {
        real_->cancel(task);
        std::lock_guard lock(state_->mutex);
        state_->open.erase(task);
    }
    std::size_t open() const {
        std::lock_guard lock(state_->mutex);
        return state_->open.size();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::set<TaskId> open;
    };
    std::function<bool(const net::URLRequest&)> counts_;
    std::shared_ptr<net::Transport> real_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Every address of the film fails, and the host is asked whether it still serves the stream. A host that ignores
// the range asked for and sends the whole film (here endless, as gigabytes are on a phone's link) is heard from its
// head: the player moves on at once, to the failure alert of a film with nothing after it, without taking in the
// film. A host whose head has not come when the start limit ends the start is no longer asked: the request is
// cancelled with the start (the first address hangs out its share of the limit, so the check begins late in it,
// well within its own time-out).
TEST_F(FailuresTest, TheStreamHostCheckReadsTheHeadAndEndsWithTheStart) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    const std::string media = std::string("/media/") + demo::PlayRoutes::kFilmMedia;
    const auto isCheck = [](const std::string& range) { return range == "bytes=0-0"; };
    // Shared with the service's workers, which may outlive a failed assertion here.
    const auto served = std::make_shared<std::atomic<std::uint64_t>>(0);
    static constexpr std::uint64_t kFilmBytes = 4ull << 30;
    testsupport::HeldAnswers heldChecks, heldLoads;
    for (const bool hostAnswers : {true, false}) {
        SCOPED_TRACE(hostAnswers ? "the host sends the whole film" : "the host does not answer");
        NQPlayHistoryCommand::clean();
        service.clearRequestLog();
        auto loads = std::make_shared<std::atomic<int>>(0);
        service.addRoute("GET", media,
                         [isCheck, served, holdCheck = heldChecks.holder(), holdLoad = heldLoads.holder(), hostAnswers,
                          loads](const demo::Request& q, demo::Response& r) {
                             if (!isCheck(q.header("Range"))) {
                                 if (!hostAnswers && ++*loads == 1) {
                                     holdLoad(q);
                                 }
                                 r.setJSON("{}", 404);
                                 return;
                             }
                             if (!hostAnswers) {
                                 holdCheck(q);
                                 return;
                             }
                             r.contentType = "video/mp4";
                             r.setStream(kFilmBytes, [served](std::uint64_t, std::size_t size) {
                                 // A link of a few MB/s.
                                 std::this_thread::sleep_for(std::chrono::microseconds(size / 4));
                                 *served += size;
                                 return std::string(size, '\0');
                             });
                         });
        const auto checks = std::make_shared<OpenRequests>([media, isCheck](const net::URLRequest& request) {
            return request.url().find(media) != std::string::npos && isCheck(request.valueForHTTPHeaderField("Range"));
        });
        // The app's transport again when this case ends, also through a failed assertion.
        const std::shared_ptr<void> restore(nullptr, [previous = net::Transport::exchangeShared(checks)](void*) {
            net::Transport::exchangeShared(previous);
        });
        const std::size_t before = ui::AlertView::visibleAlerts().size();
        auto player = openPlayer();
        ASSERT_TRUE(player);
        player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
            3, demo::PlayRoutes::kFilmVideo, demo::PlayRoutes::kFilmVideo, 0, demo::PlayRoutes::kFilmName, 7);
        if (hostAnswers) {
            ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlerts().size() == before + 1; }));
            EXPECT_EQ(topAlertText(), "播放失败, 请稍后重试");
            EXPECT_LT(served->load(), kFilmBytes / 100) << "the film was taken in";
        } else {
            // The first address reaches the player (on the main loop), whose request is held (on the service's
            // threads).
            ASSERT_TRUE(waitFor([&] { return player->moviePlayer() != nullptr; }));
            ASSERT_TRUE(service.waitForRequests(media, 1, playertest::kIoCap));
            clock.advance(Controller::kStartLimit - 10); // the first address's share runs out, the rest fail at once
            ASSERT_TRUE(waitFor([&] { return checks->open() == 1; }));
            clock.advance(10);
            ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlerts().size() == before + 1; }));
        }
        // Ended by the time the start's end shows, not later by a time-out of its own.
        EXPECT_EQ(checks->open(), 0u) << "the check went on after its start";
        ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
        EXPECT_TRUE(waitForClose());
    }
    heldChecks.release();
    heldLoads.release();
}

// A film whose first three locations hang: each address handed over gets its share of the start limit (the time
// left over the addresses left, in the order they are tried), so the fourth location, which answers, is asked
// and plays within the limit; it used to come after three waits of 15 s, when the limit had ended the start.
TEST_F(FailuresTest, HangingLocationsLeaveTheNextOneItsTurnWithinTheStartLimit) {
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    NQPlayHistoryCommand::clean();
    const std::string media = std::string("/media/") + demo::PlayRoutes::kFilmMedia;
    service.setFault(media, demo::Fault{.delay = 3600, .count = 3});
    service.clearRequestLog();
    const std::size_t before = ui::AlertView::visibleAlerts().size();
    auto player = openPlayer();
    ASSERT_TRUE(player);
    player->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
        3, demo::PlayRoutes::kFilmVideo, demo::PlayRoutes::kFilmVideo, 0, demo::PlayRoutes::kFilmName, 7);
    const auto alerted = [&] { return ui::AlertView::visibleAlerts().size() > before; };
    const auto playing = [&] { return player->moviePlayer() && player->moviePlayer()->playbackState() == 1; };
    // The address being tried has reached the player, which asked the media host for it (or it plays). Held, so a
    // released facade is not taken for the one still trying (nor its memory for the next one's).
    std::shared_ptr<NQMoviePlayerManager> trying;
    std::size_t asked = 0;
    const auto nextAddressAsked = [&] {
        // The facade is made on the main loop; the request reaches the service on its own threads.
        const bool asking = waitFor([&] { return alerted() || playing() || player->moviePlayer(); }) &&
                            (alerted() || playing() || service.waitForRequests(media, asked + 1, playertest::kIoCap));
        trying = player->moviePlayer();
        asked = service.requestCount(media);
        ns::RunLoop::main().runUntilIdle();
        return asking;
    };
    ASSERT_TRUE(nextAddressAsked());
    const double start = ns::clock().monotonic();
    // Each hanging address: time runs a second at a time until it is given up and the next one asked. The fourth is
    // left to open in real time.
    for (int hanging = 0; hanging < 3 && !alerted(); ++hanging) {
        while (!alerted() && player->moviePlayer() == trying &&
               ns::clock().monotonic() - start < Controller::kStartLimit + 1) {
            clock.advance(1);
            ns::RunLoop::main().runUntilIdle();
        }
        ASSERT_TRUE(nextAddressAsked());
    }
    ASSERT_TRUE(waitFor([&] { return alerted() || playing(); }));
    EXPECT_FALSE(alerted()) << "the start ended before the fourth location played: " << topAlertText() << " at "
                            << ns::clock().monotonic() - start << " s";
    EXPECT_TRUE(playing());
    std::vector<std::string> tried; // the locations' numbers in the order they were handed out
    for (const auto& logged : service.requestLog()) {
        if (logged.path.rfind("/play/dispatch/", 0) == 0) {
            auto n = logged.params.find("n");
            tried.push_back(n == logged.params.end() ? "?" : n->second);
        }
    }
    EXPECT_EQ(tried, (std::vector<std::string>{"0", "1", "2", "3"}));
    service.clearFaults();
}

TEST_F(FailuresTest, AStalledPictureShowsTheSpinnerFromItsSecondTick) {
    // At a hundredth of the speed the picture stays within its first whole second for the whole test.
    auto player = playingPlayer(1, 0, -1, "0.01");
    auto centre = player->viewCenterPlayControl();
    ASSERT_TRUE(centre);
    EXPECT_EQ(player->viewPlayControl()->viewCenter(), centre);
    // The picture has reached its first whole second once a tick sees it there; the next tick finds it still.
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer()->currentPlaybackTime() >= 1.0; }));
    Controller::setLastBufferCheckTime(0);
    clock.advance(1.0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(player->currentBuffLen(), 0);
    clock.advance(1.0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(player->currentBuffLen(), 1);
    EXPECT_FALSE(centre->isLoading()); // one stalled tick is no stall yet
    clock.advance(1.0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(centre->isLoading());
    EXPECT_TRUE(app->isNetworkActivityIndicatorVisible());
    EXPECT_EQ(player->playStatisticsInfo().bufCount, 2);

    // A pause by the user takes the spinner away.
    player->NQPlayControlPause();
    clock.advance(1.0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(centre->isLoading());

    // Without the network a stall interrupts the play (bit 16) instead; the network's return clears it.
    player->NQPlayControlPlay();
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer()->playbackState() == 1; }));
    reachability->setFlags(net::FakeReachability::kNone);
    clock.advance(1.0);
    EXPECT_TRUE(player->playInterruptFlag() & Controller::kInterruptNetwork);
    reachability->setFlags(net::FakeReachability::kWifi);
    ns::NotificationCenter::shared()->post(kNetworkReachabilityChangedNotification);
    EXPECT_FALSE(player->playInterruptFlag() & Controller::kInterruptNetwork);
}

TEST_F(FailuresTest, APreviewStopsAtItsLengthWithItsPrompt) {
    SettingManager::setVideoTrialPlayTime(2);
    // Starting at or beyond the length starts 5 s before its end, not before 0.
    auto player = playingPlayer(30, 1);
    EXPECT_EQ(player->startPosition(), 0);
    auto centre = player->viewCenterPlayControl();
    auto bar = player->viewBottomPlayControl();
    EXPECT_EQ(bar->playTrialState(), 1);
    EXPECT_EQ(centre->trialState(), 1);
    EXPECT_FALSE(centre->backgroundView()->isHidden());

    ASSERT_TRUE(waitFor([&] { return player->moviePlayer()->currentPlaybackTime() >= 2.0; }));
    clock.advance(1.0);                    // the tick at the length: back to 2 s, paused, the prompt asked for once
    EXPECT_TRUE(centre->isVipFinishing()); // 15 s or less were left: the ending phase came first
    EXPECT_FALSE(centre->isCompleteViewHidden());
    EXPECT_TRUE(bar->btnPlay()->isSelected());
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer()->playbackState() == 2; }));
    EXPECT_NEAR(player->moviePlayer()->currentPlaybackTime(), 2.0, 0.1);
    ASSERT_TRUE(player->vipPopView());
    EXPECT_EQ(player->vipPopView()->trialState(), 1);
    EXPECT_TRUE(player->playInterruptFlag() & Controller::kInterruptPopUp);
    auto first = player->vipPopView();
    clock.advance(1.0);
    EXPECT_EQ(player->vipPopView(), first); // no second prompt

    // Closing the purchase pop-up (no purchase here) clears the pop-up bit; the play stays at the end.
    first->close(false);
    EXPECT_FALSE(player->playInterruptFlag() & Controller::kInterruptPopUp);
    EXPECT_EQ(player->moviePlayer()->playbackState(), 2);
}

TEST_F(FailuresTest, AMembersPreviewEndsWithTheFinishPrompt) {
    SettingManager::setVideoTrialPlayTime(1);
    auto player = playingPlayer(0, 5, 3);
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer()->currentPlaybackTime() >= 1.0; }));
    clock.advance(1.0);
    auto prompt = player->finishVipView();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->totalVoucherCount(), 3);
    EXPECT_EQ(player->viewCenterPlayControl()->voucherNumber(), 3);
    EXPECT_EQ(prompt->useButton()->superview().get(), prompt->backgroundView().get());
    EXPECT_FALSE(prompt->knownButton()->superview());
    EXPECT_EQ(prompt->bCloseWhenClickBack, 0);
    // The end of the preview told again while the card is open leaves that card the only one.
    player->NQPlayControlFinishVipPreView(5);
    EXPECT_EQ(player->finishVipView(), prompt);
    const auto cards = [&prompt] {
        const auto& siblings = prompt->superview()->subviews();
        return std::count_if(siblings.begin(), siblings.end(), [](const std::shared_ptr<ui::View>& view) {
            return dynamic_cast<NQFinishVipPreview*>(view.get()) != nullptr;
        });
    };
    EXPECT_EQ(cards(), 1);
    // A clip handed over without a film has nothing to spend a voucher on: the card stays, the play paused.
    prompt->useButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(prompt->superview());
    EXPECT_TRUE(player->playInterruptFlag() & Controller::kInterruptPopUp);
    // The cross closes the card and tells nobody.
    prompt->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    clock.advance(1);
    EXPECT_FALSE(prompt->superview());
    EXPECT_TRUE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted());
}

// The preview's "登录" opens the login page over the player; a login closes it and starts the play again.
TEST_F(FailuresTest, ThePreviewsLoginButtonLogsInAndPlaysAgain) {
    demo::AccountRoutes::install(service, (*config)->salt("loginSign"));
    auto player = playingPlayer(0, 1);
    player->viewCenterPlayControl()->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    clock.advance(1.0);
    const auto popUp = player->loginPopView();
    ASSERT_TRUE(popUp);
    EXPECT_TRUE(player->playInterruptFlag() & Controller::kInterruptPopUp);
    auto login = std::dynamic_pointer_cast<NQLoginViewController>(popUp->navController()->topViewController());
    ASSERT_TRUE(login);
    login->textFieldUsr()->setText(demo::AccountRoutes::kMemberMobile);
    login->textFieldPwd()->setText(demo::AccountRoutes::kMemberPassword);
    const auto before = player->playProcess()->playProcessState();
    login->loginAction();
    ASSERT_TRUE(waitFor([&] { return posted(kUserLoginSuccessNotification) == 1; }));
    clock.advance(1.0);
    EXPECT_TRUE(SettingManager::isVipUser());
    EXPECT_EQ(popUp->superview(), nullptr);
    // The process ran again (this player was handed its address directly, so the new run has no album to find).
    EXPECT_NE(player->playProcess()->playProcessState(), before);
}

// A member holding vouchers plays the single-sale film: its preview ends on the voucher card, a voucher spent
// there makes the film the member's and it plays again, whole.
TEST_F(FailuresTest, AVoucherSpentOnTheCardPlaysTheFilmWhole) {
    SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", demo::PlayRoutes::kVoucherUser},
                                                                   {"username", "demo_voucher"},
                                                                   {"nickname", ""},
                                                                   {"picture", ""},
                                                                   {"email", ""},
                                                                   {"isvip", "1"}}));
    SettingManager::setVideoTrialPlayTime(1);
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}, {"speed", "1"}});
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
    container->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, "100012", "200012", 0,
                                                                                              "", 7);
    NQPopMoviePlayerView::show();
    auto player = container->popMoivePlayer();
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer() && player->moviePlayer()->currentPlaybackTime() >= 1.0; }));
    EXPECT_EQ(player->playProcess()->playTrialState(), 5);
    clock.advance(1.0);
    auto card = player->finishVipView();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->totalVoucherCount(), 3);
    EXPECT_TRUE(player->playInterruptFlag() & Controller::kInterruptPopUp);

    // The voucher names the film's album, which the process may still be fetching.
    ASSERT_TRUE(waitFor([&] { return player->playProcess()->movieDetail() != nullptr; }));
    EXPECT_EQ(player->playProcess()->movieDetail()->getAlbumId(), "100012");
    card->useButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return !(player->playInterruptFlag() & Controller::kInterruptPopUp); }));
    clock.advance(1.0);
    EXPECT_FALSE(card->superview());
    ASSERT_TRUE(waitFor([&] {
        return player->playProcess()->playTrialState() == 0 && player->moviePlayer() &&
               player->moviePlayer()->playbackState() == 1;
    }));
}

} // namespace
