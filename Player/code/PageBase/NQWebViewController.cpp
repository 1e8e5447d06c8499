/*
 * Shows a web page with browser controls and hands the service's own play links to the app's
 * player. loadView builds the buttons, the web view and the address strip; viewDidLoad then starts
 * the first load and the timer that removes the strip. From there the web view's callbacks lead:
 * each request is refused, loaded or turned into a player opening, and the end of a load updates
 * the loading view and the history buttons. The strip's pointer becomes null once it starts to
 * slide away, so code that touches it checks it first.
 */
#include "Player/code/PageBase/NQWebViewController.h"

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PageBase/WebPageParts.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Toolbar.h"
#include "service/ServiceConfiguration.h"
#include "ui/LoadingView.h"

#include <array>

namespace {

// Height taken off the page in the tab layout only: 704 - 55 leaves 649 points, while elsewhere
// the web view gets the full 704.
constexpr double kTabBarCut = 55;
constexpr double kStripHeight = 20;
constexpr const char* kPauseVideosScript =
    "var videos = document.querySelectorAll(\"video\"); for (var i = videos.length - 1; i >= 0; i--) { "
    "videos[i].pause(); };";

// Fills in the scheme's default port, so that an address that spells out 443 for https compares
// equal to one that leaves it out.
int effectivePort(const ns::URL& url) {
    if (url.port()) {
        return *url.port();
    }
    return url.scheme() == "https" ? 443 : 80;
}

// The path plays no part. https on host h and https on h with port 443 match; http on h does not
// match either, because the scheme already differs.
bool sameOrigin(const ns::URL& a, const ns::URL& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && effectivePort(a) == effectivePort(b);
}

// From 7.0 on a page's view also lies under the status bar, so the content starts 20 points lower
// than on older systems.
double topOfPage() {
    return ns::DeviceFacts::shared()->systemVersionAtLeast("7.0") ? 64 : 44;
}

} // namespace

NQWebViewController::NQWebViewController(std::string url, std::string title)
    : requestUrl_(std::move(url)), webtitle_(std::move(title)) {}

NQWebViewController::~NQWebViewController() {
    // Drops the strip's timer set in viewDidLoad, which is registered with this object as its
    // target.
    ns::RunLoop::main().cancelPerforms(this);
    if (webView_) {
        webView_->setDelegate({});
        webView_->stopLoading();
    }
}

// Uses the first occurrence of each marker. For "a/vplay/x1.html" start is 2, from is 8 and end is
// 10, which gives "x1". An earlier ".html" in the address makes start >= end and yields "", so
// such an address is not taken for a play link.
std::string NQWebViewController::getVidFromWebUrlString(const std::string& url) {
    static constexpr std::string_view kStart = "vplay/";
    static constexpr std::string_view kEnd = ".html";
    auto start = url.find(kStart);
    auto end = url.find(kEnd);
    if (start == std::string::npos || end == std::string::npos || start >= end) {
        return {};
    }
    auto from = start + kStart.size();
    // "vplay/.html" has from equal to end and gives an empty id. The test also keeps the unsigned
    // end - from from wrapping round.
    return from <= end ? url.substr(from, end - from) : std::string();
}

// Says whether a link may open the player. Without a configuration the answer is false, so a play
// link then loads as an ordinary page.
bool NQWebViewController::isServiceHostURL(const std::string& url) {
    auto link = ns::URL::parse(url);
    if (!link || !link->isHTTP() || link->host().empty()) {
        return false;
    }
    auto config = ServiceConfiguration::shared();
    if (!config) {
        return false;
    }
    // Collected anew on every call, so the answer follows the configuration as it is now.
    std::vector<std::string> bases = {config->testBase(), config->recommendationReplacementBase(),
                                      config->dataCollectionBase(), config->dataCollectionTestBase(),
                                      config->playUrlMergeBase()};
    for (int d = 0; d < ServiceConfiguration::kDomainCount; ++d) {
        bases.push_back(config->staticBase(d));
        bases.push_back(config->dynamicBase(d));
    }
    for (const auto& base : bases) {
        auto parsed = ns::URL::parse(base);
        // A configured base that is empty, does not parse or has no host is passed over and can't
        // match anything.
        if (parsed && parsed->isHTTP() && !parsed->host().empty() && sameOrigin(*parsed, *link)) {
            return true;
        }
    }
    return false;
}

