// The software player's facade: a file played headless through the GL view (pictures read back from the view's
// layer), its notifications, late events after a stop, the release, the file probes, and the player facade
// driving it as its software back-end.

#include "mediaplayer/NQMediaPlayerController.h"

#include "mediaplayer/NQMovieGLView.h"
#include "mediaplayer/NQMoviePlayerManagerDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/AudioSink.h"
#include "platform/media/GLContext.h"
#include "platform/media/GLLayer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "tests/mediaplayer/MediaTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr double kCap = 30;
using Player = NQMoviePlayerManager::SoftwarePlayer;

struct Posted {
    std::string name;
    ns::Value userInfo;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!media::GLContext::create()) {
            GTEST_SKIP() << "no EGL surfaceless display";
        }
        for (const char* name : {Player::kPreparedNotification, Player::kPlaybackDidFinishNotification,
                                 Player::kVideoSizePreparedNotification, NQMediaPlayer::kThumbnailNotification}) {
            subscriptions.push_back(center->addObserver(name, nullptr, [this](const ns::Notification& n) {
                {
                    std::lock_guard lock(mutex);
                    posted.push_back({n.name, n.userInfo});
                }
                // Posted on an engine thread: wake the main loop that waits for it.
                ns::dispatchAsyncMain([] {});
            }));
        }
    }
    void TearDown() override {
        if (controller) {
            controller->releasePlayer();
        }
        ns::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<NQMediaPlayerController> make(const std::string& name) {
        controller = NQMediaPlayerController::create(mptest::media(name));
        controller->setAudioSinkFactory([] { return media::makeNullAudioSink(media::NullSinkPace::RealTime); });
        return controller;
    }
    std::vector<Posted> all() {
        std::lock_guard lock(mutex);
        return posted;
    }
    int count(const std::string& name) {
        int n = 0;
        for (const auto& p : all()) {
            n += p.name == name;
        }
        return n;
    }
    bool waitFor(const std::string& name) {
        return ns::RunLoop::main().runUntil([&] { return count(name) > 0; }, kCap);
    }
    // Prepares the file and lays its view out at the given size; null when either failed.
    std::shared_ptr<NQMovieGLView> preparedView(ui::Size viewSize) {
        controller->prepareToPlay();
        EXPECT_TRUE(waitFor(Player::kPreparedNotification));
        auto view = controller->glView();
        EXPECT_TRUE(view);
        if (view) {
            controller->refreshVideoFrame({{0, 0}, viewSize});
            ns::RunLoop::main().runUntilIdle();
        }
        return view;
    }
    // Plays the file to its end at the view's size, then draws one refresh and reads the view's pixels.
    std::vector<std::uint8_t> playToEndAndReadBack(ui::Size viewSize, int* width, int* height) {
        auto view = preparedView(viewSize);
        if (!view) {
            return {};
        }
        controller->play();
        EXPECT_TRUE(view->isDrawing());
        EXPECT_TRUE(waitFor(Player::kPlaybackDidFinishNotification));
        ns::RunLoop::main().runUntilIdle();
        clock.advance(2.0 / 60); // one refresh of the display link
        return view->glLayer().newestRGBA(width, height);
    }

    ns::ManualClockScope clock;
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    std::vector<ns::Subscription> subscriptions;
    std::mutex mutex;
    std::vector<Posted> posted;
    std::shared_ptr<NQMediaPlayerController> controller;
};

int channel(const std::vector<std::uint8_t>& rgba, int width, int x, int y, int c) {
    return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c];
}

TEST_F(ControllerTest, PlaysAFileThroughTheYuvRendererIntoTheView) {
    make("pattern.mp4");
    int width = 0, height = 0;
    auto rgba = playToEndAndReadBack({160, 120}, &width, &height);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    EXPECT_TRUE(controller->glView()->usesYUV());
    // The last picture (number 49): top half luma 40 + 2 x 49, bottom half 200, neutral chroma; full range, so the
    // grey equals the luma. The top row of the picture is the top of the view.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(channel(rgba, width, 160, 60, c), 138, 4);
        EXPECT_NEAR(channel(rgba, width, 160, 180, c), 200, 4);
    }
    // The size came before the prepared notification; the end once, without error.
    const auto events = all();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].name, Player::kVideoSizePreparedNotification);
    EXPECT_EQ(events[0].userInfo.text("size"), "{320, 240}");
    EXPECT_EQ(events[1].name, Player::kPreparedNotification);
    EXPECT_EQ(count(Player::kPlaybackDidFinishNotification), 1);
    for (const auto& e : events) {
        if (e.name == Player::kPlaybackDidFinishNotification) {
            EXPECT_EQ(e.userInfo.text("error"), "0");
        }
    }
    EXPECT_EQ(controller->getVideoNaturalSize().width, 320);
    EXPECT_NEAR(controller->getDuration(), 2.0, 0.05);
}

