/*
 * Works on the caller's own pointers, where null means nothing is up, so repeated calls do
 * nothing.
 */
#include "ui/WebPageParts.h"

#include "ui/LoadingView.h"

namespace WebPageParts {

void tearDownWebView(std::shared_ptr<ui::WebView>& webView) {
    if (!webView)
        return;
    // Cleared before stopping, so nothing stopLoading reports reaches the old delegate.
    webView->setDelegate({});
    webView->stopLoading();
    webView->removeFromSuperview();
    webView = nullptr;
}

void showLoading(std::shared_ptr<LoadingView>& loadingView, ui::EdgeInsets spaces) {
    if (loadingView)
        return;
    loadingView = std::make_shared<LoadingView>(ui::Rect(0, 0, 1024, 768));
    loadingView->setFTopSpace(spaces.top);
    loadingView->setFBottomSpace(spaces.bottom);
    loadingView->setFLeftSpace(spaces.left);
    loadingView->setFRightSpace(spaces.right);
    loadingView->setLoadingType(0);
    loadingView->show(false);
}

void closeLoading(std::shared_ptr<LoadingView>& loadingView) {
    if (!loadingView)
        return;
    // The caller's pointer is already empty while close runs, and the local one keeps the view
    // alive until it returns.
    auto view = std::move(loadingView);
    view->close(false);
}

} // namespace WebPageParts
