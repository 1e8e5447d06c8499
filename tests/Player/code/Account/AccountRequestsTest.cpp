// The account engine's other requests against the demo service's account routes: each request's module, method
// and parameters as the service checks them, registration with the SMS code from the service's log, the account
// changes, the entitlement check and the points orders, and the answers given at once without a login.

#include "Utility/SettingManager.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/TimeZone.h"
#include "service/NQOrderInfo.h"
#include "tests/Player/code/Account/AccountTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using accounttest::AccountTest;
using demo::AccountRoutes;
using SM = SettingManager;

// What the engine told its delegate about the requests of this file.
class Answers : public NQUserCenterEngineDelegate {
public:
    void NQUserCenterEngineDidRegisterWithMessage(NQUserCenterEngine&, const std::string& message) override {
        add("registered: " + message);
    }
    void NQUserCenterEngineDidFailToRegisterWithError(NQUserCenterEngine&,
                                                      const std::optional<std::string>& message) override {
        add("not registered: " + message.value_or("<none>"));
    }
    void NQUserCenterEngineDidCheckMovieAvailableWithError(NQUserCenterEngine&, int state) override {
        add("available: " + std::to_string(state));
    }
    void NQUserCenterEngineDidGenerateOrderIDWithOrderIDWithError(NQUserCenterEngine&,
                                                                  const std::optional<std::string>& orderId,
                                                                  const std::optional<std::string>& message) override {
        // The line shows only "<id>" because the number is not known beforehand; the real one is
        // kept here for the payment that follows. An absent id and an empty one differ in the line
        // but are both stored as "".
        lastOrderId = orderId.value_or("");
        add("order: " + std::string(orderId ? (orderId->empty() ? "<empty>" : "<id>") : "<none>") + " " +
            message.value_or("<none>"));
    }
    void NQUserCenterEngineDidGetLeftQiPointLeftQiPoint(NQUserCenterEngine&, int balance) override {
        add("points: " + std::to_string(balance));
    }
    void NQUserCenterEngineDidGetVipCancelTimeCancelTime(NQUserCenterEngine&, const std::string& time) override {
        add("ends: " + time);
    }
    void NQUserCenterEngineDidPayOrderIsSuccessWithError(NQUserCenterEngine&, bool success,
                                                         const std::optional<std::string>& message) override {
        add(std::string(success ? "paid: " : "not paid: ") + message.value_or("<none>"));
    }
    void NQUserCenterEngineDidPayOrderResultIsSuccess(NQUserCenterEngine&, bool success) override {
        add(success ? "pay result: paid" : "pay result: not paid");
    }
    void NQUserCenterEngineDidCheckRegisterNameExistsIsSuccessIsRegisteredWithError(
        NQUserCenterEngine&, bool success, bool registered, const std::optional<std::string>& message) override {
        // Success and registration are printed separately, so a failed check still carries the
        // second flag: "name check: failed free busy".
        add(std::string("name check: ") + (success ? "ok" : "failed") + (registered ? " registered" : " free") + " " +
            message.value_or("<none>"));
    }
    void NQUserCenterEngineDidSendAuthCodeSMSIsSuccess(NQUserCenterEngine&, bool success) override {
        add(success ? "sms: sent" : "sms: not sent");
    }
    void NQUserCenterEngineDidChangeEmailIsSuccessWithError(NQUserCenterEngine&, bool success,
                                                            const std::optional<std::string>& message) override {
        add(std::string(success ? "e-mail: changed " : "e-mail: unchanged ") + message.value_or("<none>"));
    }
    void
    NQUserCenterEngineDidChangeMobileIsSuccessWithErrorWithErrorCode(NQUserCenterEngine&, bool success,
                                                                     const std::optional<std::string>& message,
                                                                     const std::optional<std::string>& code) override {
        // The error code follows the message, so a change that went through reads "mobile: changed
        // 修改成功 0".
        add(std::string(success ? "mobile: changed " : "mobile: unchanged ") + message.value_or("<none>") + " " +
            code.value_or("<none>"));
    }
    void NQUserCenterEngineDidChangePasswordIsSuccessWithErrorWithErrorCode(
        NQUserCenterEngine&, bool success, const std::optional<std::string>& message,
        const std::optional<std::string>& code) override {
        add(std::string(success ? "password: changed " : "password: unchanged ") + message.value_or("<none>") + " " +
            code.value_or("<none>"));
    }