// Drawn where a point is one pixel (the app's window), the view renders its pictures into a layer of its own
// pixels, not the screen's nominal twice as many: the window then copies each picture instead of shrinking it.
TEST_F(ControllerTest, TheViewRendersAtThePixelsItIsDrawnAt) {
    make("pattern.mp4");
    auto view = preparedView({160, 120});
    ASSERT_TRUE(view);
    auto draw = [&] {
        ui::ImageContext drawn({160, 120}, true, 1.0);
        view->drawContent(drawn.context(), view->bounds());
        return drawn.image();
    };
    draw();
    ns::RunLoop::main().runUntilIdle(); // the layout that follows
    controller->play();
    ASSERT_TRUE(waitFor(Player::kPlaybackDidFinishNotification));
    ns::RunLoop::main().runUntilIdle();
    clock.advance(2.0 / 60); // one refresh of the display link
    int width = 0, height = 0;
    const auto rgba = view->glLayer().newestRGBA(&width, &height);
    ASSERT_EQ(width, 160);
    ASSERT_EQ(height, 120);
    // The last picture (number 49): top half grey 40 + 2 x 49, bottom half 200.
    const auto image = draw();
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(channel(rgba, width, 80, 30, c), 138, 4);
        EXPECT_NEAR(channel(rgba, width, 80, 90, c), 200, 4);
    }
    for (int y : {0, 30, 59, 60, 90, 119}) {
        for (int x : {0, 80, 159}) {
            const std::uint32_t px = image->pixelAt(x, y);
            EXPECT_EQ(static_cast<int>(px >> 16 & 0xff), channel(rgba, width, x, y, 0)) << x << "," << y;
            EXPECT_EQ(static_cast<int>(px & 0xff), channel(rgba, width, x, y, 2)) << x << "," << y;
        }
    }
}

TEST_F(ControllerTest, APictureInAnotherFormatIsDrawnThroughTheRgbRenderer) {
    make("pattern444.mkv");
    int width = 0, height = 0;
    auto rgba = playToEndAndReadBack({32, 24}, &width, &height);
    ASSERT_EQ(width, 64);
    ASSERT_FALSE(controller->glView()->usesYUV());
    // What the ffmpeg CLI converts the same picture to.
    FILE* pipe = popen(("ffmpeg -nostdin -v error -i " + mptest::quoted(mptest::media("pattern444.mkv")) +
                        " -vf 'select=eq(n\\,9)' -f rawvideo -pix_fmt rgb24 - 2>/dev/null")
                           .c_str(),
                       "r");
    ASSERT_TRUE(pipe);
    std::vector<std::uint8_t> reference(64 * 48 * 3);
    ASSERT_EQ(std::fread(reference.data(), 1, reference.size(), pipe), reference.size());
    pclose(pipe);
    for (int y : {10, 40}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(channel(rgba, width, 32, y, c), reference[(static_cast<std::size_t>(y) * 64 + 32) * 3 + c], 8)
                << "row " << y << " channel " << c;
        }
    }
}

// Dragging the knob while paused shows the picture at the new place in the view at once, still paused.
TEST_F(ControllerTest, ASeekWhilePausedShowsItsTargetInTheView) {
    make("seek.mkv");
    auto view = preparedView({160, 120});
    ASSERT_TRUE(view);
    auto engine = controller->engine();
    controller->play();
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return engine->drawnPictures() >= 3; }, kCap));
    controller->pause();
    EXPECT_FALSE(view->isDrawing());
    controller->seekTo(2.0);
    ASSERT_TRUE(ns::RunLoop::main().runUntil(
        [&] {
            auto shown = engine->pictureDst();
            return shown && std::abs(shown->pts - 2.0) <= 0.02; // the picture at 2 s, whatever its rounding
        },
        kCap));
    ns::RunLoop::main().runUntilIdle();
    int width = 0, height = 0;
    auto rgba = view->glLayer().newestRGBA(&width, &height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // Picture 50: top half luma 2 x 50, bottom half 200.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(channel(rgba, width, width / 2, height / 4, c), 100, 4);
        EXPECT_NEAR(channel(rgba, width, width / 2, height * 3 / 4, c), 200, 4);
    }
    EXPECT_EQ(engine->currentState(), MEDIA_PLAYER_PAUSED);
    EXPECT_NEAR(controller->getCurrentPosition(), 2.0, 0.02);
}

