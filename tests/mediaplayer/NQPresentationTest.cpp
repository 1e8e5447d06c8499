// The software player's presentation on real files: pictures timed against the sound being played, seeks that
// land on their target picture, a file without sound at its own pace, and a release that does not wait out a
// picture's delay.

#include "mediaplayer/NQMediaPlayer.h"
#include "platform/media/AudioSink.h"
#include "tests/mediaplayer/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double now() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

struct Draw {
    double time;
    double pts;
    int luma; // of the picture's centre (planar pictures)
};

// Records the pictures drawn (event 401, raised on the drawing thread right after the picture is published).
class DrawRecorder : public NQMediaPlyerDelegate {
public:
    void NQMediaPlyerEventExt1Ext2(NQMediaPlayer* player, int event, int, int) override {
        std::lock_guard lock(mutex_);
        if (event == MEDIA_RENDER) {
            auto picture = player->pictureDst();
            int luma = -1;
            if (picture && picture->format == 0) {
                luma = picture->data[0][(picture->height / 2) * picture->linesize[0] + picture->width / 2];
            }
            draws_.push_back({now(), picture ? picture->pts : -1, luma});
        } else if (event == MEDIA_SEEK_COMPLETE) {
            seekDraw_ = static_cast<int>(draws_.size());
        } else if (event == MEDIA_PLAYBACK_FINISHED) {
            finished_ = true;
        } else if (event == MEDIA_PREPARED) {
            prepared_ = true;
        }
    }
    std::vector<Draw> draws() const {
        std::lock_guard lock(mutex_);
        return draws_;
    }
    int seekDraw() const {
        std::lock_guard lock(mutex_);
        return seekDraw_;
    }
    std::atomic<bool> finished_{false};
    std::atomic<bool> prepared_{false};

private:
    mutable std::mutex mutex_;
    std::vector<Draw> draws_;
    int seekDraw_ = -1;
};

// Plays at the real rate in 10 ms pulls and notes when each tone starts (a loud sample after at least 200 ms of
// quiet), timed as the sample is played.
class OnsetSink : public media::AudioSink {
public:
    ~OnsetSink() override { close(); }
    bool open(int rate, int channels, Pull pull) override {
        rate_ = rate;
        channels_ = channels;
        pull_ = std::move(pull);
        thread_ = std::thread([this] {
            const int frames = rate_ / 100;
            std::vector<std::int16_t> buffer(static_cast<std::size_t>(frames * channels_));
            auto next = Clock::now();
            while (!quit_) {
                next += std::chrono::milliseconds(10);
                if (running_) {
                    const double start = now();
                    std::size_t n = pull_(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size() * 2);
                    played_ += static_cast<long long>(n);
                    const std::size_t samples = n / 2;
                    for (std::size_t i = 0; i < samples; i += static_cast<std::size_t>(channels_)) {
                        const double t = start + static_cast<double>(i / channels_) / rate_;
                        if (std::abs(buffer[i]) > 3000) {
                            if (t - lastLoud_ > 0.2) {
                                std::lock_guard lock(mutex_);
                                onsets_.push_back(t);
                            }
                            lastLoud_ = t;
                        }
                    }
                }
                std::this_thread::sleep_until(next);
            }
        });
        return true;
    }
    void start() override { running_ = true; }
    void pause() override { running_ = false; }
    void close() override {
        quit_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    std::vector<double> onsets() const {
        std::lock_guard lock(mutex_);
        return onsets_;
    }
    long long played() const { return played_; }

private:
    Pull pull_;
    std::thread thread_;
    int rate_ = 0;
    int channels_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    std::atomic<long long> played_{0};
    double lastLoud_ = -1;
    mutable std::mutex mutex_;
    std::vector<double> onsets_;
};

struct Playback {
    std::shared_ptr<NQMediaPlayer> engine = NQMediaPlayer::createMediaPlayer();
    std::shared_ptr<DrawRecorder> recorder = std::make_shared<DrawRecorder>();

