/*
 * Runs a platform's login page in a web view and sends single form requests to its web API. A
 * login compares each address the page wants to load with the redirect address; a match is refused
 * and its decoded fields become the result. Redirect, load failure and cancel all end in finish,
 * which lets only the first through to the callback. didMake has to build the views before start
 * or finish touches the web view. Requests share nothing with a login; they only take their time
 * limit from the installed SocialHosts.
 */
#include "platform/sdk/SocialWeb.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Strings.h"
#include "platform/network/MultipartFormData.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"

#include <algorithm>
#include <cctype>

namespace sdk {

namespace {

// Overwrites on a repeated key, so the last value wins and the order of the calls decides which
// part of an address takes precedence.
void addFields(std::map<std::string, std::string>& fields, std::string_view part) {
    for (auto& [key, value] : ns::parseQuery(part)) {
        fields[key] = value;
    }
}

} // namespace

std::shared_ptr<SocialHosts> SocialHosts::shared() {
    return ns::sharedInstance<SocialHosts>().get();
}

std::shared_ptr<SocialHosts> SocialHosts::exchangeShared(std::shared_ptr<SocialHosts> replacement) {
    return ns::sharedInstance<SocialHosts>().exchange(std::move(replacement));
}

std::map<std::string, std::string> redirectFields(const std::string& url) {
    std::map<std::string, std::string> fields;
    const auto hash = url.find('#');
    const std::string beforeHash = url.substr(0, hash);
    if (const auto question = beforeHash.find('?'); question != std::string::npos) {
        addFields(fields, std::string_view(beforeHash).substr(question + 1));
    }
    if (hash != std::string::npos) {
        addFields(fields, std::string_view(url).substr(hash + 1));
    }
    return fields;
}

// --- The authorisation page ---

SocialWebLogin::SocialWebLogin(std::string authorizeURL, std::string redirectURI, Done done)
    : authorizeURL_(std::move(authorizeURL)), redirectURI_(std::move(redirectURI)), done_(std::move(done)) {}

void SocialWebLogin::didMake() {
    view_ = std::make_shared<ui::View>(ui::Rect(0, 0, 600, 440));
    view_->setBackgroundColor(ui::Color::whiteColor());
    view_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // The button spans 530 to 594 of the 600 width and ends at y 36, just above the web view's top
    // at 40. Its flexible left margin keeps it at the right edge when the view is resized.
    cancelButton_ = std::make_shared<ui::Button>(ui::Rect(600 - 70, 4, 64, 32));
    cancelButton_->setTitleForState(std::string("取消"), ui::ControlStateNormal);
    cancelButton_->setTitleColorForState(ui::Color::rgb255(51, 51, 51), ui::ControlStateNormal);
    cancelButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    cancelButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { cancel(); }, ui::ControlEventTouchUpInside);
    webView_ = std::make_shared<ui::WebView>(ui::Rect(0, 40, 600, 400));
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    webView_->setDelegate(ns::weakSelf<ui::WebViewDelegate>(this));
    view_->addSubview(webView_);
    view_->addSubview(cancelButton_);
}

void SocialWebLogin::start() {
    webView_->loadRequest({authorizeURL_});
}

void SocialWebLogin::cancel() {
    // Null fields with an empty error are what the callback reads as a cancel.
    finish(nullptr, "");
}

bool SocialWebLogin::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::WebRequest& request,
                                                                     ui::WebViewNavigationType) {
    // An empty redirect address is a prefix of every address and would end the login at its first
    // load, so it is ruled out before the comparison.
    if (redirectURI_.empty() || ns::lowercase(request.url).rfind(ns::lowercase(redirectURI_), 0) != 0) {
        return true;
    }
    // The platform's answer: the redirect address is the client's own, never loaded.
    const auto fields = redirectFields(request.url);
    // finish detaches and stops the web view, and the callback may release this login, so it waits
    // for the main loop rather than running inside the web view's own call. The fields are
    // captured by value because the local map is gone by then.
    ns::dispatchAsyncMain(ns::guard(this, [this, fields] { finish(&fields, ""); }));
    return false;
}

void SocialWebLogin::webViewDidFailLoadWithError(ui::WebView&, const ui::WebError& error) {
    if (error.code == -999) {
        return; // a load the login stopped itself
    }
    // An empty description gets a text of its own, since an empty error would be taken for a
    // cancel.
    finish(nullptr, error.description.empty() ? "the authorisation page could not be loaded" : error.description);
}

void SocialWebLogin::finish(const std::map<std::string, std::string>* fields, const std::string& error) {
    if (!done_) {
        return;
    }
    // The callback is moved out before anything else runs, so a second ending finds done_ empty
    // and returns. The delegate is removed before the load is stopped, so that stopping cannot
    // report back here. Calling the local copy comes last because its owner may drop this login
    // from inside it; no member may be used after that call.
    auto done = std::move(done_);
    done_ = nullptr;
    webView_->setDelegate({});
    webView_->stopLoading();
    done(fields, error);
}

// --- Requests ---

void socialRequest(const std::string& method, const std::string& url, const ns::QueryItems& fields,
                   const std::optional<SocialFile>& file, std::function<void(const SocialAnswer&)> completion) {
    const double timeout = SocialHosts::shared()->timeout;
    net::URLRequest request(url, net::URLRequest::ReloadIgnoringLocalCacheData, timeout);
    if (method == "GET") {
        // GET is tested first, so a file passed with it is not sent. An address that already has a
        // query is extended: "h/x?a=1" with b=2 becomes "h/x?a=1&b=2".
        request.setURL(url + (url.find('?') == std::string::npos ? "?" : "&") + ns::buildQuery(fields));
    } else if (file) {
        request.setHTTPMethod("POST");
        net::MultipartFormData form(request);
        for (const auto& [key, value] : fields) {
            form.appendPartWithFormData(value, key);
        }
        form.appendPartWithFileData(file->bytes, file->field, file->name, file->contentType);
        request = form.finalize();
    } else {
        request.setHTTPMethod("POST");
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
        request.setHTTPBody(ns::buildQuery(fields));
    }
    net::URLConnection::sendAsynchronous(
        request, nullptr,
        [completion = std::move(completion)](const std::optional<net::HTTPURLResponse>& response,
                                             const std::string& data, const std::optional<net::Error>& error) {
            SocialAnswer answer;
            if (response) {
                answer.status = response->statusCode();
                // A body that is not JSON leaves an empty value here, while the status and the raw
                // body still reach the caller.
                answer.json = ns::JSONSerialization::parse(data).value_or(ns::Value());
                answer.body = data;
            }
            // A response outranks an error: once one has come, error stays empty and the caller
            // judges by the status.
            if (error && !response) {
                answer.error = error->message.empty() ? "no answer" : error->message;
            }
            completion(answer);
        });
}

} // namespace sdk
