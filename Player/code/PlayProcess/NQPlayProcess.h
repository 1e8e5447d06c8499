#pragma once

// Turns one play request into the address the player screen hands to the player: an album or video of the
// catalogue (online), a finished download, an imported file, a live address or a live stream to be signed.
// The player screen owns one process, is its delegate, prepares it with one of the reset operations, calls
// start() and receives the stages' results through NQPlayProcessDelegate. The stages run as actions
// (performAction); playProcessState records how far the process got. State, Action and Failure below name them;
// the delegate hears a failure as its int value.
//
// Create it with std::make_shared (answers come back through weak references to it). Holds its delegate weakly,
// owns its now-playing record and its dispatch resolver. Threads: main thread; every delegate call is made there.

#include "Player/code/PlayProcess/NQPlayProcessDelegate.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Utility/NotificationNames.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "platform/uikit/AlertView.h"
#include "service/NQJSONModel.h"
#include "service/NQUrlParserDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MovieDetailModel;
class NQUrlParser;
class VideoFileModel;
class VideoListModel;
class VideoModel;

class NQPlayProcess : public NQUrlParserDelegate,
                      public WeiBoSharedDelegate,
                      public ui::AlertViewDelegate,
                      public std::enable_shared_from_this<NQPlayProcess> {
public:
    // Bits of playFlag.
    enum PlayFlag : std::uint8_t {
        kIsNeedPlayAdvertise = 1u << 0,
        kIsForcedToSkipAdvertise = 1u << 1,
        kIsAdFrontPin = 1u << 2,
        kIsNeedPlayFromHistory = 1u << 3,
        kIsPlayFromHistory = 1u << 4,
        kIsPauseVia3G = 1u << 5,
        kIsPauseVia3GShowed = 1u << 6,
        kIsProcessStoped = 1u << 7,
    };

    // How far the process got (playProcessState).
    enum State : int {
        kStateCreated = 0,
        kStateFailed = 1,
        kStateRestarted = 2,   // reset or restarted
        kStateDetailKnown = 3, // album detail known
        kStateStartPositionKnown = 4,
        kStatePageLoaded = 5,  // episode page loaded
        kStatePlaysOnline = 6, // no local copy
        kStatePreviewEnded = 10,
        kStateStreamFilesArrived = 11,
        kStateAddressKnown = 12, // play address known
        kStateHandedOver = 13,   // final address handed to the delegate
    };
    // The stages (performAction).
    enum Action : int {
        kActionRoute = 0,  // by kind of source
        kActionDetail = 1, // video detail, album detail and episode page
        kActionStartPosition = 2,
        kActionLocalCopy = 3,
        kActionEntitlement = 4,
        kActionEpisodePage = 5, // the page of the requested episode
        kActionStreamFile = 6,
        kActionDispatch = 7,   // code-rate choice and dispatch
        kActionHandOver = 8,   // of the final address, on the main thread (the caller waiting)
        kActionLiveExpiry = 9, // server expiry time of a signed live stream
    };
    // What playFailedWithCode reports (the delegate hears the int value).
    enum Failure : int {
        kFailureRequest = 1,       // a stage request failed or answered nothing usable (kFailureNoNetwork when offline)
        kFailureNoRecord = 2,      // no video record, album id or media id
        kFailureNoMobileRight = 4, // no play right on mobile devices
        kFailureNoNetwork = 5,
        kFailureCellularPause = 6,  // only marks kIsPauseVia3G
        kFailureNoStream = 7,       // no usable code rate, the dispatch did not start, or the live dispatch failed
        kFailureNotPlayable = 8,    // not playable on this device or not entitled
        kFailurePreviewEnded = 9,   // kStatePreviewEnded
        kFailurePreviewEnding = 10, // preview tips: no state change
        kFailurePreviewRunning = 11,
        kFailureNoNextEpisode = 12,
        kFailureNothingToHandOver = 13, // invalid request or nothing to hand over
    };

    // A finished download as the process needs it (the download subsystem answers through the lookup below).
    struct DownloadedVideo {
        int downloadStatus = 0;            // 4 = finished
        std::string localeFilePath;        // relative to the movie folder
        int videoCode = 0;                 // code rate of the file
        std::shared_ptr<VideoModel> video; // the record's video
        OptionalText albumId;              // the album's id when its detail has type 1
    };
    using DownloadedVideoLookup = std::function<std::optional<DownloadedVideo>(const std::string& vid)>;
    // Installed by the downloads subsystem; until then no video has a download record.
    static void setDownloadedVideoLookup(DownloadedVideoLookup lookup);
    // Whether the system movie player can open an imported file; installed by the downloads subsystem. Until
    // then the answer is NO (the own engine is asked to play it).
    static void setSystemPlayerSupportTest(std::function<bool(const std::string& path)> test);
    // The player container's initial player style (1: the pop-up player); installed by the player screen. Until
    // then the style reads 0.
    static void setInitialPlayerStyleLookup(std::function<int()> lookup);

    static constexpr int kPageSize = 60;                       // episodes per page
    static constexpr std::int64_t kLowSpaceBytes = 1073741823; // at most this free: the low-space alert
    static constexpr int kLowSpaceAlertId = 2;

    // The download subsystem's side of queueing from the player, installed by it; until then nothing is queued.
    struct DownloadQueue {
        // Records a waiting download (status 16) of the video under the file name; NO when it cannot.
        std::function<bool(const std::shared_ptr<MovieDetailModel>& detail, const std::shared_ptr<VideoModel>& video,
                           int codeRate, const std::string& fileName)>
            insert;
        std::function<std::optional<int>(const std::string& vid)> statusOfVid; // nil: no record
        std::function<void(const std::string& vid)> pause;
    };
    static void setDownloadQueue(DownloadQueue queue);

    NQPlayProcess();           // the now-playing record reset, a dispatch resolver, kStateCreated
    ~NQPlayProcess() override; // stop()
    NQPlayProcess(const NQPlayProcess&) = delete;
    NQPlayProcess& operator=(const NQPlayProcess&) = delete;

    // Lifecycle and requests.
    void reset();
    // type 1 album (movieId is the album id, vid optional), 3 or 4 a video (movieId is its vid).
    void resetWithMovieTypeAndMovieIdAndVidAndOffset(int type, const std::string& movieId, const std::string& vid,
                                                     int offset);
    void resetWithLivingUrl(const std::string& url);
    // status 6: a live stream to be signed; the record's streamCode and tm survive the reset.
    void resetWithLivingUrlPlayStatus(const std::string& url, int playStatus);
    void resetWithiTunesFilePath(const std::string& path);
    void resetWithDownloadedVid(const std::string& vid);
    void start();
    void stop();
    void cancelAllRequest();

    // Stage machinery.
    void updateState(State state);
    void performAction(Action action);
    void playFailedWithCode(Failure code);
    bool isPlayOnline() const;
    void jumpToBrowerPlay(bool /*browser*/) {} // accepted and ignored

    // Episodes, start position and skipping. The next episode may lie on the next page of 60, which is loaded
    // first; without one the failure block runs (kFailureNoNextEpisode when none is given).
    void startWithNextWithFailureBlock(std::function<void()> failureBlock);
    bool hasNextEpisode() const;
    void switchPage(int page); // 0-based
    // block(intro end in seconds), or -1 when there is nothing to skip or skipping is switched off.
    void skipMovieHead(const std::function<void(int)>& block);
    // block(about to skip, skip now) for the play time in seconds against the outro start.
    void skipMovieTailOnPlayBackTimeWithFinishBlock(int playTime, const std::function<void(bool, bool)>& block);
    // Makes sure the loaded page holds the current vid (loading its page when not), then the block.
    void verifyVideoListWithFinishBlock(std::function<void()> block);
    // Refreshes the video record after the hand-over when its pictures are missing (or for channels 3 and 4):
    // the request and the swap of the record's video both on the main thread.
    void requestAsyncVideoDetailData();

    // Entitlement: availability 0 full playback, 1 not logged in, 2 logged in without the right (vouchers left
    // as given), anything else not playable (kFailureNotPlayable).
    void updateMovieAvailableWithVoucherCount(int availability, int vouchers);
    void playTrialWithStateAndVoucherCount(int state, int count);
    void onMovieAvailable();
    void onMovieNotAvailable();
    // Spends one movie voucher on the current album; the block gets YES when the service accepted it.
    void useVoucher(const std::function<void(bool)>& block);

    // Ads. A front ad is asked for before an online stream; it is merged in front of the stream by the merge
    // service or shown in its own view first; the ad manager always answers with a load or an end.
    bool prepareAdFront(); // YES: the process waits for the ad
    void prepareAdPause();
    void cancelAdPause();
    void cancelAdFront();
    void openAdWithType(); // opens the pause ad, on the main thread
    // Play statistics through NQDataCenter: stage records 0-6 (each closes the running stage and starts the next,
    // except buffering 5 and the end 6), play-time records after 15 s, 60 s more, then every 180 s of counted play
    // (onPlayProgressTimer, the player's one-second tick), the start-up times, failure kinds; one play id per start.
    void startPlayStageStatistics();
    void stopPlayStageStatistics();
    void addPlayStatisticsAndErrorAndRetryCount(int type, int error, int retryCount);
    void addPlayBufferTimeStatistics();
    void onPlayProgressTimer();
    void pausePlayStageStatistics();
    void resumePlayStageStatistics();
    std::string getPlayUUID() const;
    void addPlayFailedStatistics(Failure code);
    // Restarts and switches: each edits the record and the flags, sets kStateRestarted and starts again (also after a
    // failure). retryStart drops the online addresses and allows the front ad; reStartFromHistoryWithOffset
    // starts at the history position (YES or a negative offset) or at the offset, without front ad;
    // switchVideoCodeTypeFromOffset keeps the stream-file list and starts at the offset (negative: the history
    // position) without front ad; retryOnPlayBackDidFinishWithError recovers from a player error
    // (kFailureNothingToHandOver where nothing is left to try); shouldKeepOnPlayingVia3G answers YES once per cellular
    // pause.
    void retryStart();
    void reStartFromHistoryWithOffset(bool fromHistory, int offset);
    void switchEpisode(const std::string& vid);
    void switchVideoCodeTypeFromOffset(int codeRate, int offset);
    void retryOnPlayBackDidFinishWithError();
    bool shouldKeepOnPlayingVia3G();
    // Saves the play position (whole seconds) into the local history, with submit also into the cloud record,
    // and posts kMoviePlayerDidPlayNotification with [movie id, vid, kind "3" video or "1" album, position "%f"].
    // Nothing for live plays, imported files, an invalid vid or a position or duration not above 0.
    // isAlreadyFavorite: the album detail's answer, NO without one.
    // downloadWithVideoAndCodeRateIsHalfPlayer queues the video through the installed download queue as
    // "<media id>_<seconds>.mp4" and posts kNotifyDownloadNotification; NO without a video, album detail, code
    // rate or queue, when the queue refuses, or when the media id is no plain name (letters, digits, "-", "_").
    // switchDownloadState pauses a waiting or running download, restarts a paused or failed one.
    void updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(double offset, double duration, bool submit);
    // Sharing to a social platform (share types of WeiboSharedEngine). Offline: alert 28. WeChat: the album's
    // picture as content, then the platform's check. Others: a platform logged in goes on at once, else its login
    // first. Going on tells the delegate NQPlayProcessShareToWithVideoModel (with an album detail and a video);
    // every other outcome ends the share, an alert when dismissed: the delegate always hears
    // NQPlayProcessShareProcessFinished once a share started and went nowhere.
    void share(int shareType);
    void navToShareViewControllerWithShareID(int shareType);
    void shareProcessFinished();
    void weiBoSharePlatformLoginSuccShareContent(int shareType, const std::string& content) override;
    void weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int shareType, int failType,
                                                          const std::string& message) override;
    void weiBoSharePlatformLogOut(int shareType) override;
    void weiBosharePlatformSendFailError(int shareType, const std::string& error) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;
    bool isAlreadyFavorite() const;
    bool downloadWithVideoAndCodeRateIsHalfPlayer(const std::shared_ptr<VideoModel>& video, int codeRate,
                                                  bool halfPlayer);
    void switchDownloadState(const std::shared_ptr<VideoModel>& video);

    // Properties.
    std::uint8_t playFlag() const { return playFlag_; }
    bool hasPlayFlag(PlayFlag flag) const { return (playFlag_ & flag) != 0; }
    void setPlayFlag(PlayFlag flag, bool on);
    std::shared_ptr<NQPlayProcessDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQPlayProcessDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<NQPlayingInfo>& playingInfo() const { return playingInfo_; }
    const OptionalText& pid() const { return pid_; }
    void setPid(OptionalText v) { pid_ = std::move(v); }
    const std::shared_ptr<MovieDetailModel>& movieDetail() const { return movieDetail_; }
    void setMovieDetail(std::shared_ptr<MovieDetailModel> v) { movieDetail_ = std::move(v); }
    int currPage() const { return currPage_; }
    void setCurrPage(int v) { currPage_ = v; }
    int totalPage() const { return totalPage_; }
    void setTotalPage(int v) { totalPage_ = v; }
    int totalCount() const { return totalCount_; }
    void setTotalCount(int v) { totalCount_ = v; }
    State playProcessState() const { return playProcessState_; }
    void setPlayProcessState(State v) { playProcessState_ = v; }
    // Replaced by stop(): answers of a resolution still under way then come from another resolver and are ignored.
    const std::shared_ptr<NQUrlParser>& urlParser() const { return urlParser_; }
    const std::shared_ptr<VideoListModel>& videoList() const { return videoList_; }
    void setVideoList(std::shared_ptr<VideoListModel> v) { videoList_ = std::move(v); }
    const std::shared_ptr<VideoFileModel>& videoFile() const { return videoFile_; }
    void setVideoFile(std::shared_ptr<VideoFileModel> v) { videoFile_ = std::move(v); }
    int retryCountVideoFile() const { return retryCountVideoFile_; }
    void setRetryCountVideoFile(int v) { retryCountVideoFile_ = v; }
    const OptionalText& dcPlayUUID() const { return dcPlayUUID_; }
    double getVideoListTime() const { return getVideoListTime_; }
    double getVideoFileTime() const { return getVideoFileTime_; }
    double getFinalPlayUrlTime() const { return getFinalPlayUrlTime_; }
    double getCanPayTime() const { return getCanPayTime_; }
    double getAlbumPayInfoTime() const { return getAlbumPayInfoTime_; }
    double getAdTime() const { return getAdTime_; }
    double getAdPinTime() const { return getAdPinTime_; }
    int playTrialState() const { return playTrialState_; }
    void setPlayTrialState(int v) { playTrialState_ = v; }
    int voucherCount() const { return voucherCount_; }
    void setVoucherCount(int v) { voucherCount_ = v; }

    // Answers of the dispatch resolver (only those of the process's own resolver are taken).
    void NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser* parser, bool success, bool expired,
                                          const std::string& url) override;
    void NQUrlParserIsSuccessIsExpiredLiveUrls(NQUrlParser* parser, bool success, bool expired,
                                               const std::vector<std::string>& liveUrls) override;

