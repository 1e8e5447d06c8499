/*
 * Checks how paged views ask for more content near their end and how the footer reflects it. The
 * footer is driven alone through setState, then inside a grid of sideways strips and inside a
 * plain list. PagedGrid and PagedList play the owning page: a changed content offset reaches their
 * scrollViewDidScroll, they hand it back to the view, and the view consults isNeedRefresh and
 * calls DropDownRefreshViewLoadData. A page's answer is played as a reload followed by the view's
 * DidEndDecelerating call, which ends the loading state.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/NQDropDownRefreshMatrixView.h"
#include "ui/NQDropDownRefreshTableView.h"
#include "ui/NextPageFooterView.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace {

using ui::Rect;

// The look of a footer, read through its tags.
struct Look {
    // Looks the parts up once; one that does not exist yet stays null here, so the checks below
    // test each pointer first. The pointers share the live views, but pieces is the count at
    // construction, so take a new Look after a state change that may create a part.
    explicit Look(NextPageFooterView& f)
        : caption(std::dynamic_pointer_cast<ui::ImageView>(f.viewWithTag(NextPageFooterView::kCaptionTag))),
          spinner(std::dynamic_pointer_cast<ui::ActivityIndicatorView>(f.viewWithTag(NextPageFooterView::kSpinnerTag))),
          last(std::dynamic_pointer_cast<ui::ImageView>(f.viewWithTag(NextPageFooterView::kLastPageTag))),
          pieces(f.subviews().size()) {}
    // A last-page view that was not made yet counts as hidden, so a fresh footer passes. The
    // spinner has to turn as well as show.
    bool loading() const {
        return caption && !caption->isHidden() && spinner && !spinner->isHidden() && spinner->isAnimating() &&
               (!last || last->isHidden());
    }
    // Blank means a visible last-page view without an image, not a missing one. A hidden spinner
    // that still turns fails the check.
    bool blank() const {
        return last && !last->isHidden() && !last->image() && (!caption || caption->isHidden()) &&
               (!spinner || (spinner->isHidden() && !spinner->isAnimating()));
    }
    std::shared_ptr<ui::ImageView> caption;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;
    std::shared_ptr<ui::ImageView> last;
    std::size_t pieces;
};

TEST(NextPageFooterViewTest, LoadingAndLastPageLooksSwitchWithoutPilingUpViews) {
    auto footer = std::make_shared<NextPageFooterView>(Rect(0, 0, 1024, 33));
    EXPECT_EQ(footer->state(), 0);
    Look look(*footer);
    ASSERT_TRUE(look.loading());
    EXPECT_EQ(look.pieces, 2u);
    EXPECT_EQ(look.caption->image(), ui::Image::imageNamed("channel_load_font.png"));
    EXPECT_EQ(look.spinner->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::Gray);
    // The caption is centred (4 points low); the spinner sits 40 left of its middle.
    EXPECT_EQ(look.caption->frame(), Rect(432, 4, 160, 33));
    // The footer's middle is 512; 40 to the left is a centre of 472, and half the width of 30
    // leaves x = 457.
    EXPECT_EQ(look.spinner->frame(), Rect(457, 4, 30, 33));

    footer->setState(3);
    EXPECT_TRUE(Look(*footer).blank());
    EXPECT_EQ(Look(*footer).last->frame(), Rect((1024 - 163) / 2.0, 0, 163, 33));

    // Other states are stored and leave the look alone.
    for (int state : {0, 4, -1}) {
        footer->setState(state);
        EXPECT_EQ(footer->state(), state);
        EXPECT_TRUE(Look(*footer).blank()) << state;
    }

    // More pages again: the caption and a turning spinner come back, re-centred on a wider footer.
    footer->setFrame(Rect(0, 500, 800, 33));
    // Switching back and forth would pile up views if each change made new ones; the count of 3
    // below shows that caption, spinner and last-page view are reused. At the new width the
    // centres are 800 / 2 = 400 and 400 - 40 = 360.
    for (int state : {2, 3, 1, 3, 2}) {
        footer->setState(state);
    }
    Look again(*footer);
    EXPECT_TRUE(again.loading());
    EXPECT_EQ(again.pieces, 3u);
    EXPECT_EQ(again.caption->center().x, 400);
    EXPECT_EQ(again.spinner->center().x, 360);
    EXPECT_EQ(again.caption->center().y, look.caption->center().y); // y stays

    footer->setIsLastPage(true); // kept for callers only
    EXPECT_TRUE(Look(*footer).loading());
}

// A paged grid: strips of posters, five more strips a page, `pages` pages in all.
class PagedGrid : public NQMatrixViewExDataSource, public NQMatrixViewExDelegate, public NQDropDownRefreshViewDelegate {
public:
    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return strips; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int) override { return 8; }
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* strip, ns::IndexPath) override {
        auto cell = strip->dequeueReusableCellWithIdentifier("poster");
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "poster");
            // The strip is a table lying on its side, so the quarter turn stands the cell upright.
            // A reused cell keeps its turn.
            cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        }
        return cell;
    }
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 150; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath p) override {
        // The first strip can differ, so a test can tell an estimate made from it apart from the
        // real content height.
        return p.section == 0 ? firstHeight : height;
    }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override {}

    bool isNeedRefresh() override { return pagesLoaded < pages; }
    // Notes the loading flag at the moment of the call, which shows whether the view sets it
    // before or after telling its delegate. No rows arrive here; the test plays the answer later,
    // so the time in between can be examined.
    void DropDownRefreshViewLoadData() override {
        ++asked;
        flagWhenAsked.push_back(view ? view->isGettingNextPage() : false);
    }

    // The owner forwards its scroll events, as pages do.
    void scrollViewDidScroll(ui::ScrollView* s) override {
        if (view) {
            view->refreshMatrixViewDidScroll(s);
        }
    }
    // The answer of a page request is in.
    void answer() {
        // The page count rises before the reload because the reload chooses the footer's state
        // from isNeedRefresh, which must already be false for the last page. The final call clears
        // the loading flag and the bottom inset; while the flag is set, reaching the bottom asks
        // for nothing.
        ++pagesLoaded;
        strips += 5;
        view->reloadData();
        view->refreshMatrixViewDidEndDecelerating(view.get());
    }

    int strips = 5;
    double height = 200;
    double firstHeight = 200;
    int pages = 3;
    int pagesLoaded = 1;
    int asked = 0;
    std::vector<bool> flagWhenAsked;
    std::shared_ptr<NQDropDownRefreshMatrixView> view;
};

class NQDropDownRefreshMatrixViewTest : public ::testing::Test {
protected:
    NQDropDownRefreshMatrixViewTest() {
        grid->view = matrix;
        matrix->setMatrixDataSource(grid);
        matrix->setMatrixDelegate(grid);
        matrix->setScrollDelegate(grid);
        matrix->setRefreshDelegate(grid);
        window->addSubview(matrix);
    }
    // The grid shares ownership of the matrix. Letting go here drops that hold and leaves later
    // scroll reports with nothing to forward to.
    ~NQDropDownRefreshMatrixViewTest() override { grid->view = nullptr; }
    void load() {
        matrix->reloadData();
        matrix->layoutIfNeeded();
    }
    // Puts the frame's lower edge exactly at the content's end, 1000 - 768 = 232 for five strips.
    // The loading inset is not counted.
    void toBottom() { matrix->setContentOffset({0, matrix->contentSize().height - 768}); }
    const NextPageFooterView& footer() const { return *matrix->matrixFooterView(); }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    std::shared_ptr<PagedGrid> grid = std::make_shared<PagedGrid>();
    std::shared_ptr<NQDropDownRefreshMatrixView> matrix = ns::make<NQDropDownRefreshMatrixView>(Rect(0, 0, 1024, 768));
};

TEST_F(NQDropDownRefreshMatrixViewTest, FooterStartsBelowTheFrameAndFollowsEachReload) {
    EXPECT_EQ(footer().frame(), Rect(0, 768, 1024, 33));
    EXPECT_EQ(footer().superview(), matrix);
    EXPECT_FALSE(matrix->matrixHeaderView());

    load(); // 5 strips of 200 fill more than the frame: the footer goes to the content's end
    EXPECT_EQ(footer().frame(), Rect(0, 1000, 1024, 33));
    EXPECT_EQ(footer().state(), 2);
    EXPECT_TRUE(Look(*matrix->matrixFooterView()).loading());

    grid->strips = 3; // fits: the footer rests at the frame's bottom
    load();
    EXPECT_EQ(footer().frame().origin.y, 768);

    // The estimate takes the first strip's height for all: 5 x 100 fits, though the content is 1300 tall.
    grid->strips = 5;
    grid->firstHeight = 100.7;
    grid->height = 300;
    load();
    EXPECT_EQ(matrix->contentSize().height, 100.7 + 4 * 300);
    EXPECT_EQ(footer().frame().origin.y, 768);
    // The content is 200.9 + 4 x 300 = 1400.9 tall; rounding would put the footer at 1401.
    grid->firstHeight = 200.9; // 5 x 200 > 768: content end, cut to whole points
    load();
    EXPECT_EQ(footer().frame().origin.y, 1400);

    grid->pagesLoaded = grid->pages; // last page in: blank
    load();
    EXPECT_EQ(footer().state(), 3);
    EXPECT_TRUE(Look(*matrix->matrixFooterView()).blank());
}

TEST_F(NQDropDownRefreshMatrixViewTest, ScrollingToTheEndAsksOnePageUntilTheAnswerIsIn) {
    load();
    // Offset 198 puts the lower edge at 966, 34 short of 1000; one point further leaves 33 and
    // sets off the request.
    matrix->setContentOffset({0, 1000 - 768 - 34}); // 34 from the end: not yet
    EXPECT_EQ(grid->asked, 0);
    EXPECT_EQ(matrix->contentInset().bottom, 0);

    matrix->setContentOffset({0, 1000 - 768 - 33}); // the last 33 points count as the bottom
    EXPECT_EQ(grid->asked, 1);
    EXPECT_TRUE(matrix->isGettingNextPage());
    EXPECT_EQ(grid->flagWhenAsked, std::vector<bool>{false}); // told first, flag set after
    EXPECT_EQ(matrix->contentInset().bottom, 60);             // the footer stays in sight

    // Both moves land in the trigger zone again, the second beyond the content's end inside the
    // 60-point inset. The loading flag holds further requests back.
    toBottom();
    matrix->setContentOffset({0, matrix->maximumContentOffset().y});
    EXPECT_EQ(grid->asked, 1); // still loading
    clock.advance(0.3);

    grid->answer();
    EXPECT_FALSE(matrix->isGettingNextPage());
    EXPECT_EQ(matrix->contentInset().bottom, 0);
    EXPECT_EQ(footer().frame().origin.y, 2000);
    toBottom();
    EXPECT_EQ(grid->asked, 2);
    grid->answer(); // the last page

    toBottom();
    EXPECT_EQ(grid->asked, 2);
    EXPECT_EQ(footer().state(), 3);
    EXPECT_EQ(matrix->contentInset().bottom, 0);
    EXPECT_TRUE(Look(*matrix->matrixFooterView()).blank());
}

TEST_F(NQDropDownRefreshMatrixViewTest, AFlingToTheEndOfTheGridAsksTheNextPage) {
    load();
    ui::TestDriver driver(window);
    // The 500-point drag is longer than the 232 points there are to scroll, so it reaches the end.
    // The request then opens the inset, and the grid rests at 292 instead of returning to 232.
    driver.drag({500, 700}, {500, 200}, 10, 0);
    clock.advance(2);
    EXPECT_EQ(grid->asked, 1);
    EXPECT_EQ(matrix->contentOffset().y, 1000 - 768 + 60); // settled on the loading inset
}

TEST_F(NQDropDownRefreshMatrixViewTest, NothingLoadsWhenContentFitsOrNoDelegateAnswers) {
    grid->strips = 3;
    load();
    for (double y : {0.0, 10.0, 200.0}) {
        matrix->setContentOffset({0, y});
    }
    EXPECT_EQ(grid->asked, 0);
    EXPECT_FALSE(NQDropDownRefreshMatrixView::isScrollToBottom(nullptr));

    grid->strips = 5;
    // With no refresh delegate to ask, the view behaves as if the last page were in, even though
    // the content now fills more than the frame.
    matrix->setRefreshDelegate({});
    load();
    EXPECT_EQ(footer().state(), 3);
    toBottom();
    EXPECT_EQ(grid->asked, 0);
    EXPECT_FALSE(matrix->isGettingNextPage());
    EXPECT_TRUE(Look(*matrix->matrixFooterView()).blank());
}

TEST_F(NQDropDownRefreshMatrixViewTest, HeaderPictureIsMadeOnlyWhenAsked) {
    matrix->initTableHeaderView();
    auto header = matrix->matrixHeaderView();
    ASSERT_TRUE(header);
    const ui::Size size = ui::Image::imageNamed("qiro_02.png")->size();
    // The cast covers the difference before the division, so the halving is in whole numbers: a
    // width of 101 would give 923 / 2 = 461. The negative y starts the picture above the content.
    EXPECT_EQ(header->frame(), Rect(int(1024 - size.width) / 2, -33, size.width, size.height));
    EXPECT_EQ(header->superview(), matrix);
}

// A paged list of 44-point rows, as a page owning the table drives it.
class PagedList : public ui::TableViewDataSource, public ui::TableViewDelegate, public NQDropDownRefreshViewDelegate {
public:
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* t, ns::IndexPath) override {
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    }
    void scrollViewDidScroll(ui::ScrollView* s) override {
        if (view) {
            view->refreshTableViewDidScroll(s);
        }
    }
    bool isNeedRefresh() override { return more; }
    void DropDownRefreshViewLoadData() override {
        ++asked;
        flagWhenAsked.push_back(view->isGettingNextPage());
    }
    int rows = 20;
    bool more = true;
    int asked = 0;
    std::vector<bool> flagWhenAsked;
    // Not owning: the test sets it before any scrolling, since DropDownRefreshViewLoadData uses it
    // without a check, and clears it at the end.
    NQDropDownRefreshTableView* view = nullptr;
};

TEST(NQDropDownRefreshTableViewTest, PagedListLoadsOncePerAnswerAndPlacesItsOwnFooter) {
    ns::ManualClockScope clock;
    auto list = std::make_shared<PagedList>();
    auto table = std::make_shared<NQDropDownRefreshTableView>(Rect(0, 0, 600, 700));
    list->view = table.get();
    table->setDataSource(list);
    table->setDelegate(list);
    table->setRefreshDelegate(list);
    EXPECT_FALSE(table->tableFooterView()); // the platform's footer stays unused
    EXPECT_EQ(table->refreshFooterView()->frame(), Rect(0, 700, 600, 33));

    table->reloadData(); // 880 > 700
    EXPECT_EQ(table->refreshFooterView()->frame(), Rect(0, 880, 600, 33));
    EXPECT_EQ(table->refreshFooterView()->state(), 2);

    // Offset 147 leaves exactly 33 points of the 880 below the frame, and 180 is the end itself.
    // The second arrival finds loading in progress.
    table->setContentOffset({0, 880 - 700 - 33});
    table->setContentOffset({0, 880 - 700});
    EXPECT_EQ(list->asked, 1);
    EXPECT_EQ(list->flagWhenAsked, std::vector<bool>{true}); // the list variant sets the flag first
    EXPECT_EQ(table->contentInset().bottom, 60);

    list->rows = 40;
    table->reloadData();
    table->refreshTableViewDidEndDecelerating(table.get());
    EXPECT_EQ(table->contentInset().bottom, 0);
    table->setContentOffset({0, 1760 - 700});
    EXPECT_EQ(list->asked, 2);

    // The second request is still open here, so the answer also has to end the loading when the
    // content has become shorter.
    list->more = false;
    list->rows = 10; // 440 fits: footer at the frame's bottom, blank
    table->reloadData();
    table->refreshTableViewDidEndDecelerating(table.get());
    EXPECT_EQ(table->refreshFooterView()->frame().origin.y, 700);
    EXPECT_TRUE(Look(*table->refreshFooterView()).blank());
    table->setContentOffset({0, 0});
    EXPECT_EQ(list->asked, 2);
    // The table, declared later, is destroyed before the list; with the pointer cleared, a scroll
    // report during that time is not passed on to it.
    list->view = nullptr;
}

} // namespace
