/*
 * Fills the callback slots of lower-level classes with functions that reach the download table,
 * the player, the account engine and the navigation pages. installAppHooks does the wiring and
 * leaves the larger groups to the helpers in the unnamed namespace, while
 * recentPlayHistoryUploader builds a callback used both here and by the app delegate. The
 * installed lambdas capture no app object: they look up the delegate, tab bar or player when they
 * run, so those may be created after the hooks are in place. Where such a lookup is tested and
 * finds nothing, the hook answers with a fallback or does nothing.
 */
#include "app/InstallHooks.h"

#include "DownloadManager/DownloadStopReasons.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "MultiScreen/NQPushToTvProcess.h"
#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/AppShell/BootImageCommand.h"
#include "Player/code/AppShell/NQCheckAppStatusProcess.h"
#include "Player/code/AppShell/NQTabBarController.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "Player/code/Catalogue/NQExchangeAppViewController.h"
#include "Player/code/Catalogue/SubjectViewController.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/DownloadCenter/DownloadViewController.h"
#include "Player/code/Membership/NQUserCenterView.h"
#include "Player/code/MyPage/MyQiroViewController.h"
#include "Player/code/MyPage/NQHistoryView.h"
#include "Player/code/MyPage/Services/BulletinView.h"
#include "Player/code/MyPage/Services/FeedbackView.h"
#include "Player/code/MyPage/Services/NQScanningController.h"
#include "Player/code/MyPage/Services/PushCommand.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Player/code/Search/SearchViewController.h"
#include "Utility/AlertTexts.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NetworkReachability.h"
#include "Utility/TVUpdatePush.h"
#include "WeiBo/ShareLoginHost.h"
#include "advertising/NQAdSequenceViewController.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAlertSponsorAd.h"
#include "advertising/NQMovieAdvertiseData.h"
#include "app/PlayerKeys.h"
#include "mediaplayer/NQMediaPlayerController.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Window.h"
#include "service/ImageCacheManager.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/VideoModel.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQToastView.h"
#include "ui/NQUIButton.h"
#include "ui/OnlineBackground.h"

namespace {

// Null when there is no delegate yet or when it is of another class, as with DemoAppDelegate on
// the demo page. Callers must test the result.
std::shared_ptr<NQCheckAppStatusProcess> launchChecks() {
    const auto delegate = std::dynamic_pointer_cast<QiroZazeClientAppDelegate>(GlobalInterface::getAppDelegate());
    return delegate ? delegate->checkAppStatusProcess() : nullptr;
}

// A missing delegate, a missing window and a root controller of another class all end as null,
// since casting a null pointer gives null again. Callers therefore need a single test. The bar is
// found afresh at each call, so no stale pointer is kept if the window's root changes.
std::shared_ptr<NQTabBarController> rootTabBar() {
    const auto delegate = GlobalInterface::getAppDelegate();
    const auto window = delegate ? delegate->window() : nullptr;
    return std::dynamic_pointer_cast<NQTabBarController>(window ? window->rootViewController() : nullptr);
}

// The download table answers what the models and the play process ask of a video's download. Queueing from the
// player and removing a download belong to the download queue and its tasks, which install them.
void installDownloadTableLookups() {
    // A video without a row in the table gives a null record and an empty status, so the model
    // always receives a DownloadRecord and tells the cases apart by its pointer.
    VideoModel::setDownloadRecordLookup([](const std::string& vid) {
        auto record = NQDownloadCommand::searchByVID(vid);
        // The status is copied out before the return below: members in braces are evaluated left
        // to right, so by the time the second one is built the record pointer may already have
        // been moved away.
        std::string status = record ? record->download_status : std::string();
        return VideoModel::DownloadRecord{std::move(record), std::move(status)};
    });
    NQPlayProcess::setDownloadedVideoLookup(
        [](const std::string& vid) -> std::optional<NQPlayProcess::DownloadedVideo> {
            const auto record = NQDownloadCommand::searchByVID(vid);
            if (!record) {
                // No row is reported as nullopt, which the play process can tell from a row whose
                // download has not finished.
                return std::nullopt;
            }
            NQPlayProcess::DownloadedVideo found;
            // The table keeps the status as text; the play process compares numbers, so it is
            // converted here, as in statusOfVid below.
            found.downloadStatus = ns::intValue(record->download_status);
            found.localeFilePath = record->locale_file_path;
            found.videoCode = record->video_code;
            found.video = record->videoModel;
            // Only a detail of type 1 hands its id over as the album's. For the other types
            // albumId keeps the default of DownloadedVideo.
            if (record->movieDetailModel->type() == 1) {
                found.albumId = record->movieDetailModel->id();
            }
            return found;
        });
}

// The player's download entries write the download table and reach a running download through its task.
void installPlayerDownloadQueue() {
    NQPlayProcess::setDownloadQueue(
        {.insert =
             [](const std::shared_ptr<MovieDetailModel>& detail, const std::shared_ptr<VideoModel>& video, int codeRate,
                const std::string& fileName) {
                 // The new row starts in the waiting status with both sizes at "0", and fileName
                 // fills the local path column. The icon falls back to an empty text when there is
                 // no detail or the detail has no icon, so a null detail is not dereferenced here.
                 return NQDownloadCommand::
                     insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                         detail, video, codeRate, detail ? detail->getDownloadIcon().value_or("") : "", "", "0", "0",
                         NQDownloadCommand::kStatusWaiting, fileName);
             },
         .statusOfVid = [](const std::string& vid) -> std::optional<int> {
             // An unknown video gives nullopt rather than some number, because a number would read
             // as a real status.
             const auto record = NQDownloadCommand::searchByVID(vid);
             return record ? std::optional<int>(ns::intValue(record->download_status)) : std::nullopt;
         },
         .pause = [](const std::string& vid) { NQFileDownloadManager::pauseDownloadWithMmsid(vid); }});
}

