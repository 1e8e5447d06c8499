// The account engine's login state against the demo service's account routes: login, the restart's automatic
// login with the ticket check, the user record refresh and the local logout, with what the settings file and the
// keychain file hold afterwards; the bad answers a login may meet, each leaving the stored login as it was.

#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "tests/Player/code/Account/AccountTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using accounttest::AccountTest;
using accounttest::kLoginSalt;
using demo::AccountRoutes;
using SM = SettingManager;

// The account service's requests: a login also sends its statistics record, to the collector's own paths.
constexpr std::string_view kAccountPath = "/android/dynamic.php";
std::vector<demo::LoggedRequest> accountRequests(const demo::DemoService& service) {
    auto log = service.requestLog();
    std::erase_if(log, [](const demo::LoggedRequest& logged) { return logged.path != kAccountPath; });
    return log;
}

// Sends every answer of act `act` on the dynamic API path as `body` (status `status`), the others on.
void answerAct(demo::DemoService& service, const std::string& act, std::string body, int status = 200) {
    service.addRoute("*", "/android/dynamic\\.php",
                     [act, body, status](const demo::Request& request, demo::Response& response) {
                         if (request.param("act") != act) {
                             response.passOn = true;
                             return;
                         }
                         response.setJSON(body, status);
                     });
}

