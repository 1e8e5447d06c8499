// The software player's engine on real files: prepare results and events, playback to the end, seeks, stop,
// release, bad input, and playlists that must not make it read other files.

#include "mediaplayer/NQMediaPlayer.h"

#include "tests/mediaplayer/MediaTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Event = std::array<int, 3>;

class Recorder : public NQMediaPlyerDelegate {
public:
    void NQMediaPlyerEventExt1Ext2(NQMediaPlayer*, int event, int ext1, int ext2) override {
        if (event == MEDIA_CACHE_PERCENT) {
            return;
        }
        std::lock_guard lock(mutex_);
        events_.push_back({event, ext1, ext2});
    }
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    int count(int event) const {
        int n = 0;
        for (const auto& e : events()) {
            n += e[0] == event;
        }
        return n;
    }
    std::optional<Event> first(int event) const {
        for (const auto& e : events()) {
            if (e[0] == event) {
                return e;
            }
        }
        return std::nullopt;
    }
    bool waitFor(int event, double seconds = 30) const {
        return mptest::waitUntil([&] { return count(event) > 0; }, seconds);
    }
    // Event 1 or 100: the prepare thread has answered.
    bool waitPrepared(double seconds = 30) const {
        return mptest::waitUntil([&] { return count(MEDIA_PREPARED) + count(MEDIA_PREPARE_FAILED) > 0; }, seconds);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

struct Playback {
    std::shared_ptr<NQMediaPlayer> player = std::make_shared<NQMediaPlayer>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<mptest::FastSink> sink = std::make_shared<mptest::FastSink>();

    explicit Playback(const std::string& path) {
        player->reSet();
        player->setDelegate(recorder);
        player->setAudioSinkFactory([sink = sink] { return sink; });
        EXPECT_EQ(player->setDataSource(path), 0);
    }
    ~Playback() { release(); }
    // As the facade releases a player: suspend and finish off the caller's thread, the engine destroyed there.
    void release() {
        if (!player) {
            return;
        }
        player->setDelegate({});
        std::atomic<bool> done{false};
        std::thread background([p = std::move(player), &done]() mutable {
            p->suspend();
            p->finish();
            p.reset();
            done = true;
        });
        bool ended = mptest::waitUntil([&] { return done.load(); }, 60);
        if (!ended) {
            ADD_FAILURE() << "release hangs";
            background.detach();
            std::abort();
        }
        background.join();
    }
};

// A copy of av.mp4 in a folder of its own and a watch of every open of it.
struct WatchedTarget {
    fs::path folder;
    fs::path target;
    int fd = -1;
    WatchedTarget() {
        folder = fs::temp_directory_path() / ("qiro-nqmedia-watch-" + std::to_string(getpid()));
        fs::create_directories(folder);
        target = folder / "target.mp4";
        fs::copy_file(mptest::media("av.mp4"), target, fs::copy_options::overwrite_existing);
        fd = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd, target.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~WatchedTarget() {
        close(fd);
        fs::remove_all(folder);
    }
    bool opened() const {
        alignas(inotify_event) char buffer[4096];
        return read(fd, buffer, sizeof buffer) > 0;
    }
    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(folder / name) << text;
        return folder / name;
    }
};

} // namespace

TEST(NQMediaPlayerTest, PrepareAnnouncesStreamsOrFailsWithItsResult) {
    struct Case {
        std::string path;
        std::vector<Event> events;
        int state;
    };
    const std::vector<Case> cases = {
        {mptest::media("av.mp4"), {{5, 320, 240}, {1, 1, 0}}, MEDIA_PLAYER_PREPARED},
        {mptest::media("video-only.mp4"), {{5, 160, 120}, {1, 1, 0}}, MEDIA_PLAYER_PREPARED},
        {mptest::media("odd.mkv"), {{5, 161, 121}, {1, 1, 0}}, MEDIA_PLAYER_PREPARED},
        {mptest::media("yuv444.mp4"), {{5, 96, 64}, {1, 0, 0}}, MEDIA_PLAYER_PREPARED}, // not 4:2:0: RGB view
        {mptest::media("audio-only.m4a"), {{1, -1, 0}}, MEDIA_PLAYER_PREPARED},
        {mptest::media("zero.mp4"), {{100, 1, 1}}, MEDIA_PLAYER_PREPARING},
        {mptest::media("no-such-file.mp4"), {{100, 1, 1}}, MEDIA_PLAYER_PREPARING},
        {"http://127.0.0.1:9/x.mp4", {{100, 1, 1}}, MEDIA_PLAYER_PREPARING}, // a path, never an address
        {mptest::media("huge.mkv"), {{100, 1, 5}}, MEDIA_PLAYER_FAILED},     // 9000 wide: refused, no audio
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Playback playback(c.path);
        EXPECT_EQ(playback.player->prepareSync(), 0);
        ASSERT_TRUE(playback.recorder->waitPrepared());
        EXPECT_EQ(playback.recorder->events(), c.events);
        EXPECT_EQ(playback.player->currentState(), c.state);
    }
}

TEST(NQMediaPlayerTest, QueriesOfAPreparedFile) {
    Playback av(mptest::media("av.mp4"));
    av.player->prepareSync();
    ASSERT_TRUE(av.recorder->waitPrepared());
    int duration = 0;
    EXPECT_EQ(av.player->getDuration(&duration), 0);
    EXPECT_NEAR(duration, 1000, 50);
    EXPECT_EQ(av.player->getVideoSize().width, 320);
    EXPECT_EQ(av.player->getVideoPixelFormat(), 0);
    EXPECT_FALSE(av.player->isPlaying());

    Playback sound(mptest::media("audio-only.m4a"));
    sound.player->prepareSync();
    ASSERT_TRUE(sound.recorder->waitPrepared());
    EXPECT_TRUE(sound.player->hasNoVideo());
    EXPECT_EQ(sound.player->getVideoSize().width, 0);
    EXPECT_EQ(sound.player->getVideoPixelFormat(), -1);
}

TEST(NQMediaPlayerTest, PlaylistsAndListsOfFilesReadNothingElse) {
    WatchedTarget watched;
    const std::string target = watched.target.string();
    // Entries relative to the list (what the list demuxers accept by default) and absolute.
    const std::vector<fs::path> crafted = {
        watched.write("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ntarget.mp4\n#EXTINF:1,\n" + target +
                                       "\n#EXTINF:1,\nhttp://127.0.0.1:9/s.ts\n#EXT-X-ENDLIST\n"),
        watched.write("list.ffconcat", "ffconcat version 1.0\nfile 'target.mp4'\n"),
    };
    for (const auto& path : crafted) {
        SCOPED_TRACE(path.string());
        Playback playback(path.string());
        playback.player->prepareSync();
        ASSERT_TRUE(playback.recorder->waitPrepared());
        EXPECT_EQ(playback.recorder->events(), (std::vector<Event>{{100, 1, 1}}));
        EXPECT_FALSE(watched.opened());
    }
    // The watch does see the engine open the file itself.
    Playback direct(target);
    direct.player->prepareSync();
    ASSERT_TRUE(direct.recorder->waitPrepared());
    EXPECT_TRUE(watched.opened());
}

TEST(NQMediaPlayerTest, WhatIsNoRegularFileFailsAtOnceAndReleases) {
    // A named pipe nobody writes to would hold the opening thread in the kernel for ever; a device or a folder is
    // no media file either.
    testsupport::TempFolder folder;
    const std::string pipe = folder / "pipe.mp4";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = folder / "link.mp4";
    fs::create_symlink(pipe, link);
    for (const std::string& path : {pipe, link, std::string("/dev/zero"), folder.path()}) {
        SCOPED_TRACE(path);
        Playback playback(path);
        EXPECT_EQ(playback.player->prepareSync(), 0);
        ASSERT_TRUE(playback.recorder->waitPrepared(10));
        EXPECT_EQ(playback.recorder->events(), (std::vector<Event>{{100, 1, 1}}));
        EXPECT_EQ(NQMediaPlayer::getBitrateOfMovie(path), 0);
        EXPECT_FALSE(NQMediaPlayer::requestThumbnailImageOfMovie(path, 0.5f, 64, folder / "thumb.png"));
    }
    // A link to a real file still plays.
    fs::create_symlink(mptest::media("av.mp4"), folder / "av-link.mp4");
    Playback linked(folder / "av-link.mp4");
    linked.player->prepareSync();
    ASSERT_TRUE(linked.recorder->waitPrepared());
    EXPECT_EQ(linked.recorder->count(MEDIA_PREPARED), 1);
}

// Every file plays to its end, reported once; a file cut short (a broken download) reports its end as an error.
TEST(NQMediaPlayerTest, AProbeEndsWhenItsTimeIsUp) {
    // A file that keeps a demuxer busy must not hold the probing thread for good: past its time a probe stops
    // reading and answers as for an unreadable file.
    testsupport::TempFolder folder;
    const std::string movie = mptest::media("av.mp4");
    const std::string png = folder / "thumb.png";
    EXPECT_EQ(NQMediaPlayer::getBitrateOfMovie(movie, 0), 0);
    EXPECT_FALSE(NQMediaPlayer::requestThumbnailImageOfMovie(movie, 0.5f, 64, png, 0));
    EXPECT_FALSE(fs::exists(png));
    EXPECT_GT(NQMediaPlayer::getBitrateOfMovie(movie), 0);
    EXPECT_TRUE(NQMediaPlayer::requestThumbnailImageOfMovie(movie, 0.5f, 64, png));
    EXPECT_TRUE(fs::exists(png));
}

TEST(NQMediaPlayerTest, PlaysToTheEndAndReportsItOnce) {
    const std::pair<const char*, int> files[] = {{"av.mp4", 0},     {"video-only.mp4", 0}, {"audio-only.m4a", 0},
                                                 {"odd.mkv", 0},    {"pcm.mkv", 0},        {"truncated.mp4", 1},
                                                 {"corrupt.mp4", 0}};
    for (const auto& [file, error] : files) {
        SCOPED_TRACE(file);
        Playback playback(mptest::media(file));
        playback.player->prepareSync();
        ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PREPARED));
        EXPECT_EQ(playback.player->start(), 0);
        EXPECT_TRUE(playback.player->isPlaying());
        ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PLAYBACK_FINISHED));
        EXPECT_TRUE(playback.player->isEndOfFile());
        EXPECT_EQ(playback.player->currentState(), MEDIA_PLAYER_END_OF_FILE);
        EXPECT_EQ((*playback.recorder->first(MEDIA_PLAYBACK_FINISHED))[1], error);
        playback.release();
        EXPECT_EQ(playback.recorder->count(MEDIA_PLAYBACK_FINISHED), 1);
    }
}