void installAccountHooks() {
    // The two entries differ in their first step: uploadRecentThenMerge sends the local records
    // before it merges, mergeCloud only merges. The null finish block means that nobody is told
    // when the merge ends.
    NQUserCenterEngine::setPlayHistorySync({.uploadRecentThenMerge = recentPlayHistoryUploader(), .mergeCloud = [] {
                                                NQPlayHistoryCommand::updateDBWithCloudWithFinishBlock(nullptr);
                                            }});
    // The refresh's request holds the block, so nothing is kept once the request ends, answered or not.
    NQPushToTvProcess::setUserInfoRefresher([](std::function<void()> done) {
        // The user record passed to the block is ignored; the push only needs to know that the
        // refresh has ended. done is called without a test, so the caller has to pass a real
        // function.
        NQUserCenterEngine::userCenterEngine()->getUserInfoWithFinishBlock(
            [done = std::move(done)](const std::shared_ptr<UserInfo>&) { done(); });
    });
    // False as long as the delegate or its tab bar is missing, so the view may ask at any time
    // during launch.
    NQUserCenterView::setMyPageShownTest([] {
        const auto delegate = QiroZazeClientAppDelegate::shared();
        const auto bar = delegate ? delegate->rootViewController() : nullptr;
        return bar && bar->isTabbarSelectedOfClass<MyQiroViewController>();
    });
}

} // namespace

