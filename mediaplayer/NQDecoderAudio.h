#pragma once

// NQDecoderAudio: decodes the audio stream, converts it to interleaved signed 16-bit samples and plays them
// through an audio queue of three buffers. Decoding is pulled by the output: each buffer the queue hands back is
// refilled with decoded chunks and enqueued again. The decoder's own thread only starts the output and fills
// the first three buffers; later buffers are filled on the audio queue's callback thread, and after a pause on
// the thread that resumes. Every decoded frame becomes one chunk, announced to onDecode, and every chunk reaches
// the output whole and in order (a chunk larger than a whole buffer is split across buffers).
//
// Owns the audio queue and the converter. Thread: startAudio_, pauseAudio and stopAudio_ from the player's
// threads; every fill holds decodeLock_.

#include "mediaplayer/NQDecoder.h"
#include "platform/media/AudioQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct AVFrame;
struct SwrContext;
namespace media {
class AudioSink;
}

class NQDecoderAudio : public NQDecoder {
public:
    using OnDecode =
        std::function<int(const std::uint8_t* samples, int bytes, double pts, std::atomic<bool>* realFlush)>;

    enum AudioState { AUDIO_STATE_INITIAL = 0, AUDIO_STATE_STOP = 1, AUDIO_STATE_PLAYING = 2, AUDIO_STATE_PAUSED = 3 };

    // Between the output and its sink: while held, the sink is given nothing. Taken for every pull, so once pause()
    // has returned no pull still under way hands sound over.
    struct OutputGate {
        std::mutex lock;
        bool held = false; // lock
    };

    struct BufferSizing {
        std::uint32_t bytes = 0;
        std::uint32_t descriptions = 0;
    };
    // Bytes and packet descriptions of each of the three buffers: seconds n = 8 above 128 kbit/s, else 4; bytes
    // n x bit rate / 8 (48000 without a bit rate), raised to at least `largestChunk`; descriptions
    // n x rate / frame size + 1 (1 without a frame size).
    static BufferSizing bufferSizing(std::int64_t bitRate, int sampleRate, int frameSize, std::uint32_t largestChunk);

    NQDecoderAudio(NQMediaPlayer* player, AVStream* stream, AVCodecContext* codec);
    ~NQDecoderAudio() override;

    // Before startAsync.
    void setOnDecode(OnDecode onDecode);
    // Where the sound goes; the default device when none is given. Before startAsync.
    void setAudioSink(std::shared_ptr<media::AudioSink> sink);

    bool prepare() override;
    // Sets the audio session to playback and starts the output; the thread then ends.
    bool decode(void* arg) override;
    bool process(AVPacket* packet) override;

    // Also hold the output's sink: from a pause on it is given no sound, at once and without waiting for the output
    // (pauseAudio pauses and empties the output itself, outside the engine's state lock).
    void pause() override;
    void resume() override;

    void startAudio_();
    void pauseAudio();
    void stopAudio_();

    int state() const { return state_.load(); }
    bool isOutputFinished() const { return finished_.load(); }
    // The output has played all the sound handed to it (it runs dry until more comes).
    bool hasPlayedAllHanded() const;
    // The output ran out of sound and has played everything it was given.
    bool hasPlayedOut() const;
    // Bytes the output has played (tests, progress).
    std::uint64_t playedBytes() const;
    // Presentation time in seconds of the sound the output plays now; -1 before the output has any timed sound.
    double playingTime() const;
    // After a seek: the sound still with the output is from before it, so it goes, and its times with it (the
    // playing time is unknown until sound decoded after the seek is handed over). A fill under way starts again.
    void forgetPlayingTimes();
    int targetChannels() const { return audio_tgt_channels; }
    int targetRate() const { return audio_tgt_freq; }

private:
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        std::size_t offset = 0; // bytes already handed to the output
        double pts = 0;         // seconds; 0 when the frame had none
    };

    bool createAudioQueue();
    int startQueue();
    int enqueueBuffer(media::AudioQueueBuffer* buffer);
    void audioQueueOutputCallback(media::AudioQueueBuffer* buffer);
    void audioQueueIsRunningCallback();
    // Bytes left of the next chunk, decoding more when none is pending; 0 when nothing more comes.
    std::size_t decode1();
    // Takes the next packet into packet_: false at the end of the stream, on stop or cancel.
    bool readPacket();
    // Converts one decoded frame into a chunk: 1 added, 0 nothing to add, -1 no converter could be made.
    int addChunk(AVFrame* frame);
    int bufferIndex(const media::AudioQueueBuffer* buffer) const;

    // Fixed at construction.
    int audio_tgt_fmt;
    std::int64_t audio_tgt_channel_layout = 0;
    int audio_tgt_freq = 0;
    int audio_tgt_channels = 0;

    // decodeLock_ (or the decoder thread before the output starts).
    int audio_src_fmt;
    std::int64_t audio_src_channel_layout = 0;
    int audio_src_freq = 0;
    SwrContext* swr_ctx = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* packet_ = nullptr;
    std::deque<Chunk> mChunks;
    std::atomic<bool> mDropChunks{false}; // a seek asks for the pending chunks to go
    std::atomic<std::uint64_t> mSeeks{0}; // seeks so far (changed under mClockLock): a fill from before one is stale
    bool mEndOfStream = false;            // the END marker was taken
    bool mDrained = false;                // the codec gave its last frames after the END marker
    std::array<bool, 3> mBufferQueued{};

    OnDecode onDecode;
    std::shared_ptr<media::AudioSink> mSink;
    media::AudioStreamBasicDescription audioStreamBasicDesc_;
    std::shared_ptr<media::AudioQueue> audioQueue_;              // set by createAudioQueue, then fixed
    std::array<media::AudioQueueBuffer*, 3> audioQueueBuffer_{}; // set by createAudioQueue, then fixed
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> state_{AUDIO_STATE_INITIAL};
    std::mutex decodeLock_;
    std::shared_ptr<OutputGate> mGate = std::make_shared<OutputGate>();
    mutable std::mutex mOutputLock; // serialises start, pause and stop of the output; guards audioQueue_ changes
    // The time of each buffer with the output: the byte count before it (of all bytes handed over) and the time of
    // its first sample (-1 unknown). A pause discards the buffers, so the count restarts at what was played.
    mutable std::mutex mClockLock;
    mutable std::deque<std::pair<std::uint64_t, double>> mBufferTimes; // mClockLock
    std::uint64_t mHandedBytes = 0;                                    // mClockLock
};
