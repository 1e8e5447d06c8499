// The libraries under the players write through the app's log: ALSA's probing of a card that is not there (debug),
// FFmpeg's and SDL's errors (error) and their chatter (debug), libmpv's messages by their level, its audio outputs'
// failures as debug. Nothing of theirs reaches stderr.

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/foundation/Log.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/LibraryLogs.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MoviePlayerController.h"
#include "tests/platform/media/MediaTestFiles.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class LibraryLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        threshold = ns::log::threshold();
        ns::log::setThreshold(ns::log::Level::Debug);
        ns::log::setSink([this](ns::log::Level level, const std::string& text) { lines.emplace_back(level, text); });
        media::routeLibraryLogs();
    }
    void TearDown() override {
        ns::log::setSink(nullptr);
        ns::log::setThreshold(threshold);
    }
    // Lines at the level holding the part (anywhere, or at their start).
    int count(ns::log::Level level, const std::string& part, bool atStart = false) const {
        int n = 0;
        for (const auto& [l, text] : lines) {
            const auto at = text.find(part);
            n += l == level && (atStart ? at == 0 : at != std::string::npos);
        }
        return n;
    }
    bool logged(ns::log::Level level, const std::string& part) const {
        for (const auto& [l, text] : lines) {
            if (l == level && text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    ns::log::Level threshold{};
    std::vector<std::pair<ns::log::Level, std::string>> lines;
};

TEST_F(LibraryLogsTest, TheLibrariesWriteThroughTheAppsLog) {
    testing::internal::CaptureStderr();
    // A sound card this machine does not have (no card has this number).
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "hw:97,0", SND_PCM_STREAM_PLAYBACK, 0) == 0) {
        snd_pcm_close(pcm);
    }
    av_log(nullptr, AV_LOG_ERROR, "cannot open %s\n", "media.mp4");
    av_log(nullptr, AV_LOG_INFO, "probing ");
    av_log(nullptr, AV_LOG_INFO, "done\n");
    SDL_LogError(SDL_LOG_CATEGORY_AUDIO, "no audio device");
    SDL_LogDebug(SDL_LOG_CATEGORY_AUDIO, "trying the next driver");
    media::logMpvMessage("cplayer", "error", "Failed to open the file.\n");
    media::logMpvMessage("ao/alsa", "error", "Playback open error: No such file or directory\n");
    media::logMpvMessage("cplayer", "error", "Could not open/initialize audio device -> no sound.\n");
    media::logMpvMessage("demux", "v", "Trying demuxers\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_TRUE(logged(ns::log::Level::Debug, "alsa: ")) << (lines.empty() ? "" : lines.front().second);
    EXPECT_FALSE(logged(ns::log::Level::Error, "alsa: "));
    EXPECT_TRUE(logged(ns::log::Level::Error, "ffmpeg: cannot open media.mp4"));
    EXPECT_TRUE(logged(ns::log::Level::Debug, "ffmpeg: probing done")); // one line from its pieces
    EXPECT_TRUE(logged(ns::log::Level::Error, "sdl: no audio device"));
    EXPECT_TRUE(logged(ns::log::Level::Debug, "sdl: trying the next driver"));
    EXPECT_TRUE(logged(ns::log::Level::Error, "mpv/cplayer: Failed to open the file."));
    EXPECT_TRUE(logged(ns::log::Level::Debug, "mpv/ao/alsa: Playback open error"));
    EXPECT_TRUE(logged(ns::log::Level::Debug, "mpv/cplayer: Could not open/initialize audio device"));
    EXPECT_TRUE(logged(ns::log::Level::Debug, "mpv/demux: Trying demuxers"));
    for (const auto& [level, text] : lines) {
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
}

// At the default level a machine without a sound card says nothing: only the libraries' errors pass.
TEST_F(LibraryLogsTest, TheDefaultLevelKeepsOnlyTheLibrariesErrors) {
    ns::log::setThreshold(ns::log::Level::Warning);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "hw:97,0", SND_PCM_STREAM_PLAYBACK, 0) == 0) {
        snd_pcm_close(pcm);
    }
    av_log(nullptr, AV_LOG_WARNING, "a warning of the demuxer\n");
    media::logMpvMessage("ao/pulse", "error", "Init failed\n");
    EXPECT_TRUE(lines.empty()) << lines.front().second;
    EXPECT_STREQ(media::mpvLogLevel(), "error");
}

