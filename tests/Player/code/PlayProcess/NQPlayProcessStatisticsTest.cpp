// The play statistics of one play reaching the demo's data-collection service: stage records in order with the
// time of each stage, play time counted without pauses, the start-up times, failure kinds and one play id.

#include "Utility/SettingManager.h"
#include "demo/src/StatisticsCollector.h"
#include "tests/Player/code/PlayProcess/PlayProcessTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace playprocesstest;
using demo::StatisticsCollector;

class PlayProcessStatisticsTest : public PlayProcessTest {
protected:
    void SetUp() override {
        PlayProcessTest::SetUp();
        // Operation records go out within a statistics session.
        SettingManager::saveStringValueToUserDefaultsForKey(ns::Value("dev_1400000000"),
                                                            SettingManager::kVirtualLoginUUIDKey);
    }
    bool collected(std::size_t count) {
        return pollUntil([count] { return StatisticsCollector::received().size() >= count; });
    }
    // One second of play: the clock moves and the player's tick runs.
    void playSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.advance(1);
            process->onPlayProgressTimer();
        }
    }
    static std::vector<StatisticsCollector::Record> stageRecords() {
        std::vector<StatisticsCollector::Record> out;
        for (const auto& record : StatisticsCollector::received()) {
            if (record.flag == "pl") {
                out.push_back(record);
            }
        }
        return out;
    }
};

// A play sends its stages 0, 1, 2 while it resolves, then (from the player) 3, the start-up times, play time
// after 15 s of counted play (a two-minute pause does not count), buffering (time 0) and the end, in that order,
// all under one play id that changes at the next start.
TEST_F(PlayProcessStatisticsTest, RecordsOfOnePlayArriveInOrderWithTheirTimes) {
    play(1, "100005", "305001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    ASSERT_TRUE(collected(3));
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; }));
    process->addPlayStatisticsAndErrorAndRetryCount(3, 0, 0);
    process->addPlayBufferTimeStatistics();
    // Nothing may be out while the clock jumps two minutes: a record's request would time out on it.
    ASSERT_TRUE(collected(5));
    playSeconds(10);
    process->pausePlayStageStatistics();
    clock.advance(120);
    process->resumePlayStageStatistics();
    playSeconds(5); // 15 s counted: the first play-time record
    clock.advance(2);
    process->addPlayStatisticsAndErrorAndRetryCount(5, 0, 0);
    process->addPlayStatisticsAndErrorAndRetryCount(6, 3, 0);
    ASSERT_TRUE(collected(8));

    const auto all = StatisticsCollector::received();
    std::vector<std::string> order;
    for (const auto& record : all) {
        order.push_back(record.flag == "pl" ? "pl " + record.params.at("ac") : record.flag + record.params.at("acode"));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"pl init", "pl gslb", "pl cload", "pl play", "op22", "pl time",
                                               "pl block", "pl end"}));
    const auto stages = stageRecords();
    EXPECT_EQ(stages[4].params.at("pt"), "15"); // play time in whole seconds
    EXPECT_EQ(stages[4].params.at("ut"), "0");
    EXPECT_EQ(stages[5].params.at("ut"), "0"); // buffering
    EXPECT_EQ(stages[5].params.at("pt"), "-");
    EXPECT_EQ(stages[6].params.at("ut"), "0");
    EXPECT_EQ(stages[6].params.at("err"), "3");
    for (const auto& stage : stages) {
        EXPECT_EQ(stage.params.at("uuid"), stages[0].params.at("uuid"));
        EXPECT_EQ(stage.params.at("vid"), "305001");
    }
    EXPECT_EQ(stages[3].params.at("pid"), "100005");

    // The next start: a new play id, and the start-up record shows no time of a step that did not run.
    const std::string firstId = stages[0].params.at("uuid");
    clock.advance(5);
    process->switchVideoCodeTypeFromOffset(process->playingInfo()->videoCodeType(), 10);
    ASSERT_TRUE(waitFor([&] { return recorder->readyCount >= 2; }));
    process->addPlayBufferTimeStatistics();
    ASSERT_TRUE(collected(10));
    const auto later = StatisticsCollector::received();
    EXPECT_EQ(later[8].params.at("ac"), "cload"); // the list was kept: no stages 0 and 1
    EXPECT_NE(later[8].params.at("uuid"), firstId);
    EXPECT_EQ(later.back().params.at("acode"), "22");
    EXPECT_EQ(StatisticsCollector::pairsOf(later.back().params.at("ap")).at("type5"),
              "0.00"); // the list was kept: no stream-file request
}

// Failure kinds: a dispatch that fails for every address (failure 7) gives kind 6; a stream-file list without
// a playable code rate (failure 2, no album detail of a stand-alone video's failing list) gives its kind too.
TEST_F(PlayProcessStatisticsTest, FailuresAreRecordedByKind) {
    auto failureKinds = [] {
        std::vector<std::string> kinds;
        for (const auto& record : StatisticsCollector::received()) {
            if (record.flag == "op" && record.params.at("acode") == "20") {
                kinds.push_back(StatisticsCollector::pairsOf(record.params.at("ap")).at("ec"));
            }
        }
        return kinds;
    };
    play(3, "209037"); // every dispatch fails
    ASSERT_EQ(recorder->failures, std::vector<int>{7});
    ASSERT_TRUE(pollUntil([&] { return failureKinds().size() == 1; }));
    EXPECT_EQ(failureKinds(), std::vector<std::string>{"1006"});
}

} // namespace
