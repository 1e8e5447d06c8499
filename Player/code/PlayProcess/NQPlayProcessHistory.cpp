// History, favourite and download from the player.

#include "DownloadManager/GlobalInterfaceDownloads.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "service/MovieDetailModel.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"

#include <cmath>
#include <cstdio>

using namespace playprocess;

namespace {

NQPlayProcess::DownloadQueue& downloadQueue() {
    static NQPlayProcess::DownloadQueue queue;
    return queue;
}

// The download file is named after the media id inside the movie folder: only a plain name may be used.
bool isPlainName(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

} // namespace

void NQPlayProcess::setDownloadQueue(DownloadQueue queue) {
    downloadQueue() = std::move(queue);
}

void NQPlayProcess::updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(double offset, double duration,
                                                                              bool submit) {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusImportedOwnEngine ||
        status == NQPlayingInfo::kStatusImportedSystemPlayer || !playingInfo_->isVidValid()) {
        return;
    }
    // Not a number fails both comparisons; an endless one is no position either.
    if (!(offset > 0) || !(duration > 0) || std::isinf(offset) || std::isinf(duration)) {
        return;
    }
    std::shared_ptr<VideoModel> video = playingInfo_->video();
    const std::string videoId = video && video->id() ? *video->id() : std::string();
    const std::string movieId = !isBlank(pid_) ? *pid_ : videoId;
    const std::string kind = movieId == videoId ? "3" : "1";

    auto row = NQPlayHistoryCommand::searchByMovieID(movieId);
    // The stream may be handed over before the album detail arrives: a row written without it takes the album's
    // fields once the detail is there.
    if ((!row || isBlank(row->nameCn)) && movieDetail_ && video) {
        row = NQPlayHistoryCommand::localPlayHistoryFromMovieDetailModelAndVideoModel(movieDetail_, video);
    }
    if (!row && playingInfo_->vid()) {
        // A finished download plays without the album detail: its record gives the video.
        if (const auto& lookup = downloadedVideoLookup()) {
            if (auto download = lookup(*playingInfo_->vid()); download && download->video) {
                video = download->video;
                row = std::make_shared<NQPlayHistoryCommand>();
                row->movie_id = movieId;
                row->pid = download->albumId;
                row->cid = video->cid();
                row->type = kind == "3" ? 3 : 1;
            }
        }
    }
    if (!row && video && !movieId.empty()) {
        // No album detail yet: the position is kept under the movie id with what the video tells.
        row = std::make_shared<NQPlayHistoryCommand>();
        row->movie_id = movieId;
        row->pid = pid_;
        row->cid = video->cid();
        row->type = kind == "3" ? 3 : 1;
    }
    if (row && video) {
        // Whole seconds as the table keeps them; a stream may report more than an int holds.
        auto seconds = [](double value) { return static_cast<int>(std::min<double>(value, INT_MAX)); };
        row->updateWithVideoAndDurationAndOffsetAndUpdateTime(*video, seconds(duration), seconds(offset),
                                                              ns::Date::now());
        if (submit) {
            NQPlayHistoryCommand::submitToCloudWithMovieIDWithDeleteFlag(movieId, false);
        }
    }
    char position[64];
    std::snprintf(position, sizeof position, "%f", offset);
    ns::NotificationCenter::shared()->post(
        kMoviePlayerDidPlayNotification, nullptr,
        ns::Value::arrayOf({movieId, playingInfo_->vid().value_or(std::string()), kind, std::string(position)}));
}

bool NQPlayProcess::isAlreadyFavorite() const {
    return movieDetail_ && movieDetail_->isAlreadyFavorited();
}

bool NQPlayProcess::downloadWithVideoAndCodeRateIsHalfPlayer(const std::shared_ptr<VideoModel>& video, int codeRate,
                                                             bool halfPlayer) {
    if (!video || !movieDetail_ || codeRate == 0) {
        return false;
    }
    const std::string mediaId = video->mid().value_or(std::string());
    if (!isPlainName(mediaId)) {
        return false;
    }
    const auto& queue = downloadQueue();
    if (!queue.insert) {
        return false; // no download subsystem to take it
    }
    const auto seconds = static_cast<unsigned long long>(ns::Date::now().timeIntervalSince1970());
    const std::string fileName = mediaId + "_" + std::to_string(seconds) + ".mp4";
    NQDataCenter::addActionPositionNameCidPidVidCurrentUrlIsSuccess(
        halfPlayer ? 27 : 28, halfPlayer ? 4 : 1, "", static_cast<int>(NQJSONModel::integerOfText(movieDetail_->cid())),
        movieDetail_->getAlbumId(), playingInfo_->vid().value_or(std::string()), "", true);
    if (!queue.insert(movieDetail_, video, codeRate, fileName)) {
        return false;
    }
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification, nullptr,
                                           ns::Value(video->id().value_or(std::string())));
    if (GlobalInterface::QiroGetIOSDeviceMemoryFreeSpace() <= kLowSpaceBytes) {
        if (auto alert = NQAlertView::alertWithIdentifier(kLowSpaceAlertId, {}, std::string("知道了"), {})) {
            alert->show();
        }
    }
    return true;
}

void NQPlayProcess::switchDownloadState(const std::shared_ptr<VideoModel>& video) {
    const auto& queue = downloadQueue();
    if (!video || !video->id() || !queue.statusOfVid) {
        return;
    }
    const std::string vid = *video->id();
    switch (queue.statusOfVid(vid).value_or(0)) {
    case 1:
    case 16:
        if (queue.pause) {
            queue.pause(vid);
        }
        return;
    case 2:
    case 8:
        ns::NotificationCenter::shared()->post(kNotifyDownloadNotification, nullptr, ns::Value(vid));
        ns::NotificationCenter::shared()->post(kDownloadSingleFinishNotification, nullptr, ns::Value(vid));
        return;
    default:
        return;
    }
}
