/*
 * Turns jump requests, such as a numeric jump code with its album or web data, into pages, players
 * or browser launches. The pages and players come through hooks in one shared state object, so the
 * hooks have to be filled in before the requests that use them; an unset opening hook is logged
 * and an unset closing hook is skipped. Pages are pushed on the navigator the root tab bar shows.
 * Jumps that leave the app first store their address and show a confirmation, whose answer comes
 * back by alert tag and opens or drops that address.
 */
#include "Player/code/PageBase/ViewControllerNavManager.h"

#include "Player/code/PageBase/NQWebViewController.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/Window.h"
#include "service/ServiceConfiguration.h"
#include "ui/NQAlertView.h"
#include "ui/NQBrowserOpener.h"

#include <filesystem>

namespace {

enum JumpCode { kDetail = 1, kPlay = 2, kBrowser = 3, kTopics = 4, kWebPage = 5, kLive = 6, kMyPage = 7, kStream = 9 };

constexpr int kAlertOpenInBrowser = 63;
constexpr int kAlertNetworkFailure = 28;

// Everything here lives in one object, so resetting it clears the hooks, the addresses and the
// host together.
struct NavState {
    ViewControllerNavTargets targets;
    // This and the next field each hold one address waiting for its confirmation. There is one
    // slot per kind, so a second jump of the same kind before the answer replaces the first
    // address.
    std::string strWebUrl;
    std::string strJumpoutPlayUrl;
    std::string megaTVShopUrl;
    // Empty means no host was set, and playPageUrlOfAlbum then derives one from the service
    // configuration.
    std::string mainWebHost;
};

NavState& state() {
    static NavState s; // main thread only
    return s;
}

void notAvailable(const char* what) {
    ns::log::warning(std::string("navigation: ") + what + " is not available");
}

// Gives null while there is no app delegate or no window, so callers have to test the result.
std::shared_ptr<ui::ViewController> rootController() {
    auto delegate = GlobalInterface::getAppDelegate();
    auto window = delegate ? delegate->window() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

void dismissPresented() {
    auto root = rootController();
    if (root && root->presentedViewController()) {
        root->dismissViewController(false);
    }
}

void closeDetail() {
    if (auto& fn = state().targets.closeDetail) {
        fn(false);
    }
}

// Like the other close helpers, this does nothing when its hook is unset, which lets the jump code
// call them without knowing what is open.
void closeFirstPagePopUp() {
    if (auto& fn = state().targets.closeFirstPagePopUp) {
        fn(false);
    }
}

void closePlayer() {
    if (auto& fn = state().targets.closePlayer) {
        fn(false);
    }
}

// Accepts null so that the result of make can be passed straight in. Without a shown navigator the
// page is simply released.
void pushOnShownNavigator(const std::shared_ptr<ui::ViewController>& page) {
    if (!page) {
        return;
    }
    if (auto navigator = ViewControllerNavManager::shownNavigator()) {
        navigator->pushViewController(page, true);
    }
}

// An unset factory and a factory that returns null end the same way: one log line naming the page,
// and a null result.
std::shared_ptr<ui::ViewController> make(const std::function<std::shared_ptr<ui::ViewController>()>& factory,
                                         const char* what) {
    auto page = factory ? factory() : nullptr;
    if (!page) {
        notAvailable(what);
    }
    return page;
}

void playLiving(const std::string& url, const std::string& title, int playFrom) {
    if (auto& fn = state().targets.playLivingUrl) {
        fn(url, title, playFrom);
    } else {
        notAvailable("the live player");
    }
}

void playLivingStream(const std::string& url, const std::string& streamCode, const std::string& tm,
                      const std::string& title, int playFrom) {
    if (auto& fn = state().targets.playLivingStream) {
        fn(url, streamCode, tm, title, playFrom);
    } else {
        notAvailable("the live player");
    }
}

// Answers the two confirmations of the dispatcher; the alert holds it weakly, so one instance lives for the run.
class JumpConfirmationDelegate : public ui::AlertViewDelegate {
public:
    // The tag is all that links an answer to its jump; the address itself waits in the shared
    // state.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override {
        ViewControllerNavManager::confirmationClickedButtonAtIndex(alert.tag(), buttonIndex);
    }
};

std::shared_ptr<JumpConfirmationDelegate> confirmationDelegate() {
    static auto delegate = std::make_shared<JumpConfirmationDelegate>();
    return delegate;
}

// Both confirmations use the same alert text, so only the tag tells them apart when the answer
// arrives.
void showConfirmation(int tag) {
    auto alert =
        NQAlertView::alertWithIdentifier(kAlertOpenInBrowser, confirmationDelegate(), std::string("取消"), {"确定"});
    if (!alert) {
        return; // no text for the id: nothing is shown
    }
    // Has to be set before the alert is shown, because the answer handler picks the stored address
    // by it.
    alert->setTag(tag);
    alert->show();
}

} // namespace

