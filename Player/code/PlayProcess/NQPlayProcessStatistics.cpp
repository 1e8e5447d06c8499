// Play statistics: stage records carry the time spent in the stage they close; time while the stage is paused
// (ads, buffering, the player paused) does not count.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/DeviceManager.h"
#include "service/MovieDetailModel.h"
#include "service/VideoFileModel.h"
#include "statistics/NQDataCenter.h"

using namespace playprocess;

// Measures played time in stages and sends it with the play records. The time of a stage is the
// banked total plus the span since the begin time, where a begin time of 0 means the clock stands
// still. Pausing banks the span, resuming opens a new one on the same total, and starting clears
// the total. addPlayStatisticsAndErrorAndRetryCount closes one stage and opens the next for most
// record types, and the progress timer uses it for its periodic records.
void NQPlayProcess::startPlayStageStatistics() {
    dcPlayStageCountBeginTime_ = now();
    dcPlayStageCountedTime_ = 0;
}

// Stopping twice is harmless: the first call zeroes the begin time, so the second adds nothing.
void NQPlayProcess::stopPlayStageStatistics() {
    if (dcPlayStageCountBeginTime_ > 0) {
        dcPlayStageCountedTime_ += now() - dcPlayStageCountBeginTime_;
        dcPlayStageCountBeginTime_ = 0;
    }
}

void NQPlayProcess::pausePlayStageStatistics() {
    stopPlayStageStatistics();
}

// Call it on a paused stage: a span still running would be lost, because its begin time is
// overwritten without being banked.
void NQPlayProcess::resumePlayStageStatistics() {
    dcPlayStageCountBeginTime_ = now();
}

// Type 5 leaves the clock untouched, type 6 stops it for good, and both report 0 as time; other
// types close the stage and start a new one. Imported files return before the clock is touched.
void NQPlayProcess::addPlayStatisticsAndErrorAndRetryCount(int type, int error, int retryCount) {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer) {
        return;
    }
    if (type != 5) {
        stopPlayStageStatistics();
    }
    double videoLength = 0;
    sendToDelegate([&](NQPlayProcessDelegate& d) { videoLength = d.NQPlayProcessVideoDuration().value_or(0); });
    const double usedTime = (type == 5 || type == 6) ? 0 : dcPlayStageCountedTime_;
    // A type 4 record with less than 1 of counted time is not sent, yet the stage is still
    // restarted below.
    if (type != 4 || usedTime >= 1) {
        const auto video = playingInfo_->video();
        NQDataCenter::addNormalPlay(
            type, error, usedTime, movieDetail_ ? textOf(movieDetail_->cid()) : std::string(),
            movieDetail_ ? movieDetail_->getAlbumId() : std::string(), textOf(playingInfo_->vid()), videoLength,
            retryCount, textOf(playingInfo_->originalUrl()), getPlayUUID(), playingInfo_->videoCodeType(),
            status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy,
            video && video->pay());
    }
    if (type != 5 && type != 6) {
        startPlayStageStatistics();
    }
}

void NQPlayProcess::onPlayProgressTimer() {
    // Each record restarts the count, so the thresholds add up: with uninterrupted play they are
    // reached at about 15, then 75, then 255 seconds, and every 180 after that.
    const double threshold = dcTimeStageUploadTimes_ == 0 ? 15 : (dcTimeStageUploadTimes_ == 1 ? 60 : 180);
    if (dcPlayStageCountBeginTime_ <= 0) {
        return;
    }
    const double elapsed = dcPlayStageCountedTime_ + (now() - dcPlayStageCountBeginTime_);
    if (elapsed >= threshold) {
        if (dcTimeStageUploadTimes_ < 2) {
            ++dcTimeStageUploadTimes_;
        }
        addPlayStatisticsAndErrorAndRetryCount(4, 0, 0);
    }
}

void NQPlayProcess::addPlayBufferTimeStatistics() {
    NQDataCenter::addBufferTimeWithAdtime(
        static_cast<float>(getAdTime_), 0, static_cast<float>(getVideoListTime_), static_cast<float>(getVideoFileTime_),
        static_cast<float>(getCanPayTime_), static_cast<float>(getAlbumPayInfoTime_), static_cast<float>(getAdPinTime_),
        static_cast<float>(getFinalPlayUrlTime_), movieDetail_ ? textOf(movieDetail_->cid()) : std::string(),
        movieDetail_ ? movieDetail_->getAlbumId() : std::string(), textOf(playingInfo_->vid()));
}

// The checks follow the order in which data is loaded, so the first missing piece names the kind:
// with a detail and videos but no stream list it is 4. Failures outside the listed codes, such as
// kFailureNotPlayable, send nothing.
void NQPlayProcess::addPlayFailedStatistics(Failure code) {
    int kind = 0;
    if (code == kFailureRequest || code == kFailureNoRecord || code == kFailureNothingToHandOver) {
        const auto videos = videoList_ ? videosOf(videoList_) : decltype(videosOf(videoList_)){};
        if (!movieDetail_) {
            kind = 1;
        } else if (videos.empty()) {
            kind = 3;
        } else if (!videoFile_ || videoFile_->verifyCodeType(playingInfo_->videoCodeType()) == 0) {
            kind = 4;
        } else if (isBlank(playingInfo_->originalUrl())) {
            kind = 6;
        } else {
            kind = playingInfo_->playUrl() ? 9 : 6;
        }
    } else if (code == kFailureNoNetwork) {
        kind = 8;
    } else if (code == kFailureNoStream) {
        kind = 6;
    } else {
        return;
    }
    const OptionalText cid = movieDetail_ ? movieDetail_->cid() : OptionalText();
    NQDataCenter::addPlayFailedData(kind, isBlank(cid) ? -1 : static_cast<int>(NQJSONModel::integerOfText(cid)),
                                    movieDetail_ ? textOf(movieDetail_->pid()) : std::string(),
                                    textOf(playingInfo_->vid()), textOf(playingInfo_->originalUrl()));
}

// Built on first use and then kept, so that records sent during one play carry the same id.
std::string NQPlayProcess::getPlayUUID() const {
    if (isBlank(dcPlayUUID_)) {
        dcPlayUUID_ = DeviceManager::getDeviceUUID() + "_" + std::to_string(static_cast<long>(now()));
    }
    return *dcPlayUUID_;
}
