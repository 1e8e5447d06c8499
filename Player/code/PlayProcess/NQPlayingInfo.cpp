/*
 * Holds the state of one play process and puts it back to its starting values between plays, with
 * two small questions answered from that state.
 */
#include "Player/code/PlayProcess/NQPlayingInfo.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "service/VideoModel.h"

void NQPlayingInfo::reset() {
    vid_.reset();
    video_.reset();
    offset_ = -1;
    videoIndex_ = 0;
    episode_ = 0;
    // Read from the settings on each reset; a newly constructed object holds 0 until then.
    videoCodeType_ = SettingManager::getDefaultBitrateOfPlay();
    ddUrl_.reset();
    originalUrl_.reset();
    playUrl_.reset();
    playStatus_ = kStatusOnline;
    adPlayUrls_.reset();
    streamCode_.reset();
    tm_.reset();
    scale_ = 100.0f;
}

bool NQPlayingInfo::isVidValid() const {
    return vid_ && !isBlankString(*vid_) && *vid_ != "0";
}

int NQPlayingInfo::getPlayerType() const {
    return playStatus_ == kStatusImportedOwnEngine ? 1 : 0;
}