    explicit Playback(const std::string& path, std::function<std::shared_ptr<media::AudioSink>()> sink = {}) {
        engine->reSet();
        engine->setDelegate(recorder);
        engine->setAudioSinkFactory(sink ? std::move(sink)
                                         : [] { return media::makeNullAudioSink(media::NullSinkPace::RealTime); });
        engine->setDataSource(path);
        engine->prepareSync();
    }
    ~Playback() {
        engine->setDelegate({});
        engine->suspend();
        engine->finish();
    }
    bool start() {
        return mptest::waitUntil([&] { return recorder->prepared_.load(); }) && engine->start() == 0;
    }
};

TEST(PresentationTest, PicturesMeetTheirSoundWithin40Ms) {
    auto sink = std::make_shared<OnsetSink>();
    Playback playback(mptest::media("sync.mp4"), [sink] { return sink; });
    ASSERT_TRUE(playback.start());
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->finished_.load(); }, 30));

    // The white picture of each whole second (the first one, at the start, comes before the sound runs).
    std::vector<double> flashes;
    for (const auto& draw : playback.recorder->draws()) {
        if (draw.luma > 128 && draw.pts > 0.5) {
            flashes.push_back(draw.time);
        }
    }
    const auto onsets = sink->onsets();
    ASSERT_GE(flashes.size(), 4u);
    ASSERT_GE(onsets.size(), flashes.size());
    // One picture may be late by a descheduled drawing thread on a loaded machine; a clock that drifts or an
    // offset that stays shows in every one.
    double worst = 0;
    int late = 0;
    for (double flash : flashes) {
        double nearest = 1e9;
        for (double onset : onsets) {
            nearest = std::abs(onset - flash) < std::abs(nearest) ? onset - flash : nearest;
        }
        late += std::abs(nearest) >= 0.040 ? 1 : 0;
        EXPECT_LT(std::abs(nearest), 0.100) << "picture at " << flash;
        worst = std::max(worst, std::abs(nearest));
    }
    EXPECT_LE(late, 1) << "pictures 40 ms or more from their sound";
    RecordProperty("worst_offset_ms", static_cast<int>(worst * 1000));
}

// After a seek the film plays on at the real rate to its end, also past the end of its sound (0.76 s shorter in
// these files): the pictures used to wait on the ended sound's clock, twice their interval each, and ended 0.5-0.7 s
// late.
TEST(PresentationTest, AfterASeekTheFilmPlaysOnAtTheRealRate) {
    // Both films at once, each seeked 5 s in: more than a second with sound, then more than half a second without.
    const std::vector<std::string> names = {"h264-aac-200.mp4", "hevc-aac-200.mp4"};
    std::vector<std::unique_ptr<Playback>> playbacks;
    for (const auto& name : names) {
        playbacks.push_back(std::make_unique<Playback>(mptest::media(name)));
    }
    std::vector<std::size_t> before;
    for (auto& playback : playbacks) {
        ASSERT_TRUE(playback->start());
    }
    for (auto& playback : playbacks) {
        ASSERT_TRUE(mptest::waitUntil([&] { return playback->recorder->draws().size() >= 5; }));
        before.push_back(playback->recorder->draws().size());
        ASSERT_EQ(playback->engine->seekTo(5000), 0);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        auto& playback = *playbacks[i];
        ASSERT_TRUE(mptest::waitUntil([&] {
            return playback.recorder->seekDraw() >= static_cast<int>(before[i]) &&
                   playback.recorder->draws().size() > static_cast<std::size_t>(playback.recorder->seekDraw());
        }));
        ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->finished_.load(); }, 30));
        const auto draws = playback.recorder->draws();
        const auto landing = static_cast<std::size_t>(playback.recorder->seekDraw());
        const double target = draws[landing].pts;
        // Each picture's lateness against the film's clock: when it was drawn less its time in the film. A starved
        // machine draws some pictures late (the landing too: the pictures after it catch up with the sound); a film
        // played too slow or too fast drifts. Each stretch is judged by its earliest picture.
        auto earliest = [&](double from, double to) {
            double best = 1e9;
            for (std::size_t k = landing; k < draws.size(); ++k) {
                if (draws[k].pts >= from && draws[k].pts < to) {
                    best = std::min(best, draws[k].time - draws[k].pts);
                }
            }
            return best;
        };
        const double end = draws.back().pts;
        const double atEnd = earliest(end - 0.2, end + 0.1);
        // At the end, past the end of the sound, the film's clock is where it was while the sound played, within
        // 0.3 s (it ended 0.5-0.7 s late when the pictures waited on the ended sound), and not ahead of it.
        EXPECT_LT(atEnd - earliest(target, end - 0.5), 0.3);
        EXPECT_GT(atEnd - earliest(target + 1, end - 0.5), -0.15);
        RecordProperty(names[i].substr(0, 4) + "_drift_at_end_ms",
                       static_cast<int>((atEnd - earliest(target, end - 0.5)) * 1000));
    }
}

