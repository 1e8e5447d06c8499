/*
 * Checks how the launch-time requests for configuration, audit, upgrade, country and server time
 * turn an answer into stored settings, a flag, the server clock or a notification. The fixture
 * does not launch the app: it installs canned answers by module number and counts the answers the
 * engine has handled. A case sets an answer, lets `run()` send one check and wait for that
 * module's count to rise, then reads the static stores. Failures are made with another status, a
 * raw body or a fault on the service path.
 */
#include "Player/code/AppShell/NQCheckAppStatusProcess.h"

#include "Utility/SettingManager.h"
#include "demo/src/BootRoutes.h"
#include "platform/foundation/NotificationCenter.h"
#include "service/NQDataModelEngine.h"
#include "service/NQDataModelEngineTesting.h"
#include "service/URLModule.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using appshelltest::AppShellHarness;
using Checks = NQCheckAppStatusProcess;

// The configuration, audit and server time requests all go to this path, so a fault set here hits
// whichever of them is sent next, until it is cleared.
constexpr const char* kDynamicPath = "/android/dynamic.php";

class CheckAppStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The function maps a request's address to its module number, which lets cases choose
        // answers by module although the requests share a path.
        answers = demo::LaunchAnswers::install(
            harness.service, [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        checks = std::make_shared<Checks>();
        // The observer is static and captures this fixture, so `TearDown()` has to replace it
        // before the fixture is gone. It is called for failed answers too, which is why `run()`
        // also returns in the failure cases.
        NQDataModelEngineTesting::setModuleAnswerObserver([this](int urlModule) { ++answersOf[urlModule]; });
        // Only the two upgrade names are kept, each flattened to "name:title:msg" so that a case
        // can compare one string.
        upgrades = ns::NotificationCenter::shared()->addObserver("", nullptr, [this](const ns::Notification& n) {
            if (n.name == Checks::kShowUpgradeNotification || n.name == Checks::kShowForceUpgradeNotification) {
                posted.push_back(n.name + ":" + n.object.text("title") + ":" + n.object.text("msg"));
            }
        });
    }
    void TearDown() override {
        NQDataModelEngineTesting::setModuleAnswerObserver({});
        Checks::setAppStorePage("");
    }

    // Runs one check until the engine has handled its fresh answer.
    // An answer of another module (another launch step, one still on its way from an earlier check) is not the
    // check's own: counted alike, it ended the wait before the check's answer was handled.
    void run(void (Checks::*check)()) {
        // Only the audit and upgrade checks are told apart here; anything else is waited for as a
        // configuration. The country check would therefore need its own wait, as in the last case.
        const int module = check == &Checks::checkAudit     ? URLModule::kAudit
                           : check == &Checks::checkUpgrade ? URLModule::kUpgrade
                                                            : URLModule::kConfiguration;
        // Read before the check is sent, so an answer handled during the call itself still counts
        // as new.
        const int before = answersOf[module];
        ((*checks).*check)();
        ASSERT_TRUE(harness.waitFor([&] { return answersOf[module] > before; }));
    }
    void answer(int module, const std::string& variant) {
        answers->setBody(module, demo::BootRoutes::variantBody(variant));
    }

    // The settings a configuration answer may change, in one comparable text.
    static std::string configuredSettings() {
        // The four switches test, ad, shake and pin come first and " jpush=" follows them. The
        // failure case cuts the text at that point, so this order must be kept.
        auto flag = [](const char* key) { return SettingManager::getBoolValueFromUserDefaults(key) ? "1" : "0"; };
        std::string s =
            std::string("test=") + flag(SettingManager::kApiTestStatusKey) +
            " ad=" + flag(SettingManager::kAdvertiseConfigedKey) + " shake=" + flag(SettingManager::kShakeConfigedKey) +
            " pin=" + flag(SettingManager::kAdvertisePinConfigedKey) +
            " jpush=" + (SettingManager::getStatusOfJpush() ? "1" : "0") +
            " showApps=" + flag(SettingManager::kShowRecommendAppPageKey) +
            " trial=" + std::to_string(SettingManager::getVideoTrialPlayTime()) +
            " play=" + SettingManager::getStringValueFromUserDefaults(SettingManager::kPlayModeKey).description() +
            " download=" +
            SettingManager::getStringValueFromUserDefaults(SettingManager::kDownloadModeKey).description() + " names=";
        // Each code adds "play name/download name,", the last one included, so expected texts end
        // in a comma.
        for (int code = 1; code <= 3; ++code) {
            s += SettingManager::getBitrateNameForPlay(code) + "/" + SettingManager::getBitrateNameForDownload(code) +
                 ",";
        }
        return s;
    }

    AppShellHarness harness;
    std::shared_ptr<demo::LaunchAnswers> answers;
    std::shared_ptr<Checks> checks;
    // A module not seen before starts at 0, because `operator[]` creates the missing entry.
    std::map<int, int> answersOf; // answers handled, by module
    ns::Subscription upgrades;
    std::vector<std::string> posted;
};

