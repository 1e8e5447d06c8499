// The statistics transport against the demo's data-collection service on loopback: the record line, the cache
// folder while the host is down or the network gone, the re-send at the next session start, and the session.

#include "Utility/DeviceManager.h"
#include "Utility/FileManager/FileManager.h"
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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

using demo::StatisticsCollector;
using statisticstest::pollUntil;
namespace fs = std::filesystem;

class StatisticsTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        StatisticsCollector::install(service, collectorAnswer());
        ASSERT_TRUE(service.start());
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();
        NQDataCenter::resetSendingForTests();
    }
    void TearDown() override {
        // A record still on its way would land in the next test's cache folder.
        pollUntil(NQDataCenter::sendingIdleForTests);
        settle();
        NQApiClient::resetSharedClients();
        NQDataCenter::resetSendingForTests();
    }

    virtual StatisticsCollector::Answer collectorAnswer() const { return StatisticsCollector::Answer::OnePixelGif; }

    // Lets the sender and its answers run until nothing changes for a moment.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            ns::RunLoop::main().runUntil([] { return false; }, 0.1);
        }
    }
    static std::vector<std::string> cacheFiles() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FileManager::appDataCenterCachePath())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> flags() {
        std::vector<std::string> out;
        for (const auto& record : StatisticsCollector::received()) {
            out.push_back(record.flag);
        }
        return out;
    }
    static bool received(std::size_t count) {
        return pollUntil([count] { return StatisticsCollector::received().size() >= count; });
    }
    static bool cached(std::size_t count) {
        return pollUntil([count] { return cacheFiles().size() == count; });
    }
    static std::string sessionId() {
        return SettingManager::getStringValueFromUserDefaults(SettingManager::kVirtualLoginUUIDKey).text();
    }
    static void writeCache(const std::string& name, const std::string& content) {
        std::ofstream(FileManager::appDataCenterCachePath() + "/" + name, std::ios::binary) << content;
    }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock{1'400'000'000.0};
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
};

TEST_F(StatisticsTransportTest, TheRecordLine) {
    const struct {
        NQDataCenter::RawData raw;
        std::vector<std::string> required;
        const char* line;
    } cases[] = {
        {{}, {}, ""},
        {{{"a", ""}, {"b", ""}}, {"a"}, "a=-"},
        {{{"a", "  "}, {"b", "(null)"}, {"c", "x"}}, {"b"}, "b=-&c=x"},
        {{{"q", "a&b"}, {"e", "k=v"}, {"z", "中文 x"}}, {}, "q=a%26b&e=k%3Dv&z=中文 x"},
        // a "?" or "#" would end the query or the URL
        {{{"u", "http://h/p?x#f"}, {"v", "1.5"}}, {}, "u=http%3A%2F%2Fh%2Fp%3Fx%23f&v=1.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NQDataCenter::formatContentWithRawDataAndRequiredKeys(c.raw, c.required), c.line) << c.line;
    }
    EXPECT_EQ(NQDataCenter::generateRandomValue(), "1400000000000");
}

TEST_F(StatisticsTransportTest, CacheFileNames) {
    const std::pair<const char*, int> cases[] = {
        {"10,1400000000", 10}, {"8,5", 8}, {"10,5,6", 0}, {"abc", 0}, {",5", 0}, {"x,5", 0}, {"", 0},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(NQDataCenter::getStatisticsTypeByCachedFilename(name), type) << name;
    }
    EXPECT_EQ(NQDataCenter::cacheStatisticsWithTypeAndUrlContent(0, "x"), "");
    EXPECT_EQ(NQDataCenter::cacheStatisticsWithTypeAndUrlContent(10, "a=1"), "10,1400000000");
    // The same type within the same second takes the next free second instead of replacing the earlier file.
    EXPECT_EQ(NQDataCenter::cacheStatisticsWithTypeAndUrlContent(10, "a=2"), "10,1400000001");
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{"10,1400000000", "10,1400000001"}));
}