TEST_F(AccountTest, LoginRestartRefreshAndLogoutAgainstTheService) {
    int uploads = 0, merges = 0;
    NQUserCenterEngine::setPlayHistorySync(
        {.uploadRecentThenMerge = [&] { ++uploads; }, .mergeCloud = [&] { ++merges; }});
    logIn(AccountRoutes::kMemberEmail, AccountRoutes::kMemberPassword);
    ASSERT_EQ(recorder->logins, 1);
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_TRUE(SM::isVipUser());
    EXPECT_TRUE(SM::isSeniorVipUser());
    EXPECT_EQ(SM::alreadyLoginUserID(), AccountRoutes::kMemberId);
    EXPECT_EQ(engine->alreadyLoginUserName(), "demo_member");
    EXPECT_EQ(SM::userCenterUserName(), AccountRoutes::kMemberEmail);
    EXPECT_EQ(SM::userCenterPassword(), AccountRoutes::kMemberPassword);
    EXPECT_FALSE(SM::getBoolValueFromUserDefaults(SM::kThirdPartyLoginKey));
    const std::string firstToken = SM::userCenterTVToken();
    ASSERT_EQ(firstToken.size(), 32u);

    // What the files hold: the record and the name in the settings, the password and token in the 0600 keychain.
    const std::string settings = settingsFileText();
    EXPECT_EQ(settings.find(AccountRoutes::kMemberPassword), std::string::npos);
    EXPECT_EQ(settings.find(firstToken), std::string::npos);
    // Nor inside the stored record (an archive, whose text hides it).
    EXPECT_FALSE(SM::userCenterUserInfo().hasKey("tv_token"));
    EXPECT_EQ(SM::userCenterUserInfo().text("uid"), AccountRoutes::kMemberId);
    EXPECT_NE(settings.find(AccountRoutes::kMemberEmail), std::string::npos);
    const std::string secrets = keychainFileText();
    EXPECT_NE(secrets.find(AccountRoutes::kMemberPassword), std::string::npos);
    EXPECT_NE(secrets.find(firstToken), std::string::npos);
    const auto perms = std::filesystem::status(keychainFolder() + "/keychain.json").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A restart: a new engine without a delegate, as the app shell makes it, checks the ticket and logs in anew.
    NQUserCenterEngine::userCenterEngine()->autoLogin();
    ASSERT_TRUE(waitFor([&] { return accounts->ticketCount() == 2; }));
    ASSERT_TRUE(waitFor([&] { return SM::userCenterTVToken() != firstToken; }));
    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_EQ(service.requestCount("/android/dynamic.php"), 3u); // login, ticket check, login

    // The refresh stores the record again and hands the delegate the user.
    engine->getUserInfo();
    ASSERT_TRUE(waitForAnswers(2));
    ASSERT_TRUE(recorder->userInfo);
    EXPECT_EQ(recorder->userInfo->nickname(), "悦映达人");
    EXPECT_TRUE(recorder->userInfo->isvip());
    ASSERT_TRUE(recorder->userInfo->vipinfo());
    EXPECT_TRUE(recorder->userInfo->vipinfo()->isSeniorVip());
    EXPECT_NE(recorder->userInfo->vipinfo()->canceltime(), "");

    engine->resetLoginUserID();
    EXPECT_EQ(merges, 1);
    EXPECT_FALSE(SM::isUserLogin());
    EXPECT_EQ(SM::userCenterTVToken(), "");
    EXPECT_EQ(SM::userCenterPassword(), std::nullopt);
    EXPECT_EQ(SM::userCenterUserName(), std::nullopt);
    EXPECT_EQ(keychainFileText().find(AccountRoutes::kMemberPassword), std::string::npos);
    EXPECT_EQ(settingsFileText().find(AccountRoutes::kMemberEmail), std::string::npos);
    for (const std::string& line : serviceLogLines()) {
        EXPECT_EQ(line.find(AccountRoutes::kMemberPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(firstToken), std::string::npos) << line;
    }
}

TEST_F(AccountTest, TheLoginFormCarriesTheSignedFields) {
    EXPECT_EQ(NQUserCenterEngine::loginSign("3.1.4", "user@demo.qiro", "demo1234", "DEVICE-1", kLoginSalt),
              "869281612db7086c6b3721fde7110c29");
    logIn(AccountRoutes::kPlainUserMobile, AccountRoutes::kPlainUserPassword);
    ASSERT_EQ(recorder->logins, 1);
    const auto log = accountRequests(service);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    auto param = [&](const std::string& key) {
        auto it = log[0].params.find(key);
        return it == log[0].params.end() ? std::string("<absent>") : it->second;
    };
    EXPECT_EQ(param("act"), "newLogin");
    EXPECT_EQ(param("loginname"), AccountRoutes::kPlainUserMobile);
    EXPECT_EQ(param("registService"), "mapp");
    EXPECT_EQ(param("profile"), "1");
    EXPECT_EQ(param("plat"), "mobile_tv");
    EXPECT_EQ(param("version"), servicetest::kVersion);
    EXPECT_EQ(param("sign"),
              NQUserCenterEngine::loginSign(servicetest::kVersion, AccountRoutes::kPlainUserMobile,
                                            AccountRoutes::kPlainUserPassword, param("devid"), kLoginSalt));
    // A client with another salt is refused by the service.
    engine->resetLoginUserID();
    env->config->setSalt("loginSign", "OtherSalt000000018");
    logIn(AccountRoutes::kPlainUserMobile, AccountRoutes::kPlainUserPassword);
    ASSERT_EQ(recorder->failures, std::vector<std::string>{"签名错误"});
    EXPECT_FALSE(SM::isUserLogin());
}

// Every failed login reports its message and leaves the login of the user before untouched.
TEST_F(AccountTest, FailedLoginsLeaveTheStoredLoginAsItWas) {
    logIn(AccountRoutes::kPlainUserEmail, AccountRoutes::kPlainUserPassword);
    ASSERT_EQ(recorder->logins, 1);
    const ns::Value record = SM::userCenterUserInfo();
    const std::string token = SM::userCenterTVToken();

    const std::string odd[] = {"a\"b'c", "100%25%", "名字😀", std::string(10000, 'x')};
    struct Case {
        std::string what, name, password, message;
    };
    std::vector<Case> cases = {
        {"wrong password", AccountRoutes::kMemberEmail, "wrong-pass", "用户名或密码错误"},
        {"unknown name", "nobody@demo.qiro", AccountRoutes::kMemberPassword, "用户名或密码错误"},
    };
    for (const std::string& text : odd) {
        // The service refuses a form of over 8 KiB (413): a failed request.
        const char* message = text.size() > 8192 ? "登录失败" : "用户名或密码错误";
        cases.push_back({"odd name", text, AccountRoutes::kMemberPassword, message});
        cases.push_back({"odd password", AccountRoutes::kMemberEmail, text, message});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + ": " + c.name.substr(0, 20) + " / " + c.password.substr(0, 20));
        recorder->failures.clear();
        service.clearRequestLog();
        logIn(c.name, c.password);
        ASSERT_EQ(recorder->failures, std::vector<std::string>{c.message});
        EXPECT_EQ(engine->userId(), std::nullopt);
        EXPECT_EQ(engine->userPwd(), std::nullopt);
        EXPECT_EQ(SM::userCenterUserInfo(), record);
        EXPECT_EQ(SM::userCenterUserName(), AccountRoutes::kPlainUserEmail);
        EXPECT_EQ(SM::userCenterPassword(), AccountRoutes::kPlainUserPassword);
        EXPECT_EQ(SM::userCenterTVToken(), token);
        // The service received the texts exactly as typed.
        const auto log = accountRequests(service); // a refused form never reached the routes
        ASSERT_EQ(log.size(), c.message == "登录失败" ? 0u : 1u);
        if (!log.empty()) {
            EXPECT_EQ(log[0].params.find("loginname")->second, c.name);
            EXPECT_EQ(log[0].params.find("password")->second, c.password);
        }
    }
}

