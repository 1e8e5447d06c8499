// The external-account login against the demo service's authorisation pages: the whole flow from the login page,
// the callback address test against hostile addresses, callback pages that hold no usable login, and the failure
// view without a network.

#include "Player/code/Account/NQThirdPartyLoginViewController.h"

#include "Utility/SettingManager.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "tests/Player/code/Account/AccountPagesSupport.h"

#include <gtest/gtest.h>

namespace {

using accounttest::AccountPagesTest;
using demo::AccountRoutes;
using SM = SettingManager;

// Stands in for the login page and keeps each answer handed over, so an empty list means that no
// callback page was accepted.
class Receiver : public NQThirdPartyLoginDelegate {
public:
    void loginSuccessed(const ns::Value& answer) override { answers.push_back(answer); }
    std::vector<ns::Value> answers;
};

// A callback address must match the account host in scheme, host and port, have one of the two
// callback names as its whole last path component, and carry a "?", even with nothing after it.
// The scheme may be in capitals, and the folder before the name does not matter.
TEST_F(AccountPagesTest, TheCallbackIsRecognisedOnlyOnTheAccountHost) {
    const std::string host = service.baseURL(); // http://127.0.0.1:PORT
    const std::string port = std::to_string(service.port());
    // Built at run time from the service's port. In the address with "@evil.example", all that
    // stands before the "@" is user information and the real host is evil.example; user
    // information is refused in front of the right host too.
    const std::pair<std::string, bool> cases[] = {
        {host + "/oauth/appsinacallbackdata?code=1", true},
        {host + "/oauth/appqqcallbackdata?code=1", true}, // either path for either service
        {host + "/appqqcallbackdata?", true},
        {"HTTP://127.0.0.1:" + port + "/oauth/appsinacallbackdata?code=1", true},
        {host + "/oauth/appsinacallbackdata", false}, // no query
        {host + "/oauth/xappsinacallbackdata?code=1", false},
        {host + "/oauth/appsinacallbackdata/more?code=1", false},
        {host + "/other?next=/appsinacallbackdata?code=1", false}, // the name in the query
        {host + "/other#/appsinacallbackdata?code=1", false},
        {"http://localhost:" + port + "/oauth/appsinacallbackdata?code=1", false}, // the same server, another host
        {"http://127.0.0.1.evil.example:" + port + "/oauth/appsinacallbackdata?code=1", false},
        {"http://127.0.0.1:" + std::to_string(service.port() + 1) + "/oauth/appsinacallbackdata?code=1", false},
        {"https://127.0.0.1:" + port + "/oauth/appsinacallbackdata?code=1", false}, // another scheme
        {"http://127.0.0.1:" + port + "@evil.example/oauth/appsinacallbackdata?code=1", false},
        {"http://user@127.0.0.1:" + port + "/oauth/appsinacallbackdata?code=1", false},
        {"javascript:alert(1)//127.0.0.1/appsinacallbackdata?", false},
        {"file:///tmp/appsinacallbackdata?x", false},
        {"", false},
        {"not a url/appsinacallbackdata?", false},
    };
    for (const auto& [url, callback] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(NQThirdPartyLoginViewController::isCallbackUrl(url), callback);
    }
    EXPECT_EQ(NQThirdPartyLoginViewController::authorisationUrl(1),
              host + "/oauth/appsina?display=mobile&plat=mobile_tv");
    EXPECT_EQ(NQThirdPartyLoginViewController::authorisationUrl(0),
              host + "/oauth/appqq?display=mobile&plat=mobile_tv");
    // An index that belongs to neither service gives an empty address instead of falling back to
    // one of them.
    EXPECT_EQ(NQThirdPartyLoginViewController::authorisationUrl(2), "");
}

TEST_F(AccountPagesTest, ASinaWeiboLoginThroughTheServicesPages) {
    // Planted so that the check for no password at the end means something; with an empty store it
    // would hold without the login doing anything.
    SM::setUserCenterPassword(std::string("left-by-an-earlier-login"));
    // A cookie of an earlier web visit, which the page must not carry into the authorisation.
    service.addRoute("GET", "/remember", [](const demo::Request&, demo::Response& response) {
        response.setHeader("Set-Cookie", "seen=1; Path=/");
        response.body = "ok";
    });
    auto earlier = std::make_shared<ui::WebView>();
    earlier->loadRequest({service.url("/remember")});
    // The cookie must have arrived before the login page opens, or the check for an empty store
    // after the tap would pass without anything having been cleared.
    ASSERT_TRUE(waitFor([] { return !net::HTTPCookieStorage::shared()->cookieLines().empty(); }));
    auto login = openLoginPage();
    ASSERT_TRUE(login);
    tap(*login->sinaButton());
    // Checked right after the tap, before the clock moves on and the new page's own load can bring
    // cookies.
    EXPECT_TRUE(net::HTTPCookieStorage::shared()->cookieLines().empty());
    clock.advance(1);
    auto page = top<NQThirdPartyLoginViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->lblTitle()->text(), "新浪微博登录");
    // The external page hands its answer to the login page, not to the tab page underneath.
    EXPECT_EQ(page->delegate().get(), static_cast<NQThirdPartyLoginDelegate*>(login.get()));
    ASSERT_TRUE(waitFor([&] { return page->webView()->pageTitle() == "新浪微博账号登录"; }));
    EXPECT_FALSE(page->indicatorView()->isAnimating());

