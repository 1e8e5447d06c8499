// The ad-answer key configuration against the demo service on loopback (URL module 102) and its cache file: the
// demo's answer, then broken and odd answers, each of which keeps what it may not change and never replaces the
// kept file.

#include "advertising/NQAdvertiseParseConfig.h"

#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Each test here drives one NQAdvertiseParseConfig through answers of a local service or through
// its cache file, then compares its getters and the file's text. The fixture starts the service,
// points the service configuration at it and turns the callback-style request into a blocking one.
// A test swaps the answer with answer(), calls request() and reads the result. The config object
// lives through the whole test, so what one answer leaves behind is the starting state for the
// next.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened inserts nothing, so a missing file and an empty one both come
    // back as "". The tests rely on this when they assert that cached() is not "" to prove an
    // answer was kept.
    text << in.rdbuf();
    return text.str();
}

std::string firstKey(const ns::Value& keys) {
    // A value that is no array and an empty array both give "(none)", and at(0) is not reached on
    // an empty list.
    return keys.isArray() && keys.count() > 0 ? keys.at(0).description() : "(none)";
}

class NQAdvertiseParseConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        // Built here and not with the other members because it needs the service's base URL, read
        // after start(). The override lasts until the fixture is destroyed, which is after
        // TearDown.
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        // The clients are shared across tests, so any made under an earlier configuration are
        // dropped once the new one is in place.
        NQApiClient::resetSharedClients();
    }
    void TearDown() override {
        NQApiClient::resetSharedClients();
        service.stop();
    }
    // Serves `text` as the answer of module 102 from now on.
    void answer(const std::string& text) {
        // The pattern takes every path, so the handler itself picks out module 102 by its "ctl"
        // parameter and passes the rest on. The text is captured by copy because the route
        // outlives this call. The table test adds one route per row and depends on the newest one
        // answering.
        service.addRoute("*", ".*", [text](const demo::Request& request, demo::Response& response) {
            if (request.param("ctl") != "advertisementnew") {
                response.passOn = true;
                return;
            }
            response.setJSON(text);
        });
    }
    void request() {
        bool finished = false;
        // The callback runs from the main run loop, which is why the loop is pumped until the flag
        // is set, for 20 seconds at most. A failed ASSERT leaves only this helper, so the test
        // body goes on after a timeout.
        parseConfig->requestConfig([&finished] { finished = true; });
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return finished; }, 20.0));
    }
    std::string cached() const { return fileText(parseConfig->formatLocalDataPath()); }

    // Members are built in this order and destroyed in reverse, so the sandbox, clock and
    // reachability are in place before parseConfig is made and outlast it.
    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    ns::ScopedOverride<net::ReachabilitySource> reachability{std::make_shared<net::FakeReachability>()};
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<NQAdvertiseParseConfig> parseConfig = std::make_shared<NQAdvertiseParseConfig>();
};

TEST_F(NQAdvertiseParseConfigTest, TheDemoAnswerIsTakenKeptAndReadBack) {
    EXPECT_FALSE(parseConfig->requestLocalConfig()); // nothing kept yet
    EXPECT_FALSE(parseConfig->isConfiged());

    request();
    EXPECT_TRUE(parseConfig->isConfiged());
    EXPECT_EQ(parseConfig->adSystem(), 1);
    EXPECT_EQ(parseConfig->adParseType(), NQAdvertiseParseConfig::kParseTypeOther);
    EXPECT_EQ(parseConfig->adAddressKey().count(), 9u);
    EXPECT_EQ(firstKey(parseConfig->adTitleKey()), "vast");
    EXPECT_EQ(parseConfig->adADEKey().at(5).description(), "End"); // under "custom"
    EXPECT_EQ(parseConfig->adSystemSCKey().at(3).description(), "Impression");
    EXPECT_EQ(parseConfig->adTfidKey().count(), 3u);
    ASSERT_NE(cached(), "");
    EXPECT_EQ(ns::JSONSerialization::parse(cached())->value("body").value("adSystem").description(), "1");

    // A fresh instance reads the kept answer: filled, yet not configured, so the next network answer is written.
    auto reread = std::make_shared<NQAdvertiseParseConfig>();
    EXPECT_TRUE(reread->requestLocalConfig());
    EXPECT_FALSE(reread->isConfiged());
    EXPECT_EQ(reread->adSystem(), 1);
    EXPECT_EQ(reread->adVidKey(), parseConfig->adVidKey());
    EXPECT_EQ(reread->adADOKey(), parseConfig->adADOKey());
}

