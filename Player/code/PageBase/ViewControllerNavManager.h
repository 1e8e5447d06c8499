#pragma once

// The app's navigation entries and its jump dispatcher: every page that shows a poster, a focus picture, a search
// hit, a history row or a push message opens its target through these class operations. A jump code (an item's
// "at") picks the action:
//
//   1 detail pop-up      2 pop-up player (or, with needJump, the play page in the browser after a confirmation)
//   3 browser page after a confirmation   4 topics page   5 in-app web page   6 live stream   7 my page
//   8 and any other code: nothing         9 a stream address, unchanged
//
// The pages and pop-ups the entries open belong to subsystems above this one (player, detail, catalogue, my page,
// search, account, the root tab bar). They are reached through ViewControllerNavTargets, which the app fills at
// launch; each target left empty is answered by a stand-in that logs "not available" and opens nothing.
// Pages of codes 4, 5 and 7 are pushed on the navigator the root tab bar shows now (the one the user sees).
// Only http and https addresses go to the system opener, always as one argument (Application::openURL).
//
// Thread: main thread only. Codes 1, 2 (with needJump), 3 and enterChannel defer their work to later turns of
// the main run loop, in the order the entries name it. The two confirmation addresses are held here from the
// dispatcher call until the user answers (a later call replaces them).

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class NavigationController;
class ViewController;
} // namespace ui
class NQHistoryViewBase;
class NQLoginViewControllerDelegate;

// What the entries open. Each member may be left empty; the app (or the subsystem that owns the target) sets it.
struct ViewControllerNavTargets {
    // --- The shared pop-up player container ---
    // Prepares the player for an album or video (album type as an integer, offset -1 for none) and shows it.
    std::function<void(int albumType, const std::string& albumId, const std::string& vid, int offset,
                       const std::string& title, int playFrom)>
        playMovie;
    // Prepares the player for a live or stream address and shows it.
    std::function<void(const std::string& url, const std::string& title, int playFrom)> playLivingUrl;
    // The same with the stream code and the tm value of a signed live stream.
    std::function<void(const std::string& url, const std::string& streamCode, const std::string& tm,
                       const std::string& title, int playFrom)>
        playLivingStream;
    // Prepares the player for a downloaded video (by its vid) or an imported file (by its path) and shows it.
    std::function<void(const std::string& vid, const std::string& title, int playFrom)> playDownloaded;
    std::function<void(const std::string& path, const std::string& title, int playFrom)> playImportedFile;
    // Closes the shared container (close: of the instance); nothing when there is none.
    std::function<void(bool animated)> closePlayer;
    // Dismisses the container and drops the shared instance (+dismiss:).
    std::function<void(bool animated)> dismissPlayer;

    // --- The shared detail pop-up ---
    std::function<void(const std::string& albumId, const std::string& type, const std::string& title,
                       const std::string& score)>
        showDetail;
    std::function<void(bool animated)> closeDetail;

    // --- The first-page recommendation pop-up ---
    std::function<void(bool animated)> closeFirstPagePopUp;

    // --- Pages pushed on a navigator (null: not available) ---
    std::function<std::shared_ptr<ui::ViewController>()> makeTopicsPage; // topics page, type 1
    std::function<std::shared_ptr<ui::ViewController>()> makeMyPage;     // the my page
    std::function<std::shared_ptr<ui::ViewController>(const std::string& entry)> makeSearchPage;
    std::function<std::shared_ptr<ui::ViewController>()> makeExchangeAppPage; // recommended apps
    // The QR scanner with the caller as its delegate.
    std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<ui::ViewController>& caller, int scanType)>
        makeQRScanner;

    // The shared play-history pop-up (null: not available).
    std::function<std::shared_ptr<NQHistoryViewBase>()> sharedHistoryView;
    // A new login page (a pop-up page) telling `delegate` of a success.
    std::function<std::shared_ptr<ui::ViewController>(std::weak_ptr<NQLoginViewControllerDelegate> delegate)>
        makeLoginPage;

    // --- The root tab bar ---
    std::function<void(bool hide)> hideTabBar; // empty: the platform tab bar of the root controller
    std::function<void(const std::string& liveCode)> gotoLiveController;
    std::function<void(const std::string& cid, int initType, const ns::Value& filters)> gotoNewChannelController;

    // After each answer of a jump confirmation (the app clears its push prompt here).
    std::function<void()> confirmationAnswered;
};

