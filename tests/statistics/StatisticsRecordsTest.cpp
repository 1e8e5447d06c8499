// Each statistics record as the demo's data-collection service receives it: keys in the order of the collector's
// tables, the values of the edge cases, and the records that send nothing.

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/SettingManager.h"
#include "demo/src/DemoService.h"
#include "demo/src/StatisticsCollector.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "service/NQApiClient.h"
#include "service/ServiceConfiguration.h"
#include "statistics/NQDataCenter.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/statistics/StatisticsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>

namespace {

using demo::StatisticsCollector;
using statisticstest::pollUntil;
using Record = StatisticsCollector::Record;
using Keys = std::vector<std::string>;

// The session id that SetUp stores; records of the session must carry it as "uuid".
constexpr const char* kSession = "dev_1400000000";

// Runs NQDataCenter against a demo service started for each test, with the clock, the network
// state and the files under the test's control. A test makes its call through one() or
// sendsNothing(), which use a sentinel record to know when everything sent before it has arrived.
class StatisticsRecordsTest : public ::testing::Test {
protected:
    // The order matters: the configuration needs the address of the started service, and the
    // shared clients are reset once it is in place, so that none from an earlier test is used.
    void SetUp() override {
        StatisticsCollector::install(service);
        ASSERT_TRUE(service.start());
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();
        NQDataCenter::resetSendingForTests();
        SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(kSession), SettingManager::kVirtualLoginUUIDKey);
    }
    void TearDown() override {
        // The access a test installs may refer to its local variables, which are gone by now, so
        // the app's own has to come back before anything else asks for the user type.
        if (installedUserType) {
            NQDataCenter::setUserTypeAccess(std::move(*installedUserType));
        }
        NQApiClient::resetSharedClients();
    }

