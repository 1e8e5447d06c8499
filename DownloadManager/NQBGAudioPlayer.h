#pragma once
// The keep-alive sound: in review mode the app keeps running in the background while a download runs by playing
// its own sound ("qiro.wav" of the bundle) in an endless loop. Made by the app delegate at launch; started when
// the app enters the background, paused when it becomes active, and paused by the download task when the last
// running or waiting download ended. Outside review mode, or when the sound cannot be loaded, there is no player
// and starting or stopping does nothing.
//
// Thread: main thread.
#include <memory>

namespace media {
class AudioPlayer;
}

class NQBGAudioPlayer {
public:
    static constexpr const char* kSoundName = "qiro";
    static constexpr const char* kSoundType = "wav";

    NQBGAudioPlayer(); // the audio session in the playback category and the looping player, in review mode only
    NQBGAudioPlayer(const NQBGAudioPlayer&) = delete;
    NQBGAudioPlayer& operator=(const NQBGAudioPlayer&) = delete;

    bool isPrepared() const { return audioPlayer_ != nullptr; }
    // Plays when there is a player and a download is running ("1"; waiting rows do not count).
    void startPlay();
    // Pauses; the position stays, so the next start goes on from there.
    void stopPlay();

    const std::shared_ptr<media::AudioPlayer>& audioPlayer() const { return audioPlayer_; }
    void setAudioPlayer(std::shared_ptr<media::AudioPlayer> player) { audioPlayer_ = std::move(player); }

private:
    std::shared_ptr<media::AudioPlayer> audioPlayer_;
};
