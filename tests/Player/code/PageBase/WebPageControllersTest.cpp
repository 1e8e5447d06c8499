/*
 * Drives the two web page controllers against a loopback HTTP service and checks loading, history,
 * refused addresses, links that lead to the player, and the pop-up variant. The fixture starts the
 * service, points the service configuration at it, installs the network web loader and puts a
 * navigation controller into the window. Tests push or present a controller, wait in real time
 * until its web view stops loading, then read titles, buttons and URLs. Delays and slides run on
 * the harness clock instead, which a test advances by hand. Requests to the player are recorded,
 * so tests can check their parameters.
 */
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Player/code/PageBase/NQPopWebViewController.h"
#include "Player/code/PageBase/NQWebViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/WebViewLoader.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/ServiceConfiguration.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/LoadingView.h"

#include <gtest/gtest.h>

namespace {

constexpr double kIoCap = 20.0; // real-time cap of loopback waits

// Title and body go in unescaped, so callers pass ready HTML. The title is what tests later read
// back through pageTitle().
std::string page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// Pages on the demo service, which is also every service host of the configuration; "localhost" names the same
// server under a host that is not the service's.
struct WebHarness : PopUpHarness {
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<NQAlertMsgManager> alerts = NQAlertMsgManager::shareAlertManageInstance();
    demo::DemoService service;
    std::shared_ptr<ui::WebLoader> previousLoader;
    // Optional because the override needs the base URL, which is read only after the constructor
    // body has started the service. Declared after the service, it is also destroyed before it.
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<ui::NavigationController> nav = std::make_shared<ui::NavigationController>(root);
    // One dictionary per playMovie call, in call order, filled by the lambda the constructor
    // installs.
    std::vector<ns::Value> playerRequests;

    WebHarness() {
        // The alert manager is a shared instance, so it is reset before and after each test to
        // keep alerts from leaking between them.
        alerts->resetForTesting();
        // The handler copies the body, since the route is used long after the constructor's
        // temporary strings are gone.
        auto html = [](std::string body) {
            return [body](const demo::Request&, demo::Response& r) {
                r.contentType = "text/html; charset=utf-8";
                r.body = body;
            };
        };
        service.addRoute("GET", "/a", html(page("页面甲", "<a href=\"/b\">next</a>")));
        service.addRoute("GET", "/b", html(page("页面乙", "second")));
        service.addRoute("GET", "/vplay/9.html", html(page("外站播放页", "foreign")));
        // Must precede the "/links" route, whose HTML embeds the absolute URL and port of the
        // running service. EXPECT is used because ASSERT cannot return from a constructor.
        EXPECT_TRUE(service.start());
        service.addRoute("GET", "/links",
                         html(page("链接", "<a href=\"" + service.url("/vplay/123.html") + "\">own</a><a href=\"" +
                                               "http://localhost:" + std::to_string(service.port()) +
                                               "/vplay/9.html\">foreign</a>")));
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        // Taken out before install() puts the network loader in; in the reverse order the
        // destructor would restore the test's loader instead of the earlier one.
        previousLoader = ui::WebLoader::exchangeShared(nullptr);
        net::WebViewLoader::install();
        window->setRootViewController(nav);
        // The target is global and captures this, so the destructor has to reset it before the
        // fixture goes away.
        ViewControllerNavManager::targets().playMovie = [this](int albumType, const std::string& albumId,
                                                               const std::string& vid, int offset,
                                                               const std::string& title, int playFrom) {
            playerRequests.push_back(ns::Value::dictionaryOf({{"albumId", albumId},
                                                              {"albumType", albumType},
                                                              {"vid", vid},
                                                              {"offset", offset},
                                                              {"title", title},
                                                              {"playFrom", playFrom}}));
        };
    }
    ~WebHarness() {
        ViewControllerNavManager::resetTargets();
        ui::WebLoader::exchangeShared(previousLoader);
        alerts->resetForTesting();
    }