class ViewControllerNavManager {
public:
    ViewControllerNavManager() = delete;

    // Alert tags of the two confirmations.
    static constexpr int kWebUrlConfirmTag = 101;
    static constexpr int kJumpoutPlayConfirmTag = 102;
    // Play-from value of the entries that take none.
    static constexpr int kDefaultPlayFrom = 7;
    static constexpr const char* kJumpToMyQiroNotification = "jumpToMyQiro";
    static constexpr std::int64_t kLowSpaceLimit = 1073741824; // 1 GiB

    // The process-wide targets; installers set the members they own. resetTargets empties all (tests).
    static ViewControllerNavTargets& targets();
    static void resetTargets();

    // --- The jump dispatcher and the app delegate's entries ---
    static void enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        int at, bool needJump, const std::string& albumId, const std::string& videoType, const std::string& title,
        const std::string& webUrl, const std::string& albumScore, int playFrom);
    // Live variant: only code 6 with a non-blank address does anything.
    static void enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
        int at, bool needJump, const std::string& albumId, const std::string& videoType, const std::string& title,
        const std::string& webUrl, const std::string& streamCode, const std::string& tm, const std::string& albumScore,
        int playFrom);
    // The offset is not passed on: the player opens at its default position.
    static void enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom(
        const std::string& movieId, const std::string& movieType, const std::string& vid, int offset,
        const std::string& title, int playFrom);
    static void enterMoviePlayWithPidWithVid(const std::string& albumId, const std::string& vid);
    // The download centre's tiles: a downloaded video, an imported file.
    static void enterDownloadedPlay(const std::string& vid, const std::string& title, int playFrom);
    static void enterImportedFilePlay(const std::string& path, const std::string& title, int playFrom);
    static void enterLiveWithUrlWithStreanID(const std::string& url, const std::string& streamId);
    static void enterLiveChannel(const std::string& code);
    static void enterChannelWithInitTypeWithFilterArray(const std::string& cid, int initType, const ns::Value& filters);
    static void hideTabBar(bool hide);
    // NO for a blank text; otherwise hands an http(s) address to the system and answers YES whether or not it
    // opened (other schemes are not opened, but still answer YES: the callers ignore the answer). A web address
    // no program could be started for shows kCannotOpenWebText in the shared toast.
    static bool openUrl(const std::string& url);
    static constexpr const char* kCannotOpenWebText = "无法打开网页\n本机没有可以打开网址的程序";
    static bool shouldShowLowSpaceWarning();

    // The answer of a confirmation (tags 101 and 102); button 1 is "确定".
    static void confirmationClickedButtonAtIndex(int tag, int buttonIndex);
    // The addresses waiting for a confirmation, empty when none.
    static const std::string& strWebUrl();
    static const std::string& strJumpoutPlayUrl();

    // --- Player entries ---
    static void navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(const std::string& albumId,
                                                                                         const std::string& albumType,
                                                                                         const std::string& vid,
                                                                                         const std::string& title,
                                                                                         int playFrom);
    static void navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithOffsetWithVideoTitleAndPlayFrom(
        const std::string& albumId, const std::string& albumType, const std::string& vid, int offset,
        const std::string& title, int playFrom);
    // Pushes the QR scanner on the caller's navigator and returns it (null when not available).
    static std::shared_ptr<ui::ViewController>
    navToZXingWidgetControllerWithScanType(const std::shared_ptr<ui::ViewController>& caller, int scanType);
    // Opens nothing (the live player's shop and information buttons rely on it).
    static void navToWebviewWithWebUrlWithWebTitle(const std::shared_ptr<ui::ViewController>& caller,
                                                   const std::string& url, const std::string& title);
    static void navToMegaTV(const std::shared_ptr<ui::ViewController>& caller);
    // The shop page address navToMegaTV passes on (a setting; nothing opens it).
    static void setMegaTVShopUrl(std::string url);

    // --- Helpers of the entries ---
    // The navigator the root tab bar shows now, or null without an app delegate, window or root tab bar.
    static std::shared_ptr<ui::NavigationController> shownNavigator();
    // The main web host ("scheme://host[:port]", a setting); unset, the host of the service's first API base.
    static void setMainWebHost(std::string host);
    // The service's web play page of an album ("/ptv/vplay/<id>.html" on the main web host).
    static std::string playPageUrlOfAlbum(const std::string& albumId);
    // The live address with the product code and bundle version appended.
    static std::string liveUrlWithProductCode(const std::string& url);
};
