#pragma once

// media::AudioPlayer: plays one sound file (wav, caf, aiff and whatever else FFmpeg decodes) from memory. The file
// is decoded whole at creation (libavformat + libswresample, to signed 16-bit at its own rate) and played through
// an AudioSink (SDL, else a real-time null sink).
//
// Thread: main thread. The sink's device thread only copies samples; the finish handler runs on main.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

class AudioSink;
class MusicPlayerController;

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // A file URL ("file:///…") or a path. Null (and *error) when the file is missing or holds no decodable audio.
    static std::shared_ptr<AudioPlayer> createWithContentsOfURL(const std::string& url, std::string* error = nullptr,
                                                                std::shared_ptr<AudioSink> sink = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Opens the output; play() does it when needed.
    bool prepareToPlay();
    bool play();
    void pause();
    // Stops playing; the position stays where it was (as the platform's stop did).
    void stop();
    bool isPlaying() const;

    // −1 loops forever; n > 0 plays n + 1 times.
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loops) { numberOfLoops_ = loops; }
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    // 0-1, applied together with the application music player's (system) volume.
    double volume() const;
    void setVolume(double volume);
    int sampleRate() const { return rate_; }
    int numberOfChannels() const { return channels_; }

    // Called on main when the sound reached its end (true) after its loops.
    void setFinishHandler(std::function<void(bool successfully)> fn) { finish_ = std::move(fn); }

private:
    AudioPlayer() = default;
    std::size_t pull(std::uint8_t* out, std::size_t bytes);

    int rate_ = 0;
    int channels_ = 0;
    std::vector<std::int16_t> samples_;             // set at creation, then read-only
    std::atomic<int> numberOfLoops_{0};             // set on main, read by the device thread
    std::function<void(bool)> finish_;              // main
    std::shared_ptr<AudioSink> sink_;               // main
    std::shared_ptr<MusicPlayerController> system_; // set at creation; its volume scales the output
    bool prepared_ = false;                         // main

    mutable std::mutex mutex_;
    std::size_t position_ = 0; // mutex_; in samples
    int loopsPlayed_ = 0;      // mutex_
    bool playing_ = false;     // mutex_
    double volume_ = 1.0;      // mutex_
};

} // namespace media
