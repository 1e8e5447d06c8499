// What the player does besides playing: the full-screen top bar's feeding, favourites and follows, downloads,
// sharing, pushing to a TV and logging a TV in by its QR code.

#include "DownloadManager/NQFileDownloadManager.h"
#include "MultiScreen/NQPushToTvProcess.h"
#include "Player/code/Detail/MovieDetailViewController.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/MyPage/Services/NQScanLogin.h"
#include "Player/code/MyPage/Services/PushCommand.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Player/code/PlayerControls/NQFSEpisodeView.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayControlTopView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Player/code/PlayerScreen/PlayerScreenMetrics.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/HistoryCommand.h"
#include "Utility/MovieInfo.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "WeiBo/NQCommonMethod.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/NavigationController.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/NQJSONModel.h"
#include "service/URLModule.h"
#include "service/VideoModel.h"
#include "statistics/NQDataCenter.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutocloseToastView.h"

#include <cmath>

namespace {
constexpr int kScanType = 1;
// These alert ids are keys into tables of server texts. The ones passed to alertText select a
// single message, while kScanLoginFailedAlertId is passed to NQAlertView to build a whole alert.
constexpr int kUnfavouredAlertId = 115;
constexpr int kUnfollowedAlertId = 116;
constexpr int kAddedToDownloadsAlertId = 135;
constexpr int kScanLoginFailedAlertId = 16;
constexpr double kReturnAfterLoginDelay = 1.0;

// Posts with a null second argument and, unless the caller passes a value, an empty payload. Toast
// requests carry their text in that payload, and kFavNotifyChanged goes out without one.
void post(const char* name, ns::Value object = {}) {
    ns::NotificationCenter::shared()->post(name, nullptr, std::move(object));
}

// The server's text of an alert id, or the built-in one when the table has none.
std::string alertText(int alertId, const char* builtIn) {
    std::string text = AlertTexts::message(alertId);
    // A blank entry counts as missing too, so a tip built from this text shows the built-in
    // wording instead of nothing.
    return isBlankString(text) ? std::string(builtIn) : text;
}

std::string addedToDownloadsText() {
    return alertText(kAddedToDownloadsAlertId, "成功添加至下载列表");
}

// Hands the alerts' buttons to the controller while it lives.
class ActionAlertDelegate : public ui::AlertViewDelegate {
public:
    explicit ActionAlertDelegate(std::weak_ptr<NQMoviePlayerViewController> controller)
        : controller_(std::move(controller)) {}
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override {
        // The lock holds the controller for the length of the call; once the controller is gone, a
        // tapped button does nothing.
        if (auto controller = controller_.lock()) {
            controller->actionAlertClickedButtonAtIndex(alert, index);
        }
    }

private:
    // Weak because the controller keeps this delegate in actionAlertDelegate_. A strong pointer
    // back would form a cycle, and neither would be freed.
    std::weak_ptr<NQMoviePlayerViewController> controller_;
};

// What the favourite worker found and did.
struct FavOutcome {
    // Whether the record was in the table before the tap, which decides if the worker deletes or
    // inserts.
    bool existed = false;
    // Whether that delete or insert succeeded. Both flags start false and are written by the
    // worker, then read by its completion.
    bool done = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Top bar

std::shared_ptr<ui::View> NQMoviePlayerViewController::topBarForLayout() {
    // The bar is built on the first call, whatever the player style, and kept from then on. Later
    // state updates therefore have a bar to reach even when this call hands none to the layout.
    if (!viewTopPlayControl_) {
        viewTopPlayControl_ =
            NQPlayControlTopView::create(ui::Rect(0, 0, playerscreen::screenH(), NQPlayControlTopView::kBarHeight));
        viewTopPlayControl_->setPlayControlDelegate(ns::weakSelf<NQPlayControlDelegate>(this));
        // Passed as a function rather than a value, so the bar can ask for the initial style when
        // it needs it instead of holding the one current at creation.
        viewTopPlayControl_->setInitialPlayerStyleLookup([] { return NQPopMoviePlayerView::getInitialPlayerStyle(); });
        viewTopPlayControl_->updateTitle(titleInitinal_);
    }
    // Only style 1 gets the bar in its layout. Any other style receives null although the bar
    // exists.
    return playerStyle_ == 1 ? viewTopPlayControl_ : nullptr;
}

// Brings the download, favourite and share buttons in line with the stream that is now ready.
// Without a bar there is nothing to update, and topBarForLayout must have run first for one to
// exist.
void NQMoviePlayerViewController::updateTopBarForReadyStream() {
    if (!viewTopPlayControl_) {
        return;
    }
    const int status = playStatus();
    const auto& video = playProcess_->playingInfo()->video();
    const auto& detail = playProcess_->movieDetail();
    viewTopPlayControl_->updateDownloadButtonStateIsCopyrighPermitted(video, status,
                                                                      detail && detail->isCopyrighPermitted());
    // With no detail loaded the button is given an empty MovieInfo, so this update still runs and
    // only the record's fields are blank.
    viewTopPlayControl_->updateFavoriteButtonStatePlayStatus(wrapMovieDetail().value_or(MovieInfo()), status);
    viewTopPlayControl_->updateShareButtonStatePlayStatus(video, status);
    // Both living states end with the controls hidden. The check comes after the button updates,
    // so hiding has the last word.
    if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusLivingSigned) {
        viewTopPlayControl_->hideControl();
    }
}

void NQMoviePlayerViewController::hideTopBarControls() {
    if (viewTopPlayControl_) {
        viewTopPlayControl_->hideControl();
    }
}

void NQMoviePlayerViewController::showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

// ---------------------------------------------------------------------------------------------------------------
// Favourite or follow

std::optional<MovieInfo> NQMoviePlayerViewController::wrapMovieDetail() const {
    // Builds the record that the favourites table stores from the album detail. No detail means no
    // record, and callers must handle the empty optional: the favourite action stops there, while
    // the top bar falls back to a blank one.
    const auto& detail = playProcess_->movieDetail();
    if (!detail) {
        return std::nullopt;
    }
    MovieInfo info;
    info.setMovie_ID(detail->id());
    info.setTitle(detail->nameCn());
    info.setIntro(detail->desc());
    info.setIcon(detail->icon());
    info.setTime_length(detail->duration());
    info.setSourceType(std::to_string(detail->type()));
    info.setTags(std::string());
    info.setC_ID(detail->cid());
    // This flag later decides between the two lists: NQPlayControlFavoriteZAze treats an album
    // that is still updating as a follow and any other as a favourite.
    info.setBUpdating(detail->isTVUpdating() ? 1 : 0);
    info.setNeedpay(detail->pay() ? 1 : 0);
    info.setViptag(detail->getVipTag());
    // For type 1 the detail's own id serves as the aid, for other types its pid does. With id 500
    // and pid 80, type 1 gives 500 and type 2 gives 80.
    info.setAid(detail->type() == 1 ? detail->id() : detail->pid());
    return info;
}

// Handles a tap on the favourite button by toggling the album's record. A plain favourite goes
// straight to favWithRecord; a follow first checks the network, then shows the loading view and
// disables the button.
void NQMoviePlayerViewController::NQPlayControlFavoriteZAze() {
    const auto info = wrapMovieDetail();
    if (!info) {
        return;
    }
    const bool follow = info->bUpdating() != 0;
    if (follow) {
        // Looked up here only to choose the offline tip and the loading type. The worker searches
        // again and goes by its own result when it decides to insert or delete.
        const bool followed =
            HistoryCommand::searchByMovieIdAndDataType(info->movie_ID().value_or(""), HistoryCommand::kFollow)
                .has_value();
        // A follow registers the device for the album's update pushes, which needs the service.
        if (!NetworkReachability::connectedToNetwork()) {
            showTip(followed ? "取消追剧失败\n请检查您的网络" : "追剧失败\n请检查您的网络");
            return;
        }
        // Created on the first follow and reused afterwards; only the loading type differs between
        // following (1) and unfollowing (2).
        if (!ltloadingView_) {
            ltloadingView_ = std::make_shared<LoadingView>(ui::Rect());
        }
        ltloadingView_->setFTopSpace(0);
        ltloadingView_->setFBottomSpace(0);
        ltloadingView_->setLoadingType(followed ? 2 : 1);
        ltloadingView_->show(false);
        if (viewTopPlayControl_) {
            // Stays disabled until the completion in favWithRecord enables it again, so a second
            // tap cannot start an opposite toggle while the first is still running.
            viewTopPlayControl_->updateFavoriteButtonEnable(false);
        }
    }
    favWithRecord(*info, follow);
}

// Toggles one record of the given type. The worker deletes the record if it finds it and inserts
// it otherwise; the completion turns the outcome into a tip and a button image.
void NQMoviePlayerViewController::favWithRecord(const MovieInfo& info, bool follow) {
    // Everything the worker needs is decided here, on the main thread; it touches only the table (and, for a
    // follow, the push registration, which blocks).
    MovieInfo record = info;
    const std::string type = follow ? HistoryCommand::kFollow : HistoryCommand::kFavourite;
    // The type is part of the stored record, and both the search and the delete match on it. A
    // follow and a favourite of the same movie are therefore separate entries.
    record.setData_type(type);
    const std::string word = follow ? "追剧" : "收藏";
    const std::string normal = follow ? "md_follow_normal.png" : "md_fav_normal.png";
    const std::string selected = follow ? "md_follow_select.png" : "md_fav_hightlight.png";
    const std::string cancelled = alertText(follow ? kUnfollowedAlertId : kUnfavouredAlertId, "取消成功");
    // Shared by the two lambdas because the completion's bool says only whether the step worked,
    // not whether it was a delete or an insert.
    auto outcome = std::make_shared<FavOutcome>();
    PushCommand::performInBackground(
        [record, type, outcome] {
            const std::string movieId = record.movie_ID().value_or("");
            if (HistoryCommand::searchByMovieIdAndDataType(movieId, type)) {
                outcome->existed = true;
                outcome->done = HistoryCommand::deleteByDataTypeAndMovieId(type, movieId);
            } else {
                outcome->done = HistoryCommand::insertWithMovieInfo(record);
            }
            return outcome->done;
        },
        ns::guard(this, [this, outcome, word, normal, selected, cancelled](bool) {
            // The selected image is shown exactly when the record should be in the table
            // afterwards, that is when existed and done differ. For example, existed true with
            // done false is a failed removal: the record is still there, so the button stays
            // selected under the tip "取消失败".
            std::string tip;
            std::string image;
            if (outcome->existed) {
                tip = outcome->done ? cancelled : "取消失败";
                image = outcome->done ? normal : selected;
            } else {
                tip = word + (outcome->done ? "成功" : "失败");
                image = outcome->done ? selected : normal;
                // Only a successful addition is reported to the statistics; removals and failed
                // additions are not.
                if (outcome->done) {
                    NQDataCenter::addActionDataSubModuleActExtInfo(4, 3, 4, {});
                }
            }
            if (viewTopPlayControl_) {
                viewTopPlayControl_->updateFavoriteButtonImage(image);
                viewTopPlayControl_->updateFavoriteButtonEnable(true);
            }
            // Runs for both kinds and for failures too, so the loading view put up for a follow
            // goes away whatever the worker returned.
            removeLoading();
            showTip(tip);
            post(kFavNotifyChanged);
        }));
}

// ---------------------------------------------------------------------------------------------------------------
// Downloads

namespace {

// The rate of a new download: the behind panel's choice in half screen, else the settings' default.
int downloadCodeRate(const NQMoviePlayerViewController& controller) {
    // The panel's choice counts only in style 0 and only if the panel exists; every other case
    // falls through to the settings.
    if (controller.playerStyle() == 0) {
        if (const auto& panel = controller.viewBehindPlayControl()) {
            return panel->getDownloadCodeRate();
        }
    }
    return SettingManager::getDefaultBitrateOfDownload();
}

} // namespace

// Downloads the video now playing. The button changes and the tip appears only if the play process
// accepts the download; on refusal this method stays silent and leaves the button as it was.
void NQMoviePlayerViewController::NQPlayControlDownloadVideo() {
    const auto& video = playProcess_->playingInfo()->video();
    if (!playProcess_->downloadWithVideoAndCodeRateIsHalfPlayer(video, downloadCodeRate(*this), false)) {
        return;
    }
    if (viewTopPlayControl_) {
        viewTopPlayControl_->updateDownloadButtonImageEnable("mp_download_downloading.png", false);
    }
    showTip(addedToDownloadsText());
}

// Handles a tap on an episode in a download pane. An episode already in the list gets a toast or,
// in half screen while unfinished, an offer to delete it; a new one is queued. A null or
// unsupported video does nothing but end the control action.
void NQMoviePlayerViewController::selectEpisodeForDownload(const std::shared_ptr<VideoModel>& video, int senderStyle) {
    if (video && video->isDownloadSupported()) {
        if (video->isAlreadyDownloaded()) {
            // Full screen gives the same toast for finished and unfinished downloads; the delete
            // offer below is reached only in the other style.
            if (playerStyle_ == 1) {
                post(kShowToastNotification, ns::Value("已添加到下载任务"));
            } else if (video->isAlreadyDownloadComplete()) {
                post(kShowToastNotification, ns::Value("已下载完！"));
            } else {
                if (!actionAlertDelegate_) {
                    actionAlertDelegate_ = std::make_shared<ActionAlertDelegate>(ns::weakSelf(this));
                }
                actionAlert_ = std::make_shared<NQAlertView>("", "正在下载，是否删除下载任务", actionAlertDelegate_,
                                                             std::string("取消"), std::vector<std::string>{"删除"});
                actionAlert_->setTag(kDeleteDownloadAlertTag);
                // Remembered because the answer arrives later through the delegate, which passes
                // only the alert and the button index. The delete branch there takes its target
                // from this field.
                selectVideo_ = video;
                std::static_pointer_cast<NQAlertView>(actionAlert_)->show();
            }
        } else if (playProcess_->downloadWithVideoAndCodeRateIsHalfPlayer(video, downloadCodeRate(*this),
                                                                          senderStyle != 1)) {
            // When show3GTip returns true the toast is skipped, so the user gets one message
            // rather than two. The panes are refreshed either way, because the download has been
            // accepted.
            if (!NQPopMoviePlayerView::show3GTip(1)) {
                post(kShowToastNotification, ns::Value(addedToDownloadsText()));
            }
            refreshEpisodePanesForDownload(playProcess_->currPage());
        }
    }
    // Reached on every path, including an unsupported video and an open delete alert, so the
    // control action is closed each time.
    NQPlayControlEnd();
}

// Redraws both places that show download marks. Either may not have been created yet, so each is
// checked separately; the page number matters only to the behind panel.
void NQMoviePlayerViewController::refreshEpisodePanesForDownload(int page) {
    if (viewFSEpiosde_) {
        viewFSEpiosde_->reloadEpisode();
    }
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->refreshLayout(page);
    }
}

