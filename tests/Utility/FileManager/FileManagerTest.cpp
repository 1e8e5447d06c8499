/*
 * Checks where the app keeps its files, which names and paths it refuses, how it measures and
 * clears caches, and how downloaded movie segments are joined. The tests work on real files in a
 * temporary sandbox and compare the disk before and after a call, since asking for a path can
 * itself create a folder or move a movie. The system version and the free space come from
 * overridden platform objects, so each test sets them as it needs.
 */
#include "Utility/FileManager/FileManager.h"

#include "DownloadManager/DownloadStopReasons.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Makes the parent folders as well. The stream is a temporary, so it is closed and the bytes are
// written out by the end of the statement, before a test looks at the file.
void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty text, so tests that care about existence check it separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sandbox, device facts and a file manager of the test's own.
class FileManagerTest : public ::testing::Test {
protected:
    // A merge short of space pauses the downloads, which opens the database in this test's sandbox.
    void TearDown() override { SqlDBHelper::close(); }
    void setSystem(const char* version) { facts_->setSystemVersion(version); }

    // Declared first and so destroyed last: the two overrides below end while the sandbox still
    // exists.
    ns::testing::TempSandbox sandbox_;
    ns::ScopedOverride<ns::DeviceFacts> facts_{std::make_shared<ns::DeviceFacts>()};
    ns::ScopedOverride<ns::FileManager> files_{std::make_shared<ns::FileManager>()};
};

TEST_F(FileManagerTest, FoldersSitInTheSandboxAndAreMadeOnDemand) {
    EXPECT_EQ(FileManager::appQiroProtectedPath(), sandbox_.path("Library/libQiroProtected"));
    EXPECT_TRUE(fs::is_directory(sandbox_.path("Library/libQiroProtected")));
    EXPECT_EQ(FileManager::appUrlDataCachePath(), sandbox_.path("Library/Caches/cacheUrlData"));
    EXPECT_EQ(FileManager::appLuaScriptPath(), sandbox_.path("Library/libQiroProtected/LuaScript"));
    EXPECT_EQ(FileManager::appDataCenterCachePath(), sandbox_.path("Library/Caches/cacheDataCenter"));
    EXPECT_TRUE(fs::is_directory(sandbox_.path("Library/Caches/cacheDataCenter")));
    EXPECT_EQ(FileManager::appNormalPicCachePath(), sandbox_.path("Library/Caches/cacheNormalPic"));
    EXPECT_FALSE(fs::exists(sandbox_.path("Library/Caches/cacheNormalPic"))); // the image cache makes it
    EXPECT_EQ(FileManager::getFilePath(1), FileManager::appDocumentPath());
    EXPECT_EQ(FileManager::getFilePath(3), FileManager::appSupportPath());
    // A number without a folder gives an empty path, not a default folder.
    EXPECT_EQ(FileManager::getFilePath(4), "");
}

// The system version chooses between the caches folder and the support folder, and asking for a
// movie's full path creates the support folder and excludes it from backup. Asking for the support
// path alone creates nothing.
TEST_F(FileManagerTest, MovieFolderBySystemVersion) {
    const std::string support = sandbox_.path("Library/Application Support/cacheMovie");
    setSystem("5.0");
    EXPECT_EQ(FileManager::appMovieSupportPath(), support);
    EXPECT_FALSE(fs::exists(support));
    EXPECT_EQ(FileManager::appMovieFullFilePath("a.mp4"), sandbox_.path("Library/Caches/cacheMovie/a.mp4"));

    setSystem("5.0.1");
    EXPECT_EQ(FileManager::appMovieFullFilePath("a.mp4"), support + "/a.mp4");
    EXPECT_TRUE(fs::is_directory(support));
    EXPECT_TRUE(ns::FileManager::shared()->isExcludedFromBackup(support));
    EXPECT_TRUE(FileManager::addSkipBackupAttributeToItemAtURL("file://" + support)); // already excluded

    // A movie already in the older cache folder stays there.
    writeFile(sandbox_.path("Library/Caches/cacheMovie/b.mp4"), "b");
    EXPECT_EQ(FileManager::appMovieFullFilePath("b.mp4"), sandbox_.path("Library/Caches/cacheMovie/b.mp4"));

    const struct {
        const char* version;
        bool support;
    } cases[] = {{"5.0.2", false}, {"5.0.1", true}, {"5.1", true}, {"4.3", false}, {"7.0", true}};
    // 5.0.2 stays with the caches folder although it is above 5.0.1, so the choice is not a plain
    // "5.0.1 or later". Location 3 is the support folder, the same number getFilePath takes.
    for (const auto& c : cases) {
        setSystem(c.version);
        EXPECT_EQ(FileManager::isNeedSaveInApplicationSupport(), c.support) << c.version;
        EXPECT_EQ(FileManager::getFileLocation(), c.support ? 3 : 2) << c.version;
    }
}