TEST_F(AccountTest, BrokenLoginAnswersFailWithTheDefaultMessage) {
    logIn(AccountRoutes::kPlainUserEmail, AccountRoutes::kPlainUserPassword);
    const ns::Value record = SM::userCenterUserInfo();
    const std::string token = SM::userCenterTVToken();
    const std::pair<const char*, const char*> answers[] = {
        {"{}", "登录失败"},
        {R"({"errorCode": "0", "bean": {}})", "登录失败"},
        {R"({"errorCode": "0", "bean": {"uid": "9", "tv_token": " "}})", "登录失败"},
        {R"({"errorCode": 0, "bean": {"uid": "9", "tv_token": 12345}})", "登录失败"}, // a token that is no text
        {R"({"errorCode": "0", "bean": {"tv_token": "t0k"}})", "登录失败"},           // no user id
        {R"({"errorCode": "0", "bean": {"uid": 9, "tv_token": "t0k"}})", "登录失败"}, // nor one the store reads
        {R"({"errorCode": "0", "bean": [{"uid": "9", "tv_token": "t0k"}]})", "登录失败"},
        {R"({"errorCode": [0], "bean": {"uid": "9", "tv_token": "t0k"}})", "登录失败"}, // a code of a wrong type
        {R"json({"errorCode": "7", "message": "(null)"})json", "登录失败"},
        {R"({"errorCode": 7, "message": "账号已冻结"})", "账号已冻结"},
        {R"(["errorCode", "0"])", "登录失败"},
        {"not json at all", "登录失败"},
    };
    for (const auto& [body, message] : answers) {
        SCOPED_TRACE(body);
        recorder->failures.clear();
        answerAct(service, "newLogin", body);
        logIn("someone@demo.qiro", "pw123456");
        ASSERT_EQ(recorder->failures, std::vector<std::string>{message});
        EXPECT_EQ(SM::userCenterUserInfo(), record);
        EXPECT_EQ(SM::userCenterTVToken(), token);
        EXPECT_EQ(SM::userCenterPassword(), AccountRoutes::kPlainUserPassword);
    }
    // A server error, a dropped connection and a dead server.
    for (const auto& fault : {demo::Fault{.status = 500}, demo::Fault{.dropConnection = true}}) {
        recorder->failures.clear();
        service.setFault("/android/dynamic.php", fault);
        logIn("someone@demo.qiro", "pw123456");
        EXPECT_EQ(recorder->failures, std::vector<std::string>{"登录失败"});
        service.clearFaults();
    }
    service.stop();
    recorder->failures.clear();
    logIn("someone@demo.qiro", "pw123456");
    EXPECT_EQ(recorder->failures, std::vector<std::string>{"登录失败"});
    EXPECT_EQ(SM::userCenterUserInfo(), record);
    EXPECT_EQ(SM::userCenterTVToken(), token);
}

