// The community client against the demo service's community: the login dialog's entries posted as the password
// grant, the stored session, the share posted with its album (kept by the service with its picture), logout
// clearing the secure store; and the answer rules, the bodies and the session's expiry on their own.

#include "WeiBo/PumoEngine.h"
#include "WeiBo/PumoLoginView.h"
#include "WeiBo/PumoRequest.h"
#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "demo/src/DemoService.h"
#include "demo/src/PumoRoutes.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/TextField.h"
#include "service/MovieDetailModel.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Upper limit for one wait on the service. If an answer never comes, the wait returns false and
// the test fails instead of hanging.
constexpr double kIoCap = 20.0;

// Writes each callback as one line of text, so a test can compare what was reported, and in which
// order, with plain strings. \"fail 5 2 user cancel\" is platform 5, failure type 2 and the
// message.
struct Results : WeiBoSharedDelegate {
    void weiBoSharePlatformLoginSuccShareContent(int type, const std::string&) override {
        log.push_back("login " + std::to_string(type));
    }
    void weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int type, int failType, const std::string& message) override {
        log.push_back("fail " + std::to_string(type) + " " + std::to_string(failType) + " " + message);
    }
    void weiBoSharePlatformLogOut(int type) override { log.push_back("logout " + std::to_string(type)); }
    void weiBoSharePlatformSendSuccess(int type) override { log.push_back("sent " + std::to_string(type)); }
    void weiBosharePlatformSendFailError(int type, const std::string& error) override {
        log.push_back("send failed " + std::to_string(type) + " " + error);
    }
    // The dialog is kept but not logged, so a test waiting for the log to fill is not woken by the
    // dialog alone.
    void weiBoLoginView(const std::shared_ptr<ui::View>& view) override { loginView = view; }
    std::vector<std::string> log;
    std::shared_ptr<ui::View> loginView;
};

// Runs the real engine against a demo service started for each test. Members are built from top to
// bottom and destroyed in reverse, so the sandbox and clock exist before the engine and outlast
// it, and the engine must stand above the override that makes it the shared one.
class PumoClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        routes = demo::PumoRoutes::install(service);
        // The address is known only once the service has started, which is why config is an
        // optional filled here and not a member with an initial value.
        config.emplace(ShareConfiguration::forDemoService(service.baseURL()));
        engine->setResultDelegate(results);
    }
    void TearDown() override { service.stop(); }

    // Answers arrive through the main run loop, so the test has to run the loop while it waits; a
    // plain sleep would not deliver them. Returns whether the condition was met in time.
    bool waitFor(const std::function<bool()>& done) { return ns::RunLoop::main().runUntil(done, kIoCap); }
    // Logs in through the dialog the engine hands over, as the user would.
    void logInThroughTheDialog(const std::string& email, const std::string& password) {
        // The engine hands the dialog to the delegate before this call returns, so it can be read
        // on the next line without waiting.
        engine->enterNqContentSharePlatformByShareTypeResultDelegate(5, results);
        auto dialog = std::dynamic_pointer_cast<PumoLoginView>(results->loginView);
        // A failed ASSERT leaves only this helper; the calling test goes on and then fails at its
        // own wait.
        ASSERT_TRUE(dialog) << "the dialog goes to the result delegate";
        dialog->userTextField()->setText(email);
        dialog->passwordTextField()->setText(password);
        // The press only starts the request. The caller has to wait for the result in the log.
        dialog->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    // Gives nullopt when the key has no entry, which the logout and expiry checks tell apart from
    // an empty token.
    std::optional<std::string> stored(const char* key) { return ns::Keychain::shared()->password(key); }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    ns::ScopedOverride<net::ReachabilitySource> reachability{std::make_shared<net::FakeReachability>()};
    demo::DemoService service;
    std::shared_ptr<demo::PumoRoutes> routes;
    std::optional<ns::ScopedOverride<ShareConfiguration>> config;
    std::shared_ptr<WeiboSharedEngine> engine = std::make_shared<WeiboSharedEngine>();
    ns::ScopedOverride<WeiboSharedEngine> engineScope{engine}; // the dialog shows itself through the shared one
    std::shared_ptr<Results> results = std::make_shared<Results>();
};