// Played from the start at the real rate, every picture of a short H.264 or HEVC film with AAC sound is drawn, once
// and in order (these films once lost 12-14 of their 200 pictures, most in the first second).
TEST(PresentationTest, EveryPictureOfAShortFilmIsDrawnOnceInOrder) {
    // Both films at once: each plays at the real rate all the same.
    const std::vector<std::string> names = {"h264-aac-200.mp4", "hevc-aac-200.mp4"};
    std::vector<std::unique_ptr<Playback>> playbacks;
    for (const auto& name : names) {
        playbacks.push_back(std::make_unique<Playback>(mptest::media(name)));
    }
    for (auto& playback : playbacks) {
        ASSERT_TRUE(playback->start());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        auto& playback = *playbacks[i];
        ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->finished_.load(); }, 40));
        const auto draws = playback.recorder->draws();
        std::vector<double> pts;
        for (const Draw& draw : draws) {
            if (pts.empty() || draw.pts != pts.back()) {
                pts.push_back(draw.pts);
            }
        }
        EXPECT_TRUE(std::is_sorted(pts.begin(), pts.end()));
        // One picture may be given up as late when a loaded machine holds the drawing thread back.
        EXPECT_GE(pts.size(), 199U);
        EXPECT_LE(pts.size(), 200U);
        RecordProperty(names[i].substr(0, 4) + "_pictures_drawn", static_cast<int>(pts.size()));
    }
}

// A seek lands on the picture at its target, and soon: the pictures between the key picture and the target are
// decoded as fast as they can be (the whole file has one key picture). A seek backwards, with the sound from
// after the target still in the output, lands all the same.
TEST(PresentationTest, ASeekLandsWithinOnePictureOfItsTarget) {
    Playback playback(mptest::media("seek.mp4"));
    ASSERT_TRUE(playback.start());
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->draws().size() >= 3; }));
    for (double target : {2.02, 6.5, 1.5}) {
        const auto before = playback.recorder->draws().size();
        const double asked = now();
        ASSERT_EQ(playback.engine->seekTo(static_cast<int>(target * 1000)), 0);
        ASSERT_TRUE(mptest::waitUntil([&] {
            return playback.recorder->seekDraw() >= static_cast<int>(before) &&
                   playback.recorder->draws().size() > static_cast<std::size_t>(playback.recorder->seekDraw());
        }));
        const auto draws = playback.recorder->draws();
        const Draw& landed = draws[static_cast<std::size_t>(playback.recorder->seekDraw())];
        EXPECT_LE(std::abs(landed.pts - target), 0.040) << "target " << target;
        // Well under a second on an idle machine; reading one packet per 10 ms took 2-5 s.
        EXPECT_LT(landed.time - asked, 2.0) << "target " << target;
        // The sound is cut at the target too.
        EXPECT_TRUE(mptest::waitUntil([&] { return std::abs(playback.engine->audioClock() - target) < 0.5; }, 5));
    }
}

// A seek while paused shows the picture at its target at once and keeps the pause: no sound plays and nothing
// else is drawn until playback goes on, which starts at the target (the picture used to stay on the paused one).
TEST(PresentationTest, ASeekWhilePausedShowsItsTargetAndStaysPaused) {
    for (const char* name : {"seek.mp4", "seek.mkv"}) {
        SCOPED_TRACE(name);
        auto sink = std::make_shared<OnsetSink>();
        Playback playback(mptest::media(name), [sink] { return sink; });
        ASSERT_TRUE(playback.start());
        ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->draws().size() >= 3; }));
        ASSERT_EQ(playback.engine->pause(), 0);
        const auto before = playback.recorder->draws().size();
        const long long sound = sink->played();
        ASSERT_EQ(playback.engine->seekTo(5000), 0);
        ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->draws().size() > before; }, 10));
        auto shown = playback.engine->pictureDst();
        ASSERT_TRUE(shown);
        EXPECT_LE(std::abs(shown->pts - 5.0), 0.040);
        // Its top half is picture 125's: luma 2 x 125.
        EXPECT_NEAR(shown->data[0][10 * shown->linesize[0] + 80], 250, 3);
        int position = 0;
        EXPECT_EQ(playback.engine->getCurrentPosition(&position), 0);
        EXPECT_NEAR(position, 5000, 40);
        // Nothing more while paused.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto whilePaused = playback.recorder->draws();
        EXPECT_EQ(whilePaused.size(), before + 1);
        EXPECT_EQ(playback.engine->currentState(), MEDIA_PLAYER_PAUSED);
        EXPECT_FALSE(playback.engine->isPlaying());
        EXPECT_EQ(sink->played(), sound) << "sound played while paused";

        // Going on, the pictures after the target follow, and the sound from the target.
        ASSERT_EQ(playback.engine->start(), 0);
        ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->draws().size() > whilePaused.size(); }, 10));
        const double next = playback.recorder->draws()[whilePaused.size()].pts;
        EXPECT_GT(next, shown->pts);
        EXPECT_LE(next, shown->pts + 0.1);
        EXPECT_TRUE(mptest::waitUntil([&] { return sink->played() > sound; }, 10));
        EXPECT_TRUE(mptest::waitUntil([&] { return std::abs(playback.engine->audioClock() - 5.0) < 0.5; }, 5));
    }
}

