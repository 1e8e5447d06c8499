/*
 * Builds and runs the panel behind the player controls: a tool bar above a strip of four pages
 * (introduction, episodes, related videos, sharing). The controller pushes in the movie detail,
 * episode list, playing vid and error codes; they are kept in members, which the page loaders read
 * when the strip asks for a page or a tab is selected. Pages are built on first use and then kept.
 * One spinner and one failure label serve the whole strip, steered by loading and error flags, so
 * a flag has to change before a reload or handelErrorTipForTabIndex reads it. Choices leave
 * through the play control delegate or, for related videos, the navigation manager.
 */
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"

#include "Player/code/Detail/Cells/NQEpisodeMatrixCell.h"
#include "Player/code/Detail/Cells/RecommendModel.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerControls/NQEpisodeArrayDataSource.h"
#include "Player/code/PlayerControls/NQEpisodeView.h"
#include "Player/code/PlayerControls/NQIntroView.h"
#include "Player/code/PlayerControls/NQPlayerToolBar.h"
#include "Player/code/PlayerControls/NQPlayerToolBarDelegate.h"
#include "Player/code/PlayerControls/NQRelatedMatrixDataSource.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TableViewCell.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "ui/NQNewMatrixCell.h"
#include "ui/Palette.h"

#include <cmath>
#include <numbers>

namespace {

// The order matters: a tapped picture's position in this list is the number handed to
// NQPlayControlShare, so moving an entry changes which platform that number means to the
// controller.
const std::vector<std::string>& sharePlatformImages() {
    static const std::vector<std::string> names = {"share_sina.png",    "share_weixin.png", "share_qqblog.png",
                                                   "share_qqspace.png", "share_renren.png", "share_pumo.png"};
    return names;
}

// Counts a missing list, or a list without its video array, as 0, so callers can check a range
// without testing both pointers first.
std::size_t videoCount(const std::shared_ptr<VideoListModel>& list) {
    return list && list->videoInfo() ? list->videoInfo()->size() : 0;
}

} // namespace

// Creates only the parts that need no pointer back to the panel; didMake does the rest.
NQPlayControlBehindView::NQPlayControlBehindView(const ui::Rect& frame) : ui::View(frame) {
    // Laid out in the panel's own frame: on the landscape screen the panel is a column under the film, shorter
    // than the portrait screen's height, and a strip taller than the panel would hide its lower rows for good.
    const double W = frame.size.width;
    const double h = frame.size.height;
    // The position of each title is its tab index, so the order has to agree with the kTab
    // constants that the page switch uses.
    tabArray_ = {"简介", "选集", "相关", "分享"};

    toolBarView_ = ns::make<NQPlayerToolBar>(ui::Rect(0, 0, W, kToolBarHeight), false);
    // Stays disabled until the controller calls setToolBarEnabled.
    toolBarView_->setEnabled(false);
    addSubview(toolBarView_);

    // The strip gets the height left under the tool bar, so the two together fill the frame
    // exactly.
    tabScrollView_ = ns::make<NQTabScrollView>(ui::Rect(0, kToolBarHeight, W, h - kToolBarHeight));
    tabScrollView_->setBackgroundColor(ui::Color::whiteColor());
}

