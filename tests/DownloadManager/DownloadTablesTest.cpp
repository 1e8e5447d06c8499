/*
 * Checks the download records kept in SQLite, in the current NQDownloadHistory table and in the
 * legacy downloadHistory table. Tests on the current table mostly go through queue(), which builds
 * an album and a video model and inserts them as one row; they then change the row with the
 * command's update calls or raw SQL and read it back as models, id lists, counts or sums. The
 * legacy tests first build their table with initFor21 and further column steps, then insert rows
 * by raw SQL. All of them share the database behind SqlDBHelper, which the fixture closes after
 * each test. Many expectations are exact counts and row orders, so a test has to start from empty
 * tables and insert in the order written.
 */
#include "DownloadManager/DownloadHistoryCommand.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadDatabaseManager.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Cmd = NQDownloadCommand;

// Channel, pay flag and stamp are left unset on purpose of the read-back test: what the stored
// album later reports for them must come from the video or from the empty default. The lists hold
// one, two or no special entries so that joining and splitting them as text is exercised.
std::shared_ptr<MovieDetailModel> album(const std::string& id) {
    auto a = std::make_shared<MovieDetailModel>();
    a->setId(id);
    a->set__episode("40");
    a->setType(1);
    a->setScore("8.5");
    a->set__isEnd("0");
    a->setDirectory(std::vector<std::string>{"导演甲", "导演乙"});
    a->setStarring(std::vector<std::string>{"演员"});
    a->setArea(std::vector<std::string>{"内地"});
    a->setSubCategory(std::vector<std::string>{"古装", "爱情"});
    a->setPlayTv("卫视");
    a->setSchool("");
    a->setControlAreas(std::vector<std::string>{"US", "JP"});
    a->setDisableType("1");
    a->setDesc("简介");
    a->setNameCn("专辑");
    a->setReleaseDate("2013");
    return a;
}

// Sets no type, so the 1 read back later is not copied from here. Every video gets the same
// episode "3"; a test that needs distinct episode order has to write video_index itself.
std::shared_ptr<VideoModel> video(const std::string& id, const std::string& cid, const std::string& mid = "m1") {
    auto v = std::make_shared<VideoModel>();
    v->setId(id);
    v->setMid(mid);
    v->setCid(cid);
    v->set__episode("3");
    v->setVideoType("0001");
    v->set__duration("2700");
    v->setPay(true);
    v->set__btime("15");
    v->set__etime("2600");
    v->setNameCn("第3集");
    return v;
}

// Fixes what most tests don't vary: code 2, an empty download address, a file size of "900" and a
// downloaded size of "0". Sums elsewhere depend on that 900, for example three queued episodes
// make 2700. The result is false when the command refuses the names or the insert fails, so
// callers check it instead of assuming a row exists.
bool queue(const std::string& albumId, const std::string& vid, const std::string& cid, const std::string& file,
           const std::string& status = Cmd::kStatusWaiting, const std::string& mid = "m1") {
    return Cmd::
        insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
            album(albumId), video(vid, cid, mid), 2, "http://pic/icon.jpg", "", "900", "0", status, file);
}

// Reduces records to their video ids, in order, so one comparison checks both membership and
// sorting. A record without an id shows up as "?" instead of being dropped, which keeps the list
// length honest.
std::vector<std::string> vidsOf(const Cmd::Records& records) {
    std::vector<std::string> vids;
    for (const auto& r : records) {
        vids.push_back(r->videoModel->id().value_or("?"));
    }
    return vids;
}

class DownloadTablesTest : public ::testing::Test {
protected:
    // GoogleTest runs TearDown before it destroys the fixture's members, so the database is closed
    // while sandbox_ still exists. Moving the close into a later step would leave the connection
    // open past the sandbox's lifetime.
    void TearDown() override { SqlDBHelper::close(); }
    ns::testing::TempSandbox sandbox_;
};

// Round trip of one row: the values given to queue() must come back split over the record itself,
// its album model and its video model.
TEST_F(DownloadTablesTest, QueuedVideoReadsBackIntoItsAlbumAndVideoModels) {
    ASSERT_TRUE(queue("a1", "v1", "2", "m1_1.mp4"));
    const auto record = Cmd::searchByVID("v1");
    ASSERT_TRUE(record);
    EXPECT_GT(record->ID, 0);
    EXPECT_EQ(record->icon, "http://pic/icon.jpg");
    EXPECT_EQ(record->video_code, 2);
    EXPECT_EQ(record->file_size, "900");
    EXPECT_EQ(record->download_status, "16");
    EXPECT_EQ(record->locale_file_path, "m1_1.mp4");
    EXPECT_EQ(record->download_size0, ""); // never written yet
    // The caller never passes a time, so the insert supplies it. Nineteen characters is the length
    // of the form "2026-01-02 03:04:05".
    EXPECT_EQ(record->add_time.size(), 19u);

    const auto& a = *record->movieDetailModel;
    EXPECT_EQ(a.id(), "a1");
    // The album fixture has no channel; this "2" was given to the video. The row has one channel
    // and one pay flag, and the album model read back reports them too, which is why pay is also
    // true below.
    EXPECT_EQ(a.cid(), "2");
    EXPECT_EQ(a.__episode(), "40");
    EXPECT_EQ(a.type(), 1);
    EXPECT_EQ(a.directory(), (std::vector<std::string>{"导演甲", "导演乙"}));
    EXPECT_EQ(a.subCategory(), (std::vector<std::string>{"古装", "爱情"}));
    EXPECT_EQ(a.controlAreas(), (std::vector<std::string>{"US", "JP"}));
    EXPECT_TRUE(a.pay());
    EXPECT_EQ(a.__stamp(), "");
    EXPECT_EQ(a.nameCn(), "专辑");
    EXPECT_EQ(a.releaseDate(), "2013");

    const auto& v = *record->videoModel;
    EXPECT_EQ(v.id(), "v1");
    EXPECT_EQ(v.mid(), "m1");
    EXPECT_EQ(v.__episode(), "3");
    EXPECT_EQ(v.videoType(), "0001");
    EXPECT_EQ(v.type(), 1);
    EXPECT_EQ(v.__btime(), "15");
    EXPECT_EQ(v.__etime(), "2600");
    EXPECT_TRUE(v.pay());
    EXPECT_EQ(v.nameCn(), "第3集");

    // NULL cells read as empty texts and 0; an empty list text is a list of one empty text; the video's type is
    // 1 without a source.
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate("INSERT INTO NQDownloadHistory (v_id) VALUES ('bare')"));
    // This row was inserted with raw SQL naming just v_id, so the other columns without a default
    // are NULL. It reaches reader cases that queue() cannot produce.
    const auto bare = Cmd::searchByVID("bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->video_code, 0);
    EXPECT_EQ(bare->file_size, "");
    EXPECT_EQ(bare->movieDetailModel->type(), 0);
    EXPECT_EQ(bare->videoModel->type(), 1);
    EXPECT_FALSE(bare->videoModel->pay());
    EXPECT_EQ(bare->movieDetailModel->controlAreas(), std::vector<std::string>{""});
    EXPECT_EQ(bare->movieDetailModel->id(), "");
    EXPECT_FALSE(Cmd::searchByVID("none"));
}