    // One callback adds exactly one line; ask() depends on this when it takes a longer list to
    // mean an answer.
    void add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> lines;
    std::string lastOrderId;
};

// Here the engine reports to an Answers object, except during a login, when logInAs hands it back
// to the base fixture's recorder. The helpers read the service's side: the last account request
// and the SMS code in its log.
class AccountRequestsTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // The entitlement check is the play routes' (the member is entitled to every paid album).
        demo::PlayRoutes::install(service, {"stream-salt", "live-salt", "voucher-word"});
        answers = std::make_shared<Answers>();
        engine->setDelegate(answers);
    }
    // Runs `request` and waits for the delegate's next answer, which it returns.
    std::string ask(const std::function<void(NQUserCenterEngine&)>& request) {
        // Counted before the request is made, because some answers arrive inside the call itself;
        // a count taken afterwards would include them and the wait would run out. On a timeout
        // "<no answer>" is returned, which then shows up in the failed comparison.
        const std::size_t before = answers->lines.size();
        request(*engine);
        if (!waitFor([&] { return answers->lines.size() > before; })) {
            return "<no answer>";
        }
        return answers->lines.back();
    }
    void logInAs(const std::string& name, const std::string& password) {
        // The login is reported to the recorder, so it leaves no line in answers and cannot be
        // mistaken for the reply to a later ask().
        engine->setDelegate(recorder);
        logIn(name, password);
        engine->setDelegate(answers);
    }
    demo::LoggedRequest lastRequest() const {
        // The last account request: other requests of the app may come in after it.
        const auto log = service.requestLog();
        // Walks the log from its end and skips entries with another path or without an act. If
        // nothing matches, an empty request is returned, and the parameter lookups in the table
        // test then read "<absent>".
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->path == "/android/dynamic.php" && it->params.count("act")) {
                return *it;
            }
        }
        return demo::LoggedRequest();
    }
    std::string smsCodeFor(const std::string& mobile) {
        for (const std::string& line : serviceLogLines()) {
            const std::string prefix = "SMS code for " + mobile + ": ";
            // With position 0, rfind can match only at the start of the line, so this is a prefix
            // test. The first matching line wins if a number was sent several codes, and the
            // result is empty if it was sent none.
            if (line.rfind(prefix, 0) == 0) {
                return line.substr(prefix.size());
            }
        }
        return "";
    }

    std::shared_ptr<Answers> answers;
};

