/*
 * Drives a paged grid of apps, with a channel selector and a picture carousel above it, against a
 * demo service and checks the page's state after the answers. Two small tests need no service; the
 * others share a fixture that builds the page and waits for its first answer. A request follows a
 * fixed order: save the answer counter, trigger, wait for the counter to move, then drain the main
 * run loop so that queued handlers have run before the checks. Faults and reachability flags steer
 * what the page receives, and have to be put back before a normal request is expected.
 */
#include "Player/code/Catalogue/NQExchangeAppViewController.h"

#include "Player/code/Catalogue/NQRecommendAppCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ScrollView.h"
#include "service/NQRequestURLManager.h"
#include "tests/Player/code/Catalogue/CataloguePageTest.h"
#include "tests/service/JSONFixtures.h"
#include "ui/LoadingView.h"
#include "ui/NQDropDownRefreshMatrixView.h"
#include "ui/NQImageView.h"
#include "ui/NQPageControl.h"
#include "ui/NQUI7SgementedControl.h"

#include <gtest/gtest.h>

namespace {

TEST(NQRecommentAppModelTest, ListsAreOptionalAndTheTotalIsAnInteger) {
    // The total comes as the text "45" and has to read as the number 45. The two lists absent from
    // this JSON come back as null, not as empty lists.
    auto model = NQJSONModel::modelWithJSON<NQRecommentAppModel>(
        servicetest::parse(R"({"exchange":{"data":[{"name":"a"}],"total":"45"}})"));
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->exchangefocus());
    EXPECT_FALSE(model->exchangechannel());
    EXPECT_EQ(model->exchange()->totalCount(), 45);
    auto none = NQJSONModel::modelWithJSON<NQRecommentAppModel>(servicetest::parse(R"({"exchange":{}})"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->exchange()->totalCount(), 0);
}

TEST(NQRecommendAppCellTest, PressFeedbackIsASingleViewUntilTheTouchEnds) {
    const auto cell = ns::make<NQRecommendAppCell>(ui::TableViewCellStyle::Default, "matrixPortraitCell");
    cell->NQImageViewTouchBegin(cell->bgView().get());
    // A second begin without an end in between must not stack another view; the loop below would
    // then count 2.
    cell->NQImageViewTouchBegin(cell->bgView().get());
    int presses = 0;
    for (const auto& view : cell->contentView()->subviews()) {
        presses += view->tag() == NQRecommendAppCell::kPressTag;
    }
    EXPECT_EQ(presses, 1);
    cell->NQImageViewTouchEnd(cell->bgView().get());
    EXPECT_FALSE(cell->contentView()->viewWithTag(NQRecommendAppCell::kPressTag));
}

class ExchangePageTest : public cataloguetest::CataloguePageTest {
protected:
    // The page is released first, so that it is destroyed while the base fixture's service and
    // clock are still set up.
    void TearDown() override {
        page.reset();
        CataloguePageTest::TearDown();
    }
    void open() {
        page = std::make_shared<NQExchangeAppViewController>();
        // Read before view(), which sets off the first request; read afterwards, an answer already
        // counted would be missed and the wait would run out.
        const int before = answered;
        page->view();
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
        ns::RunLoop::main().runUntilIdle();
    }
    void nextPage() {
        const int before = answered;
        page->DropDownRefreshViewLoadData();
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
        ns::RunLoop::main().runUntilIdle();
    }
    // Gives the first logged request for that page, or an empty string if there was none. The
    // slash after the number keeps page 1 from matching page 10.
    std::string pagePath(int number) const {
        for (const auto& entry : service.requestLog()) {
            if (entry.path.find("/ctl/exchange/") != std::string::npos &&
                entry.path.find("/page/" + std::to_string(number) + "/") != std::string::npos) {
                return entry.path;
            }
        }
        return "";
    }
    std::shared_ptr<NQExchangeAppViewController> page;
};

TEST_F(ExchangePageTest, FirstPageNamesItsChannelAndPagesRaiseOnlyWhenTheyArrive) {
    open();
    // The path goes from act/index straight to the page number, so the request carries no channel
    // there; currentExid is 11 only once the answer is in.
    EXPECT_NE(pagePath(1).find("/act/index/page/1/pagesize/30/"), std::string::npos) << "no channel asked for";
    EXPECT_EQ(page->currentExid(), std::optional<std::string>("11"));
    ASSERT_TRUE(page->segement());
    EXPECT_EQ(page->segement()->numberOfSegments(), 3u);
    EXPECT_EQ(page->segement()->selectedSegmentIndex(), 0);
    ASSERT_EQ(page->dataArray().size(), 30u);
    // Three apps make a row and a row is a section: 30 apps give 10, 45 give 15, and 7 give 3 with
    // the last one partly filled.
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->appMatrixView().get()), 10);
    EXPECT_EQ(page->startNumber(), 30);

    // Page 2 fails: the grid may ask again, and asks for page 2 again.
    const std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(110, {"11", "2"});
    // The fault is keyed by the path from /android/ on, so the scheme and host are cut off the
    // formatted URL.
    const std::string path = url.substr(url.find("/android/"));
    demo::Fault fault;
    fault.status = 500;
    service.setFault(path, fault);
    const int beforeFailure = answered;
    page->DropDownRefreshViewLoadData();
    // The failure's answer is handled before the next request, or it would be taken for that request's.
    ASSERT_TRUE(waitFor([&] { return answered > beforeFailure; }));
    ASSERT_FALSE(pagePath(2).empty());
    ASSERT_TRUE(waitFor([&] { return !page->appMatrixView()->isGettingNextPage(); }));
    ns::RunLoop::main().runUntilIdle();
    // The page number goes up on success alone. Staying at 1 is what makes the next request ask
    // for page 2 again instead of skipping to 3.
    EXPECT_EQ(page->currentPage(), 1) << "a failed page is not counted";
    EXPECT_EQ(page->dataArray().size(), 30u);
    service.clearFault(path);
    // pagePath returns the first match, so the failed request for page 2 would satisfy the check
    // below if it stayed in the log.
    service.clearRequestLog();
    nextPage();
    EXPECT_FALSE(pagePath(2).empty()) << "the failed page is asked for again";
    EXPECT_EQ(page->currentPage(), 2);
    EXPECT_EQ(page->dataArray().size(), 45u);
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->appMatrixView().get()), 15);
    EXPECT_FALSE(page->isNeedRefresh()) << "no third page of 45";

    // Offline, a next page is not sent and the grid is not left loading.
    reachability->setFlags(0);
    page->DropDownRefreshViewLoadData();
    // Checked without waiting or draining the loop: the offline case has to lower the flag before
    // the call returns.
    EXPECT_FALSE(page->appMatrixView()->isGettingNextPage());
    reachability->setFlags(net::ReachabilityReachable);

    // Another channel: page 1 of it replaces the list; 7 apps give rows of 3, 3 and 1 (the last 111 tall).
    const int before = answered;
    // A tap is played in two steps: the control's index is set, then the page's action is called
    // by hand with the same index.
    page->segement()->setSelectedSegmentIndex(1);
    page->segementAction(1);
    ASSERT_TRUE(waitFor([&] { return answered > before; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->currentExid(), std::optional<std::string>("12"));
    ASSERT_EQ(page->dataArray().size(), 7u);
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->appMatrixView().get()), 3);
    EXPECT_EQ(page->matrixViewNumberOfCellsInSection(page->appMatrixView().get(), 2), 1);
    EXPECT_EQ(page->matrixCellHeightHeightForRowAtIndexPath(page->appMatrixView().get(), {2, 0}), 111);
    EXPECT_EQ(page->matrixCellHeightHeightForRowAtIndexPath(page->appMatrixView().get(), {0, 0}), 101);
    EXPECT_FALSE(page->isNeedRefresh());
}