void NQWebViewController::loadView() {
    CommonViewController::loadView();
    auto root = view();
    double top = topOfPage();
    auto bar = topBar();
    imageLogo()->setHidden(true);
    logoBtn()->setHidden(true);

    if (!isShowImSinger_) {
        setHidesBottomBarWhenPushed(true);
    }
    double bottomCut = isShowImSinger_ ? kTabBarCut : 0;

    backButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    backButton_->setFrame({10, 0, 44, 44});
    backButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    backButton_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back.png"), ui::ControlStateNormal);
    backButton_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back_click.png"),
                                            ui::ControlStateHighlighted);
    backButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { back(); }, ui::ControlEventTouchUpInside);
    bar->addSubview(backButton_);

    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(212, 2, 600, 40));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setBackgroundColor(ui::Color());
    titleLabel_->setTextColor(ui::Color::blackColor());
    titleLabel_->setFont(ui::Font::systemFont(20));
    titleLabel_->setText(webtitle_);
    bar->addSubview(titleLabel_);
    // Called before the web view is made, so whenever webView_ is set the back and forward buttons
    // exist too; refreshButtonsStatus relies on this.
    initRightBarButtonsView();

    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, top, 1024, 704 - bottomCut));
    webView_->setBackgroundColor(ui::Color());
    webView_->setOpaque(false);
    webView_->setScalesPageToFit(true);
    webView_->setDelegate(ns::weakSelf(this));
    root->addSubview(webView_);

    addressLabel_ = std::make_shared<ui::Label>(ui::Rect(0, top, 1024, kStripHeight));
    addressLabel_->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    addressLabel_->setTextAlignment(ui::TextAlignment::Center);
    addressLabel_->setTextColor(ui::Color::whiteColor());
    addressLabel_->setFont(ui::Font::systemFont(12));
    addressLabel_->setHidden(false);
    root->addSubview(addressLabel_);
    // The bar sits below the status bar from the start and covers the strip as it slides up.
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    root->bringSubviewToFront(bar.get());
}

// Lays the buttons out from left to right, x growing by each picture's width. With pictures 44
// points wide they start at 0, 44 and 88 and fill the container's 132 points exactly.
void NQWebViewController::initRightBarButtonsView() {
    auto container = std::make_shared<ui::View>(ui::Rect());
    double x = 0;
    auto make = [&](const char* image, void (NQWebViewController::*member)()) {
        auto picture = ui::Image::imageNamed(image);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // A missing picture still leaves a 44 by 44 area to tap.
        ui::Size size = picture ? picture->size() : ui::Size{44, 44};
        button->setFrame({x, 0, size.width, size.height});
        button->setImageForState(picture, ui::ControlStateNormal);
        button->addTarget(
            ns::weakSelf(this), [this, member](ui::Control*, const ui::Event*) { (this->*member)(); },
            ui::ControlEventTouchUpInside);
        container->addSubview(button);
        x += size.width;
        return button;
    };
    goBackButton_ = make("webBackPage.png", &NQWebViewController::goBackAction);
    // There is no history yet; refreshButtonsStatus sets the real state when a load ends or a
    // request is refused.
    goBackButton_->setEnabled(false);
    goForwardButton_ = make("webNextPage.png", &NQWebViewController::goForwardAction);
    goForwardButton_->setEnabled(false);
    refreshButton_ = make("webRefreshPage.png", &NQWebViewController::refreshButtonAction);
    container->setFrame({872, 0, 132, refreshButton_->frame().height()});
    topBar()->addSubview(container);
}

void NQWebViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::string address = requestUrl_;
    if (isShowImSinger_) {
        // Only the local copy is escaped; requestUrl_ keeps the address as it was given.
        address = ns::percentEscape(address, {}, "!$&'()*+,-./:;=?@_~%#[]");
    }
    addLoading();
    webView_->loadRequest({address});
    // The time counts from here, whether or not the page has finished loading by then.
    ns::RunLoop::main().performAfter(kAddressStripDelay, {this, "hiddenAddressLabel", {}},
                                     ns::guard(this, [this] { hiddenAddressLabel(); }));
}

void NQWebViewController::hiddenAddressLabel() {
    if (!addressLabel_ || !topBar()) {
        return;
    }
    // This local reference, copied into the closures, keeps the label alive through the animation
    // after the member is cleared below. The closures don't use the page itself.
    auto strip = addressLabel_;
    ui::Rect frame = strip->frame();
    // The strip ends with its lower edge on the bar's lower edge: with that at 64, a strip 20
    // points high stops at y 44, behind the bar.
    double barBottom = topBar()->frame().origin.y + topBar()->frame().height();
    ui::View::animate(
        kAddressStripSlide,
        [strip, frame, barBottom] {
            strip->setFrame({frame.origin.x, barBottom - frame.height(), frame.width(), frame.height()});
        },
        [strip](bool) { strip->removeFromSuperview(); });
    // Cleared right after the slide is started, so later callbacks leave the moving strip alone
    // and a second call returns at once.
    addressLabel_ = nullptr;
}