// Every request: its method, act and the parameters the service reads, and what the engine reported.
TEST_F(AccountRequestsTest, EachRequestCarriesItsModuleAndParameters) {
    logInAs(AccountRoutes::kMemberEmail, AccountRoutes::kMemberPassword);
    // Read after the login, since the table below is built once and expects this token in its uid
    // and tk requests.
    const std::string token = SM::userCenterTVToken();
    NQOrderInfo order;
    // The blank and the "&" check the escaping: unescaped, the "&" would end the commodity
    // parameter early.
    order.setProductName(std::string("会员 1个月&"));
    // 0.29F is really about 0.28999999, so a hundred times that is just under 29, and the expected
    // price parameter is 28.
    order.setSinglePrice(0.29F);
    // An order number the service has not issued, so both the payment and the query for its result
    // are expected to come back unpaid.
    order.setOrderId(std::string("QZ-unknown"));
    // Only the parameters listed in a case are compared; further ones in the request go unnoticed.
    // A key that must not be sent has to be listed as "<absent>".
    struct Case {
        const char* what;
        std::function<void(NQUserCenterEngine&)> request;
        const char* method;
        std::map<std::string, std::string> params; // "<absent>" for a key left out
        const char* answer;
    };
    const Case cases[] = {
        {"e-mail check",
         [](NQUserCenterEngine& e) { e.checkRegisterNameExists("member@demo.qiro"); },
         "GET",
         {{"act", "checkEmailExists"}, {"email", "member@demo.qiro"}},
         "name check: ok registered "},
        {"mobile check",
         [](NQUserCenterEngine& e) { e.checkRegisterNameExists("13600136000"); },
         "GET",
         {{"act", "checkMobileExists"}, {"mobile", "13600136000"}},
         "name check: ok free "},
        {"odd name check",
         [](NQUserCenterEngine& e) { e.checkRegisterNameExists("a&b=c?100%25%\"😀"); },
         "GET",
         {{"act", "checkMobileExists"}, {"mobile", "a&b=c?100%25%\"😀"}},
         "name check: ok free "},
        {"sms",
         [](NQUserCenterEngine& e) { e.sendAuthCodeSMS("13600136000"); },
         "GET",
         {{"act", "s_sendMobile"}, {"mobile", "13600136000"}},
         "sms: sent"},
        {"register",
         [](NQUserCenterEngine& e) { e.registerWithEmailAndPassword("new@demo.qiro", "abc123"); },
         "POST",
         {{"act", "addUser"},
          {"gender", "0"},
          {"registService", "mapp"},
          {"email", "new@demo.qiro"},
          {"mobile", ""},
          {"password", "abc123"},
          {"nickname", ""},
          {"vcode", ""}},
         "registered: 注册成功"},
        {"bind e-mail",
         [](NQUserCenterEngine& e) { e.changeEmail("member2@demo.qiro"); },
         "GET",
         {{"act", "sendBindEmail"}, {"uid", AccountRoutes::kMemberId}, {"tk", token}, {"email", "member2@demo.qiro"}},
         "e-mail: changed 绑定成功"},
        {"mobile",
         [](NQUserCenterEngine& e) { e.changeMobile("13900139001"); },
         "POST",
         {{"act", "modifyMobile"}, {"uid", AccountRoutes::kMemberId}, {"tk", token}, {"mobile", "13900139001"}},
         "mobile: changed 修改成功 0"},
        {"password",
         [](NQUserCenterEngine& e) { e.changePasswordAndOldPassword("vip54321", "vip12345"); },
         "POST",
         {{"act", "modifyPwd"},
          {"uid", AccountRoutes::kMemberId},
          {"tk", token},
          {"oldpwd", "vip12345"},
          {"newpwd", "vip54321"}},
         "password: changed 修改成功 0"},
        {"entitlement",
         [](NQUserCenterEngine& e) { e.checkMovieAvailable("900001"); },
         "GET",
         {{"act", "getService"},
          {"pid", "900001"},
          {"uname", "demo_member"},
          {"userid", AccountRoutes::kMemberId},
          {"end", "4"}},
         "available: 0"},
        {"order id",
         [](NQUserCenterEngine& e) { e.generateOrderIDWithPTypeAndPidAndVid("1", "2", "v9"); },
         "GET",
         {{"mod", "iappay"},
          {"act", "newPay"},
          {"ptype", "1"},
          {"pid", "2"},
          {"vid", "v9"},
          {"end", "<absent>"},
          {"subend", "41"},
          {"uname", "demo_member"},
          {"channel", "3"}},
         "order: <id> "},
        {"balance",
         [](NQUserCenterEngine& e) { e.getLeftQiPoint(); },
         "GET",
         {{"act", "queryrecord"}, {"username", "demo_member"}, {"query", "02"}, {"day", "0"}},
         "points: 5000"},
        {"pay",
         [&order](NQUserCenterEngine& e) { e.payOrder(order); },
         "GET",
         {{"act", "offline"},
          {"deptno", "130"},
          {"username", "demo_member"},
          {"commodity", "会员 1个月&"},
          {"price", "28"},
          {"merOrder", "QZ-unknown"},
          {"service", "consume"}},
         "not paid: 支付失败"},
        {"pay result",
         [](NQUserCenterEngine& e) { e.payOrderResult("QZ-unknown"); },
         "GET",
         {{"act", "getPayResult"}, {"merOrder", "QZ-unknown"}},
         "pay result: not paid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask(c.request), c.answer);
        // Read after ask() has returned, when the request of this case is already in the log.
        const demo::LoggedRequest request = lastRequest();
        EXPECT_EQ(request.method, c.method);
        for (const auto& [key, value] : c.params) {
            auto it = request.params.find(key);
            // A missing key and an empty value are different results: the register case demands
            // that mobile, nickname and vcode are sent, though empty, while the order case demands
            // that "end" is not sent.
            EXPECT_EQ(it == request.params.end() ? std::string("<absent>") : it->second, value) << key;
        }
    }
    EXPECT_EQ(SM::userCenterPassword(), "vip54321"); // the stored password follows the change
}

// Follows one number through its registration: send the code, try a wrong one, register, try
// again, then log in. The order matters, as each step relies on the state the service is in after
// the one before.
TEST_F(AccountRequestsTest, RegistrationByPhoneWithTheSMSCode) {
    const std::string mobile = "13600136000";
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) { e.sendAuthCodeSMS(mobile); }), "sms: sent");
    const std::string code = smsCodeFor(mobile);
    // Fatal, because the registrations below mean nothing without a code; smsCodeFor returns an
    // empty string when the log has none.
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) {
                  e.registerWithPhoneNumberAndPasswordAndAuthCode(mobile, "pw1234", "000000");
              }),
              code == "000000" ? "registered: 注册成功" : "not registered: 验证码错误");
    // The refused attempt has not used up the code: the same one still registers the number.
    EXPECT_EQ(
        ask([&](NQUserCenterEngine& e) { e.registerWithPhoneNumberAndPasswordAndAuthCode(mobile, "pw1234", code); }),
        "registered: 注册成功");
    EXPECT_FALSE(SM::isUserLogin()); // registering does not log in
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) { e.checkRegisterNameExists(mobile); }), "name check: ok registered ");
    // Same number and same code once more: the refusal names the registered number, not the code.
    EXPECT_EQ(
        ask([&](NQUserCenterEngine& e) { e.registerWithPhoneNumberAndPasswordAndAuthCode(mobile, "pw1234", code); }),
        "not registered: 该手机号已注册");
    logInAs(mobile, "pw1234");
    // The login went to the recorder through logInAs, so it is counted there and not in answers.
    EXPECT_EQ(recorder->logins, 1);
    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.sendAuthCodeSMS("12"); }), "sms: not sent");
}