TEST_F(ControllerTest, EventsBecomeNotificationsAndLateOnesAfterAStopDoNothing) {
    make("pattern.mp4");
    auto engine = controller->engine();
    controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_VIDEO_SIZE, 1280, 720);
    controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_PREPARED, -1, 0);
    for (int i = 0; i < 2; ++i) {
        controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_PLAYBACK_FINISHED, 0, 0);
    }
    controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_PREPARE_FAILED, 1, 5);
    controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_SEEK_COMPLETE, 0, 0);
    controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_CACHE_PERCENT, 50, 50);
    auto events = all();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].userInfo.text("size"), "{1280, 720}");
    EXPECT_EQ(events[1].name, Player::kPreparedNotification);
    EXPECT_EQ(events[2].userInfo.text("error"), "0");
    EXPECT_EQ(events[3].userInfo.text("error"), "0");
    EXPECT_EQ(events[4].userInfo.text("error"), "1");
    EXPECT_FALSE(controller->viewVideo()) << "no view without video";

    engine->stop();
    controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_PREPARED, 1, 0);
    controller->NQMediaPlyerEventExt1Ext2(engine.get(), MEDIA_RENDER, 0, 0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(all().size(), 5u);
    EXPECT_FALSE(controller->viewVideo());
    EXPECT_EQ(controller->getCurrentPosition(), 0);
}

TEST_F(ControllerTest, AFileThatCannotBePreparedFinishesWithAnError) {
    make("zero.mp4");
    controller->prepareToPlay();
    ASSERT_TRUE(waitFor(Player::kPlaybackDidFinishNotification));
    EXPECT_EQ(all().back().userInfo.text("error"), "1");
    EXPECT_FALSE(controller->viewVideo());
}

TEST_F(ControllerTest, AfterTheReleaseNothingReachesTheFacade) {
    make("seek.mp4");
    controller->prepareToPlay();
    ASSERT_TRUE(waitFor(Player::kPreparedNotification));
    controller->play();
    auto engine = controller->engine();
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return engine->drawnPictures() > 2; }, kCap));
    controller->releasePlayer();
    EXPECT_FALSE(controller->viewVideo());
    EXPECT_FALSE(controller->engine());
    const auto before = all().size();
    // The engine stops on a background queue; whatever it still reports goes nowhere.
    ASSERT_TRUE(mptest::waitUntil([&] { return engine->currentState() == MEDIA_PLAYER_STOPPED; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(all().size(), before);
    EXPECT_EQ(controller->getDuration(), 0);
}

TEST_F(ControllerTest, TheThumbnailIsThePictureAtItsPosition) {
    testsupport::TempFolder folder;
    const std::string png = folder.path() + "/thumb.png";
    const std::string movie = mptest::media("pattern-gop.mp4");
    ASSERT_TRUE(NQMediaPlayerController::requestThumbnailImageOfMovie(movie, 0.5f, 160.0f, png));
    auto image = ui::Image::imageWithContentsOfFile(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 160);
    EXPECT_EQ(image->pixelHeight(), 120);
    // Half of 4 s is the key picture at 2 s, number 50: top luma 20 + 2 x 50, bottom 200, converted from the
    // video range.
    auto grey = [&](int y) { return static_cast<int>(image->pixelAt(80, y) & 0xff); };
    EXPECT_NEAR(grey(30), (120 - 16) * 255 / 219, 5);
    EXPECT_NEAR(grey(90), (200 - 16) * 255 / 219, 5);
    auto events = all();
    ASSERT_EQ(events.size(), 1u);
    const auto& info = events[0].userInfo;
    EXPECT_EQ(info.text("MovieTitle"), "pattern-gop.mp4");
    EXPECT_EQ(info.text("ThumbnailTitle"), "thumb.png");
    EXPECT_EQ(info.text("MovieDuration"), "4");
    EXPECT_EQ(info.text("MovieWidth"), "320");
    EXPECT_EQ(info.text("MovieHeight"), "240");
    const int bitrate = NQMediaPlayerController::getBitrateOfMovie(movie);
    EXPECT_GT(bitrate, 0);
    EXPECT_EQ(info.text("MovieBitrate"), std::to_string(bitrate));

    // Sound only: posted with a zero size and no picture; a file that does not open: nothing.
    const std::string none = folder.path() + "/none.png";
    EXPECT_TRUE(
        NQMediaPlayerController::requestThumbnailImageOfMovie(mptest::media("audio-only.m4a"), 0.5f, 160.0f, none));
    EXPECT_FALSE(std::filesystem::exists(none));
    ASSERT_EQ(all().size(), 2u);
    EXPECT_EQ(all()[1].userInfo.text("MovieWidth"), "0");
    EXPECT_EQ(all()[1].userInfo.text("MovieHeight"), "0");
    EXPECT_FALSE(
        NQMediaPlayerController::requestThumbnailImageOfMovie(folder.path() + "/missing.mp4", 0.5f, 160.0f, none));
    EXPECT_EQ(NQMediaPlayerController::getBitrateOfMovie(folder.path() + "/missing.mp4"), 0);
    EXPECT_EQ(all().size(), 2u);
    // A PNG that cannot be written: still posted and answered true; only the log tells.
    EXPECT_TRUE(
        NQMediaPlayerController::requestThumbnailImageOfMovie(movie, 0.5f, 160.0f, folder.path() + "/no/such/t.png"));
    EXPECT_EQ(all().size(), 3u);
}

// MPEG-TS has no index: the seek to a third of 8 s lands past the only key picture, where nothing decodes.
TEST_F(ControllerTest, AThumbnailOfAFilmWithoutAnIndexOrNearKeyPicturesStartsAgainFromTheFirstPicture) {
    testsupport::TempFolder folder;
    const std::string png = folder.path() + "/far.png";
    ASSERT_TRUE(
        NQMediaPlayerController::requestThumbnailImageOfMovie(mptest::media("far-keys.mpg"), 0.33f, 160.0f, png));
    auto image = ui::Image::imageWithContentsOfFile(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 160);
    EXPECT_EQ(image->pixelHeight(), 120);
    const auto events = all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].userInfo.text("MovieWidth"), "320");
    EXPECT_EQ(events[0].userInfo.text("MovieDuration"), "8");
}

