#pragma once
// NQLiveViewController: the live TV page. From top to bottom: the player area playing the current channel, a strip
// with today's programme bill of that channel and a strip of every live channel. Choosing a channel loads its
// bill; its first bill starts the play: the channel information, the live front ad (ad type 4) when ads are on,
// the dispatch of the channel's signed address into stream locations and the page's own movie player, which falls
// back over the locations and retries the resolution once. A 60-second timer refreshes the bill (so the on-air
// mark moves) outside full screen. Full screen shows the player alone with a control panel (play and pause, mute,
// volume, speed).
//
// Entered as the live tab's page, pushed by the home page's live entry, or told a channel to open at
// (setCurrentCodeEnterType with entry type 2). Reports the play stages and failures to the usage statistics.
//
// Posts "moviePlayerDidPlay" when it starts a player and "moviePlayerDidFinish" when it lets one go.
//
// Owns its views, timers (bill refresh, speed tick: both on the main run loop's clock, guarded by the page's
// weak self), the URL resolver (the page is its weak delegate), the movie player and the held ad view and
// network alert. Observes the application's activation and resignation and the player screen's show/hide from
// creation until it is freed, the two ad notifications while on screen, and the player's, volume and network
// notifications while a player exists.
//
// Thread: main thread only; every callback (requests, resolver, timers, notifications) arrives there.
#include "Player/code/Live/LiveModels.h"
#include "Player/code/PageBase/SubCommonViewController.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/AlertView.h"
#include "service/NQUrlParserDelegate.h"
#include "ui/NQDoubleTapViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"
#include "ui/NQVolumeBarDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace media {
class MoviePlayerController;
struct MovieAccessLog;
} // namespace media
namespace ns {
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui
class NQAlertView;
class NQDoubleTapView;
class NQMatrixViewEx;
class NQUrlParser;
class NQVolumeBar;

class NQLiveViewController : public SubCommonViewController,
                             public ns::Object,
                             public NQMatrixViewExDataSource,
                             public NQMatrixViewExDelegate,
                             public NQVolumeBarDelegate,
                             public NQDoubleTapViewDelegate,
                             public NQUrlParserDelegate,
                             public ui::AlertViewDelegate {
public:
    static constexpr int kLiveFrontAdType = 4;
    static constexpr int kLiveNamingAdType = 5;
    static constexpr double kBillRefreshSeconds = 60;
    static constexpr double kSpeedTickSeconds = 1;
    static constexpr const char* kDefaultChannelCode = "ZJTV1";
    static constexpr const char* kTitle = "直播";
    static constexpr const char* kNowPlayingFormat = "正在播放:";
    static constexpr const char* kNetworkAlertTitle = "网络提示";
    static constexpr const char* kNetworkAlertMessage = "当前为非wifi网络，无法进行播放。";
    // Play stages of the statistics.
    enum Stage { kStageInit = 0, kStageGslb, kStageCload, kStagePlay, kStageTime, kStageBlock, kStageEnd };
    // Failure kinds of the live play-failure record.
    static constexpr int kFailureLocationEnded = 9;
    static constexpr int kFailureNoAddress = 11;
    static constexpr int kFailureRequest = 14;

    NQLiveViewController();
    ~NQLiveViewController() override;
    std::string className() const override { return "NQLiveViewController"; }

    // The channel to open at and how the page was entered (2: at that code); the list loads anew next time.
    void setCurrentCodeEnterType(const std::string& code, int enterType);
    const std::string& firstChannelCode() const { return firstChannelCode_; }
    int enterLiveType() const { return enterLiveType_; }

    // --- Life cycle ---
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    int preferredStatusBarStyle() const override { return isFullScreen_ ? 1 : 0; }
    void addLoading() override;
    void reloadFailRequestData() override;

    // --- Page (channels, bill, modes) ---
    void reloadLivingData();
    void requestChannelList();
    void requestLiveBill();
    void startBillTimerWithTiAction(double seconds);
    void stopBillTimer();
    void resolutionAction(ui::Button* sender);
    void back(ui::Button* sender);
    void showTopBarFullScrren(bool fullScreen);
    void updateNavTitle();

    // --- Player pipeline ---
    void requestChannelInfoWithAd(bool withAd);
    void parseLiveUrl();
    void retryChannelInfo();
    void readyPlayer();
    void releasePlayer();
    // Stops and lets go of the player alone, its observers with it.
    void stopPlayer();
    void clearMediaCache();
    void play(ui::Button* sender);
    void moviePlay();
    void moviePause();
    void changeVolumeButtonClicked(ui::Button* sender);
    void muteStatusSwitch();
    void changeVolumeImage();
    void refreshSpeedLabel();
    void refreshViewBuffer();

    // --- Statistics ---
    const std::string& getPlayUUID();
    void addPlayStatisticsAndErrorAndRetryCount(int stage, int error, int retryCount);
    void playDataStatisticsErr(int reason, int error);
    void addPlayFailedStatistics(int kind);
    void startPlayStageStatistics();
    void stopPlayStageStatistics();
    void pausePlayStageStatistics();
    void resumePlayStageStatistics();
    void onRequestDataFailed();

    // --- Matrix data source and delegate ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidScroll(ui::ScrollView* scrollView) override;
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx* /*matrixView*/) override { return true; }
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* /*matrixView*/) override { return false; }

    // --- Taps, volume bar, resolver, alert ---
    void singleTap(NQDoubleTapView* view) override;
    void doubleTap(NQDoubleTapView* view) override;
    void beginChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) override;
    void changeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) override;
    void endChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) override;
    void NQUrlParserIsSuccessIsExpiredLiveUrls(NQUrlParser* parser, bool success, bool expired,
                                               const std::vector<std::string>& liveUrls) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int index) override;

    // --- State, for the app and tests ---
    const std::shared_ptr<LiveChannelListModel>& liveChannelList() const { return liveChannelList_; }
    const std::shared_ptr<LiveBillModel>& liveBill() const { return liveBill_; }
    const std::shared_ptr<LiveChannelModel>& currChannel() const { return currChannel_; }
    int selectedIndex() const { return selectedIndex_; }
    int playingIndex() const { return playingIndex_; }
    bool billIsReady() const { return billIsReady_; }
    bool isViewActive() const { return isViewActive_; }
    bool isFullScreen() const { return isFullScreen_; }
    bool isMoviePlayerShowing() const { return isMoviePlayerShowing_; }
    const std::shared_ptr<ns::Timer>& billTimer() const { return billTimer_; }
    const std::shared_ptr<ns::Timer>& speedTimer() const { return speedTimer_; }
    const std::shared_ptr<media::MoviePlayerController>& moviePlayer() const { return moviePlayer_; }
    const std::vector<std::string>& playUrls() const { return playUrls_; }
    int retryPlayCount() const { return retryPlayCount_; }
    const std::string& ddUrl() const { return ddUrl_; }
    const std::string& dcPlayUrl() const { return dcPlayUrl_; }
    int dcTimeStageUploadTimes() const { return dcTimeStageUploadTimes_; }
    const std::shared_ptr<ui::View>& adViewLiving() const { return adViewLiving_; }
    const std::shared_ptr<NQAlertView>& alertNetwork() const { return alertNetwork_; }
    const std::shared_ptr<NQMatrixViewEx>& playBillMatrixView() const { return playBillMatrixView_; }
    const std::shared_ptr<NQMatrixViewEx>& liveMatrixView() const { return liveMatrixView_; }
    const std::shared_ptr<ui::View>& playerArea() const { return playerArea_; }
    const std::shared_ptr<ui::Button>& resolutionButton() const { return resolutionButton_; }
    const std::shared_ptr<ui::Button>& bottomControlView() const { return bottomControlView_; }
    const std::shared_ptr<ui::View>& backViewForFullScreenMode() const { return backViewForFullScreenMode_; }
    const std::shared_ptr<NQDoubleTapView>& tapView() const { return tapView_; }
    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::Button>& btnBack() const { return btnBack_; }
    const std::shared_ptr<ui::ImageView>& leftArrow() const { return leftArrow_; }
    const std::shared_ptr<ui::ImageView>& rightArrow() const { return rightArrow_; }
    const std::shared_ptr<ui::Label>& speedLabel() const { return speedLabel_; }
    const std::shared_ptr<ui::Button>& playButton() const { return playButton_; }
    const std::shared_ptr<ui::Button>& changeVolumeButton() const { return changeVolumeButton_; }
    const std::shared_ptr<NQVolumeBar>& volumeBar() const { return volumeBar_; }
    // The speed label's text: the last access event's observed bit rate in kilobytes per second, "0KB/S" without a
    // log or an event, offline, when the event fetched nothing ahead, or at 0.1 KB/s and below.
    static std::string speedTextOfAccessLog(const media::MovieAccessLog* log, bool connected);
    // The volume remembered before muting, shared by every live page of the process.
    static double rememberedVolume();

