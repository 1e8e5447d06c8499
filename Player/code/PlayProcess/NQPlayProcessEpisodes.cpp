// The next episode (across the page boundary), skipping intro and outro, and the refresh of the video record
// after the hand-over.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Object.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/PicCollectionModel.h"
#include "service/URLModule.h"

using namespace playprocess;

// Moves from one episode to the next and keeps the video record of the playing episode up to date.
// startWithNextWithFailureBlock first has the page with the current vid loaded, then takes the
// following video or the first one of the next page, and playNextEpisode passes it to
// switchEpisode. The finish block of a page request carries no result, so the code after it looks
// at videoList_ and currPage_ to learn what arrived. The intro and outro methods change nothing
// and answer through their block, while requestAsyncVideoDetailData replaces the record in
// playingInfo_.
void NQPlayProcess::verifyVideoListWithFinishBlock(std::function<void()> block) {
    const OptionalText vid = playingInfo_->vid();
    if (!isBlank(vid) && (!videoList_ || !videoList_->videoWithVid(*vid))) {
        // With -1 the vid chooses the page; switchPage does the reverse, with a page number and an
        // empty vid.
        requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(-1, *vid, std::move(block));
        return;
    }
    // Called without a test, so callers must pass a real block. A blank vid also ends here, with
    // the list left as it is.
    block();
}

bool NQPlayProcess::hasNextEpisode() const {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusImportedOwnEngine ||
        status == NQPlayingInfo::kStatusImportedSystemPlayer || !movieDetail_ ||
        movieDetail_->getMovieShowStyle() == 2 || !videoList_) {
        return false;
    }
    const int index = videoList_->indexOfVideoWithVid(playingInfo_->vid().value_or(std::string()));
    if (index < 0) {
        return false; // a vid outside the loaded page has no known position
    }
    const int position = positionInAlbum(index, currPage_);
    // The position counts from 0. In an album of 10, position 8 has a next episode (9 < 10) and
    // position 9 has none.
    return position + 1 < movieDetail_->getTotalCountOfVideoInfo();
}

void NQPlayProcess::startWithNextWithFailureBlock(std::function<void()> failureBlock) {
    // Used when there is no next episode to go to. Without a block from the caller, that is
    // reported as kFailureNoNextEpisode.
    std::function<void()> failure =
        failureBlock ? std::move(failureBlock)
                     : std::function<void()>(ns::guard(this, [this] { playFailedWithCode(kFailureNoNextEpisode); }));
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusImportedOwnEngine ||
        status == NQPlayingInfo::kStatusImportedSystemPlayer ||
        (movieDetail_ && movieDetail_->getMovieShowStyle() == 2)) {
        failure();
        return;
    }
    // The next episode is found from the place of the current one, so the page holding the current
    // vid has to be loaded first.
    verifyVideoListWithFinishBlock(ns::guard(this, [this, failure] {
        const auto videos = videosOf(videoList_);
        const OptionalText vid = playingInfo_->vid();
        const int index = isBlank(vid) || !videoList_ ? -1 : videoList_->indexOfVideoWithVid(*vid);
        // The page may still lack the vid after the request. That is a lost position, not the end
        // of the album, so it is reported directly and not through the caller's block.
        if (index < 0 || static_cast<std::size_t>(index) >= videos.size()) {
            playFailedWithCode(kFailureNothingToHandOver);
            return;
        }
        // With 20 videos on the page, index 18 goes on to 19, while index 19 falls through to the
        // next page.
        if (static_cast<std::size_t>(index) + 1 < videos.size()) {
            playNextEpisode(videos[static_cast<std::size_t>(index) + 1], failure);
            return;
        }
        // Pages count from 0: on page 2 of 3 the test is 3 >= 3, and the album has ended.
        if (currPage_ + 1 >= totalPage_) {
            failure();
            return;
        }
        const int nextPage = currPage_ + 1;
        requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(
            nextPage, std::string(), ns::guard(this, [this, failure, nextPage] {
                // A page that did not arrive leaves the old one loaded: never play its first video instead.
                const auto page = videosOf(videoList_);
                if (currPage_ != nextPage || page.empty() || !page.front()) {
                    playFailedWithCode(kFailureNothingToHandOver);
                    return;
                }
                playNextEpisode(page.front(), failure);
            }));
    }));
}

