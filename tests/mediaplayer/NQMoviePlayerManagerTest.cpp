// The player facade over the system player (mpv, against the demo service on loopback) and over a software
// back-end stand-in that reports from its own thread, as the real one does.

#include "mediaplayer/NQMoviePlayerManager.h"

#include "Utility/SettingManager.h"
#include "demo/src/DemoService.h"
#include "mediaplayer/NQMoviePlayerManagerDelegate.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/View.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kCap = 20; // real seconds; only reached when something is broken

using Options = std::vector<std::pair<std::string, std::string>>;

// Records the delegate calls in order, and whether any came off the main thread.
class Recorder : public NQMoviePlayerManagerDelegate {
public:
    void NQMoviePlayerPrepared() override { note("prepared"); }
    void NQMoviePlayerPlayBackDidChange() override { note("change"); }
    void NQMovieDurationAvailable() override { note("duration"); }
    void NQMoviePlayerPlayBackDidFinish(bool error) override {
        note(error ? "finish:error" : "finish");
        if (onFinish) {
            onFinish();
        }
    }
    void NQMoviePlayerIsAirPlayVideoActiveDidChange(bool active) override { note(active ? "airplay:1" : "airplay:0"); }
    void NQMoviePlayerVolumeDidChange() override { note("volume"); }

    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) {
            n += e == event;
        }
        return n;
    }
    // The events without repeats of the same one in a row (playback-state changes come in bursts).
    std::vector<std::string> collapsed() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (out.empty() || out.back() != e) {
                out.push_back(e);
            }
        }
        return out;
    }

    std::vector<std::string> events;
    bool offMain = false;
    std::function<void()> onFinish;

private:
    void note(const std::string& event) {
        offMain |= !ns::RunLoop::isMainThread();
        events.push_back(event);
    }
};

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override { media::MoviePlayerController::setPlayerOptions(fast); }
    void TearDown() override {
        media::MoviePlayerController::setPlayerOptions({});
        EXPECT_TRUE(media::MoviePlayerController::waitForShutdowns(kCap));
    }
    static bool waitFor(const std::function<bool()>& pred) { return ns::RunLoop::main().runUntil(pred, kCap); }

    // Source 2 is a stream, 1 a file of the app's own.
    std::shared_ptr<NQMoviePlayerManager> make(const std::string& url, double adDuration = 0, int type = 0,
                                               int source = 2) {
        auto manager = NQMoviePlayerManager::create(url, type, source, adDuration);
        if (manager) {
            manager->setDelegate(recorder);
        }
        return manager;
    }

    // Untimed, no audio: the 3-second clips play in a fraction of a second.
    const Options fast = {{"vo", "null"},     {"ao", "null"},           {"aid", "no"},
                          {"untimed", "yes"}, {"vd-lavc-threads", "1"}, {"cache-pause", "no"}};
    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    ns::ScopedOverride<media::MusicPlayerController> music{std::make_shared<media::MusicPlayerController>(0.5)};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

class SystemPlayerFacadeTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        ASSERT_TRUE(service.start());
    }
    demo::DemoService service;
};

