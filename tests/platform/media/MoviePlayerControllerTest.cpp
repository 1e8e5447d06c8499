// The movie player against real media: the demo service's mp4 and HLS over loopback HTTP and a local file,
// played by mpv with null outputs (fast, untimed) or with the software renderer into the movie view.

#include "platform/media/MoviePlayerController.h"

#include "demo/src/DemoService.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MovieView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "tests/platform/media/MediaTestFiles.h"
#include "tests/support/LoopbackTest.h"
#include "tests/support/PollUntil.h"
#include "tests/support/RawTlsServer.h"
#include "tests/support/TlsServer.h"

#include <gtest/gtest.h>
#include <mpv/client.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using media::MovieLoadStatePlayable;
using media::MovieLoadStatePlaythroughOK;
using media::MoviePlaybackState;
using media::MoviePlayerController;

constexpr double kCap = 20; // real seconds; only reached when something is broken

using Options = std::vector<std::pair<std::string, std::string>>;

// No audio and no clock: the 3-second clips play in a fraction of a second. One decoding thread: setting up a
// frame-threaded decoder takes longer than these clips take to decode. No pausing for the cache: playback this
// fast can outrun even a local file's read-ahead on a busy machine, and would then be interrupted now and then
// (the stall test turns it back on).
Options fastOptions(Options more = {}) {
    Options options = {{"vo", "null"},     {"ao", "null"},           {"aid", "no"},
                       {"untimed", "yes"}, {"vd-lavc-threads", "1"}, {"cache-pause", "no"}};
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

struct Posted {
    std::string name;
    ns::Value userInfo;
    MoviePlaybackState state;
    unsigned loadState;
};

// Records every movie notification whose sender is the player.
class Recorder {
public:
    explicit Recorder(const MoviePlayerController* player) {
        for (const char* name :
             {media::MoviePlayerLoadStateDidChangeNotification, media::MoviePlayerPlaybackStateDidChangeNotification,
              media::MoviePlayerPlaybackDidFinishNotification, media::MovieDurationAvailableNotification,
              media::MovieNaturalSizeAvailableNotification}) {
            subs_.push_back(
                ns::NotificationCenter::shared()->addObserver(name, player, [this, player](const ns::Notification& n) {
                    posted.push_back({n.name, n.userInfo, player->playbackState(), player->loadState()});
                }));
        }
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& p : posted) {
            n += p.name == name;
        }
        return n;
    }
    int index(const std::string& name) const {
        for (std::size_t i = 0; i < posted.size(); ++i) {
            if (posted[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::vector<MoviePlaybackState> states() const {
        std::vector<MoviePlaybackState> out;
        for (const auto& p : posted) {
            if (p.name == media::MoviePlayerPlaybackStateDidChangeNotification) {
                out.push_back(p.state);
            }
        }
        return out;
    }
    int finishReason() const {
        for (const auto& p : posted) {
            if (p.name == media::MoviePlayerPlaybackDidFinishNotification) {
                return p.userInfo.value(media::MoviePlayerPlaybackDidFinishReasonUserInfoKey).intValue();
            }
        }
        return -1;
    }
    std::vector<Posted> posted;

private:
    std::vector<ns::Subscription> subs_;
};

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.start());
        MoviePlayerController::setPlayerOptions(fastOptions());
    }
    void TearDown() override {
        MoviePlayerController::setPlayerOptions({});
        MoviePlayerController::setLargestPicture(MoviePlayerController::kLargestPictureWidth,
                                                 MoviePlayerController::kLargestPictureHeight);
        EXPECT_TRUE(MoviePlayerController::waitForShutdowns(kCap));
    }

    // The loop wakes for its own work only, and some conditions change on the service's threads alone (a request
    // that is never answered): it is run in short slices so such a change is seen when it happens.
    static bool waitFor(const std::function<bool()>& pred) { return testsupport::pollUntil(pred, kCap, 0.02); }
    // A load that gets nothing is still on a second before the stall's time-out and failed just after it.
    void expectFailsAtTheStallTimeout(const MoviePlayerController& player, Recorder& rec) {
        auto finished = [&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; };
        clock_.advance(MoviePlayerController::kStallTimeout - 1);
        EXPECT_FALSE(ns::RunLoop::main().runUntil(finished, 0.5));
        clock_.advance(1.5);
        ASSERT_TRUE(waitFor(finished));
        EXPECT_EQ(rec.finishReason(), static_cast<int>(media::MovieFinishReason::PlaybackError));
        EXPECT_EQ(player.playbackState(), MoviePlaybackState::Stopped);
    }
    // Whether a 3-second clip played past 2 s comes round to its first second.
    static bool loopsBackToTheStart(const MoviePlayerController& player) {
        double highest = 0;
        bool wrapped = false;
        return waitFor([&] {
            double t = player.currentPlaybackTime();
            if (!std::isnan(t)) {
                wrapped |= highest > 2.0 && t < 1.0;
                highest = std::max(highest, t);
            }
            return wrapped;
        });
    }
    static std::string localFile(const std::string& name) {
        return demo::DemoService::defaultMediaDirectory() + "/" + name;
    }
    // A player of a web address, or of a file the app made (a download, an import).
    static std::shared_ptr<MoviePlayerController> playerOf(const std::string& address, bool file) {
        auto player = std::make_shared<MoviePlayerController>();
        if (file) {
            player->setContentFile(address);
        } else {
            player->setContentURL(address);
        }
        return player;
    }
    static std::shared_ptr<MoviePlayerController> playerOfFile(const std::string& path) { return playerOf(path, true); }

    ns::ManualClockScope clock_;
    demo::DemoService service_;
};

struct Source {
    const char* label;
    std::string (*url)(const demo::DemoService&);
    double width, height;
    bool file = false; // an app-made file
};

// Every kind of source loads, reports its facts, plays to the end and finishes with reason "ended".
TEST_F(MoviePlayerTest, PlaysEverySourceKindToTheEnd) {
    const Source sources[] = {
        {"mp4 over HTTP", [](const demo::DemoService& s) { return s.url("/media/clip_320x180.mp4"); }, 320, 180},
        {"HLS", [](const demo::DemoService& s) { return s.url("/media/hls/index.m3u8"); }, 640, 360},
        {"local file", [](const demo::DemoService&) { return localFile("clip_320x180.mp4"); }, 320, 180, true},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.label);
        auto player = playerOf(source.url(service_), source.file);
        player->setShouldAutoplay(false);
        Recorder rec(player.get());
        EXPECT_TRUE(std::isnan(player->currentPlaybackTime()));
        EXPECT_EQ(player->duration(), 0);
        EXPECT_EQ(player->loadState(), 0u);

        player->prepareToPlay();
        ASSERT_TRUE(waitFor([&] {
            return rec.count(media::MovieDurationAvailableNotification) > 0 &&
                   rec.count(media::MovieNaturalSizeAvailableNotification) > 0;
        }));
        EXPECT_EQ(player->loadState(), MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
        EXPECT_TRUE(player->isPreparedToPlay());
        EXPECT_NEAR(player->duration(), 3.0, 0.15);
        EXPECT_EQ(player->naturalSize().width, source.width);
        EXPECT_EQ(player->naturalSize().height, source.height);
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped); // prepared, not playing
        EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 0);
        ASSERT_TRUE(waitFor([&] { return player->playableDuration() > 0; }));
        EXPECT_LE(player->playableDuration(), player->duration());

        player->play();
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
        ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
        EXPECT_EQ(rec.finishReason(), 0);
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_NEAR(player->currentPlaybackTime(), player->duration(), 0.5); // a film played out stands at its end
        EXPECT_EQ(rec.states(), (std::vector{MoviePlaybackState::Playing, MoviePlaybackState::Stopped}));
        EXPECT_LT(rec.index(media::MoviePlayerLoadStateDidChangeNotification),
                  rec.index(media::MoviePlayerPlaybackDidFinishNotification));
        EXPECT_EQ(rec.count(media::MovieDurationAvailableNotification), 1);
        EXPECT_TRUE(player->errorLog().events.empty());
    }
}

