#pragma once

// A full-screen web page on the base page: its top bar gets a back button, the page title and browser buttons (back,
// forward, reload), an address strip that shows each navigation's address and slides away for good 3 s after the first
// load starts, and the page below. Only http and https addresses load; anything else is refused and ends the
// loading view. A link to a play page ("vplay/<vid>.html") of one of the service's own hosts does not load: it
// opens the app's player above this page. Failures show no message; they only end the loading view.
//
// Owns its web view (whose delegate it is, held weakly by the view); the loading view and the top bar are the base
// page's. Must be owned by a shared_ptr before its view loads. Main thread only; web view callbacks and the strip's
// timer run on the main run loop.

#include "Player/code/PageBase/CommonViewController.h"
#include "platform/uikit/WebView.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

class NQWebViewController : public CommonViewController, public ui::WebViewDelegate {
public:
    static constexpr double kAddressStripDelay = 3.0;
    static constexpr double kAddressStripSlide = 0.5;
    static constexpr int kPlayFromWebPage = 7;

    NQWebViewController(std::string url, std::string title);
    ~NQWebViewController() override;
    std::string className() const override { return "NQWebViewController"; }

    const std::string& requestUrl() const { return requestUrl_; }
    const std::string& webtitle() const { return webtitle_; }
    // Inside the tab layout: the bottom bar stays, the page is 55 points shorter and the address is escaped.
    // Set before the view loads.
    bool isShowImSinger() const { return isShowImSinger_; }
    void setIsShowImSinger(bool value) { isShowImSinger_ = value; }

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Button>& goBackButton() const { return goBackButton_; }
    const std::shared_ptr<ui::Button>& goForwardButton() const { return goForwardButton_; }
    const std::shared_ptr<ui::Button>& refreshButton() const { return refreshButton_; }
    // Null once the strip has slid away.
    const std::shared_ptr<ui::Label>& addressLabel() const { return addressLabel_; }
    // The page's loading view while it is shown, else null.
    std::shared_ptr<LoadingView> loadingView() const;

    // The text between "vplay/" and a later ".html"; "" when either is missing or ".html" comes first.
    static std::string getVidFromWebUrlString(const std::string& url);
    // A play page of one of the configured service hosts (scheme, host and port all match).
    static bool isServiceHostURL(const std::string& url);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void goBackAction();
    void goForwardAction();
    void refreshButtonAction();
    void refreshButtonsStatus();
    void back();
    void hiddenAddressLabel();
    void stopVideoInWebView();

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& view, const ui::WebRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& view) override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const ui::WebError& error) override;

private:
    void initRightBarButtonsView();
    static void hideTabBar(bool hide);

    std::string requestUrl_;
    std::string webtitle_;
    bool isShowImSinger_ = false;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Button> goBackButton_;
    std::shared_ptr<ui::Button> goForwardButton_;
    std::shared_ptr<ui::Button> refreshButton_;
    std::shared_ptr<ui::Label> addressLabel_;
};