TEST_F(ControllerTest, ThePlayerFacadePlaysAnImportedFileThroughIt) {
    NQMoviePlayerManager::setSoftwarePlayerMaker(
        [](const std::string& path) { return NQMediaPlayerController::create(path); });
    auto manager =
        NQMoviePlayerManager::create(mptest::media("pattern.mp4"), NQMoviePlayerManager::kPlayerTypeSoftware, 1, 0);
    NQMoviePlayerManager::setSoftwarePlayerMaker({});
    ASSERT_TRUE(manager);
    auto backEnd = std::dynamic_pointer_cast<NQMediaPlayerController>(manager->softwarePlayer());
    ASSERT_TRUE(backEnd);
    manager->prepareToPlay();
    ASSERT_TRUE(waitFor(Player::kPreparedNotification));
    EXPECT_EQ(manager->viewVideo(), backEnd->glView());
    manager->play();
    ASSERT_TRUE(waitFor(Player::kPlaybackDidFinishNotification));
    manager->releasePlayer();
    EXPECT_FALSE(backEnd->engine());
}

// Records the facade's delegate calls, on the main thread.
struct FacadeEvents : NQMoviePlayerManagerDelegate {
    void NQMoviePlayerPrepared() override { events.push_back("prepared"); }
    void NQMovieDurationAvailable() override { events.push_back("duration"); }
    std::vector<std::string> events;
};

// The player screen shows the time and the knob once the facade says the duration is there: a film says so with
// its picture's size, sound alone with no picture says so too.
TEST_F(ControllerTest, TheFacadeTellsTheDurationOfSoundAloneAsOfAFilm) {
    const struct {
        const char* file;
        double seconds;
    } cases[] = {{"audio-only.m4a", 0.7}, {"tone.mp3", 3}, {"tone.flac", 3}, {"pattern.mp4", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        NQMoviePlayerManager::setSoftwarePlayerMaker(
            [](const std::string& path) { return NQMediaPlayerController::create(path); });
        auto manager =
            NQMoviePlayerManager::create(mptest::media(c.file), NQMoviePlayerManager::kPlayerTypeSoftware, 1, 0);
        NQMoviePlayerManager::setSoftwarePlayerMaker({});
        ASSERT_TRUE(manager);
        auto backEnd = std::dynamic_pointer_cast<NQMediaPlayerController>(manager->softwarePlayer());
        ASSERT_TRUE(backEnd);
        backEnd->setAudioSinkFactory([] { return media::makeNullAudioSink(media::NullSinkPace::RealTime); });
        auto events = std::make_shared<FacadeEvents>();
        manager->setDelegate(events);
        manager->prepareToPlay();
        ASSERT_TRUE(ns::RunLoop::main().runUntil(
            [&] { return std::find(events->events.begin(), events->events.end(), "prepared") != events->events.end(); },
            kCap));
        EXPECT_EQ(events->events, (std::vector<std::string>{"duration", "prepared"}));
        EXPECT_NEAR(manager->duration(), c.seconds, 0.1);
        manager->releasePlayer();
        ns::RunLoop::main().runUntilIdle();
    }
}

} // namespace
