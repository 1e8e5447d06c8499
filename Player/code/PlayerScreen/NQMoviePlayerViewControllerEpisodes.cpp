// The player controller's full-screen episode pane: made the first time the album detail or the video arrives,
// answered for the gesture layer's episode slot in full screen only (not over a front ad, not while playback
// waits after the 2G/3G tip), fed every page and playing vid, folded on the album detail and on the way to full
// screen, opened (in play mode) on the way to half screen, and reloaded with every mode change.

#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "Player/code/PlayerControls/NQFSEpisodeDataSource.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionCell.h"
#include "Player/code/PlayerControls/NQFSEpisodeView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "platform/foundation/Object.h"
#include "service/MovieDetailModel.h"

namespace {
constexpr double kEpisodePaneWidth = 320;
constexpr double kEpisodePaneHeight = 604;
} // namespace

void NQMoviePlayerViewController::makeEpisodePanel() {
    if (viewFSEpiosde_) {
        return;
    }
    std::weak_ptr<NQPlayControlDelegate> me = ns::weakSelf<NQPlayControlDelegate>(this);
    dsFSEpisode_ = std::make_shared<NQFSEpisodeDataSource>(
        episodeType_,
        [](const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<NQFSEpisodeRegionItem>& item,
           int episodeType, int showStyle, const std::string& /*playingVid*/) {
            if (auto* region = dynamic_cast<NQFSEpisodeRegionCell*>(cell.get())) {
                region->configureWithRegionItemAndEpisodeTypeShowStyle(item, episodeType, showStyle);
            }
        },
        me);
    viewFSEpiosde_ = ns::make<NQFSEpisodeView>(ui::Rect(0, 0, kEpisodePaneWidth, kEpisodePaneHeight), dsFSEpisode_, me);
}

std::shared_ptr<ui::View> NQMoviePlayerViewController::episodePaneForLayout() {
    if (isFrontAdOn() || hasPlayerFlag(kIsPauseVia3G) || playerStyle_ == 0 || !viewFSEpiosde_) {
        return nullptr;
    }
    viewFSEpiosde_->setUserInteractionEnabled(true);
    return viewFSEpiosde_;
}

void NQMoviePlayerViewController::episodePaneDidReceiveMovieDetail(const std::shared_ptr<MovieDetailModel>& detail) {
    if (!viewFSEpiosde_) {
        return;
    }
    viewFSEpiosde_->switchEpisodeDisplayStateWithAnimation(false, false);
    viewFSEpiosde_->updateDownloadState(detail && detail->isDownloadSupported());
}

void NQMoviePlayerViewController::episodePaneDidReceiveVideoList(const std::shared_ptr<VideoListModel>& list, int page,
                                                                 int totalNum, int showStyle) {
    // A page before the detail (a process that reports in another order) still reaches the pane.
    makeEpisodePanel();
    dsFSEpisode_->updateVideoListAndPageRangeAndTotalNumAndMovieShowStyle(list, nq_episode::loadedPageRange(page),
                                                                          totalNum, showStyle);
    viewFSEpiosde_->reloadEpisode();
}

void NQMoviePlayerViewController::episodePaneDidReceivePlayingVid(const std::string& vid) {
    makeEpisodePanel();
    dsFSEpisode_->updatePlayingVid(vid);
    viewFSEpiosde_->reloadEpisode();
}

void NQMoviePlayerViewController::episodePaneDidSwitchEpisodeType(int episodeType) {
    if (!dsFSEpisode_) {
        return;
    }
    dsFSEpisode_->updateEpisodeType(episodeType);
    viewFSEpiosde_->reloadEpisode();
}

void NQMoviePlayerViewController::episodePaneDidSwitchPlayerStyle(int style) {
    if (viewFSEpiosde_) {
        viewFSEpiosde_->switchEpisodeDisplayStateWithAnimation(style == 0, false);
    }
}

void NQMoviePlayerViewController::reloadEpisodePane() {
    if (viewFSEpiosde_) {
        viewFSEpiosde_->reloadEpisode();
    }
}

void NQMoviePlayerViewController::episodePaneDidShowPauseAd() {
    if (!viewFSEpiosde_) {
        return;
    }
    if (playerStyle_ == 1) {
        viewFSEpiosde_->switchEpisodeDisplayStateWithAnimation(false, false);
    }
    viewFSEpiosde_->setUserInteractionEnabled(false);
}

void NQMoviePlayerViewController::episodePaneDidEndPauseAd() {
    if (viewFSEpiosde_) {
        viewFSEpiosde_->setUserInteractionEnabled(true);
    }
}

void NQMoviePlayerViewController::forgetEpisodePane() {
    viewFSEpiosde_.reset();
    dsFSEpisode_.reset();
}
