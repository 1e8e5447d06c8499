/*
 * Prepares an endlessly looping sound and plays it while some download has the running status. The
 * constructor sets up the audio session first and then loads the player, leaving the pointer null
 * outside audit mode or after a failed load. startPlay and stopPlay test that pointer first, so
 * without a player they do nothing.
 */
#include "DownloadManager/NQBGAudioPlayer.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"

NQBGAudioPlayer::NQBGAudioPlayer() {
    if (!SettingManager::isAudit()) {
        return;
    }
    const auto session = media::AudioSession::shared();
    session->initialize(nullptr);
    session->setCategory(media::AudioSessionCategoryPlayback); // a refusal changes nothing here
    session->setActive(true);
    const std::string path = ns::Bundle::shared()->pathForResource(kSoundName, kSoundType);
    std::string error;
    audioPlayer_ = path.empty() ? nullptr : media::AudioPlayer::createWithContentsOfURL(path, &error);
    if (!audioPlayer_) {
        ns::log::warning("keep-alive sound: cannot load " + std::string(kSoundName) + "." + kSoundType +
                         (error.empty() ? std::string() : ": " + error));
        return;
    }
    audioPlayer_->setNumberOfLoops(-1);
    audioPlayer_->setCurrentTime(0);
    audioPlayer_->prepareToPlay();
}

void NQBGAudioPlayer::startPlay() {
    // The pointer test comes first, so the table is not queried without a player. The count is
    // taken at the moment of the call; a download that starts later needs another startPlay.
    if (audioPlayer_ && NQDownloadCommand::countForStatus(NQDownloadCommand::kStatusDownloading) > 0) {
        audioPlayer_->play();
    }
}

void NQBGAudioPlayer::stopPlay() {
    if (audioPlayer_) {
        audioPlayer_->pause();
    }
}
