#pragma once

// media::AudioQueue: an output queue of PCM buffers, as the platform's audio queue services had it. The owner
// allocates buffers, fills and enqueues them; the queue plays them in order through an AudioSink and hands each
// played buffer back through the output callback for refilling.
//
// Thread: every member from any thread. The output callback and the is-running listeners run on the queue's own
// callback thread (never the sink's device thread), one call at a time, so they may block and may call back into
// the queue (enqueue, stop...). dispose() waits for that thread unless called on it.
//
// Running: start() makes the queue run (is-running 1); pause() keeps it running but silent; stop(true) stops at
// once and hands every enqueued buffer back; stop(false) lets what is enqueued play out, then the queue stops.
// Each change of is-running calls the listeners.

#include <cstdint>
#include <functional>
#include <memory>

namespace media {

class AudioSink;

// Status codes (0 = no error).
enum : int {
    kAudioQueueNoErr = 0,
    kAudioQueueErrInvalidBuffer = -66687,
    kAudioQueueErrBufferEmpty = -66686,
    kAudioQueueErrDisposed = -66685,
    kAudioQueueErrInvalidFormat = -66680,
};

inline constexpr std::uint32_t kAudioFormatLinearPCM = 0x6C70636D; // 'lpcm'
inline constexpr std::uint32_t kLinearPCMFormatFlagIsSignedInteger = 4;
inline constexpr std::uint32_t kLinearPCMFormatFlagIsPacked = 8;

struct AudioStreamBasicDescription {
    double sampleRate = 0;
    std::uint32_t formatID = kAudioFormatLinearPCM;
    std::uint32_t formatFlags = kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked; // 12
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 1;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 16;
    std::uint32_t reserved = 0;

    // 16-bit signed packed interleaved PCM, one frame a packet.
    static AudioStreamBasicDescription pcm16(double rate, std::uint32_t channels);
};

struct AudioStreamPacketDescription {
    std::int64_t startOffset = 0;
    std::uint32_t variableFramesInPacket = 0;
    std::uint32_t dataByteSize = 0;
};

// Memory owned by the queue; valid until dispose().
struct AudioQueueBuffer {
    std::uint32_t audioDataBytesCapacity = 0;
    void* audioData = nullptr;
    std::uint32_t audioDataByteSize = 0;
    void* userData = nullptr;
    std::uint32_t packetDescriptionCapacity = 0;
    AudioStreamPacketDescription* packetDescriptions = nullptr;
    std::uint32_t packetDescriptionCount = 0;
};

class AudioQueue {
public:
    using OutputCallback = std::function<void(void* userData, AudioQueue& queue, AudioQueueBuffer* buffer)>;
    using IsRunningListener = std::function<void(void* userData, AudioQueue& queue)>;

    // Null (with *status set) when the format is not 16-bit signed packed linear PCM or the sink refuses it.
    // Without a sink the default one is used (SDL, else a real-time null sink).
    static std::shared_ptr<AudioQueue> newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                                                 void* userData, std::shared_ptr<AudioSink> sink = nullptr,
                                                 int* status = nullptr);
    ~AudioQueue();
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    const AudioStreamBasicDescription& format() const { return format_; }

    // Null when disposed or bytes is 0.
    AudioQueueBuffer* allocateBuffer(std::uint32_t bytes, std::uint32_t packetDescriptions = 0);
    int freeBuffer(AudioQueueBuffer* buffer);
    // An empty buffer (size 0) is refused; a buffer already enqueued is refused.
    int enqueueBuffer(AudioQueueBuffer* buffer);
    int start();
    int pause();
    // Hands every enqueued buffer back through the callback, drops what was playing; running stays as it is.
    int reset();
    // Plays out what is enqueued now (the platform's flush of a partial buffer has nothing to do here).
    int flush();
    int stop(bool immediate);
    int dispose(bool immediate = true);

    bool isRunning() const;
    // 0-1, applied to the samples together with the application music player's (system) volume.
    double volume() const;
    int setVolume(double volume);

    int addIsRunningListener(IsRunningListener listener, void* userData);
    // Removes every is-running listener registered with this userData.
    int removeIsRunningListener(void* userData);

    // Bytes the sink has taken from buffers since creation (tests, progress).
    std::uint64_t playedBytes() const;

private:
    struct State;
    AudioQueue(const AudioStreamBasicDescription& format, std::shared_ptr<State> state);
    AudioStreamBasicDescription format_;
    std::shared_ptr<State> state_;
};

} // namespace media