// Second half of construction, for the steps that need a weak pointer to this panel: inside the
// constructor no shared pointer owns the object yet, so none could be made there.
void NQPlayControlBehindView::didMake() {
    const double w = frame().size.width;
    const double h = frame().size.height;
    // The strip asks for its pages as it lays out: once it can reach this panel.
    tabScrollView_->setTabSrollViewDataSource(ns::weakSelf<NQTabScrollViewDataSource>(this));
    tabScrollView_->setTabSrollViewDelegate(ns::weakSelf<NQTabScrollViewDelegate>(this));
    // Pages may be loaded from inside this call, while the spinner and the failure label do not
    // exist yet. That is why showLoading, removeLoading and handelErrorTipForTabIndex test their
    // pointers.
    tabScrollView_->handleLayout();
    addSubview(tabScrollView_);

    viewLoading_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    // Centres the 32-point spinner in the area below the tool bar. At a width of 320 its x is (320
    // - 32) / 2 = 144; y adds kToolBarHeight because the spinner is a child of the panel, not of
    // the strip.
    viewLoading_->setFrame(ui::Rect((w - 32) / 2, (h - kToolBarHeight - 32) / 2 + kToolBarHeight, 32, 32));
    viewLoading_->setColor(ui::Color::blackColor());
    viewLoading_->setHidden(true);
    addSubview(viewLoading_);

    // The label becomes a child of the strip, whose origin already lies below the tool bar, so
    // unlike the spinner its y has no kToolBarHeight added.
    errorTipLabel_ = std::make_shared<ui::Label>(ui::Rect(0, (h - kToolBarHeight - 40) / 2, w, 40));
    errorTipLabel_->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    errorTipLabel_->setBackgroundColor(ui::Color::clearColor());
    errorTipLabel_->setTextAlignment(ui::TextAlignment::Center);
    errorTipLabel_->setFont(ui::Font::systemFont(14));
    errorTipLabel_->setTextColor(ui::Color::darkGrayColor());
    errorTipLabel_->setText(kErrorText);
    errorTipLabel_->setHidden(true);
    tabScrollView_->addSubview(errorTipLabel_);
}

NQPlayControlBehindView::~NQPlayControlBehindView() = default;

// ---------------------------------------------------------------------------------------------------------------
// From the controller

void NQPlayControlBehindView::setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> delegate) {
    // Copied here and moved on the next line: the panel and its tool bar each keep a weak pointer
    // to the controller, and swapping the two would store an empty one here.
    playControlDelegate_ = delegate;
    toolBarView_->setPlayControlDelegate(std::move(delegate));
}

void NQPlayControlBehindView::setPlayToolBarDeleate(std::weak_ptr<NQPlayerToolBarDelegate> delegate) {
    if (toolBarView_) {
        toolBarView_->setDelegate(std::move(delegate));
    }
}

// Takes a new movie, or null to drop the old one. The intro flags are reset before the strip
// reloads, because loadIntroPage chooses between spinner and content by them.
void NQPlayControlBehindView::refreshWithMovieDetail(const std::shared_ptr<MovieDetailModel>& detail) {
    movieDetail_ = detail;
    // loadIntroPage prefers this model over movieDetail_, so the previous movie's video details
    // would otherwise cover the new movie.
    videoDetailModel_.reset();
    isLoadingIntro_ = false;
    isErrorIntro_ = false;
    tabScrollView_->reloadPageViewAtTab(kTabIntro);
    tabScrollView_->reloadPageViewAtTab(defaultTabIndex_);
    if (introView_) {
        introView_->refreshWithMovieDetail(detail);
    }
    // With a null detail the tool bar keeps the favourite and download state it had.
    if (detail) {
        toolBarView_->updateFavState(detail->isAlreadyFavorited());
        toolBarView_->updateDownloadState(detail->isDownloadSupported());
    }
    handelErrorTipForTabIndex(tabScrollView_->currentSelectedTab());
}

// Ends an episode load successfully. The flags are cleared and the list stored before the reload,
// since loadEpisodePage returns no page while isLoadingEpisode_ is set and reads the list, range
// and total when it first builds the view.
void NQPlayControlBehindView::updateVideoListAndPageRangeAndTotalNum(const std::shared_ptr<VideoListModel>& list,
                                                                     ns::Range pageRange, int totalNum) {
    removeLoading();
    isLoadingEpisode_ = false;
    isErrorEpisode_ = false;
    videoList_ = list;
    currPageRange_ = pageRange;
    totalNumber_ = totalNum;
    // The data source is created once, in loadEpisodePage, so a later list reaches it only through
    // this call.
    if (episodeDataSource_) {
        episodeDataSource_->updateVideoListAndPageRangeAndTotalNum(list, pageRange, totalNum);
    }
    tabScrollView_->reloadPageViewAtTab(defaultTabIndex_);
    if (episodeView_) {
        episodeView_->refreshLayoutAndVideoIndex(static_cast<int>(currPageRange_.location), getIndexOfCurrentVid());
    }
    handelErrorTipForTabIndex(tabScrollView_->currentSelectedTab());
    toolBarView_->updateVideoList(list);
}