// Queuing a video id that already has a row is a replacement, not an update: the new row gets a
// new ID and fresh sizes, and the old movie file goes unless the new row uses the same name.
TEST_F(DownloadTablesTest, QueuingAgainReplacesTheRowAndItsOldFile) {
    ASSERT_TRUE(queue("a1", "v1", "2", "m1_1.mp4"));
    ASSERT_TRUE(queue("a2", "v2", "1", "m2_1.mp4"));
    // Kept to prove later that the row was inserted anew. An update in place would leave the ID
    // unchanged and the album in its old position.
    const int firstId = Cmd::searchByVID("v1")->ID;
    const std::string folder = FileManager::appMovieSupportPath();
    std::ofstream(folder + "/m1_1.mp4") << "old movie";
    std::ofstream(folder + "/m1_1.mp4.resumeData") << "resume";
    std::ofstream(folder + "/m2_1.mp4") << "kept";

    // Gives the old row some progress, so the "0" read after queuing again shows that the
    // downloaded size was reset and not carried over.
    ASSERT_TRUE(Cmd::updateByVidDownloadSize("v1", "500"));
    // The file name changes from m1_1.mp4 to m1_2.mp4, which makes the old movie and its
    // .resumeData companion obsolete. Both must be gone afterwards, while m2_1.mp4 belongs to
    // another video and stays.
    ASSERT_TRUE(queue("a1", "v1", "2", "m1_2.mp4", Cmd::kStatusPaused));
    EXPECT_EQ(Cmd::movieCountByVID("v1"), 1);
    const auto again = Cmd::searchByVID("v1");
    EXPECT_GT(again->ID, firstId);
    EXPECT_EQ(again->download_size, "0");
    EXPECT_EQ(again->download_status, "2");
    EXPECT_FALSE(fs::exists(folder + "/m1_1.mp4"));
    EXPECT_FALSE(fs::exists(folder + "/m1_1.mp4.resumeData"));
    // The list mixes two kinds of id: v2 is on channel "1" and is listed by its video id, while a1
    // is on channel "2" and is listed by its album id. The new row for v1 has the higher ID, so
    // its album now comes last.
    EXPECT_EQ(Cmd::searchAllForAId().ids, (std::vector<std::string>{"v2", "a1"})); // moved to the end

    // The same file name keeps its file.
    std::ofstream(folder + "/m2_1.mp4.resumeData") << "resume";
    // Old and new row share m2_1.mp4, so removing the old row's file here would delete the partial
    // movie and the resume data the new row still needs.
    ASSERT_TRUE(queue("a2", "v2", "1", "m2_1.mp4"));
    EXPECT_TRUE(fs::exists(folder + "/m2_1.mp4"));
    EXPECT_TRUE(fs::exists(folder + "/m2_1.mp4.resumeData"));

    // An insert that fails keeps the download it was to replace.
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
        "CREATE TRIGGER refuse BEFORE INSERT ON NQDownloadHistory BEGIN SELECT RAISE(ABORT, 'full'); END"));
    // RAISE(ABORT) undoes the failing INSERT statement alone. For the old v2 row to survive, the
    // replacement must either not have deleted it yet or roll that deletion back, and the old file
    // may be removed only once the insert has succeeded.
    EXPECT_FALSE(queue("a2", "v2", "1", "m2_9.mp4"));
    ASSERT_TRUE(Cmd::searchByVID("v2"));
    EXPECT_EQ(Cmd::searchByVID("v2")->locale_file_path, "m2_1.mp4");
    EXPECT_TRUE(fs::exists(folder + "/m2_1.mp4"));
}

