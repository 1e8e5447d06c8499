// Restarts and switches. Each edits the record and the flags, sets kStateRestarted directly (so it also works after a
// failure) and starts again from kActionRoute; the stage machine skips what is still valid.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/SettingManager.h"
#include "service/VideoFileModel.h"

using namespace playprocess;

namespace {

// Starts playback over on the same object after a failure, a switch or a resume. Each entry point
// rewrites the shared record, the play flags and, where the stream list no longer fits,
// videoFile_, and only then calls start(), so the new run begins with its inputs in place. The
// addresses are wiped together here, so a restart cannot mix one resolved for the earlier run with
// new ones. retryOnPlayBackDidFinishWithError decides which restart fits a player error, or ends
// the run as failed.
void clearAddresses(NQPlayingInfo& info) {
    info.setDdUrl(std::nullopt);
    info.setOriginalUrl(std::nullopt);
    info.setPlayUrl(std::nullopt);
    info.setAdPlayUrls(std::nullopt);
}

// A local copy counts as online here, although isLocalStatus and isOfflineStatus list it too. So
// retryStart drops the addresses and the stream list for it, but leaves those of kStatusDownloaded
// alone.
bool isOnlineStatus(int status) {
    return status == NQPlayingInfo::kStatusOnline || status == NQPlayingInfo::kStatusOnlineResolved ||
           status == NQPlayingInfo::kStatusLocalCopy;
}

} // namespace

// Keeps the vid, offset and code rate of the record, and lifts the ad skip that an earlier restart
// may have forced.
void NQPlayProcess::retryStart() {
    if (isOnlineStatus(playingInfo_->playStatus())) {
        clearAddresses(*playingInfo_);
        videoFile_.reset();
    }
    setPlayFlag(kIsForcedToSkipAdvertise, false);
    playProcessState_ = kStateRestarted;
    start();
}

void NQPlayProcess::reStartFromHistoryWithOffset(bool fromHistory, int offset) {
    // -1 stands for no given position: (true, 50) stores -1, while (false, 50) stores 50 and marks
    // it as chosen in play, which exempts it from the near-the-end rules of onVideoDataPrepared.
    playingInfo_->setOffset(fromHistory || offset < 0 ? -1 : offset);
    offsetChosenInPlay_ = !fromHistory && offset >= 0;
    // Must come before the status is read below: as a plain download the record matches neither
    // online status and keeps its addresses.
    if (playingInfo_->playStatus() == NQPlayingInfo::kStatusLocalCopy) {
        playingInfo_->setPlayStatus(NQPlayingInfo::kStatusDownloaded);
    }
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusOnlineResolved || status == NQPlayingInfo::kStatusOnline) {
        clearAddresses(*playingInfo_);
        videoFile_.reset();
    }
    for (PlayFlag flag : {kIsNeedPlayAdvertise, kIsForcedToSkipAdvertise, kIsAdFrontPin, kIsPauseVia3G}) {
        setPlayFlag(flag, false);
    }
    setPlayFlag(kIsForcedToSkipAdvertise, true);
    // kIsNeedPlayFromHistory asks for the history lookup, which sets kIsPlayFromHistory itself
    // once a row fits, so the second flag starts out false when the first is true.
    setPlayFlag(kIsNeedPlayFromHistory, fromHistory);
    setPlayFlag(kIsPlayFromHistory, !fromHistory);
    playProcessState_ = kStateRestarted;
    start();
}

// Another video of the album from 0 at the default code rate, with a front ad allowed again.
void NQPlayProcess::switchEpisode(const std::string& vid) {
    // requestVideoDetailWithFinishBlock compares this vid with the id of the record's video and
    // replaces a video that does not match.
    playingInfo_->setVid(vid);
    offsetChosenInPlay_ = false;
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusOnline);
    playingInfo_->setVideoCodeType(SettingManager::getDefaultBitrateOfPlay());
    playingInfo_->setOffset(0);
    clearAddresses(*playingInfo_);
    videoFile_.reset();
    setPlayFlag(kIsForcedToSkipAdvertise, false);
    setPlayFlag(kIsNeedPlayFromHistory, false);
    setPlayFlag(kIsPlayFromHistory, false);
    setPlayFlag(kIsPauseVia3G, false);
    playProcessState_ = kStateRestarted;
    start();
}

// The same video at another code rate; the stream-file list is kept, so only the dispatch runs again.
void NQPlayProcess::switchVideoCodeTypeFromOffset(int codeRate, int offset) {
    playingInfo_->setVideoCodeType(codeRate);
    offsetChosenInPlay_ = offset >= 0;
    playingInfo_->setOffset(offset < 0 ? 0 : offset);
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusOnline);
    clearAddresses(*playingInfo_);
    // A negative offset means none was given: 0 stands in until the history lookup supplies one.
    // With 0 or more the given position is used and the lookup is turned off.
    if (offset < 0) {
        setPlayFlag(kIsPlayFromHistory, false);
        setPlayFlag(kIsNeedPlayFromHistory, true);
    } else {
        setPlayFlag(kIsNeedPlayAdvertise, false);
        setPlayFlag(kIsAdFrontPin, false);
        setPlayFlag(kIsNeedPlayFromHistory, false);
        setPlayFlag(kIsPlayFromHistory, true);
    }
    setPlayFlag(kIsForcedToSkipAdvertise, true);
    setPlayFlag(kIsPauseVia3G, false);
    playProcessState_ = kStateRestarted;
    start();
}

void NQPlayProcess::retryOnPlayBackDidFinishWithError() {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ||
        status == NQPlayingInfo::kStatusImportedOwnEngine) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    // This happens once at most per file: a further error finds kStatusImportedOwnEngine and fails
    // in the branch above.
    if (status == NQPlayingInfo::kStatusImportedSystemPlayer) {
        // The system player could not play it after all: the own software engine tries.
        playingInfo_->setPlayStatus(NQPlayingInfo::kStatusImportedOwnEngine);
        playProcessState_ = kStateRestarted;
        start();
        return;
    }
    const OptionalText& ddUrl = playingInfo_->ddUrl();
    const int codeRate = playingInfo_->videoCodeType();
    if (!ddUrl || isBlankString(*ddUrl) || !videoFile_ || codeRate == 0) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    if (!playingInfo_->vid() || isBlankString(*playingInfo_->vid())) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    const auto& ads = playingInfo_->adPlayUrls();
    // With a front ad pinned, the error is answered by the same video with ads skipped; no code
    // rate is struck out.
    if (ads && !ads->empty() && hasPlayFlag(kIsAdFrontPin)) {
        reStartFromHistoryWithOffset(true, -1);
        return;
    }
    // The failed address is struck out first, so that verifyCodeType picks a rate from what
    // remains, and before the switch clears ddUrl from the record.
    videoFile_->invalidateUrlByCodeRate(*ddUrl, codeRate);
    switchVideoCodeTypeFromOffset(videoFile_->verifyCodeType(codeRate), -1);
}

// Reading consumes the flag: after one true answer the next call returns false until the flag is
// set again.
bool NQPlayProcess::shouldKeepOnPlayingVia3G() {
    if (!hasPlayFlag(kIsPauseVia3G)) {
        return false;
    }
    setPlayFlag(kIsPauseVia3G, false);
    return true;
}