    // "授权并登录" redirects to the callback page, which the visible view refuses and the hidden one reads.
    ASSERT_FALSE(page->webView()->linkButtons().empty());
    // One tap on the page's link starts the whole callback. The request count of 1 below shows
    // that the visible view did not fetch the callback page as well, and its unchanged title shows
    // that it stayed where it was.
    tap(*page->webView()->linkButtons().front());
    ASSERT_TRUE(waitFor([&] { return loginSuccessNotices == 1; }));
    EXPECT_EQ(service.requestCount("/oauth/appsinacallbackdata"), 1u) << "loaded once, off screen";
    EXPECT_EQ(page->webView()->pageTitle(), "新浪微博账号登录");
    clock.advance(1);
    EXPECT_FALSE(popUpShown());

    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_EQ(SM::alreadyLoginUserID(), AccountRoutes::kWeiboUserId);
    EXPECT_EQ(SM::userCenterUserName(), "微博观众");
    // Marks the stored login as an external one; a login by name and password leaves this switch
    // false.
    EXPECT_TRUE(SM::getBoolValueFromUserDefaults(SM::kThirdPartyLoginKey));
    EXPECT_EQ(SM::userCenterPassword(), std::nullopt) << "no password of another login is sent with this name";
    EXPECT_EQ(SM::userCenterTVToken().size(), 32u);
    // Module 66 carries the new token.
    ASSERT_TRUE(waitFor([&] { return accountLogSays("user 7101: a device logged in through an external account"); }));
}