ViewControllerNavTargets& ViewControllerNavManager::targets() {
    return state().targets;
}

// Also clears both waiting addresses, the shop address and the main host, so these need setting
// again afterwards. The state is assigned in place, so a reference obtained from targets() stays
// valid but then sees empty hooks.
void ViewControllerNavManager::resetTargets() {
    state() = NavState{};
}

std::shared_ptr<ui::NavigationController> ViewControllerNavManager::shownNavigator() {
    // The root tab bar holds exactly the navigator it shows; pushing there puts the page in front of the user.
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(rootController());
    if (!tabs) {
        return nullptr;
    }
    if (auto shown = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController())) {
        return shown;
    }
    // Reached when the selected controller is missing or is not a navigator; the first navigator
    // in tab order is used instead.
    for (const auto& controller : tabs->viewControllers()) {
        if (auto navigator = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
            return navigator;
        }
    }
    return nullptr;
}

void ViewControllerNavManager::setMainWebHost(std::string host) {
    state().mainWebHost = std::move(host);
}

std::string ViewControllerNavManager::playPageUrlOfAlbum(const std::string& albumId) {
    std::string host = state().mainWebHost;
    if (host.empty()) {
        auto config = ServiceConfiguration::shared();
        auto base = config ? ns::URL::parse(config->staticBase(0)) : std::nullopt;
        // Only scheme, host and port of the configured base are kept. A base on host h with port
        // 8080 and some path gives h:8080 behind its scheme, without the path.
        if (base && base->isHTTP() && !base->host().empty()) {
            host = base->scheme() + "://" + base->host() + (base->port() ? ":" + std::to_string(*base->port()) : "");
        }
    }
    // Strips every trailing slash, since the path added below starts with one. With no host at
    // all, album 12 yields just "/ptv/vplay/12.html".
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    return host + "/ptv/vplay/" + albumId + ".html";
}

// The parameters are joined with "&", so the address passed in must already carry a query. One
// ending in "?id=7" becomes "?id=7&pcode=" plus the code, then "&version=" plus the bundle
// version. Without a configuration the code is left empty.
std::string ViewControllerNavManager::liveUrlWithProductCode(const std::string& url) {
    auto config = ServiceConfiguration::shared();
    std::string pcode = config ? config->productCode() : std::string();
    return url + "&pcode=" + pcode + "&version=" + ns::Bundle::shared()->version();
}

void ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
    int at, bool needJump, const std::string& albumId, const std::string& videoType, const std::string& title,
    const std::string& webUrl, const std::string& albumScore, int playFrom) {
    // An outside play jump for video type 1 shows the detail pop-up instead. So code 2 with
    // needJump and type "1" becomes code 1, while type "3" stays a play jump and asks for
    // confirmation below.
    if (needJump && at == kPlay && ns::intValue(videoType) == 1) {
        at = kDetail;
    }
    switch (at) {
    case kDetail:
        // The strings are captured by value because the reference parameters may be gone when the
        // block runs.
        ns::dispatchAsyncMain([albumId, videoType, title, albumScore] {
            dismissPresented();
            closeDetail();
            closeFirstPagePopUp();
            closePlayer();
            // Opening waits for a second pass of the main queue, so the closings above, and
            // main-queue work they queued, come before the new pop-up.
            ns::dispatchAsyncMain([albumId, videoType, title, albumScore] {
                if (auto& fn = state().targets.showDetail) {
                    fn(albumId, videoType, title, albumScore);
                } else {
                    notAvailable("the detail pop-up");
                }
            });
        });
        break;
    case kPlay:
        closeFirstPagePopUp();
        dismissPresented();
        // With needJump the detail pop-up stays open, as the user may still decline; it is closed
        // only when the player starts at once.
        if (needJump) {
            // The address is stored before the confirmation is queued, so it is in place whenever
            // the answer comes.
            state().strJumpoutPlayUrl = playPageUrlOfAlbum(albumId);
            ns::dispatchAsyncMain([] { showConfirmation(kJumpoutPlayConfirmTag); });
        } else {
            closeDetail();
            navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(albumId, videoType, "", title,
                                                                                     playFrom);
        }
        break;
    case kBrowser:
        // A blank address is not filtered here; openUrl rejects it after the user confirms.
        state().strWebUrl = webUrl;
        ns::dispatchAsyncMain([] { showConfirmation(kWebUrlConfirmTag); });
        break;
    case kTopics:
        pushOnShownNavigator(make(state().targets.makeTopicsPage, "the topics page"));
        break;
    case kWebPage:
        if (isBlankString(webUrl)) {
            break;
        }
        if (NetworkReachability::connectedToNetwork()) {
            // The failure alert shares the confirmation delegate, so its answer also passes
            // through confirmationClickedButtonAtIndex.
            pushOnShownNavigator(std::make_shared<NQWebViewController>(webUrl, title));
        } else if (auto alert = NQAlertView::alertWithIdentifier(kAlertNetworkFailure, confirmationDelegate(),
                                                                 std::nullopt, {"确定"})) {
            alert->show();
        }
        break;
    case kLive:
        if (!isBlankString(webUrl)) {
            playLiving(liveUrlWithProductCode(webUrl), title, playFrom);
        }
        break;
    case kMyPage:
        // The page is made separately from the push so that the notification goes out only when a
        // page exists, and after the push was attempted.
        if (auto page = make(state().targets.makeMyPage, "the my page")) {
            pushOnShownNavigator(page);
            ns::NotificationCenter::shared()->post(kJumpToMyQiroNotification);
        }
        break;
    case kStream:
        // Unlike the live case, the address is handed over unchanged, without product code and
        // version, and with an empty title.
        playLiving(webUrl, "", playFrom);
        break;
    default:
        break; // 8 and unknown codes open nothing
    }
}

