/*
 * Checks a data source that keeps a flat list together with the same items cut into groups, and a
 * paged one that asks its delegate for one page at a time and appends the answers. `Pages` plays
 * the server: it notes the request number when asked and answers only when the test says so, which
 * lets answers come late, twice or after a failure. An answer given with a request number is taken
 * only while that request is pending; an accepted answer, a failure or a clear ends it.
 */
#include "ui/NQDynamicDataSource.h"
#include "ui/NQStaticDataSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Items = NQStaticDataSource::Items;

// Consecutive values, so that a lost, doubled or misplaced item shows: `numbers(5, 3)` is 5, 6, 7.
// A count of 0 gives an empty array, not an absent value.
ns::Value numbers(int from, int count) {
    ns::Value::Items items;
    for (int i = 0; i < count; ++i) {
        items.emplace_back(from + i);
    }
    return ns::Value::arrayOf(std::move(items));
}

std::vector<std::size_t> groupSizes(const NQStaticDataSource::Groups& groups) {
    std::vector<std::size_t> sizes;
    for (const auto& g : groups) {
        sizes.push_back(g.size());
    }
    return sizes;
}

// Joined in order, the groups must give the flat list again; tests compare the two to see that
// they have not drifted apart.
Items flatten(const NQStaticDataSource::Groups& groups) {
    Items all;
    for (const auto& g : groups) {
        all.insert(all.end(), g.begin(), g.end());
    }
    return all;
}

// Records what the source asks and says; answers are given by the test, as a server's would be later.
class Pages : public NQDynamicDataSourceDelegate {
public:
    void getPageDataPageSize(int pageIndex, int pageSize) override {
        asked.push_back(pageIndex);
        EXPECT_EQ(pageSize, 30);
        // Read inside the call, so the source must have set the pending request before it asks its
        // delegate.
        request = source->pendingRequest();
    }
    void loadStateChanged(bool loading) override { states.push_back(loading); }
    void lastPageLoaded() override { ++lastPages; }

    // The server's answer for the page asked last: 95 items in all.
    bool answer(std::uint64_t forRequest, int total = 95) {
        const int index = asked.back();
        // Cuts the last page short: for index 3 of 95 items, 95 - 90 = 5. Past the end the
        // difference is negative and becomes 0.
        const int count = std::max(0, std::min(30, total - index * 30));
        return source->appendDataCountRequest(numbers(index * 30, count), total, forRequest);
    }

    NQDynamicDataSource* source = nullptr;
    std::vector<int> asked;
    std::vector<bool> states;
    // Overwritten by each ask; a test that needs an older number has to copy it first.
    std::uint64_t request = 0;
    int lastPages = 0;
};

TEST(StaticDataSourceTest, SetDataTakesOnlyArraysAndKeepsGroupsInStep) {
    NQStaticDataSource source(4);
    source.setData(numbers(0, 10));
    EXPECT_EQ(source.getData().size(), 10u);
    EXPECT_EQ(groupSizes(source.getGroupData()), (std::vector<std::size_t>{4, 4, 2}));
    EXPECT_EQ(flatten(source.getGroupData()), source.getData());

    source.setData(ns::Value());         // absent: unchanged
    source.setData(ns::Value("a text")); // not an array: unchanged
    EXPECT_EQ(source.getData().size(), 10u);

    source.setGroupSize(0); // no grouping: the groups stay as they were
    EXPECT_EQ(groupSizes(source.getGroupData()), (std::vector<std::size_t>{4, 4, 2}));
    // A new size regroups the items already held, without new data: 10 items in threes leave one
    // over.
    source.setGroupSize(3);
    EXPECT_EQ(groupSizes(source.getGroupData()), (std::vector<std::size_t>{3, 3, 3, 1}));

    // An empty array is real data and replaces the items, unlike the absent value above.
    source.setData(ns::Value::emptyArray());
    EXPECT_TRUE(source.getData().empty());
    EXPECT_TRUE(source.getGroupData().empty());

    source.setData(numbers(0, 5));
    source.clear();
    EXPECT_TRUE(source.getData().empty());
    // Clearing drops the items but keeps the setting.
    EXPECT_EQ(source.groupSize(), 3);
}