    // Returns while the page is still loading; call settled() before checking anything that
    // depends on the finished page.
    std::shared_ptr<NQWebViewController> open(const std::string& url) {
        auto web = std::make_shared<NQWebViewController>(url, "网页");
        nav->pushViewController(web, false);
        return web;
    }
    // True once the view is idle, false when the cap runs out. An idle view passes at once, so the
    // load must have begun before the call.
    bool settled(const std::shared_ptr<ui::WebView>& view) {
        return ns::RunLoop::main().runUntil([&] { return !view->isLoading(); }, kIoCap);
    }
    // Sends the control event straight to the button, so a passing tap says nothing about whether
    // the button is visible or within reach.
    static void tap(const std::shared_ptr<ui::Button>& button) {
        button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
};

TEST(NQWebViewController, PageLoadsUnderTheTitleBarWithTheLoadingViewUntilDone) {
    WebHarness h;
    auto web = h.open(h.service.url("/a"));
    ASSERT_TRUE(web->loadingView());
    // The loading view hangs on the window, not on the controller's own view.
    EXPECT_EQ(web->loadingView()->superview(), h.window);
    EXPECT_TRUE(web->webView()->isLoading());
    EXPECT_EQ(web->addressLabel()->text(), h.service.url("/a"));
    EXPECT_TRUE(web->hidesBottomBarWhenPushed());

    ASSERT_TRUE(h.settled(web->webView()));
    // The bar keeps the title given to the constructor; the page's own title is available only
    // from the web view.
    EXPECT_EQ(web->titleLabel()->text(), "网页");
    EXPECT_EQ(web->webView()->pageTitle(), "页面甲");
    EXPECT_EQ(web->loadingView(), nullptr);
    EXPECT_FALSE(web->goBackButton()->isEnabled());
    EXPECT_FALSE(web->goForwardButton()->isEnabled());
    // Holds when the logo is either outside the view tree or hidden.
    EXPECT_FALSE(web->imageLogo()->superview() && !web->imageLogo()->isHidden());
    // The page starts below the 64 points of the title bar and fills the rest: 64 + 704 = 768.
    EXPECT_EQ(web->webView()->frame(), (ui::Rect{0, 64, 1024, 704}));

    // The address strip slides under the bar 3 s after opening and is gone for good.
    auto strip = web->addressLabel();
    // The controller lets go of the label once the delay has passed, so the pointer kept in strip
    // is what allows the later check that the slide removed it from its superview.
    h.clock.advance(NQWebViewController::kAddressStripDelay);
    h.clock.runUntilIdle();
    EXPECT_EQ(web->addressLabel(), nullptr);
    h.clock.advance(NQWebViewController::kAddressStripSlide);
    h.clock.runUntilIdle();
    EXPECT_EQ(strip->superview(), nullptr);

    h.tap(web->backButton());
    h.clock.runUntilIdle();
    h.clock.advance(1);
    h.clock.runUntilIdle();
    EXPECT_EQ(h.nav->topViewController(), h.root);
}

TEST(NQWebViewController, BrowserButtonsFollowTheHistoryAndAct) {
    WebHarness h;
    auto web = h.open(h.service.url("/a"));
    ASSERT_TRUE(h.settled(web->webView()));
    // Stops the test here if the link is missing, since the next line indexes the list.
    ASSERT_EQ(web->webView()->linkButtons().size(), 1u);
    h.tap(web->webView()->linkButtons()[0]);
    ASSERT_TRUE(h.settled(web->webView()));
    EXPECT_EQ(web->webView()->pageTitle(), "页面乙");
    // History is now /a, /b with /b current: there is a page behind and none ahead. Going back
    // reverses both states.
    EXPECT_TRUE(web->goBackButton()->isEnabled());
    EXPECT_FALSE(web->goForwardButton()->isEnabled());

    h.tap(web->goBackButton());
    ASSERT_TRUE(h.settled(web->webView()));
    EXPECT_EQ(web->webView()->pageTitle(), "页面甲");
    EXPECT_FALSE(web->goBackButton()->isEnabled());
    EXPECT_TRUE(web->goForwardButton()->isEnabled());

    h.tap(web->goForwardButton());
    ASSERT_TRUE(h.settled(web->webView()));
    EXPECT_EQ(web->webView()->pageTitle(), "页面乙");

    // Reload shows the loading view again; a second tap while it runs sends nothing more.
    const auto before = h.service.requestCount("/b");
    // The count is compared with its value just before the first tap, so it does not matter how
    // often the link and the history moves fetched /b.
    h.tap(web->refreshButton());
    EXPECT_TRUE(web->loadingView());
    h.tap(web->refreshButton());
    ASSERT_TRUE(h.settled(web->webView()));
    EXPECT_EQ(h.service.requestCount("/b"), before + 1);
    EXPECT_EQ(web->loadingView(), nullptr);
}

TEST(NQWebViewController, ScriptFileAndDataAddressesAreRefused) {
    WebHarness h;
    for (const std::string url : {"javascript:alert(document.cookie)", "file:///etc/passwd",
                                  "data:text/html;base64,PHRpdGxlPng8L3RpdGxlPg=="}) {
        SCOPED_TRACE(url);
        auto web = h.open(url);
        // Refused by the page itself, whatever the web view would do with it.
        EXPECT_FALSE(web->webViewShouldStartLoadWithRequestNavigationType(*web->webView(), {url},
                                                                          ui::WebViewNavigationType::LinkClicked));
        // The address given to the constructor was refused as well: no load began, no request was
        // recorded and no loading view was left on the window.
        EXPECT_FALSE(web->webView()->isLoading());
        EXPECT_TRUE(web->webView()->request().url.empty());
        EXPECT_EQ(web->loadingView(), nullptr);
        h.nav->popViewControllerAnimated(false);
    }
    // Nor from a page already shown: it stays.
    auto web = h.open(h.service.url("/a"));
    ASSERT_TRUE(h.settled(web->webView()));
    // This goes directly to the web view instead of through a new controller. Refusal must leave
    // the current request as it was, so its URL is still that of /a.
    web->webView()->loadRequest({"javascript:location='http://evil.test/'"});
    EXPECT_FALSE(web->webView()->isLoading());
    EXPECT_EQ(web->webView()->request().url, h.service.url("/a"));
    EXPECT_TRUE(h.playerRequests.empty());
}

TEST(NQWebViewController, PlayLinksOfTheServiceOpenThePlayerOthersDoNot) {
    WebHarness h;
    auto web = h.open(h.service.url("/links"));
    ASSERT_TRUE(h.settled(web->webView()));
    ASSERT_EQ(web->webView()->linkButtons().size(), 2u);

    h.tap(web->webView()->linkButtons()[0]);
    // Checked without waiting, because the tap itself hands the link to the player before any load
    // begins.
    ASSERT_EQ(h.playerRequests.size(), 1u);
    // The number in the path, 123 from /vplay/123.html, travels as albumId, while vid stays empty.
    EXPECT_EQ(h.playerRequests[0].text("albumId"), "123");
    EXPECT_EQ(h.playerRequests[0].value("albumType").intValue(), 4);
    EXPECT_EQ(h.playerRequests[0].value("offset").intValue(), -1);
    EXPECT_EQ(h.playerRequests[0].text("vid"), "");
    EXPECT_EQ(h.playerRequests[0].value("playFrom").intValue(), NQWebViewController::kPlayFromWebPage);
    EXPECT_FALSE(web->webView()->isLoading()); // the page stays
    EXPECT_EQ(web->webView()->request().url, h.service.url("/links"));

    // Another host's play page is only a page.
    h.tap(web->webView()->linkButtons()[1]);
    // Checked right after the tap and again once the page has loaded, so a player request made at
    // either moment would be noticed.
    EXPECT_EQ(h.playerRequests.size(), 1u);
    EXPECT_NE(web->webView()->request().url.find("localhost"), std::string::npos);
    ASSERT_TRUE(h.settled(web->webView()));
    EXPECT_EQ(h.playerRequests.size(), 1u);
}

TEST(NQWebViewController, VidOfAPlayAddress) {
    // The vid is the text between the first "vplay/" and a ".html" after it. In "a.html/vplay/1"
    // the ending comes too early and gives an empty result; with two play paths the first wins,
    // giving 7 and not 8.
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/vplay/123.html", "123"}, {"http://h/vplay/123", ""}, {"http://h/a.html/vplay/1", ""},
        {"http://h/vplay/.html", ""},       {"http://h/x.html", ""},    {"vplay/7.html?x=vplay/8.html", "7"},
    };
    for (const auto& [url, vid] : cases) {
        EXPECT_EQ(NQWebViewController::getVidFromWebUrlString(url), vid) << url;
    }
    auto config = ServiceConfiguration::forDemoService("http://127.0.0.1:8080");
    ns::ScopedOverride<ServiceConfiguration> scope(config);
    // Scheme, host and port must all match. Each refused address differs in one of them: port
    // 8081, https, and a host that merely begins with the service's host, which a plain prefix
    // comparison would accept.
    EXPECT_TRUE(NQWebViewController::isServiceHostURL("http://127.0.0.1:8080/vplay/1.html"));
    EXPECT_FALSE(NQWebViewController::isServiceHostURL("http://127.0.0.1:8081/vplay/1.html"));
    EXPECT_FALSE(NQWebViewController::isServiceHostURL("https://127.0.0.1:8080/vplay/1.html"));
    EXPECT_FALSE(NQWebViewController::isServiceHostURL("http://127.0.0.1.evil.test:8080/vplay/1.html"));
}

TEST(NQWebViewController, TabLayoutEscapesTheAddressAndKeepsTheBottomBar) {
    WebHarness h;
    auto web = std::make_shared<NQWebViewController>(h.service.url("/a") + "?q=中 文", "网页");
    // Set before the push, since the checks right after it already expect the tab layout and the
    // escaped request.
    web->setIsShowImSinger(true);
    h.nav->pushViewController(web, false);
    EXPECT_FALSE(web->hidesBottomBarWhenPushed());
    // The bottom bar stays visible and takes 55 points from the page: 704 - 55 = 649.
    EXPECT_EQ(web->webView()->frame().height(), 704 - 55);
    // Only the characters not allowed in a URL are escaped, as UTF-8 bytes: 中 becomes %E4%B8%AD
    // and the space %20, while "?" and "=" keep their meaning. The title check below shows that
    // the query still reaches the /a route.
    EXPECT_EQ(web->webView()->request().url, h.service.url("/a") + "?q=%E4%B8%AD%20%E6%96%87");
    ASSERT_TRUE(h.settled(web->webView()));
    EXPECT_EQ(web->webView()->pageTitle(), "页面甲");
}

TEST(NQPopWebViewController, ShowsTheDocumentInThePopUpUnderItsTitle) {
    WebHarness h;
    auto pop = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 1024, 768));
    auto page = std::make_shared<NQPopWebViewController>(h.service.url("/b"), "服务协议");
    pop->showWithRootViewControllerWithAnimated(page, false);
    // The web view exists as soon as the pop-up is shown without animation; the test stops here if
    // not, because later lines dereference it.
    ASSERT_TRUE(page->webView());
    EXPECT_TRUE(page->loadingView());
    ASSERT_TRUE(h.settled(page->webView()));
    EXPECT_EQ(page->lblTitle()->text(), "服务协议");
    EXPECT_EQ(page->webView()->pageTitle(), "页面乙");
    EXPECT_EQ(page->loadingView(), nullptr);
    // The web view sits inside the pop-up page's content view, which leaves the title label
    // outside it.
    EXPECT_EQ(page->webView()->superview().get(), page->viewContent().get());

    // The pop-up page refuses file addresses like the full-screen one, and the document already
    // shown stays current.
    page->webView()->loadRequest({"file:///etc/passwd"});
    EXPECT_FALSE(page->webView()->isLoading());
    EXPECT_EQ(page->webView()->request().url, h.service.url("/b"));
    pop->close(false);
}

} // namespace
