#pragma once

// NQPushToTvProcess: the player's push of the playing video to a television logged in with the same account.
// Type 0 (play) has the chosen television play the video from the given position; type 1 (download) has it
// download the video in a chosen stream. A push needs a logged-in senior member; the televisions are found
// through the multi-screen link (loadbalance, init, device list), the play push goes over the link, the
// download push and the stream query over the multi-screen service's HTTP interface. Questions go to the user
// in custom alerts and action sheets; the outcome is a full-screen toast.
//
// A mark per type stays set from the start of a push until its result, so the player starts an unfinished push
// again whenever its view is shown again (after the login page, the membership page or the QR scanner). A push
// whose link fails or never answers ends with result 2, so no mark is left set by a dead service. Every end of a
// push (a cancel included) closes its link, so a television dropping the idle link later is never taken for a
// failed search.
//
// Made with ns::make (it observes its request object and hands itself to alerts). Holds the player weakly.
// Thread: main thread; every callback (link replies, HTTP answers, alert and sheet actions) arrives there.

#include "MultiScreen/MultiScreenData.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"
#include "ui/NQCustomActionSheetDelegate.h"
#include "ui/NQCustomAlertViewDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MovieDetailModel;
class NQCustomActionSheet;
class NQCustomAlertView;
class NQLoadingView;
class NQPlayControlDelegate;

namespace ui {
class View;
}

class NQPushToTvProcess : public ns::Object,
                          public NQCustomActionSheetDelegate,
                          public NQCustomAlertViewDelegate,
                          public std::enable_shared_from_this<NQPushToTvProcess> {
public:
    static constexpr int kPushPlay = 0;
    static constexpr int kPushDownload = 1;

    // Result codes of pushToTVResultForType.
    static constexpr int kResultSuccess = 0;
    static constexpr int kResultEnded = 1; // by the user: no toast
    static constexpr int kResultRefused = 2;
    static constexpr int kResultQueryFailed = 3;
    static constexpr int kResultNoStream = 4;
    static constexpr int kResultFailure = 5;

    static constexpr int kLoginAlertTag = 101;
    static constexpr int kUpgradeAlertTag = 102;
    static constexpr int kNoDeviceAlertTag = 103;
    static constexpr int kNoStreamAlertTag = 104;
    static constexpr int kNoStorageAlertTag = 105;
    static constexpr int kStreamSheetTag = 106;
    static constexpr int kDeviceSheetTag = 107;

    static constexpr int kLoadBalancePort = 8080; // where the configuration names no other
    static constexpr int kDefaultServerPort = 80;

    // Refreshes the user's record before a push; `done` runs once the refresh ended, whatever its outcome.
    using UserInfoRefresher = std::function<void(std::function<void()> done)>;
    // Uninstalled, the stored record is taken as it is (done runs on the next turn of the run loop).
    static void setUserInfoRefresher(UserInfoRefresher refresher);

    NQPushToTvProcess();
    ~NQPushToTvProcess() override;

    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> delegate) {
        playControlDelegate_ = std::move(delegate);
    }
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }

    // type kPushPlay or kPushDownload; the start position in whole seconds.
    void pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(int type, int playBackTime, const std::string& vid,
                                                                 const std::string& videoTitle,
                                                                 const std::shared_ptr<MovieDetailModel>& detail);
    // Starts again with the kept video values.
    void retryPushToTv();
    bool pushToTvPlayProcessIsFinished() const { return !playNotFinished_; }
    bool pushToTvDownloadProcessIsFinished() const { return !downloadNotFinished_; }
    void resetProcessFinishFlags();
    // Ends a push of `type` with a result code (see above).
    void pushToTVResultForType(int code, int type);

    // --- The steps ---
    void updateUserInfo();
    void NQUserCenterEngineDidGetUserInfo();
    void loadBalance();
    void initMultiScreenSocketPort(const std::string& address, const std::string& port);
    void refreshDeviceList(const std::string& deviceId);
    void selectDeviceAtIndex(int index);
    void pushToTVPlay();
    void getPushDownloadCodeRate();
    void pushToTVDownload(const std::string& stream);
    void addLoading();
    void removeLoading();
    std::shared_ptr<ui::View> viewForLoginAlertContent();
    std::shared_ptr<ui::View> viewForNoDeviceAlertContent();
    void btnSwitchUserClicked();

    // The multi-screen HTTP request (as NQMutiScreenView's class operation).
    void getMutiScreenUrlPathParametersHttpMethodCompletionHandlerErrorHandler(
        const std::string& path, const ns::Value& parameters, const std::string& method,
        std::function<void(const ns::Value&)> completion, std::function<void(const ns::Value&)> error);

    // --- Alerts and sheets ---
    void customAlertViewActionAtIndex(NQCustomAlertView* alert, int index) override;
    void customActionSheetActionAtIndex(NQCustomActionSheet* sheet, int index) override;

    // --- State, for the player and tests ---
    int pushType() const { return pushType_; }
    const std::string& videoID() const { return videoID_; }
    const std::string& videoTitle() const { return videoTitle_; }
    int playBackTime() const { return playBackTime_; } // milliseconds
    const std::string& serverIp() const { return serverIp_; }
    int serverPort() const { return serverPort_; }
    const std::string& deviceId() const { return deviceId_; }
    const std::vector<ns::Value>& arrayDeviceInfo() const { return arrayDeviceInfo_; }
    const std::string& toDeviceId() const { return toDeviceId_; }
    const std::string& toDeviceName() const { return toDeviceName_; }
    const std::vector<std::string>& arrayHdCode() const { return arrayHdCode_; }
    const std::shared_ptr<MultiScreenData>& dataMultiScreen() const { return dataMultiScreen_; }
    const std::shared_ptr<NQLoadingView>& loadingView() const { return loadingView_; }
    // The alert or sheet on screen now, if this process shows one.
    std::shared_ptr<NQCustomAlertView> shownAlert() const { return shownAlert_.lock(); }
    std::shared_ptr<NQCustomActionSheet> shownSheet() const { return shownSheet_.lock(); }

protected:
    void didMake() override;

private:
    void sendOnLink(int type, const std::string& host, int port, const std::string& message);
    void onLinkReply();
    void onDeviceList(const std::optional<ns::Value>& reply);
    void onStreamQuery(const ns::Value& answer);
    void showAlert(int tag, const std::string& title, const std::string& message, std::shared_ptr<ui::View> content,
                   std::vector<std::string> actions);
    void showSheet(int tag, const std::string& title, const std::vector<std::string>& actions);
    std::string verb() const; // "推送" or "下载"

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    bool playNotFinished_ = false;
    bool downloadNotFinished_ = false;
    int pushType_ = kPushPlay;
    std::string videoID_;
    std::string videoTitle_;
    int playBackTime_ = 0;
    std::shared_ptr<MovieDetailModel> movieDetail_;
    std::shared_ptr<MultiScreenData> dataMultiScreen_;
    ns::Subscription readyObservation_;
    std::string serverIp_;
    int serverPort_ = kDefaultServerPort;
    std::string deviceId_;
    std::vector<ns::Value> arrayDeviceInfo_;
    std::string toDeviceId_;
    std::string toDeviceName_;
    std::vector<std::string> arrayHdCode_;
    std::shared_ptr<NQLoadingView> loadingView_;
    std::weak_ptr<NQCustomAlertView> shownAlert_;
    std::weak_ptr<NQCustomActionSheet> shownSheet_;
};
