/*
 * Runs the download centre's three lists, main, open folder and imported files, against a real
 * table and real files in a sandbox. Tests queue rows, rebuild a list and take a key by index;
 * deleteEntry() then acts on the key, and only if a list still holds it. The lists are snapshots:
 * a change in the table shows after a rebuild or through refreshRecords(). Played marks of the
 * main list are built separately, after the list itself.
 */
#include "Player/code/DownloadCenter/DownloadCenterLists.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/HistoryCommand.h"
#include "Utility/MovieInfo.h"
#include "Utility/SqlDBHelper.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Cmd = NQDownloadCommand;
using download_center::DownloadCenterLists;
using download_center::EntryKey;

// A row of the real table with its movie file on disk (a blank `cid` is a video without a channel id).
void queueWithFile(const std::string& albumId, const std::string& vid, const std::string& cid) {
    auto album = std::make_shared<MovieDetailModel>();
    album->setId(albumId);
    album->setNameCn("剧");
    album->setType(1);
    auto video = std::make_shared<VideoModel>();
    video->setId(vid);
    video->setMid("m" + vid);
    video->setCid(cid);
    video->setNameCn(vid);
    const std::string file = "m" + vid + ".mp4";
    // A failed ASSERT leaves only this helper, before the movie file is written; the calling test
    // goes on and fails at its own checks.
    ASSERT_TRUE(
        Cmd::
            insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                album, video, 2, "http://pic/icon.jpg", "", "1000", "1000", Cmd::kStatusFinished, file));
    // The row holds the bare file name; FileManager turns it into the full path. The folder may
    // not exist yet in a new sandbox, and an ofstream would not create it.
    const auto path = FileManager::appMovieFullFilePath(file);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "movie";
}

// Builds the name by the same "m" + vid + ".mp4" rule as queueWithFile(); the two must change
// together.
bool movieFileExists(const std::string& vid) {
    return fs::exists(FileManager::appMovieFullFilePath("m" + vid + ".mp4"));
}

class DownloadCenterListsTest : public ::testing::Test {
protected:
    // Runs before sandbox_ is destroyed, so the shared process and the database are closed while
    // their folder still exists.
    void TearDown() override {
        NQItunesMovieProcess::destroySharedItunesMovieProcess();
        SqlDBHelper::close();
    }
    ns::testing::TempSandbox sandbox_;
};

TEST_F(DownloadCenterListsTest, MainEntriesFoldSeriesAlbumsAndIndexesOutsideTheListsNameNothing) {
    // In these tests channel "1" is listed as a single video and channel "2" folds into its album,
    // so three rows give two entries.
    queueWithFile("film", "f1", "1");
    queueWithFile("series", "s1", "2");
    queueWithFile("series", "s2", "2");
    DownloadCenterLists lists;
    lists.rebuildMain();
    ASSERT_EQ(lists.main().entries.size(), 2u);
    EXPECT_EQ(lists.mainKey(0), (EntryKey{EntryKey::Kind::Video, "f1"}));
    EXPECT_EQ(lists.mainKey(1), (EntryKey{EntryKey::Kind::Album, "series"}));
    EXPECT_EQ(lists.mainKey(2), std::nullopt);
    EXPECT_EQ(lists.folderKey(0), std::nullopt); // no folder open
    EXPECT_EQ(lists.importedKey(0), std::nullopt);

    // A folder keeps its episodes apart: index 1 is s2, and index 2 is past the end and gives
    // nullopt, not the last episode.
    lists.rebuildFolder("series");
    EXPECT_EQ(lists.folderKey(1), (EntryKey{EntryKey::Kind::Video, "s2"}));
    EXPECT_EQ(lists.folderKey(2), std::nullopt);
}

