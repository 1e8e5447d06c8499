// The stages that find what to play: the video detail, the album detail with its page of episodes, and the
// start position (from the history or as given).

#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/GlobalInterface.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Object.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"

using namespace playprocess;

// Works out which video of which album to play and from what position, filling playingInfo_,
// movieDetail_, videoList_ and the page counts. The usual path runs from the video detail to the
// album page and the start position, and ends in onVideoDataPrepared, which applies the play
// checks and moves on to the local copy and the entitlement. Steps whose data is already loaded
// skip their request. Each request remembers the run that sent it, so an answer arriving after a
// restart changes nothing.
void NQPlayProcess::requestVideoDetailWithFinishBlock(std::function<void()> block) {
    const OptionalText vid = playingInfo_->vid();
    auto video = playingInfo_->video();
    if (isBlank(vid) || (video && video->id() == vid)) {
        block();
        return;
    }
    if (videoList_) {
        if (auto listed = videoList_->videoWithVid(*vid)) {
            playingInfo_->setVideo(listed);
            // The position in the album follows the video (an episode switch lands here).
            playingInfo_->setVideoIndex(positionInAlbum(videoList_->indexOfVideoWithVid(*vid), currPage_));
            block();
            return;
        }
    }
    // Cleared before asking, so that after a failed request the video of an earlier vid is not
    // taken for this one; onVideoDetailPrepared relies on that to tell whether the video is known.
    playingInfo_->setVideo(nullptr);
    auto isCurrent = currentRunTest();
    // The answer and the other callbacks share this one wrapper, so whichever comes first
    // continues the flow and the rest cannot continue it again.
    auto finish = onlyOnce(std::move(block));
    auto finishIfCurrent = whileCurrent(isCurrent, finish);
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVideoDetail, {*vid},
        ns::guard(this,
                  [this, isCurrent, finish](const ns::Value& body, const OptionalText&) {
                      if (!isCurrent()) {
                          return;
                      }
                      auto video = NQJSONModel::modelWithJSON<VideoModel>(body);
                      playingInfo_->setVideo(video);
                      if (video) {
                          // A video without an album, its pid blank or "0", gets a made-up album
                          // of one: the same body supplies the detail, and the list holds just
                          // this video. onVideoDetailPrepared then finds both in place and sends
                          // no album request.
                          const bool standAlone = isBlank(pid_) && (isBlank(video->pid()) || *video->pid() == "0");
                          if (standAlone) {
                              pid_.reset();
                              auto detail = NQJSONModel::modelWithJSON<MovieDetailModel>(body);
                              if (detail) {
                                  detail->setPicCollections(video->picCollections());
                              }
                              movieDetail_ = detail;
                              updateState(kStateDetailKnown);
                              totalCount_ = 1;
                              totalPage_ = 1;
                              currPage_ = 0;
                              auto list = std::make_shared<VideoListModel>();
                              list->appendWithVideo(video);
                              videoList_ = list;
                              updateState(kStatePageLoaded);
                          } else {
                              pid_ = video->pid();
                          }
                      }
                      finish();
                  }),
        finishIfCurrent, finishIfCurrent, [finishIfCurrent](const std::optional<net::Error>&) { finishIfCurrent(); });
}

// Expects the video request to be over, successful or not. A known online video moves on to its
// start position at once, and the album is loaded only to complete the data around it.
void NQPlayProcess::onVideoDetailPrepared() {
    const OptionalText vid = playingInfo_->vid();
    auto video = playingInfo_->video();
    const bool known = !isBlank(vid) && video && video->id() == vid;
    if (known && isPlayOnline()) {
        performAction(kActionStartPosition);
    }
    // The loaded page already holds this vid, so both states are reached without a request.
    if (!isBlank(vid) && videoList_ && videoList_->videoWithVid(*vid) && movieDetail_) {
        updateState(kStateDetailKnown);
        updateState(kStatePageLoaded);
        return;
    }
    requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(
        0, vid.value_or(std::string()), ns::guard(this, [this, known] {
            // A known video was already moved on above; doing it again here would run the start
            // position twice.
            if (known || !isPlayOnline()) {
                return;
            }
            // The video itself could not be found, but an album detail is enough to go on, as
            // onStartPositionPrepared can take a video from the page or ask for one. Without a
            // detail the run fails, except for a download or local copy.
            if (movieDetail_) {
                performAction(kActionStartPosition);
            } else if (playingInfo_->playStatus() != NQPlayingInfo::kStatusDownloaded &&
                       playingInfo_->playStatus() != NQPlayingInfo::kStatusLocalCopy) {
                playFailedWithCode(kFailureRequest);
            }
        }));
}