void NQPlayProcess::playNextEpisode(const std::shared_ptr<VideoModel>& next, const std::function<void()>& failure) {
    const int status = playingInfo_->playStatus();
    const auto& styleLookup = initialPlayerStyleLookup();
    const bool popUpPlayer = styleLookup && styleLookup() == 1;
    const bool localPlay = status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy;
    // All four conditions must hold: the pop-up player is playing a local file, the next episode
    // is not downloaded and there is no network to stream it. In any other case the switch goes
    // ahead.
    if (popUpPlayer && localPlay && !next->isAlreadyDownloadComplete() && !NetworkReachability::connectedToNetwork()) {
        failure();
        return;
    }
    switchEpisode(next->id().value_or(std::string()));
}

void NQPlayProcess::switchPage(int page) {
    requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(page, std::string(), [] {});
}

// The block gets the time to jump to, or -1 when skipping is switched off, there is no video or
// its btime is below 1.
void NQPlayProcess::skipMovieHead(const std::function<void(int)>& block) {
    if (!block) {
        return;
    }
    auto video = playingInfo_->video();
    if (SettingManager::operatorMovieJumpHeadTipIsAllowed() && video && video->btime() >= 1) {
        block(video->btime());
        return;
    }
    block(-1);
}

// The first flag says that the outro is about to begin, the second that it has begun. With etime
// 100, a play time of 94 gives neither, 95 to 100 the first and 101 the second. An etime of 0 or
// less means that no outro is known.
void NQPlayProcess::skipMovieTailOnPlayBackTimeWithFinishBlock(int playTime,
                                                               const std::function<void(bool, bool)>& block) {
    if (!block) {
        return;
    }
    auto video = playingInfo_->video();
    const int outro = video ? video->etime() : 0;
    if (!SettingManager::operatorMovieJumpHeadTipIsAllowed() || outro <= 0) {
        block(false, false);
    } else if (playTime > outro) {
        block(false, true);
    } else if (playTime >= outro - 5) {
        block(true, false);
    } else {
        block(false, false);
    }
}

void NQPlayProcess::requestAsyncVideoDetailData() {
    const OptionalText vid = playingInfo_->vid();
    auto video = playingInfo_->video();
    if (isBlank(vid) || !video) {
        return;
    }
    const auto& pictures = video->picCollections();
    const std::string channel = video->cid().value_or(std::string());
    const bool lacksPictures = !pictures || isBlank(pictures->pic300_300());
    // The request is made only when the picture is missing or the channel is 3 or 4; otherwise the
    // present record will do.
    if (!lacksPictures && channel != "3" && channel != "4") {
        return;
    }
    // Sent and answered on the main thread, where the record's readers are: no lock is needed for the swap.
    auto ignore = [] {};
    // The failure handlers are empty: the old record stays in use and nothing is reported.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVideoDetail, {*vid},
        ns::guard(this,
                  [this](const ns::Value& body, const OptionalText&) {
                      auto fresh = NQJSONModel::modelWithJSON<VideoModel>(body);
                      auto detail = NQJSONModel::modelWithJSON<MovieDetailModel>(body);
                      const OptionalText& current = playingInfo_->vid();
                      // There is no run test here. Comparing the ids is what drops an answer that
                      // arrives after the episode has changed.
                      if (!fresh || isBlank(current) || fresh->id() != current) {
                          return;
                      }
                      if (detail) {
                          detail->setPicCollections(fresh->picCollections());
                      }
                      playingInfo_->setVideo(fresh);
                      // Sent even when the body gave no movie detail, so the delegate has to
                      // accept a null one.
                      sendToDelegate(
                          [&](NQPlayProcessDelegate& d) { d.NQPlayProcessSingleVideoDetailDataPrepared(detail); });
                  }),
        ignore, ignore, [](const std::optional<net::Error>&) {});
}