TEST_F(MoviePlayerTest, SeeksPausesAndPlaysOn) {
    auto player = std::make_shared<MoviePlayerController>(service_.url("/media/clip_640x360.mp4"));
    player->setShouldAutoplay(false);
    Recorder rec(player.get());
    player->setCurrentPlaybackTime(1.0); // before loading: lost
    EXPECT_TRUE(rec.posted.empty());
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return player->isPreparedToPlay() && !std::isnan(player->currentPlaybackTime()); }));
    EXPECT_NEAR(player->currentPlaybackTime(), 0.0, 0.05);

    player->setCurrentPlaybackTime(2.0);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::SeekingForward);
    EXPECT_EQ(player->currentPlaybackTime(), 2.0); // the target while seeking
    ASSERT_TRUE(waitFor([&] { return player->playbackState() == MoviePlaybackState::Paused; }));
    EXPECT_NEAR(player->currentPlaybackTime(), 2.0, 0.05);

    player->setCurrentPlaybackTime(0.5);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::SeekingBackward);
    ASSERT_TRUE(waitFor([&] { return player->playbackState() == MoviePlaybackState::Paused; }));
    EXPECT_NEAR(player->currentPlaybackTime(), 0.5, 0.05);
    EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 0); // paused: it did not run off

    player->play();
    player->pause();
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);
    player->play();
    ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
    EXPECT_EQ(rec.finishReason(), 0);
    EXPECT_EQ(rec.states(),
              (std::vector{MoviePlaybackState::SeekingForward, MoviePlaybackState::Paused,
                           MoviePlaybackState::SeekingBackward, MoviePlaybackState::Paused, MoviePlaybackState::Playing,
                           MoviePlaybackState::Paused, MoviePlaybackState::Playing, MoviePlaybackState::Stopped}));
}

// Autoplay (the default) plays once loaded; repeat mode one loops without finishing; a new URL stops the old
// movie without a did-finish and plays at the next play().
TEST_F(MoviePlayerTest, AutoplaysRepeatsAndSwitchesMovies) {
    auto player = playerOfFile(localFile("clip_320x180.mp4"));
    EXPECT_TRUE(player->shouldAutoplay());
    player->setRepeatMode(media::MovieRepeatMode::One);
    Recorder rec(player.get());
    player->prepareToPlay();
    ASSERT_TRUE(loopsBackToTheStart(*player));
    EXPECT_EQ(rec.states().front(), MoviePlaybackState::Playing);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 0);

    player->setContentFile(localFile("clip_640x360.mp4"));
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_TRUE(std::isnan(player->currentPlaybackTime()));
    player->setRepeatMode(media::MovieRepeatMode::None);
    player->play();
    ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
    EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 1);
    EXPECT_EQ(rec.finishReason(), 0);
    EXPECT_EQ(player->naturalSize().width, 640);
}

// A core made ahead of its player serves the next load with the player's own settings (repeat mode one loops it,
// events and the finish reach the player), and one made under options no longer in force is not used: the player
// then renders into its view as the current options say.
TEST_F(MoviePlayerTest, PreparedCoreServesTheNextLoadUnderTheCurrentOptions) {
    MoviePlayerController::prepareCore();
    auto looping = playerOfFile(localFile("clip_320x180.mp4"));
    looping->setRepeatMode(media::MovieRepeatMode::One);
    Recorder rec(looping.get());
    looping->play();
    ASSERT_TRUE(loopsBackToTheStart(*looping));
    looping->stop();
    EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 1);
    EXPECT_EQ(rec.finishReason(), 0);

    MoviePlayerController::prepareCore(); // without video output
    MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"aid", "no"}, {"vd-lavc-threads", "1"}});
    auto rendering = playerOfFile(localFile("clip_640x360.mp4"));
    rendering->setShouldAutoplay(false);
    rendering->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return rendering->view()->frameCount() > 0; }));
    EXPECT_EQ(rendering->view()->currentVideoFrame()->pixelWidth(), 640);
}

TEST_F(MoviePlayerTest, InitialPlaybackTimeStartsTheNextLoadThere) {
    auto player = playerOfFile(localFile("clip_320x180.mp4"));
    player->setShouldAutoplay(false);
    player->setInitialPlaybackTime(2.0);
    EXPECT_EQ(player->initialPlaybackTime(), 2.0);
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return !std::isnan(player->currentPlaybackTime()); }));
    EXPECT_NEAR(player->currentPlaybackTime(), 2.0, 0.05);

    Recorder rec(player.get());
    player->stop();
    player->setInitialPlaybackTime(-5); // any negative resets
    EXPECT_EQ(player->initialPlaybackTime(), -1);
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return !std::isnan(player->currentPlaybackTime()); }));
    EXPECT_NEAR(player->currentPlaybackTime(), 0.0, 0.05);
}

// A start at or past the movie's end (a resume point of a longer movie) plays it from its start; it is not an end.
TEST_F(MoviePlayerTest, AStartPastTheEndPlaysFromTheStart) {
    for (double start : {3.5, 90.0}) {
        SCOPED_TRACE(start);
        MoviePlayerController::setPlayerOptions(fastOptions({{"untimed", "no"}}));
        auto player = playerOfFile(localFile("clip_320x180.mp4"));
        Recorder rec(player.get());
        player->setInitialPlaybackTime(start);
        player->play();
        double lowest = 1e9;
        ASSERT_TRUE(waitFor([&] {
            const double t = player->currentPlaybackTime();
            lowest = std::isnan(t) ? lowest : std::min(lowest, t);
            return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0;
        }));
        EXPECT_LT(lowest, 1.0);
        EXPECT_EQ(rec.finishReason(), static_cast<int>(media::MovieFinishReason::PlaybackEnded));
        EXPECT_NEAR(player->currentPlaybackTime(), 3.0, 0.2);
        ns::RunLoop::main().runUntil([] { return false; }, 0.3);
        EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 1);
    }
}

