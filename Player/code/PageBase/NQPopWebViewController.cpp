/*
 * Runs one web page inside a pop-up page. viewDidLoad builds the web view over the content area,
 * becomes its delegate and starts the load; the web view's callbacks then drive the loading view,
 * which goes up when a load starts and comes down when it finishes, fails or is refused. Leaving
 * the page and destroying it take the loading view down too.
 */
#include "Player/code/PageBase/NQPopWebViewController.h"

#include "Player/code/PageBase/WebPageParts.h"
#include "Utility/DeviceManager.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "ui/LoadingView.h"

NQPopWebViewController::NQPopWebViewController(std::string url, std::string title)
    : requestUrl_(std::move(url)), webtitle_(std::move(title)) {
    setHidesBottomBarWhenPushed(true);
}

NQPopWebViewController::~NQPopWebViewController() {
    removeLoading();
    if (webView_) {
        // Detached before stopping, so that stopping the load calls nothing on a page that is
        // being destroyed.
        webView_->setDelegate({});
        webView_->stopLoading();
    }
}

void NQPopWebViewController::viewDidLoad() {
    CommonPopViewController::viewDidLoad();
    lblTitle()->setText(webtitle_);
    // Only the size is used: the web view is a child of this view, so its own origin is 0, 0.
    const ui::Rect content = viewContent()->frame();
    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, 0, content.width(), content.height()));
    webView_->setBackgroundColor(ui::Color());
    webView_->setOpaque(false);
    webView_->setScalesPageToFit(true);
    // Set before loadRequest, so that the first request already passes through the address check
    // below.
    webView_->setDelegate(std::static_pointer_cast<NQPopWebViewController>(shared_from_this()));
    viewContent()->addSubview(webView_);
    webView_->loadRequest({requestUrl_});
}

void NQPopWebViewController::viewWillDisappear(bool animated) {
    removeLoading();
    CommonPopViewController::viewWillDisappear(animated);
}

void NQPopWebViewController::viewDidUnload() {
    if (DeviceManager::sysVersionCompareWith("6.0") < 0) {
        CommonPopViewController::viewDidUnload();
    }
    web_page::tearDownWebView(webView_);
    requestUrl_.clear();
    webtitle_.clear();
}

std::shared_ptr<LoadingView> NQPopWebViewController::loadingView() const {
    const auto& loading = ltloadingView();
    return loading && loading->superview() ? loading : nullptr;
}

bool NQPopWebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&,
                                                                             const ui::WebRequest& request,
                                                                             ui::WebViewNavigationType) {
    // Text that does not parse as an address is refused in the same way as a wrong scheme.
    auto url = ns::URL::parse(request.url);
    if (url && url->isHTTP()) {
        return true;
    }
    removeLoading(); // pages only: script, file and data addresses never run here
    return false;
}

void NQPopWebViewController::webViewDidStartLoad(ui::WebView&) {
    addLoading();
}

void NQPopWebViewController::webViewDidFinishLoad(ui::WebView&) {
    removeLoading();
}

void NQPopWebViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::WebError&) {
    removeLoading();
}
