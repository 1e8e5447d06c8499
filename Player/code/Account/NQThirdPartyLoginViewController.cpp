/*
 * Runs a web login through web view callbacks: show() picks the page or the failure view, the load
 * filter moves the callback address to a second web view, and the finish callback reads the answer
 * there. Both web views use this object as their delegate, so the tag is what tells them apart.
 * The token reaches the final report through SettingManager rather than a parameter, so the
 * delegate has to store the login before its callback returns.
 */
#include "Player/code/Account/NQThirdPartyLoginViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Utility/AlertTexts.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "ui/Palette.h"

namespace {

constexpr double kWebTop = 44;

int effectivePort(const ns::URL& url) {
    return url.port().value_or(url.scheme() == "https" ? 443 : 80);
}

} // namespace

// The web view and spinner are made here rather than in loadView, because loadWebView uses both
// and may run before the view is loaded. The web view's delegate has to wait until then, since a
// weak reference to this object needs an owning shared pointer, which does not exist yet during
// construction.
NQThirdPartyLoginViewController::NQThirdPartyLoginViewController(int loginType) : loginType_(loginType) {
    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, kWebTop, kPageWidth, kPageHeight - kWebTop));
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indicatorView_->setHidesWhenStopped(true);
    indicatorView_->setCenter(webView_->center());
    lblTitle()->setText(loginType == kQQ ? "QQ登录" : loginType == kSinaWeibo ? "新浪微博登录" : "");
    // No earlier web login of any service is reused.
    ui::WebView::clearCookies();
}

NQThirdPartyLoginViewController::~NQThirdPartyLoginViewController() {
    for (const auto& web : {webView_, tempWebView_}) {
        if (web) {
            // Detaching the delegate before stopping keeps a cancelled load from calling back into
            // an object that is being destroyed. tempWebView_ is null when no callback page was
            // ever reached.
            web->setDelegate({});
            web->stopLoading();
        }
    }
    indicatorView_->stopAnimating();
}

std::string NQThirdPartyLoginViewController::authorisationUrl(int loginType) {
    if (loginType == kSinaWeibo) {
        return account_form::accountPageUrl("/oauth/appsina?display=mobile&plat=mobile_tv");
    }
    if (loginType == kQQ) {
        return account_form::accountPageUrl("/oauth/appqq?display=mobile&plat=mobile_tv");
    }
    return "";
}

bool NQThirdPartyLoginViewController::isCallbackUrl(const std::string& text) {
    const auto url = ns::URL::parse(text);
    const auto account = ns::URL::parse(ServiceConfiguration::shared()->accountHost());
    if (!url || !account || !url->isHTTP() || !url->user().empty() || !url->hasQuery()) {
        return false;
    }
    // Scheme and host must match exactly, so an http address is refused when the account host is
    // https, even with the same host name.
    if (url->scheme() != account->scheme() || url->host() != account->host() ||
        effectivePort(*url) != effectivePort(*account)) {
        return false;
    }
    const std::string& path = url->path();
    // The slash is part of the test, so "/oauth/appqqcallbackdata" passes and
    // "/oauth/myappqqcallbackdata" does not. Whatever comes before that slash is left open.
    return path.ends_with("/appsinacallbackdata") || path.ends_with("/appqqcallbackdata");
}

void NQThirdPartyLoginViewController::loadView() {
    CommonPopViewController::loadView();
    view()->setBackgroundColor(ui::Color::blackColor());
    const ui::Rect bounds = view()->bounds();
    // Replaces the constructor's frame, which was based on the nominal page size. With bounds 700
    // high the web view gets 656 and its centre lies at 44 + 328 = 372, so the spinner must be
    // centred after this line.
    webView_->setFrame(ui::Rect(0, kWebTop, bounds.width(), bounds.height() - kWebTop));
    view()->addSubview(webView_);
    indicatorView_->setCenter(webView_->center());
    view()->addSubview(indicatorView_);
}

// Expects a dictionary that callbackAnswer has accepted, as the user id is not checked again here.
// The synchronize call stays last so that it covers all the values set before it.
void NQThirdPartyLoginViewController::storeLogin(const ns::Value& answer) {
    const ns::Value bean = answer.value("bean");
    SettingManager::setUserCenterUserInfo(bean);
    SettingManager::setUserCenterUserName(safeString(bean.value("nickname")));
    SettingManager::setUserCenterPassword(std::nullopt);
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kThirdPartyLoginKey);
    SettingManager::setUserCenterTVToken(safeString(answer.value("sso_tk")));
    ns::UserDefaults::shared()->synchronize();
}

void NQThirdPartyLoginViewController::show() {
    if (NetworkReachability::connectedToNetwork()) {
        loadWebView();
    } else {
        showRequestFailView();
    }
}

void NQThirdPartyLoginViewController::loadWebView() {
    hideRequestFailView();
    // Set before the request starts, so that the load filter sees the very first address.
    webView_->setDelegate(ns::weakSelf<ui::WebViewDelegate>(this));
    const std::string url = authorisationUrl(loginType_);
    if (!url.empty()) {
        webView_->loadRequest({url, "GET"});
    }
    indicatorView_->startAnimating();
}