// Stop finishes once with reason 0; the core's own end of the stopped load does not finish it again.
TEST_F(MoviePlayerTest, StopFinishesOnce) {
    auto player = std::make_shared<MoviePlayerController>(service_.url("/media/clip_640x360.mp4"));
    Recorder rec(player.get());
    player->stop(); // nothing loaded: nothing to finish
    EXPECT_TRUE(rec.posted.empty());
    player->setShouldAutoplay(false);
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return player->isPreparedToPlay(); }));
    player->play();
    player->stop();
    player->stop();
    EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 1);
    EXPECT_EQ(rec.finishReason(), 0);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_TRUE(std::isnan(player->currentPlaybackTime()));

    // A new load after the stop: only its own notifications come.
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return player->isPreparedToPlay() && player->duration() > 0; }));
    EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 1);
}

// A 404, a refused connection, a truncated file and a body cut short finish with reason "playback error" and log it.
TEST_F(MoviePlayerTest, FailuresFinishWithPlaybackError) {
    demo::DemoService closed;
    ASSERT_TRUE(closed.start());
    std::string refused = closed.url("/media/clip_320x180.mp4");
    closed.stop();
    // A download cut in half (the connection closed early), kept as a file.
    std::string truncated = ::testing::TempDir() + "qiro_truncated_clip.mp4";
    {
        std::ifstream in(localFile("clip_640x360.mp4"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1000u);
        std::ofstream(truncated, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }

    // Every answer declares the whole length and sends half; mpv's reconnects (from the cut, then from the
    // start) get the same half, and their back-off is cut to one immediate retry.
    demo::Fault cut;
    cut.truncateBody = true;
    cut.ignoreRange = true;
    service_.setFault("/media/clip_640x360.mp4", cut);
    MoviePlayerController::setPlayerOptions(fastOptions({{"stream-lavf-o", "reconnect_delay_max=0"}}));
    const std::tuple<const char*, std::string, bool> cases[] = {
        {"404", service_.url("/media/missing.mp4"), false},
        {"refused", refused, false},
        {"truncated file", truncated, true},
        {"body cut short", service_.url("/media/clip_640x360.mp4"), false},
    };
    for (const auto& [label, url, file] : cases) {
        SCOPED_TRACE(label);
        auto player = playerOf(url, file);
        Recorder rec(player.get());
        player->play();
        ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
        EXPECT_EQ(rec.finishReason(), 1);
        auto info = rec.posted[rec.index(media::MoviePlayerPlaybackDidFinishNotification)].userInfo;
        EXPECT_FALSE(info.dict("error").text("description").empty());
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        ASSERT_EQ(player->errorLog().events.size(), 1u);
        EXPECT_EQ(player->errorLog().events[0].URI, url);
        player->stop(); // already finished: no second notification
        EXPECT_EQ(rec.count(media::MoviePlayerPlaybackDidFinishNotification), 1);
    }
}

// Loads that can never produce media finish with an error instead of playing nothing for ever: an HLS
// playlist whose only segment cannot be fetched, a local playlist of files that are no media, and a local
// playlist naming a local movie (a playlist never opens other local files). So do remote addresses that are no web
// address, refused before anything opens: a filter graph that would write a file of the address's choosing, a file
// read through FFmpeg, a list of local files.
TEST_F(MoviePlayerTest, LoadsThatCannotProduceMediaFinishWithAnError) {
    demo::DemoService closed;
    ASSERT_TRUE(closed.start());
    const std::string deadSegment = closed.url("/media/seg0.ts");
    closed.stop();
    mediatest::TempFolder dir;
    const std::string hls = dir.file("dead.m3u8");
    std::ofstream(hls) << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
                       << "#EXTINF:4.0,\n"
                       << deadSegment << "\n#EXT-X-ENDLIST\n";
    const std::string text = dir.file("notes.txt");
    std::ofstream(text) << "not a movie\n";
    const std::string texts = dir.file("texts.m3u");
    std::ofstream(texts) << text << "\n" << text << "\n";
    const std::string movies = dir.file("movies.m3u");
    std::ofstream(movies) << localFile("clip_320x180.mp4") << "\n";
    const std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                 "#EXTINF:4.0,\n" +
                                 deadSegment + "\n#EXT-X-ENDLIST\n";
    service_.addRoute("GET", "/media/dead/index.m3u8", [playlist](const demo::Request&, demo::Response& r) {
        r.contentType = "application/vnd.apple.mpegurl";
        r.body = playlist;
    });
    const std::tuple<const char*, std::string, bool> cases[] = {
        {"served hls with a dead segment", service_.url("/media/dead/index.m3u8"), false},
        {"hls with a dead segment", hls, true},
        {"playlist of texts", texts, true},
        {"playlist naming a local movie", movies, true},
        {"filter graph", "av://lavfi:testsrc=size=32x32:duration=1,metadata=mode=print:file=" + dir.file("written"),
         false},
        {"file through FFmpeg", "lavf://file:" + localFile("clip_320x180.mp4"), false},
        {"list of local files", "edl://" + localFile("clip_320x180.mp4"), false},
    };
    for (const auto& [label, url, file] : cases) {
        SCOPED_TRACE(label);
        auto player = playerOf(url, file);
        Recorder rec(player.get());
        player->play();
        ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
        EXPECT_EQ(rec.finishReason(), 1);
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_LE(player->duration(), 0) << "no movie was opened";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("written")));
}

// What a load is, not how long it lasts, tells a lone picture from a film: a PNG or JPEG served as the film (no
// sound) finishes with the not-a-movie error, while films without sound of under a second (0.8 s, one frame) play
// to their end, served or as the app's own file. A silent stream whose connection closes in its first second is a
// failure of that address (its next one may serve it), not the not-a-movie error.
TEST_F(MoviePlayerTest, ALonePictureIsNoMovieAShortFilmIsOne) {
    mediatest::TempFolder folder;
    const std::string picture = folder.file("picture.png");
    const std::string photo = folder.file("photo.jpg");
    const std::string frame = folder.file("frame.mp4");
    const std::string shortFilm = folder.file("short.mp4");
    const std::string stream = folder.file("stream.ts");
    const std::vector<std::string> still = {"-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1"};
    const std::vector<std::pair<std::vector<std::string>, std::string>> makes = {
        {still, picture},
        {still, photo},
        {{"-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1", "-c:v", "libx264", "-preset", "ultrafast"},
         frame},
        {{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "0.8", "-c:v", "libx264", "-preset", "ultrafast"},
         shortFilm},
        {{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "1.6", "-c:v", "libx264", "-preset", "ultrafast"},
         stream},
    };
    for (const auto& [arguments, out] : makes) {
        std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.push_back(out);
        ASSERT_TRUE(mediatest::run(command)) << out;
    }
    for (const auto& [route, file, type] :
         {std::tuple{"/served/picture", picture, "image/png"}, std::tuple{"/served/photo", photo, "image/jpeg"},
          std::tuple{"/served/frame.mp4", frame, "video/mp4"}, std::tuple{"/served/short.mp4", shortFilm, "video/mp4"},
          std::tuple{"/served/cut.ts", stream, "video/mp2t"}}) {
        std::ifstream in(file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        service_.addRoute("GET", route, [body, type = std::string(type)](const demo::Request&, demo::Response& r) {
            r.contentType = type;
            r.body = body;
        });
    }
    // Every answer declares the whole length and sends half (0.8 s); mpv's reconnects get the same half.
    demo::Fault cut;
    cut.truncateBody = true;
    cut.ignoreRange = true;
    service_.setFault("/served/cut.ts", cut);
    MoviePlayerController::setPlayerOptions(fastOptions({{"stream-lavf-o", "reconnect_delay_max=0"}}));
    const struct {
        const char* label;
        std::string address;
        bool file;
        int reason;
        int error;
    } cases[] = {
        {"a lone picture", service_.url("/served/picture"), false, 1, MoviePlayerController::kErrorNotAMovie},
        {"a lone photo", service_.url("/served/photo"), false, 1, MoviePlayerController::kErrorNotAMovie},
        {"a film of 0.8 s", service_.url("/served/short.mp4"), false, 0, 0},
        {"a film of one frame", service_.url("/served/frame.mp4"), false, 0, 0},
        {"an own file of 0.8 s", shortFilm, true, 0, 0},
        {"a clip without sound", localFile("clip_320x180.mp4"), true, 0, 0},
        {"a stream cut in its first second", service_.url("/served/cut.ts"), false, 1, MPV_ERROR_GENERIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto player = playerOf(c.address, c.file);
        Recorder rec(player.get());
        player->play();
        ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
        EXPECT_EQ(rec.finishReason(), c.reason);
        const auto errors = player->errorLog().events;
        if (c.reason == 1) {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.back().errorStatusCode, c.error) << errors.back().errorComment;
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

// The names of the files of one folder that anyone opened since the watch began (inotify).
class OpenedFiles {
public:
    explicit OpenedFiles(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
        }
    }
    ~OpenedFiles() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    bool watching() const { return fd_ >= 0; }
    const std::set<std::string>& names() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                return names_;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0) {
                    names_.insert(e->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int fd_;
    std::set<std::string> names_;
};

// A content URL is a web address whatever it looks like: a file URL or a bare path (of a film, of a text, of no
// file) fails at the load without opening anything, with the error of any other address that is no web address.
// Only the app's own file, given as one, plays.
TEST_F(MoviePlayerTest, AContentURLNeverOpensALocalFile) {
    mediatest::TempFolder dir;
    const std::string film = dir.file("film.mp4");
    std::filesystem::copy_file(localFile("clip_320x180.mp4"), film);
    const std::string text = dir.file("passwd");
    std::ofstream(text) << "root:x:0:0:root:/root:/bin/sh\n";
    const std::pair<const char*, std::string> cases[] = {
        {"file URL of a film", "file://" + film},
        {"file URL without a host part", "file:" + film},
        {"path of a film", film},
        {"file URL of a text", "file://" + text},
        {"path of no file", dir.file("missing.mp4")},
    };
    for (const auto& [label, address] : cases) {
        SCOPED_TRACE(label);
        OpenedFiles opened(dir.path());
        ASSERT_TRUE(opened.watching());
        auto player = std::make_shared<MoviePlayerController>(address);
        Recorder rec(player.get());
        player->play();
        ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
        EXPECT_EQ(rec.finishReason(), 1);
        ASSERT_FALSE(player->errorLog().events.empty());
        EXPECT_EQ(player->errorLog().events.back().errorComment, "not a web address");
        EXPECT_EQ(player->loadState(), 0u);
        EXPECT_TRUE(opened.names().empty()) << *opened.names().begin() << " was opened";
    }
    OpenedFiles opened(dir.path());
    auto own = playerOfFile(film);
    Recorder rec(own.get());
    own->play();
    ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
    EXPECT_EQ(rec.finishReason(), 0);
    EXPECT_EQ(opened.names().count("film.mp4"), 1u);
}

// A local file plays as the one medium it is. An HLS or concatenation list whose entries are movies beside it
// opens none of them, also when the list is named like a movie, and finishes with an error; a movie plays to its
// end without opening the subtitle file beside it.
TEST_F(MoviePlayerTest, LocalFilesOpenAsSingleMediaOnly) {
    mediatest::TempFolder dir;
    ASSERT_TRUE(mediatest::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", localFile("clip_320x180.mp4"), "-c",
                                "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "-hls_segment_filename",
                                dir.file("part%d.ts"), dir.file("list.m3u8")}));
    std::filesystem::copy_file(dir.file("list.m3u8"), dir.file("list.mp4"));
    std::filesystem::copy_file(localFile("clip_320x180.mp4"), dir.file("entry.mp4"));
    std::ofstream(dir.file("concat.mp4")) << "ffconcat version 1.0\nfile entry.mp4\nfile entry.mp4\n";
    std::filesystem::copy_file(localFile("clip_320x180.mp4"), dir.file("movie.mp4"));
    std::ofstream(dir.file("movie.srt")) << "1\n00:00:00,000 --> 00:00:02,000\n字幕\n\n";

    const struct {
        const char* name;
        int reason;
        std::vector<std::string> unopened;
    } cases[] = {
        {"list.m3u8", 1, {"part0.ts", "part1.ts", "part2.ts"}},
        {"list.mp4", 1, {"part0.ts", "part1.ts", "part2.ts"}},
        {"concat.mp4", 1, {"entry.mp4"}},
        {"movie.mp4", 0, {"movie.srt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFiles opened(dir.path());
        ASSERT_TRUE(opened.watching());
        auto player = playerOfFile(dir.file(c.name));
        Recorder rec(player.get());
        player->play();
        ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
        EXPECT_EQ(rec.finishReason(), c.reason);
        EXPECT_EQ(opened.names().count(c.name), 1u) << "the file itself is read";
        for (const auto& name : c.unopened) {
            EXPECT_EQ(opened.names().count(name), 0u) << name << " was opened";
        }
        if (c.reason != 0) {
            EXPECT_LE(player->duration(), 0) << "no movie was opened";
        }
    }
}

// Whether a UDP socket of this process or another is bound to the port (read from the kernel's table, without
// binding it).
bool udpPortBound(int port) {
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X ", port);
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string slot, local;
            fields >> slot >> local;
            if ((local + " ").find(wanted) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

// A web answer opens only web protocols beneath it: a session description served over http (which would have the
// player bind UDP ports on every interface and take RTP from anyone) and an HLS playlist naming local segments
// both fail without opening a socket or a file.
TEST_F(MoviePlayerTest, AWebAnswerOpensNothingButTheWeb) {
    mediatest::TempFolder dir;
    ASSERT_TRUE(mediatest::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", localFile("clip_320x180.mp4"), "-c",
                                "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "-hls_segment_filename",
                                dir.file("part%d.ts"), dir.file("list.m3u8")}));
    std::string localList;
    {
        std::ifstream in(dir.file("list.m3u8"));
        for (std::string line; std::getline(in, line);) {
            localList += (line.rfind("part", 0) == 0 ? "file://" + dir.file(line) : line) + "\n";
        }
    }
    const int port = [] { // an even port with a free one above it, as RTP takes them
        for (int tries = 0; tries < 100; ++tries) {
            const testsupport::SilentPort probe(false);
            const int even = probe.port() + probe.port() % 2;
            if (probe.port() != 0 && !udpPortBound(even) && !udpPortBound(even + 1)) {
                return even;
            }
        }
        return 0;
    }();
    ASSERT_NE(port, 0);
    const std::string description = "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=clip\nc=IN IP4 127.0.0.1\nt=0 0\nm=video " +
                                    std::to_string(port) + " RTP/AVP 96\na=rtpmap:96 MP4V-ES/90000\n";
    const struct {
        const char* path;
        const char* type;
        std::string body;
    } cases[] = {{"/answer/session.sdp", "application/sdp", description},
                 {"/answer/local.m3u8", "application/vnd.apple.mpegurl", localList}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        service_.addRoute("GET", c.path,
                          [type = std::string(c.type), body = c.body](const demo::Request&, demo::Response& r) {
                              r.contentType = type;
                              r.body = body;
                          });
        OpenedFiles opened(dir.path());
        ASSERT_TRUE(opened.watching());
        auto player = std::make_shared<MoviePlayerController>(service_.url(c.path));
        Recorder rec(player.get());
        player->play();
        // The kernel's table is watched on a thread of its own: a bound port posts nothing to the main loop.
        std::atomic<bool> bound{false}, done{false};
        std::thread watcher([&] {
            while (!done && !bound) {
                if (udpPortBound(port)) {
                    bound = true;
                    ns::RunLoop::main().post([] {});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const bool ended =
            waitFor([&] { return bound || rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; });
        done = true;
        watcher.join();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(bound) << "the player bound UDP port " << port;
        EXPECT_EQ(rec.finishReason(), 1);
        EXPECT_EQ(opened.names().count("part0.ts"), 0u) << "a local segment was opened";
        EXPECT_GE(service_.requestCount(c.path), 1u);
    }
}

// Media over https is held to the certificates the app's requests trust: a server whose authority the system does
// not know fails the load; named in SSL_CERT_FILE (a deployment's own authority), it plays, also through a redirect
// to another https address. A redirect to plain http fails the load before anything is asked of the http server,
// and a trusted playlist's segments on a server of another authority are not fetched.
TEST_F(MoviePlayerTest, MediaOverHttpsTrustsWhatTheRequestsTrust) {
    mediatest::TempFolder dir;
    ASSERT_TRUE(mediatest::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", localFile("clip_320x180.mp4"), "-c",
                                "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "-hls_segment_filename",
                                dir.file("part%d.ts"), dir.file("list.m3u8")}));
    auto fileOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string clip = fileOf(localFile("clip_320x180.mp4"));
    ASSERT_FALSE(clip.empty());
    const std::string plain = service_.url("/media/clip_320x180.mp4");
    std::string secure;
    std::string playlist; // the segments on the other server
    std::atomic<int> otherSegments{0};

    testsupport::TlsServer tls, other;
    ASSERT_TRUE(tls.server() && other.server());
    tls.server()->Get("/clip.mp4",
                      [&clip](const httplib::Request&, httplib::Response& r) { r.set_content(clip, "video/mp4"); });
    tls.server()->Get("/to-plain", [&plain](const httplib::Request&, httplib::Response& r) { r.set_redirect(plain); });
    tls.server()->Get("/to-secure",
                      [&secure](const httplib::Request&, httplib::Response& r) { r.set_redirect(secure); });
    tls.server()->Get("/list.m3u8", [&playlist](const httplib::Request&, httplib::Response& r) {
        r.set_content(playlist, "application/vnd.apple.mpegurl");
    });
    other.server()->Get(R"(/part\d+\.ts)", [&](const httplib::Request& q, httplib::Response& r) {
        ++otherSegments;
        r.set_content(fileOf(dir.path() + q.path), "video/mp2t");
    });
    ASSERT_TRUE(tls.start() && other.start());
    secure = tls.url("/clip.mp4");
    {
        std::ifstream in(dir.file("list.m3u8"));
        for (std::string line; std::getline(in, line);) {
            playlist += (line.rfind("part", 0) == 0 ? other.url("/" + line) : line) + "\n";
        }
    }

    auto play = [&](const std::string& url) {
        auto player = std::make_shared<MoviePlayerController>(url);
        Recorder rec(player.get());
        player->play();
        EXPECT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
        return rec.finishReason();
    };
    EXPECT_EQ(play(tls.url("/clip.mp4")), 1) << "played from a server nobody trusts";
    const testsupport::TrustStoreVariable trust(tls.authorityFile());
    EXPECT_EQ(play(tls.url("/clip.mp4")), 0) << "the trusted authority's server did not play";
    EXPECT_EQ(play(tls.url("/to-secure")), 0) << "a redirect to https did not play";
    EXPECT_EQ(play(tls.url("/to-plain")), 1) << "a redirect to http played";
    EXPECT_EQ(service_.requestCount("/media/clip_320x180.mp4"), 0u);
    EXPECT_EQ(play(tls.url("/list.m3u8")), 1) << "segments of an untrusted server played";
    EXPECT_EQ(otherSegments.load(), 0);
    MoviePlayerController::waitForShutdowns(kCap); // no core reads from the servers as they go
}

// An https server that sends its answer's head a line every half second, holding each line up just under any idle
// time-out: addressed directly, or reached through a redirect the app's transport follows, the load fails at the
// opening's time-out like any stream that does not open (the live page and the film's start then try the next
// address), not a moment before; it used to wait for the head without end.
TEST_F(MoviePlayerTest, AnHttpsHeadThatComesALineAtATimeFailsAtTheOpeningsTimeOut) {
    testsupport::TlsServer authority; // its certificate and authority serve the server below
    ASSERT_TRUE(authority.server());
    std::atomic<int> dripped{0};
    std::string dripURL;
    testsupport::RawTlsServer server(authority.certificateFile(), authority.keyFile(),
                                     [&](testsupport::RawTlsServer::Connection& c) {
                                         if (c.path() == "/moved") {
                                             c.write("HTTP/1.1 302 Found\r\nLocation: " + dripURL +
                                                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                                             return;
                                         }
                                         c.write("HTTP/1.1 200 OK\r\n");
                                         for (int line = 0; c.waitUnlessStopped(0.5); ++line) {
                                             if (!c.write("X-Line-" + std::to_string(line) + ": wait\r\n")) {
                                                 return;
                                             }
                                             ++dripped;
                                         }
                                     });
    ASSERT_TRUE(server.listening());
    dripURL = server.url("/film.mp4");
    const testsupport::TrustStoreVariable trust(authority.authorityFile());
    for (const char* path : {"/film.mp4", "/moved"}) {
        SCOPED_TRACE(path);
        auto player = std::make_shared<MoviePlayerController>(server.url(path));
        Recorder rec(player.get());
        const int before = dripped.load();
        player->prepareToPlay();
        ASSERT_TRUE(waitFor([&] { return dripped.load() > before + 1; })) << "the head began to come";
        expectFailsAtTheStallTimeout(*player, rec);
    }
    MoviePlayerController::waitForShutdowns(kCap);
}

// A download that stops halfway (the service holds the rest until the player has stalled): the player stalls
// (interrupted, load state stalled), resumes when the rest comes and still ends normally; the access log counts
// the stall and the download speed.
TEST_F(MoviePlayerTest, StalledDownloadInterruptsAndResumes) {
    auto bytes = std::make_shared<std::string>();
    {
        std::ifstream in(localFile("clip_320x180.mp4"), std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The service answers in 64 KiB slices: the first flows at once (two seconds of this clip), the rest waits.
    ASSERT_GT(bytes->size(), 64u * 1024);
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void release() {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    struct Release {
        std::shared_ptr<Gate> gate;
        ~Release() { gate->release(); } // before the service stops, whatever happens
    } release{gate};
    service_.addRoute("GET", "/held/clip.mp4", [bytes, gate](const demo::Request&, demo::Response& response) {
        response.contentType = "video/mp4";
        response.acceptsRanges = true;
        response.setStream(bytes->size(), [bytes, gate](uint64_t offset, std::size_t size) {
            if (offset > 0) {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait_for(lock, std::chrono::duration<double>(kCap), [&] { return gate->open; });
            }
            return bytes->substr(offset, size);
        });
    });

    MoviePlayerController::setPlayerOptions(fastOptions({{"cache-pause", "yes"}}));
    auto player = std::make_shared<MoviePlayerController>(service_.url("/held/clip.mp4"));
    Recorder rec(player.get());
    double bitrate = 0;
    auto noteBitrate = [&] {
        if (!player->accessLog().events.empty()) {
            bitrate = std::max(bitrate, player->accessLog().events.back().observedBitrate);
        }
    };
    player->prepareToPlay(); // autoplay is on by default
    ASSERT_TRUE(waitFor([&] {
        noteBitrate();
        return player->loadState() == media::MovieLoadStateStalled;
    }));
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Interrupted);
    gate->release();
    ASSERT_TRUE(waitFor([&] {
        noteBitrate();
        return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0;
    }));
    EXPECT_EQ(rec.finishReason(), 0);
    bool stalled = false, interrupted = false, resumed = false;
    for (const auto& p : rec.posted) {
        if (p.name == media::MoviePlayerLoadStateDidChangeNotification) {
            stalled |= p.loadState == media::MovieLoadStateStalled;
            resumed |= stalled && p.loadState == (MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
        }
        interrupted |= p.state == MoviePlaybackState::Interrupted;
    }
    EXPECT_TRUE(stalled);
    EXPECT_TRUE(interrupted);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(rec.states().front(), MoviePlaybackState::Playing);
    EXPECT_EQ(rec.states().back(), MoviePlaybackState::Stopped);
    ASSERT_EQ(player->accessLog().events.size(), 1u);
    EXPECT_GE(player->accessLog().events[0].numberOfStalls, 1);
    EXPECT_GT(bitrate, 0);
    // mpv averages the speed over a second or more: at most the whole file in a second.
    EXPECT_LT(bitrate, 8.0 * static_cast<double>(bytes->size()));
}

// An HLS segment that stops halfway and never goes on (every request for it hangs there): the player is
// interrupted, and once the stall has lasted the time-out it stops the stream and finishes with an error, as any
// failed stream does; not a moment before.
TEST_F(MoviePlayerTest, AnHlsSegmentThatStallsFailsAfterTheTimeout) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    struct Release {
        std::shared_ptr<std::promise<void>> promise;
        ~Release() { promise->set_value(); } // before the service stops, whatever happens
    } releaseAtEnd{release};
    std::string playlist;
    {
        std::ifstream in(localFile("hls_1300/index.m3u8"));
        playlist.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_NE(playlist.find("segment1.ts"), std::string::npos);
    service_.addRoute("GET", "/stall/index.m3u8", [playlist](const demo::Request&, demo::Response& r) {
        r.contentType = "application/vnd.apple.mpegurl";
        r.body = playlist;
    });
    for (int i = 0; i < 3; ++i) {
        auto bytes = std::make_shared<std::string>();
        std::ifstream in(localFile("hls_1300/segment" + std::to_string(i) + ".ts"), std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const bool stalls = i == 1;
        if (stalls) {
            // The encoder's output size varies with its thread count, and a segment under one 64 KiB slice would
            // arrive whole: null packets in front (which demuxers skip) make sure the slice ends inside the
            // segment's pictures.
            std::string nulls;
            for (int k = 0; k < 200; ++k) {
                nulls += std::string{'\x47', '\x1f', '\xff', '\x10'} + std::string(184, '\xff');
            }
            bytes->insert(0, nulls);
            ASSERT_GT(bytes->size(), 64u * 1024);
        }
        service_.addRoute("GET", "/stall/segment" + std::to_string(i) + ".ts",
                          [bytes, stalls, released](const demo::Request&, demo::Response& response) {
                              response.contentType = "video/mp2t";
                              response.acceptsRanges = true;
                              // The service sends 64 KiB at a time: the stalling segment sends its first slice
                              // and no more, from any offset asked.
                              response.setStream(bytes->size(),
                                                 [bytes, stalls, released](uint64_t offset, std::size_t size) {
                                                     if (stalls && offset > 0) {
                                                         released.wait_for(std::chrono::duration<double>(kCap * 3));
                                                         return std::string();
                                                     }
                                                     return bytes->substr(offset, size);
                                                 });
                          });
    }

    MoviePlayerController::setPlayerOptions(fastOptions({{"cache-pause", "yes"}}));
    auto player = std::make_shared<MoviePlayerController>(service_.url("/stall/index.m3u8"));
    Recorder rec(player.get());
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->playbackState() == MoviePlaybackState::Interrupted; }));
    EXPECT_EQ(player->loadState(), media::MovieLoadStateStalled);
    auto finished = [&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; };
    clock_.advance(MoviePlayerController::kStallTimeout - 1);
    EXPECT_FALSE(ns::RunLoop::main().runUntil(finished, 0.5));
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Interrupted);
    clock_.advance(1.5);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(rec.finishReason(), 1);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    ASSERT_EQ(player->errorLog().events.size(), 1u);
    EXPECT_GT(player->currentPlaybackTime(), 0.5) << "it stands where it stalled";
}

// An HLS stream whose playlist, or whose first segment, never answers fails after the stall's time-out as well:
// mpv alone would wait a minute for each request.
TEST_F(MoviePlayerTest, AStreamThatNeverOpensFailsAfterTheStallTimeout) {
    for (const char* silent : {"/media/hls/index.m3u8", "/media/hls/segment0.ts"}) {
        SCOPED_TRACE(silent);
        service_.clearFaults();
        service_.setFault(silent, demo::Fault{.delay = kCap * 3});
        service_.clearRequestLog();
        auto player = std::make_shared<MoviePlayerController>(service_.url("/media/hls/index.m3u8"));
        Recorder rec(player.get());
        player->prepareToPlay(); // as the app loads: paused until the player is ready
        ASSERT_TRUE(waitFor([&] { return service_.requestCount(silent) > 0; }));
        expectFailsAtTheStallTimeout(*player, rec);
        EXPECT_EQ(rec.count(media::MoviePlayerLoadStateDidChangeNotification), 0);
    }
    service_.clearFaults();
}

// The time-out can run out before mpv's report that it started the load has come through the loop (mpv held up,
// the loop busy): the stream has not opened in its time all the same, and fails. The player used to take the
// load for an older one then, and dropped the time-out: it waited for the stream without end.
TEST_F(MoviePlayerTest, ATimeOutBeforeMpvToldOfTheLoadStillFailsIt) {
    const char* silent = "/media/clip_320x180.mp4";
    service_.setFault(silent, demo::Fault{.delay = kCap * 3});
    auto player = std::make_shared<MoviePlayerController>(service_.url(silent));
    Recorder rec(player.get());
    player->prepareToPlay();
    clock_.advance(MoviePlayerController::kStallTimeout + 1); // at once: mpv's report is still on its way
    ASSERT_TRUE(waitFor([&] { return rec.count(media::MoviePlayerPlaybackDidFinishNotification) > 0; }));
    EXPECT_EQ(rec.finishReason(), static_cast<int>(media::MovieFinishReason::PlaybackError));
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    service_.clearFaults();
}

TEST_F(MoviePlayerTest, NothingIsPostedAfterDestruction) {
    auto player = std::make_shared<MoviePlayerController>(service_.url("/media/clip_640x360.mp4"));
    const void* sender = player.get();
    int late = 0;
    bool destroyed = false;
    auto sub =
        ns::NotificationCenter::shared()->addObserver("", sender, [&](const ns::Notification&) { late += destroyed; });
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->duration() > 0; }));
    player.reset(); // mpv is still playing and reporting
    destroyed = true;
    ASSERT_TRUE(MoviePlayerController::waitForShutdowns(kCap));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(late, 0);
}

// The access log's last event carries the observed bit rate (8 x mpv's cache speed) and the cached duration.
TEST_F(MoviePlayerTest, AccessLogReportsDownloads) {
    auto player = std::make_shared<MoviePlayerController>(service_.url("/media/hls/index.m3u8"));
    player->setShouldAutoplay(false);
    EXPECT_TRUE(player->accessLog().events.empty());
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] {
        auto log = player->accessLog();
        return !log.events.empty() && log.events.back().segmentsDownloadedDuration > 0;
    }));
    auto event = player->accessLog().events.back();
    EXPECT_EQ(event.URI, service_.url("/media/hls/index.m3u8"));
    EXPECT_GE(event.observedBitrate, 0);
    EXPECT_LE(event.segmentsDownloadedDuration, 3.1);
    EXPECT_GT(player->playableDuration(), 0);
}

// With the software renderer, frames reach the view and are drawn per scaling mode.
TEST_F(MoviePlayerTest, RenderedFramesReachTheView) {
    MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"aid", "no"}, {"vd-lavc-threads", "1"}});
    auto player = playerOfFile(localFile("clip_640x360.mp4"));
    player->setShouldAutoplay(false);
    auto view = player->view();
    view->setFrame({0, 0, 320, 320});
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return view->frameCount() > 0; }));
    auto frame = view->currentVideoFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), 640);
    EXPECT_EQ(frame->pixelHeight(), 360);
    // testsrc: opaque, colourful, not black.
    std::uint32_t px = frame->pixelAt(100, 100);
    EXPECT_EQ(px >> 24, 0xffu);
    EXPECT_NE(px & 0xffffffu, 0u);

    EXPECT_EQ(player->scalingMode(), media::MovieScalingMode::AspectFit);
    ui::ImageContext drawn({320, 320}, true);
    view->drawContent(drawn.context(), view->bounds());
    auto image = drawn.image();
    EXPECT_EQ(image->pixelAt(160, 10) & 0xffffffu, 0u);  // letterbox bar
    EXPECT_NE(image->pixelAt(160, 160) & 0xffffffu, 0u); // picture
}

