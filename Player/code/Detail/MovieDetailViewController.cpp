/*
 * Runs the detail page of one title, which is either an album of episodes or a single video.
 * Opening or refreshing loads the detail; an album then looks up its play record, fetches the page
 * of episodes that record points to and asks for related titles, while a single video becomes a
 * list of one entry. The page is redrawn as answers come in. Late answers are kept out by two
 * counters: requestGeneration_ changes when a whole load is retired, videoListGeneration_ also
 * with a new episode page request. The same state feeds the play and download grids, the favourite
 * button, the ad banner and the error alert.
 */
#include "Player/code/Detail/MovieDetailViewController.h"

#include "Player/code/Detail/Cells/RecommendModel.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/AlertTexts.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/GlobalInterface.h"
#include "Utility/HistoryCommand.h"
#include "Utility/MovieInfo.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQMatrixView.h"
#include "ui/NQUI7SgementedControl.h"

#include <cmath>

namespace {

constexpr const char* kDefaultTitle = "详情";

// Puts one space between names, so {"A", "B"} gives "A B". An absent list gives an empty string,
// the same as a list without names.
std::string joined(const std::optional<std::vector<std::string>>& names) {
    std::string out;
    for (const auto& name : names.value_or(std::vector<std::string>{})) {
        out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

// A null list and a list without video info both count as zero, so callers can test the count
// without checking either pointer first.
std::size_t videoCount(const std::shared_ptr<VideoListModel>& list) {
    return list && list->videoInfo() ? list->videoInfo()->size() : 0;
}

} // namespace

MovieDetailViewController::MovieDetailViewController() = default;

MovieDetailViewController::~MovieDetailViewController() {
    // The ad observers were registered on behalf of this object, so they are taken off while it is
    // still whole.
    stopObservingAds();
    if (viewAdBanner_) {
        NQAdvertiseManager::sharedManager()->removeAdWithType(kDetailAdType);
    }
    // Clears the alert's delegate before dismissing it, so the dismissal does not call back into
    // an object that is being destroyed.
    dropAlert();
    stopRefreshTimer();
}

// Works from the type text given at opening or selection, not from the detail, because
// cancelRequest and requestMovieDetail have to choose a module before a detail has arrived.
bool MovieDetailViewController::isAlbum() const {
    return videoType_ == "1";
}

// Without a detail the style is 2, which turns off the joining of neighbouring pages in
// takeVideoListPage, since that needs style 1.
int MovieDetailViewController::showStyle() const {
    return movieDetail_ ? movieDetail_->getMovieShowStyle() : 2;
}

// ---------------------------------------------------------------------------------------------------------------
// Opening

void MovieDetailViewController::setMovieIDAndTypeAndTitleAndAlbumScore(const std::string& movieId,
                                                                       const std::string& type,
                                                                       const std::string& title,
                                                                       const std::string& score) {
    albumId_ = movieId;
    videoType_ = type;
    albumScore_ = score;
    loadVideoListStatus_ = 0;
    isDataLoading_ = false;
    currentCodeRate_ = 0;
    totalPage_ = 0;
    // A length of 0 means that no page is held, so takeVideoListPage will replace the list with
    // the next page and not try to join the two.
    currentPageRange_ = ns::Range{0, 0};
    // A blank title falls back to the general heading, so the label has text before the detail is
    // loaded.
    lblTitle()->setText(isBlankString(title) ? kDefaultTitle : title);
}

// Entry for a caller that already holds the detail. It skips requestMovieDetail and joins the flow
// at onCheckMovieAvailableFinished. A null detail leaves the current state untouched.
void MovieDetailViewController::setWithMovieDetailData(const std::shared_ptr<MovieDetailModel>& detail) {
    if (!detail) {
        return;
    }
    albumId_ = detail->id().value_or("");
    videoType_ = std::to_string(detail->type());
    movieDetail_ = detail;
    loadVideoListStatus_ = 0;
    currentCodeRate_ = 0;
    currentPageRange_ = ns::Range{0, 0};
    // A negative count is stored as 0, which takeVideoListPage takes as unknown and replaces with
    // the number of episodes it has loaded.
    totalCount_ = std::max(0, detail->getTotalCountOfVideoInfo());
    // Rounds up, so a part-filled last page counts: 0 episodes give 0 pages, kPageSize episodes
    // give 1, and one more gives 2.
    totalPage_ = (totalCount_ + kPageSize - 1) / kPageSize;
    movieAvailable_ = 0;
    onCheckMovieAvailableFinished();
}

void MovieDetailViewController::setShareJujiDetailInfoAndShareUrl(const std::string& text, const std::string& url) {
    shareJujiDetailInfo_ = text;
    shareUrl_ = url;
}

// ---------------------------------------------------------------------------------------------------------------
// Life cycle

void MovieDetailViewController::viewWillAppear(bool animated) {
    CommonPopViewController::viewWillAppear(animated);
    // Set before the requests below, because onRequestDataError shows no alert while this flag is
    // false.
    isViewAppear_ = true;
    // With a detail in hand just the ad and, for an album, the play record are fetched again.
    // Without one, as after close, the whole load starts.
    if (movieDetail_) {
        requestDetailAD();
        if (isAlbum()) {
            // This also reloads the episodes, because both the cloud and the local lookup end in
            // requestVideoListAtPageOrByVid.
            requestCloundRecord();
        }
        // The base page is rebuilt here just when it has no children, so returning to a filled
        // page does not draw it twice.
        if (flipViewBaseInfo_->subviews().empty()) {
            refreshUI();
        }
    } else {
        refreshData();
    }
    ns::NotificationCenter::shared()->post(kNQMovieDetailShowNotification);
    if (flipViewShown(flipViewShare_)) {
        const auto root = GlobalInterface::getAppDelegate() && GlobalInterface::getAppDelegate()->window()
                              ? GlobalInterface::getAppDelegate()->window()->rootViewController()
                              : nullptr;
        // While the share page is up, the back button is hidden if the root controller is
        // presenting something. With no delegate or window, root is null and the button stays
        // visible.
        btnBack()->setHidden(root && root->presentedViewController());
    }
    // Held from appearing to disappearing: viewWillDisappear overwrites it with an empty
    // subscription. The handler checks the detail again, since the title may have changed or been
    // closed since the observer was added.
    cloudRecordObservation_ = ns::NotificationCenter::shared()->addObserver(
        kRefreshCloudRecordNotification, nullptr, ns::guard(this, [this](const ns::Notification&) {
            if (movieDetail_ && isAlbum()) {
                requestCloundRecord();
            }
        }));
}

void MovieDetailViewController::viewWillDisappear(bool animated) {
    CommonPopViewController::viewWillDisappear(animated);
    isViewAppear_ = false;
    cloudRecordObservation_ = ns::Subscription();
}

void MovieDetailViewController::close(bool /*animated*/) {
    isViewAppear_ = false;
    // Comes first so that answers still under way are retired before the state they would write to
    // is torn down.
    cancelRequest();
    // An empty detail is also what makes the next viewWillAppear start a full load.
    movieDetail_.reset();
    removeBanner();
    removeLoading();
    closeTip();
    // With no view loaded there are no pages to take down, but the close notification still goes
    // out and the ad observers still come off.
    if (!isViewLoaded()) {
        ns::NotificationCenter::shared()->post(kNQMovieDetailCloseNotification);
        stopObservingAds();
        return;
    }
    removeVideoListLoading();
    if (flipViewShown(flipViewShareLogin_)) {
        closeLoginViewOfShareLogin();
        flipViewShareLogin_->removeFromSuperview();
    }
    flipViewDownload_->removeFromSuperview();
    flipViewShare_->removeFromSuperview();
    // The base page goes back into the view whichever page was showing, so that the controller
    // ends on it.
    if (!flipViewShown(flipViewBaseInfo_)) {
        view()->addSubview(flipViewBaseInfo_);
    }
    for (const auto& flipView : {flipViewBaseInfo_, flipViewDownload_, flipViewShareLogin_}) {
        // Works on a copy, because removing a child changes the list being walked. The emptied
        // base page is what later tells viewWillAppear to draw again.
        const auto children = flipView->subviews();
        for (const auto& child : children) {
            child->removeFromSuperview();
        }
    }
    if (editPopover_) {
        editPopover_->dismissPopoverAnimated(false);
        editPopover_.reset();
    }
    // These sections have just been taken out of the base page, so the references to them are
    // dropped as well.
    viewInfo_.reset();
    viewVIP_.reset();
    viewIntro_.reset();
    viewRelated_.reset();
    dropEpisodeAreas();
    stopRefreshTimer();
    setCurrentDeleteButton(nullptr);
    ns::NotificationCenter::shared()->post(kNQMovieDetailCloseNotification);
    stopObservingAds();
    transitionToBase();
}

// ---------------------------------------------------------------------------------------------------------------
// Detail

void MovieDetailViewController::refreshData() {
    // Has to run before requestMovieDetail: that method captures requestGeneration_, and raising
    // the counter afterwards would make the new request drop its own answer.
    cancelRequest();
    addLoading();
    isDataLoading_ = true;
    requestMovieDetail();
}

// Clears what was loaded for the title but keeps albumId_ and videoType_, because the next request
// is built from those two.
void MovieDetailViewController::resetData() {
    loadVideoListStatus_ = 0;
    movieDetail_.reset();
    currVideoList_.reset();
    recommendData_.reset();
    cloudPlayHistory_.reset();
    currentPageRange_ = ns::Range{0, 0};
    totalCount_ = 0;
    totalPage_ = 0;
}

void MovieDetailViewController::cancelRequest() {
    // The counters do the real retiring: an answer that is already queued when the operations are
    // cancelled still fails its generation check. Raising videoListGeneration_ too covers the
    // episode page request, which compares against that counter alone.
    ++requestGeneration_;
    ++videoListGeneration_;
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(isAlbum() ? URLModule::kAlbumDetail
                                                                     : URLModule::kVideoDetail);
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kCloudRecord);
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kAlbumPay);
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kAlbumVideoPage);
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kRelated);
}

