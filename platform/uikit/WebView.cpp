/*
 * Fetches pages hop by hop and shows them as a title, a text and a column of link buttons.
 * navigate asks the delegate and stops the old load, hop sends one request, and answered either
 * returns to hop for a redirect or stores the page in history_ and calls show. A nonzero task_
 * marks a request in flight, and generation_ ties an answer to the hop that asked for it. A tapped
 * link enters navigate again, so it passes the same checks as loadRequest.
 */
#include "platform/uikit/WebView.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/HTMLDocument.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"

#include <algorithm>

namespace ui {

namespace {
std::shared_ptr<WebLoader>& sharedLoader() {
    static std::shared_ptr<WebLoader> loader; // main thread only
    return loader;
}

bool isWebScheme(const std::string& url) {
    std::string lower = ns::lowercase(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// Semicolons go with the white space, so " document.title; " becomes "document.title" (b = 1, e =
// 14, 14 characters).
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n;");
    if (b == std::string::npos) {
        return {};
    }
    auto e = s.find_last_not_of(" \t\r\n;");
    return s.substr(b, e - b + 1);
}

constexpr double kMargin = 12;
constexpr double kLinkHeight = 32;
const Font kTitleFont = Font::boldSystemFont(20);
const Font kTextFont = Font::systemFont(16);
} // namespace

std::shared_ptr<WebLoader> WebLoader::shared() {
    return sharedLoader();
}

// After the swap the parameter holds the previous loader, which the caller can install again
// later.
std::shared_ptr<WebLoader> WebLoader::exchangeShared(std::shared_ptr<WebLoader> loader) {
    std::swap(sharedLoader(), loader);
    return loader;
}

WebView::WebView() : WebView(Rect{}) {}

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
}

WebView::~WebView() {
    if (task_ != 0) {
        if (auto l = currentLoader()) {
            l->cancel(task_);
        }
    }
}

std::shared_ptr<WebLoader> WebView::currentLoader() const {
    return loader_ ? loader_ : WebLoader::shared();
}

void WebView::loadRequest(const WebRequest& request) {
    navigate(request, WebViewNavigationType::Other, -1);
}

void WebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    // Stopped first so that the answer of a running load cannot replace this page. history_ stays
    // as it is.
    stopLoading();
    auto doc = HTMLDocument::parse(html, baseURL);
    Page page{baseURL, doc.title, doc.text, {}};
    for (auto& l : doc.links) {
        page.links.emplace_back(l.text, l.href);
    }
    request_ = {baseURL, "GET"};
    if (auto d = delegate()) {
        d->webViewDidStartLoad(*this);
    }
    show(page);
    if (auto d = delegate()) {
        d->webViewDidFinishLoad(*this);
    }
}

void WebView::navigate(const WebRequest& request, WebViewNavigationType type, int historyTarget) {
    // Keeps the view alive through the delegate calls, which may drop its last owner; null if no
    // shared_ptr owns it.
    const auto keep = weak_from_this().lock();
    // Asked before stopLoading, so a refusal leaves a running load alone, and before the scheme
    // check, so the delegate also sees URLs the view cannot load.
    if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type)) {
        return;
    }
    stopLoading();
    if (!isWebScheme(request.url)) {
        fail({-1002, "NSURLErrorDomain", "unsupported URL"});
        return;
    }
    historyTarget_ = historyTarget;
    request_ = request;
    if (auto d = delegate()) {
        d->webViewDidStartLoad(*this);
    }
    hop(request, 0);
}

void WebView::hop(const WebRequest& request, int redirects) {
    auto loader = currentLoader();
    if (!loader) {
        fail({-1004, "NSURLErrorDomain", "no loader installed"});
        return;
    }
    pending_ = request;
    // Each hop takes a new number and stopLoading raises it too: if this hop takes 5 and a stop
    // makes it 6, the answer carrying 5 is dropped.
    std::uint64_t generation = ++generation_;
    task_ = loader->load(request, ns::guard(this, [this, generation, redirects](const WebResponse& response) {
                             if (generation_ == generation) {
                                 answered(response, redirects);
                             }
                         }));
}