// Pixels twice as wide as high: the first frame may come before mpv reports the display size (the container's
// size stands in until then); the paused movie's frame ends up in the view at the display size, edge to edge.
TEST_F(MoviePlayerTest, WidePixelsReachTheViewAtTheDisplaySize) {
    mediatest::TempFolder folder;
    std::string movie = folder.file("wide_pixels.mp4");
    ASSERT_TRUE(
        mediatest::run({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "color=c=red:s=320x180:r=25:d=1",
                        "-vf", "setsar=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie}));
    MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"vd-lavc-threads", "1"}});
    auto player = playerOfFile(movie);
    player->setShouldAutoplay(false);
    auto view = player->view();
    player->prepareToPlay();
    // The frame comes on the render thread, the size mpv reports through the loop: either may be first.
    ASSERT_TRUE(waitFor([&] {
        auto frame = view->currentVideoFrame();
        return frame && frame->pixelWidth() == 640 && player->naturalSize().width == 640;
    }));
    auto frame = view->currentVideoFrame();
    EXPECT_EQ(frame->pixelHeight(), 180);
    for (int x : {1, 320, 638}) {
        std::uint32_t px = frame->pixelAt(x, 90);
        EXPECT_GT((px >> 16) & 0xffu, 200u) << x; // red, no bars
        EXPECT_LT((px >> 8) & 0xffu, 60u) << x;
        EXPECT_LT(px & 0xffu, 60u) << x;
    }
    EXPECT_EQ(player->naturalSize().width, 640);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped); // prepared, not played
}

