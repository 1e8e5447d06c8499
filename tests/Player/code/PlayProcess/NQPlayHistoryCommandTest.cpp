// The local play history on a real SQLite file of a temporary sandbox.

#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"

#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/sqlite/Database.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

// Every value, numbers included, goes into the JSON as text, so episode 2 arrives as "2" and the
// model has to convert it. The media id is the video id with an "m" in front: "305001" gives
// "m305001". The id is spliced in unescaped, so it must not contain quotes or backslashes.
std::shared_ptr<VideoModel> video(const std::string& id, int episode) {
    return NQJSONModel::modelWithJSON<VideoModel>(
        ns::JSONSerialization::parse(
            R"({"id": ")" + id + R"(", "cid": "2", "nameCn": "第)" + std::to_string(episode) + R"(集", "mid": "m)" +
            id + R"(", "episode": ")" + std::to_string(episode) +
            R"(", "porder": "4", "pay": "1", "type": "3", "play": "1", "jump": "0", "download": "1",
                                     "brList": ["mp4_350"], "videoType": "0001", "picAll": {"300*300": "http://p/v.png"}})")
            .value());
}

// The closing brace is held back until the return so that the directory key can still be appended.
// Without directors the key is absent altogether, not present with an empty text.
std::shared_ptr<MovieDetailModel> album(const std::string& id, bool withDirectors) {
    std::string json = R"({"id": ")" + id +
                       R"(", "nameCn": "长河岁月", "subTitle": "演示", "cid": "2", "type": "1", "at": "1",
        "starring": "甲 乙", "area": "内地", "description": "简介", "play": "1", "jump": "0", "pay": "0")";
    if (withDirectors) {
        json += R"(, "directory": "丙 丁")";
    }
    return NQJSONModel::modelWithJSON<MovieDetailModel>(ns::JSONSerialization::parse(json + "}").value());
}

class PlayHistoryCommandTest : public ::testing::Test {
protected:
    // GoogleTest runs TearDown before it destroys the fixture's members, so the database is closed
    // while the sandbox holding its file still exists.
    void TearDown() override { SqlDBHelper::close(); }
    ns::testing::TempSandbox sandbox;
};

// One row per movie id: a second write replaces every column, the episode included; a blank movie id is refused.
TEST_F(PlayHistoryCommandTest, OneRowPerMovieIdFollowsTheEpisodePlayedLast) {
    auto row = NQPlayHistoryCommand::localPlayHistoryFromMovieDetailModelAndVideoModel(album("100005", true),
                                                                                       video("305001", 1));
    ASSERT_TRUE(row);
    // A row built from the models has neither an ID nor a time; the time comes with the update
    // call below.
    EXPECT_EQ(row->ID, 0);
    EXPECT_FALSE(row->updateTime);
    EXPECT_EQ(row->directory, "丙 丁");
    EXPECT_EQ(row->starring, "甲 乙");
    const auto when = ns::Date::fromSecondsSince1970(1'700'000'000);
    ASSERT_TRUE(row->updateWithVideoAndDurationAndOffsetAndUpdateTime(*video("305001", 1), 1800, 60, when));
    // The same row object is written again with another episode: vid goes from 305001 to 305002
    // and offset from 60 to 75, while the movie id, and so the row count, stays the same.
    ASSERT_TRUE(row->updateWithVideoAndDurationAndOffsetAndUpdateTime(*video("305002", 2), 1800, 75, when));
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 1);
    auto stored = NQPlayHistoryCommand::searchByMovieID("100005");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->vid, "305002");
    EXPECT_EQ(stored->vepisode, 2);
    EXPECT_EQ(stored->vporder, 4);
    EXPECT_EQ(stored->offset, 75);
    EXPECT_EQ(stored->duration, 1800);
    // The album says pay "0" and the video "1", so true shows that the flag comes from the video.
    // With type it is the other way round: the expected 1 is the album's, as the video has 3.
    EXPECT_TRUE(stored->pay);
    EXPECT_EQ(stored->vtype, "0001");
    EXPECT_EQ(stored->vicon, "http://p/v.png");
    EXPECT_EQ(stored->desc, "简介");
    EXPECT_EQ(stored->type, 1);
    ASSERT_TRUE(stored->updateTime);
    EXPECT_EQ(stored->updateTime->timeIntervalSince1970(), 1'700'000'000);
    EXPECT_TRUE(NQPlayHistoryCommand::searchByMovieIDAndVid("100005", "305002"));
    EXPECT_FALSE(NQPlayHistoryCommand::searchByMovieIDAndVid("100005", "305001")); // another episode's row
    EXPECT_TRUE(NQPlayHistoryCommand::searchByID(std::to_string(stored->ID)));

    // No director list: an empty field. Blank movie id: refused, nothing written.
    auto noDirectors = NQPlayHistoryCommand::localPlayHistoryFromMovieDetailModelAndVideoModel(album("100006", false),
                                                                                               video("306001", 1));
    EXPECT_EQ(noDirectors->directory, "");
    // A single space rather than an empty text, so the refusal has to cover whitespace too.
    noDirectors->movie_id = " ";
    EXPECT_FALSE(noDirectors->updateDB());
    // Still only the row of 100005: building the second row from its models stored nothing either.
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 1);
    EXPECT_FALSE(NQPlayHistoryCommand::localPlayHistoryFromMovieDetailModelAndVideoModel(nullptr, video("1", 1)));
    EXPECT_FALSE(NQPlayHistoryCommand::localPlayHistoryFromMovieDetailModelAndVideoModel(album("1", true), nullptr));
}

