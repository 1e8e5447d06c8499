/*
 * Carries a push through a chain of asynchronous steps, each started by the answer to the one
 * before. Arguments, login and membership are checked first; a download then asks over HTTP which
 * streams exist, after which both types share the link steps of load balance, init and device
 * list. sendOnLink() records the message type and onLinkReply() uses that type to pick the next
 * step, so one link message is outstanding at a time. The chosen television then gets a play
 * message over the link or a download request over HTTP. Results meet in pushToTVResultForType(),
 * which clears the mark, the loading view and the link together.
 */
#include "MultiScreen/NQPushToTvProcess.h"

#include "MultiScreen/NQMutiScreenView.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Utility/Additions/DictionaryAdditions.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "service/MovieDetailModel.h"
#include "service/ServiceConfiguration.h"
#include "ui/NQCustomActionSheet.h"
#include "ui/NQCustomAlertView.h"
#include "ui/NQLoadingView.h"
#include "ui/NQToastView.h"
#include "ui/NQUIButton.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The function-local static is built on first use and shared by all instances; it stays an empty
// function until setUserInfoRefresher() fills it, which updateUserInfo() tests for.
NQPushToTvProcess::UserInfoRefresher& userInfoRefresher() {
    static NQPushToTvProcess::UserInfoRefresher refresher;
    return refresher;
}

// A query value holding a character that would end or split it travels parameter-escaped; characters a URL
// cannot carry at all are escaped by the client as the path is sent.
std::string queryValue(const std::string& value) {
    // For example "a&b" would otherwise be read as the value "a" followed by a new parameter "b",
    // so it is escaped; "a1b2" is returned as it is.
    return value.find_first_of("&=?#") == std::string::npos ? value : encodedURLParameterString(value);
}

// Compared as text, leading zeros included. The OK value is also what the answer to the download
// push is checked against.
const char* const kStreamQueryOk = "0000";
const char* const kStreamQueryNoStream = "0010";

} // namespace

// Applies to every instance, and passing an empty function goes back to using the stored record.
void NQPushToTvProcess::setUserInfoRefresher(UserInfoRefresher refresher) {
    userInfoRefresher() = std::move(refresher);
}

// Only a starting address: initMultiScreenSocketPort() overwrites it with the server named in the
// load balance reply.
NQPushToTvProcess::NQPushToTvProcess() {
    serverIp_ = ServiceConfiguration::shared()->multiScreenServerAddress();
}

// The observation goes first so that no link reply reaches a half-destroyed object, then the
// pending run loop call queued under this owner is cancelled. The loading view is closed because
// it covers the screen and nobody else here would take it down.
NQPushToTvProcess::~NQPushToTvProcess() {
    readyObservation_.reset();
    ns::RunLoop::main().cancelPerforms(this);
    if (loadingView_) {
        loadingView_->close(false);
    }
}

// dataMultiScreen_ is created here and not in the constructor, and later steps use it without a
// null check, so an object on which this has not run must not start or end a push.
void NQPushToTvProcess::didMake() {
    dataMultiScreen_ = ns::make<MultiScreenData>();
    readyObservation_ = dataMultiScreen_->dataIsReady().observe(ns::guard(this, [this](bool /*old*/, bool now) {
        // Only the change to true stands for an arrived reply; the flag going back to false is
        // ignored.
        if (now) {
            onLinkReply();
        }
    }));
    resetProcessFinishFlags();
}

// Clears the marks only: a running push is not stopped and its link stays open.
void NQPushToTvProcess::resetProcessFinishFlags() {
    playNotFinished_ = false;
    downloadNotFinished_ = false;
}

// Anything other than kPushPlay reads as a download.
std::string NQPushToTvProcess::verb() const {
    return pushType_ == kPushPlay ? "推送" : "下载";
}

// ---------------------------------------------------------------------------------------------------------------
// Start and end