// Feeds the engine canned bodies in place of the service's own, to pin down how it reads missing
// fields, numbers sent as strings and unexpected types.
TEST_F(AccountRequestsTest, OddAnswersOfTheSmallRequests) {
    struct Case {
        const char* act;
        const char* body;
        std::function<void(NQUserCenterEngine&)> request;
        const char* answer;
    };
    // The rules differ by request. Without an errorCode a registration counts as done, but a name
    // check counts as failed. An errorCode that is an array, ["0"], is no success. Binding an
    // e-mail needs errorCode 0 as well; status 1 alone leaves it unchanged. An empty vip list
    // brings no callback, whereas a cancel time of "0" brings an empty date. A balance of 77 under
    // status "01" is reported as 0 points.
    const Case cases[] = {
        {"s_sendMobile", R"({"code": 200})", [](NQUserCenterEngine& e) { e.sendAuthCodeSMS("13600136000"); },
         "sms: sent"},
        {"s_sendMobile", R"({"code": "201"})", [](NQUserCenterEngine& e) { e.sendAuthCodeSMS("13600136000"); },
         "sms: not sent"},
        {"addUser", R"({"message": "ok"})",
         [](NQUserCenterEngine& e) { e.registerWithEmailAndPassword("a@b.cn", "x"); }, "registered: ok"},
        {"addUser", R"({"errorCode": ["0"], "message": "m"})",
         [](NQUserCenterEngine& e) { e.registerWithEmailAndPassword("a@b.cn", "x"); }, "not registered: m"},
        {"checkEmailExists", R"({"message": "busy"})",
         [](NQUserCenterEngine& e) { e.checkRegisterNameExists("a@b.cn"); }, "name check: failed free busy"},
        {"checkEmailExists", R"({"errorCode": 0, "bean": {"result": "1"}})",
         [](NQUserCenterEngine& e) { e.checkRegisterNameExists("a@b.cn"); }, "name check: ok registered "},
        {"sendBindEmail", R"({"status": "1", "errorCode": 0, "message": "m"})",
         [](NQUserCenterEngine& e) { e.changeEmail("a@b.cn"); }, "e-mail: changed m"},
        {"sendBindEmail", R"({"status": 1, "message": "m"})", [](NQUserCenterEngine& e) { e.changeEmail("a@b.cn"); },
         "e-mail: unchanged m"},
        {"vip", R"({"data": []})", [](NQUserCenterEngine& e) { e.getVipCancelTime(); }, "<no answer>"},
        {"vip", R"({"data": [{"canceltime": "0"}]})", [](NQUserCenterEngine& e) { e.getVipCancelTime(); }, "ends: "},
        {"vip", R"({"data": [{"canceltime": 1772296200000}]})", [](NQUserCenterEngine& e) { e.getVipCancelTime(); },
         "ends: 2026-03-01 00:30"},
        {"queryrecord", R"({"status": "01", "balance": "77"})", [](NQUserCenterEngine& e) { e.getLeftQiPoint(); },
         "points: 0"},
        {"newPay", R"({"error": {"msg": "库存不足"}})",
         [](NQUserCenterEngine& e) { e.generateOrderIDWithPTypeAndPidAndVid("2", "1", ""); },
         "order: <empty> 库存不足"},
    };
    // A login is needed because the vip, points and order requests are otherwise answered on the
    // spot, and the canned bodies would not be fetched.
    logInAs(AccountRoutes::kPlainUserEmail, AccountRoutes::kPlainUserPassword);
    // The date is formatted in the default zone, so it is fixed here: 1772296200000 ms is 16:30
    // UTC on 28 February 2026, which is 00:30 on 1 March in Shanghai. In another zone the expected
    // text would differ.
    ns::TimeZone::ScopedDefault zone(*ns::TimeZone::named("Asia/Shanghai"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.act) + " " + c.body);
        // The case is captured by value, since the route stays installed after this round of the
        // loop. Each round adds a route for the same path, and some acts appear twice, so the
        // expected answers need the newest route to be asked first.
        service.addRoute("*", "/android/dynamic\\.php", [c](const demo::Request& request, demo::Response& response) {
            if (request.param("act") != c.act) {
                // Requests with another act are passed on, so this route changes the answer of its
                // own act only.
                response.passOn = true;
                return;
            }
            response.setJSON(c.body);
        });
        // Converted to a string because comparing two const char* would compare addresses, not
        // text.
        if (std::string(c.answer) == "<no answer>") {
            // That nothing is reported cannot be waited for, so the request is watched instead:
            // once it has reached the service, the run loop is drained and the clock moved on, and
            // the number of lines must be the same as before.
            const std::size_t before = service.requestCount("/android/dynamic.php");
            const std::size_t lines = answers->lines.size();
            c.request(*engine);
            // Fatal, as silence from the delegate proves nothing if the request has not arrived.
            ASSERT_TRUE(waitForServiceRequests("/android/dynamic.php", before + 1));
            ns::RunLoop::main().runUntilIdle();
            clock.advance(1);
            EXPECT_EQ(answers->lines.size(), lines);
            continue;
        }
        EXPECT_EQ(ask(c.request), c.answer);
    }
}

