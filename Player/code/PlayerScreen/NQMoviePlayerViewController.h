#pragma once

// NQMoviePlayerViewController: the one controller of the player screen. The player container makes it, forwards
// every play request to it and lets it go when the player is closed. It owns one play process (for its whole
// life), which turns a request into a final play address, and at most one player facade at a time, which plays
// that address. It owns the gesture and layout layer and answers its slots, and it is the delegate of the
// process, the facade and the layer, and the receiver of every command of the controls (NQPlayControlDelegate).
//
// Styles: playerStyle 1 full screen, 0 half screen (changed only by NQPlayControlSwitchPlayerStyle), and the
// floating window (updateFloating). Timers: progress and speed, 1.0 s repeating while a facade plays; the
// first-play gesture guide, 3.0 s once. All three hold the controller weakly.
//
// Ownership: owns the process, the facade, the layer, the player container view, the loading views and the
// guide. The container holds it; it holds nothing back. Made with create() (a shared_ptr: its delegates are
// weak references to it).
// Thread: main thread only; the process and facade call back there. A facade is released on the main thread,
// the releasing code waiting until it is done (inline when already there), so a new facade never overlaps the
// old one.

#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/Membership/NQPopVipPreView.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigatorDelegate.h"
#include "Player/code/PageBase/NQLoginViewControllerDelegate.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayProcess/NQPlayProcessDelegate.h"
#include "Player/code/PlayerScreen/NQPlayControlViewDelegate.h"
#include "Utility/NotificationNames.h"
#include "advertising/VHMClientInfo.h"
#include "mediaplayer/NQMoviePlayerManagerDelegate.h"
#include "platform/foundation/Subscription.h"
#include "platform/foundation/URL.h"
#include "platform/media/ZXingWidgetController.h"
#include "platform/network/HeadProbe.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns {
class Timer;
}
class LoadingView;
class NQCustomPopViewWithNavigator;
class NQPlayControlBottomViewZAze;
class NQPlayControlBehindView;
class NQFSEpisodeDataSource;
class NQFSEpisodeView;
class NQPlayControlCenterView;
class NQPlayControlHSBottomView;
class NQMoviePlayerManager;
class NQAdView;
class NQPlayControlFSAdBottomView;
class NQPlayControlFSAdTopView;
class NQPlayControlView;
class NQPlayLoadingView;
class NQPlayProcess;
class NQPlayerToolBarDelegate;
class NQPlayControlTopView;
class NQPushToTvProcess;
class MovieInfo;
class NQPopMovieDetailView;

inline constexpr const char* kNQRefreshAfterPlayerBackNotification = "NQRefreshAfterPlayerBackNotification";
inline constexpr const char* kShowToastNotification = "showToast";
inline constexpr const char* kHideToastNotification = "hideToast";

