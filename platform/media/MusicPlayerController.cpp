/*
 * Keeps one volume value between 0 and 1 and tells listeners when it changes: first the registered
 * callbacks, in the order they were added, then the notification centre. The callbacks live in a
 * shared list of entries. Each entry has a flag that its subscription token sets, which lets a
 * callback add or cancel observers while a change is being delivered.
 */
#include "platform/media/MusicPlayerController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/media/MediaNotifications.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace media {

struct MusicPlayerController::Observers {
    struct Entry {
        std::function<void(double)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries;
};

namespace {

// NaN fails every comparison, so std::clamp could not bound it; it becomes 0 here. 1.7 gives 1 and
// -0.2 gives 0.
double clampVolume(double v) {
    if (std::isnan(v)) {
        return 0.0;
    }
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

MusicPlayerController::MusicPlayerController(double volume) : volume_(clampVolume(volume)) {}

std::shared_ptr<MusicPlayerController::Observers> MusicPlayerController::makeObservers() {
    return std::make_shared<Observers>();
}

std::shared_ptr<MusicPlayerController> MusicPlayerController::applicationMusicPlayer() {
    return ns::sharedInstance<MusicPlayerController>().get();
}

std::shared_ptr<MusicPlayerController>
MusicPlayerController::exchangeShared(std::shared_ptr<MusicPlayerController> replacement) {
    return ns::sharedInstance<MusicPlayerController>().exchange(std::move(replacement));
}

void MusicPlayerController::setVolume(double volume) {
    double v = clampVolume(volume);
    // The comparison uses the clamped value: setting 1.7 at volume 1 stores 1 again and notifies
    // nobody.
    if (volume_.exchange(v) == v) {
        return;
    }
    auto observers = observers_; // an observer may drop this player
    // Callbacks may change the list, which would invalidate iteration over it; the copy also means
    // observers added now wait for the next change.
    auto entries = observers->entries;
    for (auto& entry : entries) {
        // An entry cancelled by an earlier callback is still in the copy, so only this flag stops
        // it.
        if (!entry->removed) {
            entry->fn(v);
        }
    }
    ns::NotificationCenter::shared()->post(MusicPlayerControllerVolumeDidChangeNotification, this);
}

ns::Subscription MusicPlayerController::observeVolume(std::function<void(double)> fn) {
    auto entry = std::make_shared<Observers::Entry>(Observers::Entry{std::move(fn), false});
    observers_->entries.push_back(entry);
    // The weak pointer lets the token outlive the player without keeping its list alive.
    return ns::Subscription([weak = std::weak_ptr<Observers>(observers_), entry] {
        entry->removed = true;
        if (auto observers = weak.lock()) {
            auto& list = observers->entries;
            list.erase(std::remove(list.begin(), list.end(), entry), list.end());
        }
    });
}

} // namespace media
