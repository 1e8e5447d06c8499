#pragma once

// media::MusicPlayerController: the application music player, reduced to what the app uses of it: the system
// output volume (0-1), kept in process and applied to every live movie player (and to anything else that
// observes it, such as the SDL audio output).
//
// Thread: main thread, except volume(), which any thread may read. setVolume() clamps to 0-1 and, when the
// value changed, calls the volume observers and posts MusicPlayerControllerVolumeDidChangeNotification (sender =
// this player) on the main thread, inside the call.
// Shared instance: applicationMusicPlayer() (= shared()); tests may replace it with ns::ScopedOverride.

#include "platform/foundation/Subscription.h"

#include <atomic>
#include <functional>
#include <memory>

namespace media {

class MusicPlayerController {
public:
    MusicPlayerController() = default;
    explicit MusicPlayerController(double volume);
    MusicPlayerController(const MusicPlayerController&) = delete;
    MusicPlayerController& operator=(const MusicPlayerController&) = delete;

    static std::shared_ptr<MusicPlayerController> applicationMusicPlayer();
    static std::shared_ptr<MusicPlayerController> shared() { return applicationMusicPlayer(); }
    static std::shared_ptr<MusicPlayerController> exchangeShared(std::shared_ptr<MusicPlayerController> replacement);

    double volume() const { return volume_.load(); }
    void setVolume(double volume);

    // Counted, as the platform nests them; the volume notification is posted either way.
    void beginGeneratingPlaybackNotifications() { ++generating_; }
    void endGeneratingPlaybackNotifications() { generating_ = generating_ > 0 ? generating_ - 1 : 0; }
    bool isGeneratingPlaybackNotifications() const { return generating_ > 0; }

    // fn(volume) runs on the main thread at every change, until the token dies.
    ns::Subscription observeVolume(std::function<void(double)> fn);

private:
    struct Observers;
    std::atomic<double> volume_{1.0};
    int generating_ = 0;                                     // main
    std::shared_ptr<Observers> observers_ = makeObservers(); // main
    static std::shared_ptr<Observers> makeObservers();
};

} // namespace media