class NQMoviePlayerViewController : public ui::ViewController,
                                    public NQPlayControlDelegate,
                                    public NQPlayProcessDelegate,
                                    public NQMoviePlayerManagerDelegate,
                                    public NQPlayControlViewDelegate,
                                    public ui::AlertViewDelegate,
                                    public NQLoginViewControllerDelegate,
                                    public NQCustomPopViewWithNavigatorDelegate,
                                    public NQPopVipPreViewDelegate,
                                    public NQFinishVipPreviewDelegate,
                                    public media::ZXingDelegate,
                                    public VHMPlayerStatusDelegate {
public:
    // Bits of playerFlag.
    enum PlayerFlagBit : std::uint8_t {
        kIsPauseByUser = 0x01,
        kIsPauseByNetworkErr = 0x02,
        kIsHeadSkipped = 0x04,
        kIsTailSkipDisabled = 0x08,
        kIsPlayLocalFile = 0x10,
        kIsScreenLocked = 0x20,
        kIsPauseVia3G = 0x40,
        kIsPauseByPopView = 0x80,
    };
    struct PlayerFlag {
        std::uint8_t bits = 0;
        int playTrialState = 0;
        int voucherCount = 0;
    };
    struct AdFrontPlayFlag {
        bool pin = false;    // front ads merged into the stream
        bool normal = false; // a separate front-ad view is on screen
        int pinAdStaus = 2;  // 2 no merged ad, 3 merged ads playing, 1 merged ads finished
    };
    struct PlayStatisticsInfo {
        double readyTime = 0;
        double resourceLoadFinishTime = 0;
        int bufCount = 0;
        char isFrontAdExisted = 0;
        int playFrom = 0;
    };

    // Layout slots of the gesture layer.
    static constexpr int kSlotPlayer = 0;
    static constexpr int kSlotBottom = 2;
    static constexpr int kSlotCenter = 5;
    static constexpr int kSlotBehind = 6;
    static constexpr int kSlotEpisode = 4;
    static constexpr int kGuideViewTag = 3020;
    static constexpr double kTimerInterval = 1.0;
    static constexpr double kGuideDuration = 3.0;
    // An end of play this close to the end (or to the outro mark) counts as reached.
    static constexpr int kEndReachedDistance = 60;
    // A preview request at or beyond the preview's length starts this long before its end.
    static constexpr int kPreviewRestartLead = 5;
    // Failures, buffering and previews.
    static constexpr int kPlayErrorAlertTag = 1108;
    static constexpr int kPreviewEndingLead = 15;
    static constexpr std::uint32_t kInterruptNetwork = 16;
    static constexpr std::uint32_t kInterruptPopUp = 256;
    static constexpr const char* kDefaultPlayErrorText = "网络异常，请稍后重试";
    static constexpr const char* kVia3GTip = "2G/3G网络产生流量费用，点击播放按钮继续观看";
    static constexpr const char* kVoucherUsedTip = "使用成功，48小时内可重复观看当前影片";
    // A stream's start, from its first address handed to the player until one opens, gives up after this many
    // seconds over every location and definition it tries in turn. Each address handed over may take its share of
    // what is left (the time left over the locations left of its definition), at least kShortestOpening and at most
    // the player's 15 s, so locations that hang cannot spend the turn of one after them. The other definitions are
    // the same locations again, and a slow location that works still gets the time to open.
    static constexpr double kStartLimit = 45;
    static constexpr double kShortestOpening = 5;
    // The loading screen's message once an address has failed and the start goes on with the next.
    static constexpr const char* kStillTryingText = "播放遇到问题，正在尝试其他线路...";

    // Makes the controller with its process, the controller as the process's delegate.
    static std::shared_ptr<NQMoviePlayerViewController> create();
    NQMoviePlayerViewController(); // use create()
    ~NQMoviePlayerViewController() override;

    std::string className() const override { return "NQMoviePlayerViewController"; }

    // --- Play entries (each runs the whole entry road) ---
    void refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(int movieType, const std::string& movieId,
                                                                          const std::string& vid, int offset,
                                                                          const std::string& title, int playFrom);
    void refreshWithLivingUrlAndStreamCodeAndTmAndTitleAndPlayFrom(const std::string& url,
                                                                   const std::string& streamCode, const std::string& tm,
                                                                   const std::string& title, int playFrom);
    void refreshWithLivingUrlAndTitleAndPlayFrom(const std::string& url, const std::string& title, int playFrom);
    void refreshWithiTunesFilePathAndTitleAndPlayFrom(const std::string& path, const std::string& title, int playFrom);
    void refreshWithDownloadedVidAndTitleAndPlayFrom(const std::string& vid, const std::string& title, int playFrom);

    // --- Offered to the container and the other parts of the player ---
    // Releases the player and forgets the layer and every slot view; not floating any more.
    void reset();
    void releaseMoviePlayer();
    // Asks the container to close without animation, on the next turn of the main run loop.
    void exitPlayer();
    // 2: the bottom bar of the current style; 6: the panel behind the player; else null.
    std::shared_ptr<ui::View> getPlayControlViewForLayout(int slot) const;
    void setPlayToolBarDeleate(std::weak_ptr<NQPlayerToolBarDelegate> delegate);
    int playerStyle() const { return playerStyle_; }
    bool isFloating() const { return isFloating_; }
    void updateFloating(bool floating);
    // Interruption bits: set by playInterrupt, cleared by playResume.
    void playInterrupt(std::uint32_t bits);
    void playResume(std::uint32_t bits);
    // The flag's setter: the first bit set pauses, the last bit cleared resumes (see the interruptions file).
    void updatePlayInterruptFlag(std::uint32_t flag);
    std::uint32_t playInterruptFlag() const { return playInterruptFlag_; }

    // --- Styles and layout ---
    void resetPlayControlLayout();
    void setStatusBarOrientationAnimated(int orientation, bool animated);
    void addPlayLoadingView();
    void showPlayLoadingView();
    void hidePlayLoading();
    void bringPlayLoadingViewToFront();
    void addLoading();
    void removeLoading();
    void showGestureGuideByFirstPlay();
    void startGestureTimer();
    void stopGestureTimer();
    void hideGestureTip();
    void hideGestureTipView(bool hide);

    // --- Timers ---
    void onTimerProgress();
    void refreshSpeedLabel();

    // A pause: byUser marks a user pause (and asks for the pause ad); the controller's own pauses pass false.
    void NQPlayControlPause(bool byUser);
    // Sends the play-end record and then the error record with the code.
    void addPlayStatisticsWithErrorCodeAndStatus(int code, int status);

    // --- NQPlayControlDelegate ---
    void NQPlayControlBegin() override;
    void NQPlayControlEnd() override;
    void NQPlayControlPlay() override;
    void NQPlayControlPause() override;
    void NQPlayControlChangePlaybacktime(int seconds) override;
    void NQPlayControlHorizonPanGestureMoved(bool towardsLeft) override;
    void NQPlayControlHorizonPanGestureEnded() override;
    void NQPlayControlSwitchCodeType(int codeRate) override;
    void NQPlayControlSwitchScalePlayerStyle(int percent, int playerStyle) override;
    void NQPlayControlSwitchPlayerScalingMode() override;
    void NQPlayControlSwitchPlayerStyle(int style) override;
    void NQPlayControlRefreshLout(const ui::Rect& rect) override;
    void NQPlayControlScreenLocked(bool locked) override;
    void NQPlayControlExit() override;
    void NQPlayControlRetry() override;
    void NQPlayControlPlayNextEpisode() override;
    void NQPlayControlSelectEpisodeWithPlayerStyle(const std::shared_ptr<VideoModel>& video, int playerStyle) override;
    void NQPlayControlSwitchEpisodePage(int page) override;
    void NQPlayControlSwitchEpisodeType(int episodeType) override;
    void NQPlayControlSwitchDownloadCodeType(int codeRate) override;
    void NQPlayControlGotoDownload() override;
    void NQPlayControlLogin() override;
    void NQPlayControlPay(int unused) override;
    void NQPlayControlUseVoucher() override;
    void NQPlayControlFinishVipPreView(int trialState) override;

    // --- Failures, buffering and network changes ---
    // One error alert at a time: while one is open further ones are dropped.
    void showPlayErrorAlert(const std::string& message);
    // After the streams of an episode are used up: the next episode, unless the host of the stream that failed
    // refuses it (404, a server error) or cannot be reached, which the next episode would meet too, or the episode
    // is itself one that was moved on to past a failure and has not played.
    void moveOnUnlessTheStreamHostFailed();
    // The start limit: begun as an online stream is handed to the player (unless running), ended when one opens
    // or the entry changes; at the limit the start stops with the failure alert.
    void beginStartLimit();
    // Gives the address just handed to the player its share of the start limit (kShortestOpening).
    void shareStartLimit();
    void endStartLimit();
    void startLimitReached();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void refreshViewBuffer();
    void insertBufferView();
    void removeBufferView();
    void reachabilityChanged();
    // The play time seen at the previous buffering check, one for the program.
    static int lastBufferCheckTime();
    static void setLastBufferCheckTime(int seconds);

    // --- Preview prompts ---
    void closeViewWithNothing() override;
    void closeVipPreviewAndPlayer() override;
    void useVoucher() override;
    void becomeVip() override;
    void closePopVipPreView(bool loggedIn) override;
    void closeCustomPopViewWithNavigator() override;
    void NQLoginViewControllerDidSuccess() override;

    // --- Ads in the player ---
    void loadPlayControlAdTopView();
    // The skip bar, its button shown when the current front ad may be skipped.
    void loadPlayControlAdBottomView();
    void NQPlayControlSkipAd() override;
    void updateAdCombineCounter();
    void addPinAdPlayStatistics();
    void adMovieFrontPauseNotification();
    double adCurrentTime() override;
    double videoCurrentTime() override;
    bool NQPlayControlControlHideSupported() override;
    void NQPlayProcessFrontAdviewPreparedWithPinFlag(const std::shared_ptr<ui::View>& adView, bool pinned) override;
    std::optional<bool> NQPlayProcessFrontAdviewFinishedWithPinFlag(bool pinned) override;
    std::optional<bool> NQPlayProcessPauseAdviewPrepared(const std::shared_ptr<ui::View>& adView) override;
    void NQPlayProcessPauseAdviewFinished() override;
    const std::shared_ptr<NQAdView>& viewAdFront() const { return viewAdFront_; }
    const std::shared_ptr<NQAdView>& viewAdPause() const { return viewAdPause_; }
    const std::shared_ptr<NQPlayControlFSAdTopView>& viewAdTopPlayControl() const { return viewAdTopPlayControl_; }
    const std::shared_ptr<NQPlayControlFSAdBottomView>& viewAdBottomPlayControl() const {
        return viewAdBottomPlayControl_;
    }

    // --- Interruptions, background and audio ---
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void movieDetailShowNotification();
    void movieDetailCloseNotification();
    // Audio route: set up when the player view is shown, the route listener removed when it goes.
    void startAudioRouteMonitoring();
    void stopAudioRouteMonitoring();
    void checkCurAudioRouteSetting();
    void proximityChange();
    bool canPlayRouteChange() const;
    // A route change, on the main thread (the platform's listener only posts it here).
    void audioRouteChanged(int reason);
    bool bIsHeadPhonePlugin() const { return bIsHeadPhonePlugin_; }

    // --- Favourites, downloads, sharing, push to TV and scan-to-login ---
    static constexpr int kDeleteDownloadAlertTag = 1107;
    static constexpr int kScanLoginFailedAlertTag = 57;
    void NQPlayControlFavoriteZAze() override;
    void NQPlayControlDownloadVideo() override;
    void NQPlayControlShare(int platform) override;
    void NQPlayControlShareZAze() override;
    void NQPlayControlPushToTvPlay() override;
    void NQPlayControlPushToTvDownload() override;
    void NQPlayControlMegaTVInfo() override;
    void NQPlayControlLoginToTv() override;
    void NQPlayProcessShareToWithVideoModel(int shareType, const std::shared_ptr<VideoModel>& video) override;
    void NQPlayProcessShareProcessFinished() override;
    // The episode pane's choice while episodeType is 2 (download mode): queue, report or offer to delete its
    // download; ends with NQPlayControlEnd.
    void selectEpisodeForDownload(const std::shared_ptr<VideoModel>& video, int playerStyle);
    // The album detail as a history record; nothing without one.
    std::optional<MovieInfo> wrapMovieDetail() const;
    // The shared auto-closing toast.
    void showTip(const std::string& text);
    // The episode panes after download states changed.
    void checkDownloadStatus();
    void zxingControllerDidScanResult(media::ZXingWidgetController& scanner, const std::string& text) override;
    void zxingControllerDidCancel(media::ZXingWidgetController& /*scanner*/) override {}
    void handleScanResultErrorCode(bool success, const std::string& errorCode);
    void returnLastView();
    // The delete prompt (1107) and the scan-login failure (57).
    void actionAlertClickedButtonAtIndex(ui::AlertView& alert, int index);
    // Shown: watches download states and sends an unfinished TV push again. Hidden: stops watching.
    void actionsViewWillAppear();
    void actionsViewWillDisappear();
    // The top bar's parts: made on the layout layer's first request of the top slot.
    std::shared_ptr<ui::View> topBarForLayout();
    // Fed when the stream is ready: download, favourite and share states; hidden again for live streams.
    void updateTopBarForReadyStream();
    void hideTopBarControls();
    const std::shared_ptr<NQPlayControlTopView>& viewTopPlayControl() const { return viewTopPlayControl_; }
    const std::shared_ptr<NQPushToTvProcess>& pushToTvProcess() const { return pushToTvProcess_; }
    const std::shared_ptr<ui::AlertView>& actionAlert() const { return actionAlert_; }
    const std::string& scannedText() const { return scannedText_; }
    const std::shared_ptr<VideoModel>& selectVideo() const { return selectVideo_; }

    // --- NQPlayProcessDelegate ---
    void NQPlayProcessUpdateUIDisplay() override;
    void NQPlayProcessMovieDetailDataPrepared(const std::shared_ptr<MovieDetailModel>& detail) override;
    void NQPlayProcessVideoListDataPreparedAtPageTotalNumAndShowStyle(const std::shared_ptr<VideoListModel>& list,
                                                                      int page, int totalNum, int showStyle) override;
    void NQPlayProcessVideoDataPrepared(const std::shared_ptr<VideoModel>& video) override;
    void NQPlayProcessVideoCodeListPreparedAndCurrVideoCode(const std::vector<int>& codeRates, int current) override;
    std::optional<bool> NQPlayProcessAdvertiseSupported() override { return true; }
    std::optional<double> NQPlayProcessVideoDuration() override;
    bool
    NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
        const ns::URL& url, const std::optional<ns::URL>& movieUrl, int offset, int pinAdDuration,
        int pinAdDurationExceptBrand, int trialState, int voucherCount, int mediaPlayerType,
        bool isPlayLocalFile) override;
    void NQPlayProcessPlayFailedWithCode(int code) override;

    // --- NQMoviePlayerManagerDelegate ---
    void NQMoviePlayerPrepared() override;
    void NQMovieDurationAvailable() override;
    void NQMoviePlayerPlayBackDidFinish(bool error) override;
    void NQMoviePlayerPlayBackDidChange() override;
    void NQMoviePlayerVolumeDidChange() override;

    // --- NQPlayControlViewDelegate ---
    bool implements(Method method) const override { return method == Method::ViewForLayout; }
    std::shared_ptr<ui::View> NQPlayControlViewViewForLayout(NQPlayControlView* view, int slot) override;
    void NQPlayControlViewDidTriggerGesture(NQPlayControlView* view, int gesture) override;

    // --- View controller ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return false; }
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return 0; }
    int preferredStatusBarStyle() const override { return 1; }

    // --- State, for the other parts of the player and for tests ---
    const PlayerFlag& playerFlag() const { return playerFlag_; }
    bool hasPlayerFlag(PlayerFlagBit bit) const { return (playerFlag_.bits & bit) != 0; }
    const AdFrontPlayFlag& adFrontPlayFlag() const { return adFrontPlayFlag_; }
    const PlayStatisticsInfo& playStatisticsInfo() const { return playStatisticsInfo_; }
    int episodeType() const { return episodeType_; }
    const std::shared_ptr<NQPlayProcess>& playProcess() const { return playProcess_; }
    const std::shared_ptr<NQMoviePlayerManager>& moviePlayer() const { return moviePlayer_; }
    const std::optional<ns::URL>& playURL() const { return playURL_; }
    const std::optional<ns::URL>& movieURL() const { return movieURL_; }
    int durationOfPinAdFront() const { return durationOfPinAdFront_; }
    int offsetBeforeInterrupt() const { return offsetBeforeInterrupt_; }
    const std::string& titleInitinal() const { return titleInitinal_; }
    const std::string& streamCode() const { return streamCode_; }
    const std::string& tm() const { return tm_; }
    bool bNeedBackToMovieDetailView() const { return bNeedBackToMovieDetailView_; }
    const std::shared_ptr<NQPlayControlView>& viewPlayControl() const { return viewPlayControl_; }
    const std::shared_ptr<ui::View>& viewPlayerContainer() const { return viewPlayerContainer_; }
    const std::shared_ptr<NQPlayLoadingView>& playLoadingView() const { return playLoadingView_; }
    const std::shared_ptr<LoadingView>& ltloadingView() const { return ltloadingView_; }
    const std::shared_ptr<ui::View>& guideView() const { return guideView_; }
    const std::shared_ptr<NQPlayControlBottomViewZAze>& viewBottomPlayControl() const { return viewBottomPlayControl_; }
    const std::shared_ptr<NQPlayControlHSBottomView>& viewHSBottomPlayControl() const {
        return viewHSBottomPlayControl_;
    }
    const std::shared_ptr<NQPlayControlCenterView>& viewCenterPlayControl() const { return viewCenterPlayControl_; }
    const std::shared_ptr<NQPlayControlBehindView>& viewBehindPlayControl() const { return viewBehindPlayControl_; }
    // The full-screen episode pane and its region data source (made when the album detail or the video arrives).
    const std::shared_ptr<NQFSEpisodeView>& viewFSEpiosde() const { return viewFSEpiosde_; }
    const std::shared_ptr<NQFSEpisodeDataSource>& dsFSEpisode() const { return dsFSEpisode_; }
    const std::shared_ptr<ui::AlertView>& playErrorAlert() const { return playErrorAlert_; }
    const std::shared_ptr<NQCustomPopViewWithNavigator>& loginPopView() const { return loginPopView_; }
    const std::shared_ptr<NQPopVipPreView>& vipPopView() const { return vipPopView_; }
    const std::shared_ptr<NQFinishVipPreview>& finishVipView() const { return finishVipView_; }
    int currentBuffLen() const { return currentBuffLen_; }
    const std::shared_ptr<ns::Timer>& timerProgress() const { return timerProgress_; }
    const std::shared_ptr<ns::Timer>& speedTimer() const { return speedTimer_; }
    const std::shared_ptr<ns::Timer>& guideTimer() const { return guideTimer_; }
    // The speed as the bottom bar shows it ("" while not updated; "本地播放" once a local play is resumed).
    const std::string& playSpeedText() const { return playSpeedText_; }
    // The last start position handed to a new facade (film seconds).
    double startPosition() const { return startPosition_; }