// libmpv puts its own FFmpeg callback in place as a core is made and FFmpeg's default one (every line to stderr) as
// it goes: after a player has come and gone, FFmpeg's lines still go through the app's log, at their level.
TEST_F(LibraryLogsTest, FFmpegsLinesGoThroughTheAppsLogAfterAPlayerHasGone) {
    ns::log::setThreshold(ns::log::Level::Warning);
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}});
    {
        auto player = std::make_shared<media::MoviePlayerController>();
        player->setContentFile("/nonexistent/movie.mp4");
        player->prepareToPlay();
    }
    ASSERT_TRUE(media::MoviePlayerController::waitForShutdowns(20));
    media::MoviePlayerController::setPlayerOptions({});
    lines.clear();
    testing::internal::CaptureStderr();
    av_log(nullptr, AV_LOG_INFO, "Opening 'segment1.ts' for reading\n");
    av_log(nullptr, AV_LOG_WARNING, "No accelerated colorspace conversion found\n");
    av_log(nullptr, AV_LOG_ERROR, "segment %d failed\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(logged(ns::log::Level::Error, "ffmpeg: segment 2 failed"));
    EXPECT_EQ(lines.size(), 1u);
}

// A damaged film (its pictures' bytes scrambled by FFmpeg's noise filter) makes the decoder report nearly every
// picture. At the default level the play ends with one line that counts them; at debug level each is written.
TEST_F(LibraryLogsTest, ADamagedFilmsDecodingErrorsAreSummarisedOncePerPlay) {
    mediatest::TempFolder folder;
    const std::string film = folder.file("damaged.mp4");
    ASSERT_TRUE(
        mediatest::run({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t",
                        "2", "-c:v", "libx264", "-preset", "ultrafast", "-bsf:v", "noise=amount=200", film}));
    ns::ManualClockScope clock;
    media::MoviePlayerController::setPlayerOptions(
        {{"vo", "null"}, {"ao", "null"}, {"untimed", "yes"}, {"vd-lavc-threads", "1"}});
    struct Case {
        ns::log::Level threshold;
        bool summarised;
    };
    for (const Case& c : {Case{ns::log::Level::Warning, true}, Case{ns::log::Level::Debug, false}}) {
        SCOPED_TRACE(c.summarised ? "default level" : "debug level");
        ns::log::setThreshold(c.threshold);
        lines.clear();
        {
            auto player = std::make_shared<media::MoviePlayerController>();
            player->setContentFile(film);
            bool finished = false;
            auto finish = ns::NotificationCenter::shared()->addObserver(
                media::MoviePlayerPlaybackDidFinishNotification, player.get(),
                [&finished](const ns::Notification&) { finished = true; });
            player->play();
            ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return finished; }, 20));
        }
        ASSERT_TRUE(media::MoviePlayerController::waitForShutdowns(20));
        // The decoder's own lines; the summary quotes the first error, which may be one of them.
        const int decoderLines = count(ns::log::Level::Error, "ffmpeg: [h264", true);
        const int summaries = count(ns::log::Level::Error, "decoding errors in this play, the first: ffmpeg: [");
        if (c.summarised) {
            EXPECT_EQ(decoderLines, 0);
            EXPECT_EQ(summaries, 1);
            EXPECT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.front().second);
        } else {
            EXPECT_GT(decoderLines, 10);
            EXPECT_EQ(summaries, 0);
        }
    }
    media::MoviePlayerController::setPlayerOptions({});
}

// FFmpeg's library opens at its first call, and its first message already goes through the app's log: run in a
// process of its own, where nothing has called FFmpeg before.
TEST_F(LibraryLogsTest, FFmpegsFirstMessageGoesThroughTheAppsLog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            av_log(nullptr, AV_LOG_ERROR, "the first words of %s\n", "libavutil");
            std::_Exit(logged(ns::log::Level::Error, "ffmpeg: the first words of libavutil") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