void MovieDetailViewController::requestMovieDetail() {
    resetData();
    const int module = isAlbum() ? URLModule::kAlbumDetail : URLModule::kVideoDetail;
    const std::uint64_t generation = requestGeneration_;
    // Answers of a request that cancelRequest retired (a refresh, a close) are dropped.
    auto current = [this, generation] { return generation == requestGeneration_; };
    // The flag says how strict to be about the alert. With false the error is reported whenever
    // the request is still current; with true it is reported just when there is no detail to show.
    auto failed = ns::guard(this, [this, current](bool onlyWithoutDetail) {
        if (!current()) {
            return;
        }
        removeLoading();
        isDataLoading_ = false;
        if (!onlyWithoutDetail || !movieDetail_) {
            onRequestDataError();
        }
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        module, {albumId_},
        ns::guard(this,
                  [this, current](const ns::Value& body, const OptionalText&) {
                      if (!current()) {
                          return;
                      }
                      auto detail = NQJSONModel::modelWithJSON<MovieDetailModel>(body);
                      // A body that gives no detail counts as a failure, with the alert raised if
                      // the page has nothing else to show.
                      if (!detail) {
                          removeLoading();
                          isDataLoading_ = false;
                          if (!movieDetail_) {
                              onRequestDataError();
                          }
                          return;
                      }
                      takeMovieDetail(detail);
                      // The type in the answer decides from here on, not the one given at opening.
                      // For an album takeMovieDetail has already started all the following steps,
                      // so this branch finishes the other types.
                      if (detail->type() != 1) {
                          // The same body is read a second time as a video, so that a single video
                          // can go through the episode list code as a list of one. If that reading
                          // fails, a video with the detail's id and name stands in.
                          auto video = NQJSONModel::modelWithJSON<VideoModel>(body);
                          if (!video) {
                              video = std::make_shared<VideoModel>();
                              video->setId(detail->id());
                              video->setNameCn(detail->nameCn());
                          }
                          movieDetail_->setPicCollections(video->picCollections());
                          currVideoList_ = std::make_shared<VideoListModel>();
                          currVideoList_->appendWithVideo(video);
                          removeLoading();
                          isDataLoading_ = false;
                          refreshUI();
                          // Set before requestRelatedData, which sends currentVid_ along with the
                          // request.
                          currentVid_ = video->id().value_or("");
                          requestRelatedData();
                      }
                  }),
        [] {}, [failed]() mutable { failed(false); },
        [failed](const std::optional<net::Error>&) mutable { failed(true); });
}

// Stores the detail and splits by its type. An album gets its page count and moves on to
// onCheckMovieAvailableFinished; other types just get a count of one, and the caller does the
// drawing.
void MovieDetailViewController::takeMovieDetail(const std::shared_ptr<MovieDetailModel>& detail) {
    movieDetail_ = detail;
    if (detail->type() == 1) {
        totalCount_ = std::max(0, detail->getTotalCountOfVideoInfo());
        totalPage_ = (totalCount_ + kPageSize - 1) / kPageSize;
        movieAvailable_ = 0;
        isDataLoading_ = false;
        onCheckMovieAvailableFinished();
    } else {
        totalCount_ = 1;
        totalPage_ = 1;
    }
}

// Draws the page from the detail alone first, then starts the play record and the ad, each of
// which redraws when it arrives. The record lookup matters even when there is no record, because
// it leads to the episode list.
void MovieDetailViewController::onCheckMovieAvailableFinished() {
    removeLoading();
    refreshUI();
    requestCloundRecord();
    requestDetailAD();
}

// ---------------------------------------------------------------------------------------------------------------
// Play record

void MovieDetailViewController::requestCloundRecord() {
    // The cloud record needs both a login and a network. Without either, the local history
    // answers, and the other outcomes of the request below fall back to it too, so the episodes
    // get requested on each of these routes.
    if (!SettingManager::isUserLogin() || !NetworkReachability::connectedToNetwork()) {
        requestLocalRecord();
        return;
    }
    const std::string token = SettingManager::userCenterTVToken();
    // An album id goes in the first place and a single video's id in the second, matching the
    // "pid" and "vid" groups that takeCloudAnswer reads.
    const NQDataModelEngine::DynamicValues values = isAlbum() ? NQDataModelEngine::DynamicValues{albumId_, "", token}
                                                              : NQDataModelEngine::DynamicValues{"", albumId_, token};
    const std::uint64_t generation = requestGeneration_;
    // The fallback checks the generation as well; otherwise a failure that belongs to an earlier
    // load would start another lookup and page request for the present title.
    auto local = ns::guard(this, [this, generation] {
        if (generation == requestGeneration_) {
            requestLocalRecord();
        }
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kCloudRecord, values, false, "GET", ns::Value(),
        ns::guard(this,
                  [this, generation](const ns::Value& body, const OptionalText&) {
                      if (generation == requestGeneration_) {
                          takeCloudAnswer(body);
                      }
                  }),
        local, local, local, [local](const std::optional<net::Error>&) mutable { local(); });
}

void MovieDetailViewController::takeCloudAnswer(const ns::Value& body) {
    // Every level is type-checked: anything but the expected dictionaries counts as no record.
    const ns::Value records = body.value(movieDetail_ && movieDetail_->type() == 1 ? "pid" : "vid");
    const std::string id = movieDetail_ ? movieDetail_->id().value_or(albumId_) : albumId_;
    const ns::Value entry = records.isDictionary() ? records.value(id) : ns::Value();
    cloudPlayHistory_ = entry.isDictionary() ? NQJSONModel::modelWithJSON<CloundPlayHistoryItem>(entry) : nullptr;
    const OptionalText vid = cloudPlayHistory_ ? cloudPlayHistory_->vid : std::nullopt;
    // With a vid the answer is the page that holds that episode. Without one, page 0 is requested.
    requestVideoListAtPageOrByVid(0, vid);
    // Stored before the related request, which sends it, and kept for playVideo, which uses it to
    // find the episode when none was chosen.
    currentVid_ = vid.value_or("");
    requestRelatedData();
}

// Ends the same way as takeCloudAnswer but starts from the history on the device. With no record
// the first page is requested and currentVid_ becomes empty.
void MovieDetailViewController::requestLocalRecord() {
    const auto record = NQPlayHistoryCommand::searchByMovieID(albumId_);
    const OptionalText vid = record ? record->vid : std::nullopt;
    requestVideoListAtPageOrByVid(0, vid);
    currentVid_ = vid.value_or("");
    requestRelatedData();
}

// ---------------------------------------------------------------------------------------------------------------
// Episode pages

void MovieDetailViewController::requestVideoListAtPageOrByVid(int page, const std::optional<std::string>& vid) {
    // One page request counts at a time. The earlier one is cancelled, and raising the counter
    // drops its answer if it comes through all the same.
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kAlbumVideoPage);
    const std::uint64_t generation = ++videoListGeneration_;
    // A usable vid takes priority over the page. The page number is then sent empty, and
    // takeVideoListPage reads the real page from the answer. Otherwise the zero-based page is sent
    // counted from one, so page 0 goes out as "1".
    const bool byVid = vid && !isBlankString(*vid);
    const bool desc = movieDetail_ && movieDetail_->isNeedOrderVideoListDesc();
    const bool merged = movieDetail_ && movieDetail_->isNeedMergeVideoList();
    const NQDataModelEngine::DynamicValues values = {albumId_, byVid ? *vid : "", byVid ? "" : std::to_string(page + 1),
                                                     desc ? "1" : "-1", merged ? "1" : "0"};
    // 1 stands for a request under way and 2 for one that has ended, whether with a page or
    // without.
    loadVideoListStatus_ = 1;
    addVideoListLoading();
    auto current = [this, generation] { return generation == videoListGeneration_; };
    // Shared ending for the outcomes without a page: the wait is over, and the view is drawn again
    // from whatever list is already held.
    auto redraw = ns::guard(this, [this, current] {
        if (!current()) {
            return;
        }
        loadVideoListStatus_ = 2;
        removeVideoListLoading();
        onVideoListPrepared();
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kAlbumVideoPage, values,
        ns::guard(this,
                  [this, current, page, byVid](const ns::Value& body, const OptionalText&) {
                      if (current()) {
                          takeVideoListPage(body, page, byVid);
                      }
                  }),
        redraw, redraw, [redraw](const std::optional<net::Error>&) mutable { redraw(); });
}

void MovieDetailViewController::takeVideoListPage(const ns::Value& body, int requestedPage, bool byVid) {
    loadVideoListStatus_ = 2;
    removeVideoListLoading();
    auto list = NQJSONModel::modelWithJSON<VideoListModel>(body);
    // An unreadable or empty page leaves the list and the range as they were, so episodes already
    // loaded are not lost.
    if (!list || videoCount(list) == 0) {
        return;
    }
    const int page = byVid ? list->pagenum() : requestedPage;
    // Tested before the cast below, where a negative page would turn into a huge unsigned one.
    if (page < 0) {
        return;
    }
    const auto location = static_cast<std::size_t>(page);
    // Joins pages that touch. With {3, 2} held, meaning pages 3 and 4, page 2 goes in front and
    // gives {2, 3}, while page 5 equals end() and gives {3, 3}. Other pages, including 3 again,
    // replace the list and start a new range of length 1. The list and the range must change
    // together, because swipes work out the next page from the range.
    if (showStyle() == 1 && currVideoList_ && currentPageRange_.length > 0) {
        // Written as an addition on the new page, since subtracting 1 from a stored location of 0
        // would wrap around.
        if (currentPageRange_.location == location + 1) {
            currVideoList_->insertAtFrontWithVideoList(list);
            currentPageRange_ = ns::Range{currentPageRange_.location - 1, currentPageRange_.length + 1};
        } else if (location == currentPageRange_.end()) {
            currVideoList_->appendWithVideoList(list);
            currentPageRange_.length += 1;
        } else {
            currVideoList_ = list;
            currentPageRange_ = ns::Range{location, 1};
        }
    } else {
        currVideoList_ = list;
        currentPageRange_ = ns::Range{location, 1};
    }
    // Used when the detail gave no count; the number of loaded episodes then serves as the total.
    if (totalCount_ <= 0) {
        totalCount_ = static_cast<int>(videoCount(currVideoList_));
    }
    onVideoListPrepared();
}

void MovieDetailViewController::onVideoListPrepared() {
    // After close there is no detail, and before loading there is no view, so in both cases there
    // is nothing to draw on.
    if (!isViewLoaded() || !movieDetail_) {
        return;
    }
    // Draws whichever of the two pages with an episode grid is showing. The flag is true when the
    // list holds a single page and false when neighbours were joined.
    if (flipViewShown(flipViewBaseInfo_)) {
        loadViewAlbum(currentPageRange_.length == 1);
    } else if (flipViewShown(flipViewDownload_)) {
        loadViewDownload();
    }
    updateDownloadButtonStatus();
}

// Rounds up: 10 episodes in 4 columns give (10 + 3) / 4 = 3 rows. Testing columns first also keeps
// the division away from zero.
int MovieDetailViewController::gridRows(int episodes, int columns) {
    if (episodes <= 0 || columns <= 0) {
        return 0;
    }
    return (episodes + columns - 1) / columns;
}

// Full rows have as many cells as columns, and the last row takes the remainder. 10 episodes in 4
// columns give 4, 4 and 2, while 8 give 4 and 4, because a remainder of 0 means the last row is
// full. A row outside the grid has 0 cells.
int MovieDetailViewController::cellsInGridRow(int episodes, int columns, int row) {
    const int rows = gridRows(episodes, columns);
    if (row < 0 || row >= rows) {
        return 0;
    }
    return row == rows - 1 && episodes % columns != 0 ? episodes % columns : columns;
}

// The page counts from zero but the title counts episodes from one: page 1 starts at kPageSize +
// 1. The last page ends at the total, not at a full page.
std::string MovieDetailViewController::pageSelectTitle(int page, int totalPage, int totalCount) {
    const int last = page == totalPage - 1 ? totalCount : page * kPageSize + kPageSize;
    return formateJujiAndJuji(page * kPageSize + 1, last);
}

// Returns how many episodes the current grid holds, not a page index. A loaded list gives its own
// length, which may span several joined pages. Before it arrives the size is worked out from the
// total.
int MovieDetailViewController::getcurrentPageNumber() {
    if (currVideoList_) {
        return static_cast<int>(videoCount(currVideoList_));
    }
    if (totalCount_ <= 0) {
        return 0;
    }
    totalPage_ = (totalCount_ + kPageSize - 1) / kPageSize;
    if (static_cast<int>(currentPageRange_.location) < totalPage_ - 1) {
        return kPageSize;
    }
    // For the last page. A remainder of 0 means that the page is full, not empty.
    const int rest = totalCount_ % kPageSize;
    return rest == 0 ? kPageSize : rest;
}

void MovieDetailViewController::exchangePlaySelectPage(int page) {
    // A totalPage_ of 0 means the number of pages is unknown, so the upper limit is left out.
    if (page < 0 || (totalPage_ > 0 && page >= totalPage_)) {
        return;
    }
    // The range moves before the answer so that the page can already be drawn for the new
    // position. Dropping the list along with it makes takeVideoListPage replace and not join,
    // which it would otherwise do for a neighbouring page in style 1.
    currentPageRange_ = ns::Range{static_cast<std::size_t>(page), 1};
    currVideoList_.reset();
    loadVideoListStatus_ = 1;
    // Drawn once without a list so the switch shows at once; onVideoListPrepared draws again when
    // the request ends.
    loadViewAlbum(false);
    requestVideoListAtPageOrByVid(page, std::nullopt);
}

// The same steps as exchangePlaySelectPage, for the download grid.
void MovieDetailViewController::exchangeDownloadSelectPage(int page) {
    if (page < 0 || (totalPage_ > 0 && page >= totalPage_)) {
        return;
    }
    // Let go before the redraw, since the button belongs to the grid that is about to be replaced.
    setCurrentDeleteButton(nullptr);
    currentPageRange_ = ns::Range{static_cast<std::size_t>(page), 1};
    currVideoList_.reset();
    loadVideoListStatus_ = 1;
    loadViewDownload();
    requestVideoListAtPageOrByVid(page, std::nullopt);
}

void MovieDetailViewController::recognizerFingerSwipe(ui::GestureRecognizer& recognizer) {
    auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recognizer);
    if (!swipe || !recognizer.view()) {
        return;
    }
    const auto view = recognizer.view();
    // Swipes count on the play and download grids; those from other views are ignored.
    if (!view || (view.get() != playMatrixView_.get() && view.get() != downloadMatrixView_.get())) {
        return;
    }
    // Left asks for the page after the held range, right for the page before it. With {2, 1} and 3
    // pages, end() is 3, so a left swipe does nothing and a right swipe asks for page 1. The range
    // itself stays as it is until takeVideoListPage has the new page.
    if (swipe->direction() == ui::SwipeGestureRecognizerDirectionLeft) {
        if (static_cast<int>(currentPageRange_.end()) < totalPage_) {
            requestVideoListAtPageOrByVid(static_cast<int>(currentPageRange_.end()), std::nullopt);
        }
    } else if (swipe->direction() == ui::SwipeGestureRecognizerDirectionRight) {
        // The location is unsigned, so it is tested before 1 is taken from it.
        if (currentPageRange_.location > 0) {
            requestVideoListAtPageOrByVid(static_cast<int>(currentPageRange_.location) - 1, std::nullopt);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Related videos

void MovieDetailViewController::requestRelatedData() {
    // A missing detail is sent as empty ids. currentVid_ has to be set by the caller beforehand.
    const NQDataModelEngine::DynamicValues values = {
        DeviceManager::getDeviceUUID(), movieDetail_ ? movieDetail_->cid().value_or("") : "",
        movieDetail_ ? movieDetail_->id().value_or("") : "", currentVid_, SettingManager::alreadyLoginUserID()};
    // Uses the counter of the whole load without raising it, so changing the episode page does not
    // discard the related titles.
    const std::uint64_t generation = requestGeneration_;
    auto nothing = [] {};
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kRelated, values,
        ns::guard(this,
                  [this, generation](const ns::Value& body, const OptionalText&) {
                      if (generation != requestGeneration_) {
                          return;
                      }
                      recommendData_ = NQJSONModel::modelWithJSON<RecommendModel>(body);
                      // The data is kept even when another page is showing; the redraw happens
                      // just when the base page is there to take it.
                      if (recommendData_ && isViewLoaded() && flipViewShown(flipViewBaseInfo_) && movieDetail_) {
                          refreshUI();
                      }
                  }),
        nothing, nothing, [](const std::optional<net::Error>&) {});
}

// Turns the open page into the page of another title. An index without an item, or an item with a
// blank id, is ignored before any state changes.
void MovieDetailViewController::selectRelatedItemAtIndex(std::size_t index) {
    const auto item = recommendData_ ? recommendData_->itemAt(index) : nullptr;
    if (!item || isBlankString(item->id().value_or(""))) {
        return;
    }
    // The new type and id must be in place before refreshData, which builds its request from them.
    videoType_ = item->type().value_or("");
    albumId_ = item->id().value_or("");
    if (movieDetail_) {
        movieDetail_->setId(albumId_);
        movieDetail_->setType(static_cast<int>(NQJSONModel::integerOfText(videoType_)));
    }
    albumScore_.clear();
    removeBanner();
    // Copies the children first, because removing them changes the view's own list.
    for (const auto& child : std::vector(flipViewBaseInfo_->subviews())) {
        child->removeFromSuperview();
    }
    // The new title's page starts at its top.
    flipViewBaseInfo_->setContentOffset(ui::Point{0, 0});
    resetContentSize();
    lblTitle()->setText(item->title().value_or(""));
    refreshData();
}

// ---------------------------------------------------------------------------------------------------------------
// Playing

void MovieDetailViewController::playVideo(const std::shared_ptr<VideoModel>& chosen) {
    // Picks the video in this order: the chosen one, the one matching currentVid_, the first of
    // the loaded list. If there is none, the player still opens, with an empty vid and the title
    // of the detail.
    if (!movieDetail_) {
        return;
    }
    auto video = chosen;
    if (!video && currVideoList_) {
        video = currVideoList_->videoWithVid(currentVid_);
        if (!video && videoCount(currVideoList_) > 0) {
            video = currVideoList_->videoInfo()->front();
        }
    }
    const std::string vid = video ? video->id().value_or("") : "";
    const std::string title = video ? video->nameCn().value_or("") : movieDetail_->nameCn().value_or("");
    // An album is passed by its album id with the episode's vid, which may be empty. Other types
    // pass an empty album id and their own type, and use albumId_ as the vid when no video gave
    // one.
    if (movieDetail_->type() == 1) {
        ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
            albumId_, "1", vid, title, kPlayFromDetail);
    } else {
        ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
            "", std::to_string(movieDetail_->type()), isBlankString(vid) ? albumId_ : vid, title, kPlayFromDetail);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Favourite and follow

namespace {

// Ids for the message texts that favButtonAction shows after a favourite or a follow has been
// removed.
constexpr int kUnfavouredAlertId = 115;
constexpr int kUnfollowedAlertId = 116;

const char* normalImage(bool follow) {
    return follow ? "md_follow_normal.png" : "md_fav_normal.png";
}

const char* selectedImage(bool follow) {
    return follow ? "md_follow_select.png" : "md_fav_hightlight.png";
}

} // namespace

// Also brings the stored row in line with the series: a favourite of a series still updating becomes a follow.
void MovieDetailViewController::showFavouriteState() {
    if (!favButton_ || !movieDetail_) {
        return;
    }
    const bool follow = movieDetail_->isTVUpdating();
    const std::string state =
        HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus(movieDetail_->id().value_or(""), follow);
    favButton_->setImageForState(ui::Image::imageNamed(normalImage(follow)), ui::ControlStateNormal);
    favButton_->setImageForState(ui::Image::imageNamed(selectedImage(follow)), ui::ControlStateSelected);
    favButton_->setImageForState(ui::Image::imageNamed(selectedImage(follow)), ui::ControlStateHighlighted);
    // The images depend on whether the series is still updating, but the button counts as selected
    // for a favourite and a follow alike.
    favButton_->setSelected(state == HistoryCommand::kFavourite || state == HistoryCommand::kFollow);
}

// Toggles the stored state: the worker deletes the row if it exists and inserts it otherwise, then
// finish updates the button, the tip and the observers on the main thread.
void MovieDetailViewController::favButtonAction() {
    const auto info = wrapMovieDetail();
    // isFavouring_ blocks a second tap until finish has run. Two workers at once could both look
    // up the row before either had changed it.
    if (!info || isFavouring_) {
        return;
    }
    const bool follow = info->bUpdating() != 0;
    const std::string movieId = info->movie_ID().value_or("");
    const std::string type = follow ? HistoryCommand::kFollow : HistoryCommand::kFavourite;
    // A follow is refused without a network, and the stored row decides whether the tip speaks of
    // following or of ending it. A favourite has no such condition.
    if (follow) {
        if (!NetworkReachability::connectedToNetwork()) {
            const bool followed = HistoryCommand::searchByMovieIdAndDataType(movieId, type).has_value();
            showTip(followed ? "取消追剧失败\n请检查您的网络" : "追剧失败\n请检查您的网络");
            return;
        }
        addLoading();
    }
    // Everything the worker needs is decided here; it touches only the table and, for a follow, the push.
    MovieInfo record = *info;
    record.setData_type(type);
    struct Outcome {
        // existed records that the row was there, which makes the tap a removal; done records that
        // the deletion or insertion succeeded.
        bool existed = false;
        bool done = false;
    };
    // Shared by both closures: the worker fills it in before it queues finish, and finish then
    // reads it.
    auto outcome = std::make_shared<Outcome>();
    const std::string word = follow ? "追剧" : "收藏";
    const std::string cancelled = AlertTexts::message(follow ? kUnfollowedAlertId : kUnfavouredAlertId);
    isFavouring_ = true;
    auto finish = ns::guard(this, [this, outcome, word, cancelled] {
        isFavouring_ = false;
        std::string tip;
        bool selected = false;
        // The button shows what is now stored. A removal that succeeded clears it and one that
        // failed leaves it selected; an insertion that succeeded selects it and one that failed
        // leaves it clear.
        if (outcome->existed) {
            tip = outcome->done ? (isBlankString(cancelled) ? std::string("取消成功") : cancelled)
                                : "取消" + word + "失败";
            selected = !outcome->done;
        } else {
            tip = word + (outcome->done ? "成功" : "失败");
            selected = outcome->done;
            // Just a successful addition is reported to the statistics, not a removal.
            if (outcome->done) {
                NQDataCenter::addActionDataSubModuleActExtInfo(4, 2, 4, {});
            }
        }
        if (favButton_) {
            favButton_->setSelected(selected);
        }
        if (outcome->done) {
            ns::NotificationCenter::shared()->post(kFavNotifyChanged);
        }
        removeLoading();
        showTip(tip);
    });
    // The table work runs off the main thread to keep the page responsive. finish has to go back
    // to the main thread because it touches views.
    ns::dispatchGlobal(ns::DispatchPriority::Default, [record, type, movieId, outcome, finish]() mutable {
        if (HistoryCommand::searchByMovieIdAndDataType(movieId, type)) {
            outcome->existed = true;
            outcome->done = HistoryCommand::deleteByDataTypeAndMovieId(type, movieId);
        } else {
            outcome->done = HistoryCommand::insertWithMovieInfo(record);
        }
        ns::dispatchAsyncMain(finish);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Ads

void MovieDetailViewController::removeBanner() {
    if (!viewAdBanner_) {
        return;
    }
    viewAdBanner_->removeFromSuperview();
    NQAdvertiseManager::sharedManager()->removeAdWithType(kDetailAdType);
    viewAdBanner_.reset();
}

void MovieDetailViewController::stopObservingAds() {
    // The flag keeps the observers to one pair. requestDetailAD runs several times for a page and
    // passes through here first, so a notification is not handled twice.
    if (!observesAds_) {
        return;
    }
    observesAds_ = false;
    ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidLoadNotification);
    ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidFinishNotification);
}

void MovieDetailViewController::requestDetailAD() {
    // The old banner goes before the checks, so it disappears even if no new ad is requested.
    removeBanner();
    if (!SettingManager::isAdvertiseConfiged() || !movieDetail_) {
        return;
    }
    stopObservingAds();
    observesAds_ = true;
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), kNQAdDidLoadNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification& n) { adDidLoadNotification(n); }));
    center->addObserver(ns::weakSelf(this), kNQAdDidFinishNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification& n) { adDidFinishNotification(n); }));
    // Sent after both observers are in place, so a quick answer is not missed.
    NQAdvertiseManager::sharedManager()->requestADWithTypeAndParams(
        kDetailAdType,
        ns::Value::dictionaryOf({{"cid", movieDetail_->cid().value_or("")}, {"pid", movieDetail_->id().value_or("")}}));
}