TEST_F(AccountPagesTest, CallbackPagesWithoutAUserLogNobodyIn) {
    // In order: an empty user id, a "bean" that is text, no "bean" at all, a list at the top
    // level, a web page around JSON that lacks its last brace, and an empty body. Several of them
    // hold the id 7101, so finding it somewhere in the text must not be enough.
    const char* bodies[] = {
        R"({"status": "1", "bean": {"uid": "", "nickname": "x"}, "sso_tk": "t"})",
        R"({"status": "1", "bean": "7101", "sso_tk": "t"})",
        R"({"status": "1", "sso_tk": "t"})",
        R"([{"bean": {"uid": "7101"}}])",
        "<html><body>{\"bean\": {\"uid\": \"7101\"}</body></html>",
        "",
    };
    // The route reads this variable by reference, so each round changes the answer without adding
    // another route.
    std::string body;
    service.addRoute("GET", "/oauth/appqqcallbackdata", [&body](const demo::Request&, demo::Response& response) {
        response.contentType = "application/json";
        response.body = body;
    });
    // One receiver serves all the rounds, so an answer that came late from an earlier page would
    // still be seen.
    auto receiver = ns::make<Receiver>();
    for (const char* text : bodies) {
        SCOPED_TRACE(text);
        body = text;
        auto page = ns::make<NQThirdPartyLoginViewController>(NQThirdPartyLoginViewController::kQQ);
        page->setDelegate(receiver);
        page->view();
        // The page is never shown in this test, so its web view is connected to it by hand. The
        // page has to be asked about the load to catch the callback address.
        page->webView()->setDelegate(ns::weakSelf<ui::WebViewDelegate>(page.get()));
        // The count grows from round to round, so each wait compares with its own starting value.
        const std::size_t before = service.requestCount("/oauth/appqqcallbackdata");
        page->webView()->loadRequest({service.url("/oauth/appqqcallbackdata?code=9")});
        // The request must have arrived, and the hidden view must exist and have finished loading.
        // Before that, an empty receiver would only mean that the answer had not been read yet.
        ASSERT_TRUE(waitFor([&] {
            return service.requestCount("/oauth/appqqcallbackdata") > before && page->tempWebView() &&
                   !page->tempWebView()->isLoading();
        }));
        // Lets work scheduled on the test clock run before the receiver is checked.
        clock.advance(1);
        EXPECT_TRUE(receiver->answers.empty());
    }
    EXPECT_FALSE(SM::isUserLogin());
    // The same log text as after the successful Weibo login, here without a user id so that it
    // would match any user.
    EXPECT_FALSE(accountLogSays("a device logged in through an external account"));
}

// The prompts add up step by step: showing the page gives 1, showing the failure view again adds
// none, and two reloads bring the total to 3.
TEST_F(AccountPagesTest, WithoutANetworkTheFailureViewOffersAReload) {
    reachability->setFlags(net::FakeReachability::kNone);
    auto page = ns::make<NQThirdPartyLoginViewController>(NQThirdPartyLoginViewController::kQQ);
    page->view();
    page->show();
    EXPECT_EQ(noNetworkPrompts, 1);
    ASSERT_TRUE(page->viewRequestFail());
    EXPECT_FALSE(page->viewRequestFail()->isHidden());
    EXPECT_TRUE(page->webView()->isHidden());
    page->showRequestFailView();
    EXPECT_EQ(noNetworkPrompts, 1) << "shown again without a second prompt";
    page->reloadFailRequestData();
    page->reloadFailRequestData();
    EXPECT_EQ(noNetworkPrompts, 3) << "each reload without a network prompts";
    EXPECT_FALSE(page->viewRequestFail()->isHidden());

    reachability->setFlags(net::FakeReachability::kWifi);
    page->reloadFailRequestData();
    // The failure view goes as soon as the reload starts with a network; the page's title, which
    // needs the service's answer, is waited for afterwards.
    EXPECT_TRUE(page->viewRequestFail()->isHidden());
    ASSERT_TRUE(waitFor([&] { return page->webView()->pageTitle() == "QQ账号登录"; }));

    // Only web pages load; a failed load stops the spinner.
    EXPECT_FALSE(page->webViewShouldStartLoadWithRequestNavigationType(*page->webView(), {"javascript:alert(1)"},
                                                                       ui::WebViewNavigationType::LinkClicked));
    // Started by hand first, since a spinner already at rest would pass the check below without
    // the failure callback doing anything.
    page->indicatorView()->startAnimating();
    page->webViewDidFailLoadWithError(*page->webView(), {-1004, "NSURLErrorDomain", "refused"});
    EXPECT_FALSE(page->indicatorView()->isAnimating());
}

} // namespace