void NQPlayControlBehindView::refreshLayout(int page) {
    if (episodeView_) {
        episodeView_->refreshLayoutAndVideoIndex(page, getIndexOfCurrentVid());
    }
}

// currentVid_ is set first because the index lookup and the detail request below both read it.
// With no episode page built yet, storing it is enough: loadEpisodePage hands it to the data
// source.
void NQPlayControlBehindView::updatePlayingVid(const std::string& vid) {
    currentVid_ = vid;
    if (episodeDataSource_) {
        episodeDataSource_->updatePlayingVid(vid);
    }
    if (episodeView_) {
        episodeView_->refreshLayoutAndVideoIndex(static_cast<int>(currPageRange_.location), getIndexOfCurrentVid());
    }
    requestVideoDetailsOfCurrentVid();
}

// Type 2 is the download mode: the tab strip is hidden, paging is switched off and the tool bar
// takes style 2. Other types bring the tabs, the paging and style 0 back. Before the episode page
// exists the type is just remembered, and loadEpisodePage applies it.
void NQPlayControlBehindView::updateEpisodeType(int type) {
    episodeType_ = type;
    if (episodeDataSource_) {
        episodeDataSource_->updateEpisodeType(cellEpisodeType());
    }
    if (episodeView_) {
        episodeView_->updateEpisodeType(type);
    }
    const bool download = type == 2;
    tabScrollView_->hideTab(download);
    tabScrollView_->setPageViewScrollEnabled(!download);
    if (episodeView_) {
        episodeView_->refreshLayoutAndVideoIndex(static_cast<int>(currPageRange_.location), getIndexOfCurrentVid());
    }
    toolBarView_->refreshLayoutByStyle(download ? 2 : 0);
}

// Position of the playing video within the loaded list, or -1 when no vid is set or the list is
// missing or empty.
int NQPlayControlBehindView::getIndexOfCurrentVid() const {
    if (isBlankString(currentVid_) || videoCount(videoList_) == 0) {
        return -1;
    }
    return videoList_->indexOfVideoWithVid(currentVid_);
}

// Takes one tab's two flags by reference and turns them from loading to failed. It shows the label
// whichever tab is selected; updateWithPlayErrorCode corrects that afterwards.
void NQPlayControlBehindView::failLoadingTab(bool& loading, bool& error) {
    removeLoading();
    errorTipLabel_->setHidden(false);
    loading = false;
    error = true;
}

// Maps a play error to the tabs still waiting for data. Code 5 fails both the intro and the
// episodes, codes 1 and 2 only the selected one of them, code 3 ends an episode load without an
// error, and other codes just hide the text. Example: code 5 arrives while the intro loads and the
// share tab is selected; the intro is marked failed and the label shown, then the last check hides
// it again, as sharing has no failure text.
void NQPlayControlBehindView::updateWithPlayErrorCode(int code) {
    const int selected = tabScrollView_->currentSelectedTab();
    switch (code) {
    case 5:
        if (isLoadingIntro_) {
            failLoadingTab(isLoadingIntro_, isErrorIntro_);
        }
        if (isLoadingEpisode_) {
            failLoadingTab(isLoadingEpisode_, isErrorEpisode_);
        }
        break;
    case 3:
        if (isLoadingEpisode_) {
            removeLoading();
            errorTipLabel_->setHidden(true);
            isLoadingEpisode_ = false;
            isErrorEpisode_ = false;
        }
        break;
    case 1:
    case 2:
        if (selected == kTabEpisode && isLoadingEpisode_) {
            failLoadingTab(isLoadingEpisode_, isErrorEpisode_);
        } else if (selected == kTabIntro && isLoadingIntro_) {
            failLoadingTab(isLoadingIntro_, isErrorIntro_);
        }
        break;
    default:
        errorTipLabel_->setHidden(true);
        break;
    }
    // The failure text belongs to the tab on screen only.
    if (code == 5 || code == 1 || code == 2) {
        handelErrorTipForTabIndex(selected);
    }
}