TEST_F(CheckAppStatusTest, AFullConfigurationOnTheFirstLaunchStoresEveryField) {
    // The default definitions (play=2, download=3) are taken from the answer only on a first
    // launch, so this has to hold first.
    ASSERT_TRUE(SettingManager::isFirstLogin());
    // Cases use bare module numbers: 58 answers the configuration check, 60 the audit check and 64
    // the upgrade check.
    answer(58, "config-full");
    run(&Checks::checkLoadAppUrl);
    EXPECT_EQ(configuredSettings(), "test=0 ad=1 shake=1 pin=1 jpush=1 showApps=0 trial=600 play=2 download=3 "
                                    "names=极速/流畅,标清/高清,蓝光/超清,");
    EXPECT_EQ(NQServerClock::shared()->tmServer(), 1700000000);
    EXPECT_EQ(SettingManager::getLogoInfo().text("padicon"), "http://127.0.0.1/logo.png");

    // The six dynamic values, in the module's keys.
    const auto log = harness.service.requestLog();
    // The last logged request is the configuration's, as nothing else is sent in this case. The
    // device id is only checked for not being empty, while the other values are fixed.
    ASSERT_FALSE(log.empty());
    const auto& sent = log.back();
    EXPECT_EQ(sent.params.find("resolution")->second, "2048*1536");
    EXPECT_EQ(sent.params.find("brand")->second, "apple");
    EXPECT_EQ(sent.params.find("accesstype")->second, "wifi");
    EXPECT_EQ(sent.params.find("osversion")->second, "7.0");
    EXPECT_FALSE(sent.params.find("devid")->second.empty());
}

TEST_F(CheckAppStatusTest, LaterLaunchesKeepTheUsersDefinitionsButReplaceTheNames) {
    // With the first-launch flag off, the same answer that stored 2 and 3 in the case above must
    // leave both definitions at 1.
    SettingManager::setFirstLogin(false);
    SettingManager::setDefaultBitrateOfPlay(1);
    SettingManager::setDefaultBitrateOfDownload(1);
    answer(58, "config-full");
    run(&Checks::checkLoadAppUrl);
    EXPECT_EQ(SettingManager::getDefaultBitrateOfPlay(), 1);
    EXPECT_EQ(SettingManager::getDefaultBitrateOfDownload(), 1);
    EXPECT_EQ(SettingManager::getBitrateNameForPlay(3), "蓝光");
}

TEST_F(CheckAppStatusTest, MissingAndUnknownFieldsFollowTheirDefaults) {
    // Switches, hidden page and clock are set away from their defaults first, so the result shows
    // which fields an incomplete answer resets and which it leaves alone.
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kApiTestStatusKey);
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kShakeConfigedKey);
    SettingManager::setJpushOn(true);
    SettingManager::setHideRecommendAppPage(true);
    NQServerClock::shared()->updateTmServer(1600000000);
    answer(58, "config-sparse");
    run(&Checks::checkLoadAppUrl);
    // Unknown "apistatus", no "jpush" and no list of "exchange": unchanged; switches without "1": off; no
    // preview length: 360; no "defaultbr": codes 0 and the default names.
    EXPECT_EQ(configuredSettings(), "test=1 ad=0 shake=0 pin=0 jpush=1 showApps=0 trial=360 play=0 download=0 "
                                    "names=流畅/流畅,高清/高清,超清/超清,");
    // No "tm" empties the server clock.
    EXPECT_EQ(NQServerClock::shared()->tmServer(), 0);

    answer(58, "config-unknown-rates");
    run(&Checks::checkLoadAppUrl);
    // Play and download are judged separately: the same answer leaves play at 0 and moves download
    // from 0 to 1.
    EXPECT_EQ(SettingManager::getStringValueFromUserDefaults(SettingManager::kPlayModeKey).description(), "0");
    EXPECT_EQ(SettingManager::getStringValueFromUserDefaults(SettingManager::kDownloadModeKey).description(), "1");
}