// A picture larger than the largest one handed on (a small bound here, 2048 x 1536 in use) reaches the view scaled
// down to fit, aspect kept, and the movie plays on; one within the bound keeps its size.
TEST_F(MoviePlayerTest, OversizePicturesReachTheViewScaledDown) {
    struct Case {
        int largestWidth, largestHeight;
        int width, height;
    };
    const Case cases[] = {{320, 240, 320, 180}, {160, 160, 160, 90}, {1280, 720, 640, 360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.largestWidth) + "x" + std::to_string(c.largestHeight));
        MoviePlayerController::setLargestPicture(c.largestWidth, c.largestHeight);
        MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"aid", "no"}, {"vd-lavc-threads", "1"}});
        auto player = playerOfFile(localFile("clip_640x360.mp4"));
        auto view = player->view();
        view->setFrame({0, 0, 320, 320});
        player->play();
        ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > 0.5 && view->frameCount() > 1; }));
        auto frame = view->currentVideoFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixelWidth(), c.width);
        EXPECT_EQ(frame->pixelHeight(), c.height);
        EXPECT_NE(frame->pixelAt(c.width / 3, c.height / 3) & 0xffffffu, 0u); // a picture, not black
        EXPECT_EQ(player->naturalSize().width, 640) << "the movie's own size is still told";
        player->stop();
    }
}