// Loads one page of the album, found by vid when one is given and by number otherwise. Pages count
// from 0 here but from 1 in the request, so page 0 is sent as "1". The block also runs when
// nothing could be loaded, so callers must check movieDetail_ and videoList_ themselves.
void NQPlayProcess::requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(int page, const std::string& vid,
                                                                               std::function<void()> block) {
    // Without an album id, or with neither a page nor a vid, there is nothing to ask; the time is
    // zeroed so that the statistics do not report that of an earlier request.
    if (isBlank(pid_) || (page < 0 && isBlankString(vid))) {
        getVideoListTime_ = 0;
        block();
        return;
    }
    const bool byVid = !isBlankString(vid);
    const double startTime = now();
    auto isCurrent = currentRunTest();
    auto finish = onlyOnce(block);
    auto finishIfCurrent = whileCurrent(isCurrent, finish);
    // A cached request answers again when the fresh answer differs from the stored one: the later answer
    // replaces what the earlier one of this request brought.
    auto builtDetail = std::make_shared<std::shared_ptr<MovieDetailModel>>();
    auto answers = std::make_shared<int>(0);
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kAlbumVideoList,
        {*pid_, byVid ? vid : std::string(), byVid ? std::string() : std::to_string(page + 1)},
        ns::guard(this,
                  [this, isCurrent, finish, byVid, page, startTime, builtDetail, answers](const ns::Value& body,
                                                                                          const OptionalText&) {
                      if (!isCurrent()) {
                          return;
                      }
                      const bool later = ++*answers > 1;
                      // A detail that was there before this request is kept. A later answer may
                      // replace only the object this request built itself, which the pointer
                      // comparison checks.
                      if (!movieDetail_ || (later && *builtDetail && movieDetail_ == *builtDetail)) {
                          movieDetail_ = NQJSONModel::modelWithJSON<MovieDetailModel>(body.value("album"));
                          *builtDetail = movieDetail_;
                          updateState(kStateDetailKnown);
                      }
                      // Only the first answer is timed, as that is the one the flow waited for.
                      if (!later) {
                          getVideoListTime_ = now() - startTime;
                      }
                      videoList_ = NQJSONModel::modelWithJSON<VideoListModel>(body.value("videoList"));
                      if (later) {
                          const OptionalText& playing = playingInfo_->vid();
                          // The record is pointed at the fresh object of the same vid; when the
                          // new list lacks it, the earlier video stays.
                          if (auto fresh =
                                  isBlank(playing) || !videoList_ ? nullptr : videoList_->videoWithVid(*playing)) {
                              playingInfo_->setVideo(fresh);
                          }
                      }
                      const int total = movieDetail_ ? movieDetail_->getTotalCountOfVideoInfo() : 0;
                      totalCount_ = total < 0 ? 0 : total;
                      // Rounds up to whole pages: with a page size of 20, 41 videos give 60 / 20 =
                      // 3 pages, 40 give 59 / 20 = 2, and none give 0. The sum is made in 64 bits
                      // because a huge total from the answer could overflow an int.
                      totalPage_ = static_cast<int>((std::int64_t{totalCount_} + kPageSize - 1) / kPageSize);
                      // When asked by vid, the page number is known only from the answer; a
                      // missing list or a negative number counts as page 0.
                      int current = byVid ? (videoList_ ? videoList_->pagenum() : 0) : page;
                      currPage_ = current < 0 ? 0 : current;
                      updateState(kStatePageLoaded);
                      finish();
                  }),
        finishIfCurrent, finishIfCurrent,
        ns::guard(this, [this, isCurrent, finish, byVid, page, block](const std::optional<net::Error>&) {
            if (!isCurrent()) {
                return;
            }
            // The vid lookup failed, so the given page is tried instead. That second request
            // carries no vid and therefore cannot fall back again.
            if (byVid && page >= 0) {
                requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(page, std::string(), block);
            } else {
                finish();
            }
        }));
}

// Changes the record only when the history is asked for and a row fits; in every other case the
// block runs with the vid and offset as they were.
void NQPlayProcess::preparePlayStartPositonWithFinishBlock(std::function<void()> block) {
    if (!hasPlayFlag(kIsNeedPlayFromHistory)) {
        block();
        return;
    }
    // History is looked up by album when there is one, otherwise by the video itself.
    const OptionalText key = !isBlank(pid_) ? pid_ : playingInfo_->vid();
    if (isBlank(key)) {
        block();
        return;
    }
    if (auto row = NQPlayHistoryCommand::searchByMovieID(*key)) {
        const OptionalText& vid = playingInfo_->vid();
        // The row of an album names one episode. If the record asks for another, that episode
        // keeps its own offset instead of taking over a position from a different video.
        if (isBlank(vid) || *vid == row->vid.value_or(std::string())) {
            playingInfo_->setVid(row->vid);
            playingInfo_->setOffset(row->offset);
            setPlayFlag(kIsPlayFromHistory, true);
        }
    }
    block();
}

void NQPlayProcess::onStartPositionPrepared() {
    updateState(kStateStartPositionKnown);
    // With no vid at all, the first video of the page is played from 0. With a vid whose video is
    // still missing, its page is requested first, and onVideoListDataPrepared continues from
    // there.
    if (!playingInfo_->video()) {
        const auto videos = videosOf(videoList_);
        if (isBlank(playingInfo_->vid()) && !videos.empty()) {
            auto first = videos.front();
            playingInfo_->setVideo(first);
            playingInfo_->setVid(first ? first->id() : OptionalText());
            playingInfo_->setOffset(0);
        } else {
            performAction(kActionEpisodePage);
            return;
        }
    }
    onVideoDataPrepared();
}

