#pragma once

// The in-app web pop-up an ad's click target opens in (click action 2): a web view with a loading indicator and
// a close button, centred over the window. The ad stays paused while it is open; its delegate hears when it is
// shown and when it closed. Only http and https targets are loaded; any other address leaves the page blank.
//
// Thread: main thread. Holds its delegate weakly; its owner (the ad view) holds it until it makes a new one.

#include "platform/uikit/Escape.h"
#include "platform/uikit/WebView.h"
#include "ui/NQCustomPopView.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
} // namespace ui
class NQPopWebView;

class NQPopWebViewDelegate {
public:
    virtual ~NQPopWebViewDelegate() = default;
    virtual void NQPopWebViewShowed(NQPopWebView* /*view*/) {}
    virtual void NQPopWebViewClosed(NQPopWebView* /*view*/) {}
};

// Posted by the close button; nothing observes it.
inline constexpr const char* kNQMoviePauseAdvertiseCloseNotification = "NQMoviePauseAdvertiseCloseNotification";

class NQPopWebView : public NQCustomPopView, public ui::WebViewDelegate, public ui::Escapable {
public:
    // Use create(): the web view's delegate needs the pop-up's weak reference.
    NQPopWebView(const ui::Rect& frame, std::string url);
    ~NQPopWebView() override;
    static std::shared_ptr<NQPopWebView> create(const ui::Rect& frame, const std::string& url);

    std::string className() const override { return "NQPopWebView"; }

    void show(bool animated) override;
    void close(bool animated) override;
    void btnCloseClicked();
    // Escape is the close button.
    bool accessibilityPerformEscape() override {
        btnCloseClicked();
        return true;
    }

    void webViewDidStartLoad(ui::WebView& view) override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const ui::WebError& error) override;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
    std::shared_ptr<NQPopWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQPopWebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // YES for the addresses an ad may open: http and https.
    static bool isOpenableAddress(const std::string& url);

private:
    void build();
    void stopIndicator();

    std::string url_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::shared_ptr<ui::Button> btnClose_;
    std::weak_ptr<NQPopWebViewDelegate> delegate_;
};