// A 1080p film is converted once, to the pixels its view shows it at (the view's bounds at the scale it is drawn
// at, by the scaling mode): the frame the view is handed is already that size, it is drawn pixel for pixel, and
// the pattern's quadrants land where they should. Another size (a resize, another scale, another mode) has the
// paused frame converted again.
TEST_F(MoviePlayerTest, FramesAreConvertedOnceToThePixelsTheViewShows) {
    mediatest::TempFolder folder;
    const std::string movie = folder.file("quadrants_1080p.mp4");
    // Red, green, blue and white quadrants.
    ASSERT_TRUE(mediatest::run({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                "color=c=white:s=1920x1080:r=25:d=1", "-vf",
                                "drawbox=x=0:y=0:w=960:h=540:color=red:t=fill,"
                                "drawbox=x=960:y=0:w=960:h=540:color=lime:t=fill,"
                                "drawbox=x=0:y=540:w=960:h=540:color=blue:t=fill",
                                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie}));
    MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"aid", "no"}, {"vd-lavc-threads", "1"}});
    auto player = playerOfFile(movie);
    player->setShouldAutoplay(false);
    auto view = player->view();
    player->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return view->frameCount() > 0; }));
    EXPECT_EQ(view->currentVideoFrame()->pixelWidth(), 1920) << "not drawn yet: the film's own size";

    struct Case {
        ui::Size bounds;
        double scale; // device pixels per point
        media::MovieScalingMode mode;
        int x, y, width, height; // the picture in the drawn pixels
    };
    const Case cases[] = {
        {{1024, 576}, 1, media::MovieScalingMode::AspectFit, 0, 0, 1024, 576},
        {{1024, 768}, 1, media::MovieScalingMode::AspectFit, 0, 96, 1024, 576}, // bars above and below
        {{512, 288}, 2, media::MovieScalingMode::AspectFit, 0, 0, 1024, 576},   // a window at twice the points
        {{480, 270}, 1, media::MovieScalingMode::AspectFit, 0, 0, 480, 270},    // made smaller
        {{400, 400}, 1, media::MovieScalingMode::Fill, 0, 0, 400, 400},         // stretched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.bounds.width)) + "x" +
                     std::to_string(static_cast<int>(c.bounds.height)) + " at " + std::to_string(c.scale));
        view->setFrame({{0, 0}, c.bounds});
        view->setScalingMode(c.mode);
        auto draw = [&] {
            ui::ImageContext drawn(c.bounds, true, c.scale);
            view->drawContent(drawn.context(), view->bounds());
            return drawn.image();
        };
        draw(); // tells the renderer the size
        ASSERT_TRUE(waitFor([&] {
            auto frame = view->currentVideoFrame();
            return frame->pixelWidth() == c.width && frame->pixelHeight() == c.height;
        }));
        auto frame = view->currentVideoFrame();
        auto image = draw();
        // Pixel for pixel: not scaled again.
        for (int j = 0; j < c.height; j += 37) {
            for (int i = 0; i < c.width; i += 41) {
                ASSERT_EQ(image->pixelAt(c.x + i, c.y + j), frame->pixelAt(i, j)) << i << "," << j;
            }
        }
        struct Spot {
            double fx, fy; // where in the picture
            int r, g, b;   // 1: full, 0: none
        };
        const int edge = 4; // pixels either side of a quadrant's edge
        const double dx = double(edge) / c.width, dy = double(edge) / c.height;
        const Spot spots[] = {{0.25, 0.25, 1, 0, 0},     {0.75, 0.25, 0, 1, 0},     {0.25, 0.75, 0, 0, 1},
                              {0.75, 0.75, 1, 1, 1},     {0.5 - dx, 0.25, 1, 0, 0}, {0.5 + dx, 0.25, 0, 1, 0},
                              {0.25, 0.5 - dy, 1, 0, 0}, {0.25, 0.5 + dy, 0, 0, 1}, {0.02, 0.02, 1, 0, 0},
                              {0.98, 0.98, 1, 1, 1}};
        for (const auto& spot : spots) {
            const int x = c.x + static_cast<int>(spot.fx * c.width), y = c.y + static_cast<int>(spot.fy * c.height);
            const std::uint32_t px = image->pixelAt(x, y);
            const int channels[] = {int(px >> 16 & 0xff), int(px >> 8 & 0xff), int(px & 0xff)};
            const int want[] = {spot.r, spot.g, spot.b};
            for (int k = 0; k < 3; ++k) {
                if (want[k]) {
                    EXPECT_GT(channels[k], 200) << x << "," << y << " channel " << k;
                } else {
                    EXPECT_LT(channels[k], 60) << x << "," << y << " channel " << k;
                }
            }
        }
        if (c.y > 0) {
            EXPECT_EQ(image->pixelAt(c.width / 2, c.y / 2) & 0xffffffu, 0u) << "bar";
            EXPECT_EQ(image->pixelAt(c.width / 2, c.y + c.height + c.y / 2) & 0xffffffu, 0u) << "bar";
        }
    }
}