TEST(StaticDataSourceTest, AppendingTopsUpAShortLastGroupFirst) {
    NQStaticDataSource::Groups groups;
    NQStaticDataSource::appendItemsToGroups(groups, numbers(0, 5).items(), 0, 4);
    // Index 2 of the items 5 to 10 is 7, so four are added. Three of them fill the group that held
    // only 4, and the last, 10, opens a new one.
    NQStaticDataSource::appendItemsToGroups(groups, numbers(5, 6).items(), 2, 4); // items 7..10
    EXPECT_EQ(groupSizes(groups), (std::vector<std::size_t>{4, 4, 1}));
    EXPECT_EQ(groups[1], (Items{4, 7, 8, 9}));
    NQStaticDataSource::appendItemsToGroups(groups, numbers(0, 3).items(), 3, 4); // start past the end: nothing
    EXPECT_EQ(groupSizes(groups), (std::vector<std::size_t>{4, 4, 1}));
}

class DynamicDataSourceTest : public ::testing::Test {
protected:
    // Set here because the two need each other: `pages` is declared first, as the source takes it
    // when built, and learns of the source only afterwards.
    void SetUp() override { pages->source = &source; }
    std::shared_ptr<Pages> pages = std::make_shared<Pages>();
    NQDynamicDataSource source{30, pages};
};

TEST_F(DynamicDataSourceTest, NinetyFiveItemsArriveInFourPagesAndTheLastIsReportedOnce) {
    // Until the first page has arrived the total is unknown, which is told apart from a total of
    // 0.
    EXPECT_EQ(source.getDataCount(), -1);
    const std::vector<std::size_t> expected{30, 60, 90, 95};
    for (int page = 0; page < 4; ++page) {
        source.beginGetNextPageData();
        ASSERT_EQ(pages->asked.back(), page);
        EXPECT_TRUE(source.isLoading());
        source.beginGetNextPageData(); // a second ask while the page is on its way sends nothing
        EXPECT_EQ(pages->asked.size(), std::size_t(page + 1));
        ASSERT_TRUE(pages->answer(pages->request));
        EXPECT_FALSE(source.isLoading());
        EXPECT_EQ(source.pageIndex(), page + 1);
        EXPECT_EQ(source.getData().size(), expected[std::size_t(page)]);
        // All is loaded once the pages fetched could hold the total: three give 90, less than 95,
        // and four give 120.
        EXPECT_EQ(source.isAllLoaded(), page == 3);
    }
    EXPECT_EQ(source.getDataCount(), 95);
    EXPECT_EQ(source.getData().back(), ns::Value(94));
    EXPECT_EQ(pages->lastPages, 1);
    // One pair for each page; the ignored second asks add nothing.
    EXPECT_EQ(pages->states, (std::vector<bool>{true, false, true, false, true, false, true, false}));
}

TEST_F(DynamicDataSourceTest, TotalsDecideWhenAllIsLoaded) {
    struct Case {
        int total;
        int firstPage;
        bool allLoaded;
    };
    for (const Case& c : {Case{45, 30, false}, Case{30, 30, true}, Case{0, 0, true}, Case{31, 30, false}}) {
        SCOPED_TRACE(c.total);
        // Each case starts again from page 0 with an unknown total.
        source.clear();
        pages->lastPages = 0;
        source.beginGetNextPageData();
        source.appendDataCount(numbers(0, c.firstPage), c.total);
        EXPECT_EQ(source.isAllLoaded(), c.allLoaded);
        // An answer without items still counts as a page.
        EXPECT_EQ(source.pageIndex(), 1);
        EXPECT_EQ(pages->lastPages, c.allLoaded ? 1 : 0);
    }
    // Only the first page's count is the total.
    source.beginGetNextPageData();
    // Goes on from the last case, whose total was 31. Two pages cover 60, enough for 31; had the
    // 500 been taken, more pages would still be due.
    source.appendDataCount(numbers(30, 1), 500);
    EXPECT_EQ(source.getDataCount(), 31);
    EXPECT_TRUE(source.isAllLoaded());
}