void WebView::answered(const WebResponse& response, int redirects) {
    // Cleared first, so that delegate calls made from here see isLoading() false.
    task_ = 0;
    if (!response.ok) {
        fail(response.error);
        return;
    }
    // A 3xx without a Location falls through and is shown as a page, as is a 404 when ok is true.
    if (response.statusCode >= 300 && response.statusCode < 400 && !response.location.empty()) {
        std::string next = HTMLDocument::resolveURL(response.location, pending_.url);
        // redirects counts those already followed: it is 0 at the first answer, so 16 are followed
        // and the 17th fails.
        if (redirects >= kMaxRedirects) {
            fail({-1007, "NSURLErrorDomain", "too many redirects"});
            return;
        }
        // A POST answered with 302 goes on as GET, with 307 as POST.
        WebRequest nextRequest{next, response.statusCode == 307 || response.statusCode == 308 ? pending_.method
                                                                                              : std::string("GET")};
        if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequestNavigationType(
                                          *this, nextRequest, WebViewNavigationType::Other)) {
            return; // refused: the load ends quietly
        }
        if (!isWebScheme(next)) {
            fail({-1002, "NSURLErrorDomain", "unsupported URL"});
            return;
        }
        request_ = nextRequest;
        hop(nextRequest, redirects + 1);
        return;
    }
    Page page;
    page.url = pending_.url;
    // A missing type counts as HTML; the substring test also accepts "text/html; charset=utf-8"
    // and "application/xhtml+xml".
    bool html = response.contentType.empty() || response.contentType.find("html") != std::string::npos;
    if (html) {
        auto doc = HTMLDocument::parse(response.body, page.url);
        page.title = doc.title;
        page.text = doc.text;
        for (auto& l : doc.links) {
            page.links.emplace_back(l.text, l.href);
        }
    } else {
        page.text = response.body;
    }
    // A back, forward or reload answer overwrites its own entry and keeps the others, so going
    // back does not lose the pages ahead.
    if (historyTarget_ >= 0 && historyTarget_ < static_cast<int>(history_.size())) {
        index_ = historyTarget_;
        history_[static_cast<std::size_t>(index_)] = page;
    } else {
        // Drops the entries ahead of the current one: with A, B, C at index 0, loading D leaves A,
        // D at index 1. For the first page index_ is -1 and the size becomes 0.
        history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(page);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    historyTarget_ = -1;
    show(page);
    if (auto d = delegate()) {
        d->webViewDidFinishLoad(*this);
    }
}

// page_ and history_ are left alone, so the page shown before stays up.
void WebView::fail(const WebError& error) {
    task_ = 0;
    historyTarget_ = -1;
    if (auto d = delegate()) {
        d->webViewDidFailLoadWithError(*this, error);
    }
}

void WebView::stopLoading() {
    if (task_ == 0) {
        return;
    }
    if (auto l = currentLoader()) {
        l->cancel(task_);
    }
    task_ = 0;
    ++generation_;
}

// Refreshes the current entry in place; with no history yet, the last request is repeated and its
// page becomes a new entry.
void WebView::reload() {
    if (index_ >= 0) {
        navigate({history_[static_cast<std::size_t>(index_)].url, "GET"}, WebViewNavigationType::Reload, index_);
    } else if (!request_.url.empty()) {
        navigate(request_, WebViewNavigationType::Reload, -1);
    }
}

bool WebView::canGoBack() const {
    return index_ > 0;
}

bool WebView::canGoForward() const {
    return index_ >= 0 && index_ + 1 < static_cast<int>(history_.size());
}

