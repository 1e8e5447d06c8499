#pragma once

// ui::WebView: a small stand-in for a browser view (no web engine). It fetches pages through a WebLoader one
// redirect hop at a time (http and https only), asks the delegate before every load and every redirect hop
// (a refusal cancels quietly), keeps a back/forward history and shows the page's title, text and links;
// a tap on a link navigates. Works off screen. Holds its delegate weakly.
// Thread: main thread only; delegate calls run on the main run loop (loader answers arrive there).

#include "platform/uikit/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;
class WebView;

enum class WebViewNavigationType : int {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

// A request as the web view sees it (the URL and method are all it sends).
struct WebRequest {
    std::string url;
    std::string method = "GET";
};

struct WebError {
    int code = 0; // the network layer's codes: -1002 unsupported URL, -999 cancelled, ...
    std::string domain = "NSURLErrorDomain";
    std::string description;
};

// The answer to one hop.
struct WebResponse {
    bool ok = false; // false: `error` says why
    WebError error;
    int statusCode = 0;
    std::string location; // of a 3xx answer, as sent
    std::string contentType;
    std::string body;
};

// Fetches one hop without following redirects, sharing the app's cookie jar. Installed by the network layer
// (net::WebViewLoader) or the app; tests may install their own.
// Thread: load/cancel on the main thread; completion runs on the main run loop, never inside load().
class WebLoader {
public:
    using TaskId = std::uint64_t;
    using Completion = std::function<void(const WebResponse&)>;
    virtual ~WebLoader() = default;
    virtual TaskId load(const WebRequest& request, Completion completion) = 0;
    // After it returns the completion of the task will not run.
    virtual void cancel(TaskId task) = 0;
    virtual void clearCookies() {}

    static std::shared_ptr<WebLoader> shared(); // null until installed
    static std::shared_ptr<WebLoader> exchangeShared(std::shared_ptr<WebLoader> loader);
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const WebRequest&, WebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const WebError&) {}
};

class WebView : public View {
public:
    static constexpr int kMaxRedirects = 16;

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    std::string className() const override { return "UIWebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
    // The loader used (default: WebLoader::shared() at the time of each load).
    void setLoader(std::shared_ptr<WebLoader> loader) { loader_ = std::move(loader); }

    void loadRequest(const WebRequest& request);
    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const { return task_ != 0; }
    // The page shown (or being loaded once its first hop started).
    const WebRequest& request() const { return request_; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

    // "document.title", "document.location.href", "document.body.innerText"; "" for anything else.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

    const std::string& pageTitle() const { return page_.title; }
    const std::string& pageText() const { return page_.text; }
    std::vector<std::string> linkURLs() const;
    // The link buttons, in document order (tests tap them).
    const std::vector<std::shared_ptr<Button>>& linkButtons() const { return linkButtons_; }

    // Empties the shared cookie jar (through the loader).
    static void clearCookies();

    void layoutSubviews() override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;
    std::vector<std::string> displayedTexts() const override;

private:
    struct Page {
        std::string url;
        std::string title;
        std::string text;
        std::vector<std::pair<std::string, std::string>> links; // text, href
    };
    void navigate(const WebRequest& request, WebViewNavigationType type, int historyTarget);
    void hop(const WebRequest& request, int redirects);
    void answered(const WebResponse& response, int redirects);
    void show(const Page& page);
    void fail(const WebError& error);
    std::shared_ptr<WebLoader> currentLoader() const;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebLoader> loader_;
    WebRequest request_;
    WebRequest pending_;
    WebLoader::TaskId task_ = 0;
    int historyTarget_ = -1; // the entry a back/forward/reload load lands on; -1 pushes a new one
    std::vector<Page> history_;
    int index_ = -1;
    Page page_;
    bool scalesPageToFit_ = false;
    std::vector<std::shared_ptr<Button>> linkButtons_;
    std::uint64_t generation_ = 0; // guards late answers of stopped loads
};

} // namespace ui