// The way the player screen drives a play: start time, prepare, play on prepared; then progress, pause, a seek
// that lands, and the end. Every event comes on the main thread, in order; a released facade reports nothing.
TEST_F(SystemPlayerFacadeTest, PlaysTheStreamWithItsEventsInOrder) {
    // Timed at three times the speed, so the film is still running when it is paused.
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"speed", "3"}});
    auto manager = make(service.url("/media/clip_640x360.mp4"));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->playerType(), 0);
    manager->setInitialPlaybackTime(0);
    manager->prepareToPlay();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"volume"}); // at once, so the volume can be shown
    ASSERT_TRUE(waitFor([&] { return recorder->count("prepared") > 0; }));
    manager->play();
    ASSERT_TRUE(waitFor([&] { return manager->currentPlaybackTime() > 0.3; })); // progress
    EXPECT_EQ(manager->naturalSize(), (ui::Size{640, 360}));
    EXPECT_EQ(manager->playbackState(), 1);
    manager->pause();
    EXPECT_EQ(manager->playbackState(), 2);
    double pausedAt = manager->currentPlaybackTime();
    EXPECT_LT(pausedAt, 2.0);

    manager->setCurrentPlaybackTime(2.0);
    ASSERT_TRUE(waitFor([&] { return manager->playbackState() == 2; }));
    EXPECT_NEAR(manager->currentPlaybackTime(), 2.0, 0.05); // the seek landed
    manager->play();
    ASSERT_TRUE(waitFor([&] { return recorder->count("finish") + recorder->count("finish:error") > 0; }));

    EXPECT_FALSE(recorder->offMain);
    EXPECT_EQ(recorder->count("prepared"), 1); // once, though the load state changes again
    EXPECT_EQ(recorder->count("duration"), 1);
    EXPECT_EQ(recorder->count("finish"), 1);
    auto events = recorder->collapsed();
    auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    EXPECT_EQ(events.front(), "volume");
    EXPECT_LT(at("prepared"), at("change"));
    EXPECT_LT(at("duration"), at("finish"));
    EXPECT_EQ(events.back(), "finish");

    std::size_t before = recorder->events.size();
    manager->releasePlayer();
    manager->releasePlayer(); // the second does nothing
    music->setVolume(0.2);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events.size(), before);
    EXPECT_FALSE(manager->moviePlayer());
    EXPECT_EQ(manager->duration(), 0);
    EXPECT_EQ(manager->currentPlaybackTime(), 0);
    EXPECT_EQ(manager->playbackState(), -1);
    EXPECT_FALSE(manager->viewVideo());
    EXPECT_EQ(manager->naturalSize(), (ui::Size{}));
    manager->play(); // nothing to play: nothing happens
    EXPECT_FALSE(music->isGeneratingPlaybackNotifications());
}

// A missing file and a truncated one finish with an error; nothing else is reported as their end.
TEST_F(SystemPlayerFacadeTest, BrokenMediaFinishesWithAnError) {
    std::string truncated = ::testing::TempDir() + "qiro_facade_truncated.mp4";
    {
        std::ifstream in(demo::DemoService::defaultMediaDirectory() + "/clip_640x360.mp4", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1000u);
        std::ofstream(truncated, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    for (const auto& [url, source] : {std::pair{service.url("/media/missing.mp4"), 2}, std::pair{truncated, 1}}) {
        SCOPED_TRACE(url);
        recorder->events.clear();
        auto manager = make(url, 0, 0, source);
        manager->prepareToPlay();
        manager->play();
        ASSERT_TRUE(waitFor([&] { return recorder->count("finish") + recorder->count("finish:error") > 0; }));
        EXPECT_EQ(recorder->count("finish:error"), 1);
        EXPECT_EQ(recorder->count("finish"), 0);
    }
}

// Merged ads: the stream starts at film time -A (back-end 0); the ads read as playing with A seconds left; a
// seek in film time lands at film time + A on the stream.
TEST_F(SystemPlayerFacadeTest, FilmTimeLeavesOutTheMergedAds) {
    auto manager = make(service.url("/media/clip_640x360.mp4"), 1.0);
    EXPECT_EQ(manager->adduration(), 1.0);
    EXPECT_EQ(manager->duration(), -1.0); // before the duration is known
    EXPECT_FALSE(manager->isAdPlaying()); // no position yet
    EXPECT_EQ(manager->getAdPlayCountdown(), -1);
    manager->setInitialPlaybackTime(-1.0);
    EXPECT_EQ(manager->moviePlayer()->initialPlaybackTime(), 0);
    manager->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return !std::isnan(manager->currentPlaybackTime()) && manager->duration() > 0; }));
    EXPECT_NEAR(manager->duration(), 2.0, 0.15);
    EXPECT_NEAR(manager->currentPlaybackTime(), -1.0, 0.05);
    EXPECT_TRUE(manager->isAdPlaying());
    EXPECT_NEAR(manager->getAdPlayCountdown(), 1.0, 0.05);
    EXPECT_NEAR(manager->playableDuration(), manager->moviePlayer()->playableDuration() - 1.0, 1e-9);

    manager->setCurrentPlaybackTime(0.5);
    ASSERT_TRUE(waitFor([&] { return manager->playbackState() == 2; }));
    EXPECT_NEAR(manager->moviePlayer()->currentPlaybackTime(), 1.5, 0.05);
    EXPECT_NEAR(manager->currentPlaybackTime(), 0.5, 0.05);
    EXPECT_FALSE(manager->isAdPlaying());
    EXPECT_EQ(manager->getAdPlayCountdown(), -1);
}