// Both the media id and the file name are checked before a row is written, since the file name is
// later joined to the movie folder. The cases cover parent steps, both kinds of slash, empty names
// and a dot inside the media id.
TEST_F(DownloadTablesTest, NamesThatWouldLeaveTheMovieFolderAreRefused) {
    const std::string outside = sandbox_.path("victim.mp4");
    std::ofstream(outside) << "not ours";
    struct Case {
        const char* mid;
        const char* file;
    } cases[] = {
        {"../x", "x_1.mp4"}, {"a/b", "a_1.mp4"}, {"", "_1.mp4"},     {"m1", "../victim.mp4"},
        {"m1", ""},          {"m1", ".."},       {"m1", "a\\b.mp4"}, {"m.1", "m_1.mp4"},
    };
    // In each case one of the two names is enough for a refusal. With "m.1" the file name m_1.mp4
    // is plain, so it is the dot in the media id that is refused, although file names do carry a
    // dot before their extension.
    for (const auto& c : cases) {
        EXPECT_FALSE(queue("a1", "v1", "2", c.file, Cmd::kStatusWaiting, c.mid)) << c.mid << " " << c.file;
    }
    // The explicit length 3 keeps the zero byte inside the string; built from the literal alone it
    // would end after "x" and look like an ordinary id.
    const std::string nul("x\0y", 3);
    EXPECT_FALSE(queue("a1", "v1", "2", "m_1.mp4", Cmd::kStatusWaiting, nul));
    EXPECT_EQ(Cmd::movieCountByVID("v1"), 0);
    // Shows that the check is not too strict: letters, digits, hyphens and underscores pass. It
    // also creates the row that the next step alters.
    EXPECT_TRUE(queue("a1", "v1", "2", "m-1_2.mp4", Cmd::kStatusWaiting, "m-1_"));

    // A stored name that is not a bare file name removes nothing.
    ASSERT_TRUE(Cmd::updateByVidFieldFieldValue("v1", "locale_file_path", "../../victim.mp4"));
    // The update above wrote the path straight into the column, past the name check in queue().
    // Queuing under a different file name now triggers the removal of the old file, so the stored
    // name has to be checked again at that point.
    ASSERT_TRUE(queue("a1", "v1", "2", "m-1_3.mp4", Cmd::kStatusWaiting, "m-1_"));
    EXPECT_TRUE(fs::exists(outside));
}

// Rows on channels "2", "5" and "19" are grouped by album, and those on "1" and "11" stand alone
// under their video id. Nine rows therefore give seven entries: three series episodes become one,
// and the other six rows stay single.
TEST_F(DownloadTablesTest, AlbumsOfSeriesChannelsFoldIntoOneEntry) {
    ASSERT_TRUE(queue("series", "e1", "2", "e1.mp4"));
    ASSERT_TRUE(queue("film", "f1", "1", "f1.mp4"));
    ASSERT_TRUE(queue("series", "e2", "2", "e2.mp4"));
    ASSERT_TRUE(queue("show", "s1", "11", "s1.mp4"));
    ASSERT_TRUE(queue("show", "s2", "11", "s2.mp4"));
    ASSERT_TRUE(queue("series", "e3", "2", "e3.mp4"));
    ASSERT_TRUE(queue("anime", "n1", "5", "n1.mp4"));
    ASSERT_TRUE(queue("own", "o1", "19", "o1.mp4"));
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
        "INSERT INTO NQDownloadHistory (a_id, v_id, c_id, file_size, download_size) VALUES ('series', 'loose', "
        "' ', NULL, '')"));

    const auto grid = Cmd::searchAllForAId();
    // Entries keep the position of their first row, so "series" leads although e2 and e3 were
    // queued later. An album with a single row, such as "anime", is still listed by album id. The
    // row with the blank channel belongs to "series" but is listed as "loose".
    EXPECT_EQ(grid.ids, (std::vector<std::string>{"series", "f1", "s1", "s2", "anime", "own", "loose"}));
    ASSERT_EQ(grid.entries.size(), 7u);
    EXPECT_TRUE(grid.entries[0].isFold);
    EXPECT_EQ(grid.entries[0].downloadInfo->videoModel->id(), "e1"); // represented by its first row
    EXPECT_FALSE(grid.entries[1].isFold);
    EXPECT_FALSE(grid.entries[2].isFold);

    const auto folder = Cmd::searchAllForSubFolderAId("series");
    EXPECT_EQ(folder.vids, (std::vector<std::string>{"e1", "e2", "e3"})); // the blank channel stays out
    EXPECT_EQ(vidsOf(folder.records), folder.vids);
    // The count and the folder listing use different tests for the channel. The count takes a
    // channel that is not the empty string, so the row with " " makes four, while the listing
    // above leaves it out and shows three.
    EXPECT_EQ(Cmd::countForSubFolder("series"), 4); // " " is not empty text
    // 3 * 900 from the queued episodes; the "loose" row has a NULL file size and adds 0.
    EXPECT_EQ(Cmd::totalSizeForSubFolder("series"), 2700);
    ASSERT_TRUE(Cmd::updateByVidDownloadSize("e2", "100"));
    EXPECT_EQ(Cmd::downloadedSizeForSubFolder("series"), 100);

    EXPECT_EQ(Cmd::countForSubFolderColumnArrayColumnValueArray({"a_id", "c_id"}, {"series", "2"}), 3);
    // With lists of unequal length the pairs cannot be matched, so the conditions are dropped and
    // the whole table is counted: eight queued rows and the one inserted by SQL. An unknown column
    // name is treated differently and gives 0.
    EXPECT_EQ(Cmd::countForSubFolderColumnArrayColumnValueArray({"a_id"}, {"series", "2"}), 9); // lengths differ
    EXPECT_EQ(Cmd::countForSubFolderColumnArrayColumnValueArray({}, {}), 9);
    EXPECT_EQ(Cmd::countForSubFolderColumnArrayColumnValueArray({"a_id; --"}, {"series"}), 0);
}

