// The share play-page templates: the defaults, the service's answer (URL module 109 from the demo service) and the
// share text and play-page address made from them. Server texts are filled in, never used as formats.

#include "Utility/SettingManager.h"
#include "WeiBo/NQCommonMethod.h"
#include "WeiBo/NQSharePlayUrlData.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/View.h"
#include "service/NQApiClient.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using SM = SettingManager;

// Runs the loader against a real local service. The loader writes the templates to the user
// defaults, and NQCommonMethod builds the addresses from there, so tests check the stored texts
// and the finished addresses.
class SharePlayUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        // The service has to be running first, since its base address goes into this
        // configuration. The shared clients are reset afterwards so that none made for an earlier
        // address is used.
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();
        // The observer captures this fixture, so TearDown removes it before anything else.
        NQDataModelEngine::setAnswerObserverForTesting([this] { ++answered; });
    }
    void TearDown() override {
        NQDataModelEngine::setAnswerObserverForTesting(nullptr);
        NQApiClient::resetSharedClients();
        service.stop();
    }
    // Serves `body` as module 109's answer from now on.
    void answer(const ns::Value& body) {
        // The body is wrapped in a header with status "1". If it cannot be written as JSON, an
        // empty object is served.
        const std::string text =
            ns::JSONSerialization::write(
                ns::Value::dictionaryOf({{"header", ns::Value::dictionaryOf({{"status", "1"}})}, {"body", body}}))
                .value_or("{}");
        // The route matches every method and path, and hands on whatever is not the share link
        // request. Each call adds another such route, so a later case sees its own body only
        // because the newest is asked first.
        service.addRoute("*", ".*", [text](const demo::Request& request, demo::Response& response) {
            if (request.path.find("linkshare") == std::string::npos) {
                response.passOn = true;
                return;
            }
            response.setJSON(text);
        });
    }
    void request() {
        // The count is taken before the request starts; otherwise a quick answer could be missed
        // and the wait would run to its limit.
        const int before = answered;
        loader->startRequest();
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return answered > before; }, 20.0));
    }
    static std::string stored(const char* key) { return SM::getStringValueFromUserDefaults(key).description(); }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    // Stands in for the machine's own network state, so the requests do not depend on it.
    ns::ScopedOverride<net::ReachabilitySource> reachability{std::make_shared<net::FakeReachability>()};
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<NQSharePlayUrlData> loader = ns::make<NQSharePlayUrlData>();
    int answered = 0;
};

// Three states are told apart: a key never stored stays absent, an empty text gets the default and
// a filled one is kept. A real answer then overwrites even the filled one.
TEST_F(SharePlayUrlTest, DefaultsFillOnlyAnEmptyTextAndTheServiceTemplatesFollow) {
    // Never stored: the default waits for the service (the first run's play addresses stay empty until it answers).
    NQSharePlayUrlData::setDefaultSharePlayUrl();
    // Asks for existence, because `stored()` turns any value into text and could not tell absent
    // from empty.
    EXPECT_FALSE(SM::getStringValueFromUserDefaults(SM::kMovieSharePlayUrlKey).exists());
    SM::saveStringValueToUserDefaultsForKey("", SM::kMovieSharePlayUrlKey);
    SM::saveStringValueToUserDefaultsForKey("http://kept/{aid}", SM::kAblumSharePlayUrlKey);
    NQSharePlayUrlData::setDefaultSharePlayUrl();
    EXPECT_EQ(stored(SM::kMovieSharePlayUrlKey), NQSharePlayUrlData::defaultMoviePlayUrl());
    EXPECT_EQ(stored(SM::kAblumSharePlayUrlKey), "http://kept/{aid}");

    request();
    // The address is the served template with {vid} replaced by "v7".
    EXPECT_EQ(NQCommonMethod::playUrlForVPlayVideo("v7"), service.baseURL() + "/ptv/vplay/v7.html");
    EXPECT_EQ(stored(SM::kAblumSharePlayUrlKey), service.baseURL() + "/ptv/pplay/{aid}.html");
    // The loader keeps the answer as it came, with the placeholder still in it.
    EXPECT_EQ(loader->dataDictionary().text("video_url"), service.baseURL() + "/ptv/vplay/{vid}.html");
}