TEST(NQMediaPlayerTest, SeekReportsItsTargetUntilTheFirstPictureAfterIt) {
    Playback playback(mptest::media("av.mp4"));
    playback.sink->hold(true); // the sound holds the end back, so the seek lands while playing
    playback.player->prepareSync();
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(playback.player->start(), 0);
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.player->isEndOfFile(); }));
    ASSERT_EQ(playback.player->seekTo(600), 0);
    int position = 0;
    EXPECT_EQ(playback.player->getCurrentPosition(&position), 0);
    EXPECT_EQ(position, 600);
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_SEEK_COMPLETE));
    playback.sink->hold(false);
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PLAYBACK_FINISHED));
}

TEST(NQMediaPlayerTest, SeekRequestsAreRefusedOrClampedByState) {
    Playback playback(mptest::media("av.mp4"));
    int position = 7;
    EXPECT_EQ(playback.player->seekTo(100), NQMediaPlayerRefused); // not prepared
    EXPECT_EQ(playback.player->getCurrentPosition(&position), NQMediaPlayerRefused);
    EXPECT_EQ(position, 0);
    playback.player->prepareSync();
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PREPARED));
    EXPECT_EQ(playback.player->seekTo(-5), 0); // accepted, nothing asked
    EXPECT_EQ(playback.player->getCurrentPosition(&position), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(playback.player->seekTo(5000), 0); // past the end: 100 ms before it
    playback.player->getCurrentPosition(&position);
    int duration = 0;
    playback.player->getDuration(&duration);
    EXPECT_EQ(position, duration - 100);
    playback.player->stop();
    EXPECT_EQ(playback.player->seekTo(100), NQMediaPlayerRefused);
    EXPECT_EQ(playback.player->getCurrentPosition(&position), NQMediaPlayerRefused);

    // Without a known duration the target stays as asked.
    Playback raw(mptest::media("raw.h264"));
    raw.player->prepareSync();
    ASSERT_TRUE(raw.recorder->waitFor(MEDIA_PREPARED));
    EXPECT_EQ(raw.player->getDuration(&duration), NQMediaPlayerRefused);
    EXPECT_EQ(raw.player->seekTo(5000), 0);
    raw.player->getCurrentPosition(&position);
    EXPECT_EQ(position, 5000);
}

