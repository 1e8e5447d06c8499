#pragma once

// A page of the navigator pop-up that shows one fixed document (the service agreement, the password help) under
// the pop-up's title bar, which shows the page title. Only http and https addresses load; anything else is
// refused. The loading view is shown while a load runs; a failure shows no message.
//
// Owns its web view (whose delegate it is, held weakly by the view); the loading view is the pop-up page's. Must be
// owned by a shared_ptr before its view loads. Main thread only; web view callbacks run on the main run loop.

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/uikit/WebView.h"

#include <memory>
#include <string>

class LoadingView;

class NQPopWebViewController : public CommonPopViewController, public ui::WebViewDelegate {
public:
    NQPopWebViewController(std::string url, std::string title);
    ~NQPopWebViewController() override;
    std::string className() const override { return "NQPopWebViewController"; }

    const std::string& requestUrl() const { return requestUrl_; }
    const std::string& webtitle() const { return webtitle_; }
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    // The page's loading view while it is shown, else null.
    std::shared_ptr<LoadingView> loadingView() const;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& view, const ui::WebRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& view) override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const ui::WebError& error) override;

private:
    std::string requestUrl_;
    std::string webtitle_;
    std::shared_ptr<ui::WebView> webView_;
};