// Answers the download status notification while the view is on screen. It refreshes the panel at
// page 1, whereas starting or deleting a download keeps the play process's current page.
void NQMoviePlayerViewController::checkDownloadStatus() {
    refreshEpisodePanesForDownload(1);
}

void NQMoviePlayerViewController::actionAlertClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (&alert == actionAlert_.get()) {
        actionAlert_.reset();
    }
    if (index == alert.cancelButtonIndex()) {
        return;
    }
    // All alerts of these actions share one delegate, so the tag tells which question was
    // answered: delete the remembered episode, or send the remembered scan text again.
    if (alert.tag() == kDeleteDownloadAlertTag) {
        if (!selectVideo_) {
            return;
        }
        NQFileDownloadManager::deleteFileWithMmsid(selectVideo_->id().value_or(""));
        // The file is removed and the video's state switched before the refresh, so that the panes
        // redraw from the new state.
        playProcess_->switchDownloadState(selectVideo_);
        refreshEpisodePanesForDownload(playProcess_->currPage());
    } else if (alert.tag() == kScanLoginFailedAlertTag) {
        sendScanLogin(scannedText_);
    }
}

void NQMoviePlayerViewController::actionsViewWillAppear() {
    // The returned handle keeps the observer in place until actionsViewWillDisappear resets it, so
    // notifications are handled only between the two calls.
    downloadStatusObserver_ = ns::NotificationCenter::shared()->addObserver(
        kCheckDownloadStatusNotification, nullptr,
        ns::guard(this, [this](const ns::Notification&) { checkDownloadStatus(); }));
    if (!pushToTvProcess_) {
        return;
    }
    // Takes up an unfinished push when the view comes back. Playing comes first, and a download is
    // considered only once the play push has finished, so one appearance restarts at most one of
    // them.
    if (!pushToTvProcess_->pushToTvPlayProcessIsFinished()) {
        NQPlayControlPushToTvPlay();
    } else if (!pushToTvProcess_->pushToTvDownloadProcessIsFinished()) {
        NQPlayControlPushToTvDownload();
    }
}