TEST(NQMediaPlayerTest, PauseStopAndSuspendByState) {
    Playback idle(mptest::media("av.mp4"));
    EXPECT_EQ(idle.player->pause(), 0); // never started: nothing
    EXPECT_EQ(idle.player->start(), NQMediaPlayerRefused);

    NQMediaPlayer fresh;
    EXPECT_EQ(fresh.suspend(), 0); // no data source: only cancels
    EXPECT_EQ(fresh.GetCancelState(), 1);
    EXPECT_EQ(fresh.currentState(), MEDIA_PLAYER_IDLE);

    Playback playback(mptest::media("av.mp4"));
    playback.sink->hold(true);
    playback.player->prepareSync();
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(playback.player->start(), 0);
    EXPECT_EQ(playback.player->pause(), 0);
    EXPECT_EQ(playback.player->currentState(), MEDIA_PLAYER_PAUSED);
    EXPECT_EQ(playback.player->pause(), 0);
    EXPECT_EQ(playback.player->currentState(), MEDIA_PLAYER_PAUSED);
    EXPECT_EQ(playback.player->start(), 0); // resumes
    EXPECT_TRUE(playback.player->isPlaying());
    EXPECT_EQ(playback.player->stop(), 0); // returns without waiting for the engine's threads
    EXPECT_EQ(playback.player->currentState(), MEDIA_PLAYER_STOPPED);
    // The cache thread, interrupted, closes the input itself when it leaves.
    EXPECT_TRUE(mptest::waitUntil([&] { return !playback.player->hasInput(); }));
    EXPECT_EQ(playback.player->GetCancelState(), 1);
    EXPECT_EQ(playback.player->start(), NQMediaPlayerRefused);
    EXPECT_EQ(playback.player->stop(), 0);
    EXPECT_EQ(playback.player->suspend(), 0);
    playback.release();
    EXPECT_EQ(playback.recorder->count(MEDIA_PLAYBACK_FINISHED), 0);
}