TEST_F(NQAdvertiseParseConfigTest, BrokenAnswersKeepWhatTheyMayNotChangeAndNeverTheCacheFile) {
    request(); // the demo's answer, kept
    const std::string kept = cached();
    ASSERT_NE(kept, "");
    // The rows run in order on one object and build on each other. For instance, the "exactly xml"
    // row sets parse type 1, and the blank type in the last row passes only because that 1 is
    // still there.
    struct Case {
        const char* what;
        std::string text;
        bool configured; // afterwards
        int system;
        int parseType;
        // "vast" means the demo's keys survived the answer; "(none)" means the list was emptied.
        std::string typeKey;    // first key of adTypeKey afterwards
        std::string addressKey; // first key of adAddressKey afterwards
        bool written;           // the cache file now holds this answer
    } cases[] = {
        {"malformed JSON fails the request: nothing changes", "{\"header\":{\"status\":\"1\"},\"body\":{", true, 1, 2,
         "vast", "vast", false},
        {"an empty answer", "", true, 1, 2, "vast", "vast", false},
        {"no body", R"({"header":{"status":"1"}})", false, 1, 2, "vast", "vast", false},
        {"an empty body", R"({"body":{}})", false, 1, 2, "vast", "vast", false},
        {"a body that is a list", R"({"body":["adSystem", 3]})", false, 1, 2, "vast", "vast", false},
        {"no ad system resets it alone", R"({"body":{"adType":["t"]}})", false, 0, 2, "vast", "vast", false},
        {"a blank ad system", R"({"body":{"adSystem":" \n","adType":["t"]}})", false, 0, 2, "vast", "vast", false},
        {"an ad system that is a list", R"({"body":{"adSystem":[4],"adType":["t"]}})", false, 0, 2, "vast", "vast",
         false},
        {"capitals are no xml; a key of another type is left empty",
         R"({"body":{"adSystem":3,"adParseType":"XML","adType":"type","adAddress":["a"]}})", true, 3, 2, "(none)", "a",
         true},
        {"exactly xml; a missing key is left empty", R"({"body":{"adSystem":"5x","adParseType":"xml","adType":["t"]}})",
         true, 5, 1, "t", "(none)", true},
        {"a blank parse type is kept; a dictionary and a null are no lists",
         R"({"body":{"adSystem":"6","adParseType":" ","adType":{"a":1},"adAddress":null}})", true, 6, 1, "(none)",
         "(none)", true},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, since the later rows do replace the file; a rejected answer
        // must leave the text of the row before it.
        const std::string before = cached();
        answer(c.text);
        request();
        EXPECT_EQ(parseConfig->isConfiged(), c.configured) << c.what;
        EXPECT_EQ(parseConfig->adSystem(), c.system) << c.what;
        EXPECT_EQ(parseConfig->adParseType(), c.parseType) << c.what;
        EXPECT_EQ(firstKey(parseConfig->adTypeKey()), c.typeKey) << c.what;
        EXPECT_EQ(firstKey(parseConfig->adAddressKey()), c.addressKey) << c.what;
        if (c.written) {
            // Compared as parsed JSON, so the check does not depend on how the text was laid out
            // when written.
            EXPECT_EQ(ns::JSONSerialization::parse(cached()), ns::JSONSerialization::parse(c.text)) << c.what;
        } else {
            EXPECT_EQ(cached(), before) << c.what;
        }
    }
}

TEST_F(NQAdvertiseParseConfigTest, ABrokenCacheFileIsReadButChangesNothing) {
    request();
    // Remembered before the loop, so that the 0 found at the end is shown to be a change from 1.
    const int system = parseConfig->adSystem();
    const ns::Value addresses = parseConfig->adAddressKey();
    struct Case {
        const char* what;
        std::string bytes;
        // Tells whether the file gave any bytes, not whether they made sense: truncated JSON
        // counts as read. An empty file does not, and so leaves the configured flag from the
        // network answer standing.
        bool read;
        bool configured; // afterwards: only a taken answer clears the network's flag
    } cases[] = {
        {"an empty file", "", false, true},
        {"truncated JSON", "{\"body\":{\"adSystem\":\"9\"", true, false},
        {"JSON without a body", "[1,2,3]", true, false},
        {"a blank ad system", R"({"body":{"adSystem":""}})", true, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(parseConfig->writeDataToFile(c.bytes)) << c.what;
        EXPECT_EQ(parseConfig->requestLocalConfig(), c.read) << c.what;
        EXPECT_EQ(parseConfig->isConfiged(), c.configured) << c.what;
        EXPECT_EQ(parseConfig->adAddressKey(), addresses) << c.what;
    }
    EXPECT_EQ(system, 1);
    EXPECT_EQ(parseConfig->adSystem(), 0); // the last file's blank ad system resets it alone
    // A removed file gives the same false as the empty one in the first row.
    ns::FileManager::shared()->removeItem(parseConfig->formatLocalDataPath());
    EXPECT_FALSE(parseConfig->requestLocalConfig());
}

TEST_F(NQAdvertiseParseConfigTest, TheSharedInstanceIsOneAndReplaceable) {
    auto shared = NQAdvertiseParseConfig::sharedManager();
    EXPECT_EQ(shared, NQAdvertiseParseConfig::sharedManager());
    // The override holds for this scope only, and sharedManager() must return the replacement
    // itself, not a copy.
    ns::ScopedOverride<NQAdvertiseParseConfig> replaced(parseConfig);
    EXPECT_EQ(NQAdvertiseParseConfig::sharedManager(), parseConfig);
}

} // namespace