// One video per status, with "16" used twice, so that filters, sums, updates and the start-up
// reset each have something to pick and something to leave alone. The steps build on each other;
// the final counts depend on the updates made before them.
TEST_F(DownloadTablesTest, StatusesCountsSizesAndTheStartUpReset) {
    const std::vector<std::pair<const char*, const char*>> rows = {{"w", "16"}, {"d", "1"}, {"p", "2"},
                                                                   {"f", "4"},  {"x", "8"}, {"w2", "16"}};
    for (const auto& [vid, status] : rows) {
        ASSERT_TRUE(queue("a", vid, "1", std::string(vid) + ".mp4", status));
    }
    // An empty status list means no filter here and returns rows oldest first. searchAll below
    // returns the same rows newest first, and searchAllDownloading leaves out just the finished
    // "4".
    EXPECT_EQ(vidsOf(Cmd::searchAllByStatus({})), (std::vector<std::string>{"w", "d", "p", "f", "x", "w2"}));
    EXPECT_EQ(vidsOf(Cmd::searchAllByStatus({"16", "4"})), (std::vector<std::string>{"w", "f", "w2"}));
    EXPECT_EQ(vidsOf(Cmd::searchAllDownloading()), (std::vector<std::string>{"w", "d", "p", "x", "w2"}));
    EXPECT_EQ(vidsOf(Cmd::searchAll()), (std::vector<std::string>{"w2", "x", "f", "p", "d", "w"}));
    EXPECT_EQ(vidsOf(Cmd::searchAllForColumnColumnValue("download_status", "16")),
              (std::vector<std::string>{"w", "w2"}));
    EXPECT_EQ(Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", "16"),
              (std::vector<std::string>{"w", "w2"}));
    EXPECT_EQ(Cmd::countForStatus("16"), 2);

    // Sizes are 64-bit decimal texts; NULL and empty count 0.
    ASSERT_TRUE(Cmd::updateByVidDownload_urlFile_size("w", "http://host/f.mp4", "5000000000"));
    ASSERT_TRUE(Cmd::updateByVidDownloadSize("w", "4000000000"));
    ASSERT_TRUE(Cmd::updateByVidFieldFieldValue("d", "file_size", ""));
    ASSERT_TRUE(
        SqlDBHelper::setUp()->executeUpdate("UPDATE NQDownloadHistory SET download_size = NULL WHERE v_id = 'd'"));
    // w has 5000000000, d was emptied and counts 0, and the other four keep 900 each, giving
    // 5000003600. The first value does not fit in 32 bits, so a narrower sum would fail here.
    EXPECT_EQ(Cmd::searchAllDownloadFileSize(), 5000000000LL + 4 * 900);
    EXPECT_EQ(Cmd::searchAllDownloadedSize(), 4000000000LL);
    EXPECT_EQ(Cmd::searchByVID("w")->download_url, "http://host/f.mp4");

    // Every single-column update reaches only its video's rows; a missing video changes nothing and answers YES.
    ASSERT_TRUE(Cmd::updateByVidCodeRate("p", 3));
    ASSERT_TRUE(Cmd::updateByVidStorePath("p", "/store/p.mp4"));
    ASSERT_TRUE(Cmd::updateByVidFinishTime("f", "2026-01-02 03:04:05"));
    ASSERT_TRUE(Cmd::updateByVidFieldFieldValue("p", "download_size1", "77"));
    EXPECT_TRUE(Cmd::updateByVidDownloadStatus("nobody", "4"));
    const auto p = Cmd::searchByVID("p");
    EXPECT_EQ(p->video_code, 3);
    EXPECT_EQ(p->storepath, "/store/p.mp4");
    EXPECT_EQ(p->download_size1, "77");
    EXPECT_EQ(Cmd::searchAllForAttributeColumnColumnValue("finish_time", "v_id", "f"),
              std::vector<std::string>{"2026-01-02 03:04:05"});
    EXPECT_EQ(Cmd::countForStatus("4"), 1);

    // The two-column updates a running download makes: a range's count with the total, and finished with its time.
    ASSERT_TRUE(Cmd::updateByVidRangeCountDownloadSize("p", 2, "900", "977"));
    EXPECT_FALSE(Cmd::updateByVidRangeCountDownloadSize("p", 3, "1", "1"));
    EXPECT_FALSE(Cmd::updateByVidRangeCountDownloadSize("p", -1, "1", "1"));
    // Sets the status to finished as well as the time, so w2 leaves "16" and the count of "4"
    // rises from 1 to 2.
    ASSERT_TRUE(Cmd::updateByVidFinishedAt("w2", "2026-01-02 03:04:06"));
    const auto counted = Cmd::searchByVID("p");
    EXPECT_EQ(counted->download_size1, "77");
    EXPECT_EQ(counted->download_size2, "900");
    EXPECT_EQ(counted->download_size, "977");
    EXPECT_EQ(Cmd::searchByVID("w2")->download_status, Cmd::kStatusFinished);
    EXPECT_EQ(Cmd::searchAllForAttributeColumnColumnValue("finish_time", "v_id", "w2"),
              std::vector<std::string>{"2026-01-02 03:04:06"});
    EXPECT_EQ(Cmd::countForStatus("4"), 2);
    EXPECT_EQ(Cmd::searchByVID("w")->download_status, "16");

    // Only the table's own column names reach SQL.
    for (const char* odd : {"v_id = v_id --", "\"x\"", "nope", "", "download_status; DROP TABLE history"}) {
        EXPECT_FALSE(Cmd::updateByVidFieldFieldValue("p", odd, "1")) << odd;
        EXPECT_TRUE(Cmd::searchAllForColumnColumnValue(odd, "1").empty()) << odd;
        EXPECT_TRUE(Cmd::searchForAttribute(odd).empty()) << odd;
        EXPECT_TRUE(Cmd::searchAllForAttributeColumnColumnValue("v_id", odd, "1").empty()) << odd;
    }
    EXPECT_TRUE(SqlDBHelper::isTableExist("history"));

    // Turns downloading, waiting and "8" rows into paused ones. By now w is "16", d is "1" and x
    // is "8"; together with p, which was paused already, that makes four. The finished f and w2
    // stay as they are.
    ASSERT_TRUE(Cmd::processDataForInitAndTerminate());
    for (const char* status : {"1", "16", "8"}) {
        EXPECT_EQ(Cmd::countForStatus(status), 0) << status;
    }
    EXPECT_EQ(Cmd::countForStatus("2"), 4);
    EXPECT_EQ(Cmd::countForStatus("4"), 2);

    ASSERT_TRUE(Cmd::deleteByVID("w"));
    EXPECT_FALSE(Cmd::searchByVID("w"));
    // With the table gone, sums give 0, lists come back empty and updates answer false, so callers
    // get ordinary results and no exception.
    SqlDBHelper::dropTable(Cmd::kTableName);
    EXPECT_EQ(Cmd::searchAllDownloadFileSize(), 0);
    EXPECT_TRUE(Cmd::searchAll().empty());
    EXPECT_FALSE(Cmd::updateByVidDownloadStatus("p", "2"));
}

