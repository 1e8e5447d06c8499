/*
 * Keeps a process-wide table from ids to decoded players, together with a log of what was played,
 * both under one mutex. Decoding, starting and releasing a player happen outside the lock, so slow
 * player work does not hold up other users of the table.
 */
#include "platform/media/SystemSound.h"

#include "platform/media/AudioPlayer.h"

#include <map>
#include <memory>
#include <mutex>

namespace media {

namespace {

struct Sounds {
    std::mutex mutex;
    // Counts up and is not wound back on disposal, so a disposed id does not pass to the next
    // sound.
    SystemSoundID next = 1;
    std::map<SystemSoundID, std::pair<std::string, std::shared_ptr<AudioPlayer>>> byId;
    std::vector<std::string> played;
};

Sounds& sounds() {
    static Sounds s;
    return s;
}

} // namespace

int SystemSound::createSystemSoundID(const std::string& url, SystemSoundID* outID) {
    auto player = AudioPlayer::createWithContentsOfURL(url);
    if (!player || !outID) {
        return -1500; // unspecified error, as the platform answered
    }
    auto& s = sounds();
    std::lock_guard lock(s.mutex);
    *outID = s.next++;
    s.byId[*outID] = {url, std::move(player)};
    return 0;
}

int SystemSound::disposeSystemSoundID(SystemSoundID id) {
    // Declared outside the locked block so that a last reference is released after the mutex.
    std::shared_ptr<AudioPlayer> player;
    {
        auto& s = sounds();
        std::lock_guard lock(s.mutex);
        auto it = s.byId.find(id);
        if (it == s.byId.end()) {
            return -50;
        }
        player = std::move(it->second.second);
        s.byId.erase(it);
    }
    return 0;
}

void SystemSound::playSystemSound(SystemSoundID id) {
    std::shared_ptr<AudioPlayer> player;
    {
        auto& s = sounds();
        std::lock_guard lock(s.mutex);
        auto it = s.byId.find(id);
        if (it == s.byId.end()) {
            return;
        }
        s.played.push_back(it->second.first);
        // This reference keeps the player alive even if the id is disposed before play() runs.
        player = it->second.second;
    }
    // Each id has one player, so playing it again restarts the sound from the beginning.
    player->setCurrentTime(0);
    player->play();
}

std::vector<std::string> SystemSound::playedSounds() {
    auto& s = sounds();
    std::lock_guard lock(s.mutex);
    return s.played;
}

void SystemSound::clearPlayedSounds() {
    auto& s = sounds();
    std::lock_guard lock(s.mutex);
    s.played.clear();
}

} // namespace media
