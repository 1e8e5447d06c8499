/*
 * Drives a web view through loads, link taps, history moves, redirects, refusals and a stop, with
 * a table in place of the network and a delegate that writes its callbacks down as strings. A load
 * runs synchronously as far as the "start" event, while the loader's answer waits in the main run
 * loop. A test can therefore look at the loading state first and then call settle() to let the
 * answers through. The recorded strings show both which callbacks came and in what order.
 */
#include "platform/uikit/WebView.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Answers from a table, on the next turn of the main loop, as a real loader would.
class TableLoader : public ui::WebLoader {
public:
    std::map<std::string, ui::WebResponse> pages;
    std::vector<std::string> fetched;
    // The URL is recorded before the lookup, so fetched also lists URLs that have no page; those
    // are answered with error -1004. The completion is only posted, so the caller has the returned
    // id before the answer can arrive.
    TaskId load(const ui::WebRequest& request, Completion completion) override {
        TaskId id = next++;
        fetched.push_back(request.url);
        auto it = pages.find(request.url);
        ui::WebResponse r = it != pages.end() ? it->second : ui::WebResponse{false, {-1004, "NSURLErrorDomain", "x"}};
        live.insert(id);
        ns::RunLoop::main().post([this, id, r, completion] {
            // The id is the permit to deliver. After cancel() the posted block still runs, but
            // erase returns 0 and the completion is skipped.
            if (live.erase(id)) {
                completion(r);
            }
        });
        return id;
    }
    void cancel(TaskId id) override { live.erase(id); }
    static ui::WebResponse html(const std::string& body) { return {true, {}, 200, "", "text/html", body}; }
    static ui::WebResponse redirect(const std::string& to) { return {true, {}, 302, to, "", ""}; }
    TaskId next = 1;
    std::set<TaskId> live;
};

struct Log : ui::WebViewDelegate {
    std::vector<std::string> events;
    std::string refuse;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::WebRequest& r,
                                                         ui::WebViewNavigationType type) override {
        // The question is recorded even when the answer is no. In the tests below the number is 5
        // for loadRequest, 0 for a tapped link and 2 for goBack.
        events.push_back("should " + r.url + " " + std::to_string(static_cast<int>(type)));
        return r.url != refuse;
    }
    void webViewDidStartLoad(ui::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::WebError& e) override {
        events.push_back("fail " + std::to_string(e.code));
    }
};

class WebViewTest : public ::testing::Test {
protected:
    // The link in page a and the redirect of r are both written as "/b", so the view must resolve
    // them against the current address before they match the key of page b.
    void SetUp() override {
        loader->pages["http://h/a"] =
            TableLoader::html("<html><head><title>页面A</title><script>var x=1;</script></head>"
                              "<body><p>你好 世界</p><a href='/b'>去B</a></body></html>");
        loader->pages["http://h/b"] = TableLoader::html("<title>B</title><body>第二页</body>");
        loader->pages["http://h/r"] = TableLoader::redirect("/b");
        web->setLoader(loader);
        web->setDelegate(log);
    }
    // Runs follow-up loads too: a redirect's second request is posted while its first answer is
    // being handled.
    void settle() { ns::RunLoop::main().runUntilIdle(); }
    ns::ManualClockScope clock;
    std::shared_ptr<TableLoader> loader = std::make_shared<TableLoader>();
    std::shared_ptr<ui::WebView> web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 600, 400});
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(WebViewTest, ShowsTitleTextAndLinksAndAnswersScripts) {
    web->loadRequest({"http://h/a"});
    // The answer is only queued at this point, so the load is still open.
    EXPECT_TRUE(web->isLoading());
    settle();
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(log->events, (std::vector<std::string>{"should http://h/a 5", "start", "finish"}));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "页面A");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.location.href"), "http://h/a");
    // The title and the script stay out of the body text, and the link starts a new line after the
    // paragraph.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerText"), "你好 世界\n去B");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("alert(1)"), "");
    EXPECT_EQ(web->linkURLs(), (std::vector<std::string>{"http://h/b"}));
}

TEST_F(WebViewTest, LinkTapNavigatesAndHistoryMovesBothWays) {
    auto window = std::make_shared<ui::Window>();
    window->addSubview(web);
    web->loadRequest({"http://h/a"});
    settle();
    ASSERT_EQ(web->linkButtons().size(), 1u);
    ui::TestDriver(window).tap(*web->linkButtons()[0]);
    settle();
    EXPECT_EQ(web->request().url, "http://h/b");
    // The first load left events 0 to 2, so the tap's question is at 3; the tap adds 3 to 5, which
    // puts the question of goBack at 6.
    EXPECT_EQ(log->events[3], "should http://h/b 0");
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    web->goBack();
    settle();
    EXPECT_EQ(web->pageTitle(), "页面A");
    EXPECT_EQ(log->events[6], "should http://h/a 2");
    EXPECT_TRUE(web->canGoForward());
    web->goForward();
    settle();
    EXPECT_EQ(web->pageTitle(), "B");
    EXPECT_FALSE(web->canGoForward());
    web->reload();
    // A reload gets as far as "start" within the call. It also keeps the place in the history:
    // page a stays behind and nothing lies ahead.
    EXPECT_EQ(log->events.back(), "start");
    settle();
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
}

TEST_F(WebViewTest, RedirectHopsAskTheDelegateAndRefusalEndsQuietly) {
    web->loadRequest({"http://h/r"});
    settle();
    // The hop is asked about with the type of the first request, but one "start" and one "finish"
    // cover the whole chain.
    EXPECT_EQ(log->events, (std::vector<std::string>{"should http://h/r 5", "start", "should http://h/b 5", "finish"}));
    EXPECT_EQ(web->request().url, "http://h/b");
    log->events.clear();
    log->refuse = "http://h/b";
    web->loadRequest({"http://h/r"});
    settle();
    // Refusing the hop ends the load with neither "finish" nor "fail".
    EXPECT_EQ(log->events, (std::vector<std::string>{"should http://h/r 5", "start", "should http://h/b 5"}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewTest, OtherSchemesAreRefusedAndStopDropsTheAnswer) {
    struct Case {
        std::string url;
    };
    for (const char* url : {"file:///etc/passwd", "ftp://h/x", "javascript:alert(1)", "qiro://open"}) {
        log->events.clear();
        web->loadRequest({url});
        // The delegate agrees, then the load fails inside the same call without a "start", so no
        // settle() is needed.
        EXPECT_EQ(log->events, (std::vector<std::string>{std::string("should ") + url + " 5", "fail -1002"})) << url;
        EXPECT_FALSE(web->isLoading());
    }
    EXPECT_TRUE(loader->fetched.empty());
    log->events.clear();
    web->loadRequest({"http://h/a"});
    // The answer is already queued; stopping must keep it from producing a title, a "finish" or a
    // "fail".
    web->stopLoading();
    settle();
    EXPECT_EQ(log->events, (std::vector<std::string>{"should http://h/a 5", "start"}));
    EXPECT_EQ(web->pageTitle(), "");
}

} // namespace
