// The player controller's panel behind the half-screen player: made on the first request of its slot in half
// screen, and brought up to date then with what the play already knows, since the play began in full screen
// and the process does not report it again.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayerToolBarDelegate.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/PlayerScreenMetrics.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Object.h"

#include <algorithm>

void NQMoviePlayerViewController::makeBehindView() {
    if (viewBehindPlayControl_) {
        return;
    }
    // The column under the half-screen film, as the drag-follow layout places it.
    const double column = playerscreen::halfScreenColumnWidth();
    const double top = playerscreen::halfScreenVideoHeight();
    auto panel = ns::make<NQPlayControlBehindView>(
        ui::Rect((playerscreen::interfaceW() - column) / 2, top, column, playerscreen::interfaceH() - top));
    viewBehindPlayControl_ = panel;
    panel->setBackgroundColor(ui::Color::whiteColor());
    panel->setPlayControlDelegate(ns::weakSelf<NQPlayControlDelegate>(this));
    panel->setPlayToolBarDeleate(playToolBarDelegate_);
    // Before the detail: disabling the bar also disables its download button, which the detail sets.
    panel->setToolBarEnabled(moviePlayer_ && !adFrontPlayFlag_.pin);
    panel->updatePauseState(hasPlayerFlag(kIsPauseByUser));

    if (const auto& detail = playProcess_->movieDetail()) {
        panel->refreshWithMovieDetail(detail);
    }
    if (const auto& list = playProcess_->videoList()) {
        panel->updateVideoListAndPageRangeAndTotalNum(
            list, ns::Range{static_cast<std::size_t>(std::max(playProcess_->currPage(), 0)), 1},
            playProcess_->totalCount());
    }
    if (const auto& vid = playProcess_->playingInfo()->vid()) {
        panel->updatePlayingVid(*vid);
    }
    panel->updateEpisodeType(episodeType_);
    panel->slideToTabAtIndex(panel->defaultTabIndex());
}

std::shared_ptr<ui::View> NQMoviePlayerViewController::viewForBehindSlot() {
    if (playerStyle_ != 0) {
        return nullptr;
    }
    makeBehindView();
    return viewBehindPlayControl_;
}
