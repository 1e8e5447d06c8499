// Restarts and switches of the play process against the demo service: code-rate and episode switches, the
// restart at the history position, and the recovery after a player error.

#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/SettingManager.h"
#include "service/VideoFileModel.h"
#include "tests/Player/code/PlayProcess/PlayProcessTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace playprocesstest;

void writeHistory(const std::string& movieId, const std::string& vid, int offset) {
    NQPlayHistoryCommand row;
    row.movie_id = movieId;
    row.vid = vid;
    row.offset = offset;
    row.updateTime = ns::Date::now();
    ASSERT_TRUE(row.updateDB());
}

class PlayProcessRestartTest : public PlayProcessTest {
protected:
    // Runs until the delegate saw one more hand-over or failure than before.
    bool waitForNextEnd() {
        const int ready = recorder->readyCount;
        const std::size_t failed = recorder->failures.size();
        return waitFor([&] { return recorder->readyCount > ready || recorder->failures.size() > failed; });
    }
};

// A code-rate switch keeps the stream-file list, resolves the new rate's address and starts at the offset
// given (or the history position for a negative one), without front ad.
TEST_F(PlayProcessRestartTest, CodeRateSwitchRestartsAtThePosition) {
    SettingManager::setDefaultBitrateOfPlay(1);
    // An album whose definitions stream different files (the long album's all stream one).
    play(1, "100006", "306001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    const std::string firstUrl = recorder->readyUrl;
    const std::size_t fileRequests = streamFileRequests();
    ASSERT_GE(recorder->codeRates.size(), 2u);
    const int other = recorder->codeRates.back() == process->playingInfo()->videoCodeType()
                          ? recorder->codeRates.front()
                          : recorder->codeRates.back();

    process->switchVideoCodeTypeFromOffset(other, 600);
    ASSERT_TRUE(waitForNextEnd());
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyOffset, 600);
    EXPECT_NE(recorder->readyUrl, firstUrl);
    EXPECT_EQ(process->playingInfo()->videoCodeType(), other);
    EXPECT_EQ(streamFileRequests(), fileRequests); // the list was kept
    EXPECT_TRUE(process->hasPlayFlag(NQPlayProcess::kIsForcedToSkipAdvertise));

    writeHistory("100006", "306001", 900);
    process->switchVideoCodeTypeFromOffset(other, -1);
    ASSERT_TRUE(waitForNextEnd());
    EXPECT_EQ(recorder->readyOffset, 900);
    EXPECT_EQ(streamFileRequests(), fileRequests);
}

// The near-end rule moves a position taken from the history; a position chosen in the running play (a code-rate
// switch, a restart where the play was) stays, even on a video shorter than three minutes.
TEST_F(PlayProcessRestartTest, APositionChosenInThePlayIsKeptOnAShortVideo) {
    play(3, "200009"); // 3 seconds long
    ASSERT_EQ(recorder->failures, std::vector<int>());
    process->switchVideoCodeTypeFromOffset(process->playingInfo()->videoCodeType(), 2);
    ASSERT_TRUE(waitForNextEnd());
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyOffset, 2);
    process->reStartFromHistoryWithOffset(false, 2);
    ASSERT_TRUE(waitForNextEnd());
    EXPECT_EQ(recorder->readyOffset, 2);
    // From the history the rule applies again.
    writeHistory("200009", "200009", 2);
    process->reStartFromHistoryWithOffset(true, 0);
    ASSERT_TRUE(waitForNextEnd());
    EXPECT_EQ(recorder->readyOffset, 0);
}

// An episode switch starts the new episode at 0 at the default code rate, with a fresh stream-file list and a
// front ad allowed again, even when the history holds a position for it.
TEST_F(PlayProcessRestartTest, EpisodeSwitchStartsAtZero) {
    SettingManager::setDefaultBitrateOfPlay(2);
    play(1, "100005", "305001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    const std::size_t fileRequests = streamFileRequests();
    writeHistory("100005", "305002", 700);
    process->reStartFromHistoryWithOffset(false, 300);
    ASSERT_TRUE(waitForNextEnd());
    EXPECT_EQ(recorder->readyOffset, 300);

    process->switchEpisode("305002");
    ASSERT_TRUE(waitForNextEnd());
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(process->playingInfo()->vid(), "305002");
    EXPECT_EQ(recorder->readyOffset, 0);
    EXPECT_EQ(process->playingInfo()->videoCodeType(), 2);
    EXPECT_GT(streamFileRequests(), fileRequests + 1);
    EXPECT_FALSE(process->hasPlayFlag(NQPlayProcess::kIsForcedToSkipAdvertise));

    // The restart from the history takes the saved position of the episode now playing.
    process->reStartFromHistoryWithOffset(true, 0);
    ASSERT_TRUE(waitForNextEnd());
    EXPECT_EQ(recorder->readyOffset, 700);
}

// After a player error the failed address is given up and the next one of the same rate (or the fall-back rate)
// plays from the history position; where nothing is left to try the process fails with 13, also after a failure.
TEST_F(PlayProcessRestartTest, RecoveryAfterAPlayerError) {
    play(1, "100005", "305001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    const std::string failedUrl = process->playingInfo()->ddUrl().value_or("");
    ASSERT_FALSE(failedUrl.empty());
    const std::size_t fileRequests = streamFileRequests();
    process->retryOnPlayBackDidFinishWithError();
    ASSERT_TRUE(waitForNextEnd());
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_NE(process->playingInfo()->ddUrl().value_or(""), failedUrl);
    EXPECT_EQ(streamFileRequests(), fileRequests);

    // A live stream has no stream-file list: nothing to recover.
    renew();
    process->resetWithLivingUrl(demo::PlayRoutes::liveStreamURL(service.baseURL()));
    process->start();
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    process->retryOnPlayBackDidFinishWithError();
    EXPECT_EQ(recorder->failures, std::vector<int>{13});

    // retryStart works after a failure: the online addresses are fetched again.
    renew();
    play(3, "209037"); // every dispatch fails
    ASSERT_FALSE(recorder->failures.empty());
    const std::size_t before = streamFileRequests();
    process->retryStart();
    ASSERT_TRUE(waitForNextEnd());
    EXPECT_GT(streamFileRequests(), before);
}

} // namespace