// index_ moves in answered, not here, so a failed step back leaves the position unchanged.
void WebView::goBack() {
    if (canGoBack()) {
        navigate({history_[static_cast<std::size_t>(index_ - 1)].url, "GET"}, WebViewNavigationType::BackForward,
                 index_ - 1);
    }
}

void WebView::goForward() {
    if (canGoForward()) {
        navigate({history_[static_cast<std::size_t>(index_ + 1)].url, "GET"}, WebViewNavigationType::BackForward,
                 index_ + 1);
    }
}

void WebView::show(const Page& page) {
    page_ = page;
    request_.url = page.url;
    for (auto& b : linkButtons_) {
        b->removeFromSuperview();
    }
    linkButtons_.clear();
    for (auto& [text, href] : page.links) {
        // The width of 10 is provisional; layoutSubviews sets the real frame.
        auto b = std::make_shared<Button>(Rect{0, 0, 10, kLinkHeight}, ButtonType::Custom);
        b->setTitleForState(text.empty() ? href : text, ControlStateNormal);
        b->setTitleColorForState(Color(0, 0.4, 0.8), ControlStateNormal);
        b->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
        std::string url = href;
        b->addTarget(
            ns::weakSelf(this),
            [this, url](Control*, const Event*) {
                navigate({url, "GET"}, WebViewNavigationType::LinkClicked, -1);
            },
            ControlEventTouchUpInside);
        addSubview(b);
        linkButtons_.push_back(b);
    }
    setNeedsLayout();
    // Laid out at once, so the new buttons have their frames before the change is reported.
    layoutIfNeeded();
    noteVisualChange();
}

std::vector<std::string> WebView::linkURLs() const {
    std::vector<std::string> out;
    for (auto& l : page_.links) {
        out.push_back(l.second);
    }
    return out;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    std::string s = trim(script);
    if (s == "document.title") {
        return page_.title;
    }
    if (s == "document.location.href" || s == "window.location.href") {
        // Falls back to the request while the page has no URL, as before the first answer.
        return page_.url.empty() ? request_.url : page_.url;
    }
    if (s == "document.body.innerText") {
        return page_.text;
    }
    return {};
}

void WebView::clearCookies() {
    if (auto l = WebLoader::shared()) {
        l->clearCookies();
    }
}

// Stacks the links below the text with the same margins, fonts and gaps as drawContent; change
// both together. With a title 24 high and a text 100 high, y goes 12, 44, 152, and the links sit
// at 152, 184 and so on.
void WebView::layoutSubviews() {
    Rect b = bounds();
    double w = std::max(0.0, b.size.width - 2 * kMargin);
    auto m = TextMeasurer::shared();
    double y = kMargin;
    if (!page_.title.empty()) {
        y += m->sizeOfText(page_.title, kTitleFont, {w, 1e6}, LineBreakMode::WordWrap).height + 8;
    }
    if (!page_.text.empty()) {
        y += m->sizeOfText(page_.text, kTextFont, {w, 1e6}, LineBreakMode::WordWrap).height + 8;
    }
    for (auto& btn : linkButtons_) {
        btn->setFrame({kMargin, y, w, kLinkHeight});
        y += kLinkHeight;
    }
}

void WebView::drawContent(GraphicsContext& ctx, const Rect& b) {
    double w = std::max(0.0, b.size.width - 2 * kMargin);
    double y = kMargin;
    if (!page_.title.empty()) {
        y += ctx.drawText(page_.title, {kMargin, y, w, 1e6}, kTitleFont, Color::blackColor()).height + 8;
    }
    if (!page_.text.empty()) {
        ctx.drawText(page_.text, {kMargin, y, w, std::max(0.0, b.size.height - y)}, kTextFont, Color::darkGrayColor());
    }
}

std::vector<std::string> WebView::displayedTexts() const {
    std::vector<std::string> out;
    if (!page_.title.empty()) {
        out.push_back(page_.title);
    }
    if (!page_.text.empty()) {
        out.push_back(page_.text);
    }
    return out;
}

} // namespace ui