void ViewControllerNavManager::
    enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
        int at, bool, const std::string&, const std::string&, const std::string& title, const std::string& webUrl,
        const std::string& streamCode, const std::string& tm, const std::string&, int playFrom) {
    // This variant serves only the live code; any other code, or a blank address, returns without
    // opening anything.
    if (at != kLive || isBlankString(webUrl)) {
        return;
    }
    playLivingStream(liveUrlWithProductCode(webUrl), streamCode, tm, title, playFrom);
}

void ViewControllerNavManager::enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom(
    const std::string& movieId, const std::string& movieType, const std::string& vid, int /*offset*/,
    const std::string& title, int playFrom) {
    dismissPresented();
    navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(movieId, movieType, vid, title, playFrom);
}

void ViewControllerNavManager::enterMoviePlayWithPidWithVid(const std::string& albumId, const std::string& vid) {
    // With no album id the video id takes its place, and the type follows from that. Album "12"
    // with video "34" plays as type "1"; an empty album with video "34" plays id "34" as type "3".
    // Equal ids also give "3".
    std::string id = albumId.empty() ? vid : albumId;
    std::string type = id == vid ? "3" : "1";
    navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(id, type, vid, "", kDefaultPlayFrom);
}

void ViewControllerNavManager::enterDownloadedPlay(const std::string& vid, const std::string& title, int playFrom) {
    if (auto& fn = state().targets.playDownloaded) {
        fn(vid, title, playFrom);
    } else {
        notAvailable("the player");
    }
}

void ViewControllerNavManager::enterImportedFilePlay(const std::string& path, const std::string& title, int playFrom) {
    if (auto& fn = state().targets.playImportedFile) {
        fn(path, title, playFrom);
    } else {
        notAvailable("the player");
    }
}

void ViewControllerNavManager::enterLiveWithUrlWithStreanID(const std::string& url, const std::string& streamId) {
    // The running player is dismissed before the new stream starts. The address is passed on as it
    // is, so product code and version are not added here.
    if (auto& fn = state().targets.dismissPlayer) {
        fn(false);
    }
    playLivingStream(url, streamId, "", "", kDefaultPlayFrom);
}

void ViewControllerNavManager::enterLiveChannel(const std::string& code) {
    if (auto& fn = state().targets.gotoLiveController) {
        fn(code);
    } else {
        notAvailable("the live page");
    }
}

void ViewControllerNavManager::enterChannelWithInitTypeWithFilterArray(const std::string& cid, int initType,
                                                                       const ns::Value& filters) {
    // Uses the same two main-queue passes as the detail jump: the pop-up closes in the first, the
    // channel page opens in the second. The arguments are copied into both blocks.
    ns::dispatchAsyncMain([cid, initType, filters] {
        closeDetail();
        ns::dispatchAsyncMain([cid, initType, filters] {
            if (auto& fn = state().targets.gotoNewChannelController) {
                fn(cid, initType, filters);
            } else {
                notAvailable("the channel page");
            }
        });
    });
}

void ViewControllerNavManager::hideTabBar(bool hide) {
    // A set hook takes over completely; the root tab bar is changed directly only when there is
    // none.
    if (auto& fn = state().targets.hideTabBar) {
        fn(hide);
        return;
    }
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(rootController())) {
        tabs->setTabBarHidden(hide);
    }
}

