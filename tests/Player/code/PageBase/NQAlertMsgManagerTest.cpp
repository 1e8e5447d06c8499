/*
 * Checks which alert texts the shared manager gives before, during and after its table is fetched
 * from a demo service. A text lookup answers at once from what is there and, while no table is
 * loaded, also starts a request unless one is under way. Answers come in only as the main loop
 * runs, so tests look up, settle and look up again. The table is also kept in the database, where
 * a later run finds it before its own request has ended.
 */
#include "Player/code/PageBase/NQAlertMsgManager.h"

#include "Utility/SqlDBHelper.h"
#include "demo/src/BootRoutes.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "service/NQApiClient.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr double kIoCap = 20.0;

// The manager and the API clients are shared by the whole process, so what one test leaves in them
// would reach the next. Both are therefore reset before and after each test.
class AlertMsgManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        auto resolver = [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); };
        demo::addModuleRoutes(service, resolver);
        answers = demo::LaunchAnswers::install(service, resolver);
        // Replaces the answer for the alert module only, with a table that holds the odd entries
        // the tests look at.
        answers->setBody(URLModule::kAlertMessage, demo::BootRoutes::variantBody("alerts-table"));
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();
        manager->resetForTesting();
        // Counts answers for settle(). Without this hook a failed answer would be hard to wait
        // for, since it leaves the texts as they were.
        NQDataModelEngine::setAnswerObserverForTesting([this] { ++answered; });
    }
    void TearDown() override {
        // The observer captures the fixture, so it is removed first, before the fixture goes away.
        NQDataModelEngine::setAnswerObserverForTesting(nullptr);
        manager->resetForTesting();
        NQApiClient::resetSharedClients();
        SqlDBHelper::close();
        service.stop();
    }

    // Runs the loop until the table request under way has its fresh answer.
    void settle() {
        // The count is taken before the loop runs, so only an answer that arrives from here on
        // ends the wait. Call it with a request under way, or it runs into the cap. An ASSERT
        // failing in here leaves this helper, not the calling test.
        const int before = answered;
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return answered > before; }, kIoCap));
    }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    demo::DemoService service;
    std::shared_ptr<demo::LaunchAnswers> answers;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<NQAlertMsgManager> manager = NQAlertMsgManager::shareAlertManageInstance();
    int answered = 0;
};