TEST_F(DownloadCenterListsTest, DeletingAFolderRemovesEveryRowAndFileOfItsAlbum) {
    queueWithFile("film", "f1", "1");
    queueWithFile("series", "s1", "2");
    queueWithFile("series", "s2", "2");
    queueWithFile("series", "s3", ""); // not shown in the folder, deleted with it
    DownloadCenterLists lists;
    lists.rebuildMain();
    const auto key = lists.mainKey(1);
    ASSERT_EQ(key, (EntryKey{EntryKey::Kind::Album, "series"}));
    EXPECT_TRUE(lists.deleteEntry(*key));
    for (const char* vid : {"s1", "s2", "s3"}) {
        EXPECT_FALSE(Cmd::searchByVID(vid)) << vid;
        EXPECT_FALSE(movieFileExists(vid)) << vid;
    }
    EXPECT_TRUE(Cmd::searchByVID("f1"));
    EXPECT_TRUE(movieFileExists("f1"));
}

// The key is taken at the touch; the lists are rebuilt before the deletion runs.
TEST_F(DownloadCenterListsTest, AKeyNoLongerListedDeletesNothing) {
    queueWithFile("film", "f1", "1");
    queueWithFile("film2", "f2", "1");
    DownloadCenterLists lists;
    lists.rebuildMain();
    const auto touched = lists.mainKey(0);
    ASSERT_EQ(touched, (EntryKey{EntryKey::Kind::Video, "f1"}));
    ASSERT_TRUE(Cmd::deleteByVID("f1")); // gone elsewhere meanwhile
    lists.rebuildMain();
    // Index 0 now belongs to film2. The key names f1 and not a position, so it finds no entry and
    // f2 stays.
    EXPECT_FALSE(lists.deleteEntry(*touched));
    EXPECT_TRUE(Cmd::searchByVID("f2"));
    EXPECT_TRUE(movieFileExists("f2"));
    // A video key never deletes an album of the same id, nor the reverse.
    EXPECT_FALSE(lists.deleteEntry({EntryKey::Kind::Album, "f2"}));
    EXPECT_TRUE(Cmd::searchByVID("f2"));

    // A key taken from the current list does delete f2, so the refusals above came from the keys
    // and not from the row.
    const auto second = lists.mainKey(0);
    ASSERT_EQ(second, (EntryKey{EntryKey::Kind::Video, "f2"}));
    EXPECT_TRUE(lists.deleteEntry(*second));
    EXPECT_FALSE(Cmd::searchByVID("f2"));
    EXPECT_FALSE(movieFileExists("f2"));
}

TEST_F(DownloadCenterListsTest, FolderEpisodeAndImportedFileDeleteTheirOwnFilesOnly) {
    queueWithFile("series", "s1", "2");
    queueWithFile("series", "s2", "2");
    const auto documents = FileManager::appDocumentPath();
    fs::create_directories(documents);
    // Four files, two of them listed: the dot file and the text file are left out, which gives the
    // count of 2 below.
    for (const char* name : {"a.mp4", "b.mkv", ".hidden.mp4", "notes.txt"}) {
        std::ofstream(documents + "/" + name) << "x";
    }
    DownloadCenterLists lists;
    lists.rebuildMain();
    lists.rebuildFolder("series");
    // Index 0 is s1. Within an open folder a key deletes one episode, unlike the album key in the
    // main list, which takes them all.
    EXPECT_TRUE(lists.deleteEntry(*lists.folderKey(0)));
    EXPECT_FALSE(Cmd::searchByVID("s1"));
    EXPECT_FALSE(movieFileExists("s1"));
    EXPECT_TRUE(movieFileExists("s2"));

    lists.rebuildImported();
    ASSERT_EQ(lists.imported().size(), 2u);
    const auto key = lists.importedKey(0);
    ASSERT_TRUE(key);
    EXPECT_TRUE(lists.deleteEntry(*key));
    // An imported file has no row, so the path itself serves as the key's id.
    EXPECT_FALSE(fs::exists(key->id));
    // The list is read again without a rebuild, so index 1 relies on deleteEntry() leaving the
    // listed paths in place.
    EXPECT_TRUE(fs::exists(lists.imported()[1]));
    EXPECT_TRUE(fs::exists(documents + "/notes.txt"));
    // This key is made by hand from a file that exists. Being on disk is not enough: a path that
    // is not in the imported list is refused.
    EXPECT_FALSE(lists.deleteEntry({EntryKey::Kind::ImportedFile, documents + "/notes.txt"})); // never listed
    EXPECT_TRUE(fs::exists(documents + "/notes.txt"));
}

