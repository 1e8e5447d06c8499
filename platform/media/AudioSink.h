#pragma once

// media::AudioSink: where PCM output goes. A sink pulls interleaved signed 16-bit samples from its source at the
// pace of its device; what the source cannot fill is silence. Two kinds:
// - makeSdlAudioSink(): an SDL2 audio device (SDL_AUDIODRIVER=dummy plays nothing, at real pace); null when no
//   device opens.
// - makeNullAudioSink(pace): no device. RealTime consumes on its own thread at the real rate; LoopClock consumes
//   on the main run loop's clock (every 10 ms of it, in every mode), so tests drive playback with ManualClock.
//
// Thread: open/start/pause/close from any thread, not concurrently. The pull function runs on the sink's device
// thread (SDL's, the sink's own, or the main loop for LoopClock): it must not block.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace media {

class AudioSink {
public:
    // Fills up to `bytes` bytes at `out`; answers how many it wrote (the rest becomes silence).
    using Pull = std::function<std::size_t(std::uint8_t* out, std::size_t bytes)>;

    virtual ~AudioSink() = default;
    // Signed 16-bit native-endian, `channels` interleaved, `rate` frames a second. False when refused.
    virtual bool open(int rate, int channels, Pull pull) = 0;
    virtual void start() = 0;
    virtual void pause() = 0;
    // Stops pulling for good; after it returns the pull function is never called again.
    virtual void close() = 0;
};

enum class NullSinkPace { RealTime, LoopClock };

std::shared_ptr<AudioSink> makeSdlAudioSink();
std::shared_ptr<AudioSink> makeNullAudioSink(NullSinkPace pace);
// The SDL sink when a device opens for (rate, channels), else a real-time null sink.
std::shared_ptr<AudioSink> makeDefaultAudioSink();

} // namespace media