TEST_F(AlertMsgManagerTest, BuiltInTextsUntilTheTableArrivesWithOneRequestAtATime) {
    EXPECT_EQ(manager->getNQAlertMsgByAlertID(28), "网络连接异常,请检查您的网络");
    // Id 28 is not among the ids with the built-in title; 29 is.
    EXPECT_EQ(manager->getNQAlertTitleByAlertID(28), std::nullopt);
    EXPECT_EQ(manager->getNQAlertTitleByAlertID(29), "提示");
    // The lookups above have already started the request, but the loop has not run, so its answer
    // cannot be in yet.
    EXPECT_TRUE(manager->isRequestInFlight());
    // Every one of these 137 lookups falls back to a built-in text, and all of them join the
    // request that is already under way.
    for (int id = 1; id <= 137; ++id) {
        manager->getNQAlertMsgByAlertID(id);
    }
    EXPECT_EQ(manager->requestCount(), 1);

    settle();
    EXPECT_TRUE(manager->isTableLoaded());
    EXPECT_EQ(manager->getNQAlertMsgByAlertID(28), "网络连接异常，请稍后再试");
    EXPECT_EQ(manager->getNQAlertTitleByAlertID(28), "网络不给力");
    EXPECT_EQ(manager->requestCount(), 1);
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(AlertMsgManagerTest, TheTableIsUsedPerCodeWithBuiltInFallbacks) {
    manager->requestNQAlertMessage();
    settle();
    struct Case {
        int id;
        const char* message;
        // No value means that there is no title to use, which is not the same as an empty title
        // sent by the server.
        std::optional<std::string> title;
    };
    // Message and title fall back separately: id 43 keeps the server's title beside a built-in
    // message. 0, 138 and -1 lie just outside the ids 1 to 137 and give an empty message and no
    // title instead of failing.
    const Case cases[] = {
        {63, "该内容需要在浏览器中查看", ""}, // an empty server title hides the title
        {43, "登录名或密码不正确", "登录"},   // a blank server message: the built-in text
        {44, "登录名或密码不正确", std::nullopt},
        {135, "成功添加至下载列表", std::nullopt}, // no server code
        {104, "", std::nullopt},
        {0, "", std::nullopt},
        {138, "", std::nullopt},
        {-1, "", std::nullopt},
        {64, "您的版本已是最新版本。", "提示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(manager->getNQAlertMsgByAlertID(c.id), c.message);
        EXPECT_EQ(manager->getNQAlertTitleByAlertID(c.id), c.title);
    }
    EXPECT_EQ(manager->getAlertCodeByIdentifier(43), "1502");
    EXPECT_EQ(manager->getAlertCodeByIdentifier(44), "1503");
    EXPECT_EQ(manager->getAlertCodeByIdentifier(45), "1504");
    // An id without a server code can never match a table row, so its built-in text stands even
    // when the table is loaded.
    EXPECT_EQ(manager->getAlertCodeByIdentifier(135), std::nullopt);
    // Once the table is loaded, falling back for a single id no longer asks the server again.
    EXPECT_EQ(manager->requestCount(), 1);
}

TEST_F(AlertMsgManagerTest, ServerTextsAreNeverFormatStrings) {
    // Built-in: the caller's values fill the placeholders in order.
    EXPECT_EQ(manager->getNQAlertMsgByAlertIDWithArguments(22, {"微博", "微博"}),
              "绑定微博帐号,可以快速分享视频到到微博");
    EXPECT_EQ(manager->getNQAlertMsgByAlertIDWithArguments(65, {"3.9"}), "发现新版本（V3.9），建议立即升级");
    manager->requestNQAlertMessage();
    settle();
    // The server's text of id 19 holds more specifiers than the caller gives values: the rest stay literal.
    EXPECT_EQ(manager->getNQAlertMsgByAlertID(19), "分享内容不能超过%d个字（%@）%n%s");
    // 140 fills %d, and nothing is left for the other three. Given to a printf-style function
    // instead, this text would read arguments that were never passed and, at %n, write through
    // one.
    EXPECT_EQ(manager->getNQAlertMsgByAlertIDWithArguments(19, {140}), "分享内容不能超过140个字（%@）%n%s");
    EXPECT_EQ(manager->getNQAlertMsgByAlertIDWithArguments(19, {140, "新浪"}), "分享内容不能超过140个字（新浪）%n%s");
}

TEST_F(AlertMsgManagerTest, AFailingServerGetsOneRequestPerFallbackRound) {
    answers->setBody(URLModule::kAlertMessage, "{}", "3");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(manager->getNQAlertMsgByAlertID(28), "网络连接异常,请检查您的网络");
    }
    EXPECT_EQ(manager->requestCount(), 1);
    settle();
    EXPECT_FALSE(manager->isRequestInFlight());
    EXPECT_FALSE(manager->isTableLoaded());
    // With nothing in flight and no table, the next fallback may ask again, and a title lookup
    // does so just as a message lookup does.
    manager->getNQAlertTitleByAlertID(28);
    EXPECT_EQ(manager->requestCount(), 2);
    // Lets the second request end, so that the ones asked for below are not merged into it.
    settle();

    // Not changed and empty answers also leave the table unloaded; offline nothing is sent.
    for (const char* status : {"4", "2"}) {
        answers->setBody(URLModule::kAlertMessage, "{}", status);
        manager->requestNQAlertMessage();
        settle();
        EXPECT_FALSE(manager->isTableLoaded());
    }
    reachability->setFlags(net::FakeReachability::kNone);
    // Taken right before the lookup, so the comparison covers this one fallback whatever was sent
    // earlier.
    const int sent = manager->requestCount();
    manager->getNQAlertMsgByAlertID(28);
    EXPECT_EQ(manager->requestCount(), sent);
}

TEST_F(AlertMsgManagerTest, AStoredTableArrivesFirstOnTheNextRun) {
    manager->requestNQAlertMessage();
    settle();
    // The next run: a fresh manager state and a failing server; the stored table still replaces the texts.
    manager->resetForTesting();
    answers->setBody(URLModule::kAlertMessage, "{}", "3");
    EXPECT_EQ(manager->getNQAlertMsgByAlertID(28), "网络连接异常,请检查您的网络");
    // Stored rows also arrive through the loop, so the lookup above still had the built-in text.
    // Data being present and the table being loaded are two states: the first is enough for the
    // texts, the second stops further requests.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return !manager->isDataEmpty(); }, kIoCap));
    EXPECT_EQ(manager->getNQAlertMsgByAlertID(28), "网络连接异常，请稍后再试");
    settle();
    // The fresh failure keeps the stored table but asks again at the next fallback.
    EXPECT_FALSE(manager->isTableLoaded());
    EXPECT_EQ(manager->getNQAlertMsgByAlertID(28), "网络连接异常，请稍后再试");
}

} // namespace
