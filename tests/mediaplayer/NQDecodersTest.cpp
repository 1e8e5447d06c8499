// The video and audio decoders on real files: the test reads the packets itself (as the cache thread does),
// queues them with the END marker and counts what comes out.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "mediaplayer/NQDecoderAudio.h"
#include "mediaplayer/NQDecoderVideo.h"
#include "mediaplayer/NQMediaPlayer.h"
#include "tests/mediaplayer/MediaTestSupport.h"

namespace {

std::shared_ptr<NQMediaPlayer> opened(const std::string& name) {
    auto player = std::make_shared<NQMediaPlayer>();
    EXPECT_EQ(player->setDataSource(mptest::media(name)), 0);
    EXPECT_EQ(player->prepare(), 0) << name;
    return player;
}

// Queues every packet of the decoder's stream, then the END marker.
void feedAll(NQMediaPlayer& player, NQDecoder& decoder) {
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(player.movieFile(), packet) >= 0) {
        if (packet->stream_index == decoder.streamIndex()) {
            EXPECT_EQ(decoder.enqueue(packet), 0);
        }
        av_packet_unref(packet);
    }
    NQPacketQueue::makeEnd(packet);
    decoder.enqueue(packet);
    av_packet_free(&packet);
}

struct VideoCase {
    const char* file;
    int frames; // as made; -1: as the ffmpeg CLI decodes it
    int width;
    int height;
    bool timed; // the container carries times
};

} // namespace