protected:
    void didMake() override;

private:
    // Page steps.
    void doWithViewWillDisappear();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void viewShowDisApperByPlayingNotification(const ns::Notification& notification);
    void observeAdNotifications();
    void stopObservingAdNotifications();
    void showFailureView();
    void didLoadChannelList(const ns::Value& body);
    void didLoadBill(const ns::Value& body);
    // The first bill of the chosen channel failed: the failure view, whose reload starts again from the list.
    void didFailBill();
    void reloadStripsAfterBill();
    void scrollBillToPlayingIndex();
    void removeFrontAd();
    bool isLoadingShown() const;
    void layoutFullScreenControls();
    void onTouchUp(const std::shared_ptr<ui::Button>& button, void (NQLiveViewController::*action)(ui::Button*));
    // Player steps.
    void adDidLoadNotification(const ns::Notification& notification);
    void adDidFinishNotification(const ns::Notification& notification);
    void didLoadChannelInfo(const ns::Value& body, bool withAd);
    // Answers for the channel played until now are dropped: its information request, its address resolution.
    void dropChannelAnswers();
    void moviePlayerLoadStateChanged();
    void moviePlayBackDidChange();
    void moviePlayBackDidFinish();
    void MPVolumeDidChange();
    void reachabilityChanged();
    void startSpeedTimerWithTi(double seconds);
    void stopSpeedTimer();
    void insertBufferView();
    void removeBufferView();
    void iresearchStart() {}
    void iresearchEnd() {}

    // Page fields.
    std::string firstChannelCode_ = kDefaultChannelCode;
    int enterLiveType_ = 1;
    std::shared_ptr<LiveChannelListModel> liveChannelList_;
    std::shared_ptr<LiveBillModel> liveBill_;
    std::shared_ptr<LiveChannelModel> currChannel_;
    int selectedIndex_ = 0;
    int playingIndex_ = 0;
    bool billIsReady_ = false;
    bool isViewActive_ = false;
    bool isFullScreen_ = false;
    bool isMoviePlayerShowing_ = false;
    bool observingAds_ = false;
    std::vector<bool> topBarItemsShown_; // while in full screen: which top-bar items were shown before
    std::shared_ptr<ns::Timer> billTimer_;

    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Button> btnBack_;
    std::shared_ptr<ui::View> playerArea_;
    std::shared_ptr<ui::Button> resolutionButton_;
    std::shared_ptr<NQMatrixViewEx> playBillMatrixView_;
    std::shared_ptr<NQMatrixViewEx> liveMatrixView_;
    std::shared_ptr<ui::View> leftArrowBox_;
    std::shared_ptr<ui::View> rightArrowBox_;
    std::shared_ptr<ui::ImageView> leftArrow_;
    std::shared_ptr<ui::ImageView> rightArrow_;
    std::shared_ptr<ui::View> separatorLine_;
    std::shared_ptr<ui::View> backViewForFullScreenMode_;
    std::shared_ptr<ui::Button> bottomControlView_;
    std::shared_ptr<NQDoubleTapView> tapView_;

    // Player fields.
    std::shared_ptr<media::MoviePlayerController> moviePlayer_;
    std::shared_ptr<NQUrlParser> urlParser_;
    int channelInfoSerial_ = 0; // the latest channel information request; older answers are dropped
    std::string ddUrl_;
    std::vector<std::string> playUrls_;
    int retryPlayCount_ = 0;
    std::shared_ptr<ui::View> adViewLiving_;
    std::shared_ptr<NQAlertView> alertNetwork_;
    std::shared_ptr<ui::Label> speedLabel_;
    std::shared_ptr<ui::Button> playButton_;
    std::shared_ptr<ui::Button> changeVolumeButton_;
    std::shared_ptr<NQVolumeBar> volumeBar_;
    std::shared_ptr<ns::Timer> speedTimer_;
    bool observingLoadState_ = false;
    double dcPlayStageCountBeginTime_ = 0;
    double dcPlayStageCountedTime_ = 0;
    int dcTimeStageUploadTimes_ = 0;
    std::string dcPlayUUID_;
    std::string dcPlayUrl_;
};