void NQPlayControlBehindView::slideToTabAtIndex(int index) {
    tabScrollView_->slideToTabAtIndex(index);
}

void NQPlayControlBehindView::setToolBarEnabled(bool enabled) {
    toolBarView_->setEnabled(enabled);
}

void NQPlayControlBehindView::updateFavState(bool favorited) {
    toolBarView_->updateFavState(favorited);
}

void NQPlayControlBehindView::updatePauseState(bool paused) {
    toolBarView_->updatePauseState(paused);
}

int NQPlayControlBehindView::getDownloadCodeRate() const {
    return toolBarView_->getDownloadCodeRate();
}

// ---------------------------------------------------------------------------------------------------------------
// Spinner and failure text

void NQPlayControlBehindView::showLoading() {
    // Leaves a spinner that is already visible and turning alone, so repeated calls from the page
    // loaders do not restart it.
    if (!viewLoading_ || (!viewLoading_->isHidden() && viewLoading_->isAnimating())) {
        return;
    }
    viewLoading_->startAnimating();
    viewLoading_->setHidden(false);
}

void NQPlayControlBehindView::removeLoading() {
    if (!viewLoading_) {
        return;
    }
    viewLoading_->stopAnimating();
    viewLoading_->setHidden(true);
}

// Cells know two modes: type 2 stays 2 for download, and every other panel type becomes 1.
int NQPlayControlBehindView::cellEpisodeType() const {
    return episodeType_ == 2 ? 2 : 1;
}

bool NQPlayControlBehindView::hasRelatedItems() const {
    return relatedModel_ && relatedModel_->count() > 0;
}

// Decides whether the failure text shows for a tab. It starts from hidden, so a tab that has
// recovered loses its old text, and a tab still loading never shows it. Call it after the flags
// and models are updated, as it reads nothing else.
void NQPlayControlBehindView::handelErrorTipForTabIndex(int tab) {
    if (!errorTipLabel_) {
        return;
    }
    errorTipLabel_->setHidden(true);
    auto fail = [this] {
        removeLoading();
        errorTipLabel_->setHidden(false);
    };
    if (tab == kTabRelated) {
        // No error flag is needed here: a missing or empty answer counts as a failure too.
        if (!isLoadingRelated_ && (isErrorRelated_ || !hasRelatedItems())) {
            fail();
        }
    } else if (tab == kTabEpisode) {
        // A missing list fails, but a list that is present and empty does not.
        if (!isLoadingEpisode_ && (isErrorEpisode_ || !videoList_)) {
            fail();
        }
    } else if (tab == kTabIntro) {
        // Stricter than the other tabs: a failed intro load shows the text only while there is no
        // movie detail to display.
        if (!isLoadingIntro_ && isErrorIntro_ && !movieDetail_) {
            fail();
        }
    }
    // The label is shared, so a check made for a tab that is not selected must leave it hidden.
    if (tab != tabScrollView_->currentSelectedTab()) {
        errorTipLabel_->setHidden(true);
    }
}

// Places a page side by side with the others in whole points. The width is cut before it is
// multiplied, so pages meet without gaps: with a width of 320.5, tab 2 starts at 640 and is 320
// wide.
ui::Rect NQPlayControlBehindView::pageFrame(int tab) const {
    const ui::Size size = tabScrollView_->pageScollView()->frame().size;
    const double width = std::trunc(size.width);
    return ui::Rect(width * tab, 0, width, std::trunc(size.height));
}

// ---------------------------------------------------------------------------------------------------------------
// The tab strip