namespace {

// Accepts the ad type as a number or as text, because the payload may carry either. The text form
// is spelled out, so a change of kDetailAdType has to be made here as well. The payload must also
// contain an ad view.
bool isDetailAd(const ns::Notification& notification) {
    const ns::Value type = notification.userInfo.value("adType");
    const bool typeNine = (type.isNumber() && type.intValue() == MovieDetailViewController::kDetailAdType) ||
                          (type.isText() && type.text() == "9");
    return typeNine && !notification.userInfo.value("adView").isAbsentOrNull();
}

} // namespace

void MovieDetailViewController::adDidLoadNotification(const ns::Notification& notification) {
    if (!isDetailAd(notification)) {
        return;
    }
    auto manager = NQAdvertiseManager::sharedManager();
    viewAdBanner_ = manager->getAdViewWithType(kDetailAdType);
    if (!viewAdBanner_) {
        return;
    }
    // The redraw is what places the banner, so the window test has to come after it: a banner that
    // did not reach the screen gets no statistics and is not opened.
    refreshUI();
    if (viewAdBanner_->window()) {
        // Blank ids become "-", so the statistics fields keep their places. A blank cid with the
        // id 77 gives "-" and "77_-".
        auto orDash = [](const std::string& text) { return isBlankString(text) ? std::string("-") : text; };
        const std::string cid = orDash(movieDetail_ ? movieDetail_->cid().value_or("") : "");
        const std::string id = orDash(movieDetail_ ? movieDetail_->id().value_or("") : albumId_);
        if (auto adView = manager->getAdViewWithType(kDetailAdType)) {
            adView->setAdstatisticsExtraInfo({cid, id + "_-"});
        }
        manager->openAdWithType(kDetailAdType);
    }
}