TEST_F(CheckAppStatusTest, TheTestSwitchOnlySelectsTheConfiguredTestBase) {
    const std::string testBase = harness.service.url("/test/android/");
    // The answer only turns the test switch on. The address then used is the one set here
    // beforehand.
    ServiceConfiguration::shared()->setTestBase(testBase);
    answer(58, "config-test-api");
    run(&Checks::checkLoadAppUrl);
    EXPECT_TRUE(SettingManager::isTestApi());
    EXPECT_EQ(NQRequestURLManager::getUrlHeadByUrlModule(62), testBase);
    EXPECT_EQ(NQRequestURLManager::getUrlHeadByUrlModule(URLModule::kConfiguration).find("203.0.113.9"),
              std::string::npos);

    // "1" selects the normal service, so the switch stored by the previous answer is turned off
    // again.
    answers->setBody(58, R"({"apiinfo": {"apistatus": "1"}})");
    run(&Checks::checkLoadAppUrl);
    EXPECT_FALSE(SettingManager::isTestApi());
}

TEST_F(CheckAppStatusTest, AFailedConfigurationSwitchesFeaturesOffAndKeepsTheRest) {
    answer(58, "config-full");
    run(&Checks::checkLoadAppUrl);
    // The full configuration leaves this switch at 0, so it is raised by hand; otherwise its reset
    // by a failure could not be seen.
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kApiTestStatusKey);
    const std::string before = configuredSettings();
    // A failure sets the first four switches to 0 and keeps everything from " jpush=" on,
    // including preview length, definitions and names.
    const std::string afterFailure = "test=0 ad=0 shake=0 pin=0" + before.substr(before.find(" jpush="));

    struct Case {
        const char* name;
        std::function<void()> set;
        bool failure;
    };
    // The third argument of `setBody()` is the answer's status. "3", a body cut off in the middle
    // and HTTP 500 count as failures, while "4" and "2" leave the settings as they are.
    const Case cases[] = {
        {"error status", [&] { answers->setBody(58, "{}", "3"); }, true},
        {"not JSON", [&] { answers->setRaw(58, "{\"header\": {\"status\": \"1\""); }, true},
        {"HTTP 500", [&] { harness.service.setFault(kDynamicPath, {.status = 500}); }, true},
        {"not changed", [&] { answers->setBody(58, "{}", "4"); }, false},
        {"empty", [&] { answers->setBody(58, "{}", "2"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round loads the full configuration again, because a failure in the round before has
        // switched features off.
        answer(58, "config-full");
        run(&Checks::checkLoadAppUrl);
        SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kApiTestStatusKey);
        c.set();
        run(&Checks::checkLoadAppUrl);
        // Without this the HTTP 500 would also hit the next round's full configuration.
        harness.service.clearFaults();
        EXPECT_EQ(configuredSettings(), c.failure ? afterFailure : before);
    }
}

TEST_F(CheckAppStatusTest, OfflineNoCheckSendsOrChangesAnything) {
    harness.reachability->setFlags(net::FakeReachability::kNone);
    // The service answers "CN", so "JP" shows whether a country answer got through.
    SettingManager::setUserCountry(ns::Value("JP"));
    const std::string before = configuredSettings();
    checks->checkAudit();
    checks->checkLoadAppUrl();
    checks->checkIPCountry();
    checks->checkUpgrade();
    // Lets queued work run before counting, so that a request sent with a delay would be noticed
    // as well.
    harness.clock.runUntilIdle();
    EXPECT_EQ(harness.service.requestCount(), 0u);
    EXPECT_EQ(configuredSettings(), before);
    EXPECT_EQ(SettingManager::getUserCountry(), "JP");
    EXPECT_FALSE(SettingManager::isAudit());
}

TEST_F(CheckAppStatusTest, OnlyAnAuditAnswerOfOneSetsTheFlag) {
    struct Case {
        const char* variant;
        bool audited;
    };
    for (const Case c :
         {Case{"audit-no", false}, Case{"upgrade-none", false}, Case{"audit-number", true}, Case{"audit-yes", true}}) {
        SCOPED_TRACE(c.variant);
        // Cleared by the case itself, so an expected false proves that the answer did not set the
        // flag, not that it would clear one.
        SettingManager::setAudit(false);
        answer(60, c.variant);
        run(&Checks::checkAudit);
        EXPECT_EQ(SettingManager::isAudit(), c.audited);
    }
    // An error leaves a flag as it was.
    harness.service.setFault(kDynamicPath, {.status = 500});
    // The loop ended with "audit-yes", so the flag is on when this failing answer arrives.
    run(&Checks::checkAudit);
    EXPECT_TRUE(SettingManager::isAudit());
}

TEST_F(CheckAppStatusTest, UpgradeOffersArePostedForTheHomePagesPrompt) {
    // Used as the upgrade address when an offer carries none, as in "upgrade-no-url".
    Checks::setAppStorePage("https://store.example/qiro");
    struct Case {
        const char* variant;
        const char* posted; // "" for nothing
        const char* url;
    };
    const Case cases[] = {
        {"upgrade-none", "", ""},
        {"upgrade-offer", "showUpgrade:版本更新:发现新版本（V3.9），建议立即升级", "http://127.0.0.1/new.html"},
        {"upgrade-force", "showForceUpgrade:重要更新:此版本已停止服务，请立即更新", "http://127.0.0.1/new.html"},
        {"upgrade-no-url", "showUpgrade:版本更新:发现新版本", "https://store.example/qiro"},
        {"audit-yes", "", ""}, // no "upgrade" dictionary
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        posted.clear();
        // Emptied each round, so an address left by an earlier offer cannot pass for this one's.
        checks->setUpgradeUrl("");
        answer(64, c.variant);
        run(&Checks::checkUpgrade);
        // `*c.posted` reads the first character, so an entry without text expects an empty list.
        EXPECT_EQ(posted, *c.posted ? std::vector<std::string>{c.posted} : std::vector<std::string>{});
        EXPECT_EQ(checks->upgradeUrl(), c.url);
    }
    // Failures post nothing.
    posted.clear();
    answers->setRaw(64, "<html>");
    run(&Checks::checkUpgrade);
    answers->setBody(64, "{}", "5");
    run(&Checks::checkUpgrade);
    EXPECT_TRUE(posted.empty());
}

TEST_F(CheckAppStatusTest, CountryAndServerTimeFailuresKeepTheCountryAndEmptyTheClock) {
    checks->checkIPCountry();
    ASSERT_TRUE(harness.waitFor([] { return SettingManager::getUserCountry() == "CN"; }));
    harness.service.setFault("/android/getipgeo", {.status = 500});
    checks->checkIPCountry();
    // Two, because the successful request above is counted too. This wait covers the request only;
    // the idle run after it lets the answer be handled before the country is read.
    ASSERT_TRUE(harness.service.waitForRequests("/android/getipgeo", 2, appshelltest::kIoCap));
    harness.clock.runUntilIdle();
    EXPECT_EQ(SettingManager::getUserCountry(), "CN");

    NQServerClock::shared()->updateTmServer(1600000000);
    harness.service.setFault(kDynamicPath, {.status = 500});
    bool ended = false;
    // The callback has to run on failure as well, or the wait below would time out. The clock is
    // set beforehand so that its fall to 0 is visible.
    checks->requestServerTimeStamp([&] { ended = true; });
    ASSERT_TRUE(harness.waitFor([&] { return ended; }));
    EXPECT_EQ(NQServerClock::shared()->tmServer(), 0);
}

} // namespace