// A pause or stop that comes as playback starts (before its threads run) holds: the threads used to set the
// engine playing when they began, so the film played on, sound and all, under a pause the engine had accepted.
// The sound output is made to be ready as the pause comes: its device has taken the first 4 bytes of sound and
// takes more only once the pause is taken, which used to hand it sound until the output itself paused.
TEST(NQMediaPlayerTest, APauseOrStopRightAfterTheStartHolds) {
    Playback paused(mptest::media("av.mp4"));
    paused.sink->limit(4);
    std::uint64_t drawnAtPause = 0;
    long long bytesAtPause = -1;
    paused.player->setOnPauseTaken([&, sink = paused.sink, player = paused.player.get()] {
        drawnAtPause = player->drawnPictures();
        bytesAtPause = sink->bytes();
        // The device asks for more, twice, while the pause is taken but the output not yet paused.
        const long long pulls = sink->pulls();
        sink->limit(-1);
        EXPECT_TRUE(mptest::waitUntil([&] { return sink->pulls() >= pulls + 2; }, 10));
    });
    paused.player->prepareSync();
    ASSERT_TRUE(paused.recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(paused.player->start(), 0);
    ASSERT_TRUE(mptest::waitUntil([&] { return paused.sink->bytes() == 4; }));
    ASSERT_EQ(paused.player->pause(), 0);
    Playback stopped(mptest::media("av.mp4"));
    stopped.player->prepareSync();
    ASSERT_TRUE(stopped.recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(stopped.player->start(), 0);
    ASSERT_EQ(stopped.player->stop(), 0);
    // What is already on its way has landed by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(paused.player->currentState(), MEDIA_PLAYER_PAUSED);
    EXPECT_EQ(bytesAtPause, 4);
    EXPECT_EQ(paused.sink->bytes(), 4) << "sound played under the pause";
    EXPECT_EQ(paused.player->drawnPictures(), drawnAtPause) << "pictures played under the pause";
    EXPECT_EQ(stopped.player->currentState(), MEDIA_PLAYER_STOPPED);
    EXPECT_FALSE(stopped.player->isPlaying());
    // Playback goes on when asked, sound and pictures, to the end.
    ASSERT_EQ(paused.player->start(), 0);
    ASSERT_TRUE(paused.recorder->waitFor(MEDIA_PLAYBACK_FINISHED));
    EXPECT_GT(paused.sink->bytes(), 4);
    EXPECT_GT(paused.player->drawnPictures(), drawnAtPause);
}

TEST(NQMediaPlayerTest, AFileDeletedWhilePlayingStillEndsCleanly) {
    fs::path copy = fs::temp_directory_path() / ("qiro-nqmedia-deleted-" + std::to_string(getpid()) + ".mp4");
    fs::copy_file(mptest::media("av.mp4"), copy, fs::copy_options::overwrite_existing);
    Playback playback(copy.string());
    playback.player->prepareSync();
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(playback.player->start(), 0);
    fs::remove(copy);
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PLAYBACK_FINISHED));
}