// The further readings: album groups in episode order (newest first for variety shows), an album's rows by
// status, single records, the finished file of a video, counts and the address update.
TEST_F(DownloadTablesTest, AlbumGroupsRecordsByAlbumAndTheAddressUpdate) {
    // {album, video, channel, episode, status}
    const std::vector<std::array<const char*, 5>> rows = {
        {"show", "s1", "11", "1", "4"}, {"film", "f3", "2", "3", "16"}, {"show", "s3", "11", "3", "2"},
        {"film", "f1", "2", "1", "4"},  {"show", "s2", "11", "2", "4"}, {"film", "f2", "2", "2", "8"}};
    for (const auto& [albumId, vid, channel, episode, status] : rows) {
        ASSERT_TRUE(queue(albumId, vid, channel, std::string(vid) + ".mp4", status));
        // The episode has to be written separately because queue() gives all videos the same one.
        // Rows are queued out of episode order so that the sorting within a group can be told
        // apart from insertion order.
        ASSERT_TRUE(Cmd::updateByVidFieldFieldValue(vid, "video_index", episode));
    }
    // Groups follow the first row of each album, so "show" precedes "film". Inside a group the
    // channel decides the direction: "11" runs from the highest index down, "2" from the lowest
    // up.
    const auto groups = Cmd::searchAllDownloadFold();
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(vidsOf(groups[0]), (std::vector<std::string>{"s3", "s2", "s1"}));
    EXPECT_EQ(vidsOf(groups[1]), (std::vector<std::string>{"f1", "f2", "f3"}));

    EXPECT_EQ(vidsOf(Cmd::searchAllByStatusAndAID({"4", "8"}, "film")), (std::vector<std::string>{"f1", "f2"}));
    // Here an empty status list matches nothing, the opposite of searchAllByStatus, where it means
    // no filter.
    EXPECT_TRUE(Cmd::searchAllByStatusAndAID({}, "film").empty());
    EXPECT_EQ(vidsOf(Cmd::searchAllDownloadCompleteByAID("show")), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(vidsOf(Cmd::searchAllDownloadComplete()), (std::vector<std::string>{"s1", "f1", "s2"}));

    // Several rows match the album; the first one queued is returned, which is f3 and not the
    // first episode.
    EXPECT_EQ(Cmd::searchByAID("film")->videoModel->id(), "f3");
    EXPECT_EQ(Cmd::searchByAIDAndVid("show", "s2")->videoModel->id(), "s2");
    EXPECT_FALSE(Cmd::searchByAIDAndVid("film", "s2"));
    const int rowId = Cmd::searchByVID("f1")->ID;
    EXPECT_EQ(Cmd::searchByID(rowId)->videoModel->id(), "f1");
    EXPECT_FALSE(Cmd::searchByID(rowId + 100));

    // A file name is returned just when album and video belong to the same row and that row is
    // finished. A waiting video and a video asked for under the wrong album both give an empty
    // text.
    EXPECT_EQ(Cmd::searchPlayUrlByAIDAndVid("film", "f1"), "f1.mp4");
    EXPECT_EQ(Cmd::searchPlayUrlByAIDAndVid("film", "f3"), ""); // still waiting
    EXPECT_EQ(Cmd::searchPlayUrlByAIDAndVid("show", "f1"), "");

    EXPECT_EQ(Cmd::downloadCount(), 6);
    EXPECT_EQ(Cmd::countForColumnColumnValue("a_id", "show"), 3);
    EXPECT_EQ(Cmd::countForColumnColumnValue("a_id = a_id OR 1 --", "show"), 0);

    ASSERT_TRUE(Cmd::updateByVidDownload_url("f2", "http://host/f2.mp4"));
    EXPECT_EQ(Cmd::searchByVID("f2")->download_url, "http://host/f2.mp4");
    EXPECT_EQ(Cmd::searchByVID("f1")->download_url, "");

    SqlDBHelper::dropTable(Cmd::kTableName);
    EXPECT_TRUE(Cmd::searchAllByStatusAndAID({"4"}, "film").empty());
    EXPECT_TRUE(Cmd::searchAllDownloadFold().empty());
    EXPECT_EQ(Cmd::downloadCount(), 0);
    EXPECT_FALSE(Cmd::updateByVidDownload_url("f2", "x"));
}

// The typed column writes store 64-bit sizes and integer statuses as the table's decimal texts.
TEST_F(DownloadTablesTest, TypedWritesStoreDecimalTexts) {
    using Db = NQDownloadDatabaseManager;
    for (const auto& [vid, status] : std::vector<std::pair<const char*, const char*>>{
             {"a", "1"}, {"b", "16"}, {"c", "8"}, {"d", "4"}, {"e", "1"}}) {
        ASSERT_TRUE(queue("album", vid, "1", std::string(vid) + ".mp4", status));
    }
    // 6000000000 is beyond 32 bits, and -1 must survive as the text "-1" and not wrap into a large
    // number.
    ASSERT_TRUE(Db::updateWithVIDFileSize("a", 6000000000LL));
    ASSERT_TRUE(Db::updateWithVIDDownloadSize("a", -1));
    // d was queued as finished; this makes it paused, which is why it appears among the paused
    // rows at the end next to the four that the bulk call changes.
    ASSERT_TRUE(Db::updateWithVIDDownloadStatus("d", 2));
    EXPECT_EQ(Cmd::searchByVID("a")->file_size, "6000000000");
    EXPECT_EQ(Cmd::searchByVID("a")->download_size, "-1");
    EXPECT_EQ(Cmd::searchByVID("d")->download_status, "2");
    // Counts status "1" alone, which is a and e; the waiting b and the "8" row c are not included.
    EXPECT_EQ(Db::downloadingCount(), 2);
    EXPECT_EQ(vidsOf(Db::searchAllByStatus(1)), (std::vector<std::string>{"a", "e"}));

    ASSERT_TRUE(Db::updateAllUnDownloadedToPause());
    EXPECT_EQ(vidsOf(Db::searchAllByStatus(2)), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Db::downloadingCount(), 0);
}

// The legacy table in each shape it had: the first one, with the later columns, and with the columns the reader
// asks for though no statement added them.
TEST_F(DownloadTablesTest, LegacyRowsReadFromEveryShapeOfTheOldTable) {
    const auto database = SqlDBHelper::setUp();
    const std::vector<std::pair<const char*, std::vector<const char*>>> shapes = {
        {"first", {}},
        {"later",
         {"vid varchar(20) default '0'", "vtype integer default 0", "cid varchar(20) default ''",
          "main_title varchar(20) default ''"}},
        {"full",
         {"vid varchar(20) default '0'", "vtype integer default 0", "cid varchar(20) default ''",
          "main_title varchar(20) default ''", "btime integer", "etime integer", "videocode integer", "vippf text",
          "viptag text"}},
    };
    // Each round drops and rebuilds the table, so the shapes do not add up. The number of added
    // columns tells them apart below: none for the first, four for the later one, nine for the
    // full one.
    for (const auto& [name, added] : shapes) {
        SCOPED_TRACE(name);
        SqlDBHelper::dropTable(DownloadHistoryCommand::kTableName);
        SqlDBHelper::initFor21(); // "history" is there already and stays
        for (const char* column : added) {
            ASSERT_TRUE(database->executeUpdate(std::string("ALTER TABLE downloadHistory ADD COLUMN ") + column));
        }
        ASSERT_TRUE(database->executeUpdate("INSERT INTO downloadHistory (mmsid, title, download_status, "
                                            "locale_file_path, file_size) VALUES ('m1', '旧片', '4', 'm1.mp4', '9')"));
        // A row with nothing but its media id, inserted second so that it is the newest. It shows
        // that columns that are absent and columns that are NULL both read as empty text or 0.
        ASSERT_TRUE(database->executeUpdate("INSERT INTO downloadHistory (mmsid) VALUES ('m2')"));
        if (added.size() > 4) {
            ASSERT_TRUE(database->executeUpdate(
                "UPDATE downloadHistory SET btime = 5, etime = 6, videocode = 2, vippf = '1', viptag = 't', vid = "
                "'v1', cid = '2', main_title = '主' WHERE mmsid = 'm1'"));
        }
        const auto rows = DownloadHistoryCommand::searchAll();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]->mmsid, "m2"); // newest first
        EXPECT_EQ(rows[0]->title, "");
        EXPECT_EQ(rows[0]->btime, 0);
        EXPECT_EQ(rows[0]->videCodeType, 0);
        const auto& kept = *rows[1];
        EXPECT_EQ(kept.title, "旧片");
        EXPECT_EQ(kept.download_status, "4");
        EXPECT_EQ(kept.locale_file_path, "m1.mp4");
        EXPECT_EQ(kept.file_size, "9");
        EXPECT_EQ(kept.add_time.size(), 19u);
        // Three different sources: without the column the reader gives an empty text, with the
        // column but no written value SQLite fills in its default '0', and in the full shape the
        // UPDATE above has set "v1".
        EXPECT_EQ(kept.v_id, added.empty() ? "" : (added.size() > 4 ? "v1" : "0"));
        EXPECT_EQ(kept.videCodeType, added.size() > 4 ? 2 : 0);
        EXPECT_EQ(kept.etime, added.size() > 4 ? 6 : 0);
        EXPECT_EQ(kept.viptag, added.size() > 4 ? "t" : "");
        EXPECT_EQ(kept.mainTitle, added.size() > 4 ? "主" : "");

        EXPECT_TRUE(DownloadHistoryCommand::deleteByID(kept.ID));
        EXPECT_EQ(DownloadHistoryCommand::searchAll().size(), 1u);
    }
    // Leaves no legacy table at all, the state in which reading must give an empty list and
    // deleting must answer false.
    SqlDBHelper::dropTable(DownloadHistoryCommand::kTableName);
    EXPECT_TRUE(DownloadHistoryCommand::searchAll().empty());
    EXPECT_FALSE(DownloadHistoryCommand::deleteByID(1));
}

