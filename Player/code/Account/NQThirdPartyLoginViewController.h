#pragma once

// The external-account login page: the account service's authorisation page for Sina Weibo or QQ in a web view.
// When the web flow reaches the service's callback page (on the configured account host, path
// ".../appsinacallbackdata" or ".../appqqcallbackdata" with a query), that page is refused in the visible view and
// loaded once more off screen; the off-screen page's text is read as JSON and, with a user id in its "bean",
// handed to the delegate, which stores the login state. The page then tells the account service that this device
// logged in (module 66). It never closes itself. Only http and https pages load.
//
// Made with ns::make; the opener calls show() and pushes it. The delegate and the web views' delegates are held
// weakly. Main thread only; web view callbacks run on the main run loop.

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/WebView.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
} // namespace ui

class NQThirdPartyLoginDelegate {
public:
    virtual ~NQThirdPartyLoginDelegate() = default;
    // The callback page's dictionary: "bean" (the user record) and "sso_tk" (the login token).
    virtual void loginSuccessed(const ns::Value& answer) = 0;
};

class NQThirdPartyLoginViewController : public CommonPopViewController, public ns::Object, public ui::WebViewDelegate {
public:
    static constexpr int kQQ = 0;
    static constexpr int kSinaWeibo = 1;
    static constexpr int kOffScreenTag = 101;

    explicit NQThirdPartyLoginViewController(int loginType);
    ~NQThirdPartyLoginViewController() override;
    std::string className() const override { return "NQThirdPartyLoginViewController"; }

    int loginType() const { return loginType_; }
    std::shared_ptr<NQThirdPartyLoginDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQThirdPartyLoginDelegate> delegate) { delegate_ = std::move(delegate); }

    // The authorisation page's address for a login type ("" for an unknown type).
    static std::string authorisationUrl(int loginType);
    // Stores the login of a callback page's dictionary as the login state: the user record, its nickname as the
    // login name, the token, the external-login flag, and no password (one of an earlier password login would
    // be sent with this name at the next automatic login).
    static void storeLogin(const ns::Value& answer);
    // Whether `url` is the account service's callback page: the configured scheme, host and port, and a path
    // ending in one of the two callback names, with a query.
    static bool isCallbackUrl(const std::string& url);
    // The callback page's dictionary when its text is a JSON object whose "bean" is a dictionary with a user id;
    // otherwise none, with the reason logged.
    static std::optional<ns::Value> callbackAnswer(const std::string& pageText);

    void loadView() override;
    // With a network loads the authorisation page, else shows the failure view.
    void show();
    void loadWebView();
    void showRequestFailView();
    void hideRequestFailView();
    void reloadFailRequestData();

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& view, const ui::WebRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const ui::WebError& error) override;
    // Reads the callback page of `view` and hands a usable result to the delegate.
    void loginSuccessed(ui::WebView& view);

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::WebView>& tempWebView() const { return tempWebView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const std::shared_ptr<ui::View>& viewRequestFail() const { return viewRequestFail_; }

private:
    int loginType_;
    std::weak_ptr<NQThirdPartyLoginDelegate> delegate_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::WebView> tempWebView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::shared_ptr<ui::View> viewRequestFail_;
};