// An answer without "errorCode" but with a user and a token is a login.
TEST_F(AccountTest, AnswerWithoutErrorCodeLogsIn) {
    answerAct(service, "newLogin", R"({"bean": {"uid": "9", "username": "u9", "tv_token": "t0k-9"}})");
    logIn("u9@demo.qiro", "pw123456");
    EXPECT_EQ(recorder->logins, 1);
    EXPECT_EQ(SM::alreadyLoginUserID(), "9");
    EXPECT_EQ(SM::userCenterTVToken(), "t0k-9");
}

TEST_F(AccountTest, AutomaticLogin) {
    // Nothing stored, or a name without a password: nothing is sent.
    engine->autoLogin();
    SM::setUserCenterUserName(std::string(AccountRoutes::kPlainUserEmail));
    engine->autoLogin();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(service.requestCount(kAccountPath), 0u);

    // A stored pair without a token logs in at once, without the ticket check.
    SM::setUserCenterPassword(std::string(AccountRoutes::kPlainUserPassword));
    engine->autoLogin();
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(recorder->logins, 1);
    ASSERT_EQ(service.requestCount(kAccountPath), 1u);
    EXPECT_EQ(accountRequests(service)[0].params.find("act")->second, "newLogin");

    // A ticket the service no longer takes ends the login; no login follows.
    accounts->expireTickets();
    engine->autoLogin();
    ASSERT_TRUE(waitFor([&] { return !SM::isUserLogin(); }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(service.requestCount(kAccountPath), 2u);
    EXPECT_EQ(SM::userCenterPassword(), std::nullopt);

    // The ticket check failing (no answer) logs in again with the stored pair.
    logIn(AccountRoutes::kPlainUserEmail, AccountRoutes::kPlainUserPassword);
    const std::string token = SM::userCenterTVToken();
    answerAct(service, "clientCheckTicket", "{}", 503);
    const int before = recorder->logins;
    engine->autoLogin();
    ASSERT_TRUE(waitFor([&] { return recorder->logins > before; }));
    EXPECT_NE(SM::userCenterTVToken(), token);
    EXPECT_TRUE(SM::isUserLogin());
}

TEST_F(AccountTest, UserRecordRefresh) {
    logIn(AccountRoutes::kPlainUserMobile, AccountRoutes::kPlainUserPassword);
    engine->getUserInfo();
    ASSERT_TRUE(waitForAnswers(2));
    ASSERT_TRUE(recorder->userInfo);
    EXPECT_EQ(recorder->userInfo->nickname(), "悦映用户"); // blank nickname, not a member
    EXPECT_FALSE(recorder->userInfo->isvip());
    EXPECT_EQ(SM::userCenterUserInfo().value("nickname"), ns::Value("")); // the stored record keeps what came
    ASSERT_TRUE(recorder->userInfo->picture());
    EXPECT_EQ(recorder->userInfo->picture()->find(','), std::string::npos);

    const ns::Value stored = SM::userCenterUserInfo();
    struct Case {
        const char* body;
        bool record;      // the delegate gets a record
        bool replacesOld; // the stored record changes
    };
    const Case cases[] = {
        {R"({"status": "1", "bean": {"uid": "7002", "nickname": "", "username": "u", "picture": "", "email": "e",
             "isvip": "1"}})",
         true, true},
        {R"({"status": "1", "bean": {"uid": "7002", "username": "u"}})", false, true}, // no e-mail: no record
        {R"({"status": 1, "bean": {"uid": "7002", "nickname": "n", "username": "u", "picture": "", "email": "e"}})",
         true, true},
        {R"({"status": "0", "bean": {"uid": "7002", "nickname": "n", "username": "u", "picture": "", "email": "e"}})",
         false, false},
        {R"({"status": "1"})", false, false},                            // success without a user
        {R"({"status": "1", "bean": {"nickname": "n"}})", false, false}, // nor without its id
        {R"({"status": ["1"], "bean": {"uid": "1"}})", false, false},
        {"{}", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SM::setUserCenterUserInfo(stored);
        answerAct(service, "getUserByTk", c.body);
        recorder->userInfo = nullptr;
        const int before = recorder->userInfos;
        engine->getUserInfo();
        ASSERT_TRUE(waitFor([&] { return recorder->userInfos > before; }));
        EXPECT_EQ(recorder->userInfo != nullptr, c.record);
        EXPECT_EQ(SM::userCenterUserInfo() != stored, c.replacesOld);
        EXPECT_TRUE(SM::isUserLogin());
    }
    // The member nickname when the service gives none.
    answerAct(service, "getUserByTk", R"({"status": "1", "bean": {"uid": "7002", "nickname": " ", "username": "u",
             "picture": "p", "email": "e", "isvip": "1"}})");
    const int before = recorder->userInfos;
    engine->getUserInfo();
    ASSERT_TRUE(waitFor([&] { return recorder->userInfos > before; }));
    ASSERT_TRUE(recorder->userInfo);
    EXPECT_EQ(recorder->userInfo->nickname(), "悦映会员");
}

