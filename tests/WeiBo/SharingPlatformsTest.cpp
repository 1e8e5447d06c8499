// The sharing engine over the social platforms' stand-ins: login states and selection, each platform's login,
// post and logout with the results the engine reports, the login records in the secure store (and gone after a
// logout), and which call-back URLs reach the platforms.

#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/sdk/RenrenClient.h"
#include "platform/sdk/SocialStandIns.h"
#include "platform/uikit/Image.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using sdk::SocialOutcome;

// Turns each callback into one line of text, so tests compare kind, platform and details at once.
// "fail 0 2 user cancel" reads as platform 0, failure type 2 and the message. A login line carries
// the share content only when there is some.
struct Results : WeiBoSharedDelegate {
    void weiBoSharePlatformLoginSuccShareContent(int type, const std::string& content) override {
        log.push_back("login " + std::to_string(type) + (content.empty() ? "" : " " + content));
    }
    void weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int type, int failType, const std::string& message) override {
        log.push_back("fail " + std::to_string(type) + " " + std::to_string(failType) + " " + message);
    }
    void weiBoSharePlatformWeiXinCheckSuccess() override { log.push_back("weixin ok"); }
    void weiBoSharePlatformLogOut(int type) override { log.push_back("logout " + std::to_string(type)); }
    void weiBoSharePlatformSendSuccess(int type) override { log.push_back("sent " + std::to_string(type)); }
    void weiBosharePlatformSendFailError(int type, const std::string& error) override {
        log.push_back("send failed " + std::to_string(type) + " " + error);
    }
    std::vector<std::string> log;
};

class SharingPlatformsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Renren client's state is static and would otherwise pass from one test to the next,
        // so it is reset before and after each.
        sdk::RenrenClient::reset();
        // These are the schemes the call-back test later checks against. They are read from the
        // configuration override, which is already active as a fixture member.
        engine->setCallbackSchemes(
            {"wb" + ShareConfiguration::shared()->sinaAppKey, ShareConfiguration::shared()->weixinAppId});
        // The Tencent session arrives from its background queue.
        engine->getStatusByShareType(2);
        // A failure here ends the set-up and keeps the test body from running without a Tencent
        // session.
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return engine->tencentOAuth() != nullptr; }, 20));
    }
    void TearDown() override { sdk::RenrenClient::reset(); }

    // Runs what the stand-ins posted and answers the newest result.
    std::string next() {
        // Only a result that arrives after this count is taken. An answer the engine gives during
        // the call itself is already in the log and would be missed, ending in "(nothing)"; tests
        // read `results->log.back()` for those. If several arrive together, the last one is
        // returned.
        const auto before = results->log.size();
        ns::RunLoop::main().runUntil([&] { return results->log.size() > before; }, 20);
        return results->log.size() > before ? results->log.back() : "(nothing)";
    }
    // Valid only once something has been sent, since an empty list has no last element.
    const sdk::SocialStandIns::Sent& lastSent() { return standIns->sent.back(); }
    std::optional<std::string> stored(const char* key) { return ns::Keychain::shared()->password(key); }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    std::shared_ptr<sdk::SocialStandIns> standIns = std::make_shared<sdk::SocialStandIns>();
    ns::ScopedOverride<sdk::SocialStandIns> standInsScope{standIns};
    ns::ScopedOverride<ShareConfiguration> config{ShareConfiguration::forDemoService("http://127.0.0.1:9")};
    std::shared_ptr<WeiboSharedEngine> engine = std::make_shared<WeiboSharedEngine>();
    ns::ScopedOverride<WeiboSharedEngine> engineScope{engine};
    std::shared_ptr<Results> results = std::make_shared<Results>();
};