// The cases share one store and depend on their order. The first three must leave the old template
// in place, so they come before the two that replace it.
TEST_F(SharePlayUrlTest, AnswersStoreOnlyTemplateTextsAndFormatSignsStayText) {
    SM::saveStringValueToUserDefaultsForKey("http://old/{vid}", SM::kMovieSharePlayUrlKey);
    struct Case {
        const char* what;
        ns::Value body;
        std::string url; // of the video "v1" afterwards
    } cases[] = {
        {"a missing field keeps the template", ns::Value::dictionaryOf({{"album_url", "http://a/{aid}"}}),
         "http://old/v1"},
        {"a number keeps it", ns::Value::dictionaryOf({{"video_url", 42}}), "http://old/v1"},
        {"a null keeps it", ns::Value::dictionaryOf({{"video_url", ns::Value::null()}}), "http://old/v1"},
        {"the placeholder in capitals, twice", ns::Value::dictionaryOf({{"video_url", "http://n/{VID}/{vid}"}}),
         "http://n/v1/v1"},
        {"format signs are text", ns::Value::dictionaryOf({{"video_url", "http://f/%@%s%n%d/{vid}?p=%25"}}),
         "http://f/%@%s%n%d/v1?p=%25"},
    };
    for (const auto& c : cases) {
        answer(c.body);
        // Waits for the answer to be handled, so the template is stored before the address is
        // built.
        request();
        EXPECT_EQ(NQCommonMethod::playUrlForVPlayVideo("v1"), c.url) << c.what;
    }
    // The text "(null)" and a blank are treated like a missing id: no address is built, whatever
    // template is stored.
    EXPECT_EQ(NQCommonMethod::playUrlForVPlayVideo("(null)"), "");
    EXPECT_EQ(NQCommonMethod::playUrlForVPlayVideo(" "), "");
    // The title's format signs come out unchanged, and without the address the text still ends in
    // a blank.
    EXPECT_EQ(NQCommonMethod::shareTextForVPlayVideoWithVideoIdNeedAppendUrl("100%s %@ 片", "v1", false),
              "我正在看#100%s %@ 片# ");
    // The address is built from the template the last case left in the store.
    EXPECT_EQ(NQCommonMethod::shareTextForVPlayVideoWithVideoIdNeedAppendUrl("片", "v1", true),
              "我正在看#片# http://f/%@%s%n%d/v1?p=%25");
}

} // namespace

namespace {

class LoginViewTaker : public WeiBoSharedDelegate {
public:
    void weiBoLoginView(const std::shared_ptr<ui::View>& view) override { views.push_back(view); }
    std::vector<std::shared_ptr<ui::View>> views;
};

// Uses an engine of its own, with no shared instance. Views are passed on only while the delegate
// lives, and a view that nobody takes is not kept for a later delegate: after the first drop the
// taker receives just one.
TEST(SharingEngineTest, ALoginViewGoesToTheResultDelegateWhileThereIsOne) {
    WeiboSharedEngine engine;
    auto view = std::make_shared<ui::View>();
    engine.showLoginView(view); // nobody to take it: dropped
    auto taker = std::make_shared<LoginViewTaker>();
    engine.setResultDelegate(taker);
    engine.showLoginView(view);
    ASSERT_EQ(taker->views.size(), 1u);
    EXPECT_EQ(taker->views[0], view);
    // Watches the taker without keeping it alive. Once the test's own pointer is reset, it can
    // only have expired if the engine holds no owning reference.
    std::weak_ptr<LoginViewTaker> gone = taker;
    taker.reset();
    engine.showLoginView(view); // the delegate went away: dropped
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(engine.resultDelegate(), nullptr);
}

} // namespace