void NQWebViewController::hideTabBar(bool hide) {
    ViewControllerNavManager::hideTabBar(hide);
}

void NQWebViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    if (!isShowImSinger_) {
        // Paired with viewWillDisappear, which brings the tab bar back. Both test the same flag,
        // so the tab layout never touches the bar.
        hideTabBar(true);
    }
    // The device may have been turned while another page was in front, so the layout is run again
    // without animation.
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
}

void NQWebViewController::viewWillDisappear(bool animated) {
    CommonViewController::viewWillDisappear(animated);
    stopVideoInWebView();
    if (!isShowImSinger_) {
        hideTabBar(false);
    }
}

void NQWebViewController::viewDidUnload() {
    if (DeviceManager::sysVersionCompareWith("6.0") < 0) {
        CommonViewController::viewDidUnload();
    }
    web_page::tearDownWebView(webView_);
    requestUrl_.clear();
    webtitle_.clear();
}

std::shared_ptr<LoadingView> NQWebViewController::loadingView() const {
    const auto& loading = ltloadingView();
    return loading && loading->superview() ? loading : nullptr;
}

void NQWebViewController::goBackAction() {
    // Asked again although the button is disabled without history: its state is only refreshed
    // when a load ends or is refused, so it can lag behind the web view.
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
    }
}

void NQWebViewController::goForwardAction() {
    if (webView_ && webView_->canGoForward()) {
        webView_->goForward();
    }
}

void NQWebViewController::refreshButtonAction() {
    if (!webView_ || webView_->isLoading()) {
        return;
    }
    // webViewDidStartLoad does not put up the loading view on this page, so it is done by hand;
    // the finish or failure callback takes it down.
    addLoading();
    webView_->reload();
}

void NQWebViewController::refreshButtonsStatus() {
    if (!webView_) {
        return;
    }
    goBackButton_->setEnabled(webView_->canGoBack());
    goForwardButton_->setEnabled(webView_->canGoForward());
}

// Pauses the page's videos before the pop, so that they don't play on during the animation.
// Without a navigation controller the page stays.
void NQWebViewController::back() {
    removeLoading();
    stopVideoInWebView();
    if (auto navigator = navigationController()) {
        navigator->popViewControllerAnimated(true);
    }
}

void NQWebViewController::stopVideoInWebView() {
    if (webView_) {
        (void)webView_->stringByEvaluatingJavaScriptFromString(kPauseVideosScript);
    }
}

// Has three outcomes: an address that is not http or https is refused, a play link on a service
// host opens the player, and everything else loads. Returning false leaves the web view on its
// current page.
bool NQWebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::WebRequest& request,
                                                                          ui::WebViewNavigationType) {
    auto url = ns::URL::parse(request.url);
    if (!url || !url->isHTTP()) {
        // Pages only: script, file and data addresses never run here.
        removeLoading();
        // A refused request starts no load, so no finish or failure callback will come to do this
        // for it.
        refreshButtonsStatus();
        return false;
    }
    // Set before the play link test, so the strip also shows the address of a link that goes to
    // the player.
    if (addressLabel_) {
        addressLabel_->setText(request.url);
    }
    std::string vid = getVidFromWebUrlString(request.url);
    // Both conditions are needed: an address with "vplay/" on a foreign host loads as a normal
    // page.
    if (isBlankString(vid) || !isServiceHostURL(request.url)) {
        return true;
    }
    stopVideoInWebView();
    // The id from the link travels in the album id's place, together with type "4"; the video id
    // and title stay empty.
    ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
        vid, "4", "", "", kPlayFromWebPage);
    removeLoading();
    return false;
}

void NQWebViewController::webViewDidStartLoad(ui::WebView&) {
    if (addressLabel_) {
        // Undoes the hiding done after a failed load, as long as the strip has not slid away yet.
        addressLabel_->setHidden(false);
    }
}

void NQWebViewController::webViewDidFinishLoad(ui::WebView&) {
    removeLoading();
    refreshButtonsStatus();
}

void NQWebViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::WebError&) {
    removeLoading();
    refreshButtonsStatus();
    if (addressLabel_) {
        addressLabel_->setHidden(true);
    }
}