// Finish reasons, foreign senders and the air-play relay, posted as the system player would post them.
TEST_F(SystemPlayerFacadeTest, RelaysOnlyItsOwnPlayersNotifications) {
    auto manager = make(service.url("/media/clip_640x360.mp4"));
    auto other = make(service.url("/media/clip_320x180.mp4"));
    auto otherRecorder = std::make_shared<Recorder>();
    other->setDelegate(otherRecorder);
    const void* own = manager->moviePlayer().get();
    auto finish = [](int reason) {
        return ns::Value::dictionaryOf({{media::MoviePlayerPlaybackDidFinishReasonUserInfoKey, reason}});
    };
    center->post(media::MoviePlayerPlaybackDidFinishNotification, own, {}, finish(2)); // user exit
    center->post(media::MoviePlayerPlaybackDidFinishNotification, own, {}, finish(0)); // ended
    center->post(media::MoviePlayerPlaybackDidFinishNotification, own, {}, finish(1)); // playback error
    center->post(media::MoviePlayerPlaybackDidFinishNotification, nullptr, {}, finish(1));
    center->post(media::MovieDurationAvailableNotification, other->moviePlayer().get());
    center->post(media::MoviePlayerIsAirPlayVideoActiveDidChangeNotification, own);
    center->post(media::MoviePlayerLoadStateDidChangeNotification, own); // load state still unknown
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"finish", "finish", "finish:error", "airplay:0"}));
    EXPECT_EQ(otherRecorder->events, std::vector<std::string>{"duration"});
}

TEST_F(SystemPlayerFacadeTest, LaysTheViewOutAndSwitchesTheScalingMode) {
    auto manager = make(service.url("/media/clip_640x360.mp4"));
    auto view = manager->viewVideo();
    ASSERT_TRUE(view);
    EXPECT_EQ(view, manager->moviePlayer()->view());
    manager->refreshMoviePlayerViewWithScalePlayerStyle(50, 1);
    EXPECT_EQ(view->frame(), (ui::Rect{256, 192, 512, 384}));
    EXPECT_EQ(view->center(), (ui::Point{512, 384}));
    for (int scale : {0, 101, -20, 100}) {
        manager->refreshMoviePlayerViewWithScalePlayerStyle(50, 1);
        manager->refreshMoviePlayerViewWithScalePlayerStyle(scale, 0);
        EXPECT_EQ(view->frame(), (ui::Rect{0, 0, 1024, 768})) << scale;
    }

    auto player = manager->moviePlayer();
    EXPECT_EQ(player->scalingMode(), media::MovieScalingMode::AspectFit); // creation leaves it alone
    manager->changeMoviePlayScalingMode();
    EXPECT_EQ(player->scalingMode(), media::MovieScalingMode::AspectFill);
    EXPECT_EQ(SettingManager::getMoviePlayingMPMovieScalingMode(), 2);
    manager->changeMoviePlayScalingMode();
    EXPECT_EQ(player->scalingMode(), media::MovieScalingMode::AspectFit);
    EXPECT_EQ(SettingManager::getMoviePlayingMPMovieScalingMode(), 1);

    // In fill mode nothing changes, but the facade's mode is written again.
    player->setScalingMode(media::MovieScalingMode::Fill);
    SettingManager::setMoviePlayingMPMovieScalingMode(3);
    manager->changeMoviePlayScalingMode();
    EXPECT_EQ(player->scalingMode(), media::MovieScalingMode::Fill);
    EXPECT_EQ(SettingManager::getMoviePlayingMPMovieScalingMode(), 1);

    // The mode at creation comes from the settings store.
    SettingManager::setMoviePlayingMPMovieScalingMode(3);
    auto next = make(service.url("/media/clip_640x360.mp4"));
    next->moviePlayer()->setScalingMode(media::MovieScalingMode::Fill);
    next->changeMoviePlayScalingMode();
    EXPECT_EQ(SettingManager::getMoviePlayingMPMovieScalingMode(), 3);
}

