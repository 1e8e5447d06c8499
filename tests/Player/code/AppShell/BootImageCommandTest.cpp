/*
 * Checks the stored boot pictures by writing rows through BootImageCommand's static functions and
 * reading them back from the database. A row's name is its key, and its priority decides how its
 * dates count: rows of priority 0 and 1 need both dates and are read only while current, while ad
 * pictures, priority 2, are read whatever their dates. Each test works in its own sandbox under a
 * manual clock, with the times laid out around one fixed `now`. The last test runs the same insert
 * and search on a table made by the upgrade steps.
 */
#include "Player/code/AppShell/BootImageCommand.h"

#include "Utility/SqlDBHelper.h"
#include "platform/foundation/ManualClock.h"
#include "platform/sqlite/Database.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BootImageCommandTest : public ::testing::Test {
protected:
    // The body of a destructor runs before the members are destroyed, so the database is closed
    // while its sandbox still exists.
    ~BootImageCommandTest() override { SqlDBHelper::close(); }

    // Keeps the order of the rows, so the comparisons below check the reading order, which is that
    // of insertion, along with the selection.
    static std::vector<std::string> names(const std::vector<BootImageCommand>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) {
            out.push_back(r.name);
        }
        return out;
    }
    // Type "1" and movie id "500" are fixed here; the upgrade test reads them back.
    static bool insert(const std::string& name, std::optional<ns::Date> start, std::optional<ns::Date> end,
                       int priority) {
        return BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(name, start, end, priority,
                                                                                             "1", "500");
    }

    // The order of these members matters: `now` is initialised last, when the manual clock is
    // already in place, and so is that clock's time.
    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    ns::Date now = ns::Date::now();
};

TEST_F(BootImageCommandTest, InsertingANameTwiceUpdatesItsRowInPlace) {
    ASSERT_TRUE(insert("http://pics/a.jpg", now.addingTimeInterval(-60), now.addingTimeInterval(60), 0));
    const int id = BootImageCommand::searchByName("http://pics/a.jpg")->id;
    ASSERT_TRUE(BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(
        "http://pics/a.jpg", now.addingTimeInterval(-10), now.addingTimeInterval(3600), 1, "2", "501"));

    const auto all = BootImageCommand::searchAll();
    ASSERT_EQ(all.size(), 1u);
    const BootImageCommand& row = all.front();
    // The same id shows that the row was updated and not deleted and inserted again.
    EXPECT_EQ(row.id, id);
    EXPECT_EQ(row.priority, 1);
    EXPECT_EQ(row.type, "2");
    EXPECT_EQ(row.movieID, "501");
    ASSERT_TRUE(row.endtime);
    // A difference of up to a second is allowed, so the test does not demand that fractions of a
    // second survive storage.
    EXPECT_NEAR(row.endtime->timeIntervalSince1970(), now.addingTimeInterval(3600).timeIntervalSince1970(), 1.0);
}

TEST_F(BootImageCommandTest, RefusedRowsWriteNothingAndAdPicturesMayComeWithoutDates) {
    EXPECT_FALSE(insert("", now, now.addingTimeInterval(60), 0));
    EXPECT_FALSE(insert("   ", now, now.addingTimeInterval(60), 0));
    // One missing date is enough for a refusal, whether it is the end, as here, or the start, as
    // in the next line.
    EXPECT_FALSE(insert("http://pics/no-end.jpg", now, std::nullopt, 0));
    EXPECT_FALSE(insert("http://pics/no-start.jpg", std::nullopt, now, 1));
    EXPECT_TRUE(BootImageCommand::searchAll().empty());

    ASSERT_TRUE(insert("http://ads/boot.jpg", std::nullopt, std::nullopt, 2));
    const auto ads = BootImageCommand::searchNotOutOfDateByPriority(2);
    ASSERT_EQ(ads.size(), 1u);
    // Missing dates come back as missing, not as a date made from zero.
    EXPECT_FALSE(ads.front().starttime);
    EXPECT_FALSE(ads.front().endtime);
}