TEST_F(AccountRequestsTest, PaymentMessagesAndPrices) {
    // An empty code and the unlisted "9" both fall back to the general failure text, the same one
    // the delegate gets for an unknown order.
    const std::pair<const char*, const char*> results[] = {{"0000", "支付成功"}, {"0002", "MD5校验失败"},
                                                           {"1001", "交易超时"}, {"1003", "账户悦点不足"},
                                                           {"", "支付失败"},     {"9", "支付失败"}};
    for (const auto& [code, message] : results) {
        EXPECT_EQ(NQUserCenterEngine::payResultMessage(code), message) << code;
    }
    // 0.3F lies slightly above 0.3 and gives 30, while 0.29F lies slightly below 0.29 and gives
    // 28: the fraction is dropped, not rounded. 1e30F does not fit an int once multiplied, and 0
    // is expected for it.
    const std::pair<float, int> prices[] = {{0.3F, 30}, {0.29F, 28}, {15.0F, 1500}, {0.0F, 0}, {1e30F, 0}};
    for (const auto& [yuan, hundredths] : prices) {
        EXPECT_EQ(NQUserCenterEngine::priceInHundredths(yuan), hundredths) << yuan;
    }
}

// Logged out, the entitlement check and the order requests answer at once without a request.
TEST_F(AccountRequestsTest, LoggedOutAnswersComeAtOnce) {
    // Neither result takes the value -9, so a block that was not called would show up in the
    // comparison.
    int state = -9, vouchers = -9;
    engine->checkMovieAvailableWithFinishBlock("900001", [&](int s, int v) {
        state = s;
        vouchers = v;
    });
    // Compared right after the call, with no wait or run loop in between, so the block must have
    // run before the call returned.
    EXPECT_EQ(std::make_pair(state, vouchers), std::make_pair(1, -1));
    NQOrderInfo order;
    // Again no waiting: the five lines must be there when the calls return, in the order of the
    // calls. Of these answers only the one to the order request says that a login is needed.
    engine->checkMovieAvailable("900001");
    engine->generateOrderIDWithPTypeAndPidAndVid("1", "1", "");
    engine->getLeftQiPoint();
    engine->getVipCancelTime();
    engine->payOrder(order);
    EXPECT_EQ(answers->lines, (std::vector<std::string>{"available: 1", "order: <empty> 请先登录", "points: 0",
                                                        "ends: ", "not paid: "}));
    // Counts requests on any path, so a call to some other route would fail the test too.
    EXPECT_EQ(service.requestCount(), 0u);
}