// Lists come newest first with undated rows last; NULL columns read as "" and 0; limits and deletes.
TEST_F(PlayHistoryCommandTest, ListsCountsAndDeletes) {
    EXPECT_TRUE(NQPlayHistoryCommand::searchAll().empty());
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 0);
    // A limit of 0 gives no list at all, which differs from the empty list of searchAll; hence the
    // dereference further down.
    EXPECT_FALSE(NQPlayHistoryCommand::searchSpecialNumberRecord(0));
    // The insertion order a, b, c, d differs from the order by time. With the offsets 100, none,
    // 300 and 200 the newest-first result is c, d, a, b, which insertion order could not produce
    // by accident.
    const struct {
        const char* movie;
        double when; // 0: no time
    } rows[] = {{"a", 1'700'000'100}, {"b", 0}, {"c", 1'700'000'300}, {"d", 1'700'000'200}};
    for (const auto& r : rows) {
        NQPlayHistoryCommand row;
        row.movie_id = r.movie;
        if (r.when > 0) {
            row.updateTime = ns::Date::fromSecondsSince1970(r.when);
        }
        ASSERT_TRUE(row.updateDB()) << r.movie;
    }
    // Joins the movie ids into one text so that order and length are compared at once; a row
    // without an id shows up as "?".
    auto ids = [](const NQPlayHistoryCommand::Rows& list) {
        std::string out;
        for (const auto& row : list) {
            out += row->movie_id.value_or("?");
        }
        return out;
    };
    EXPECT_EQ(ids(NQPlayHistoryCommand::searchAll()), "cdab");
    EXPECT_EQ(ids(*NQPlayHistoryCommand::searchSpecialNumberRecord(2)), "cd");
    EXPECT_EQ(ids(NQPlayHistoryCommand::searchByRecentCount(3)), "cda");
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 4);

    // A row of NULL columns (the builder wrote nil texts).
    auto b = NQPlayHistoryCommand::searchByMovieID("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->vtype, "");
    EXPECT_EQ(b->vepisode, 0);
    EXPECT_FALSE(b->updateTime);
    // There is no WHERE clause, so all four rows change. A time text that can't be parsed has to
    // read as no time, just like a missing one.
    SqlDBHelper::setUp()->executeUpdate("UPDATE nqPlayHistory SET vepisode=NULL, updateTime='not a time'");
    // The row is fetched again because the object read earlier still holds the values from before
    // the UPDATE.
    b = NQPlayHistoryCommand::searchByMovieID("b");
    EXPECT_EQ(b->vepisode, 0);
    EXPECT_FALSE(b->updateTime);

    EXPECT_TRUE(NQPlayHistoryCommand::deleteByMovieID("a"));
    // Rows a and b are now gone, one by movie id and one by row ID, which leaves c and d for the
    // count of 2 and for clean.
    EXPECT_TRUE(NQPlayHistoryCommand::deleteByID(b->ID));
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 2);
    EXPECT_TRUE(NQPlayHistoryCommand::clean());
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 0);
}

// A database of an app version before 3.8 gets the table from its upgrade step, and rows go in.
TEST_F(PlayHistoryCommandTest, UpgradeStepMakesTheTable) {
    // The table has to be gone first, otherwise its presence after the upgrade would prove
    // nothing.
    SqlDBHelper::dropTable("nqPlayHistory");
    ASSERT_FALSE(SqlDBHelper::isTableExist("nqPlayHistory"));
    SqlDBHelper::upgradeFromVersion("3.7");
    ASSERT_TRUE(SqlDBHelper::isTableExist("nqPlayHistory"));
    NQPlayHistoryCommand row;
    row.movie_id = "100001";
    row.offset = 42;
    ASSERT_TRUE(row.updateDB());
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("100001")->offset, 42);
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("100001")->cid, ""); // nil written as NULL, not the default
}

} // namespace
