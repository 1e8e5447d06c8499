/*
 * Checks when the keep-alive sound may play, using rows queued in the download database and a
 * fresh audio session for each test. Review mode is set before the player is built, because
 * preparation is checked straight after construction.
 */
#include "DownloadManager/NQBGAudioPlayer.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "tests/DownloadManager/DownloadTestSupport.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

using Cmd = NQDownloadCommand;

class KeepAliveSoundTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the database closes while the sandbox
    // still exists.
    void TearDown() override { SqlDBHelper::close(); }

    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<media::AudioSession> session{std::make_shared<media::AudioSession>()};
};

TEST_F(KeepAliveSoundTest, OutsideReviewModeNothingEverPlays) {
    SettingManager::setAudit(false);
    // The row is already downloading, so review mode being off is the only thing left to keep the
    // sound silent.
    ASSERT_TRUE(downloadtest::queueRow("200001", "m200001_1.mp4", "m200001", "100001", 2, Cmd::kStatusDownloading));
    NQBGAudioPlayer sound;
    EXPECT_FALSE(sound.isPrepared());
    sound.startPlay();
    sound.stopPlay();
    EXPECT_FALSE(session->isActive());
}

// In review mode the looping sound plays in the background only while a download runs, pauses when the app is
// active again and goes on from where it stopped.
TEST_F(KeepAliveSoundTest, InReviewModeItLoopsWhileADownloadRuns) {
    SettingManager::setAudit(true);
    NQBGAudioPlayer sound;
    ASSERT_TRUE(sound.isPrepared()) << "the bundle's qiro.wav (QIRO_RESOURCES)";
    EXPECT_EQ(session->category(), media::AudioSessionCategoryPlayback);
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(sound.audioPlayer()->numberOfLoops(), -1);

    ASSERT_TRUE(downloadtest::queueRow("200001", "m200001_1.mp4")); // waiting only
    sound.startPlay();
    EXPECT_FALSE(sound.audioPlayer()->isPlaying());

    Cmd::updateByVidDownloadStatus("200001", Cmd::kStatusDownloading);
    sound.startPlay();
    EXPECT_TRUE(sound.audioPlayer()->isPlaying());
    // A position away from zero tells a pause from a rewind: stopping must leave it within 0.4 to
    // 0.6.
    sound.audioPlayer()->setCurrentTime(0.5);
    sound.stopPlay();
    EXPECT_FALSE(sound.audioPlayer()->isPlaying());
    EXPECT_NEAR(sound.audioPlayer()->currentTime(), 0.5, 0.1);
    sound.startPlay();
    EXPECT_TRUE(sound.audioPlayer()->isPlaying());
    // Only a lower bound, since playback moves on; a restart from 0 would fall below 0.4.
    EXPECT_GE(sound.audioPlayer()->currentTime(), 0.4);
    sound.stopPlay();
}

} // namespace