void NQMoviePlayerViewController::actionsViewWillDisappear() {
    downloadStatusObserver_.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Sharing

void NQMoviePlayerViewController::NQPlayControlShare(int platform) {
    // The film is interrupted before sharing starts. NQPlayProcessShareProcessFinished resumes it
    // with the same argument, 2, and the two values must stay equal to form a pair.
    NQPlayControlBegin();
    playInterrupt(2);
    playProcess_->share(platform);
}

void NQMoviePlayerViewController::NQPlayProcessShareToWithVideoModel(int shareType,
                                                                     const std::shared_ptr<VideoModel>& video) {
    // Full screen is left first, so that the detail pop-up opens over the half-screen player.
    if (playerStyle_ == 1) {
        NQPlayControlSwitchPlayerStyle(0);
    }
    // The composer lives in the album's detail pop-up: it opens there over the player with the video's share text,
    // and the pop-up sends the share and hears its result. The film goes on meanwhile.
    if (const auto popUp = openDetailShareView(video); popUp && popUp->window()) {
        popUp->page()->weiBoSharePlatformLoginSuccShareContent(shareType, "");
    }
    // Called whether or not the pop-up opened, so a share that could not start is still reported
    // as ended.
    playProcess_->shareProcessFinished();
}

void NQMoviePlayerViewController::NQPlayProcessShareProcessFinished() {
    playResume(2);
}

// Picks the id under which the pop-up can load a detail. A pid of "80" gives {"80", "1"}; with a
// blank pid, video "45" gives {"45", "3"}. With no video either, the id is empty, and
// openDetailShareView then skips setting it.
std::pair<std::string, std::string> NQMoviePlayerViewController::detailIdAndType() const {
    const std::string pid = playProcess_->pid().value_or("");
    if (!isBlankString(pid)) {
        return {pid, "1"};
    }
    const auto& video = playProcess_->playingInfo()->video();
    return {video ? video->id().value_or("") : "", "3"};
}

void NQMoviePlayerViewController::NQPlayControlShareZAze() {
    const auto popUp = openDetailShareView(playProcess_->playingInfo()->video());
    // A pop-up that could not open never closes either: the button must not stay pressed.
    if (!popUp->window() && viewTopPlayControl_) {
        viewTopPlayControl_->updateShareButtonImage("md_share_normal.png");
    }
}

// Fills the shared pop-up, shows it and moves it to its share view. An album detail already loaded
// is passed on directly; otherwise only an id and type are given. The pop-up is returned even if
// it did not open, so callers check its window.
std::shared_ptr<NQPopMovieDetailView>
NQMoviePlayerViewController::openDetailShareView(const std::shared_ptr<VideoModel>& video) {
    auto popUp = NQPopMovieDetailView::sharedPopMovieDetailView();
    if (const auto& detail = playProcess_->movieDetail()) {
        popUp->setWithMovieDetailData(detail);
    } else if (const auto [id, type] = detailIdAndType(); !isBlankString(id)) {
        popUp->setMovieIDAndTypeAndTitleAndAlbumScore(id, type, "", "");
    }
    // A missing video, name or id becomes an empty string, so the share text and address are built
    // without touching a null.
    const std::string name = video ? video->nameCn().value_or("") : "";
    const std::string vid = video ? video->id().value_or("") : "";
    popUp->setShareJujiDetailInfoAndShareUrl(
        NQCommonMethod::shareTextForVPlayVideoWithVideoIdNeedAppendUrl(name, vid, false),
        NQCommonMethod::playUrlForVPlayVideo(vid));
    popUp->show(true);
    popUp->transitionToViewShare();
    return popUp;
}

// ---------------------------------------------------------------------------------------------------------------
// Push to TV

namespace {

// Starts either kind of push through one process object. The process comes in by reference, so the
// one made on first use lands in the controller's member, where actionsViewWillAppear can later
// ask whether it has finished.
void pushToTv(NQMoviePlayerViewController& controller, std::shared_ptr<NQPushToTvProcess>& process, int type) {
    if (!process) {
        process = ns::make<NQPushToTvProcess>();
        process->setPlayControlDelegate(ns::weakSelf<NQPlayControlDelegate>(&controller));
    }
    const auto& player = controller.moviePlayer();
    const double now = player ? player->currentPlaybackTime() : 0;
    const auto& video = controller.playProcess()->playingInfo()->video();
    process->pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(
        type, std::isfinite(now) ? static_cast<int>(now) : 0,
        controller.playProcess()->playingInfo()->vid().value_or(""), video ? video->nameCn().value_or("") : "",
        controller.playProcess()->movieDetail());
}

} // namespace

void NQMoviePlayerViewController::NQPlayControlPushToTvPlay() {
    NQPlayControlBegin();
    pushToTv(*this, pushToTvProcess_, NQPushToTvProcess::kPushPlay);
}

void NQMoviePlayerViewController::NQPlayControlPushToTvDownload() {
    NQPlayControlBegin();
    pushToTv(*this, pushToTvProcess_, NQPushToTvProcess::kPushDownload);
}

void NQMoviePlayerViewController::NQPlayControlMegaTVInfo() {
    ViewControllerNavManager::navToMegaTV(shared_from_this());
}

// ---------------------------------------------------------------------------------------------------------------
// Scan-to-login of a TV

void NQMoviePlayerViewController::NQPlayControlLoginToTv() {
    ViewControllerNavManager::navToZXingWidgetControllerWithScanType(shared_from_this(), kScanType);
}

// Passes a scanned text through two gates before it is sent: the user must be logged in here, and
// the text must be a TV login code. Each gate answers a refusal with a toast and sends nothing.
void NQMoviePlayerViewController::zxingControllerDidScanResult(media::ZXingWidgetController& /*scanner*/,
                                                               const std::string& text) {
    const ns::Value user = SettingManager::userCenterUserInfo();
    // Both the stored flag and a non-empty user dictionary are required; a flag of 1 with an empty
    // dictionary still counts as logged out.
    const bool loggedIn = SettingManager::getValueFromUserDefaults(SettingManager::kIsLoginKey) != 0 &&
                          user.isDictionary() && user.count() > 0;
    if (!loggedIn) {
        post(kShowToastNotification, ns::Value(AlertTexts::kLoginFirstTip));
        return;
    }
    // Only a login code goes to the service, as the my page's scanner decides.
    const auto kind = NQScanLogin::kindOfText(text);
    if (kind != NQScanLogin::Kind::LoginCode) {
        const std::string refusal = NQScanLogin::refusalText(kind);
        // Some kinds have no refusal text of their own, and those get the general message that
        // this is not a TV login code.
        post(kShowToastNotification, ns::Value(refusal.empty() ? std::string("不是电视登录二维码") : refusal));
        return;
    }
    // Kept for the retry button, whose handler receives only the alert and sends this text again.
    scannedText_ = text;
    sendScanLogin(text);
}

// Shared by the first attempt and each retry, so a retry that fails ends in the same handler and
// can offer another.
void NQMoviePlayerViewController::sendScanLogin(const std::string& text) {
    NQScanLogin::send(text, ns::guard(this, [this](bool succeeded, const std::string& code) {
                          handleScanResultErrorCode(succeeded, code);
                      }));
}

void NQMoviePlayerViewController::handleScanResultErrorCode(bool success, const std::string& errorCode) {
    if (success) {
        post(kShowToastNotification, ns::Value(AlertTexts::kLoginSucceededTip));
        // The delay leaves the success toast up for a moment before the scanner is popped.
        ns::dispatchAfterMain(kReturnAfterLoginDelay, ns::guard(this, [this] { returnLastView(); }));
        return;
    }
    // An expired login clears the stored user and offers no retry, because sending the same code
    // again would need a valid login.
    if (errorCode == NQScanLogin::kExpiredCode) {
        post(kShowToastNotification, ns::Value("登录信息已过期,请重新登录"));
        SettingManager::resetUserInfo();
        return;
    }
    if (!actionAlertDelegate_) {
        actionAlertDelegate_ = std::make_shared<ActionAlertDelegate>(ns::weakSelf(this));
    }
    std::shared_ptr<NQAlertView> alert =
        NQAlertView::alertWithIdentifier(kScanLoginFailedAlertId, actionAlertDelegate_, std::string("取消"), {"重试"});
    // If no alert comes back for the identifier, a built-in one with the same two buttons takes
    // its place, so a retry can be offered either way.
    if (!alert) {
        alert = std::make_shared<NQAlertView>("", "同步登录失败, 是否重试?", actionAlertDelegate_, std::string("取消"),
                                              std::vector<std::string>{"重试"});
    }
    // Set after both ways of building the alert, since the click handler finds the retry branch by
    // this tag alone.
    alert->setTag(kScanLoginFailedAlertTag);
    actionAlert_ = alert;
    alert->show();
}

void NQMoviePlayerViewController::returnLastView() {
    auto navigator = navigationController();
    // Only the scanner pushed over the player goes; the player itself stays.
    if (navigator && navigator->topViewController().get() != this) {
        navigator->popViewControllerAnimated(true);
    }
}
