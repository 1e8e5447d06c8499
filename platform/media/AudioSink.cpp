/*
 * Implements the audio outputs that draw 16-bit samples from a Pull function given at open. One
 * sink lets SDL's device thread ask for data; another has no device and works out from elapsed
 * time how many frames to pull and discard. A third picks between them when opened and forwards
 * its other calls to the choice. open() comes first, then start() and pause() as often as needed,
 * and close() ends pulling. The factories at the end give callers these sinks through the common
 * interface.
 */
#include "platform/media/AudioSink.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

namespace {

// SDL's audio subsystem is counted: every open device holds one reference.
bool retainSdlAudio() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Each success must be matched by one SDL_QuitSubSystem, which a failed open() and close() do.
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

class SdlAudioSink final : public AudioSink {
public:
    ~SdlAudioSink() override { close(); }

    bool open(int rate, int channels, Pull pull) override {
        // The subsystem is retained last, so a call refused for its arguments or for an already
        // open device takes no reference.
        if (device_ != 0 || rate <= 0 || channels <= 0 || !retainSdlAudio()) {
            return false;
        }
        pull_ = std::move(pull);
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        // Frames per callback: at 44100 Hz, 1024 frames are about 23 ms of sound.
        want.samples = 1024;
        want.callback = &SdlAudioSink::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Allowing no format changes makes SDL convert to the device's format itself, so the pull
        // can rely on the rate and channels asked for. The device opens paused, and nothing is
        // pulled before start().
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }
    void start() override {
        if (device_ != 0) {
            SDL_PauseAudioDevice(device_, 0);
        }
    }
    void pause() override {
        if (device_ != 0) {
            SDL_PauseAudioDevice(device_, 1);
        }
    }
    void close() override {
        // The test makes a second close(), such as the destructor's, do nothing, so the subsystem
        // reference is given back once.
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_); // waits for a running callback
            device_ = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

private:
    static void fill(void* userData, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioSink*>(userData);
        std::size_t done = self->pull_ ? self->pull_(stream, static_cast<std::size_t>(len)) : 0;
        // SDL plays the whole buffer, so what the pull did not fill must become silence: if 1000
        // of 4096 bytes are written, the last 3096 are zeroed.
        if (done < static_cast<std::size_t>(len)) {
            std::memset(stream + done, 0, static_cast<std::size_t>(len) - done);
        }
    }

    SDL_AudioDeviceID device_ = 0;
    Pull pull_; // set before the device opens, read by SDL's thread
};

// Consumes without a device. Pulls the frames due since start, so time decides how much is played, whatever the
// tick size.
class NullAudioSink final : public AudioSink, public std::enable_shared_from_this<NullAudioSink> {
public:
    explicit NullAudioSink(NullSinkPace pace) : pace_(pace) {}
    ~NullAudioSink() override { close(); }

    bool open(int rate, int channels, Pull pull) override {
        if (rate <= 0 || channels <= 0) {
            return false;
        }
        std::lock_guard lock(mutex_);
        rate_ = rate;
        // Two bytes a sample, so a stereo frame takes 4 bytes and the scratch buffer below holds
        // 16384.
        frameBytes_ = static_cast<std::size_t>(channels) * 2;
        pull_ = std::move(pull);
        scratch_.resize(frameBytes_ * 4096);
        return true;
    }

    void start() override {
        std::unique_lock lock(mutex_);
        if (running_ || closed_) {
            return;
        }
        running_ = true;
        ++generation_;
        // Time and count restart together, so time spent paused is never pulled.
        startTime_ = now();
        framesPulled_ = 0;
        if (pace_ == NullSinkPace::LoopClock) {
            scheduleTick(generation_);
        } else if (!thread_.joinable()) {
            // Created at the first real-time start and kept through pauses; later starts only wake
            // it.
            thread_ = std::thread([this] { threadMain(); });
        } else {
            wake_.notify_all();
        }
    }

    void pause() override {
        std::lock_guard lock(mutex_);
        running_ = false;
        // A tick already scheduled finds another generation and ends without scheduling a
        // successor.
        ++generation_;
        wake_.notify_all();
    }

    void close() override {
        {
            std::unique_lock lock(mutex_);
            // Final: start() does nothing from here on.
            closed_ = true;
            running_ = false;
            ++generation_;
            wake_.notify_all();
            // A loop-clock tick may be pulling right now on the main thread.
            idle_.wait(lock, [this] { return !pulling_; });
        }
        // Joined after mutex_ is released, because threadMain() needs it to see closed_ and leave.
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
            thread_.join();
        }
    }

private:
    static constexpr double kTick = 0.01;