TEST_F(AccountTest, QueriesOfTheStoredRecord) {
    EXPECT_EQ(engine->alreadyLoginUserName(), "");
    EXPECT_FALSE(engine->isAlreadyLoginWithUserID(AccountRoutes::kMemberMobile));
    SM::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "7001"},
                                                       {"username", "demo_member"},
                                                       {"email", "other@demo.qiro"},
                                                       {"mobile", "13900139000"},
                                                       {"nickname", "(null)"}}));
    EXPECT_TRUE(engine->isAlreadyLoginWithUserID("13900139000")); // the mobile, though the e-mail differs
    EXPECT_TRUE(engine->isAlreadyLoginWithUserID("other@demo.qiro"));
    EXPECT_FALSE(engine->isAlreadyLoginWithUserID(AccountRoutes::kMemberEmail));
    EXPECT_FALSE(engine->isAlreadyLoginWithUserID(" "));
    EXPECT_EQ(engine->getCurrentUserInfoByKey("nickname"), "");
    EXPECT_EQ(engine->getCurrentUserInfoByKey("missing"), "");
    EXPECT_EQ(engine->alreadyLoginUserID(), "7001");
    EXPECT_NE(NQUserCenterEngine::userCenterEngine(), NQUserCenterEngine::userCenterEngine());
}

// An engine nobody holds, and an engine whose delegate went away, still finish the login they started.
TEST_F(AccountTest, AnEngineNobodyHoldsFinishesItsLogin) {
    std::weak_ptr<NQUserCenterEngine> weak = engine;
    engine->logInWithUserIDAndPassword(AccountRoutes::kExpiredEmail, AccountRoutes::kExpiredPassword);
    engine.reset();
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(recorder->logins, 1);
    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_FALSE(SM::isVipUser()); // the membership ended
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(weak.expired());

    engine = NQUserCenterEngine::userCenterEngine();
    auto gone = std::make_shared<accounttest::Recorder>();
    engine->setDelegate(gone);
    engine->logInWithUserIDAndPassword(AccountRoutes::kMemberEmail, AccountRoutes::kMemberPassword);
    gone.reset();
    ASSERT_TRUE(waitFor([&] { return SM::alreadyLoginUserID() == AccountRoutes::kMemberId; }));
}

} // namespace