TEST_F(SystemPlayerFacadeTest, RelaysVolumeChangesUntilReleased) {
    auto manager = make(service.url("/media/clip_640x360.mp4"));
    music->setVolume(0.3); // not yet prepared: not relayed
    EXPECT_TRUE(recorder->events.empty());
    manager->prepareToPlay();
    EXPECT_TRUE(music->isGeneratingPlaybackNotifications());
    music->setVolume(0.4);
    EXPECT_EQ(recorder->count("volume"), 2);
    manager->releasePlayer();
    music->setVolume(0.6);
    EXPECT_EQ(recorder->count("volume"), 2);
    EXPECT_FALSE(music->isGeneratingPlaybackNotifications());
}

TEST_F(FacadeTest, CreationRefusesUnknownTypesAndStoresNoNegativeAdLength) {
    EXPECT_FALSE(NQMoviePlayerManager::create("/x.mp4", 2, 1, 0));
    EXPECT_FALSE(NQMoviePlayerManager::create("/x.mp4", -1, 1, 0));
    EXPECT_EQ(center->observerCount(), 0u);
    auto manager = NQMoviePlayerManager::create("/x.mp4", 0, 1, -5);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->adduration(), 0);
    EXPECT_EQ(manager->moviePlayer()->movieSourceType(), media::MovieSourceType::File);
    EXPECT_TRUE(manager->moviePlayer()->isContentFile());
    EXPECT_EQ(manager->moviePlayer()->contentURL(), "/x.mp4");
    EXPECT_FALSE(manager->moviePlayer()->shouldAutoplay());
    EXPECT_EQ(manager->moviePlayer()->controlStyle(), media::MovieControlStyle::None);
    EXPECT_EQ(manager->duration(), 0); // nothing shifted
    EXPECT_FALSE(manager->isAdPlaying());
    EXPECT_EQ(manager->getAdPlayCountdown(), -1);
    manager.reset();
    EXPECT_EQ(center->observerCount(), 0u); // no observer outlives the facade
}

// --- The software back-end ---

// A software player stand-in: times and size set by the test; reports are posted by the test from a thread
// of its own, as the engine posts them.
class FakeSoftwarePlayer : public NQMoviePlayerManager::SoftwarePlayer {
public:
    explicit FakeSoftwarePlayer(std::string path) : path(std::move(path)) {}
    const void* notificationSender() const override { return this; }
    void prepareToPlay() override { calls.push_back("prepare"); }
    void play() override { calls.push_back("play"); }
    void pause() override { calls.push_back("pause"); }
    void stop() override { calls.push_back("stop"); }
    void seekTo(double seconds) override { seeks.push_back(seconds); }
    double getDuration() override { return duration; }
    double getCurrentPosition() override { return position; }
    double getPlayerableDuration() override { return duration; }
    ui::Size getVideoNaturalSize() override { return size; }
    std::shared_ptr<ui::View> viewVideo() override { return view; }
    void refreshVideoFrame(const ui::Rect& frame) override {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
    }
    void releasePlayer() override { calls.push_back("release"); }