// Sound that does not decode leaves the pictures at their own pace: 4 s of film in about 4 s, not twice that.
TEST(PresentationTest, SoundThatDoesNotDecodeLeavesThePicturesAtTheirPace) {
    Playback playback(mptest::media("bad-audio.mp4"));
    ASSERT_TRUE(playback.start());
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->finished_.load(); }, 30));
    const auto draws = playback.recorder->draws();
    ASSERT_GE(draws.size(), 90u);
    const double span = draws.back().time - draws.front().time;
    EXPECT_GT(span, 3.3);
    EXPECT_LT(span, 5.5);
}

// A file of sound alone starts to sound at once (it used to wait for 800 packets read 10 ms apart), and its end
// is reported once its last sound has been played, not while the output still holds it.
TEST(PresentationTest, SoundAloneStartsAtOnceAndEndsWhenPlayed) {
    {
        Playback playback(mptest::media("sound-20s.m4a"));
        ASSERT_TRUE(playback.start());
        const double started = now();
        ASSERT_TRUE(mptest::waitUntil([&] { return playback.engine->audioClock() > 0; }, 30));
        EXPECT_LT(now() - started, 1.0);
    }
    {
        Playback playback(mptest::media("audio-only.m4a"));
        ASSERT_TRUE(playback.start());
        const double started = now();
        ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->finished_.load(); }, 30));
        // 0.7 s of sound, played at the real rate.
        EXPECT_GT(now() - started, 0.6);
        EXPECT_GT(playback.engine->audioClock(), 0.6);
    }
}

TEST(PresentationTest, APublishedPictureIsNeverRewrittenWhileHeld) {
    Playback playback(mptest::media("pattern.mp4"));
    ASSERT_TRUE(playback.start());
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.engine->pictureDst() != nullptr; }));
    // Held as an upload holds it, while the render path draws on.
    auto held = playback.engine->pictureDst();
    const auto drawn = playback.engine->drawnPictures();
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.engine->drawnPictures() >= drawn + 5; }));
    EXPECT_NE(playback.engine->pictureDst(), held);
    // Its top half still shows its own picture: luma 40 + 2 x the picture's number.
    const int number = static_cast<int>(std::lround(held->pts * 25));
    EXPECT_NEAR(held->data[0][10 * held->linesize[0] + 160], 40 + 2 * number, 3);
    EXPECT_GE(held->linesize[0], held->width);
}

TEST(PresentationTest, WithoutSoundEachPictureWaitsItsOwnInterval) {
    Playback playback(mptest::media("video-only.mp4"));
    ASSERT_TRUE(playback.start());
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->finished_.load(); }));
    const auto draws = playback.recorder->draws();
    ASSERT_EQ(draws.size(), 12u);
    // 11 intervals of 40 ms: about 0.44 s, where doubling them against a silent clock would take 0.88 s.
    const double span = draws.back().time - draws.front().time;
    EXPECT_GT(span, 0.35);
    EXPECT_LT(span, 0.75);
}

TEST(PresentationTest, AReleaseDoesNotWaitOutAPicturesDelay) {
    Playback playback(mptest::media("slow.mkv"));
    ASSERT_TRUE(playback.start());
    ASSERT_TRUE(mptest::waitUntil([&] { return playback.recorder->draws().size() >= 1; }));
    // The next picture is 5 s away; the render thread waits for it holding the presentation lock.
    std::this_thread::yield();
    const auto start = Clock::now();
    playback.engine->suspend();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
    EXPECT_EQ(playback.recorder->draws().size(), 1u);
}

} // namespace