// A stored record without a user name or without a user id is nobody logged in: the entitlement check answers
// "not logged in" at once and asks nothing.
TEST_F(AccountRequestsTest, TheEntitlementCheckNeedsBothTheNameAndTheId) {
    // One field is missing in each of the first three records and both in the last. A name of a
    // single blank counts as missing.
    const std::pair<const char*, const char*> records[] = {{"7", ""}, {"7", " "}, {"", "demo"}, {"", ""}};
    for (const auto& [uid, name] : records) {
        // The record is stored directly, without a login, because a real one would bring both the
        // name and the id.
        SM::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", uid}, {"username", name}}));
        int state = -9, vouchers = -9;
        engine->checkMovieAvailableWithFinishBlock("900001", [&](int s, int v) {
            state = s;
            vouchers = v;
        });
        EXPECT_EQ(std::make_pair(state, vouchers), std::make_pair(1, -1))
            << "uid \"" << uid << "\" name \"" << name << "\"";
    }
    // Checked once after the loop, so it covers the four records together.
    EXPECT_EQ(service.requestCount(), 0u);
}

// Follows an order from its number through the payment to the new balance, then tries a second
// user whose points are too few. Each payment uses the number stored by the latest order request.
TEST_F(AccountRequestsTest, PointsOrderFromNumberToPayment) {
    logInAs(AccountRoutes::kMemberMobile, AccountRoutes::kMemberPassword);
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.getLeftQiPoint(); }), "points: 5000");
    const std::string ends = ask([](NQUserCenterEngine& e) { e.getVipCancelTime(); });
    // Only the length is compared, which checks the shape of the date (16 characters after "ends:
    // ") without fixing the day.
    EXPECT_EQ(ends.size(), std::string("ends: 2026-03-01 00:30").size()) << ends;
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.generateOrderIDWithPTypeAndPidAndVid("1", "2", ""); }), "order: <id> ");
    NQOrderInfo order;
    order.setOrderId(answers->lastOrderId);
    order.setProductName(std::string("高级会员1个月"));
    // 30 yuan are 3000 hundredths, which takes the balance from 5000 to the 2000 expected below.
    order.setSinglePrice(30);
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) { e.payOrder(order); }), "paid: 支付成功");
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) { e.payOrderResult(answers->lastOrderId); }), "pay result: paid");
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.getLeftQiPoint(); }), "points: 2000");
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) { e.payOrder(order); }), "not paid: 支付失败"); // paid already

    // The plain user's points do not reach.
    logInAs(AccountRoutes::kPlainUserMobile, AccountRoutes::kPlainUserPassword);
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.generateOrderIDWithPTypeAndPidAndVid("2", "900001", "v1"); }),
              "order: <id> ");
    // The order object is reused: its number and price change, while the product name stays that
    // of the first order.
    order.setOrderId(answers->lastOrderId);
    order.setSinglePrice(5);
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) { e.payOrder(order); }), "not paid: 账户悦点不足");
    // The refused payment has left the order open, so the same number can be tried again with
    // another price.
    order.setSinglePrice(4);
    EXPECT_EQ(ask([&](NQUserCenterEngine& e) { e.payOrder(order); }),
              "not paid: MD5校验失败"); // a price not the order's
}