void NQPushToTvProcess::pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(
    int type, int playBackTime, const std::string& vid, const std::string& videoTitle,
    const std::shared_ptr<MovieDetailModel>& detail) {
    // Stored before the checks because verb() and the alert actions rely on it, even when the push
    // stops at the login alert.
    pushType_ = type;
    if (playBackTime < 0 || isBlankString(vid) || !detail) {
        pushToTVResultForType(kResultFailure, type);
        return;
    }
    // The mark is set before the login check, so a push halted by the login alert already counts
    // as unfinished and can be started again after the login.
    if (type == kPushDownload) {
        downloadNotFinished_ = true;
    } else if (type == kPushPlay) {
        playNotFinished_ = true;
    }
    if (!SettingManager::isUserLogin()) {
        showAlert(kLoginAlertTag, verb() + "视频到悦映巨屏电视", "", viewForLoginAlertContent(),
                  {"取消", "了解更多", "登录"});
        return;
    }
    // On a retry, vid and videoTitle refer to these very members; assigning a std::string to
    // itself leaves it unchanged.
    videoID_ = vid;
    videoTitle_ = videoTitle;
    // Kept in milliseconds from here on: a start at 90 seconds is stored as 90000, and restarts
    // divide by 1000 before passing it in again.
    playBackTime_ = playBackTime * 1000;
    movieDetail_ = detail;
    updateUserInfo();
}

// The division loses nothing, since the stored value is a whole multiple of 1000: 90000 goes back
// in as 90. With no video kept yet, the blank id makes the push end at once with kResultFailure.
void NQPushToTvProcess::retryPushToTv() {
    pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(pushType_, playBackTime_ / 1000, videoID_, videoTitle_,
                                                            movieDetail_);
}

// Works on the type passed in, not on pushType_. The cleanup runs for each code, kResultEnded
// included, and only the toast depends on it. Codes 2 to 5 give the same failure text, so
// kResultNoStream for a download shows "速递失败，请重试".
void NQPushToTvProcess::pushToTVResultForType(int code, int type) {
    removeLoading();
    // The push is over, however it ended: its link is of no more use, and the peer would drop it when idle.
    dataMultiScreen_->socketManager()->socketClose();
    if (type == kPushDownload) {
        downloadNotFinished_ = false;
    } else if (type == kPushPlay) {
        playNotFinished_ = false;
    }
    if (code == kResultEnded) {
        return;
    }
    const bool play = type == kPushPlay;
    const char* text =
        code == kResultSuccess ? (play ? "推送成功" : "速递成功") : (play ? "推送失败，请重试" : "速递失败，请重试");
    NQToastView::sharedView()->showInFullScreenWithText(true, text);
}

// ---------------------------------------------------------------------------------------------------------------
// User information

void NQPushToTvProcess::updateUserInfo() {
    // The refresh may outlast this object, so the callback is guarded by it.
    auto done = ns::guard(this, [this] { NQUserCenterEngineDidGetUserInfo(); });
    if (const auto& refresher = userInfoRefresher()) {
        refresher(done);
    } else {
        // Queued with this as owner, which is what lets the destructor cancel it. The delay of 0
        // still lets the caller return before the membership check can put up an alert.
        ns::RunLoop::main().performAfter(0, {this, "push to TV", "user information"}, done);
    }
}