    double now() const {
        if (pace_ == NullSinkPace::LoopClock) {
            return ns::clock().monotonic();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Pulls what is due; needs mutex_ held through `lock`, which it drops around the pull.
    void pullDue(std::unique_lock<std::mutex>& lock) {
        // Frames due since start less those already pulled. At 44100 Hz a tick at 0.01 s pulls
        // 441; if the next comes at 0.03 s, 1323 - 441 = 882 are due. The small addend keeps
        // rounding from losing a frame when the product falls just under a whole number.
        auto due = static_cast<std::int64_t>((now() - startTime_) * rate_ + 1e-6) - framesPulled_;
        // A late tick is served in pieces that fit the scratch buffer: 22050 frames take five
        // pulls of 4096 and one of 1570. running_ is tested each time because pause() or close()
        // can get in while the lock is dropped.
        while (due > 0 && running_) {
            std::size_t frames = std::min<std::size_t>(static_cast<std::size_t>(due), scratch_.size() / frameBytes_);
            // Makes close() wait until the pull has returned, since the mutex is not held during
            // it.
            pulling_ = true;
            lock.unlock();
            // The result is ignored: the frames asked for count as played even if the source ran
            // short, so a shortage passes as silence and is not made up later.
            pull_(scratch_.data(), frames * frameBytes_);
            lock.lock();
            pulling_ = false;
            idle_.notify_all();
            framesPulled_ += static_cast<std::int64_t>(frames);
            due -= static_cast<std::int64_t>(frames);
        }
    }

    void scheduleTick(std::uint64_t generation) {
        ns::RunLoop::main().performAfter(kTick,
                                         ns::guard(this,
                                                   [this, generation] {
                                                       std::unique_lock lock(mutex_);
                                                       if (generation_ != generation) {
                                                           return;
                                                       }
                                                       pullDue(lock);
                                                       // Checked again because pullDue() drops the lock,
                                                       // and a pause or restart meanwhile has ended this
                                                       // chain.
                                                       if (generation_ == generation) {
                                                           scheduleTick(generation);
                                                       }
                                                   }),
                                         ns::RunLoopMode::Common);
    }

    void threadMain() {
        std::unique_lock lock(mutex_);
        while (!closed_) {
            if (!running_) {
                // Needs no predicate, as the loop tests closed_ and running_ again after any
                // wake-up.
                wake_.wait(lock);
                continue;
            }
            pullDue(lock);
            // Counted from the end of the pull, so ticks drift, but pullDue() goes by elapsed time
            // and loses no frames.
            auto next = std::chrono::steady_clock::now() + std::chrono::duration<double>(kTick);
            wake_.wait_until(lock, next);
        }
    }

    const NullSinkPace pace_;
    std::mutex mutex_;
    std::condition_variable wake_;      // mutex_: start, pause, close
    std::condition_variable idle_;      // mutex_: a pull ended
    Pull pull_;                         // mutex_ (set by open)
    std::vector<std::uint8_t> scratch_; // used by the one pulling thread
    int rate_ = 0;                      // mutex_
    std::size_t frameBytes_ = 2;        // mutex_
    bool running_ = false;              // mutex_
    bool closed_ = false;               // mutex_
    bool pulling_ = false;              // mutex_
    std::uint64_t generation_ = 0;      // mutex_: each start/pause/close ends the previous tick chain
    double startTime_ = 0;              // mutex_
    std::int64_t framesPulled_ = 0;     // mutex_
    std::thread thread_;
};

// Tries SDL at open and falls back to a real-time null sink, so playback timing holds without an audio device.
class DefaultAudioSink final : public AudioSink {
public:
    bool open(int rate, int channels, Pull pull) override {
        auto sdl = makeSdlAudioSink();
        // Passed as a copy, because the fallback still needs the pull if SDL refuses.
        if (sdl->open(rate, channels, pull)) {
            inner_ = std::move(sdl);
            return true;
        }
        inner_ = makeNullAudioSink(NullSinkPace::RealTime);
        return inner_->open(rate, channels, std::move(pull));
    }
    void start() override {
        // inner_ is null until open(), so earlier calls do nothing.
        if (inner_) {
            inner_->start();
        }
    }
    void pause() override {
        if (inner_) {
            inner_->pause();
        }
    }
    void close() override {
        if (inner_) {
            inner_->close();
        }
    }

private:
    std::shared_ptr<AudioSink> inner_;
};

} // namespace

std::shared_ptr<AudioSink> makeSdlAudioSink() {
    return std::make_shared<SdlAudioSink>();
}

std::shared_ptr<AudioSink> makeNullAudioSink(NullSinkPace pace) {
    return std::make_shared<NullAudioSink>(pace);
}

std::shared_ptr<AudioSink> makeDefaultAudioSink() {
    // Creating it touches no device; the choice is made in open().
    return std::make_shared<DefaultAudioSink>();
}

} // namespace media