int NQPlayControlBehindView::numberOfTabInTabScrollView(NQTabScrollView* /*tabScrollView*/) {
    return static_cast<int>(tabArray_.size());
}

int NQPlayControlBehindView::heightForTabInTabScrollView(NQTabScrollView* /*tabScrollView*/) {
    return kTabHeight;
}

// A null result means there is no page to show: the index is unknown, or the episode or related
// data is still loading. Those tabs are reloaded once their data has come in.
std::shared_ptr<ui::View> NQPlayControlBehindView::tabScrollViewPageViewForTabIndex(NQTabScrollView* /*view*/,
                                                                                    int index) {
    switch (index) {
    case kTabIntro:
        return loadIntroPage();
    case kTabEpisode:
        return loadEpisodePage();
    case kTabRelated:
        return loadRelatedPage();
    case kTabShare:
        return loadSharePage();
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::View> NQPlayControlBehindView::tabScrollViewTabCellForTabIndex(NQTabScrollView* tabScrollView,
                                                                                   int index) {
    // A quarter of the panel's width for each of the four titles in tabArray_; adding a title
    // means changing this divisor.
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, bounds().size.width / 4, kTabHeight));
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(14));
    label->setTextAlignment(ui::TextAlignment::Center);
    if (index >= 0 && index < static_cast<int>(tabArray_.size())) {
        label->setText(tabArray_[static_cast<std::size_t>(index)]);
    }
    label->setTextColor(tabScrollView && index == tabScrollView->currentSelectedTab() ? palette::brandBlue()
                                                                                      : ui::Color::grayColor());
    return label;
}

// Stops the spinner of the tab being left first; the branches below start it again if the new tab
// is still waiting.
void NQPlayControlBehindView::tabScrollViewDidSelectTabAtIndex(NQTabScrollView* /*tabScrollView*/, int index) {
    removeLoading();
    if (index == kTabEpisode) {
        // The returned page is ignored here and in the similar calls below; the call is made to
        // refresh the data, the spinner and the failure text.
        loadEpisodePage();
    } else {
        // Skipped for the episode tab, which keeps the tool bar style that updateEpisodeType gave
        // it.
        toolBarView_->refreshLayoutByStyle(0);
        if (index == kTabShare) {
            loadSharePage();
        } else if (index == kTabRelated) {
            if (relatedModel_) {
                handelErrorTipForTabIndex(kTabRelated);
                if (relatedMatrixView_) {
                    relatedMatrixView_->reloadData();
                }
            } else {
                // Related videos are not fetched until their tab is first selected. A failed
                // request leaves relatedModel_ empty, so selecting the tab again retries.
                showLoading();
                requestRelatedData();
            }
        } else if (index == kTabIntro) {
            loadIntroPage();
        }
    }
    // While a related request is running, isLoadingRelated_ keeps this check from stopping the
    // spinner or showing the text.
    handelErrorTipForTabIndex(index);
}

// ---------------------------------------------------------------------------------------------------------------
// Introduction

std::shared_ptr<ui::View> NQPlayControlBehindView::loadIntroPage() {
    if (isLoadingIntro_) {
        showLoading();
    } else {
        removeLoading();
    }
    if (!introView_) {
        introView_ = std::make_shared<NQIntroView>(pageFrame(kTabIntro));
        introView_->setBackgroundColor(ui::Color::clearColor());
    }
    if (movieDetail_ || videoDetailModel_) {
        // Details of the playing video win over those of the whole movie when both are present.
        introView_->refreshWithMovieDetail(videoDetailModel_ ? videoDetailModel_ : movieDetail_);
    }
    return introView_;
}

