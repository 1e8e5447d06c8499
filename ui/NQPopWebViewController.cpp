/*
 * Shows one web page in a pop-up's content area, with a loading view over it while the page loads.
 * viewDidLoad builds the web view and starts the request. The web view then calls back to ask
 * whether an address may load and to report start, finish or failure, and those reports put up and
 * take down the loading view.
 */
#include "ui/NQPopWebViewController.h"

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
        // Detached before stopping, so that stopLoading cannot report to a controller that is
        // being destroyed.
        webView_->setDelegate({});
        webView_->stopLoading();
    }
}

void NQPopWebViewController::viewDidLoad() {
    CommonPopViewController::viewDidLoad();
    lblTitle()->setText(webtitle_);
    const ui::Rect content = viewContent()->frame();
    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, 0, content.width(), content.height()));
    webView_->setBackgroundColor(ui::Color());
    webView_->setOpaque(false);
    webView_->setScalesPageToFit(true);
    // shared_from_this needs a shared_ptr that already owns the controller, so this could not move
    // to the constructor.
    webView_->setDelegate(std::static_pointer_cast<NQPopWebViewController>(shared_from_this()));
    viewContent()->addSubview(webView_);
    webView_->loadRequest({requestUrl_});
}

void NQPopWebViewController::viewWillDisappear(bool animated) {
    // The page may still be loading when the pop-up goes, with no finish or failure reported yet.
    removeLoading();
    CommonPopViewController::viewWillDisappear(animated);
}

void NQPopWebViewController::viewDidUnload() {
    // UIKit itself stopped calling viewDidUnload from iOS 6, so the base gets the call only below
    // that version. The clean-up after it runs on all versions.
    if (DeviceManager::sysVersionCompareWith("6.0") < 0)
        CommonPopViewController::viewDidUnload();
    if (webView_) {
        webView_->setDelegate({});
        webView_->stopLoading();
        webView_->removeFromSuperview();
        webView_ = nullptr;
    }
    requestUrl_.clear();
    webtitle_.clear();
}

void NQPopWebViewController::addLoading() {
    // A page can report several starts, for instance for its frames. They share one loading view,
    // and the first finish or failure removes it.
    if (loadingView_)
        return;
    loadingView_ = std::make_shared<LoadingView>(ui::Rect(0, 0, 1024, 768));
    loadingView_->setFTopSpace(127);
    loadingView_->setFBottomSpace(122);
    loadingView_->setFLeftSpace(163);
    loadingView_->setFRightSpace(163);
    loadingView_->setLoadingType(0);
    loadingView_->show(false);
}

void NQPopWebViewController::removeLoading() {
    if (!loadingView_)
        return;
    // Moving it out empties the field first, so a call back into this method during close returns
    // at once, while the local keeps the view alive.
    auto view = std::move(loadingView_);
    view->close(false);
}

bool NQPopWebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&,
                                                                             const ui::WebRequest& request,
                                                                             ui::WebViewNavigationType) {
    auto url = ns::URL::parse(request.url);
    if (url && url->isHTTP())
        return true;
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