    // Posts from another thread, as the engine does, and waits for that thread (not for the main thread).
    void postFromEngine(const std::string& name, ns::Value userInfo = {}) {
        std::thread([&] { ns::NotificationCenter::shared()->post(name, this, {}, userInfo); }).join();
    }

    std::string path;
    std::vector<std::string> calls;
    std::vector<double> seeks;
    double duration = 0, position = 0;
    ui::Size size;
    std::shared_ptr<ui::View> view;
    std::mutex mutex;
    std::vector<ui::Rect> frames;
};

class SoftwareFacadeTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        NQMoviePlayerManager::setSoftwarePlayerMaker([this](const std::string& path) {
            made = std::make_shared<FakeSoftwarePlayer>(path);
            return made;
        });
    }
    void TearDown() override {
        NQMoviePlayerManager::setSoftwarePlayerMaker(nullptr);
        FacadeTest::TearDown();
    }
    static ns::Value error(const char* value) { return ns::Value::dictionaryOf({{"error", value}}); }
    std::shared_ptr<FakeSoftwarePlayer> made;
};

TEST_F(SoftwareFacadeTest, WithoutTheSoftwarePlayerTypeOneIsNotAvailable) {
    NQMoviePlayerManager::setSoftwarePlayerMaker(nullptr);
    EXPECT_FALSE(make("file:///home/u/Documents/a.avi", 0, 1));
    EXPECT_FALSE(app->isIdleTimerDisabled());
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(SoftwareFacadeTest, DrivesTheBackEndInFilmTime) {
    auto manager = make("file:///home/u/Documents/%E7%94%B5%E5%BD%B1%201.avi", 30, 1);
    ASSERT_TRUE(manager);
    EXPECT_EQ(made->path, "/home/u/Documents/电影 1.avi");
    EXPECT_TRUE(app->isIdleTimerDisabled());
    EXPECT_EQ(manager->playbackState(), -1);
    EXPECT_EQ(manager->observedBitrate(), 0);
    EXPECT_FALSE(manager->viewVideo()); // no video view before a prepared file with video

    made->position = 0;
    EXPECT_EQ(manager->currentPlaybackTime(), -30);
    made->position = 45;
    EXPECT_EQ(manager->currentPlaybackTime(), 15);
    made->duration = 100;
    EXPECT_EQ(manager->duration(), 70);
    EXPECT_EQ(manager->playableDuration(), 70);
    EXPECT_EQ(manager->initialPlaybackTime(), 0);
    manager->setCurrentPlaybackTime(15);
    manager->setInitialPlaybackTime(-30);
    EXPECT_EQ(made->seeks, (std::vector<double>{45, 0}));

    // The ad window: playing from -30 to -1 inclusive; the last second before the film already reads no ad.
    const std::pair<double, double> window[] = {{-30, 30}, {-12.5, 12.5}, {-1, 1},   {-0.5, -1},
                                                {0, -1},   {10, -1},      {-31, -1}, {-29.999, 29.999}};
    for (auto [t, countdown] : window) {
        made->position = t + 30;
        EXPECT_EQ(manager->isAdPlaying(), countdown >= 0) << t;
        // At -30 the software player has no start time to fall back on.
        EXPECT_NEAR(manager->getAdPlayCountdown(), t == -30 ? -0.0 : countdown, 1e-9) << t;
    }

    manager->prepareToPlay();
    manager->play();
    manager->pause();
    manager->stop();
    manager->changeMoviePlayScalingMode(); // system player only
    EXPECT_FALSE(sandbox.defaults()->hasKey(SettingManager::kMovieScalingModeKey));
    manager->releasePlayer();
    manager->releasePlayer();
    EXPECT_EQ(made->calls, (std::vector<std::string>{"prepare", "play", "pause", "stop", "release"}));
    EXPECT_FALSE(app->isIdleTimerDisabled());
    EXPECT_FALSE(manager->softwarePlayer());
}

// Reports raised on the engine's thread reach the delegate on the main thread, later, never inside the post.
TEST_F(SoftwareFacadeTest, EngineReportsReachTheDelegateOnTheMainThread) {
    auto manager = make("/m/clip.mp4", 0, 1);
    made->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kVideoSizePreparedNotification,
                         ns::Value::dictionaryOf({{"size", "{640, 360}"}}));
    made->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPreparedNotification);
    made->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPlaybackDidFinishNotification, error("0"));
    int stranger = 0; // another player's report: ignored
    std::thread([&] { center->post(NQMoviePlayerManager::SoftwarePlayer::kPreparedNotification, &stranger); }).join();
    EXPECT_TRUE(recorder->events.empty()); // handed over, not delivered on the engine thread
    {
        std::lock_guard lock(made->mutex); // the frame was worked out on the engine thread
        EXPECT_EQ(made->frames, (std::vector<ui::Rect>{{0, 96, 1024, 576}}));
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"duration", "prepared", "finish"}));
    EXPECT_FALSE(recorder->offMain);

    // A failed prepare: finished with an error.
    made->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPlaybackDidFinishNotification, error("1"));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events.back(), "finish:error");
}