// Fetches details of the single playing video, for channels 3 and 4 only. The answer is just
// stored; the next loadIntroPage displays it. The other outcomes are ignored, so the intro goes on
// with what it has.
void NQPlayControlBehindView::requestVideoDetailsOfCurrentVid() {
    if (!movieDetail_ || isBlankString(currentVid_)) {
        return;
    }
    const auto channel = NQJSONModel::integerOfText(movieDetail_->cid());
    if (channel != 3 && channel != 4) {
        return;
    }
    auto nothing = [] {};
    NQDataModelEngine::refreshTaskWithUrlModule(URLModule::kVideoDetail, {currentVid_},
                                                ns::guard(this,
                                                          [this](const ns::Value& body, const OptionalText&) {
                                                              videoDetailModel_ =
                                                                  NQJSONModel::modelWithJSON<MovieDetailModel>(body);
                                                          }),
                                                nothing, nothing, [](const std::optional<net::Error>&) {});
}

// ---------------------------------------------------------------------------------------------------------------
// Episodes

std::shared_ptr<ui::View> NQPlayControlBehindView::loadEpisodePage() {
    if (isLoadingEpisode_) {
        showLoading();
        return nullptr;
    }
    removeLoading();
    if (!episodeView_) {
        const int showStyle = movieDetail_ ? movieDetail_->getMovieShowStyle() : 0;
        episodeView_ = ns::make<NQEpisodeView>(pageFrame(kTabEpisode), showStyle);
        episodeView_->setShowStyle(showStyle);
        episodeDataSource_ = std::make_shared<NQEpisodeArrayDataSource>(
            videoList_, totalNumber_, currPageRange_, kEpisodeCellIdentifier, showStyle,
            NQEpisodeMatrixCell::kClassName,
            [](const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<VideoModel>& video,
               int episodeType, int style, const std::string& playingVid, ns::IndexPath indexPath) {
                // A cell of another class is left as it is rather than configured.
                if (auto episodeCell = std::dynamic_pointer_cast<NQEpisodeMatrixCell>(cell)) {
                    episodeCell->configureForVideoShowStyleAndEpisodeTypeAndPlayingVidAndIndexPath(
                        video, style, episodeType, playingVid, indexPath);
                }
            });
    }
    // The cells follow the panel's mode, so a page loaded in download mode keeps its download marks.
    episodeDataSource_->updateEpisodeType(cellEpisodeType());
    // The vid may have changed before the data source existed, when updatePlayingVid could only
    // store it, so it is passed on at each load.
    episodeDataSource_->updatePlayingVid(currentVid_);
    episodeView_->setEpisodeViewDataSource(episodeDataSource_);
    episodeView_->setEpisodeViewDelegate(ns::weakSelf<NQEpisodeViewDelegate>(this));
    episodeView_->refreshLayoutAndVideoIndex(static_cast<int>(currPageRange_.location), getIndexOfCurrentVid());
    handelErrorTipForTabIndex(kTabEpisode);
    return episodeView_;
}

void NQPlayControlBehindView::episodeViewDidSelectTabAtIndex(NQEpisodeView* /*view*/, int pageIndex) {
    removeLoading();
    // Holds the panel until the method returns, even if the controller releases it during the
    // call.
    const auto keep = weak_from_this().lock();
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlSwitchEpisodePage(pageIndex);
    }
}