    // What arrived, without the sentinels.
    static std::vector<Record> records() {
        std::vector<Record> out;
        for (auto& record : StatisticsCollector::received()) {
            if (record.params.count("sentinel") == 0) {
                out.push_back(std::move(record));
            }
        }
        return out;
    }
    // The records that arrive up to a sentinel sent after them (records leave in order).
    static std::vector<Record> sentBefore() {
        // This count includes earlier sentinels. Without the size check, a sentinel left at the
        // end by a previous call would end the wait at once. With 3 records received and one on
        // its way, the fourth arrival does not end it, as it is no sentinel; the fifth does.
        const std::size_t before = StatisticsCollector::received().size();
        NQDataCenter::sendStatisticsWithTypeAndUrlContent(12, "sentinel=1");
        EXPECT_TRUE(pollUntil([before] {
            const auto all = StatisticsCollector::received();
            return all.size() > before && all.back().params.count("sentinel") == 1;
        }));
        return records();
    }
    // The one record the call sends.
    template <class Call> static Record one(Call call) {
        // Counted without sentinels and without waiting, so a record still on its way from an
        // earlier call would be taken for one of this call's. Calls made outside one() must have
        // arrived before it is used.
        const std::size_t before = records().size();
        call();
        const auto all = sentBefore();
        EXPECT_EQ(all.size(), before + 1);
        return all.empty() ? Record() : all.back();
    }
    // Waits for a sentinel on both sides of the call: the first brings in what was still on its
    // way, so that only the call's own records can change the count.
    template <class Call> static bool sendsNothing(Call call) {
        const std::size_t before = sentBefore().size();
        call();
        return sentBefore().size() == before;
    }
    // A log that was not written reads as an empty string.
    static std::string readLog() {
        std::ifstream in(NQDataCenter::errorLogFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Members are built from top to bottom and destroyed in reverse: the configuration override
    // ends while the service still exists, and the sandbox goes last. The configuration is
    // optional because it can only be made once the service has started.
    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock{1'400'000'000.0};
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::optional<NQDataCenter::UserTypeAccess> installedUserType; // the app's, put back after a test replaced it
};

TEST_F(StatisticsRecordsTest, AUserAction) {
    // The name, pid and URL hold a space, & and = on purpose: each must arrive as one value and
    // not break the query apart.
    const Record r = one([] {
        NQDataCenter::addActionPositionNameCidPidVidCurrentUrlIsSuccess(28, 3, "名 字", -1, "p&1", "305001",
                                                                        "http://h/x?a=1", false);
    });
    EXPECT_EQ(r.flag, "op");
    // The order is checked here on its own, because the map compared below does not keep it.
    EXPECT_EQ(r.keys, (Keys{"ver", "p1", "p2", "p3", "acode", "ap", "ar", "cid", "pid", "vid", "uid", "uuid", "lc",
                            "cur_url", "pcode", "auid", "ilu", "r"}));
    const std::map<std::string, std::string> expected = {
        {"ver", "2.0"},        {"p1", "0"},
        {"p2", "00"},          {"p3", "de"},
        {"acode", "0"},        {"ap", "fl=a133&wz=3&name=名 字"}, // no cid pair for -1
        {"ar", "1"},           {"cid", "-"},
        {"pid", "p&1"},        {"vid", "305001"},
        {"uid", "-"},          {"uuid", kSession},
        {"lc", "-"},           {"cur_url", "http://h/x?a=1"},
        {"pcode", "demo0001"}, {"auid", DeviceManager::getDeviceUUID()},
        {"ilu", "1"},          {"r", "1400000000000"},
    };
    // Comparing the whole map also catches a parameter too many. "ar" is 1 for the failed action,
    // and "r" is the clock in milliseconds, 1400000000 * 1000.
    EXPECT_EQ(r.params, expected);
    // Category 99 has no action code: "fl" is left out and the record still goes.
    const Record other = one([] { NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(99, 1, "", 5, "", true); });
    EXPECT_EQ(other.params.at("ap"), "wz=1&cid=5");
    EXPECT_EQ(other.params.at("cid"), "5");
}

TEST_F(StatisticsRecordsTest, OperationRecordsWaitForASession) {
    // Overwrites the session id that SetUp stored; an empty one counts as no session.
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(""), SettingManager::kVirtualLoginUUIDKey);
    EXPECT_TRUE(sendsNothing([] { NQDataCenter::addPushAction("m1"); }));
}

TEST_F(StatisticsRecordsTest, OperationCodesAndTheirProperties) {
    SettingManager::setDeviceToken("tok1");
    // The float 12.345f lies slightly above 12.345 and so prints as 12.35. In the buffering
    // record, type10 is the sum of type3 to type9: 1.00 + 0.50 + 0.25 + 1.25 = 3.00.
    const struct {
        std::function<void()> call;
        const char* code;
        const char* ap;
    } cases[] = {
        {[] { NQDataCenter::addPushAction("m1"); }, "18", "fl=m1&tk=tok1"},
        {[] { NQDataCenter::addShowAction(2); }, "19", "fl=12"},
        {[] { NQDataCenter::addDownloadSpeedData(12.345f); }, "21", "speed=12.35"},
        {[] { NQDataCenter::addLivePlayFailedData(14, "http://live"); }, "20", "ec=2005"},
        {[] { NQDataCenter::addBufferTimeWithAdtime(1, 0, 0.5f, 0.25f, 0, 0, 0, 1.25f, "2", "p", "v"); }, "22",
         "type1=wifi&type2=0&type3=1.00&type4=0.50&type5=0.25&type6=0.00&type7=0.00&type8=0.00&type9=1.25&type10=3.00"},
    };
    for (const auto& c : cases) {
        const Record r = one(c.call);
        EXPECT_EQ(r.params.at("acode"), c.code);
        EXPECT_EQ(r.params.at("ap"), c.ap) << c.code;
        EXPECT_EQ(r.params.at("ar"), "0");
    }
}

TEST_F(StatisticsRecordsTest, APlayFailureAlsoLandsInTheErrorLog) {
    const Record r = one([] { NQDataCenter::addPlayFailedData(12, 2, "100005", "305001", "http://h/v.mp4"); });
    EXPECT_EQ(r.params.at("ap"), "ec=2003");
    // The log holds the record line as encoded for the URL, with %3D inside "ap", while the
    // collector's parameter above is already decoded.
    EXPECT_NE(readLog().find("&acode=20&ap=ec%3D2003&ar=0&cid=2&pid=100005&vid=305001&"), std::string::npos);
    // A session is stored, so it is the codes 15 and 0 themselves that keep these two from being
    // sent.
    EXPECT_TRUE(sendsNothing([] { NQDataCenter::addPlayFailedData(15, 2, "p", "v", "u"); }));
    EXPECT_TRUE(sendsNothing([] { NQDataCenter::addPlayFailedData(0, 2, "p", "v", "u"); }));
}

TEST_F(StatisticsRecordsTest, PlayStages) {
    // Stage 3 is "play". Its time goes into "ut" as whole milliseconds, cut and not rounded:
    // 1.2345 s gives 1234. The length 1200.9 becomes 1200 in the same way, and "pt" stays "-".
    const Record play = one([] {
        NQDataCenter::addNormalPlay(3, 0, 1.2345, "2", "100005", "305 001", 1200.9, 1, "http://h/v.mp4?k=1", "play-1",
                                    2, true, false);
    });
    EXPECT_EQ(play.flag, "pl");
    EXPECT_EQ(play.keys,
              (Keys{"ver", "p1",   "p2", "p3", "ac", "err", "pt",  "ut",  "uid", "lc", "auid", "uuid",  "cid", "pid",
                    "vid", "vlen", "ch", "ry", "ty", "vt",  "url", "ref", "pv",  "py", "ilu",  "pcode", "r"}));
    EXPECT_EQ(play.params.at("ac"), "play");
    EXPECT_EQ(play.params.at("pt"), "-");
    EXPECT_EQ(play.params.at("ut"), "1234");
    // A play record carries the id of the play here, not the session's.
    EXPECT_EQ(play.params.at("uuid"), "play-1");
    EXPECT_EQ(play.params.at("vid"), "305 001");
    EXPECT_EQ(play.params.at("vlen"), "1200");
    EXPECT_EQ(play.params.at("ty"), "0");
    EXPECT_EQ(play.params.at("vt"), "13");
    EXPECT_EQ(play.params.at("url"), "http://h/v.mp4?k=1");
    EXPECT_EQ(play.params.at("py"), "offline=1");
    EXPECT_EQ(play.params.at("ch"), "-");

    // Stage 4 is "time" and uses the other field: 12.9 seconds arrive in "pt" as 12, and "ut" is
    // 0. A live play has no "ty", "vt" or "cid" to give, so they come as "-".
    const Record time = one([] {
        NQDataCenter::addLivingPlay(4, 0, 12.9, 0, -1, "http://live", {{"a", "1"}}, "台", "live-1", "", "", "cctv");
    });
    EXPECT_EQ(time.params.at("ac"), "time");
    EXPECT_EQ(time.params.at("pt"), "12");
    EXPECT_EQ(time.params.at("ut"), "0");
    EXPECT_EQ(time.params.at("ty"), "-");
    EXPECT_EQ(time.params.at("vt"), "-");
    EXPECT_EQ(time.params.at("cid"), "-");
    EXPECT_EQ(time.params.at("st"), "台");
    EXPECT_EQ(time.params.at("ch"), "cctv");
    // A "time" stage with 0 seconds played is not worth a record and is dropped.
    EXPECT_TRUE(
        sendsNothing([] { NQDataCenter::addNormalPlay(4, 0, 0, "2", "p", "v", 60, 0, "u", "id", 1, false, false); }));
}

TEST_F(StatisticsRecordsTest, OldFormatActions) {
    // Unlike the operation records, the old format does not wait for a session: it goes out with
    // "-" in the session's place.
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(""), SettingManager::kVirtualLoginUUIDKey);
    const Record r = one([] {
        NQDataCenter::addActionDataSubModuleActAdSystemCodeRateExtInfo(10, 1, 5, "", 2, {"word", ""});
    });
    EXPECT_EQ(r.flag, "m/d");
    // The old format has no key names, only values in fixed positions, which the collector lists
    // in keys. The size is asserted first so that the indexes below are in range.
    ASSERT_EQ(r.keys.size(), 12u) << r.query;
    EXPECT_EQ(r.keys[0], "wifi");
    EXPECT_EQ(r.keys[1], "-");
    // One character each for category, sub-module and action: category 10 is written as "a",
    // followed by 1 and 5.
    EXPECT_EQ(r.keys[3], "a15");
    EXPECT_EQ(r.keys[4], "1400000000");
    EXPECT_EQ(r.keys[5], "-"); // no session yet
    // The extra values are joined by semicolons, and an empty one holds its place as "-".
    EXPECT_EQ(r.keys[6], "word;-");
    EXPECT_EQ(r.keys[7], "1.6");
    EXPECT_EQ(r.keys[8], "demo0001");
    EXPECT_EQ(r.keys[10], "-");
    EXPECT_EQ(r.keys[11], std::to_string(formatBitrateValue(2)));

    // An empty list gives a single "-", and category -1 is written as "-" too, which makes the
    // code "-09".
    EXPECT_EQ(one([] { NQDataCenter::addActionDataSubModuleActExtInfo(-1, 0, 9, {}); }).keys[6], "-");
    EXPECT_EQ(one([] { NQDataCenter::addActionDataSubModuleActExtInfo(-1, 0, 9, {}); }).keys[3], "-09");
    // Category 25 and action 10 are refused, and no record goes out in their place.
    EXPECT_TRUE(sendsNothing([] { NQDataCenter::addActionDataSubModuleActExtInfo(25, 1, 5, {}); }));
    EXPECT_TRUE(sendsNothing([] { NQDataCenter::addActionDataSubModuleActExtInfo(1, 1, 10, {}); }));
    // An ad action adds the type's code and the ad id; sub-module 9.
    const Record ad = one([] { NQDataCenter::addADActionData(3, 1, 2, "", {"x"}, "sys"); });
    // Category 3, sub-module 9, action 1. The empty ad id still takes its place at the end of the
    // extra values as "-".
    EXPECT_EQ(ad.keys[3], "391");
    EXPECT_EQ(ad.keys[6], "x;43;-");
    EXPECT_EQ(ad.keys[10], "sys");
}

TEST_F(StatisticsRecordsTest, OldFormatAdRecords) {
    const Record r =
        one([] { NQDataCenter::addAdvertiseData(2, 3, "ad1", "1", "0", "", "15", "", "2", "", "305001", "", "sys"); });
    EXPECT_EQ(r.flag, "m/c");
    ASSERT_EQ(r.keys.size(), 20u) << r.query;
    // Some values sit in the last slot of a group joined by underscores, with "-" in the slots
    // before: "ad1" becomes "-_-_ad1", and an empty value "-_-_-". Positions 5 and 19 are copied
    // from the record itself, so for them only their presence is checked.
    const Keys expected = {"wifi",
                           "-",
                           kSession,
                           "demo0001",
                           "apple",
                           r.keys[5],
                           "-",
                           "-_-_ad1",
                           "1",
                           "-_-_0",
                           "-",
                           "-_-_15",
                           "-_-_-",
                           "2",
                           "-_305001",
                           "-",
                           DeviceManager::getDeviceUUID() + "_1400000000",
                           "1.6",
                           "sys",
                           r.keys[19]};
    EXPECT_EQ(r.keys, expected);
    // Position 6 is a code that depends on the first two arguments: 1 and 3 give 41, 4 and 1 give
    // 101, while 2 and 3 above have none and give "-".
    EXPECT_EQ(one([] { NQDataCenter::addAdvertiseData(1, 3, "", "", "", "", "", "", "", "", "", "", ""); }).keys[6],
              "41");
    EXPECT_EQ(one([] { NQDataCenter::addAdvertiseData(4, 1, "", "", "", "", "", "", "", "", "", "", ""); }).keys[6],
              "101");
}

TEST_F(StatisticsRecordsTest, NewFormatAdAndQueryRecords) {
    const Record ad = one(
        [] { NQDataCenter::addAdvertiseDataAdProperties(2, "a=1&b=2", "2", "http://u", "slot", "ad1", "", "r", ""); });
    EXPECT_EQ(ad.flag, "pad");
    EXPECT_EQ(ad.keys, (Keys{"ver",  "p1",  "p2",   "p3",  "ac",   "pp", "cid",   "url",  "slotid", "adid",
                             "murl", "ref", "rcid", "uid", "uuid", "lc", "pcode", "auid", "ilu",    "r"}));
    // The properties are a query of their own and must stay inside "pp" instead of becoming
    // parameters of the record.
    EXPECT_EQ(ad.params.at("pp"), "a=1&b=2");
    EXPECT_EQ(ad.params.at("murl"), "-");

    // The sentinels have this record's type too; only their "sentinel" parameter keeps them apart
    // from it.
    const Record query = one([] { NQDataCenter::addQueryDataWithSid("s1", 1, 2, "", "星河 a&b", 1, "ok"); });
    EXPECT_EQ(query.flag, "qy");
    EXPECT_EQ(query.keys, (Keys{"ver", "p1", "p2", "p3", "sid", "ty", "pos", "uid", "uuid", "lc", "auid", "ilu", "q",
                                "p", "rt", "r"}));
    EXPECT_EQ(query.params.at("q"), "星河 a&b");
}

TEST_F(StatisticsRecordsTest, LoginLogoutAndEnvironment) {
    int userType = 0;
    // The user type now lives in the local variable, so the test can set it and see what logout()
    // writes. The access it replaces is kept for TearDown.
    installedUserType =
        NQDataCenter::setUserTypeAccess({.get = [&] { return userType; }, .set = [&](int type) { userType = type; }});
    // The start of the session, from which the logout record counts the time online.
    SettingManager::saveDoubleValueToUserDefaultsForKey(1'400'000'000.0, SettingManager::kVirtualLoginTimeKey);
    const Record login = one([] { EXPECT_EQ(NQDataCenter::addLoginData(0), std::nullopt); });
    EXPECT_EQ(login.flag, "lg");
    EXPECT_EQ(login.keys, (Keys{"ver", "p1", "p2", "p3", "uid", "lc", "auid", "uuid", "lp", "ts", "pcode", "st", "r"}));
    EXPECT_EQ(login.params.at("lp"), "usertype=n&onlen=-");
    EXPECT_EQ(login.params.at("st"), "0");
    // User type 0 was reported as "n"; 1 is reported as "u".
    userType = 1;
    EXPECT_EQ(one([] { NQDataCenter::addLoginData(0); }).params.at("lp"), "usertype=u&onlen=-");

    clock.advance(95.5);
    // The logout record is not sent but waits in the cache folder, so sendCachedStatistics() has
    // to bring it out. It is the third record after the two logins, and its "onlen" is the 95.5
    // seconds the clock has moved.
    NQDataCenter::logout();
    EXPECT_EQ(userType, 2);
    NQDataCenter::sendCachedStatistics();
    ASSERT_TRUE(pollUntil([] { return records().size() == 3; }));
    const Record logout = records().back();
    EXPECT_EQ(logout.params.at("lp"), "usertype=-&onlen=95.50");
    EXPECT_EQ(logout.params.at("st"), "1");
    // Only 0 and 1 are seen to send here: a login record asked for with 2 is dropped.
    EXPECT_TRUE(sendsNothing([] { EXPECT_EQ(NQDataCenter::addLoginData(2), std::nullopt); }));

    // This record has no "ver", and its "mac" holds the device's UUID instead of a hardware
    // address.
    const Record env = one([] { NQDataCenter::addEnvData(); });
    EXPECT_EQ(env.flag, "env");
    EXPECT_EQ(env.keys, (Keys{"p1", "p2", "p3", "lc", "uuid", "ip", "mac", "nt", "os", "osv", "app", "bd", "xh", "ro",
                              "br", "ep", "r"}));
    EXPECT_EQ(env.params.at("ip"), "-");
    EXPECT_EQ(env.params.at("nt"), "wifi");
    EXPECT_EQ(env.params.at("mac"), DeviceManager::getDeviceUUID());
    // rfind from position 0 can only match at the start, so this asks whether "ep" begins with
    // "model=".
    EXPECT_EQ(env.params.at("ep").rfind("model=", 0), 0u);
}

TEST_F(StatisticsRecordsTest, AVideoErrorReport) {
    NQDataCenter::addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type("100005", "标题", "mp4", "http://o/v.mp4",
                                                                             "http://dd/v?tk=SECRET", 1002, 4003);
    // The report goes to dynamic.php and not out as a record line, so the test waits for its flag
    // instead of a sentinel.
    ASSERT_TRUE(pollUntil([] {
        const auto all = StatisticsCollector::received();
        return !all.empty() && all.back().flag == "videostat";
    }));
    const Record r = StatisticsCollector::received().back();
    EXPECT_EQ(r.params.at("album_id"), "100005");
    EXPECT_EQ(r.params.at("title"), "标题");
    EXPECT_EQ(r.params.at("action"), "1002");
    EXPECT_EQ(r.params.at("error_type"), "4003");
    EXPECT_EQ(r.params.at("device_os"), "ios");
    const std::string log = readLog();
    EXPECT_NE(log.find("url:" + service.baseURL() +
                       "/android/dynamic.php?mod=stat&ctl=videostat&act=add&pcode=demo0001&version="),
              std::string::npos)
        << log;
    // The parameters are logged as JSON in the order they were set, with numbers written as
    // strings.
    EXPECT_NE(log.find(R"( params:{"album_id":"100005","title":"标题",)"), std::string::npos);
    EXPECT_NE(log.find(R"("error_type":"4003")"), std::string::npos);
    EXPECT_EQ(log.find("SECRET"), std::string::npos);

    // Offline: nothing is posted or logged.
    reachability->setFlags(net::FakeReachability::kNone);
    // The log must stay the same to the byte. The network then comes back before the count is
    // taken again, since the sentinel needs it, and a report merely held back while offline would
    // show up as one record more.
    const std::size_t before = records().size();
    NQDataCenter::addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type("1", "t", "", "", "", 1, 1);
    EXPECT_EQ(readLog(), log);
    reachability->setFlags(net::FakeReachability::kWifi);
    EXPECT_EQ(sentBefore().size(), before);
}

} // namespace