// Error code 1020 of a mobile or password change ends the login before the delegate hears of it.
TEST_F(AccountRequestsTest, AnExpiredLoginEndsWithTheChange) {
    logInAs(AccountRoutes::kPlainUserEmail, AccountRoutes::kPlainUserPassword);
    // A wrong old password is an ordinary refusal with code 3003: the login goes on and the stored
    // password stays as it was.
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.changePasswordAndOldPassword("new12345", "wrong"); }),
              "password: unchanged 原密码错误 3003");
    EXPECT_EQ(SM::userCenterPassword(), AccountRoutes::kPlainUserPassword);
    accounts->expireTickets();
    // The e-mail change gets the same message about the expired login, but its callback carries no
    // code and the user stays logged in. Only the password change that follows ends the login.
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.changeEmail("x@demo.qiro"); }),
              "e-mail: unchanged 登录已过期，请重新登录");
    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.changePasswordAndOldPassword("new12345", "demo1234"); }),
              "password: unchanged 登录已过期，请重新登录 1020");
    EXPECT_FALSE(SM::isUserLogin());
    // Ending the login removes the stored password too, not just the logged-in state.
    EXPECT_EQ(SM::userCenterPassword(), std::nullopt);
    // Logged out, the change still goes out, its uid and token posted empty.
    EXPECT_EQ(ask([](NQUserCenterEngine& e) { e.changeMobile("13600136000"); }),
              "mobile: unchanged 登录已过期，请重新登录 1020");
    // The iterators are used unchecked, so both keys must be in the request: they are expected to
    // be sent empty, not left out.
    EXPECT_EQ(lastRequest().params.find("uid")->second, "");
    EXPECT_EQ(lastRequest().params.find("tk")->second, "");
}

} // namespace