TEST_F(FileManagerTest, MovieLeftInDocumentsIsMovedOnce) {
    setSystem("7.0");
    writeFile(sandbox_.path("Documents/old.mp4"), "movie");
    EXPECT_EQ(FileManager::fileExistLocation("old.mp4"), 1);
    // Asking for the path is what moves the movie: afterwards the bytes are in the support folder
    // and the Documents file is gone.
    const std::string moved = FileManager::appMovieFullFilePath("old.mp4");
    EXPECT_EQ(moved, sandbox_.path("Library/Application Support/cacheMovie/old.mp4"));
    EXPECT_EQ(readFile(moved), "movie");
    EXPECT_FALSE(fs::exists(sandbox_.path("Documents/old.mp4")));
    EXPECT_EQ(FileManager::fileExistLocation("old.mp4"), 0); // the movie sub-folders are not searched
}

TEST_F(FileManagerTest, OutsideNamesMustBeBare) {
    writeFile(sandbox_.path("Documents/x"), "x");
    // The three-character name needs its explicit length; without it the text would end at the
    // zero byte and become the harmless "a". The file x in Documents gives a loosely resolved name
    // something to find or move, and it must still be there at the end.
    for (const std::string& name :
         std::vector<std::string>{"../x", "a/b", "..", ".", "", std::string("a\0b", 3), "..\\x"}) {
        EXPECT_EQ(FileManager::appMovieFullFilePath(name), "") << name;
        EXPECT_EQ(FileManager::fileExistLocation(name), 0) << name;
    }
    EXPECT_TRUE(fs::exists(sandbox_.path("Documents/x")));
}

// Tries four ways past the border: a plain outside path, a path climbing out with "..", a path
// through a link that leads outside, and the sandbox root itself. They are refused without an
// error, so the test looks at what is left on disk.
TEST_F(FileManagerTest, DeletesStayInsideTheAppData) {
    ns::testing::TempFolder outside;
    writeFile(outside / "keep.txt", "keep");
    writeFile(sandbox_.path("Documents/gone.txt"), "gone");
    fs::create_symlink(outside.path(), sandbox_.path("Documents/link"));

    FileManager::deleteFileWithPath(outside / "keep.txt");
    FileManager::deleteFileWithPath(sandbox_.path("Documents/../../") + fs::path(outside.path()).filename().string());
    FileManager::deleteFileWithPath(sandbox_.path("Documents/link/keep.txt"));
    FileManager::deleteFileWithPath(sandbox_.root());
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(sandbox_.root()));

    FileManager::deleteFileWithPath(sandbox_.path("Documents/link")); // the link only
    // symlink_status looks at the link itself. A plain exists() would follow it and report on the
    // outside folder instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sandbox_.path("Documents/link"))));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    FileManager::deleteFileWithPath(sandbox_.path("Documents/gone.txt"));
    EXPECT_FALSE(fs::exists(sandbox_.path("Documents/gone.txt")));
}

// The directory size goes into sub-folders, 10 + 5 = 15, while getSizeAllFileInFolder counts just
// the files directly inside, 10. Missing paths count as 0.
TEST_F(FileManagerTest, SizesAndCacheClearing) {
    const std::string pics = FileManager::appNormalPicCachePath();
    writeFile(pics + "/a", std::string(10, 'a'));
    writeFile(pics + "/sub/b", std::string(5, 'b'));
    EXPECT_EQ(FileManager::getFileSizeWithPath(pics + "/a"), 10);
    EXPECT_EQ(FileManager::getFileSizeWithPath(pics + "/missing"), 0);
    EXPECT_EQ(FileManager::getFileSizeWithDir(pics), 15);
    // A link back up the tree is not followed (it would never end).
    fs::create_directory_symlink(pics, pics + "/sub/loop");
    EXPECT_EQ(FileManager::getFileSizeWithDir(pics), 15);
    fs::remove(pics + "/sub/loop");
    EXPECT_EQ(FileManager::getFileSizeWithDir(pics + "/missing"), 0);
    EXPECT_EQ(FileManager::getSizeAllFileInFolder(pics), 10);
    EXPECT_EQ(FileManager::getLocalCacheSize(), 15);
    // Clearing empties the picture folder, sub-folders included, but leaves the folder itself in
    // place.
    FileManager::deleteLocalCache();
    EXPECT_TRUE(fs::is_directory(pics));
    EXPECT_TRUE(fs::is_empty(pics));
}