void MovieDetailViewController::adDidFinishNotification(const ns::Notification& notification) {
    if (!isDetailAd(notification)) {
        return;
    }
    // Removed before the redraw, so that the page is laid out without the banner.
    removeBanner();
    refreshUI();
}

// ---------------------------------------------------------------------------------------------------------------
// Bit rate and the plain record

void MovieDetailViewController::refreshCodeRate() {
    // 0 means that no rate has been chosen for this title yet, so the download setting supplies
    // one.
    if (currentCodeRate_ == 0) {
        currentCodeRate_ = SettingManager::getDefaultBitrateOfDownload();
    }
    const auto supported = [this](int code) { return currVideoList_ && currVideoList_->isSupportedCodeType(code); };
    // If the list lacks the wanted rate, the highest supported code replaces it: with 2 wanted and
    // just 1 and 3 on offer, 3 is taken. If none of the three is supported, or the code lies
    // outside 1 to 3, it stays as it is.
    if (currentCodeRate_ >= 1 && currentCodeRate_ <= 3 && !supported(currentCodeRate_)) {
        for (int code : {3, 2, 1}) {
            if (supported(code)) {
                currentCodeRate_ = code;
                break;
            }
        }
    }
    if (codeRateControl_) {
        // Segments run opposite to the codes: segment 0 is code 3, segment 1 is code 2 and segment
        // 2 is code 1. An index of -1 is set for a code that has no segment.
        for (int segment = 0; segment < 3; ++segment) {
            codeRateControl_->setEnabledForSegmentAtIndex(supported(3 - segment), static_cast<std::size_t>(segment));
        }
        codeRateControl_->setSelectedSegmentIndex(currentCodeRate_ >= 1 && currentCodeRate_ <= 3 ? 3 - currentCodeRate_
                                                                                                 : -1);
    }
}