// The result tells whether an address was given, not whether a program opened it: false for a
// blank one, true for all others.
bool ViewControllerNavManager::openUrl(const std::string& url) {
    if (isBlankString(url)) {
        return false;
    }
    // The application hands only http(s) addresses to the desktop opener, as one argument without a shell. A web
    // address no browser could take (no opener installed, or one that ends without a browser) is told to the user,
    // who asked for it.
    if (auto application = ui::Application::shared()) {
        if (application->canOpenURL(url) && !nq_browser::open(url, kCannotOpenWebText)) {
            ns::log::warning("no program of this system opened " + url);
        }
    }
    return true;
}

bool ViewControllerNavManager::shouldShowLowSpaceWarning() {
    if (DeviceManager::freeSpace() >= kLowSpaceLimit) {
        return false;
    }
    // The error code form keeps a missing or unreadable cache folder from throwing. Such a folder
    // is treated like an empty one, and the version comparison below decides.
    std::error_code error;
    std::filesystem::directory_iterator entries(FileManager::appMovieCachePath(), error);
    // One entry in the folder is enough to warn, whatever the system version.
    if (!error && entries != std::filesystem::directory_iterator()) {
        return true;
    }
    return DeviceManager::sysVersionCompareWith("5.0.1") < 0;
}

void ViewControllerNavManager::confirmationClickedButtonAtIndex(int tag, int buttonIndex) {
    auto& s = state();
    if (tag == kJumpoutPlayConfirmTag) {
        // The address is taken out and its slot emptied before anything opens, whichever button
        // was pressed, so a declined address cannot be opened by a later answer.
        std::string url = std::move(s.strJumpoutPlayUrl);
        s.strJumpoutPlayUrl.clear();
        // Index 1 is the confirming button, after the cancel button at 0.
        if (buttonIndex == 1) {
            openUrl(url);
        }
    } else if (tag == kWebUrlConfirmTag) {
        std::string url = std::move(s.strWebUrl);
        s.strWebUrl.clear();
        if (buttonIndex == 1) {
            openUrl(url);
        }
    }
    // Runs for either button and for alerts with other tags too, after the waiting address has
    // been dealt with.
    if (auto& fn = s.targets.confirmationAnswered) {
        fn();
    }
}

// Returns a reference to the live slot, so its content changes with the next browser jump or
// answer; copy it to keep it.
const std::string& ViewControllerNavManager::strWebUrl() {
    return state().strWebUrl;
}

const std::string& ViewControllerNavManager::strJumpoutPlayUrl() {
    return state().strJumpoutPlayUrl;
}

void ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
    const std::string& albumId, const std::string& albumType, const std::string& vid, const std::string& title,
    int playFrom) {
    // Requests without a playback offset go through here, and the player hook then receives -1 as
    // the offset.
    navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithOffsetWithVideoTitleAndPlayFrom(albumId, albumType, vid, -1,
                                                                                       title, playFrom);
}

void ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithOffsetWithVideoTitleAndPlayFrom(
    const std::string& albumId, const std::string& albumType, const std::string& vid, int offset,
    const std::string& title, int playFrom) {
    if (auto& fn = state().targets.playMovie) {
        // The type becomes a number and moves ahead of the id, so the hook's argument order
        // differs from this method's.
        fn(ns::intValue(albumType), albumId, vid, offset, title, playFrom);
    } else {
        notAvailable("the player");
    }
}

std::shared_ptr<ui::ViewController>
ViewControllerNavManager::navToZXingWidgetControllerWithScanType(const std::shared_ptr<ui::ViewController>& caller,
                                                                 int scanType) {
    auto& factory = state().targets.makeQRScanner;
    auto scanner = factory ? factory(caller, scanType) : nullptr;
    if (!scanner) {
        notAvailable("the QR scanner");
        return nullptr;
    }
    // The scanner is pushed only when the caller sits in a navigator. Otherwise it is still
    // returned, unpushed, so a non-null result does not prove that it is on screen.
    if (auto navigator = caller ? caller->navigationController() : nullptr) {
        navigator->pushViewController(scanner, true);
    }
    return scanner;
}

void ViewControllerNavManager::navToWebviewWithWebUrlWithWebTitle(const std::shared_ptr<ui::ViewController>&,
                                                                  const std::string&, const std::string&) {}

void ViewControllerNavManager::navToMegaTV(const std::shared_ptr<ui::ViewController>& caller) {
    navToWebviewWithWebUrlWithWebTitle(caller, state().megaTVShopUrl, "巨屏电视");
}

void ViewControllerNavManager::setMegaTVShopUrl(std::string url) {
    state().megaTVShopUrl = std::move(url);
}