TEST_F(ExchangePageTest, ANewChannelWinsOverThePageStillLoadingAndNextPagesShowNoLoadingBox) {
    open();
    EXPECT_TRUE(page->imageLogo()->isHidden()) << "the back arrow takes the logo's place";
    EXPECT_TRUE(page->logoBtn()->isHidden());
    auto spinning = [&] { return page->ltloadingView()->activityIndicatorView()->isAnimating(); };
    EXPECT_FALSE(spinning());

    // Offline, the grid scrolled to its end asks for page 2: nothing is sent and the grid may ask again.
    auto grid = page->appMatrixView();
    auto toEnd = [&] {
        // Content height minus visible height is the lowest scroll position. The delegate method
        // is then called by hand, as if the grid had reported the scroll.
        grid->setContentOffset({0, grid->contentSize().height - grid->frame().size.height});
        page->scrollViewDidScroll(grid.get());
        ns::RunLoop::main().runUntilIdle();
    };
    reachability->setFlags(0);
    toEnd();
    EXPECT_TRUE(pagePath(2).empty());
    EXPECT_FALSE(grid->isGettingNextPage());
    reachability->setFlags(net::ReachabilityReachable);

    // Page 2 of the first channel is slow; the user picks the second channel meanwhile.
    const std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(110, {"11", "2"});
    demo::Fault slow;
    // The delay keeps page 2 of channel 11 under way while channel 12 is chosen, so that two
    // requests overlap.
    slow.delay = 0.3;
    service.setFault(url.substr(url.find("/android/")), slow);
    const int before = answered;
    page->DropDownRefreshViewLoadData();
    EXPECT_FALSE(spinning()) << "a next page of a channel of known size loads under the grid's footer";
    page->segement()->setSelectedSegmentIndex(1);
    page->segementAction(1);
    EXPECT_TRUE(spinning());
    // Both answers are awaited, the dropped one included. Checking after the first could miss a
    // late page being appended, which would show as 7 + 15 = 22 apps.
    ASSERT_TRUE(waitFor([&] { return answered >= before + 2; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->currentExid(), std::optional<std::string>("12"));
    EXPECT_EQ(page->dataArray().size(), 7u) << "only the chosen channel's apps";
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(page->appMatrixView()->isGettingNextPage());
}

TEST_F(ExchangePageTest, CarouselPairsAndOnlyWebAddressesOpen) {
    open();
    // 4 pictures: 2 dots; strip pages (2,3), (0,1), (2,3), (0,1), starting at the first real page.
    EXPECT_EQ(page->focusPageCount(), 4);
    EXPECT_EQ(page->pageControl()->numberOfPages(), 2);
    // The strip starts with a copy of the last pair at x 0, so the first real pair lies one page
    // width, 1024, further on.
    EXPECT_EQ(page->focusView()->contentOffset().x, 1024);
    EXPECT_FALSE(page->topView()->isHidden());
    std::vector<int> tags;
    for (const auto& view : page->focusView()->subviews()) {
        if (std::dynamic_pointer_cast<NQImageView>(view)) {
            tags.push_back(view->tag());
        }
    }
    // A tag is 1000 plus the picture's index from zero, so a copy carries the tag of its original
    // and a tap on either leads to the same picture.
    EXPECT_EQ(tags, (std::vector<int>{1002, 1003, 1000, 1001, 1002, 1003, 1000, 1001}));
    EXPECT_FALSE(page->isTimerRunning()) << "the carousel waits for a first swipe";

    // Subview 5 has tag 1003, which is picture 3 from zero and is reported as position 4. Subview
    // 2, used below, has tag 1000, the first picture.
    auto picture = std::dynamic_pointer_cast<NQImageView>(page->focusView()->subviews()[5]);
    page->NQImageViewTouchEnd(picture.get()); // right picture of the second real page
    ASSERT_TRUE(page->lastAction());
    EXPECT_EQ(page->lastAction()->category, 29);
    EXPECT_EQ(page->lastAction()->position, 4);
    EXPECT_FALSE(page->lastAction()->success) << "a tel: address is not opened";
    auto first = std::dynamic_pointer_cast<NQImageView>(page->focusView()->subviews()[2]);
    page->NQImageViewTouchEnd(first.get());
    EXPECT_TRUE(page->lastAction()->success);

    // The column comes first, then the row: 1 * 3 + 2 = 5 from zero, reported as position 6.
    page->jumpToUrl(2, 1); // app 6: a file: address
    EXPECT_EQ(page->lastAction()->category, 30);
    EXPECT_EQ(page->lastAction()->position, 6);
    EXPECT_FALSE(page->lastAction()->success);
    page->jumpToUrl(0, 0);
    EXPECT_TRUE(page->lastAction()->success);
    EXPECT_NE(page->lastAction()->url.find("http://"), std::string::npos);

    // After a swipe comes to rest the pictures advance every 5 s.
    page->scrollViewDidEndDecelerating(page->focusView().get());
    EXPECT_TRUE(page->isTimerRunning());
    // Counting strip pages from zero, the carousel rests on 1, moves to 2 (dot 1) after 5 s and to
    // 3, the copy of the first pair (dot 0), after 10 s.
    clock.advance(5);
    EXPECT_EQ(page->pageControl()->currentPage(), 1);
    clock.advance(5);
    EXPECT_EQ(page->pageControl()->currentPage(), 0) << "from the last page on to the copy of the first";
    // Leaving the screen has to stop the timer, or the carousel would go on advancing on a page
    // nobody sees.
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->isTimerRunning());
}

} // namespace