TEST_F(DownloadCenterListsTest, FreshRowsReplaceTheListedOnesInPlace) {
    queueWithFile("film", "f1", "1");
    queueWithFile("series", "s1", "2");
    queueWithFile("series", "s2", "2");
    DownloadCenterLists lists;
    lists.rebuildMain();
    lists.rebuildFolder("series");
    // These calls change the table only; the lists keep the records they were built with.
    ASSERT_TRUE(Cmd::updateByVidDownloadSize("f1", "400"));
    ASSERT_TRUE(Cmd::updateByVidDownloadSize("s2", "700"));
    queueWithFile("late", "l1", "1"); // queued after the lists were built

    // The order differs from that of the lists, so rows must be matched by video id and not by
    // position.
    const Cmd::Records fresh = {Cmd::searchByVID("l1"), Cmd::searchByVID("s2"), Cmd::searchByVID("f1")};
    // The series' folder entry keeps its record; the unlisted row changes nothing.
    EXPECT_EQ(lists.refreshRecords(fresh, false), (std::vector<std::size_t>{0}));
    // With false the main list is refreshed, and the result names the changed indexes: f1 at 0.
    EXPECT_EQ(lists.main().entries[0].downloadInfo->download_size, "400");
    EXPECT_EQ(lists.main().entries[1].downloadInfo->videoModel->id(), "s1");
    EXPECT_EQ(lists.main().entries.size(), 2u);

    // With true the same rows go to the open folder: s2 sits at index 1, and f1 and l1 match
    // nothing there.
    EXPECT_EQ(lists.refreshRecords(fresh, true), (std::vector<std::size_t>{1}));
    EXPECT_EQ(lists.folder().records[1]->download_size, "700");
}

TEST_F(DownloadCenterListsTest, PlayedMarksFollowThePlayRecords) {
    queueWithFile("film", "f1", "1");
    queueWithFile("series", "s1", "2");
    queueWithFile("series", "s2", "2");
    queueWithFile("film2", "f2", "1");
    // A play record names both album and episode, so it marks s2 and leaves s1 of the same album
    // unplayed.
    MovieInfo played;
    played.setMovie_ID("series");
    played.setV_ID("s2");
    played.setData_type(HistoryCommand::kPlayRecord);
    ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(played));

    DownloadCenterLists lists;
    // Rebuilding the folder also builds its marks, from the history table. nullopt means there is
    // no mark to show, which is different from false, not played.
    lists.rebuildFolder("series");
    EXPECT_EQ(lists.folderPlayed(0), false);
    EXPECT_EQ(lists.folderPlayed(1), true);
    EXPECT_EQ(lists.folderPlayed(2), std::nullopt);

    lists.rebuildMain();
    EXPECT_EQ(lists.mainPlayed(0), std::nullopt); // no marks built yet
    // Called with album and video id. The main entries are film, series and film2, so the marks
    // become false, true and true.
    lists.rebuildMainPlayedMarks([](const std::string& album, const std::string& vid) {
        return vid == "f2" || (album == "series" && vid == "s2");
    });
    EXPECT_EQ(lists.mainPlayed(0), false);
    EXPECT_EQ(lists.mainPlayed(1), true); // the folder, by one of its episodes
    EXPECT_EQ(lists.mainPlayed(2), true);
    EXPECT_EQ(lists.mainPlayed(3), std::nullopt);
    // Rebuilding the main list drops its marks, so rebuildMainPlayedMarks() has to follow every
    // rebuildMain().
    lists.rebuildMain();
    EXPECT_EQ(lists.mainPlayed(1), std::nullopt);
}

TEST(DownloadCenterTapTest, StatusDecidesWhatATouchDoes) {
    using download_center::TapAction;
    // Two statuses pause and two resume; an unknown or empty status does nothing.
    const std::pair<const char*, TapAction> cases[] = {
        {"1", TapAction::Pause}, {"16", TapAction::Pause}, {"2", TapAction::Resume}, {"8", TapAction::Resume},
        {"4", TapAction::Play},  {"0", TapAction::None},   {"", TapAction::None}};
    for (const auto& [status, action] : cases) {
        EXPECT_EQ(download_center::tapActionForStatus(status), action) << status;
    }
}

} // namespace