TEST(NQMediaPlayerTest, WithoutASoundOutputThePicturesStillPlayToTheEnd) {
    struct RefusingSink : media::AudioSink {
        bool open(int, int, Pull) override { return false; }
        void start() override {}
        void pause() override {}
        void close() override {}
    };
    Playback playback(mptest::media("av.mp4"));
    playback.player->setAudioSinkFactory([] { return std::make_shared<RefusingSink>(); });
    playback.player->prepareSync();
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(playback.player->start(), 0);
    ASSERT_TRUE(playback.recorder->waitFor(MEDIA_PLAYBACK_FINISHED));
}

TEST(NQMediaPlayerTest, AReleasedPlaybackDoesNotReachTheNextOne) {
    auto first = std::make_unique<Playback>(mptest::media("av.mp4"));
    first->sink->hold(true);
    first->player->prepareSync();
    ASSERT_TRUE(first->recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(first->player->start(), 0);
    // The next playback starts while the first is still being released on another thread.
    Playback next(mptest::media("video-only.mp4"));
    next.player->prepareSync();
    std::thread release([&] { first->release(); });
    ASSERT_TRUE(next.recorder->waitFor(MEDIA_PREPARED));
    ASSERT_EQ(next.player->start(), 0);
    ASSERT_TRUE(next.recorder->waitFor(MEDIA_PLAYBACK_FINISHED));
    release.join();
    EXPECT_EQ(next.player->GetCancelState(), 0);
    EXPECT_EQ(next.recorder->count(MEDIA_PREPARED), 1);
    EXPECT_EQ(first->recorder->count(MEDIA_PLAYBACK_FINISHED), 0);
}

TEST(NQMediaPlayerTest, StartStopSeekReleaseTwoHundredTimes) {
    const std::vector<std::string> files = {mptest::media("av.mp4"), mptest::media("video-only.mp4"),
                                            mptest::media("audio-only.m4a"), mptest::media("corrupt.mp4"),
                                            mptest::media("zero.mp4")};
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        Playback playback(files[i % files.size()]);
        playback.player->prepareSync();
        switch (i % 4) {
        case 0: // released while preparing
            break;
        case 1: // stopped while playing, after a seek
            if (playback.recorder->waitPrepared() && playback.player->start() == 0) {
                playback.player->seekTo(300);
                playback.player->stop();
            }
            break;
        case 2: // paused, resumed, seeked, released playing
            if (playback.recorder->waitPrepared() && playback.player->start() == 0) {
                playback.player->pause();
                playback.player->start();
                playback.player->seekTo(200);
            }
            break;
        case 3: // stopped before it answered, then released
            playback.player->stop();
            break;
        }
        playback.release();
    }
}