class SegmentTest : public FileManagerTest {
protected:
    // The segments sit beside the target, named by appending 0, 1 or 2 to its full path, so the
    // first is m.mp40.
    std::string dst_ = sandbox_.path("Library/Caches/cacheMovie/m.mp4");
};

// Two segments are not a complete download; the third makes it one. The total is 6 + 7 + 5 = 18
// bytes. Merging keeps the segments, and removing them is a separate call that leaves the merged
// file alone.
TEST_F(SegmentTest, MergeJoinsTheSegmentsInOrderAndKeepsThem) {
    writeFile(dst_ + "0", "first-");
    writeFile(dst_ + "1", "second-");
    EXPECT_FALSE(FileManager::downloadSegmentFileExistAtPath(dst_));
    writeFile(dst_ + "2", "third");
    EXPECT_TRUE(FileManager::downloadSegmentFileExistAtPath(dst_));
    EXPECT_EQ(FileManager::getSegmentFileSizeFromDst(dst_), 18);
    ASSERT_TRUE(FileManager::mergeSegmentFileToDst(dst_));
    EXPECT_EQ(readFile(dst_), "first-second-third");
    EXPECT_TRUE(fs::exists(dst_ + "0"));
    EXPECT_TRUE(FileManager::deleteSegmentFilesFromDst(dst_));
    EXPECT_FALSE(fs::exists(dst_ + "1"));
    EXPECT_TRUE(FileManager::downloadSegmentFileExistAtPath(dst_)); // the merged file alone
    EXPECT_FALSE(FileManager::deleteSegmentFilesFromDst(""));
    EXPECT_FALSE(FileManager::downloadSegmentFileExistAtPath(""));
}

// Segment 1 is missing, so the merge must fail and leave neither a partial target nor a temporary
// file. The two existing segments stay for a later attempt.
TEST_F(SegmentTest, AFailedMergeLeavesNoFile) {
    writeFile(dst_ + "0", "first-");
    writeFile(dst_ + "2", "third");
    EXPECT_FALSE(FileManager::mergeSegmentFileToDst(dst_));
    EXPECT_FALSE(fs::exists(dst_));
    EXPECT_FALSE(FileManager::downloadSegmentFileExistAtPath(dst_));
    for (const auto& entry : fs::directory_iterator(fs::path(dst_).parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "m.mp40" || name == "m.mp42") << name; // no temporary left behind
    }
}

// Three segments of 4 bytes need 12 bytes above the reserve. With 11 the merge is refused with a
// single toast; with exactly 12 it goes through, so the limit itself is enough.
TEST_F(SegmentTest, LowSpaceRefusesAndToasts) {
    for (int i = 0; i < 3; ++i) {
        writeFile(dst_ + std::to_string(i), "data");
    }
    files_->setFreeBytesOverride(FileManager::kMergeReserveBytes + 11); // 12 bytes of segments + 100 MiB needed
    std::vector<std::string> toasts;
    auto installed = download_stop::setNotice([&](const std::string& text) { toasts.push_back(text); });
    EXPECT_FALSE(FileManager::mergeSegmentFileToDst(dst_));
    // The earlier notice is put back before the assertions. The test's own one refers to the local
    // toasts, and a failing ASSERT would leave the function with it still installed.
    download_stop::setNotice(std::move(installed));
    EXPECT_FALSE(fs::exists(dst_));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(2));
    EXPECT_FALSE(toasts[0].empty());
    files_->setFreeBytesOverride(FileManager::kMergeReserveBytes + 12);
    EXPECT_TRUE(FileManager::mergeSegmentFileToDst(dst_));
}

} // namespace