// The host down: what may wait waits in the cache (the operation record is dropped); the host back, the next
// session start sends each waiting record once, oldest first, and empties the folder.
TEST_F(StatisticsTransportTest, RecordsWaitWhileTheHostIsDownAndArriveOnceWhenItIsBack) {
    NQDataCenter::login();
    ASSERT_TRUE(received(2));
    EXPECT_EQ(flags(), (std::vector<std::string>{"lg", "env"}));
    // Both answers heard: a stop before would fail the environment record, which then waits in the cache too.
    ASSERT_TRUE(pollUntil(NQDataCenter::sendingIdleForTests));
    const int port = service.port();
    service.stop();

    // Within one second, as a play's first stages come.
    NQDataCenter::addNormalPlay(0, 0, 0.5, "2", "100005", "305001", 1200, 0, "http://h/v.mp4", "play-1", 2, false,
                                false);
    NQDataCenter::addPlayFailedData(3, 2, "100005", "305001", "http://h/v.mp4"); // dropped
    NQDataCenter::addNormalPlay(3, 0, 1.2345, "2", "100005", "305001", 1200, 0, "http://h/v.mp4", "play-1", 2, false,
                                false);
    clock.advance(2);
    NQDataCenter::addQueryDataWithSid("s1", 1, 2, "305001", "星河", 1, "ok");
    clock.advance(1);
    NQDataCenter::logout();
    ASSERT_TRUE(cached(4)) << ::testing::PrintToString(cacheFiles());
    settle();
    EXPECT_EQ(cacheFiles(),
              (std::vector<std::string>{"10,1400000000", "10,1400000001", "12,1400000002", "8,1400000003"}));

    ASSERT_TRUE(service.start(port));
    clock.advance(60);
    NQDataCenter::login();
    ASSERT_TRUE(received(8));
    ASSERT_TRUE(cached(0));
    settle();
    EXPECT_EQ(flags(), (std::vector<std::string>{"lg", "env", "lg", "env", "pl", "pl", "qy", "lg"}));
    const auto all = StatisticsCollector::received();
    EXPECT_EQ(all[4].params.at("ac"), "init");
    EXPECT_EQ(all[5].params.at("ac"), "play");
    EXPECT_EQ(all[7].params.at("st"), "1"); // the logout record of the session before

    // Another start sends its own two records and nothing again.
    clock.advance(60);
    NQDataCenter::login();
    ASSERT_TRUE(received(10));
    settle();
    std::set<std::string> queries;
    for (const auto& record : StatisticsCollector::received()) {
        EXPECT_TRUE(queries.insert(record.query).second) << record.query;
    }
    EXPECT_EQ(StatisticsCollector::received().size(), 10u);
}

// The pause after a failed send is the failing host's: once another host replaces it, records go out at once.
TEST_F(StatisticsTransportTest, AFailedHostsPauseDoesNotHoldTheHostReplacingIt) {
    NQDataCenter::login();
    ASSERT_TRUE(received(2));
    ASSERT_TRUE(pollUntil(NQDataCenter::sendingIdleForTests)); // both answers heard
    service.stop();
    NQDataCenter::addQueryDataWithSid("s1", 1, 2, "305001", "星河", 1, "ok");
    ASSERT_TRUE(cached(1));
    settle();

    demo::DemoService next;
    StatisticsCollector::install(next);
    ASSERT_TRUE(next.start());
    config.emplace(ServiceConfiguration::forDemoService(next.baseURL()));
    NQApiClient::resetSharedClients();
    NQDataCenter::addQueryDataWithSid("s2", 1, 2, "305001", "星河", 1, "ok"); // the clock has not moved
    ASSERT_TRUE(received(1));                                                 // the new host's collector
    EXPECT_EQ(flags(), std::vector<std::string>{"qy"});
    settle();
}

TEST_F(StatisticsTransportTest, OfflineOperationAndOldActionRecordsAreDroppedTheRestWait) {
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value("dev_1"), SettingManager::kVirtualLoginUUIDKey);
    reachability->setFlags(net::FakeReachability::kNone);
    NQDataCenter::addPlayFailedData(12, 2, "p", "v", "u");
    NQDataCenter::addActionDataSubModuleActExtInfo(4, 3, 4, {});
    NQDataCenter::addNormalPlay(6, 0, 3, "2", "p", "v", 60, 0, "u", "id", 1, false, false);
    ASSERT_TRUE(cached(1));
    settle();
    EXPECT_EQ(cacheFiles(), std::vector<std::string>{"10,1400000000"});
    // Without network the start does not try the folder.
    clock.advance(60);
    NQDataCenter::login();
    settle();
    EXPECT_TRUE(StatisticsCollector::received().empty());
}

TEST_F(StatisticsTransportTest, TheOldestCachedFilesGoAboveTheLimit) {
    for (int i = 0; i < NQDataCenter::kCacheLimit; ++i) {
        writeCache("10," + std::to_string(1'000'000 + i), "ac=init");
    }
    NQDataCenter::cacheStatisticsWithTypeAndUrlContent(10, "ac=play");
    const auto names = cacheFiles();
    EXPECT_EQ(names.size(), static_cast<std::size_t>(NQDataCenter::kCacheLimit));
    EXPECT_EQ(std::count(names.begin(), names.end(), "10,1000000"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "10,1000001"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "10,1400000000"), 1);
}

TEST_F(StatisticsTransportTest, FilesNotOfTheCacheFormAreNeverSentNorDeleted) {
    writeCache(".10,5", "ac=hidden");
    writeCache("10,5,6", "ac=three");
    writeCache("abc", "ac=name");
    writeCache("99,5", "ac=noflag"); // a type without a path flag
    fs::create_directory(FileManager::appDataCenterCachePath() + "/10,7");
    writeCache("10,9", "ac=sent");
    fs::create_symlink(FileManager::appDataCenterCachePath() + "/10,9",
                       FileManager::appDataCenterCachePath() + "/10,8");
    NQDataCenter::sendCachedStatistics();
    ASSERT_TRUE(received(1));
    settle();
    ASSERT_EQ(StatisticsCollector::received().size(), 1u);
    EXPECT_EQ(StatisticsCollector::received()[0].params.at("ac"), "sent");
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{".10,5", "10,5,6", "10,7", "10,8", "99,5", "abc"}));
}