private:
    // The shared steps of the five entries around the process request.
    void beginEntry(const std::string& title, int playFrom);
    void finishEntry();
    void reloadView();
    // Shows again the detail pop-up the request came from (play-from 2), for the album or the video.
    void reopenDetailPopUp();
    void makePlayerContainer();
    void startPlayTimers();
    void stopPlayTimers();
    void setPlayerFlag(PlayerFlagBit bit, bool on);
    bool isFrontAdOn() const { return adFrontPlayFlag_.pin || adFrontPlayFlag_.normal; }
    // The facade's release on the main thread, waiting until done; its view leaves first.
    void releaseFacade();
    void createFacade(const std::string& url, int mediaPlayerType, int sourceType, double adDuration);
    int playStatus() const;
    // The bars and the centre overlay, made on the layer's first request.
    void makeControlViews();
    // The panel behind the half-screen player (made on first need) and the half-screen slot that shows it.
    void makeBehindView();
    // The full-screen episode pane (the episodes file): made once, answered for its slot, fed by the process's
    // callbacks, folded or opened with the style, reloaded with the mode; forgotten by reset.
    void makeEpisodePanel();
    std::shared_ptr<ui::View> episodePaneForLayout();
    void episodePaneDidReceiveMovieDetail(const std::shared_ptr<MovieDetailModel>& detail);
    void episodePaneDidReceiveVideoList(const std::shared_ptr<VideoListModel>& list, int page, int totalNum,
                                        int showStyle);
    void episodePaneDidReceivePlayingVid(const std::string& vid);
    void episodePaneDidSwitchEpisodeType(int episodeType);
    void episodePaneDidSwitchPlayerStyle(int style);
    void reloadEpisodePane();
    void forgetEpisodePane();
    // A pause ad over the picture: the pane folds (in full screen) and takes no touches until the ad goes.
    void episodePaneDidShowPauseAd();
    void episodePaneDidEndPauseAd();
    std::shared_ptr<ui::View> viewForBehindSlot();
    // Feeds both bottom bars.
    void updateBarsDuration(double duration, double progress, double secProgress);
    void updateBarsProgress(double progress, double secProgress);
    void updatePauseStateOfBars(bool paused);
    // The preview checks of a progress tick; true when the preview's end was reached (the tick ends there).
    bool checkPreviewOnTick(double current);
    // Every pop-up bit cleared at once, without their resume steps, then the pop-up bit.
    void interruptForPopUp();
    // Favourite or follow: the record and words built here, the table work on a worker, the result back here.
    void favWithRecord(const MovieInfo& info, bool follow);
    void sendScanLogin(const std::string& text);
    // What the detail pop-up opens: the album's id with type "1" when the process knows one, else the playing
    // video's with "3" (blank when there is none).
    std::pair<std::string, std::string> detailIdAndType() const;
    // The album's detail pop-up in its share view, with the share text and address of `video`.
    std::shared_ptr<NQPopMovieDetailView> openDetailShareView(const std::shared_ptr<VideoModel>& video);
    // The behind panel and the full-screen episode pane after a download was queued or deleted.
    void refreshEpisodePanesForDownload(int page);
    // Ads: the merged ads' start from the ready step, their steps on each tick, the tap on the picture (true
    // when it went to an ad), the front ad of a member returning, the film's start once the ads are over.
    void startPinAds();
    void updatePinAdsOnTick();
    bool handleAdTap();
    void checkFrontAdOnAppear();
    // Ends the front ad at once (merged ads give way to the plain stream) with the merged ads' status.
    void dropFrontAd(int pinStatus);
    void showPauseAd(const std::shared_ptr<NQAdView>& view);
    void startFilmAfterAds(bool afterMergedAds);
    // Interruptions: the steps of the first bit set and the last bit cleared; the observers of the constructor.
    void interruptPlayback(std::uint32_t flag);
    void resumePlayback();
    void observeInterruptions();
    // Background audio: a pause while the app is away turns into playback of the sound alone.
    bool keepPlayingInBackground();

    PlayerFlag playerFlag_;
    AdFrontPlayFlag adFrontPlayFlag_;
    PlayStatisticsInfo playStatisticsInfo_;
    std::uint32_t playInterruptFlag_ = 0;
    int playerStyle_ = 0;
    bool isFloating_ = false;
    int episodeType_ = 1;
    std::shared_ptr<NQPlayProcess> playProcess_;
    std::shared_ptr<NQMoviePlayerManager> moviePlayer_;
    std::optional<ns::URL> playURL_;
    std::optional<ns::URL> movieURL_;
    int durationOfPinAdFront_ = 0;
    int durationOfPinExceptBrandAdFront_ = 0;
    int offsetBeforeInterrupt_ = -1;
    int currentBuffLen_ = 0;
    // Set while the next episode is sought because this one cannot be played, until a play gets a second in or ends:
    // running out of episodes then, or failing again, is a failure to tell the user, not the end of the series.
    bool seekingPastUnplayable_ = false;
    // The stream whose playback last failed, until its addresses are used up: its host tells whether the next
    // episode would fail the same way.
    std::optional<ns::URL> failedStream_;
    std::shared_ptr<ns::Timer> startLimitTimer_; // runs while a stream's start is tried (kStartLimit)
    double startLimitBegan_ = 0;                 // the loop clock's monotonic time the start limit began
    std::unique_ptr<net::HeadProbe>
        streamHostProbe_; // the failed stream's host asked (moveOnUnlessTheStreamHostFailed)
    std::string titleInitinal_;
    std::string streamCode_;
    std::string tm_;
    bool bNeedBackToMovieDetailView_ = false;
    bool bIsHeadPhonePlugin_ = false;
    double startPosition_ = 0;
    std::string playSpeedText_;

    std::shared_ptr<NQPlayControlView> viewPlayControl_;
    std::shared_ptr<ui::View> viewPlayerContainer_;
    std::shared_ptr<NQPlayLoadingView> playLoadingView_;
    std::shared_ptr<LoadingView> ltloadingView_;
    std::shared_ptr<ui::View> guideView_;
    std::shared_ptr<ns::Timer> timerProgress_;
    std::shared_ptr<ns::Timer> speedTimer_;
    std::shared_ptr<ns::Timer> guideTimer_;
    std::weak_ptr<NQPlayerToolBarDelegate> playToolBarDelegate_;

    std::shared_ptr<NQPlayControlBottomViewZAze> viewBottomPlayControl_;
    std::shared_ptr<NQPlayControlHSBottomView> viewHSBottomPlayControl_;
    std::shared_ptr<NQPlayControlCenterView> viewCenterPlayControl_;
    // The panel behind the half-screen player, made on its slot's first request.
    std::shared_ptr<NQPlayControlBehindView> viewBehindPlayControl_;
    std::shared_ptr<NQFSEpisodeView> viewFSEpiosde_;
    std::shared_ptr<NQFSEpisodeDataSource> dsFSEpisode_;
    std::shared_ptr<ui::AlertView> playErrorAlert_;
    std::shared_ptr<NQCustomPopViewWithNavigator> loginPopView_;
    std::shared_ptr<NQPopVipPreView> vipPopView_;
    std::shared_ptr<NQFinishVipPreview> finishVipView_;
    ns::Subscription reachabilityObserver_;

    std::shared_ptr<NQPlayControlTopView> viewTopPlayControl_;
    std::shared_ptr<NQPushToTvProcess> pushToTvProcess_;
    std::shared_ptr<ui::AlertViewDelegate> actionAlertDelegate_; // answers the delete and scan-login alerts
    std::shared_ptr<ui::AlertView> actionAlert_;
    std::shared_ptr<VideoModel> selectVideo_;
    std::string scannedText_; // kept for "重试"
    ns::Subscription downloadStatusObserver_;

    std::shared_ptr<NQAdView> viewAdFront_;
    std::shared_ptr<NQAdView> viewAdPause_;
    std::shared_ptr<NQPlayControlFSAdTopView> viewAdTopPlayControl_;
    std::shared_ptr<NQPlayControlFSAdBottomView> viewAdBottomPlayControl_;
    ns::Subscription adFrontPauseObserver_;
    std::vector<ns::Subscription> interruptionObservers_;
    ns::Subscription proximityObserver_;
    bool audioRouteListening_ = false;
};
