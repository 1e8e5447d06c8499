/*
 * Lays a web page, a loading indicator and a close button over a grey panel and runs them until
 * the pop-up closes. create() makes the object first and builds its views second, and the load is
 * the last step of building. From then on the web view's callbacks switch the indicator on and
 * off. Closing stops the page, lets the base class close, then tells the delegate; the button's
 * path also posts a notification.
 */
#include "advertising/NQPopWebView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Layer.h"
#include "ui/NQImageView.h"

namespace {

const ui::Color kContentGrey = ui::Color::colorWithWhiteAlpha(0.746, 1);

} // namespace

NQPopWebView::NQPopWebView(const ui::Rect& frame, std::string url) : NQCustomPopView(frame), url_(std::move(url)) {}

// webView() hands out shared pointers, so the web view can outlive the pop-up; clearing its
// delegate keeps late load callbacks away.
NQPopWebView::~NQPopWebView() {
    if (webView_) {
        webView_->setDelegate({});
    }
    delegate_.reset();
}

std::shared_ptr<NQPopWebView> NQPopWebView::create(const ui::Rect& frame, const std::string& url) {
    auto view = std::make_shared<NQPopWebView>(frame, url);
    // Not done in the constructor: a weak reference to this object exists only once make_shared
    // has finished, and build() hands out two.
    view->build();
    return view;
}

bool NQPopWebView::isOpenableAddress(const std::string& url) {
    const auto parsed = ns::URL::parse(url);
    return parsed && parsed->isHTTP() && !parsed->host().empty();
}

void NQPopWebView::build() {
    const double w = frame().size.width;
    const double h = frame().size.height;
    if (viewBack()) {
        viewBack()->setBackgroundColor(ui::Color::clearColor());
    }
    auto content = std::make_shared<ui::View>(ui::Rect(frame().origin.x, frame().origin.y, w, h));
    content->setClipsToBounds(true);
    content->setBackgroundColor(kContentGrey);
    content->layer()->setBorderWidth(1);
    content->layer()->setBorderColor(kContentGrey);
    setViewContent(content);
    bShowAtCenter = 1;
    bCloseWhenClickBack = 0;

    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, 0, w, h));
    // With a clear background and opaque off, the grey of the content shows until the page paints.
    webView_->setBackgroundColor(ui::Color::clearColor());
    webView_->setScalesPageToFit(true);
    webView_->setOpaque(false);
    webView_->setDelegate(ns::weakSelf<ui::WebViewDelegate>(this));
    content->addSubview(webView_);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indicatorView_->setCenter(ui::Point{w / 2, h / 2});
    // Shown only by a load's start, so an address that is refused leaves a blank page without a
    // spinner.
    indicatorView_->setHidden(true);
    content->addSubview(indicatorView_);

    btnClose_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Top right corner: a width of 300 puts it at x = 249. It is added last, so it lies above the
    // page.
    btnClose_->setFrame(ui::Rect(w - 51, 0, 51, 28));
    btnClose_->setBackgroundImageForState(ui::Image::imageNamed("mp_popweb_close.png"), ui::ControlStateNormal);
    btnClose_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { btnCloseClicked(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(btnClose_);

    // Last: the load's start shows the indicator at once. Other schemes would hand the ad's target to whatever
    // handles them: the page stays blank instead.
    if (isOpenableAddress(url_)) {
        webView_->loadRequest({url_});
    }
}

void NQPopWebView::show(bool animated) {
    if (auto d = delegate()) {
        d->NQPopWebViewShowed(this);
    }
    NQCustomPopView::show(animated);
}

void NQPopWebView::stopIndicator() {
    indicatorView_->setHidden(true);
    indicatorView_->stopAnimating();
}

void NQPopWebView::close(bool animated) {
    stopIndicator();
    webView_->stopLoading();
    webView_->loadRequest({"about:blank"}); // ends any sound or video of the page
    NQCustomPopView::close(animated);
    if (auto d = delegate()) {
        // Comes last because a delegate may drop the pop-up here; no member is touched afterwards.
        d->NQPopWebViewClosed(this);
    }
}

// Unlike a plain close(), this also posts the notification, after the delegate has heard.
void NQPopWebView::btnCloseClicked() {
    close(false);
    ns::NotificationCenter::shared()->post(kNQMoviePauseAdvertiseCloseNotification);
}

void NQPopWebView::webViewDidStartLoad(ui::WebView&) {
    indicatorView_->setHidden(false);
    indicatorView_->startAnimating();
}

void NQPopWebView::webViewDidFinishLoad(ui::WebView&) {
    stopIndicator();
}

// A failed load only ends the spinner; the pop-up stays open and its delegate is not told.
void NQPopWebView::webViewDidFailLoadWithError(ui::WebView&, const ui::WebError&) {
    stopIndicator();
}