private:
    void resetWithLivingAddress(const std::string& url, int playStatus, bool keepSigning);
    void onProcessStart();
    void onPreliminaryDataPrepared();
    void onUrlPrepared(bool localCopy);
    void playProcessFinishAction();
    // Detail, start position and episode page (kActionDetail, kActionStartPosition, kActionEpisodePage).
    void requestVideoDetailWithFinishBlock(std::function<void()> block);
    void onVideoDetailPrepared();
    void requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(int page, const std::string& vid,
                                                                    std::function<void()> block);
    void preparePlayStartPositonWithFinishBlock(std::function<void()> block);
    void onStartPositionPrepared();
    void requestEpisodePage();
    void onVideoListDataPrepared();
    void onVideoDataPrepared();
    // Play checks, local copy, entitlement (kActionLocalCopy, kActionEntitlement).
    void checkLocalCopy();
    void checkMovieAvailable();
    // Stream file, dispatch and live address (kActionStreamFile, kActionDispatch, kActionLiveExpiry).
    void requestVideoFile();
    void retryRequestVideoFile();
    void prepareParseUrl();
    void requestSeverTm();
    // Ads.
    void adDidLoadNotification(const ns::Value& userInfo);
    void adDidFinishNotification(const ns::Value& userInfo);
    void observeAdNotification(const char* name);
    ns::Value frontAdParams() const;
    ns::Value pauseAdParams() const;
    void requestAlbumPayInfo(int availability, int vouchers);
    void playNextEpisode(const std::shared_ptr<VideoModel>& next, const std::function<void()>& failure);
    void getFinalPlayUrl(const std::function<void(const std::optional<ns::URL>&, int, int)>& block);
    void sendToDelegate(const std::function<void(NQPlayProcessDelegate&)>& call);
    // The one place a failure crosses to the delegate as an int; the statistics may count it as another code
    // (a failed live dispatch is reported as kFailureNoStream and counted as kFailureNoRecord).
    void reportFailure(Failure code, Failure statisticsCode);
    // An alert whose dismissal ends the share; the share ends at once when there is nothing to show.
    void showShareAlert(std::shared_ptr<ui::AlertView> alert);
    // Requests of an earlier run answer into a generation that is no longer current and are dropped.
    std::function<bool()> currentRunTest() const;

    std::uint8_t playFlag_ = 0;
    std::weak_ptr<NQPlayProcessDelegate> delegate_;
    std::shared_ptr<NQPlayingInfo> playingInfo_;
    OptionalText pid_;
    std::shared_ptr<MovieDetailModel> movieDetail_;
    int currPage_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    State playProcessState_ = kStateCreated;
    // The offset was chosen inside the running play (a code-rate switch, a restart at the position left): it is
    // kept as given, where a position taken from the history may be moved by the near-end rule.
    bool offsetChosenInPlay_ = false;
    std::shared_ptr<NQUrlParser> urlParser_;
    std::shared_ptr<VideoListModel> videoList_;
    std::shared_ptr<VideoFileModel> videoFile_;
    int retryCountVideoFile_ = 0;
    mutable OptionalText dcPlayUUID_; // made on first use
    double dcPlayStageCountBeginTime_ = 0;
    double dcPlayStageCountedTime_ = 0;
    int dcTimeStageUploadTimes_ = 0;
    double getVideoListTime_ = 0;
    double getVideoFileTime_ = 0;
    double getFinalPlayUrlTime_ = 0;
    double getCanPayTime_ = 0;
    double getAlbumPayInfoTime_ = 0;
    double getAdTime_ = 0;
    double getAdPinTime_ = 0;
    double getAdPinBeginTime_ = 0;
    double getAdPinEndTime_ = 0;
    int playTrialState_ = 0;
    int voucherCount_ = -1;
    std::uint64_t run_ = 0;         // bumped by stop(): engine answers of an earlier run are ignored
    std::string lastDispatchUrl_;   // the dispatch URL of the pending resolution
    bool dispatchReSigned_ = false; // an expired dispatch already asked for a fresh stream-file list
};