TEST_F(StatisticsTransportTest, ASessionStartWithinAMinuteContinuesTheSession) {
    NQDataCenter::login();
    const std::string first = sessionId();
    EXPECT_EQ(first, DeviceManager::getDeviceUUID() + "_1400000000");
    ASSERT_TRUE(received(2));
    clock.advance(30);
    NQDataCenter::logout();
    EXPECT_EQ(cacheFiles(), std::vector<std::string>{"8,1400000030"});
    clock.advance(29.9);
    NQDataCenter::login(); // 59.9 s after the start: the same session, the logout record gone
    EXPECT_EQ(sessionId(), first);
    EXPECT_TRUE(cacheFiles().empty());
    // Background and termination at once: one logout record remains.
    NQDataCenter::logout();
    NQDataCenter::logout();
    EXPECT_EQ(cacheFiles().size(), 1u);
    clock.advance(0.1);
    NQDataCenter::login(); // 60 s: a new session, the logout record sent with it
    EXPECT_EQ(sessionId(), DeviceManager::getDeviceUUID() + "_1400000060");
    ASSERT_TRUE(received(5));
    ASSERT_TRUE(cached(0));
    settle();
    // The new session's two records and the logout record go out at once: the server may take them in any order.
    auto sent = flags();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ((std::vector<std::string>(sent.begin(), sent.begin() + 2)), (std::vector<std::string>{"lg", "env"}));
    std::sort(sent.begin() + 2, sent.end());
    EXPECT_EQ((std::vector<std::string>(sent.begin() + 2, sent.end())), (std::vector<std::string>{"env", "lg", "lg"}));
    const auto all = StatisticsCollector::received();
    const auto logout = std::find_if(
        all.begin() + 2, all.end(), [](const auto& r) { return r.params.count("st") > 0 && r.params.at("st") == "1"; });
    ASSERT_NE(logout, all.end());
    const auto& logoutRecord = *logout;
    EXPECT_EQ(logoutRecord.params.at("st"), "1");
    EXPECT_EQ(logoutRecord.params.at("lp"), "usertype=-&onlen=59.90");
    EXPECT_EQ(logoutRecord.params.at("uuid"), first);
}

class CollectorAnswerTest : public StatisticsTransportTest,
                            public ::testing::WithParamInterface<StatisticsCollector::Answer> {
protected:
    StatisticsCollector::Answer collectorAnswer() const override { return GetParam(); }
};

// A 200 is a delivery whatever its body: a one-pixel GIF or nothing. Over three starts with an account login and a
// logout, every record arrives once, none is sent again at a later start, and the cache folder ends empty.
TEST_P(CollectorAnswerTest, EveryRecordArrivesOnceAndLeavesNoCacheFile) {
    NQDataCenter::login();
    ASSERT_TRUE(received(2));
    clock.advance(1); // a record of its own, not the session's login again
    NQDataCenter::loginToUserCenter();
    ASSERT_TRUE(received(3));
    clock.advance(5);
    NQDataCenter::logout(); // waits in the cache for the next start
    for (int start = 0; start < 2; ++start) {
        clock.advance(NQDataCenter::kSessionContinuation + 1);
        NQDataCenter::login();
        ASSERT_TRUE(received(start == 0 ? 6u : 8u)) << start;
        ASSERT_TRUE(cached(0)) << ::testing::PrintToString(cacheFiles());
    }
    settle();
    EXPECT_EQ(flags(), (std::vector<std::string>{"lg", "env", "lg", "lg", "env", "lg", "lg", "env"}));
    std::set<std::string> queries;
    for (const auto& record : StatisticsCollector::received()) {
        EXPECT_TRUE(queries.insert(record.query).second) << "sent twice: " << record.query;
    }
    EXPECT_EQ(StatisticsCollector::received().size(), 8u);
    EXPECT_TRUE(cacheFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Bodies, CollectorAnswerTest,
                         ::testing::Values(StatisticsCollector::Answer::OnePixelGif,
                                           StatisticsCollector::Answer::Empty),
                         [](const auto& info) {
                             return info.param == StatisticsCollector::Answer::OnePixelGif ? "OnePixelGif" : "Empty";
                         });

// A kill while records are cached loses at most the record being written: every file the next start finds holds
// a whole record, and the half-written ones are hidden files it never sends.
TEST_F(StatisticsTransportTest, AKillWhileCachingLeavesOnlyWholeRecords) {
    const std::string record(8192, 'x');
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int type = 1;; type = type % 12 + 1) {
                NQDataCenter::cacheStatisticsWithTypeAndUrlContent(type, "ac=" + record + "&end=1");
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (const auto& name : cacheFiles()) {
            if (name.front() == '.') {
                continue;
            }
            std::ifstream in(FileManager::appDataCenterCachePath() + "/" + name, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ac=" + record + "&end=1") << name;
        }
    }
}

} // namespace