TEST_F(BootImageCommandTest, OnlyCurrentRowsAreReadExceptForAdPictures) {
    const ns::Date past = now.addingTimeInterval(-3600);
    ASSERT_TRUE(insert("current-0", past, now.addingTimeInterval(3600), 0));
    ASSERT_TRUE(insert("ended-a-second-ago", past, now.addingTimeInterval(-1), 0));
    ASSERT_TRUE(insert("starts-later", now.addingTimeInterval(5), now.addingTimeInterval(3600), 0));
    ASSERT_TRUE(insert("current-top", past, now.addingTimeInterval(3600), 1));
    ASSERT_TRUE(insert("expired-ad", past, now.addingTimeInterval(-60), 2));
    ASSERT_TRUE(insert("undated-ad", std::nullopt, std::nullopt, 2));

    using V = std::vector<std::string>;
    // The expired row and the undated one are left out for their priority, the other two for their
    // dates: one ended a second ago, one starts in five.
    EXPECT_EQ(names(BootImageCommand::searchNotOutOfDateExceptPriority(2)), (V{"current-0", "current-top"}));
    EXPECT_EQ(names(BootImageCommand::searchNotOutOfDateByPriority(0)), (V{"current-0"}));
    EXPECT_EQ(names(BootImageCommand::searchNotOutOfDateByPriority(1)), (V{"current-top"}));
    EXPECT_EQ(names(BootImageCommand::searchNotOutOfDateByPriority(2)), (V{"expired-ad", "undated-ad"}));
    EXPECT_EQ(BootImageCommand::searchAll().size(), 6u);

    // A row that starts exactly now is not current yet.
    ASSERT_TRUE(insert("starts-now", now, now.addingTimeInterval(60), 0));
    // The clock has not moved since `now` was read, so start and present are equal; the start has
    // to lie strictly before the present.
    EXPECT_EQ(names(BootImageCommand::searchNotOutOfDateByPriority(0)), (V{"current-0"}));
}

TEST_F(BootImageCommandTest, NamesWithQuotesAndDeletesByNameAndPriority) {
    const std::string quoted = "http://pics/it's \"boot\".jpg";
    ASSERT_TRUE(insert(quoted, now.addingTimeInterval(-1), now.addingTimeInterval(60), 0));
    // The same name again, so this changes the priority of the first row from 0 to 1 and adds
    // none. The quotes have to survive the insert, the search and the delete, though a single
    // quote also ends a text literal in SQL.
    ASSERT_TRUE(insert(quoted, now.addingTimeInterval(-1), now.addingTimeInterval(90), 1));
    ASSERT_TRUE(insert("top", now.addingTimeInterval(-1), now.addingTimeInterval(60), 1));
    ASSERT_TRUE(insert("ad-1", std::nullopt, std::nullopt, 2));
    ASSERT_TRUE(insert("ad-2", now, now, 2));
    ASSERT_EQ(BootImageCommand::searchByName(quoted)->priority, 1);
    EXPECT_FALSE(BootImageCommand::searchByName("nobody"));

    EXPECT_TRUE(BootImageCommand::deleteByPriority(2));
    // The updated row keeps its place before "top", and with priority 1 it is untouched by the
    // delete for 2.
    EXPECT_EQ(names(BootImageCommand::searchAll()), (std::vector<std::string>{quoted, "top"}));
    EXPECT_TRUE(BootImageCommand::deleteByName(quoted));
    EXPECT_EQ(names(BootImageCommand::searchAll()), (std::vector<std::string>{"top"}));
}

TEST_F(BootImageCommandTest, TheUpgradedTableOfAnOldVersionTakesRows) {
    // A 2.5 installation had no table; its steps make it and add the later columns.
    SqlDBHelper::dropTable("bootimage");
    // Makes sure the table is really gone, since otherwise the check after the upgrade would prove
    // nothing.
    ASSERT_FALSE(SqlDBHelper::isTableExist("bootimage"));
    SqlDBHelper::upgradeFromVersion("2.5");
    ASSERT_TRUE(SqlDBHelper::isTableExist("bootimage"));
    ASSERT_TRUE(insert("after-upgrade", now.addingTimeInterval(-1), now.addingTimeInterval(60), 0));
    const auto row = BootImageCommand::searchByName("after-upgrade");
    ASSERT_TRUE(row);
    // Reading both values back shows that the upgraded table has columns for them.
    EXPECT_EQ(row->type, "1");
    EXPECT_EQ(row->movieID, "500");
}

} // namespace