TEST_F(DynamicDataSourceTest, GroupsContinueAcrossPages) {
    source.setGroupSize(6);
    for (int page = 0; page < 2; ++page) {
        source.beginGetNextPageData();
        pages->answer(pages->request);
    }
    EXPECT_EQ(groupSizes(source.getGroupData()), std::vector<std::size_t>(10, 6));

    source.setGroupSize(7); // 60 items: eight of 7, one of 4; the next page tops the short one up
    source.beginGetNextPageData();
    pages->answer(pages->request);
    EXPECT_EQ(source.getGroupData().size(), 13u); // 90 = 12 * 7 + 6
    // Group 8 held 56 to 59 and takes the first three items of the new page; the rest open new
    // groups.
    EXPECT_EQ(source.getGroupData()[8], (Items{56, 57, 58, 59, 60, 61, 62}));
    EXPECT_EQ(flatten(source.getGroupData()), source.getData());
}

TEST_F(DynamicDataSourceTest, AFailedPageEndsLoadingAndIsAskedAgain) {
    source.beginGetNextPageData();
    pages->answer(pages->request);
    source.beginGetNextPageData();
    // Copied, because the next ask replaces the number in `pages`.
    const auto failed = pages->request;
    ASSERT_TRUE(source.pageFailed(failed));
    EXPECT_FALSE(source.isLoading());
    // The index moves only when a page arrives, so the next ask is for page 1 again.
    EXPECT_EQ(source.pageIndex(), 1);
    EXPECT_EQ(pages->states.back(), false);
    EXPECT_FALSE(source.pageFailed(failed)); // reported twice: the second changes nothing

    source.beginGetNextPageData();
    EXPECT_EQ(pages->asked, (std::vector<int>{0, 1, 1}));
    EXPECT_FALSE(source.appendDataCountRequest(numbers(30, 30), 95, failed)); // the failed one answering after all
    ASSERT_TRUE(pages->answer(pages->request));
    EXPECT_EQ(source.getData().size(), 60u);
}

TEST_F(DynamicDataSourceTest, APageAskedBeforeClearIsDropped) {
    source.beginGetNextPageData();
    const auto beforeClear = pages->request;
    source.clear();
    EXPECT_FALSE(source.isLoading());
    // 0 stands for no pending request.
    EXPECT_EQ(source.pendingRequest(), 0u);
    // The clear itself reports the end of loading; otherwise a listener would go on showing a page
    // that is never accepted.
    EXPECT_EQ(pages->states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(pages->answer(beforeClear));
    EXPECT_TRUE(source.getData().empty());
    EXPECT_EQ(source.pageIndex(), 0);
    EXPECT_EQ(source.getDataCount(), -1);

    // The cleared source asks page 0 again; the old answer arriving now is still refused.
    source.beginGetNextPageData();
    EXPECT_EQ(pages->asked, (std::vector<int>{0, 0}));
    // Values from 1000 on cannot be mistaken for the right page: had they been taken, the first
    // item would not be 0.
    EXPECT_FALSE(source.appendDataCountRequest(numbers(1000, 30), 95, beforeClear));
    ASSERT_TRUE(pages->answer(pages->request));
    EXPECT_EQ(source.getData().front(), ns::Value(0));
    // Taking an answer uses up its request number, so a repeat cannot append the items again.
    EXPECT_FALSE(pages->answer(pages->request)); // the same answer twice
    EXPECT_EQ(source.getData().size(), 30u);
}

TEST_F(DynamicDataSourceTest, WithoutADelegateNothingBreaks) {
    NQDynamicDataSource orphan(30, {});
    orphan.beginGetNextPageData();
    EXPECT_TRUE(orphan.isLoading());
    // Something that is no array adds no items, but the page still counts, so the source does not
    // stay loading.
    orphan.appendDataCount(ns::Value("not a page"), 10); // an empty page
    EXPECT_TRUE(orphan.isAllLoaded());                   // 30 >= 10
    EXPECT_EQ(orphan.pageIndex(), 1);
}

} // namespace