// Follows one session from start to end, each step building on the one before: a refused login, a
// good login, a share, the logout, and a share without a session.
TEST_F(PumoClientTest, LogInShareWithTheAlbumAndLogOut) {
    EXPECT_EQ(engine->getStatusByShareType(5), 0);
    logInThroughTheDialog(std::string("  ") + demo::PumoRoutes::kDemoEmail, demo::PumoRoutes::kDemoPassword);
    ASSERT_TRUE(waitFor([&] { return !results->log.empty(); }));
    // The address goes as typed: the demo community knows no padded address.
    EXPECT_EQ(results->log.back(), "fail 5 0 登录失败，请检查用户名或者密码是否正确");
    // Without this the next wait would be satisfied at once by the old failure.
    results->log.clear();

    logInThroughTheDialog(demo::PumoRoutes::kDemoEmail, demo::PumoRoutes::kDemoPassword);
    ASSERT_TRUE(waitFor([&] { return !results->log.empty(); }));
    EXPECT_EQ(results->log, std::vector<std::string>{"login 5"});
    EXPECT_EQ(engine->getStatusByShareType(5), 1);
    // value_or turns a missing token into an empty one, so either case fails the check. The next
    // check makes sure that no copy lies in the user defaults.
    EXPECT_FALSE(stored(PumoEngine::kAccessTokenKey).value_or("").empty()) << "the token is in the secure store";
    EXPECT_FALSE(ns::UserDefaults::shared()->hasKey(PumoEngine::kAccessTokenKey));
    EXPECT_EQ(ns::UserDefaults::shared()->stringForKey(PumoEngine::kUidKey), demo::PumoRoutes::kDemoUid);
    // The expiry is stored as text holding an absolute time in seconds. An exact comparison works
    // only because the manual clock stands still between the login and this line.
    EXPECT_EQ(ns::UserDefaults::shared()->stringForKey(PumoEngine::kExpirationTimeKey),
              ns::format("%lf", ns::Date::now().timeIntervalSince1970() + demo::PumoRoutes::kExpiresIn));

    // A share built from the album: a channel-20 album leaves year, duration and stars empty.
    auto album = NQJSONModel::modelWithJSON<MovieDetailModel>(ns::Value::dictionaryOf(
        {{"id", "300"},
         {"cid", "20"},
         {"type", "1"},
         {"nameCn", "纪录片"},
         {"releaseDate", "2013"},
         {"duration", "45"},
         {"area", "中国"},
         {"starring", "甲 乙"},
         {"at", "1"},
         {"play", "1"},
         {"jump", "0"},
         {"pay", "0"},
         {"picCollections", ns::Value::dictionaryOf({{"400*300", "http://img.example/300.jpg"}})}}));
    ASSERT_TRUE(album);
    // The icon comes from the picCollections entry \"400*300\"; the picture check on the stored
    // post relies on it.
    ASSERT_EQ(album->icon(), "http://img.example/300.jpg");
    // The album must be set before sending: the send call takes only the platform and the text,
    // and the engine adds the album it holds.
    engine->setMovieDetailData(album);
    engine->sendContentInfoToSharePlatformByShareTypeContentInfo(5, "好片");
    // \"login 5\" is still in the log, so the answer to the share is the second entry.
    ASSERT_TRUE(waitFor([&] { return results->log.size() == 2; }));
    EXPECT_EQ(results->log.back(), "sent 5");
    const auto posts = routes->posts();
    // Has to be an ASSERT, since the lines below index posts[0].
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].uid, demo::PumoRoutes::kDemoUid);
    EXPECT_EQ(posts[0].nick, demo::PumoRoutes::kDemoNick);
    EXPECT_EQ(posts[0].desc, "好片");
    EXPECT_EQ(posts[0].type, "6");
    EXPECT_EQ(posts[0].version, "2.1.2");
    EXPECT_EQ(posts[0].agent, "ios");
    // The album travels as JSON text inside one form field, so it is parsed before its entries are
    // checked.
    const auto sent = ns::JSONSerialization::parse(posts[0].album);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->text("cid"), "20");
    EXPECT_EQ(sent->text("isalbum"), "1");
    // The \"director\" entry carries the album's area.
    EXPECT_EQ(sent->text("director"), "中国");
    // The model above does have values for these (\"2013\", \"45\" and two names), so the empty
    // texts come from the rule for channel 20 and not from missing data.
    for (const char* empty : {"year", "duration", "stars"}) {
        EXPECT_EQ(sent->text(empty), "") << empty;
    }
    EXPECT_EQ(posts[0].picture, album->icon()) << "the service keeps the share with its picture";

    std::vector<std::string> posted;
    // Logout is announced twice, to the delegate and as a notification whose user info names the
    // platform as text.
    auto token = ns::NotificationCenter::shared()->addObserver(
        WeiboSharedEngine::kLogOutNotification, nullptr,
        [&](const ns::Notification& n) { posted.push_back(n.userInfo.text("shareplatform")); });
    engine->LogOutNqContentSharePlatformByShareTypeResultDelegate(5, results);
    // There is no wait after the logout: the delegate, the notification and both stores are done
    // when the call returns.
    EXPECT_EQ(results->log.back(), "logout 5");
    EXPECT_EQ(posted, std::vector<std::string>{"5"});
    EXPECT_EQ(stored(PumoEngine::kAccessTokenKey), std::nullopt) << "logout clears the secure store";
    EXPECT_FALSE(ns::UserDefaults::shared()->hasKey(PumoEngine::kUidKey));
    EXPECT_EQ(engine->getStatusByShareType(5), 0);

    // Without a session a share sends nothing and reports nothing.
    engine->sendContentInfoToSharePlatformByShareTypeContentInfo(5, "again");
    // Nothing is expected, so there is no condition to wait for. Running the loop until it is idle
    // gives a wrongly sent share the chance to show up before the count is checked.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(routes->posts().size(), 1u);
    EXPECT_EQ(results->log.back(), "logout 5");
}