// Reverses the mapping in refreshCodeRate, so segment 0 gives 3 and segment 2 gives 1. Other
// indexes leave the rate unchanged.
void MovieDetailViewController::chooseBiteRate(int segment) {
    if (segment >= 0 && segment <= 2) {
        currentCodeRate_ = 3 - segment;
    }
}

// Copies the detail into the record form that the favourites table stores, or returns null without
// a detail. favButtonAction reads the updating flag set here to tell a follow from a favourite.
std::shared_ptr<MovieInfo> MovieDetailViewController::wrapMovieDetail() const {
    if (!movieDetail_) {
        return nullptr;
    }
    auto info = std::make_shared<MovieInfo>();
    info->setMovie_ID(movieDetail_->id());
    info->setMmsID("");
    info->setTitle(movieDetail_->nameCn());
    info->setIcon(movieDetail_->icon());
    info->setTime_length(movieDetail_->duration());
    info->setIntro(movieDetail_->desc());
    info->setSourceType(std::to_string(movieDetail_->type()));
    info->setLp_url("");
    info->setHp_url("");
    info->setTags("");
    info->setDirector(joined(movieDetail_->directory()));
    info->setActor(joined(movieDetail_->starring()));
    info->setC_ID(movieDetail_->cid());
    info->setBUpdating(movieDetail_->isTVUpdating() ? 1 : 0);
    info->setNeedpay(movieDetail_->pay() ? 1 : 0);
    info->setViptag(movieDetail_->getVipTag());
    return info;
}