void NQPlayProcess::requestEpisodePage() {
    const OptionalText vid = playingInfo_->vid();
    if (!isBlank(vid) && videoList_ && videoList_->videoWithVid(*vid)) {
        onVideoListDataPrepared();
        updateState(kStatePageLoaded);
        return;
    }
    // The episode's page; without a valid episode the page is asked by vid alone, or page 0 without a vid.
    const int episode = playingInfo_->episode();
    // Episodes count from 1: with a page size of 20, episode 20 gives 19 / 20 = page 0 and episode
    // 21 gives page 1. The value -1 rules out the fallback by page, since no page is known.
    const int page = GlobalInterface::isValidEpisode(episode) ? (episode - 1) / kPageSize : (vid ? -1 : 0);
    requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(page, vid.value_or(std::string()),
                                                               ns::guard(this, [this] { onVideoListDataPrepared(); }));
}

void NQPlayProcess::onVideoListDataPrepared() {
    // Playback has already been handed over, so a list arriving now only refreshes the display;
    // picking a video below would change the record under the player.
    if (playProcessState_ == kStateHandedOver) {
        auto video = playingInfo_->video();
        sendToDelegate([&](NQPlayProcessDelegate& d) {
            d.NQPlayProcessUpdateUIDisplay();
            d.NQPlayProcessVideoDataPrepared(video);
        });
        return;
    }
    const auto videos = videosOf(videoList_);
    if (!videos.empty()) {
        // A vid that is not on the page falls back to the first video, and the vid and album
        // position are then rewritten to match the one chosen.
        int index = videoList_->indexOfVideoWithVid(playingInfo_->vid().value_or(std::string()));
        if (index < 0) {
            index = 0;
        }
        if (static_cast<std::size_t>(index) >= videos.size()) {
            index = 0;
        }
        auto video = videos.at(static_cast<std::size_t>(index));
        playingInfo_->setVideo(video);
        playingInfo_->setVid(video ? video->id() : OptionalText());
        playingInfo_->setVideoIndex(positionInAlbum(index, currPage_));
        onVideoDataPrepared();
        return;
    }
    // An empty page ends an online run, whereas a download or a local copy is not failed for it.
    const int status = playingInfo_->playStatus();
    if (status != NQPlayingInfo::kStatusDownloaded && status != NQPlayingInfo::kStatusLocalCopy) {
        playFailedWithCode(kFailureRequest);
    }
}

void NQPlayProcess::onVideoDataPrepared() {
    auto video = playingInfo_->video();
    if (!video) {
        playFailedWithCode(kFailureNoRecord);
        return;
    }
    // The last steps, shared by the branches below. The video is read from the record again
    // because this may run only after the attempt to start the next one.
    auto goOn = [this] {
        auto current = playingInfo_->video();
        sendToDelegate([&](NQPlayProcessDelegate& d) { d.NQPlayProcessVideoDataPrepared(current); });
        // Without an answer from the delegate this stays false, so no ad is planned. The duration
        // must be above 60: a video of 60 gets none, one of 61 may.
        bool supported = false;
        sendToDelegate([&](NQPlayProcessDelegate& d) { supported = d.NQPlayProcessAdvertiseSupported() == true; });
        setPlayFlag(kIsNeedPlayAdvertise,
                    supported && SettingManager::isAdvertiseConfiged() && current && current->duration() > 60);
        // Play checks, then the local copy and the entitlement.
        if (!current || !current->isPlaySupported()) {
            playFailedWithCode(kFailureNotPlayable);
            return;
        }
        if (current->jump()) {
            playFailedWithCode(kFailureNoMobileRight);
            return;
        }
        performAction(kActionLocalCopy);
        // The state tells how the local copy step ended, so that step must have set it by the time
        // performAction returns.
        if (playProcessState_ != kStatePlaysOnline) {
            return; // the local copy was chosen
        }
        if (!current->pay()) {
            onMovieAvailable();
        } else {
            performAction(kActionEntitlement);
        }
    };
    const int duration = video->duration();
    const int offset = playingInfo_->offset();
    // Reads and clears the mark in one go, so it exempts only this start and a later one is
    // checked again.
    const bool chosenInPlay = std::exchange(offsetChosenInPlay_, false);
    // Decides whether a remembered position is worth resuming. Duration 120 with offset 90 starts
    // at 0, since the video is short. Duration 600 with offset 580 leaves 20 and moves to the next
    // video, while offset 570 leaves exactly 30 and is kept. A position chosen in play is taken as
    // it is.
    if (duration < 1 || offset < 1 || chosenInPlay) {
        goOn();
    } else if (duration <= 179) {
        playingInfo_->setOffset(0);
        goOn();
    } else if (duration - offset < 30) {
        // Runs when no next video could be started: this one is then played from the beginning.
        startWithNextWithFailureBlock(ns::guard(this, [this, goOn] {
            playingInfo_->setOffset(0);
            goOn();
        }));
    } else {
        goOn();
    }
}