// The index counts within the loaded list, not within all episodes. Negative values are rejected
// before the cast, which would turn them into huge ones.
void NQPlayControlBehindView::episodeViewDidSelectItemAtIndex(NQEpisodeView* /*view*/, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= videoCount(videoList_)) {
        return;
    }
    // Copied out of the list before the call, because the controller may replace the list while it
    // handles the choice.
    auto video = (*videoList_->videoInfo())[static_cast<std::size_t>(index)];
    const auto keep = weak_from_this().lock();
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlSelectEpisodeWithPlayerStyle(video, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Related videos

void NQPlayControlBehindView::requestRelatedData() {
    if (!movieDetail_) {
        if (isErrorIntro_) {
            isErrorRelated_ = true;
            isLoadingRelated_ = false;
            handelErrorTipForTabIndex(kTabRelated);
        }
        return;
    }
    isErrorRelated_ = false;
    isLoadingRelated_ = true;
    // A missing cid or id is sent as an empty string instead of being left out, so the values
    // after it keep their places.
    const NQDataModelEngine::DynamicValues values = {DeviceManager::getDeviceUUID(), movieDetail_->cid().value_or(""),
                                                     movieDetail_->id().value_or(""), currentVid_,
                                                     SettingManager::alreadyLoginUserID()};
    // Shared by all failing outcomes. The flags are set before the check, which would otherwise
    // still see a running load and show nothing.
    auto failed = ns::guard(this, [this] {
        if (relatedDataSource_) {
            relatedDataSource_->updateItems({});
        }
        isErrorRelated_ = true;
        isLoadingRelated_ = false;
        handelErrorTipForTabIndex(kTabRelated);
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kRelated, values,
        ns::guard(this,
                  [this](const ns::Value& body, const OptionalText&) {
                      // An answer that yields no model empties the list, and the check below shows
                      // the failure text although isErrorRelated_ stays false.
                      relatedModel_ = NQJSONModel::modelWithJSON<RecommendModel>(body);
                      if (relatedDataSource_) {
                          relatedDataSource_->updateItems(relatedModel_ ? relatedModel_->r()
                                                                        : NQRelatedMatrixDataSource::Items{});
                      }
                      // Has to come before both the check and the reload: the check skips a
                      // loading tab, and loadRelatedPage returns no page while this is set.
                      isLoadingRelated_ = false;
                      handelErrorTipForTabIndex(kTabRelated);
                      if (relatedModel_) {
                          removeLoading();
                          ui::Application::shared()->setNetworkActivityIndicatorVisible(false);
                          tabScrollView_->reloadPageViewAtTab(kTabRelated);
                          if (relatedMatrixView_) {
                              relatedMatrixView_->reloadData();
                          }
                      }
                  }),
        // An answer already shown stays when the service says it has not changed.
        ns::guard(this,
                  [this, failed]() mutable {
                      if (!relatedModel_) {
                          failed();
                      }
                  }),
        failed, [failed](const std::optional<net::Error>&) mutable { failed(); });
}

// Gives no page while the request runs. The matrix can be built before an answer exists; it then
// starts with no items and later ones arrive through updateItems.
std::shared_ptr<ui::View> NQPlayControlBehindView::loadRelatedPage() {
    if (isLoadingRelated_) {
        showLoading();
        return nullptr;
    }
    removeLoading();
    if (!relatedMatrixView_) {
        relatedMatrixView_ = ns::make<NQMatrixView>(pageFrame(kTabRelated));
        relatedMatrixView_->setBackgroundColor(ui::Color::clearColor());
        relatedMatrixView_->setShowsHorizontalScrollIndicator(false);
        relatedMatrixView_->setShowsVerticalScrollIndicator(false);
        relatedDataSource_ = std::make_shared<NQRelatedMatrixDataSource>(
            relatedModel_ ? relatedModel_->r() : NQRelatedMatrixDataSource::Items{},
            [](NQNewMatrixCell& cell, const std::shared_ptr<RecommendItem>& item, ns::IndexPath indexPath) {
                // The cell's own events do nothing here; a choice is handled in
                // matrixViewDidSelectCellAtIndexPath.
                cell.setCellEventBlock([](ns::IndexPath, int) {});
                if (item) {
                    cell.configureForRecommendForIndexPath(*item, indexPath);
                }
            });
        relatedMatrixView_->setMatrixDataSource(relatedDataSource_);
        relatedMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewDelegate>(this));
    }
    handelErrorTipForTabIndex(kTabRelated);
    relatedMatrixView_->reloadData();
    return relatedMatrixView_;
}

// ---------------------------------------------------------------------------------------------------------------
// Sharing

std::shared_ptr<ui::View> NQPlayControlBehindView::loadSharePage() {
    // The panel itself is the data source of this matrix, while the related one has a separate
    // object. The picture list is filled before reloadData because the counts below are taken from
    // it.
    if (!shareMatrixView_) {
        shareImageArray_ = sharePlatformImages();
        shareMatrixView_ = ns::make<NQMatrixView>(pageFrame(kTabShare));
        shareMatrixView_->setBackgroundColor(ui::Color::clearColor());
        shareMatrixView_->setShowsHorizontalScrollIndicator(false);
        shareMatrixView_->setShowsVerticalScrollIndicator(false);
        shareMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewDataSource>(this));
        shareMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewDelegate>(this));
    }
    shareMatrixView_->reloadData();
    return shareMatrixView_;
}