TEST_F(SharingPlatformsTest, TablesAndSelection) {
    EXPECT_EQ(engine->getStatusByShareType(1), 0);
    EXPECT_EQ(engine->getStatusByShareType(6), 0);
    std::vector<int> mapped;
    for (int i = 0; i < 5; ++i) {
        // The index runs over the platforms without WeChat, whose share type is 1. So 0 stays 0,
        // and from 1 on each index moves up by one, up to 4 becoming 5.
        mapped.push_back(WeiboSharedEngine::getNotHaveWeiXinLogicIndexByBaseIndex(i));
    }
    EXPECT_EQ(mapped, (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(WeiboSharedEngine::getIconNameByShareType(5), "share_pumo");
    EXPECT_EQ(WeiboSharedEngine::PumoTheMovieCid("3"), "4");
    EXPECT_EQ(WeiboSharedEngine::PumoTheMovieCid("5"), "3");
    // An id that the table does not know gives an empty text.
    EXPECT_EQ(WeiboSharedEngine::PumoTheMovieCid("6"), "");

    // Renren logged in: the flag alternates; Sina not logged in: refused.
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(4, results);
    EXPECT_EQ(next(), "login 4");
    // The return value is the flag after the change: on, off, then on again, which leaves Renren
    // selected for the counts below.
    EXPECT_TRUE(engine->setSelStatusByShareType(4));
    EXPECT_FALSE(engine->setSelStatusByShareType(4));
    EXPECT_TRUE(engine->setSelStatusByShareType(4));
    EXPECT_FALSE(engine->setSelStatusByShareType(0));
    // The static call reaches the engine under test through the shared instance. It marks types 2
    // and 3 though neither is logged in, so with Renren the count is 3.
    WeiboSharedEngine::setMicroBlogMarkState(2);
    WeiboSharedEngine::setMicroBlogMarkState(3);
    EXPECT_EQ(engine->getSelectCount(), 3u);
    // A type outside the table changes nothing.
    engine->resetSelStatusByShareType(7);
    EXPECT_EQ(engine->getSelectCount(), 3u);
    // Types 2 and 3 belong to the same Tencent login, and resetting one clears both: the count
    // falls from 3 to 1, with only Renren left.
    engine->resetSelStatusByShareType(3);
    EXPECT_FALSE(engine->getSelStatusByShareType(2));
    EXPECT_EQ(engine->getSelectCount(), 1u);
}

TEST_F(SharingPlatformsTest, SinaLogsInPostsTextAndPictureAndLogsOut) {
    standIns->login = SocialOutcome::Cancel;
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(0, results);
    EXPECT_EQ(next(), "fail 0 2 user cancel");
    standIns->login = SocialOutcome::NoNetwork;
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(0, results);
    EXPECT_EQ(next(), "fail 0 0 登录失败！");

    standIns->login = SocialOutcome::Success;
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(0, results);
    EXPECT_EQ(next(), "login 0");
    EXPECT_EQ(engine->getStatusByShareType(0), 1);
    // The record is searched for the token and not compared as a whole. A missing record becomes
    // an empty text, so the check fails plainly instead of throwing.
    EXPECT_NE(stored(WeiboSharedEngine::kSinaRecordKey).value_or("").find("demo-access-token"), std::string::npos);

    // No picture address: a plain status.
    engine->setWeiBoContentImageURLPlayingURL(std::nullopt, "", std::nullopt);
    // The play address given here does not show up in the status, which holds the text alone.
    engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(0, "好片", "http://p/v1.html");
    EXPECT_EQ(next(), "sent 0");
    EXPECT_EQ(lastSent().method, "POST statuses/update.json");
    EXPECT_EQ(lastSent().params.text("status"), "好片");

    // A picture from the service goes with the text as an upload.
    demo::DemoService service;
    const auto png = ui::Image::placeholder(ui::Size{4, 4})->pngData();
    // The route keeps its own copy of the picture's bytes, so it does not depend on the local
    // variable when a request comes in.
    service.addRoute("GET", "/poster\\.png", [png](const demo::Request&, demo::Response& response) {
        response.body.assign(png.begin(), png.end());
        response.contentType = "image/png";
    });
    ASSERT_TRUE(service.start());
    engine->setWeiBoContentImageURLPlayingURL(std::nullopt, service.baseURL() + "/poster.png", std::nullopt);
    standIns->post = SocialOutcome::Failure;
    engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(0, "有图", "");
    EXPECT_EQ(next(), "send failed 0 新浪微博分享失败");
    EXPECT_EQ(lastSent().method, "POST statuses/upload.json");
    // The parameter holds an image and not an address: the engine has fetched the picture from the
    // demo service before posting.
    EXPECT_TRUE(lastSent().params.value("pic").as<ui::Image>());
    service.stop();

    std::vector<std::string> posted;
    // The list is declared before the token and so outlives it; the observer writes to it by
    // reference.
    auto token = ns::NotificationCenter::shared()->addObserver(
        WeiboSharedEngine::kLogOutNotification, nullptr,
        [&](const ns::Notification& n) { posted.push_back(n.userInfo.text("shareplatform")); });
    // A logout has four effects checked here: the delegate's call, a notification with the type as
    // text, the removal of the stored record and a status of 0.
    engine->LogOutNqContentSharePlatformByShareTypeResultDelegate(0, results);
    EXPECT_EQ(next(), "logout 0");
    EXPECT_EQ(posted, std::vector<std::string>{"0"});
    EXPECT_EQ(stored(WeiboSharedEngine::kSinaRecordKey), std::nullopt);
    EXPECT_EQ(engine->getStatusByShareType(0), 0);

    // Without a login nothing is sent and nothing reported.
    const auto sent = standIns->sent.size();
    engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(0, "x", "");
    // next() has to run to its limit here, because silence is the expected outcome. The unchanged
    // number of sent items shows that the platform was not reached either.
    EXPECT_EQ(next(), "(nothing)");
    EXPECT_EQ(standIns->sent.size(), sent);
}

TEST_F(SharingPlatformsTest, TencentOneLoginForBothAndItsPostsAndLogout) {
    // Stores the token alone. The status asks for the open id as well, so a half-written record
    // does not count.
    ns::Keychain::shared()->setPassword(WeiboSharedEngine::kTencentTokenKey, "t");
    EXPECT_EQ(engine->getStatusByShareType(2), 0) << "a token without an open id is no login";

    // Set before the login, because the login result hands this share text back. The picture
    // address is used by the type 2 post further down.
    engine->setWeiBoContentImageURLPlayingURL("分享文字", "http://img/a.jpg", std::nullopt);
    // Logging in as type 3 also raises the status of type 2, and the stored open id belongs to
    // both.
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(3, results);
    EXPECT_EQ(next(), "login 3 分享文字");
    EXPECT_EQ(engine->getStatusByShareType(2), 1);
    EXPECT_EQ(engine->getStatusByShareType(3), 1);
    EXPECT_EQ(stored(WeiboSharedEngine::kTencentOpenIdKey), std::optional<std::string>("demo-user"));
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(2, results);
    // Read straight from the log: the answer came during the call, so next() would wait for
    // another one.
    EXPECT_EQ(results->log.back(), "login 2 分享文字") << "already logged in: at once";

    engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(3, "看", "http://p/v1.html");
    EXPECT_EQ(next(), "sent 3");
    // For QQ zone the play address is appended to the text after a blank and also passed by itself
    // as the rich value.
    EXPECT_EQ(lastSent().params.text("con"), "看 http://p/v1.html");
    EXPECT_EQ(lastSent().params.text("richval"), "http://p/v1.html");
    EXPECT_EQ(lastSent().params.text("richtype"), "3");
    standIns->post = SocialOutcome::Failure;
    engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(2, "看", "");
    EXPECT_EQ(next(), "send failed 2 腾讯微博分享失败");
    EXPECT_EQ(lastSent().params.text("pic"), "http://img/a.jpg");

    engine->LogOutNqContentSharePlatformByShareTypeResultDelegate(3, results);
    // The logout was asked for type 3 but is reported as type 2, which stands for the shared
    // Tencent login.
    EXPECT_EQ(results->log.back(), "logout 2");
    for (const char* key : {WeiboSharedEngine::kTencentTokenKey, WeiboSharedEngine::kTencentExpirationKey,
                            WeiboSharedEngine::kTencentOpenIdKey}) {
        EXPECT_EQ(stored(key), std::nullopt) << key;
    }
    EXPECT_EQ(engine->getStatusByShareType(3), 0);
}

// Calls the response handlers directly, without a login or a post. `ret` counts as success both as
// the number 0 and as the text "0". The first argument must be zero too: -1 with a `ret` of 0 is
// still a failure. The picture handler reports type 2, the topic handler type 3.
TEST_F(SharingPlatformsTest, TencentPostResultsAreReadAsText) {
    engine->setResultDelegate(results);
    engine->addPicTResponse(0, ns::Value::dictionaryOf({{"ret", 0}}));
    EXPECT_EQ(results->log.back(), "sent 2");
    engine->addPicTResponse(0, ns::Value::dictionaryOf({{"ret", "0"}}));
    EXPECT_EQ(results->log.back(), "sent 2");
    engine->addTopicResponse(0, ns::Value::dictionaryOf({{"ret", 1}}));
    EXPECT_EQ(results->log.back(), "send failed 3 QQ空间分享失败");
    engine->addTopicResponse(-1, ns::Value::dictionaryOf({{"ret", 0}}));
    EXPECT_EQ(results->log.back(), "send failed 3 QQ空间分享失败");
}

TEST_F(SharingPlatformsTest, RenrenAndWeChat) {
    standIns->login = SocialOutcome::Cancel;
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(4, results);
    EXPECT_EQ(next(), "fail 4 2 user cancel");
    standIns->login = SocialOutcome::Success;
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(4, results);
    EXPECT_EQ(next(), "login 4");
    engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(4, "看", " ");
    // A play address of blanks is refused before anything goes out, so the failure is there at
    // once and the list of sent items is still empty.
    EXPECT_EQ(results->log.back(), "send failed 4 人人分享失败");
    EXPECT_TRUE(standIns->sent.empty()) << "a blank play URL sends nothing";
    engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(4, "看", "http://p/v1.html");
    EXPECT_EQ(next(), "sent 4");
    EXPECT_EQ(lastSent().params.text("url"), "http://p/v1.html");
    engine->LogOutNqContentSharePlatformByShareTypeResultDelegate(4, results);
    EXPECT_EQ(next(), "logout 4");
    EXPECT_EQ(engine->getStatusByShareType(4), 0);

    // WeChat has no login here, only checks, made in the order installed, then new enough.
    // Failures arrive through the send-failed callback even though nothing was sent, and passing
    // both gives "weixin ok".
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(1, results);
    EXPECT_EQ(results->log.back(), std::string("send failed 1 ") + WeiboSharedEngine::kWeiXinNotInstalled);
    // Installed but without the needed support, so the second check is the one that fails.
    standIns->weixinInstalled = true;
    standIns->weixinSupportsApi = false;
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(1, results);
    EXPECT_EQ(results->log.back(), std::string("send failed 1 ") + WeiboSharedEngine::kWeiXinTooOld);
    standIns->weixinSupportsApi = true;
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(1, results);
    EXPECT_EQ(results->log.back(), "weixin ok");
    engine->weixinSendShareContentWithTitleUrlDescriptionVideoURLWxsence("片名", "", "看 http://p/v1.html",
                                                                         "http://p/v1.html", 1);
    EXPECT_EQ(next(), "sent 1");
    EXPECT_EQ(lastSent().params.text("thumbnail"), "") << "no icon path: no thumbnail";
    // The last argument of the call arrives unchanged as the scene.
    EXPECT_EQ(lastSent().params.value("scene").intValue(), 1);
}

TEST_F(SharingPlatformsTest, OnlyRegisteredCallBackURLsReachThePlatforms) {
    const std::string sina = "wb" + ShareConfiguration::shared()->sinaAppKey + "://response?code=1";
    EXPECT_TRUE(engine->SharePlatformByApphandleOpenURL(sina));
    // The registered name appears here only after the "://". The match has to be on the scheme, so
    // this address is refused.
    EXPECT_FALSE(engine->SharePlatformByApphandleOpenURL("evil://wb" + ShareConfiguration::shared()->sinaAppKey));
    // On the pad WeChat's answers never reach its wrapper.
    EXPECT_FALSE(engine->SharePlatformByApphandleOpenURL(ShareConfiguration::shared()->weixinAppId + "://pay"));
}

} // namespace