// The legacy table's old grid: series albums fold into one entry, an album's rows with a channel make its folder.
TEST_F(DownloadTablesTest, LegacySeriesAlbumsFoldAndTheirFolderSums) {
    using Legacy = DownloadHistoryCommand;
    // The table is built first and then extended in this order; the inserts below need the
    // movie_id and cid columns to be there.
    SqlDBHelper::initFor21();
    SqlDBHelper::updateFor23();
    SqlDBHelper::updateFor261();
    // {media id, album, channel, file size, downloaded}
    for (const auto& [mmsid, movie, cid, fileSize, downloaded] :
         std::vector<std::array<const char*, 5>>{{"m1", "tv", "2", "100", "10"},
                                                 {"m2", "film", "1", "50", "50"},
                                                 {"m3", "tv", "2", "200", "20"},
                                                 {"m4", "tv", "", "400", "40"},
                                                 {"m5", "cartoon", "5", "7", "7"}}) {
        ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
            "INSERT INTO downloadHistory (mmsid, movie_id, cid, file_size, download_size) VALUES (?, ?, ?, ?, ?)",
            mmsid, movie, cid, fileSize, downloaded));
    }
    const auto grid = Legacy::searchAllForMovieId();
    // A row of the album without a channel stands alone.
    EXPECT_EQ(grid.ids, (std::vector<std::string>{"tv", "m2", "m4", "cartoon"}));
    ASSERT_EQ(grid.entries.size(), 4U);
    EXPECT_TRUE(grid.entries[0].isFold);
    EXPECT_EQ(grid.entries[0].downloadInfo->mmsid, "m1");
    EXPECT_FALSE(grid.entries[1].isFold);

    // m4 has the album "tv" but an empty channel, so it is outside the folder. The folder figures
    // therefore cover m1 and m3: 100 + 200 = 300 and 10 + 20 = 30, without the 400 and 40 of m4.
    EXPECT_EQ(Legacy::searchAllForSubFolderMovieId("tv").mmsids, (std::vector<std::string>{"m1", "m3"}));
    EXPECT_EQ(Legacy::countForSubFolder("tv"), 2);
    EXPECT_EQ(Legacy::totalSizeForSubFolder("tv"), 300);
    EXPECT_EQ(Legacy::downloadedSizeForSubFolder("tv"), 30);
    // Adds the file sizes of the whole table, folded or not: 100 + 50 + 200 + 400 + 7 = 757.
    EXPECT_EQ(Legacy::qiRoDownloadFileSizeTotalSpace(), 757);
    EXPECT_EQ(Legacy::countForSubFolderColumnArrayColumnValueArray({"movie_id", "file_size"}, {"tv", "200"}), 1);
    EXPECT_EQ(Legacy::countForSubFolderColumnArrayColumnValueArray({"movie_id"}, {}), 5);
    EXPECT_EQ(Legacy::countForSubFolderColumnArrayColumnValueArray({"movie_id OR 1"}, {"tv"}), 0);
    // A plain column match ignores the channel, so m4 is included here although the folder leaves
    // it out.
    EXPECT_EQ(Legacy::searchAllForAttributeColumnColumnValue("mmsid", "movie_id", "tv"),
              (std::vector<std::string>{"m1", "m3", "m4"}));
    // One value per row in insertion order; repeated and empty channels are kept.
    EXPECT_EQ(Legacy::searchForAttribute("cid"), (std::vector<std::string>{"2", "1", "2", "", "5"}));
    EXPECT_TRUE(Legacy::searchForAttribute("cid FROM downloadHistory --").empty());
}