// Rounds up so that a partly filled last row counts. If a row held four, six pictures would give
// (6 + 3) / 4 = 2 rows; an empty list gives 0.
int NQPlayControlBehindView::numberOfSectionsInMatrixView(NQMatrixView* /*matrixView*/) {
    const int count = static_cast<int>(shareImageArray_.size());
    return (count + kSharePlatformsPerRow - 1) / kSharePlatformsPerRow;
}

// Only the last row can be short. With four to a row, six pictures leave a remainder of 2, so row
// 0 has four cells and row 1 has two; a remainder of 0 means the last row is full. Sections
// outside the range have no cells.
int NQPlayControlBehindView::matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) {
    const int count = static_cast<int>(shareImageArray_.size());
    const int rows = numberOfSectionsInMatrixView(matrixView);
    if (section < 0 || section >= rows) {
        return 0;
    }
    const int remainder = count % kSharePlatformsPerRow;
    return section == rows - 1 && remainder != 0 ? remainder : kSharePlatformsPerRow;
}

std::shared_ptr<ui::TableViewCell> NQPlayControlBehindView::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixView* /*matrixView*/, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    auto cell = sectionTableView->dequeueReusableCellWithIdentifier(kShareCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kShareCellIdentifier);
        // The quarter turn and the selection style are set only on creation, since a reused cell
        // still has them; the picture is set every time.
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Turns row and column back into a list position: with four to a row, section 1, row 1 is 1 *
    // 4 + 1 = 5, the last of the six pictures.
    const auto index = static_cast<std::size_t>(indexPath.section * kSharePlatformsPerRow + indexPath.row);
    if (index < shareImageArray_.size()) {
        cell->setBackgroundView(std::make_shared<ui::ImageView>(ui::Image::imageNamed(shareImageArray_[index])));
    }
    return cell;
}

// Width and height use the same formula, so cells are square and a full row spans the panel. The
// panel is the delegate of both matrices, so this sizes share and related cells alike.
double NQPlayControlBehindView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* /*matrixView*/,
                                                                      ns::IndexPath /*indexPath*/) {
    return bounds().size.width / kSharePlatformsPerRow;
}

double NQPlayControlBehindView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* /*matrixView*/,
                                                                        ns::IndexPath /*indexPath*/) {
    return bounds().size.width / kSharePlatformsPerRow;
}

// Serves both matrices and tells them apart by pointer. The position is worked out with the share
// row length in either case, so the related data source has to lay out rows of the same length for
// the tapped item to be the one opened.
void NQPlayControlBehindView::matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) {
    // A command may end this panel (a new play request rebuilds it).
    const auto keep = weak_from_this().lock();
    const int index = indexPath.section * kSharePlatformsPerRow + indexPath.row;
    if (matrixView == shareMatrixView_.get()) {
        if (index < 0 || index >= static_cast<int>(shareImageArray_.size())) {
            return;
        }
        if (auto controller = playControlDelegate()) {
            controller->NQPlayControlShare(index);
        }
    } else if (matrixView == relatedMatrixView_.get()) {
        // The sign is tested before the cast, so a negative index gives no item instead of a huge
        // position.
        auto item = relatedModel_ && index >= 0 ? relatedModel_->itemAt(static_cast<std::size_t>(index)) : nullptr;
        if (!item) {
            return;
        }
        ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
            item->id().value_or(""), item->type().value_or(""), "", item->title().value_or(""), kRelatedPlayFrom);
    }
}
