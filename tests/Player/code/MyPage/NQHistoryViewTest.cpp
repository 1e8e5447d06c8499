// The play-record pop-up on a real play-history database, against the demo service's cloud record.

#include "Player/code/MyPage/NQHistoryView.h"

#include "Player/code/MyPage/NQPlayRecordCell.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "demo/src/CloudRoutes.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/sqlite/Database.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"
#include "ui/NQTableView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

namespace {

// Follows play records from rows written straight into the history table, through the pop-up's
// list, to the film handed to its delegate, whose last call is kept in this struct. Offline the
// list comes from the local table; with a login and a network, deleting and clearing also wait for
// the cloud while the indicator spins. The tests share one view instance, whose content can
// outlast a test, so those that go online let it settle before they act. Database and settings sit
// in a sandbox of each test's own.
struct Opened {
    std::string movieType, pid, title, vid;
    // No real position is negative, so a record opened at 0 can be told from no record opened at
    // all.
    int offset = -1;
};

class RecordingDelegate : public NQHistoryViewDelegate {
public:
    // Overwrites the previous opening, so when a call opens nothing the earlier values stay in
    // place. The unnamed int is not recorded.
    void playWithMovieTypeAndPidAndVTypeAndTitleAndVidAndOffset(const std::string& movieType, const std::string& pid,
                                                                int, const std::string& title, const std::string& vid,
                                                                int offset) override {
        opened = {movieType, pid, title, vid, offset};
    }
    Opened opened;
};

class HistoryViewTest : public servicetest::DemoServiceTest {
protected:
    // Every test starts offline; those that need the cloud switch the flags to Wi-Fi themselves.
    // The base runs first, and the cloud routes are then added to its service.
    void SetUp() override {
        DemoServiceTest::SetUp();
        demo::CloudRoutes::install(service);
        reachability->setFlags(net::FakeReachability::kNone);
    }
    // Runs before the fixture's members are destroyed, so the database is closed while the sandbox
    // still exists.
    void TearDown() override {
        DemoServiceTest::TearDown();
        SqlDBHelper::close();
    }
    ns::testing::TempSandbox sandbox; // a database and settings of the test's own
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    // Must stay below reachability: members are built in the order of declaration, and this one is
    // initialised from it.
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    // Writes the settings directly instead of going through a login. The token is the same for
    // everybody, so the uid alone tells users apart.
    static void logIn(const std::string& uid) {
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", uid}}));
        SettingManager::setUserCenterTVToken(std::string("TOKEN"));
    }
    // The last argument becomes the update time, which decides the place in the list, newest
    // first. A failed ASSERT leaves only this helper, and the calling test runs on.
    static void writeRow(const std::string& movieId, const std::string& vid, const std::string& name, int offset,
                         int duration, double seconds) {
        NQPlayHistoryCommand row;
        row.movie_id = movieId;
        row.cid = std::string("1");
        row.vid = vid;
        row.vnameCn = name;
        row.vtype = std::string("1");
        row.offset = offset;
        row.duration = duration;
        row.updateTime = ns::Date::fromSecondsSince1970(seconds);
        ASSERT_TRUE(row.updateDB());
    }
    // Sets the delegate anew each time, because the shared view may come from an earlier test with
    // another fixture's delegate. Offline callers read the rows straight after this returns.
    std::shared_ptr<NQHistoryView> open() {
        auto view = NQHistoryView::getInstance();
        view->setDelegate(delegate);
        view->refreshWithAnimatedFirstOpenedFlag(false, true);
        return view;
    }
    // Asks the table's data source for the cell, so it needs no drawn table. The row is the index
    // into dataArray, and a cell of another class comes back as null.
    static std::shared_ptr<NQPlayRecordCell> cell(NQHistoryView& view, int row) {
        return std::dynamic_pointer_cast<NQPlayRecordCell>(
            view.tableViewCellForRowAtIndexPath(view.historyTableView().get(), {0, row}));
    }
    // Counts the logged requests to the cloud controller with the given action. Each iterator is
    // compared with end() before it is read, and the resulting bool adds 0 or 1.
    std::size_t cloudRequests(const std::string& act) const {
        std::size_t n = 0;
        for (const auto& logged : service.requestLog()) {
            auto a = logged.params.find("act");
            auto c = logged.params.find("ctl");
            n += c != logged.params.end() && c->second == "cloud" && a != logged.params.end() && a->second == act;
        }
        return n;
    }
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST(PlayRecordCellTest, WatchedTexts) {
    // A duration of 0 outweighs the position, so 500 seconds still read as under a minute.
    // Leftover seconds are dropped: 3700 is 1 hour, 1 minute and 40 seconds and shows 1 hour 1
    // minute. A position at or past the end, such as 9000 of 100, counts as finished.
    const struct {
        int seconds, duration;
        const char* text;
    } cases[] = {
        {500, 0, "观看不足1分钟"}, {1800, 1800, "已看完"},           {59, 1800, "观看不足1分钟"},
        {60, 1800, "观看至1分钟"}, {3700, 7200, "观看至1小时1分钟"}, {-5, 100, "观看不足1分钟"},
        {9000, 100, "已看完"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NQPlayRecordCell::watchedText(c.seconds, c.duration), c.text) << c.seconds << "/" << c.duration;
    }
    EXPECT_EQ(NQPlayRecordCell::deviceIconName("2"), "play_record_mobile");
    EXPECT_EQ(NQPlayRecordCell::deviceIconName("5"), "play_record_pc");
    EXPECT_EQ(NQPlayRecordCell::deviceIconName("4"), "play_record_tv");
    // A code that is none of the three above falls back to the pad icon.
    EXPECT_EQ(NQPlayRecordCell::deviceIconName("x"), "play_record_pad");
}

// Offline, the local rows show newest first with the login tip as the footer; a record opens at its position,
// a single video (album id = video id) as movie type "3".
TEST_F(HistoryViewTest, OfflineShowsTheLocalRowsAndOpensOneAtItsPosition) {
    writeRow("100", "301", "长河 第1集", 754, 2700, 1'700'000'000);
    // Written 100 seconds later than the first row, so it becomes row 0. Its album and video ids
    // are equal, which makes it a single video.
    writeRow("205", "205", "单片", 3700, 7200, 1'700'000'100);
    const auto view = open();
    ASSERT_EQ(view->dataArray().size(), 2u);
    EXPECT_FALSE(view->showLoginTipLabel()->isHidden());
    EXPECT_EQ(view->historyTableView()->tableFooterView(), view->showLoginTipLabel());
    EXPECT_EQ(cell(*view, 0)->titleLbl()->text(), "单片");
    EXPECT_EQ(cell(*view, 0)->playtimesDescLbl()->text(), "观看至1小时1分钟");
    // 754 seconds are 12 minutes and 34 seconds; the 34 are dropped.
    EXPECT_EQ(cell(*view, 1)->playtimesDescLbl()->text(), "观看至12分钟");
    // Goes through the table's selection, while the next opening calls openRecord directly; both
    // have to reach the delegate.
    view->tableViewDidSelectRowAtIndexPath(view->historyTableView().get(), {0, 1});
    EXPECT_EQ(delegate->opened.movieType, "1");
    EXPECT_EQ(delegate->opened.pid, "100");
    EXPECT_EQ(delegate->opened.vid, "301");
    EXPECT_EQ(delegate->opened.offset, 754);
    view->openRecord(0);
    EXPECT_EQ(delegate->opened.movieType, "3");
    EXPECT_EQ(delegate->opened.offset, 3700);
}

// A row damaged on disk (texts in integer columns, no title, no time) still lists, reads as under a minute and
// opens at position 0.
TEST_F(HistoryViewTest, DamagedRowStillListsAndOpensAtTheStart) {
    writeRow("100", "301", "长河 第1集", 754, 2700, 1'700'000'000);
    // SQLite keeps text that is no number as text even in an integer column, so such rows can
    // exist. The statement has no WHERE, which is fine for a table holding one row.
    SqlDBHelper::setUp()->executeUpdate(
        "UPDATE nqPlayHistory SET offset='abc', duration='∞', vnameCn=NULL, updateTime='garbage'");
    const auto view = open();
    ASSERT_EQ(view->dataArray().size(), 1u);
    // A missing title shows as a single space, not as an empty text.
    EXPECT_EQ(cell(*view, 0)->titleLbl()->text(), " ");
    EXPECT_EQ(cell(*view, 0)->playtimesDescLbl()->text(), "观看不足1分钟");
    view->openRecord(0);
    // The recorder starts at -1, so 0 proves that the record was opened.
    EXPECT_EQ(delegate->opened.offset, 0);
    view->openRecord(5); // no such row: nothing
    EXPECT_EQ(delegate->opened.pid, "100");
}

// Edit mode: the delete button counts the selection; deleting offline removes the rows locally and the last
// one leaves edit mode with the edit button hidden.
TEST_F(HistoryViewTest, SelectingCountsAndDeletingTheLastLeavesEditMode) {
    writeRow("100", "301", "甲", 100, 2700, 1'700'000'000);
    writeRow("101", "302", "乙", 100, 2700, 1'700'000'001);
    const auto view = open();
    view->turnEditMode();
    ASSERT_TRUE(view->bEditing());
    // Each call flips the row's selection: the first two calls make the count 2, and the same two
    // buttons pressed again bring it back to none.
    view->setSelectedStatus(*cell(*view, 0)->selBtn());
    view->setSelectedStatus(*cell(*view, 1)->selBtn());
    EXPECT_EQ(view->delBtn()->titleForState(ui::ControlStateNormal), "删除(2)");
    EXPECT_TRUE(view->delBtn()->isEnabled());
    view->setSelectedStatus(*cell(*view, 1)->selBtn());
    view->setSelectedStatus(*cell(*view, 0)->selBtn());
    EXPECT_EQ(view->delBtn()->titleForState(ui::ControlStateNormal), "删除");
    EXPECT_FALSE(view->delBtn()->isEnabled());
    view->setSelectedStatus(*cell(*view, 0)->selBtn());
    view->setSelectedStatus(*cell(*view, 1)->selBtn());
    view->deleteFav(*view->delBtn());
    // Lets work queued by the deletion run before table and list are looked at.
    clock.runUntilIdle();
    // Asks the database itself, so a deletion that only emptied the list would fail here.
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 0);
    EXPECT_TRUE(view->dataArray().empty());
    EXPECT_FALSE(view->bEditing());
    EXPECT_TRUE(view->editBtn()->isHidden());
}

// Logged in with an empty cloud record, the local rows show without the footer; a cloud delete is confirmed and
// the list asked again; clearing empties the list only once the cloud confirms.
TEST_F(HistoryViewTest, LoggedInEmptyCloudThenDeleteAndClearGoThroughTheCloud) {
    reachability->setFlags(net::FakeReachability::kWifi);
    logIn("42");
    writeRow("100", "301", "甲", 100, 2700, 1'700'000'000);
    writeRow("101", "302", "乙", 200, 2700, 1'700'000'001);
    auto view = NQHistoryView::getInstance();
    view->setDelegate(delegate);
    // The shared view may still list an earlier opening's rows, without an indicator, until the cloud answers.
    ASSERT_TRUE(waitFor([&] { return !view->indicatorView()->isAnimating() && view->dataArray().size() == 2; }));
    view->refreshWithAnimatedFirstOpenedFlag(false, true);
    view->show(false);
    EXPECT_EQ(view->historyTableView()->tableFooterView(), nullptr);

    view->turnEditMode();
    view->setSelectedStatus(*cell(*view, 0)->selBtn());
    view->deleteFav(*view->delBtn());
    EXPECT_TRUE(view->indicatorView()->isAnimating());
    EXPECT_FALSE(view->editBtn()->isUserInteractionEnabled());
    ASSERT_TRUE(waitFor([&] { return view->dataArray().size() == 1 && !view->indicatorView()->isAnimating(); }));
    // Row 0 was the newer record, "101", so the older one is left.
    EXPECT_EQ(view->dataArray().front()->movie_id, "100");
    EXPECT_TRUE(view->editBtn()->isUserInteractionEnabled());

    view->alertViewClickedButtonAtIndex(*std::make_shared<ui::AlertView>("", "", std::weak_ptr<ui::AlertViewDelegate>(),
                                                                         std::nullopt, std::vector<std::string>{})
                                             .get(),
                                        1); // another alert: nothing
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 1);
    auto alert = std::make_shared<ui::AlertView>("", "", std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                 std::vector<std::string>{});
    alert->setTag(NQHistoryView::kClearAlertTag);
    view->alertViewClickedButtonAtIndex(*alert, 1);
    // The local table is emptied at once, ahead of the cloud's answer, so for a moment it has no
    // rows while the list still shows one.
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 0);
    EXPECT_EQ(view->dataArray().size(), 1u); // until the cloud confirms
    ASSERT_TRUE(waitFor([&] { return view->dataArray().empty(); }));
    EXPECT_FALSE(view->indicatorView()->isAnimating());
    // The instance is shared, so it is taken off the window for the next test.
    view->close(false);
}

// A cloud that refuses the delete never confirms: after the wait the buttons work again and the list shows the
// local table.
TEST_F(HistoryViewTest, UnconfirmedCloudDeleteGivesTheButtonsBack) {
    reachability->setFlags(net::FakeReachability::kWifi);
    logIn(demo::CloudRoutes::kRefusingUser);
    writeRow("100", "301", "甲", 100, 2700, 1'700'000'000);
    writeRow("101", "302", "乙", 200, 2700, 1'700'000'001);
    auto view = NQHistoryView::getInstance();
    ASSERT_TRUE(waitFor([&] { return !view->indicatorView()->isAnimating(); }));
    view->refreshWithAnimatedFirstOpenedFlag(false, true);
    view->show(false);
    view->turnEditMode();
    view->setSelectedStatus(*cell(*view, 0)->selBtn());
    view->deleteFav(*view->delBtn());
    // The clock must not be moved before the request has reached the service; otherwise the wait
    // could run out with nothing having been refused.
    ASSERT_TRUE(waitFor([&] { return cloudRequests("del") == 1; }));
    clock.runUntilIdle();
    // Stops one second short of the limit and then goes one past it. With a limit of 10, the
    // indicator would still spin at 9 and be gone at 11.
    clock.advance(NQHistoryView::kCloudConfirmTimeout - 1);
    EXPECT_TRUE(view->indicatorView()->isAnimating());
    clock.advance(2);
    EXPECT_FALSE(view->indicatorView()->isAnimating());
    EXPECT_TRUE(view->delBtn()->isUserInteractionEnabled());
    // One row, not two: the record deleted locally stays deleted although the cloud refused.
    EXPECT_EQ(view->dataArray().size(), 1u);
    view->close(false);
}

} // namespace