// The engine may report its end more than once; the player screen releases the facade at the first finish,
// so later ones, and any raised before the release but not yet delivered, are dropped.
TEST_F(SoftwareFacadeTest, FinishesAfterReleaseAreDropped) {
    auto manager = make("/m/clip.mp4", 0, 1);
    auto backEnd = made;
    recorder->onFinish = [&] { manager->releasePlayer(); };
    backEnd->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPlaybackDidFinishNotification, error("0"));
    backEnd->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPlaybackDidFinishNotification, error("0"));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"finish"});
    backEnd->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPlaybackDidFinishNotification, error("1"));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"finish"});

    // Raised, then the facade is released before the main loop delivered it; and a facade that is gone.
    auto second = make("/m/clip.mp4", 0, 1);
    made->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPlaybackDidFinishNotification, error("0"));
    second->releasePlayer();
    auto third = make("/m/clip.mp4", 0, 1);
    made->postFromEngine(NQMoviePlayerManager::SoftwarePlayer::kPreparedNotification);
    third.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"finish"});
}

// Release from another thread runs on the main thread; the main thread never waits for that thread.
TEST_F(SoftwareFacadeTest, ReleaseFromAnotherThreadRunsOnTheMainThread) {
    auto manager = make("/m/clip.mp4", 0, 1);
    bool done = false;
    std::thread releaser([&] {
        manager->releasePlayer();
        done = true;
    });
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return made->calls.size() == 1; }, kCap));
    releaser.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(made->calls, std::vector<std::string>{"release"});
    EXPECT_FALSE(app->isIdleTimerDisabled());
}

TEST_F(SoftwareFacadeTest, FitsThePictureIntoThePlayArea) {
    auto manager = make("/m/clip.mp4", 0, 1);
    struct Case {
        ui::Size video;
        int scale;
        std::vector<ui::Rect> frames;
    };
    const Case cases[] = {
        {{640, 360}, 100, {{0, 96, 1024, 576}}}, {{640, 480}, 100, {{0, 0, 1024, 768}}},
        {{480, 640}, 100, {{224, 0, 576, 768}}}, {{640, 480}, 50, {{256, 192, 512, 384}}},
        {{640, 480}, 0, {{0, 0, 1024, 768}}},    {{0, 0}, 100, {}}, // no video, or not known yet: nothing applied
    };
    for (const auto& c : cases) {
        made->frames.clear();
        made->size = c.video;
        manager->refreshMoviePlayerViewWithScalePlayerStyle(c.scale, 1);
        EXPECT_EQ(made->frames, c.frames) << c.video.width << "x" << c.video.height << " at " << c.scale;
    }
    manager->releasePlayer();
    made->frames.clear();
    made->size = {640, 480};
    manager->refreshMoviePlayerViewWithScalePlayerStyle(100, 1);
    EXPECT_TRUE(made->frames.empty());
}

} // namespace
