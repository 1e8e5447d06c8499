/*
 * Loads pages from a local DemoService through WebViewLoader and checks what the caller sees. The
 * first test installs the loader, so the web view's own loads and reloads pass through it while
 * Log records the delegate calls. The second calls a loader directly and stops it with fetches
 * pending. Both declare the main thread first, then run its loop until the awaited state is
 * reached.
 */
#include "platform/network/WebViewLoader.h"

#include "demo/src/DemoService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/HTTPCookieStorage.h"

#include <gtest/gtest.h>

namespace {

struct Log : ui::WebViewDelegate {
    std::vector<std::string> events;
    // Set on success and on failure, so a wait ends either way; it must be cleared before each
    // further load.
    bool finished = false;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::WebRequest& r,
                                                         ui::WebViewNavigationType) override {
        events.push_back("should " + r.url.substr(r.url.find('/', 8)));
        return true;
    }
    void webViewDidFinishLoad(ui::WebView&) override {
        events.push_back("finish");
        finished = true;
    }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::WebError& e) override {
        events.push_back("fail " + std::to_string(e.code));
        finished = true;
    }
};

TEST(WebViewLoaderTest, FollowsARedirectOneHopAtATimeOverLoopback) {
    ns::RunLoop::declareMainThread();
    demo::DemoService service;
    service.addRoute("GET", "/start", [](const demo::Request&, demo::Response& r) {
        r.status = 302;
        r.headers.emplace_back("Location", "/page");
        r.headers.emplace_back("Set-Cookie", "seen=1; Path=/");
    });
    service.addRoute("GET", "/page", [](const demo::Request& q, demo::Response& r) {
        r.contentType = "text/html; charset=utf-8";
        // Echoes the Cookie header, so the page text shows whether the cookie set by the redirect
        // was sent on the next hop.
        r.body = "<title>到了</title><body>cookie:" + q.header("Cookie") + "</body>";
    });
    ASSERT_TRUE(service.start());
    auto loader = net::WebViewLoader::install();
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 400, 300});
    auto log = std::make_shared<Log>();
    web->setDelegate(log);
    web->loadRequest({service.url("/start")});
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return log->finished; }, 20));
    EXPECT_EQ(log->events, (std::vector<std::string>{"should /start", "should /page", "finish"}));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "到了");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerText"), "cookie:seen=1");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.location.href"), service.url("/page"));

    ui::WebView::clearCookies();
    log->finished = false;
    // Reload has to fetch /page, where the redirect ended: going through /start again would set
    // the cookie anew and the text would be "cookie:seen=1".
    web->reload();
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return log->finished; }, 20));
    EXPECT_EQ(web->pageText(), "cookie:");

    log->finished = false;
    web->loadRequest({"http://127.0.0.1:1/nothing"});
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return log->finished; }, 20));
    EXPECT_EQ(log->events.back(), "fail -1004");
    ui::WebLoader::exchangeShared(nullptr);
}

// At exit the page fetches still on their way are cancelled and their threads joined before libcurl's global
// clean-up: a page that never answers holds no thread past stop, and its completion never runs.
TEST(WebViewLoaderTest, StopEndsEveryFetchBeforeItReturns) {
    ns::RunLoop::declareMainThread();
    demo::DemoService service;
    service.setFault("/silent", {.stall = true});
    service.addRoute("GET", "/silent", [](const demo::Request&, demo::Response& r) {
        r.contentType = "text/html; charset=utf-8";
        r.body = std::string(100000, 'x');
    });
    ASSERT_TRUE(service.start());
    auto loader = std::make_shared<net::WebViewLoader>();
    bool completed = false;
    for (int i = 0; i < 2; ++i) {
        loader->load({service.url("/silent")}, [&](const ui::WebResponse&) { completed = true; });
    }
    // Waits until both requests have reached the service, so stop meets fetches that are really
    // under way.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return service.requestCount("/silent") == 2; }, 20));
    EXPECT_FALSE(loader->idle());
    loader->stop();
    EXPECT_TRUE(loader->idle());
    // The condition is never true, so the loop keeps running for the whole interval and a
    // completion still queued would get its chance to run.
    ns::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(completed);
}

} // namespace