TEST(NQDecoderVideoTest, DecodesEveryPictureWithItsOwnTime) {
    const VideoCase cases[] = {
        {"av.mp4", 25, 320, 240, true},  {"video-only.mp4", 12, 160, 120, true}, {"odd.mkv", 10, 161, 121, true},
        {"yuv444.mp4", 5, 96, 64, true}, {"raw.h264", 10, 64, 48, false},        {"truncated.mp4", -1, 320, 240, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto player = opened(c.file);
        ASSERT_NE(player->videoCodecContext(), nullptr);
        std::mutex lock;
        std::vector<double> times;
        std::vector<std::pair<int, int>> sizes;
        auto decoder =
            std::make_unique<NQDecoderVideo>(player.get(), player->videoStream(), player->videoCodecContext());
        decoder->setOnDecode([&](AVFrame* frame, double pts, std::atomic<bool>*) {
            std::lock_guard guard(lock);
            times.push_back(pts);
            sizes.emplace_back(frame->width, frame->height);
        });
        feedAll(*player, *decoder);
        decoder->startAsync();
        ASSERT_TRUE(mptest::waitUntil([&] { return decoder->isFinished() && !decoder->isRunning(); }));
        decoder.reset();
        const int expected = c.frames >= 0 ? c.frames : mptest::referenceFrames(mptest::media(c.file));
        EXPECT_EQ(static_cast<int>(times.size()), expected);
        if (c.frames < 0) {
            EXPECT_GT(expected, 0);
            EXPECT_LT(expected, 25);
        }
        for (const auto& size : sizes) {
            EXPECT_EQ(size, std::make_pair(c.width, c.height));
        }
        if (c.timed) {
            // In presentation order, 1/25 s apart, whatever the reordering of B-pictures and frame threads.
            for (std::size_t i = 1; i < times.size(); ++i) {
                EXPECT_NEAR(times[i] - times[i - 1], 0.04, 0.002) << i;
            }
        }
    }
}

TEST(NQDecoderVideoTest, CorruptDataYieldsFewerPicturesWithoutFailing) {
    auto player = opened("corrupt.mp4");
    std::atomic<int> pictures{0};
    auto decoder = std::make_unique<NQDecoderVideo>(player.get(), player->videoStream(), player->videoCodecContext());
    decoder->setOnDecode([&](AVFrame*, double, std::atomic<bool>*) { ++pictures; });
    feedAll(*player, *decoder);
    decoder->startAsync();
    ASSERT_TRUE(mptest::waitUntil([&] { return decoder->isFinished() && !decoder->isRunning(); }));
    EXPECT_GT(pictures, 0);
    EXPECT_LE(pictures, 25);
}

TEST(NQDecoderVideoTest, FlushMarkerFlushesWithoutAPictureAndPauseKeepsPackets) {
    auto player = opened("video-only.mp4");
    std::atomic<int> pictures{0};
    auto decoder = std::make_unique<NQDecoderVideo>(player.get(), player->videoStream(), player->videoCodecContext());
    decoder->setOnDecode([&](AVFrame*, double, std::atomic<bool>*) { ++pictures; });
    decoder->pause();
    AVPacket* marker = av_packet_alloc();
    NQPacketQueue::makeFlush(marker);
    decoder->enqueue(marker);
    av_packet_free(&marker);
    feedAll(*player, *decoder);
    const int queued = decoder->packets();
    decoder->startAsync();
    EXPECT_FALSE(decoder->realFlush());
    EXPECT_EQ(decoder->packets(), queued); // paused: nothing taken
    decoder->resume();
    ASSERT_TRUE(mptest::waitUntil([&] { return decoder->isFinished() && !decoder->isRunning(); }));
    EXPECT_TRUE(decoder->realFlush());
    EXPECT_EQ(pictures, 12);
}

TEST(NQDecoderAudioTest, BufferSizing) {
    struct Case {
        long long bitRate;
        int rate;
        int frameSize;
        unsigned largest;
        unsigned bytes;
        unsigned descriptions;
    };
    const Case cases[] = {
        {0, 44100, 0, 0, 48000, 1},               // no bit rate, no frame size
        {192000, 44100, 1024, 4096, 192000, 345}, // 8 s a buffer above 128 kbit/s
        {128000, 48000, 1024, 4096, 64000, 188},  // 4 s at 128 kbit/s and below
        {8000, 8000, 1024, 8192, 8192, 32},       // raised to hold the largest chunk
    };
    for (const auto& c : cases) {
        auto sizing = NQDecoderAudio::bufferSizing(c.bitRate, c.rate, c.frameSize, c.largest);
        EXPECT_EQ(sizing.bytes, c.bytes) << c.bitRate;
        EXPECT_EQ(sizing.descriptions, c.descriptions) << c.bitRate;
    }
}

TEST(NQDecoderAudioTest, EverySampleReachesTheOutputInOrderThenItStops) {
    // AAC decodes to planar float (converted), the PCM files are already 16-bit interleaved (passed through);
    // the big one's single chunk is larger than a whole output buffer and spans two.
    const std::pair<const char*, long long> cases[] = {
        {"av.mp4", -1}, {"audio-only.m4a", -1}, {"pcm.mkv", 8000}, {"pcm-big.mkv", 80000}, {"truncated.mp4", -1}};
    for (const auto& [file, known] : cases) {
        SCOPED_TRACE(file);
        const auto reference = mptest::referencePcm(mptest::media(file));
        const long long expected = static_cast<long long>(reference.size());
        ASSERT_GT(expected, 0);
        if (known >= 0) {
            EXPECT_EQ(expected, known);
        }
        auto player = opened(file);
        ASSERT_NE(player->audioCodecContext(), nullptr);
        auto sink = std::make_shared<mptest::FastSink>();
        std::atomic<long long> announced{0};
        std::atomic<int> chunks{0};
        auto decoder =
            std::make_unique<NQDecoderAudio>(player.get(), player->audioStream(), player->audioCodecContext());
        decoder->setAudioSink(sink);
        decoder->setOnDecode([&](const std::uint8_t*, int bytes, double, std::atomic<bool>*) {
            announced += bytes;
            ++chunks;
            return 0;
        });
        feedAll(*player, *decoder);
        decoder->startAsync();
        // The output plays out what it holds, stops, and the running listener moves the state to STOP.
        ASSERT_TRUE(mptest::waitUntil([&] { return decoder->state() == NQDecoderAudio::AUDIO_STATE_STOP; }));
        EXPECT_TRUE(decoder->isOutputFinished());
        EXPECT_EQ(announced.load(), expected);
        EXPECT_EQ(static_cast<long long>(decoder->playedBytes()), expected);
        // The output's thread notes a pull once it has returned: the last one may land just after the stop.
        EXPECT_TRUE(mptest::waitUntil([&] { return sink->bytes() == expected; }, 5)) << sink->bytes();
        EXPECT_TRUE(sink->played() == reference); // the same samples, in the same order
        EXPECT_GT(chunks, 0);
        EXPECT_EQ(sink->channels(), decoder->targetChannels());
        decoder.reset();
    }
}

TEST(NQDecoderAudioTest, PauseHoldsTheOutputAndResumeRefillsIt) {
    auto player = opened("av.mp4");
    auto sink = std::make_shared<mptest::FastSink>();
    sink->hold(true); // nothing plays until the pause and resume are done
    auto decoder = std::make_unique<NQDecoderAudio>(player.get(), player->audioStream(), player->audioCodecContext());
    decoder->setAudioSink(sink);
    feedAll(*player, *decoder);
    decoder->startAsync();
    // The decoder's thread ends once the three buffers are filled and the output plays.
    ASSERT_TRUE(mptest::waitUntil([&] { return decoder->state() == NQDecoderAudio::AUDIO_STATE_PLAYING; }));
    ASSERT_TRUE(mptest::waitUntil([&] { return !decoder->isRunning(); }));
    decoder->pauseAudio();
    decoder->pause();
    EXPECT_EQ(decoder->state(), NQDecoderAudio::AUDIO_STATE_PAUSED);
    decoder->resume();
    decoder->startAudio_();
    EXPECT_EQ(decoder->state(), NQDecoderAudio::AUDIO_STATE_PLAYING);
    sink->hold(false);
    ASSERT_TRUE(mptest::waitUntil([&] { return decoder->state() == NQDecoderAudio::AUDIO_STATE_STOP; }));
    EXPECT_TRUE(decoder->isOutputFinished());
    EXPECT_GT(sink->bytes(), 0);
}

TEST(NQDecoderAudioTest, StopEndsAFillWaitingForPackets) {
    auto player = opened("av.mp4");
    auto sink = std::make_shared<mptest::FastSink>();
    auto decoder = std::make_unique<NQDecoderAudio>(player.get(), player->audioStream(), player->audioCodecContext());
    decoder->setAudioSink(sink);
    decoder->startAsync(); // no packets: the first fill waits in its take
    ASSERT_TRUE(mptest::waitUntil([&] { return decoder->isRunning(); }));
    decoder->stopAudio_();
    decoder.reset(); // must not hang
    SUCCEED();
}