// ---------------------------------------------------------------------------------------------------------------
// Errors

void MovieDetailViewController::onRequestDataError() {
    removeLoading();
    isDataLoading_ = false;
    // One alert at a time, and none while the page is not showing.
    if (alertData_ || !isViewAppear_) {
        return;
    }
    // The message depends on whether there is a network at this moment, not on how the request
    // failed.
    const int alertId = NetworkReachability::connectedToNetwork() ? 29 : 28;
    alertData_ = NQAlertView::alertWithIdentifier(alertId, ns::weakSelf<ui::AlertViewDelegate>(this), "关闭", {});
    if (!alertData_) {
        return;
    }
    alertData_->setTag(kErrorAlertTag);
    alertData_->show();
}

void MovieDetailViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int /*index*/) {
    // These two alerts are told apart by their tags, ahead of the comparison with alertData_ that
    // the error alert goes through.
    if (alertView.tag() == kLowSpaceAlertTag) {
        downloadMovie();
        return;
    }
    if (alertView.tag() == kShareLoginFailedAlertTag) {
        // A platform that put no login view up (one this deployment does not reach) would leave an empty page.
        if (flipViewShown(flipViewShareLogin_) && flipViewShareLogin_->subviews().empty()) {
            transitionToBase();
        }
        return;
    }
    if (&alertView != alertData_.get()) {
        return;
    }
    // Holds the alert until the end of the method, because alertView refers to the same object and
    // is still read after alertData_ is reset.
    const auto keep = alertData_;
    alertData_->setDelegate({});
    alertData_.reset();
    if (alertView.tag() == kErrorAlertTag) {
        // Dismissing the load error closes the page through its host, along the same route as the
        // close button.
        if (auto host = delegatePopController()) {
            host->commonPopViewControllerBtnCloseAction(this, btnClose().get());
        }
    }
}

void MovieDetailViewController::dropAlert() {
    // Emptying alertData_ and clearing the delegate first means that this dismissal does not reach
    // alertViewDidDismissWithButtonIndex, which would ask the host to close the page.
    if (auto alert = std::move(alertData_)) {
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
}