// The legacy table's further readings and writes, keyed by media id, on the table as its last version made it.
TEST_F(DownloadTablesTest, LegacyRowsAreReadCountedAndWrittenByMediaId) {
    using Legacy = DownloadHistoryCommand;
    SqlDBHelper::initFor21();
    SqlDBHelper::updateFor23();
    SqlDBHelper::updateFor261();
    // The columns no statement adds, as the reader expects them.
    for (const char* column : {"btime integer", "etime integer", "videocode integer", "vippf text", "viptag text"}) {
        ASSERT_TRUE(
            SqlDBHelper::setUp()->executeUpdate(std::string("ALTER TABLE downloadHistory ADD COLUMN ") + column));
    }
    // {media id, album, video, status, size}
    for (const auto& [mmsid, movie, vid, status, size] :
         std::vector<std::array<const char*, 5>>{{"m1", "a1", "v1", "4", "100"},
                                                 {"m2", "a1", "v2", "1", "7000000000"},
                                                 {"m3", "a2", "v3", "16", ""},
                                                 {"m4", "a2", "v4", "8", "5"}}) {
        ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
            "INSERT INTO downloadHistory (mmsid, movie_id, vid, download_status, download_size, file_size) VALUES "
            "(?, ?, ?, ?, ?, ?)",
            mmsid, movie, vid, status, size, size));
    }
    // Counterpart of vidsOf for legacy records, which carry the media id directly and not inside a
    // video model.
    auto mmsids = [](const Legacy::Records& rows) {
        std::vector<std::string> ids;
        for (const auto& row : rows) {
            ids.push_back(row->mmsid);
        }
        return ids;
    };
    EXPECT_EQ(mmsids(Legacy::searchAllDownloading()), (std::vector<std::string>{"m2", "m3", "m4"}));
    EXPECT_EQ(mmsids(Legacy::searchAllDownloadComplete()), std::vector<std::string>{"m1"});
    EXPECT_EQ(mmsids(Legacy::searchAllByStatus({})).size(), 4U);
    EXPECT_EQ(Legacy::searchByMovieIDAndVid("a2", "v4")->mmsid, "m4");
    EXPECT_EQ(Legacy::searchByMovieID("a2")->mmsid, "m3");
    EXPECT_FALSE(Legacy::searchByMMSID("m9"));
    EXPECT_EQ(Legacy::count(), 4);
    EXPECT_EQ(Legacy::count("16"), 1);
    EXPECT_EQ(Legacy::countForColumnColumnValue("movie_id", "a1"), 2);
    // 100 + 7000000000 + 0 + 5; the empty size of m3 counts as 0 and the sum goes beyond 32 bits.
    EXPECT_EQ(Legacy::searchAllDownloadedSize(), 7000000105LL);

    ASSERT_TRUE(Legacy::updateDownload_urlFile_size("m3", "http://host/m3.mp4", "900"));
    ASSERT_TRUE(Legacy::updateDownloadSize("m3", "300"));
    ASSERT_TRUE(Legacy::updateCodeRate("m3", 3));
    ASSERT_TRUE(Legacy::updateForPre23VidVtype("m3", "v30", 2));
    ASSERT_TRUE(Legacy::updateFieldFieldValue("m3", "title", "片名"));
    const auto m3 = Legacy::searchByMMSID("m3");
    EXPECT_EQ(m3->url, "http://host/m3.mp4");
    EXPECT_EQ(m3->file_size, "900");
    EXPECT_EQ(m3->download_size, "300");
    EXPECT_EQ(m3->v_id, "v30");
    EXPECT_EQ(m3->video_type, "2");
    EXPECT_EQ(m3->videCodeType, 3);
    EXPECT_EQ(m3->title, "片名");
    // m4 never had a title, so this confirms that the title update reached the m3 row alone.
    EXPECT_EQ(Legacy::searchByMMSID("m4")->title, "");
    for (const char* odd : {"title = title --", "nope", ""}) {
        EXPECT_FALSE(Legacy::updateFieldFieldValue("m3", odd, "x")) << odd;
        EXPECT_EQ(Legacy::countForColumnColumnValue(odd, "x"), 0) << odd;
        EXPECT_TRUE(Legacy::searchAllForColumnColumnValue(odd, "x").empty()) << odd;
    }

    // Inserting a media id replaces its rows; a failed insert keeps them.
    DownloadHistoryCommand again(0, "i", "a2", "v4b", "2", "", "新", "", "http://h/m4", "", "m4", "90", "9", "4",
                                 "m4.mp4", "1", "3", 1, 2, 2, "", "");
    // The media id m4 already has a row with video v4 and status "8". The insert replaces it,
    // leaving one row with v4b and status "4", which is what the counts after the reset rely on.
    ASSERT_TRUE(Legacy::insertWith(again));
    EXPECT_EQ(Legacy::movieCountByMMSID("m4"), 1);
    EXPECT_EQ(Legacy::searchByMMSID("m4")->v_id, "v4b");
    EXPECT_EQ(Legacy::searchByMMSID("m4")->add_time.size(), 19U);
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
        "CREATE TRIGGER refuse BEFORE INSERT ON downloadHistory BEGIN SELECT RAISE(ABORT, 'full'); END"));
    again.v_id = "v4c";
    // The trigger makes the insert fail, so the row with v4b must still be there; losing it would
    // mean the old row was deleted for good before the new one was stored.
    EXPECT_FALSE(Legacy::insertWith(again));
    EXPECT_EQ(Legacy::searchByMMSID("m4")->v_id, "v4b");

    // m2 ("1") and m3 ("16") become paused, giving two rows with "2".
    ASSERT_TRUE(Legacy::processDataForInitAndTerminate());
    EXPECT_EQ(Legacy::count("2"), 2);
    EXPECT_EQ(Legacy::count("4"), 2); // m1 and the inserted m4
    // Takes an album id and removes its rows m1 and m2, unlike deleteByMMSID, which removes by
    // media id. Together they leave just m3.
    ASSERT_TRUE(Legacy::delete_("a1"));
    ASSERT_TRUE(Legacy::deleteByMMSID("m4"));
    EXPECT_EQ(mmsids(Legacy::searchAllByStatus({})), std::vector<std::string>{"m3"});

    SqlDBHelper::dropTable(Legacy::kTableName);
    EXPECT_EQ(Legacy::searchAllDownloadFileSize(), 0);
    EXPECT_EQ(Legacy::count(), 0);
    EXPECT_FALSE(Legacy::updateDownloadStatus("m3", "4"));
}

// The app's lookup (installed before these tests, as at launch) answers a video's download from the table.
TEST_F(DownloadTablesTest, VideoModelsAskTheTableThroughTheAppsLookup) {
    // This model is separate from the one queue() builds; they share nothing but the id "v1". It
    // is created before the row exists, and its answers change with the table, so they have to be
    // looked up on each call and not stored in the model.
    const auto v = video("v1", "2");
    EXPECT_FALSE(v->isAlreadyDownloaded());
    EXPECT_FALSE(v->getDBDownloadedInfo());
    ASSERT_TRUE(queue("a1", "v1", "2", "m1_1.mp4"));
    // The row was queued as waiting, and waiting already counts as downloading here. After the
    // status update the same model reports a complete download and no pause.
    EXPECT_TRUE(v->isAlreadyDownloading());
    EXPECT_EQ(v->getDBDownloadedInfo()->ID, Cmd::searchByVID("v1")->ID);
    ASSERT_TRUE(Cmd::updateByVidDownloadStatus("v1", Cmd::kStatusFinished));
    EXPECT_TRUE(v->isAlreadyDownloadComplete());
    EXPECT_FALSE(v->isDownloadPause());
}

} // namespace