TEST_F(PumoClientTest, CancelInTheDialogIsACancelledLogin) {
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(5, results);
    auto dialog = std::dynamic_pointer_cast<PumoLoginView>(results->loginView);
    ASSERT_TRUE(dialog);
    // Cancelling asks nothing of the service, so the failure is in the log right after the press.
    // Its type is 2, while the refused login above had type 0.
    dialog->cacelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(results->log, std::vector<std::string>{"fail 5 2 user cancel"});
}

// The session lives in the keychain and the user defaults, so the test writes those directly and
// needs no login. isSessionValid does more than answer: it deletes an expired session and moves an
// old token.
TEST_F(PumoClientTest, TheSessionExpires) {
    auto session = ns::make<PumoEngine>("k", "s");
    auto defaults = ns::UserDefaults::shared();
    ns::Keychain::shared()->setPassword(PumoEngine::kAccessTokenKey, "t");
    defaults->setString("80001", PumoEngine::kUidKey);
    // An expiry of 0 makes the session invalid without counting as expired, so the stored values
    // stay.
    defaults->setString("0.000000", PumoEngine::kExpirationTimeKey);
    EXPECT_FALSE(session->isSessionValid());
    EXPECT_TRUE(defaults->hasKey(PumoEngine::kUidKey)) << "an expiry of 0 deletes nothing";

    defaults->setString(ns::format("%lf", ns::Date::now().timeIntervalSince1970() + 1), PumoEngine::kExpirationTimeKey);
    EXPECT_TRUE(session->isSessionValid());
    // The expiry was set to now + 1, so advancing by 2 puts the clock one second past it.
    clock.advance(2);
    EXPECT_FALSE(session->isSessionValid());
    EXPECT_FALSE(defaults->hasKey(PumoEngine::kUidKey)) << "an expired session is deleted";
    // The token goes together with the user id, although they are kept in different stores.
    EXPECT_EQ(ns::Keychain::shared()->password(PumoEngine::kAccessTokenKey), std::nullopt);

    // A token an older version left in the user defaults moves into the secure store.
    defaults->setString("old", PumoEngine::kAccessTokenKey);
    defaults->setString(ns::format("%lf", ns::Date::now().timeIntervalSince1970() + 60),
                        PumoEngine::kExpirationTimeKey);
    // The user id was deleted above and is not set again, so a token and a future expiry are
    // enough for a valid session.
    EXPECT_TRUE(session->isSessionValid());
    EXPECT_EQ(session->accessToken(), "old");
    // The token is moved, not copied: no readable copy may stay in the user defaults.
    EXPECT_FALSE(defaults->hasKey(PumoEngine::kAccessTokenKey));
    EXPECT_EQ(ns::Keychain::shared()->password(PumoEngine::kAccessTokenKey), std::optional<std::string>("old"));
}

// --- Answers and bodies ---

struct Outcome : PumoRequestDelegate {
    void requestDidFailWithError(PumoRequest&, const std::string& error) override { text = "fail " + error; }
    void requestDidFinishLoadingWithResult(PumoRequest&, const ns::Value&) override { text = "ok"; }
    // Stays \"none\" if neither callback runs, which is a result of its own in the cases below.
    std::string text = "none";
};

