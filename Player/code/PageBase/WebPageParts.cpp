/*
 * Takes a web view down, delegate first, so stopping the load no longer calls back into it.
 */
#include "Player/code/PageBase/WebPageParts.h"

namespace web_page {

void tearDownWebView(std::shared_ptr<ui::WebView>& webView) {
    if (!webView) {
        return;
    }
    webView->setDelegate({});
    webView->stopLoading();
    webView->removeFromSuperview();
    webView = nullptr;
}

} // namespace web_page