// Membership is read only now, after the refresh has ended. A user without it gets the upgrade
// alert and the mark stays set, so choosing "升级" leaves the push open to a new start.
void NQPushToTvProcess::NQUserCenterEngineDidGetUserInfo() {
    if (!SettingManager::isSeniorVipUser()) {
        showAlert(kUpgradeAlertTag, "", "您还不是高级会员\n升级成高级会员可体验\n多屏互动", nullptr, {"取消", "升级"});
        return;
    }
    // The download takes a detour to learn its streams first; onStreamQuery() then calls
    // loadBalance() itself and joins the path of the play push.
    if (pushType_ == kPushDownload) {
        getPushDownloadCodeRate();
    } else if (pushType_ == kPushPlay) {
        loadBalance();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The link

void NQPushToTvProcess::loadBalance() {
    // This first message goes to the configured link host, not to serverIp_; the reply names the
    // server that the following messages use.
    const auto config = ServiceConfiguration::shared();
    sendOnLink(MultiScreenData::kLoadBalance, config->multiScreenLinkHost(), config->multiScreenLinkPort(),
               MultiScreenData::loadBalanceMessage());
}

void NQPushToTvProcess::initMultiScreenSocketPort(const std::string& address, const std::string& port) {
    const std::string message = MultiScreenData::initMessage();
    serverIp_ = address;
    // strtol yields 0 for text without a leading number, and the clamp keeps the result a valid
    // port number: "8080" gives 8080, "70000" gives 65535 and "-5" gives 0.
    serverPort_ = static_cast<int>(std::clamp(std::strtol(port.c_str(), nullptr, 10), 0L, 65535L));
    sendOnLink(MultiScreenData::kInit, serverIp_, serverPort_, message);
}

void NQPushToTvProcess::refreshDeviceList(const std::string& deviceId) {
    // The loading view must go up before the send. A refused send ends the push inside
    // sendOnLink(), which removes the view; in the other order it would appear afterwards and
    // stay.
    addLoading();
    sendOnLink(MultiScreenData::kQueryDeviceList, serverIp_, serverPort_,
               MultiScreenData::queryDeviceListMessage(deviceId));
}

void NQPushToTvProcess::pushToTVPlay() {
    // The id comes from the entry picked in selectDeviceAtIndex(). An entry with a blank id fails
    // here instead of sending a push addressed to no television.
    if (isBlankString(toDeviceId_)) {
        pushToTVResultForType(kResultFailure, kPushPlay);
        return;
    }
    // The album id is optional: without a detail model an empty one is sent.
    const std::string albumId = movieDetail_ ? movieDetail_->getAlbumId() : std::string();
    sendOnLink(MultiScreenData::kPush, serverIp_, serverPort_,
               MultiScreenData::pushMessage(videoID_, videoTitle_, std::to_string(playBackTime_), deviceId_,
                                            toDeviceId_, albumId));
}

void NQPushToTvProcess::sendOnLink(int type, const std::string& host, int port, const std::string& message) {
    // A message that cannot go out (offline, or the link gone before a message on it) would leave the push, and
    // the loading view over the screen, waiting for a reply that never comes.
    const bool onOpenLink = type != MultiScreenData::kLoadBalance && type != MultiScreenData::kInit;
    if (!NetworkReachability::connectedToNetwork() ||
        (onOpenLink && !dataMultiScreen_->socketManager()->isSocketConnect())) {
        pushToTVResultForType(kResultRefused, pushType_);
        return;
    }
    // The type must be set before the request starts, because onLinkReply() reads it back to know
    // which message was answered.
    dataMultiScreen_->setProtocalType(type);
    // A negative port converted to unsigned would become a huge number, so it is raised to 0
    // first.
    dataMultiScreen_->refreshDataWithHostPortParams(host, static_cast<unsigned>(std::max(port, 0)), message);
}

void NQPushToTvProcess::onLinkReply() {
    // Handling a reply can end the push or put up alerts, and the owner may let go of this object
    // meanwhile; the strong reference keeps it alive until the switch is left.
    const auto keep = weak_from_this().lock();
    const auto& reply = dataMultiScreen_->dataDictionary();
    switch (dataMultiScreen_->protocalType()) {
    case MultiScreenData::kLoadBalance:
        if (const auto server = MultiScreenData::deviceServerOfReply(reply)) {
            initMultiScreenSocketPort(server->first, std::to_string(server->second));
        } else {
            pushToTVResultForType(kResultRefused, pushType_);
        }
        break;
    case MultiScreenData::kInit:
        // The order of the tests matters: reply is optional and is dereferenced only after
        // isSuccess() has accepted it. A success without a device id counts as a failure, since
        // the device list is asked for by that id.
        if (MultiScreenData::isSuccess(reply) && !isBlankString(safeValueForKey(*reply, "deviceId"))) {
            deviceId_ = safeValueForKey(*reply, "deviceId");
            refreshDeviceList(deviceId_);
        } else {
            // One notice: the toast says why, and the push ends without a second one.
            NQToastView::sharedView()->showInFullScreenWithText(true, "连接服务器失败");
            pushToTVResultForType(kResultEnded, pushType_);
        }
        break;
    case MultiScreenData::kQueryDeviceList:
        onDeviceList(reply);
        break;
    case MultiScreenData::kPush:
        // The type is fixed because only pushToTVPlay() sends this message; downloads are pushed
        // over HTTP.
        pushToTVResultForType(MultiScreenData::isSuccess(reply) ? kResultSuccess : kResultRefused, kPushPlay);
        break;
    default:
        break;
    }
}

// Clearing the old list first means that a missing reply and one without a matching entry end the
// same way, in the no-device alert. A single match is taken without asking, and two or more bring
// up the sheet.
void NQPushToTvProcess::onDeviceList(const std::optional<ns::Value>& reply) {
    removeLoading();
    arrayDeviceInfo_.clear();
    if (reply) {
        for (const auto& device : reply->array("data")) {
            // Other entries are dropped here, so indexes used later refer to the filtered list and
            // not to the reply.
            if (safeValueForKey(device, "type") == "1") {
                arrayDeviceInfo_.push_back(device);
            }
        }
    }
    if (arrayDeviceInfo_.empty()) {
        showAlert(kNoDeviceAlertTag, "没有匹配到悦映巨屏电视，请确认：", "", viewForNoDeviceAlertContent(),
                  {"取消", "重匹配电视", "登录电视"});
    } else if (arrayDeviceInfo_.size() == 1) {
        selectDeviceAtIndex(0);
    } else {
        // The names keep the order of arrayDeviceInfo_, so a sheet index is also a device index.
        // "取消" comes last: with three televisions it has index 3, just past the list, which the
        // sheet handler takes as a cancel.
        std::vector<std::string> names;
        for (const auto& device : arrayDeviceInfo_) {
            names.push_back(safeValueForKey(device, "name"));
        }
        names.emplace_back("取消");
        showSheet(kDeviceSheetTag, verb() + "到哪个设备", names);
    }
}

void NQPushToTvProcess::selectDeviceAtIndex(int index) {
    removeLoading();
    // The negative test comes before the cast, which would turn -1 into a very large unsigned
    // value.
    if (index < 0 || static_cast<std::size_t>(index) >= arrayDeviceInfo_.size()) {
        pushToTVResultForType(kResultFailure, pushType_);
        return;
    }
    const ns::Value& device = arrayDeviceInfo_[static_cast<std::size_t>(index)];
    toDeviceName_ = safeValueForKey(device, "name");
    toDeviceId_ = safeValueForKey(device, "id");
    if (pushType_ == kPushPlay) {
        pushToTVPlay();
    } else if (pushType_ == kPushDownload) {
        // Checked for downloads only. The alert's second action restarts the whole push, so the
        // device list is fetched anew and storage attached in the meantime can be seen.
        if (safeValueForKey(device, "hardDrives") != "1") {
            showAlert(kNoStorageAlertTag, "", "巨屏电视没有外接存储设备\n用于存储下载的视频", nullptr,
                      {"取消", "重新查找"});
        } else if (arrayHdCode_.size() < 2) {
            // With one stream or none there is nothing to ask. The empty string makes
            // pushToTVDownload() fall back to its default stream.
            pushToTVDownload(arrayHdCode_.empty() ? std::string() : arrayHdCode_.front());
        } else {
            std::vector<std::string> actions;
            for (std::size_t i = 0; i < 2; ++i) {
                // The title is the only thing that carries the choice back:
                // customActionSheetActionAtIndex() maps "超清" to "720p" again, so the two places
                // must change together.
                actions.push_back(arrayHdCode_[i] == "720p" ? "超清" : arrayHdCode_[i]);
            }
            actions.emplace_back("取消");
            showSheet(kStreamSheetTag, "选择视频清晰度", actions);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// HTTP: the stream query and the download push

void NQPushToTvProcess::getMutiScreenUrlPathParametersHttpMethodCompletionHandlerErrorHandler(
    const std::string& path, const ns::Value& parameters, const std::string& method,
    std::function<void(const ns::Value&)> completion, std::function<void(const ns::Value&)> error) {
    NQMutiScreenView::getMutiScreenUrlPathParametersHttpMethodCompletionHandlerErrorHandler(
        path, parameters, method, std::move(completion), std::move(error));
}

// Both values are put through queryValue() because they are pasted into the query by hand. A
// failed request ends the push with kResultQueryFailed, so the download mark does not stay set.
void NQPushToTvProcess::getPushDownloadCodeRate() {
    const std::string path =
        "?act=download_query_video_list&userId=" + queryValue(SettingManager::alreadyLoginUserName()) +
        "&videoId=" + queryValue(videoID_) + "&platform=1";
    getMutiScreenUrlPathParametersHttpMethodCompletionHandlerErrorHandler(
        path, ns::Value(), "GET", ns::guard(this, [this](const ns::Value& answer) { onStreamQuery(answer); }),
        ns::guard(this, [this](const ns::Value&) { pushToTVResultForType(kResultQueryFailed, kPushDownload); }));
}

// Separates three bad outcomes by code: no stream for this video, any other status that is not OK,
// and an OK answer whose inner data is empty. A good answer fills arrayHdCode_, which
// selectDeviceAtIndex() reads once a television is chosen.
void NQPushToTvProcess::onStreamQuery(const ns::Value& answer) {
    removeLoading();
    const std::string status = safeValueForKey(answer, "status");
    if (status == kStreamQueryNoStream) {
        pushToTVResultForType(kResultNoStream, kPushDownload);
        return;
    }
    if (status != kStreamQueryOk) {
        pushToTVResultForType(kResultQueryFailed, kPushDownload);
        return;
    }
    // The stream list sits two levels deep, in a "data" inside the outer "data".
    const ns::Value data = answer.value("data").value("data");
    if (isEmpty(data)) {
        pushToTVResultForType(kResultFailure, kPushDownload);
        return;
    }
    arrayHdCode_.clear();
    bool has1080p = false;
    const std::string streams = safeValueForKey(data, "play_streams");
    std::size_t start = 0;
    // Splits at commas, with the end of the text acting as the last comma. For "350,720p" (8
    // characters) the first pass takes "350" and moves start to 4; the second finds no comma,
    // takes "720p" and sets start to 9, which ends the loop. An empty text makes one pass with an
    // empty name that matches nothing.
    while (start <= streams.size()) {
        const std::size_t comma = std::min(streams.find(',', start), streams.size());
        const std::string name = streams.substr(start, comma - start);
        if (name == "720p") {
            arrayHdCode_.push_back(name);
        }
        // Matches "1080p" anywhere in a name, whereas "720p" must be the whole name. The flag adds
        // it once and after the loop, so "1080p" always stands last in the list.
        has1080p = has1080p || name.find("1080p") != std::string::npos;
        start = comma + 1;
    }
    if (has1080p) {
        arrayHdCode_.emplace_back("1080p");
    }
    // Names other than the two are not offered for download; a video that has only those gets the
    // offer to play it on the television instead.
    if (arrayHdCode_.empty()) {
        showAlert(kNoStreamAlertTag, "", "暂无高清片源可下载\n要直接在电视上观看吗？", nullptr, {"取消", "立即推送"});
        return;
    }
    loadBalance();
}

void NQPushToTvProcess::pushToTVDownload(const std::string& stream) {
    if (!NetworkReachability::connectedToNetwork()) {
        pushToTVResultForType(kResultRefused, kPushDownload);
        return;
    }
    // A blank stream, as passed when arrayHdCode_ is empty, is requested as "350".
    const std::string name = isBlankString(stream) ? std::string("350") : stream;
    // The video is described by a one-element JSON array that travels as text inside the "dt"
    // parameter. If it cannot be written, "[]" is sent in its place.
    const auto dt = ns::JSONSerialization::write(ns::Value::arrayOf(
        {ns::Value::dictionaryOf({{"videoInfoId", videoID_}, {"stream", name}, {"title", videoTitle_}})}));
    const auto parameters = ns::Value::dictionaryOf(
        {{"toDeviceId", toDeviceId_}, {"userid", SettingManager::alreadyLoginUserName()}, {"dt", dt.value_or("[]")}});
    NQMutiScreenView::getMutiScreenUrlPathParametersHttpMethodCompletionHandlerErrorHandler(
        "?act=download_push&deviceType=2&seq=23", parameters, "POST",
        ns::guard(this,
                  [this](const ns::Value& answer) {
                      pushToTVResultForType(safeValueForKey(answer, "status") == kStreamQueryOk ? kResultSuccess
                                                                                                : kResultFailure,
                                            kPushDownload);
                  }),
        ns::guard(this, [this](const ns::Value&) { pushToTVResultForType(kResultFailure, kPushDownload); }));
}

// ---------------------------------------------------------------------------------------------------------------
// Alerts, sheets and the loading view

void NQPushToTvProcess::showAlert(int tag, const std::string& title, const std::string& message,
                                  std::shared_ptr<ui::View> content, std::vector<std::string> actions) {
    // The alert gets only a weak reference to this object, and shownAlert_ is weak too, so neither
    // keeps the other alive. shownAlert() returns null once the alert is gone.
    auto alert = ns::make<NQCustomAlertView>(ns::weakSelf<NQCustomAlertViewDelegate>(this), title, message,
                                             std::move(content), std::move(actions));
    alert->setTag(tag);
    shownAlert_ = alert;
    alert->show(true);
}

void NQPushToTvProcess::showSheet(int tag, const std::string& title, const std::vector<std::string>& actions) {
    auto sheet = ns::make<NQCustomActionSheet>(ns::weakSelf<NQCustomActionSheetDelegate>(this), title, actions);
    sheet->setTag(tag);
    shownSheet_ = sheet;
    sheet->show(true);
}

// The tag tells which question was answered; 101 to 105 are this process's alerts, and other tags
// are ignored. Index 0 is "取消" in each action list passed to showAlert(). The login and upgrade
// choices hand over to the player without reporting a result, so the mark stays set for a later
// restart.
void NQPushToTvProcess::customAlertViewActionAtIndex(NQCustomAlertView* alert, int index) {
    if (!alert) {
        return;
    }
    const int tag = alert->tag();
    if (tag < kLoginAlertTag || tag > kNoStorageAlertTag) {
        return;
    }
    // An action may open another page or start a new push, after which the alert or this object
    // could lose its last owner; both are held until the end of the method.
    const auto keepAlert = std::static_pointer_cast<NQCustomAlertView>(alert->shared_from_this());
    const auto keep = weak_from_this().lock();
    const auto player = playControlDelegate();
    if (index == 0) {
        pushToTVResultForType(kResultEnded, pushType_);
    } else if (tag == kLoginAlertTag) {
        if (player && index == 1) {
            player->NQPlayControlMegaTVInfo();
        } else if (player && index == 2) {
            player->NQPlayControlLogin();
        }
    } else if (tag == kUpgradeAlertTag) {
        if (player) {
            player->NQPlayControlPay(1);
        }
    } else if (tag == kNoDeviceAlertTag) {
        if (index == 1) {
            retryPushToTv();
        } else if (player && index == 2) {
            player->NQPlayControlLoginToTv();
        }
    } else if (tag == kNoStreamAlertTag) {
        pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(kPushPlay, playBackTime_ / 1000, videoID_, videoTitle_,
                                                                movieDetail_);
    } else if (tag == kNoStorageAlertTag) {
        retryPushToTv();
    }
    // Closes the alert that was tapped, not shownAlert_: a retry above may already have put up a
    // new alert, which must stay on screen.
    keepAlert->close(true);
}

void NQPushToTvProcess::customActionSheetActionAtIndex(NQCustomActionSheet* sheet, int index) {
    if (!sheet) {
        return;
    }
    const auto keepSheet = std::static_pointer_cast<NQCustomActionSheet>(sheet->shared_from_this());
    const auto keep = weak_from_this().lock();
    // Closed before the choice is acted on, because picking a television may bring up the stream
    // sheet next. The sheet pointer stays valid for the tag tests through keepSheet.
    keepSheet->close(true);
    if (sheet->tag() == kDeviceSheetTag) {
        if (index >= 0 && static_cast<std::size_t>(index) < arrayDeviceInfo_.size()) {
            selectDeviceAtIndex(index);
        } else {
            pushToTVResultForType(kResultEnded, pushType_);
        }
    } else if (sheet->tag() == kStreamSheetTag) {
        // Chosen by title, not by index, as the sheet shows labels in place of stream names.
        // Titles other than the two, "取消" among them, end the push quietly.
        const std::string title = keepSheet->titleAtIndex(index);
        if (title == "1080p") {
            pushToTVDownload("1080p");
        } else if (title == "超清") {
            pushToTVDownload("720p");
        } else {
            pushToTVResultForType(kResultEnded, pushType_);
        }
    }
}

void NQPushToTvProcess::addLoading() {
    if (!loadingView_) {
        const ui::Rect screen = ui::Screen::mainScreen()->bounds();
        // Height and width are swapped on purpose of the layout: bounds of 320 by 480 give a view
        // 480 wide and 320 high. The view is built once and reused by later searches.
        loadingView_ = std::make_shared<NQLoadingView>(ui::Rect(0, 0, screen.size.height, screen.size.width));
        loadingView_->setDrawContentInfo("正在匹配巨屏电视");
    }
    loadingView_->show(false);
}

// Harmless to repeat, and one push does call it several times; the view is only closed, not
// released, so addLoading() can show it again.
void NQPushToTvProcess::removeLoading() {
    if (loadingView_) {
        loadingView_->close(false);
    }
}

std::shared_ptr<ui::View> NQPushToTvProcess::viewForLoginAlertContent() {
    auto content = std::make_shared<ui::View>(ui::Rect(0, 0, 270, 100));
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 270, 40));
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(13));
    label->setNumberOfLines(2);
    label->setText("高级会员在手机客户端和悦映巨屏电视上\n登录相同的帐号，可体验多屏互动");
    content->addSubview(label);
    // Centred in the 270 wide content: (270 - 188) / 2 puts the left edge at 41. It starts 5 below
    // the label and ends at 91, inside the height of 100.
    auto image = std::make_shared<ui::ImageView>(ui::Rect((270 - 188) / 2.0, 45, 188, 46));
    image->setImage(ui::Image::imageNamed("multi_screen_tv_phone.png"));
    content->addSubview(image);
    return content;
}

std::shared_ptr<ui::View> NQPushToTvProcess::viewForNoDeviceAlertContent() {
    auto content = std::make_shared<ui::View>(ui::Rect(0, 0, 270, 100));
    // Captures content by reference, which is fine only because the lambda is not used after this
    // function returns.
    auto addLabel = [&content](const ui::Rect& frame, double size, const std::string& text) {
        auto label = std::make_shared<ui::Label>(frame);
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextColor(ui::Color::whiteColor());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setFont(ui::Font::systemFont(size));
        label->setText(text);
        content->addSubview(label);
    };
    addLabel(ui::Rect(0, 0, 270, 25), 12, "  1.已拥有悦映巨屏电视，并打开悦映网TV版");
    addLabel(ui::Rect(0, 25, 270, 25), 12, "  2.悦映网TV版和手机客户端已用同一个帐号登录");
    addLabel(ui::Rect(0, 50, 180, 50), 14, "  当前帐号：" + SettingManager::alreadyLoginNickName());
    // Sits in the space the 180 wide account label leaves free, centred on its 50 high row: 50 +
    // (50 - 25) / 2 gives a top of 62.5.
    auto button = std::make_shared<NQUIButton>(ui::Rect(180, 50 + (50 - 25) / 2.0, 75, 25));
    button->setTitleForState("切换帐号", ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::fontWithName("Heiti SC", 14));
    button->setBorderColorWithRedWithColorGreenWithColorBlue(255, 255, 255);
    button->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { btnSwitchUserClicked(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(button);
    return content;
}

// Reports no result, so the push stays marked as unfinished and the player can start it again
// under the other account.
void NQPushToTvProcess::btnSwitchUserClicked() {
    if (auto player = playControlDelegate()) {
        player->NQPlayControlJumpToUserInfo();
    }
    // Every custom alert closes; this process's is the one on screen.
    NQCustomAlertView::closeAll();
    // The weak reference may already be empty after closeAll(), hence the test.
    if (auto alert = shownAlert()) {
        alert->close(true);
    }
}