struct ScalingCase {
    media::MovieScalingMode mode;
    ui::Rect expected;
};

TEST(MovieViewTest, ScalingModesPlaceTheFrame) {
    ns::ManualClockScope clock;
    auto view = std::make_shared<media::MovieView>();
    view->setFrame({0, 0, 320, 320});
    EXPECT_EQ(view->videoRect(), ui::Rect{});
    std::vector<std::uint8_t> pixels(64 * 36 * 4, 0xff);
    view->setVideoFrame(ui::Image::fromARGB32(64, 36, 64 * 4, pixels.data()));
    const ScalingCase cases[] = {
        {media::MovieScalingMode::AspectFit, {0, 70, 320, 180}},
        {media::MovieScalingMode::AspectFill, {-124.444, 0, 568.889, 320}},
        {media::MovieScalingMode::Fill, {0, 0, 320, 320}},
        {media::MovieScalingMode::None, {128, 142, 64, 36}},
    };
    for (const auto& c : cases) {
        view->setScalingMode(c.mode);
        auto r = view->videoRect();
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 0.01) << static_cast<int>(c.mode);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 0.01) << static_cast<int>(c.mode);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 0.01) << static_cast<int>(c.mode);
        EXPECT_NEAR(r.size.height, c.expected.size.height, 0.01) << static_cast<int>(c.mode);
    }
    EXPECT_EQ(view->frameCount(), 1u);
    view->clearVideoFrame();
    EXPECT_FALSE(view->currentVideoFrame());
}

} // namespace
