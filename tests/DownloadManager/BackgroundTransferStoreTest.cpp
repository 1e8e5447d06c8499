// What is live of the background transfer: its session identifiers per video in the settings store, the relay
// of the system's completion handlers and the resume-data path beside a movie file.
#include "DownloadManager/NQFileBackgroundDownloadManager.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

using Store = NQFileBackgroundDownloadManager;

class BackgroundTransferStoreTest : public ::testing::Test {
protected:
    bool stored() const { return sandbox.defaults()->hasKey(SettingManager::kVIDsWithBackgroundIdentifiersKey); }

    ns::testing::TempSandbox sandbox;
};

TEST_F(BackgroundTransferStoreTest, IdentifiersAreStoredPerVideoAndAnEmptyTableCountsAsNone) {
    // Removing from no table writes nothing.
    Store::removeBackgroundSessionIdentifierForVID("200001");
    EXPECT_FALSE(stored());
    EXPECT_FALSE(Store::backgroundSessionIdentifierForVID("200001"));

    Store::setBackgroundSessionIdentifierForVID("s1", "200001");
    Store::setBackgroundSessionIdentifierForVID("s2", "210001");
    EXPECT_EQ(Store::backgroundSessionIdentifierForVID("200001"), "s1");
    EXPECT_EQ(Store::backgroundSessionIdentifierForVID("210001"), "s2");

    // A video without an identifier leaves the others as they were.
    Store::removeBackgroundSessionIdentifierForVID("999999");
    EXPECT_EQ(Store::backgroundSessionIdentifierForVID("210001"), "s2");
    Store::removeBackgroundSessionIdentifierForVID("200001");
    EXPECT_FALSE(Store::backgroundSessionIdentifierForVID("200001"));
    EXPECT_EQ(Store::backgroundSessionIdentifierForVID("210001"), "s2");

    // The last one removed leaves an empty table, which reads as none and is replaced by the next set.
    Store::removeBackgroundSessionIdentifierForVID("210001");
    EXPECT_TRUE(stored());
    EXPECT_TRUE(SettingManager::vIDsWithBackgroundIdentifiers().isDictionary());
    EXPECT_TRUE(SettingManager::vIDsWithBackgroundIdentifiers().empty());
    Store::setBackgroundSessionIdentifierForVID("s3", "220001");
    EXPECT_EQ(SettingManager::vIDsWithBackgroundIdentifiers().count(), 1u);

    Store::setBackgroundSessionIdentifierForVID("s4", "200001");
    Store::removeAllBackgroundSessionIdentifiers();
    EXPECT_FALSE(stored());
    for (const char* vid : {"200001", "210001", "220001"}) {
        EXPECT_FALSE(Store::backgroundSessionIdentifierForVID(vid)) << vid;
    }
}

TEST_F(BackgroundTransferStoreTest, RelayCallsTheFirstHandlerOfASessionOnce) {
    auto relay = Store::sharedManager();
    int first = 0, second = 0;
    relay->addCompletionHandlerForSession([&] { ++first; }, "session-a");
    relay->addCompletionHandlerForSession([&] { ++second; }, "session-a");
    auto center = ns::NotificationCenter::shared();
    center->post(Store::kFinishEventsNotification, nullptr, ns::Value("session-b")); // no handler: nothing
    center->post(Store::kFinishEventsNotification, nullptr, ns::Value("session-a"));
    center->post(Store::kFinishEventsNotification, nullptr, ns::Value("session-a"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(relay->hasCompletionHandlerForSession("session-a"));
}

TEST_F(BackgroundTransferStoreTest, PathsBesideTheMovieFile) {
    const std::string movie = sandbox.path("Library/Application Support/cacheMovie/m200001_1.mp4");
    EXPECT_EQ(NQFileDownloadManager::resumeDataPath(movie), movie + ".resumeData");
    EXPECT_EQ(Store::sessionIdentifierWithSupportFilePath(movie),
              ns::Bundle::shared()->bundleIdentifier() + ".BackgroundSession." + movie);
}

} // namespace