void NQThirdPartyLoginViewController::showRequestFailView() {
    indicatorView_->setHidden(true);
    webView_->setHidden(true);
    if (tempWebView_) {
        tempWebView_->setHidden(true);
    }
    // The failure view is built once and afterwards only shown or hidden. The network notice
    // belongs to that first build, so later calls show the view without it.
    if (!viewRequestFail_) {
        NetworkReachability::theNetOutOfSeverce();
        const ui::Rect bounds = view()->bounds();
        viewRequestFail_ = std::make_shared<ui::View>(ui::Rect(0, 0, 290, 50));
        viewRequestFail_->setBackgroundColor(ui::Color::clearColor());
        // Centred across, but 28 points above the middle: bounds of 1000 by 656 give the point
        // (500, 300).
        viewRequestFail_->setCenter(ui::Point{bounds.width() / 2, (bounds.height() - 56) / 2});
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
        picture->setImage(ui::Image::imageNamed("common_nodata_tips.png"));
        viewRequestFail_->addSubview(picture);
        auto label = std::make_shared<ui::Label>(ui::Rect(55, 0, 160, 50));
        label->setBackgroundColor(ui::Color::clearColor());
        label->setFont(ui::Font::systemFont(20));
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setTextColor(ui::Color::rgb255(166, 166, 166));
        label->setText(AlertTexts::kLoadFailedText);
        viewRequestFail_->addSubview(label);
        auto reload = std::make_shared<ui::Button>(ui::Rect(213, 0, 100, 50));
        reload->setTitleForState(std::string(AlertTexts::kReloadText), ui::ControlStateNormal);
        reload->setTitleColorForState(palette::brandRed(), ui::ControlStateNormal);
        reload->titleLabel()->setFont(ui::Font::systemFont(24));
        // The page owns this button through viewRequestFail_, so a strong reference to the page in
        // the handler would keep both alive for good.
        reload->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { reloadFailRequestData(); },
            ui::ControlEventTouchUpInside);
        viewRequestFail_->addSubview(reload);
        view()->addSubview(viewRequestFail_);
    }
    viewRequestFail_->setHidden(false);
    view()->bringSubviewToFront(viewRequestFail_.get());
}

void NQThirdPartyLoginViewController::hideRequestFailView() {
    indicatorView_->setHidden(false);
    webView_->setHidden(false);
    if (tempWebView_) {
        tempWebView_->setHidden(false);
    }
    if (viewRequestFail_) {
        viewRequestFail_->setHidden(true);
    }
}

// The failure view is already up when this runs, so without a network only the notice is repeated.
void NQThirdPartyLoginViewController::reloadFailRequestData() {
    if (NetworkReachability::connectedToNetwork()) {
        loadWebView();
    } else {
        NetworkReachability::theNetOutOfSeverce();
    }
}

bool NQThirdPartyLoginViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& view,
                                                                                      const ui::WebRequest& request,
                                                                                      ui::WebViewNavigationType) {
    const auto url = ns::URL::parse(request.url);
    if (!url || !url->isHTTP()) {
        return false;
    }
    // The off-screen view has to pass here even for the callback address. Otherwise its own load
    // would be refused and replaced by another off-screen view, without end.
    if (!isCallbackUrl(request.url) || view.tag() == kOffScreenTag) {
        return true;
    }
    // The callback page is read off screen; the visible view keeps the last authorisation page.
    if (tempWebView_) {
        // An earlier off-screen load is silenced before it is replaced, so that it cannot deliver
        // a second answer later.
        tempWebView_->setDelegate({});
        tempWebView_->stopLoading();
    }
    tempWebView_ = std::make_shared<ui::WebView>(webView_->frame());
    // Tag and delegate come before the load: without the tag the filter would take this view for
    // the visible one. Only the address is carried over, and the request is always a GET.
    tempWebView_->setTag(kOffScreenTag);
    tempWebView_->setDelegate(ns::weakSelf<ui::WebViewDelegate>(this));
    tempWebView_->loadRequest({request.url, "GET"});
    return false;
}

void NQThirdPartyLoginViewController::webViewDidFinishLoad(ui::WebView& view) {
    indicatorView_->stopAnimating();
    if (view.tag() != kOffScreenTag) {
        return; // the result is read only from the off-screen load
    }
    // The address is asked of the page itself because the off-screen view may follow any http or
    // https redirect. A load that ended elsewhere is ignored.
    if (isCallbackUrl(view.stringByEvaluatingJavaScriptFromString("document.location.href"))) {
        loginSuccessed(view);
    }
}

void NQThirdPartyLoginViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::WebError& error) {
    // The refused callback load is cancelled on purpose; any other failure ends the spinning.
    if (error.code != -999) {
        indicatorView_->stopAnimating();
    }
}

std::optional<ns::Value> NQThirdPartyLoginViewController::callbackAnswer(const std::string& pageText) {
    auto answer = ns::JSONSerialization::parse(pageText);
    if (!answer || !answer->isDictionary()) {
        ns::log::warning("external login: the callback page holds no JSON object");
        return std::nullopt;
    }
    const ns::Value bean = answer->value("bean");
    // A text such as {"bean":{"uid":"7"}} passes, while {"bean":{}} and a JSON array both give
    // none.
    if (!bean.isDictionary() || safeString(bean.value("uid")).empty()) {
        ns::log::warning("external login: the callback page names no user");
        return std::nullopt;
    }
    return answer;
}

void NQThirdPartyLoginViewController::loginSuccessed(ui::WebView& view) {
    const auto answer = callbackAnswer(view.stringByEvaluatingJavaScriptFromString("document.body.innerText"));
    // An unusable answer ends here: the delegate hears nothing and the page stays open.
    if (!answer) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the delegate pops this page
    if (auto receiver = delegate()) {
        receiver->loginSuccessed(*answer);
    }
    // Must follow the delegate call, which is what puts the new token into SettingManager. Both
    // handlers are empty, so a failed report does not undo the login.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kThirdPartyLogin, {SettingManager::userCenterTVToken(), DeviceManager::getDeviceUUID()}, "GET",
        ns::Value(), [](const ns::Value&) {}, [](const std::optional<net::Error>&) {});
}