TEST(PumoRequestTest, AnswersAreReadByStateAndCode) {
    // The user info part is built with the same description() call, so the expected text does not
    // depend on how a dictionary is printed.
    const std::string notJSON = "fail Error Domain=PumoSDKErrorDomain Code=101 UserInfo=" +
                                ns::Value::dictionaryOf({{"PumoSDKErrorCodeKey", "200"}}).description();
    struct Case {
        std::string body;
        std::string outcome;
    };
    // The state decides first: \"n\" fails even with code 200, and the error is the code, or
    // \"(null)\" if there is none. A missing code does not harm a \"y\". Text that is not JSON
    // fails with error 101, while valid JSON that is no dictionary, such as [1,2], calls neither
    // callback.
    const std::vector<Case> cases = {
        {R"({"state":"y","code":200})", "ok"},
        {R"({"state":"n","code":200})", "fail 200"},
        {R"({"state":"y"})", "ok"},
        {R"({"state":"n"})", "fail (null)"},
        {"<html>", notJSON},
        {"", notJSON},
        {"[1,2]", "none"},
    };
    for (const auto& c : cases) {
        // A new Outcome for each case, so that a result left from the case before cannot pass for
        // this one.
        auto outcome = std::make_shared<Outcome>();
        auto request = PumoRequest::requestWithURL("http://x/", "POST", ns::Value(), 1, ns::Value(), outcome);
        // The body is handed straight to the parser, so no connection is made to the address.
        request->handleResponseData(c.body);
        EXPECT_EQ(outcome->text, c.outcome) << c.body;
    }
    auto outcome = std::make_shared<Outcome>();
    auto request = PumoRequest::requestWithURL("http://x/", "POST", ns::Value(), 1, ns::Value(), outcome);
    request->handleResponseData(R"({"state":"y","code":500})");
    // A code other than 200 fails even when the state is \"y\". rfind from position 0 tests for a
    // prefix, so the user info after the code is left open.
    EXPECT_EQ(outcome->text.rfind("fail Error Domain=PumoSDKErrorDomain Code=100 ", 0), 0u) << outcome->text;
}

TEST(PumoRequestTest, FormsQueriesAndMultipartBodies) {
    const ns::Value params = ns::Value::dictionaryOf({{"desc", "好 片&=?"}, {"n", 7}, {"agent", "ios"}});
    // Entries keep their given order. Text is escaped byte by byte as UTF-8: a space becomes %20,
    // not a plus sign, and &, = and ? are escaped so they cannot split the form.
    EXPECT_EQ(PumoRequest::stringFromDictionary(params), "desc=%E5%A5%BD%20%E7%89%87%26%3D%3F&agent=ios")
        << "a number is left out";
    EXPECT_EQ(PumoRequest::serializeURL("http://h/index.php?r=a", params, "GET"),
              "http://h/index.php?r=a&desc=%E5%A5%BD%20%E7%89%87%26%3D%3F&agent=ios");
    // This address has no question mark yet, so the parameters start with one; the address above
    // already had \"?r=a\" and gets an ampersand. The first 12 characters reach just past the
    // question mark.
    EXPECT_EQ(PumoRequest::serializeURL("http://h/p", params, "GET").substr(0, 12), "http://h/p?d");
    // For POST the address stays as it is, because the parameters go into the body.
    EXPECT_EQ(PumoRequest::serializeURL("http://h/p", params, "POST"), "http://h/p");

    auto token = PumoRequest::requestWithAccessToken("tok", "http://h/p", "POST", params, 1, ns::Value(), {});
    // The token is added as the last field of the form, after the caller's own parameters.
    EXPECT_EQ(token->postBody(), "desc=%E5%A5%BD%20%E7%89%87%26%3D%3F&agent=ios&oauth_token=tok");

    const auto image = ui::Image::placeholder(ui::Size{2, 2});
    // The kind of body follows from the number after the parameters: 1 gives a form, 2 a multipart
    // body and 3 an empty one.
    auto multipart = PumoRequest::requestWithURL(
        "http://h/p", "POST",
        ns::Value::dictionaryOf({{"pic", ns::Value::object(image)}, {"desc", "d"}, {"raw", ns::Value::data({1, 2})}}),
        2, ns::Value(), {});
    const std::string body = multipart->postBody();
    const std::string b = PumoRequest::kBoundary;
    // The picture stands first in the dictionary, yet the text part is written first. The
    // comparison ends at the first four bytes of the PNG signature, since the encoded image after
    // them is not fixed here.
    EXPECT_EQ(body.rfind("--" + b + "\r\nContent-Disposition: form-data; name=\"desc\"\r\n\r\nd\r\n--" + b +
                             "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"file.png\"\r\n"
                             "Content-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n\x89PNG",
                         0),
              0u)
        << "texts first, then pictures";
    // Raw data gets a general content type and no file name. It is the last part, so the boundary
    // after its two bytes carries the closing \"--\".
    EXPECT_NE(body.find("name=\"raw\"\r\nContent-Type: content/unknown\r\nContent-Transfer-Encoding: binary\r\n\r\n"
                        "\x01\x02\r\n--" +
                        b + "--\r\n"),
              std::string::npos);
    auto other = PumoRequest::requestWithURL("http://h/p", "POST", params, 3, ns::Value(), {});
    // Parameters were passed, but for this kind they are not written to the body.
    EXPECT_EQ(other->postBody(), "");
}

} // namespace
