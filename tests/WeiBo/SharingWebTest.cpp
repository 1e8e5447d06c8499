// The sharing engine against the social platforms' web APIs on loopback (the demo's platforms): each platform's
// login through its authorisation page in the web view, its link tapped as a user taps it, then a share the
// platform accepts, one it refuses and one it never answers; only the accepted one reports success. A platform
// without a configured host is not available and is never contacted.

#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "demo/src/DemoService.h"
#include "demo/src/SocialRoutes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/WebViewLoader.h"
#include "platform/sdk/RenrenClient.h"
#include "platform/sdk/SocialWeb.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/WebView.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the engine from outside and judges it by its delegate calls: each call becomes one line
// in a log, and the tests compare the newest line with the one they expect. The fixture starts the
// loopback service, points the shared hosts object at it and turns the main run loop until a
// report comes in. The delegate reaches the engine only through the call that picks a platform, so
// that call has to come before a send whose report is to be seen.
struct Reports : WeiBoSharedDelegate {
    void weiBoSharePlatformLoginSuccShareContent(int type, const std::string&) override {
        log.push_back("login " + std::to_string(type));
    }
    void weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int type, int failType, const std::string& message) override {
        log.push_back("fail " + std::to_string(type) + " " + std::to_string(failType) + " " + message);
    }
    void weiBoSharePlatformSendSuccess(int type) override { log.push_back("sent " + std::to_string(type)); }
    void weiBosharePlatformSendFailError(int type, const std::string&) override {
        log.push_back("not sent " + std::to_string(type));
    }
    // Keeping the view is also the signal that a login page was handed over: the tests poll this
    // pointer until it is no longer null.
    void weiBoLoginView(const std::shared_ptr<ui::View>& view) override { loginView = view; }
    std::vector<std::string> log;
    std::shared_ptr<ui::View> loginView;
};

class SharingWebTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::RenrenClient::reset();
        // Taken before install() replaces the shared loader, so that TearDown can put it back for
        // later tests.
        previousLoader = ui::WebLoader::shared();
        net::WebViewLoader::install();
        ASSERT_TRUE(service.start());
        hosts->sina = service.url("/sina");
        hosts->tencent = service.url("/qq");
        hosts->renren = service.url("/renren");
        // Far below both the 20 that reportOf waits and the delay of 60 used for a silent
        // platform, so the request fails by its own limit while the test is still listening.
        hosts->timeout = 2;
        // The Tencent session arrives from its background queue.
        engine->getStatusByShareType(2);
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return engine->tencentOAuth() != nullptr; }, 20));
    }
    void TearDown() override {
        // A test that cancels or stops halfway leaves its login view in the window.
        if (reports->loginView) {
            reports->loginView->removeFromSuperview();
        }
        service.stop();
        ui::WebLoader::exchangeShared(previousLoader);
        sdk::RenrenClient::reset();
    }

    // Does `step`, runs the loop until the engine reports (at once or later), and answers the newest report.
    std::string reportOf(const std::function<void()>& step) {
        // Counted before the step runs, so a report made synchronously inside it is noticed too.
        // If a step causes several reports, only the last is returned.
        const auto before = reports->log.size();
        step();
        ns::RunLoop::main().runUntil([&] { return reports->log.size() > before; }, 20);
        return reports->log.size() > before ? reports->log.back() : "(nothing)";
    }

    // Picks the platform, then grants on its authorisation page in the login slot.
    std::string logIn(int shareType) {
        engine->enterNqContentSharePlatformByShareTypeResultDelegate(shareType, reports);
        ns::RunLoop::main().runUntil([&] { return reports->loginView != nullptr; }, 5);
        // ASSERT macros need a void function, so a failed step is returned as text, which then
        // differs from the "login <type>" the caller expects.
        if (!reports->loginView) {
            return "(no login page)";
        }
        reports->loginView->setFrame(ui::Rect(163, 165, 697, 543));
        app.root->view()->addSubview(reports->loginView);
        std::shared_ptr<ui::WebView> page;
        for (const auto& child : reports->loginView->subviews()) {
            // Keeps the first web view among the direct subviews; later ones are passed over.
            page = page ? page : std::dynamic_pointer_cast<ui::WebView>(child);
        }
        // The page loads over the service, so its links appear only after the loop has turned for
        // a while.
        if (!page || !ns::RunLoop::main().runUntil([&] { return !page->linkButtons().empty(); }, 20)) {
            return "(the page did not load)";
        }
        EXPECT_EQ(page->linkButtons().front()->currentTitle(), "授权");
        // The tap goes to the button's place on screen, so the layout has to be settled first.
        app.root->view()->layoutIfNeeded();
        const std::string report = reportOf([&] { app.driver.tap(*page->linkButtons().front()); });
        reports->loginView->removeFromSuperview();
        // Without this the next login would find the old view at once and not wait for its own
        // page.
        reports->loginView.reset();
        return report;
    }

    std::string send(int shareType, const std::string& text) {
        // The content is set on the engine before the send, with neither an image nor a playing
        // URL; the play address goes with the send call itself.
        engine->setWeiBoContentImageURLPlayingURL(text, std::nullopt, std::nullopt);
        return reportOf([&] {
            engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(shareType, text,
                                                                                   "http://play.test/v1");
        });
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The service exists before the routes are installed on it, and the engine is made
    // while the configuration and host overrides are in force.
    ns::testing::TempSandbox sandbox;
    PopUpHarness app;
    std::shared_ptr<ui::WebLoader> previousLoader;
    demo::DemoService service;
    std::shared_ptr<demo::SocialRoutes> platforms = demo::SocialRoutes::install(service);
    ns::ScopedOverride<ShareConfiguration> config{ShareConfiguration::forDemoService("")};
    std::shared_ptr<sdk::SocialHosts> hosts = std::make_shared<sdk::SocialHosts>();
    // Shares the object behind hosts, so addresses filled in or cleared later are changed in the
    // same object that was handed over here.
    ns::ScopedOverride<sdk::SocialHosts> hostsScope{hosts};
    std::shared_ptr<WeiboSharedEngine> engine = std::make_shared<WeiboSharedEngine>();
    ns::ScopedOverride<WeiboSharedEngine> engineScope{engine};
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

TEST_F(SharingWebTest, EachPlatformReportsASuccessOnlyWhenItAcceptedThePost) {
    struct Case {
        int shareType;
        std::string post; // the path of its post
        std::string platform;
    } cases[] = {
        {0, "/sina/2/statuses/update.json", "sina"},
        {2, "/qq/t/add_pic_t", "qq"},
        {3, "/qq/shuoshuo/add_topic", "qq"},
        {4, "/renren/v2/share/url/put", "renren"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post);
        const std::string type = std::to_string(c.shareType);
        // A platform that already counts as logged in (status 1) is not asked again. For type 0
        // the whole round logs "login 0", "sent 0", "not sent 0" and "not sent 0".
        if (engine->getStatusByShareType(c.shareType) != 1) {
            ASSERT_EQ(logIn(c.shareType), "login " + type);
        }
        EXPECT_EQ(engine->getStatusByShareType(c.shareType), 1);

        // Accepted: the platform keeps the post.
        platforms->setRefusing(false);
        // Posts pile up over the platforms, so each round compares with its own starting count.
        const auto kept = platforms->posts().size();
        EXPECT_EQ(send(c.shareType, "好片 " + type), "sent " + type);
        // Fatal on a mismatch, because back() on an empty list would be undefined.
        ASSERT_EQ(platforms->posts().size(), kept + 1);
        EXPECT_EQ(platforms->posts().back().platform, c.platform);
        EXPECT_NE(platforms->posts().back().text.find("好片 " + type), std::string::npos);

        // Refused: the platform's error is a failure.
        platforms->setRefusing(true);
        EXPECT_EQ(send(c.shareType, "被拒 " + type), "not sent " + type);
        EXPECT_EQ(platforms->posts().size(), kept + 1);

        // Never answered: the request's time limit ends it as a failure.
        platforms->setRefusing(false);
        // The fault is tied to this one path and outlasts the time limit of 2; it is cleared
        // before the next platform's turn.
        service.setFault(c.post, demo::Fault{.delay = 60});
        EXPECT_EQ(send(c.shareType, "无应答 " + type), "not sent " + type);
        service.clearFault(c.post);
        EXPECT_EQ(platforms->posts().size(), kept + 1);
    }
}

TEST_F(SharingWebTest, ACancelledAuthorisationIsNoLogin) {
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(0, reports);
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return reports->loginView != nullptr; }, 5));
    reports->loginView->setFrame(ui::Rect(163, 165, 697, 543));
    app.root->view()->addSubview(reports->loginView);
    app.root->view()->layoutIfNeeded();
    std::shared_ptr<ui::Button> cancel;
    for (const auto& child : reports->loginView->subviews()) {
        // Takes the first button that is a direct subview of the login view.
        cancel = cancel ? cancel : std::dynamic_pointer_cast<ui::Button>(child);
    }
    ASSERT_TRUE(cancel);
    EXPECT_EQ(reportOf([&] { app.driver.tap(*cancel); }),
              "fail 0 " + std::to_string(WeiBoSharedDelegate::kLoginCancelled) + " user cancel");
    // A successful login would have given 1 here.
    EXPECT_EQ(engine->getStatusByShareType(0), 0);
}

TEST_F(SharingWebTest, APlatformWithoutAHostIsNotAvailable) {
    // SetUp has already filled in the addresses, so they are emptied here, before a platform is
    // picked.
    hosts->sina.clear();
    hosts->tencent.clear();
    hosts->renren.clear();
    for (int type : {0, 2, 3, 4}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(reportOf([&] { engine->enterNqContentSharePlatformByShareTypeResultDelegate(type, reports); }),
                  "fail " + std::to_string(type) + " " + std::to_string(WeiBoSharedDelegate::kLoginExpired) + " " +
                      WeiboSharedEngine::getTitleByShareType(type) + "暂不可用");
        // The delegate was handed over by the call above, so the send has somewhere to report its
        // failure.
        EXPECT_EQ(send(type, "x"), "not sent " + std::to_string(type));
    }
    // Nothing resets the count beforehand, so this covers the status query made in SetUp as well.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_FALSE(reports->loginView);
}

} // namespace
