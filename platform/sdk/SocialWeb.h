#pragma once

// The social platforms' web APIs as their clients speak them: the hosts the configuration names for each platform
// (a platform without one is not available), an authorisation in a web view that ends where the platform
// redirects to the client's redirect address, and one form request answered with its status and JSON.
//
// Thread: main thread; answers come on the main loop.

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/WebView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class View;
}

namespace sdk {

// Where each platform's web API answers: "http(s)://host[:port][/path]" without a closing "/"; "" for a platform
// this deployment does not reach.
struct SocialHosts {
    std::string sina;
    std::string tencent;
    std::string renren;
    double timeout = 30; // seconds a request waits for its answer

    static std::shared_ptr<SocialHosts> shared(); // none configured until the app installs its own
    static std::shared_ptr<SocialHosts> exchangeShared(std::shared_ptr<SocialHosts> replacement);
};

// The fields of an address's query and fragment, decoded (a fragment's field wins).
std::map<std::string, std::string> redirectFields(const std::string& url);

// One authorisation: the platform's page in a web view with a cancel button; once the page sends the browser to an
// address under `redirectURI`, that address is not loaded: its fields end the login. A page that cannot be loaded
// ends it with the error, the cancel button with nothing. Ends once.
class SocialWebLogin : public ns::Object,
                       public ui::WebViewDelegate,
                       public std::enable_shared_from_this<SocialWebLogin> {
public:
    // `fields` is null when the login did not end at the redirect: `error` is then "" for a cancel.
    using Done = std::function<void(const std::map<std::string, std::string>* fields, const std::string& error)>;

    SocialWebLogin(std::string authorizeURL, std::string redirectURI, Done done);
    void didMake() override;

    // The page and its cancel button, for the caller's login slot.
    const std::shared_ptr<ui::View>& view() const { return view_; }
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    void start();
    void cancel();

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& view, const ui::WebRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const ui::WebError& error) override;

private:
    void finish(const std::map<std::string, std::string>* fields, const std::string& error);

    std::string authorizeURL_;
    std::string redirectURI_;
    Done done_;
    std::shared_ptr<ui::View> view_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::Button> cancelButton_;
};

struct SocialAnswer {
    int status = 0;    // the HTTP status; 0 when none came
    ns::Value json;    // the answer's JSON; absent when it was none
    std::string body;  // the answer as it came
    std::string error; // the transfer's failure (time-out, refused connection); "" when an answer came
};

// A file sent as one part of a multipart form.
struct SocialFile {
    std::string field;
    std::string name;
    std::string contentType;
    std::string bytes;
};

// Sends `fields` to `url` as a form ("GET": as its query), or as multipart parts with `file`; answers within the
// hosts' time limit. The fields' values are never logged.
void socialRequest(const std::string& method, const std::string& url, const ns::QueryItems& fields,
                   const std::optional<SocialFile>& file, std::function<void(const SocialAnswer&)> completion);

} // namespace sdk