void installAppHooks() {
    // The message lookup comes first and the title lookup second. Both take the same alert id and
    // are told apart only by their position.
    AlertTexts::install(
        [](int id) { return NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(id); },
        [](int id) { return NQAlertMsgManager::shareAlertManageInstance()->getNQAlertTitleByAlertID(id); });

    TVUpdatePush::install(PushCommand::tvUpdatePushOperations());
    // The upgrade address lives in the delegate's launch checks, so the bulletin page and those
    // checks share one value. Without the checks, reading gives an empty address.
    BulletinView::installUpgradeAddress({.get =
                                             [] {
                                                 const auto checks = launchChecks();
                                                 return checks ? checks->upgradeUrl() : std::string();
                                             },
                                         .set =
                                             [](std::string url) {
                                                 // With no launch checks there is nowhere to keep the
                                                 // address, and it is dropped.
                                                 if (const auto checks = launchChecks()) {
                                                     checks->setUpgradeUrl(std::move(url));
                                                 }
                                             }});

    // The targets of the jump dispatcher and the tab pages that exist so far; the others say "not available".
    NQPopMoviePlayerView::installNavigationEntries();
    NQPopMovieDetailView::installNavigationEntries();
    // The detail view is fetched inside each lambda, not here, so installing the host does not
    // touch it.
    ShareLoginHost::install(
        {.addContentToShareLoginView =
             [](const std::shared_ptr<ui::View>& view) {
                 NQPopMovieDetailView::sharedPopMovieDetailView()->addContentToShareLoginView(view);
             },
         .transitionToBase = [] { NQPopMovieDetailView::sharedPopMovieDetailView()->transitionToBase(); }});
    installPlayerKeys();
    download_stop::setNotice([](const std::string& text) { NQToastView::sharedView()->showWithText(true, text); });
    // Wrapped in a lambda so that the style is worked out when the play process asks, not once at
    // launch.
    NQPlayProcess::setInitialPlayerStyleLookup([] { return NQPopMoviePlayerView::getInitialPlayerStyle(); });
    SearchViewController::installNavigationEntry();
    NQLoginViewController::installNavigationEntry();
    installAccountHooks();
    // The page targets build a new controller at each call; sharedHistoryView below hands out the
    // instance that NQHistoryView keeps.
    ViewControllerNavManager::targets().makeExchangeAppPage = [] {
        return std::make_shared<NQExchangeAppViewController>();
    };
    ViewControllerNavManager::targets().makeQRScanner = [](const std::shared_ptr<ui::ViewController>& caller,
                                                           int scanType) -> std::shared_ptr<ui::ViewController> {
        // The calling page receives the scan as its ZXingDelegate. A caller that does not
        // implement that interface becomes a null delegate here.
        return ns::make<NQScanningController>(std::dynamic_pointer_cast<media::ZXingDelegate>(caller), false, false,
                                              scanType);
    };
    ViewControllerNavManager::targets().makeMyPage = [] { return ns::make<MyQiroViewController>(); };
    ViewControllerNavManager::targets().sharedHistoryView = []() -> std::shared_ptr<NQHistoryViewBase> {
        return NQHistoryView::getInstance();
    };
    ViewControllerNavManager::targets().makeTopicsPage = [] {
        auto page = std::make_shared<SubjectViewController>(1, "");
        page->setType(1);
        return page;
    };

    NetworkReachability::setOutOfServicePrompt(NQAlertView::showNoNetworkAlert);
    NQAlertView::setSponsorAds(alertSponsorAdsOfAdManager());
    // The ad view reaches the player only through these entries. Interrupt and resume pass their
    // bits on unchanged and do nothing when there is no player, so an ad shown outside playback
    // has no effect on one.
    NQAdView::setHost({.playInterrupt =
                           [](std::uint32_t bits) {
                               if (auto player = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()) {
                                   player->playInterrupt(bits);
                               }
                           },
                       .playResume =
                           [](std::uint32_t bits) {
                               if (auto player = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()) {
                                   player->playResume(bits);
                               }
                           },
                       .enterMoviePlay = ViewControllerNavManager::enterMoviePlayWithPidWithVid,
                       .enterLive = ViewControllerNavManager::enterLiveWithUrlWithStreanID});
    NQMovieAdvertiseData::setBootPictureEraser([](int priority) { BootImageCommand::deleteByPriority(priority); });
    NQAdSequenceViewController::setTabBarHider(ViewControllerNavManager::hideTabBar);

    GlobalInterface::installDownloadTabHooks({.setBadge =
                                                  [](const std::string& badge) {
                                                      const auto tabBar = rootTabBar();
                                                      // The button is tested as well as the bar. A badge
                                                      // set before both exist is not stored for later.
                                                      if (tabBar && tabBar->downloadBtn()) {
                                                          tabBar->downloadBtn()->setBadgeValue(badge);
                                                      }
                                                  },
                                              .isDownloadTabShown =
                                                  [] {
                                                      const auto tabBar = rootTabBar();
                                                      return tabBar &&
                                                             tabBar->isTabbarSelectedOfClass<DownloadViewController>();
                                                  }});

    installDownloadTableLookups();
    installPlayerDownloadQueue();
    NQDownloadProcess::setCellularAlert([] {
        // The alert may come back null, and then nothing is shown.
        if (auto alert = NQAlertView::alertWithIdentifier(NQDownloadProcess::kCellularAlertId, {},
                                                          std::string("我知道了"), {})) {
            alert->show();
        }
    });
    NQPlayProcess::setSystemPlayerSupportTest([](const std::string& path) {
        return NQItunesMovieProcess::sharedItunesMovieProcess()->isSupportedBySystemPlayer(path);
    });

    NQDataModelEngine::setErrorLogWriter([](const std::string& entry) { NQDataCenter::writeToErrorLogFile(entry); });
    FeedbackView::setProblemReporter(&NQDataCenter::uploadErrorLogFileWithPhoneNumWithFeedBackContent);
    // Both directions depend on the app's own delegate class. On the demo page the getter answers
    // 2 whatever was set: after a set of 1, which is dropped, the next get still gives 2.
    NQDataCenter::setUserTypeAccess(
        {.get =
             [] {
                 const auto delegate =
                     std::dynamic_pointer_cast<QiroZazeClientAppDelegate>(GlobalInterface::getAppDelegate());
                 return delegate ? delegate->qiroUserType() : 2;
             },
         .set =
             [](int type) {
                 if (const auto delegate =
                         std::dynamic_pointer_cast<QiroZazeClientAppDelegate>(GlobalInterface::getAppDelegate())) {
                     delegate->setQiroUserType(type);
                 }
             }});

    // Fetching and looking up must use the same cache type, because the local path is derived from
    // the address and the type together. With different types a fetched picture could be sought
    // under another path.
    installOnlineBackgroundCache(
        {.fetch =
             [](const std::string& url) {
                 ImageCacheManager::addCacheImageWithUrlAndFlagNotifyAndType(url, true, ImageCacheManager::kTypeNormal);
             },
         .localPath =
             [](const std::string& url) {
                 return ImageCacheManager::getLocalFilePathFromUrlStringWithType(url, ImageCacheManager::kTypeNormal);
             }});
    // The maker calls create for each path, so no controller is kept here between films.
    NQMoviePlayerManager::setSoftwarePlayerMaker(
        [](const std::string& path) { return NQMediaPlayerController::create(path); });
}

// Nothing runs until the returned function is called. The merge sits in the upload's finish block
// instead of following it as a second statement, which would let it start while the upload was
// still under way and miss the records being sent.
std::function<void()> recentPlayHistoryUploader() {
    return [] {
        NQPlayHistoryCommand::submitToCloudByRecentWithFinishBlock(
            [] { NQPlayHistoryCommand::updateDBWithCloudWithFinishBlock(nullptr); });
    };
}
