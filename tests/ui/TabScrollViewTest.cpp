/*
 * Drives the tabbed page view through layout, taps, swipes and hiding, and checks the resulting
 * frames, offsets and delegate calls. Owner is both data source and delegate: it hands out tagged
 * pages and labels and records what it was asked and told. A test first sets the owner's tabs and
 * missing pages and then calls layOut, because the pages are asked for during layout. Tests
 * advance a manual clock to let animations and swipes finish, so they can also look at the state
 * midway.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/NQTabScrollView.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;

constexpr int kTabTag = 50;

// The panel's owner: four tabs 33 high, a page per tab (some missing), hears selections.
class Owner : public NQTabScrollViewDataSource, public NQTabScrollViewDelegate {
public:
    int numberOfTabInTabScrollView(NQTabScrollView*) override { return tabs; }
    int heightForTabInTabScrollView(NQTabScrollView*) override { return 33; }
    std::shared_ptr<ui::View> tabScrollViewPageViewForTabIndex(NQTabScrollView*, int index) override {
        // Counted before the missing check, so a request answered with null counts as well.
        ++pagesAsked[index];
        if (missing.count(index)) {
            return nullptr;
        }
        auto page = std::make_shared<ui::View>();
        // The tag ties a page to its index, so a page stored under the wrong key shows up.
        page->setTag(100 + index);
        return page;
    }
    std::shared_ptr<ui::View> tabScrollViewTabCellForTabIndex(NQTabScrollView*, int index) override {
        auto label = std::make_shared<ui::Label>();
        label->setText("tab " + std::to_string(index));
        // All tab labels share this tag, so a test can count the tab views in a reused cell and
        // notice a stale one.
        label->setTag(kTabTag);
        return label;
    }
    void tabScrollViewDidSelectTabAtIndex(NQTabScrollView*, int index) override { selected.push_back(index); }
    bool tabScrollViewGestureRecognizerShouldBegin(NQTabScrollView*, const ui::GestureRecognizer&) override {
        return allowGestures;
    }

    int tabs = 4;
    std::set<int> missing;
    bool allowGestures = true;
    std::map<int, int> pagesAsked;
    std::vector<int> selected;
};

class TabScrollViewTest : public ::testing::Test {
protected:
    // The view holds the owner in two roles; both are set before it joins the window, so no layout
    // can run without them.
    TabScrollViewTest() {
        view->setTabSrollViewDataSource(owner);
        view->setTabSrollViewDelegate(owner);
        window->addSubview(view);
    }

    // Lays the view out directly first, then lets the window lay out what that created, such as
    // the tab row's cells.
    void layOut() {
        view->handleLayout();
        window->layoutIfNeeded();
    }
    ui::ScrollView& pages() const { return *view->pageScollView(); }
    // Converting to a null view gives window coordinates, which take in the transforms and offsets
    // of the views above; a label's own frame is relative to its cell only.
    static Rect onScreen(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }

    // Members are built in this order and destroyed in reverse, so the clock is in place before
    // any view exists and outlasts them all. The driver needs the window built before it.
    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<NQTabScrollView> view = ns::make<NQTabScrollView>(Rect(0, 0, 768, 500));
};

TEST_F(TabScrollViewTest, LayoutPlacesTabsMarkerLinesAndOnePagePerTab) {
    layOut();
    EXPECT_EQ(view->tabNumber(), 4);
    // 768 wide shared by 4 tabs.
    EXPECT_EQ(view->tabWidth(), 192);
    EXPECT_EQ(view->tabMatrixView()->frame(), Rect(0, 0, 768, 33));
    // The last point row of the 33-high tab row: 33 - 1 = 32.
    EXPECT_EQ(view->hLine()->frame(), Rect(0, 32, 768, 1));
    // The side lines start below the tab row and take the rest of the height: 500 - 33 = 467.
    EXPECT_EQ(view->leftLine()->frame(), Rect(0, 33, 1, 467));
    EXPECT_EQ(view->rightLine()->frame(), Rect(1023, 33, 1, 467)); // the screen's long side less one
    // The marker is 4 high and sits on the bottom of the tab row: 33 - 4 = 29.
    EXPECT_EQ(view->slideView()->frame(), Rect(0, 29, 192, 4));
    EXPECT_EQ(view->slideView()->backgroundColor(), ui::Color::rgb255(0, 160, 233));
    EXPECT_EQ(pages().frame(), Rect(0, 33, 768, 467));
    EXPECT_EQ(pages().contentSize(), (ui::Size{4 * 768, 467}));
    EXPECT_TRUE(pages().isPagingEnabled());
    EXPECT_FALSE(pages().bounces());

    ASSERT_EQ(view->pageViewDictionary().size(), 4u);
    for (const auto& [i, page] : view->pageViewDictionary()) {
        EXPECT_EQ(page->tag(), 100 + i);
        EXPECT_EQ(page->superview().get(), &pages());
        EXPECT_EQ(page->frame(), Rect(768.0 * i, 0, 768, 467));
    }
    // A grey separator closes every page.
    int separators = 0;
    for (const auto& child : pages().subviews()) {
        if (child->backgroundColor() == ui::Color::rgb255(223, 223, 223)) {
            // The running count doubles as the page index: the first separator is at 768 - 1 =
            // 767, the second at 1535. This also fixes their order among the subviews.
            EXPECT_EQ(child->frame(), Rect(768.0 * (separators + 1) - 1, 0, 1, 467));
            ++separators;
        }
    }
    EXPECT_EQ(separators, 4);

    // The tab cells stand upright, one tab wide, left to right.
    auto cells = view->tabMatrixView()->visibleMatrixCells();
    ASSERT_EQ(cells.size(), 4u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The newest subview of the cell is the tab view; anything the cell itself brings lies
        // before it.
        auto label = std::dynamic_pointer_cast<ui::Label>(cells[i]->contentView()->subviews().back());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "tab " + std::to_string(i));
        EXPECT_EQ(onScreen(*label), Rect(192.0 * i, 0, 192, 33));
    }
}

TEST_F(TabScrollViewTest, NoTabsOrNoDataSourceLeaveTheViewEmpty) {
    owner->tabs = 0;
    layOut();
    EXPECT_EQ(view->tabMatrixView()->frame(), Rect(0, 0, 0, 0));
    EXPECT_EQ(pages().frame(), Rect(0, 0, 0, 0));
    // The lines are made during a layout that has tabs, so here the pointer is still null.
    EXPECT_FALSE(view->hLine());
    EXPECT_TRUE(view->pageViewDictionary().empty());
    EXPECT_TRUE(owner->pagesAsked.empty());
    EXPECT_EQ(view->subviews().size(), 3u); // tab row, pages, marker

    owner->tabs = 4;
    // The owner now offers four tabs, so a count of 0 can only come from the missing data source.
    view->setTabSrollViewDataSource({});
    layOut();
    EXPECT_EQ(view->tabNumber(), 0);
    view->slideToTabAtIndex(1); // nothing to select
    EXPECT_EQ(view->currentSelectedTab(), 0);
    EXPECT_TRUE(owner->selected.empty());
}

TEST_F(TabScrollViewTest, SlidingToATabMovesMarkerAndPagesAndTellsTheDelegateOnce) {
    layOut();
    view->slideToTabAtIndex(2);
    EXPECT_EQ(view->currentSelectedTab(), 2);
    // Tab 2 starts at 2 * 192 = 384 and its page at 2 * 768 = 1536. The frame already holds the
    // final place while the glide is still running.
    EXPECT_EQ(view->slideView()->frame(), Rect(384, 29, 192, 4));
    EXPECT_EQ(pages().contentOffset(), (Point{1536, 0}));
    // Moving the pages can select a tab by itself, as the swiping test shows, so a single entry
    // proves that a slide isn't reported twice.
    EXPECT_EQ(owner->selected, (std::vector<int>{2}));
    // The tab row was reloaded: reused cells hold only their new tab view.
    for (const auto& cell : view->tabMatrixView()->visibleMatrixCells()) {
        int tabs = 0;
        for (const auto& child : cell->contentView()->subviews()) {
            // The comparison adds 1 for a tab view and 0 for other subviews.
            tabs += child->tag() == kTabTag;
        }
        EXPECT_EQ(tabs, 1);
    }
    ASSERT_FALSE(view->slideView()->propertyAnimations().empty()); // still gliding
    EXPECT_DOUBLE_EQ(view->slideView()->propertyAnimations().front().duration, 0.25);
    // Just past the 0.25 s glide.
    clock.advance(0.3);
    EXPECT_TRUE(view->slideView()->propertyAnimations().empty());

    // The selected tab again, or one outside the tabs: refused.
    for (int index : {2, 4, -1, 100}) {
        // Index 4 is the first one past the last tab, so the upper bound is tested at its edge.
        view->slideToTabAtIndex(index);
    }
    EXPECT_EQ(view->currentSelectedTab(), 2);
    EXPECT_EQ(pages().contentOffset(), (Point{1536, 0}));
    EXPECT_EQ(owner->selected, (std::vector<int>{2}));
}

TEST_F(TabScrollViewTest, TappingATabSlidesThereAndTheSelectedTabDoesNothing) {
    layOut();
    // The middle of tab 1, which spans 192 to 384.
    driver.tap({192 + 96, 16});
    EXPECT_EQ(owner->selected, (std::vector<int>{1}));
    EXPECT_EQ(view->slideView()->frame(), Rect(192, 29, 192, 4));
    EXPECT_EQ(pages().contentOffset(), (Point{768, 0}));
    // Lets the slide end first, so the second tap meets a view at rest and is ignored because its
    // tab is selected.
    clock.advance(0.5);
    driver.tap({192 + 96, 16});
    EXPECT_EQ(owner->selected, (std::vector<int>{1}));
    // 700 lies in the last tab, which spans 576 to 768.
    driver.tap({700, 16});
    EXPECT_EQ(owner->selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(pages().contentOffset(), (Point{3 * 768, 0}));
}

TEST_F(TabScrollViewTest, SwipingDragsTheMarkerAndSelectsTheTabUnderItsLeftEdge) {
    layOut();
    // The marker moves by offset * 192 / 768, so 384 puts it at 96.
    pages().setContentOffset({384, 0}); // half a page: half a tab, same tab
    EXPECT_EQ(view->slideView()->frame(), Rect(96, 29, 192, 4));
    EXPECT_EQ(view->currentSelectedTab(), 0);
    EXPECT_TRUE(owner->selected.empty());
    // 767 * 192 / 768 = 191.75, still short of tab 1 at 192: the position is cut down, not
    // rounded.
    pages().setContentOffset({767, 0});
    EXPECT_EQ(view->currentSelectedTab(), 0);
    pages().setContentOffset({768, 0}); // the marker's left edge reaches tab 1
    EXPECT_EQ(view->currentSelectedTab(), 1);
    EXPECT_EQ(owner->selected, (std::vector<int>{1}));

    // A real swipe pages on to the next tab and settles there.
    driver.drag({600, 300}, {100, 300}, 10, 800);
    // Time for the paging to come to rest on a page edge before the offset is compared.
    clock.advance(1);
    EXPECT_EQ(view->currentSelectedTab(), 2);
    EXPECT_EQ(pages().contentOffset(), (Point{1536, 0}));
    EXPECT_EQ(view->slideView()->frame(), Rect(384, 29, 192, 4));
    EXPECT_EQ(owner->selected, (std::vector<int>{1, 2}));

    // The owner may keep the pages from starting a gesture.
    owner->allowGestures = false;
    EXPECT_FALSE(view->pageScollView()->gestureRecognizerShouldBegin(*pages().panGestureRecognizer()));
    driver.drag({600, 300}, {100, 300}, 10, 800);
    clock.advance(1);
    EXPECT_EQ(pages().contentOffset(), (Point{1536, 0}));
    // Allowed again, so that the disabled scrolling alone must stop the next drag.
    owner->allowGestures = true;
    view->setPageViewScrollEnabled(false);
    driver.drag({600, 300}, {100, 300}, 10, 800);
    clock.advance(1);
    EXPECT_EQ(pages().contentOffset(), (Point{1536, 0}));
}

TEST_F(TabScrollViewTest, HidingTheTabRowGivesThePagesTheWholeView) {
    layOut();
    view->hideTab(true);
    EXPECT_TRUE(view->isTabHidden());
    for (const ui::View* part :
         std::initializer_list<const ui::View*>{view->tabMatrixView().get(), view->slideView().get(),
                                                view->hLine().get(), view->leftLine().get(), view->rightLine().get()}) {
        EXPECT_TRUE(part->isHidden());
    }
    EXPECT_EQ(pages().frame(), Rect(0, 0, 768, 500));
    // Hiding the row also resizes the pages already made, from 467 to 500 high; their x stays.
    EXPECT_EQ(view->pageViewDictionary().at(1)->frame(), Rect(768, 0, 768, 500));

    view->hideTab(false);
    EXPECT_FALSE(view->tabMatrixView()->isHidden());
    EXPECT_FALSE(view->leftLine()->isHidden());
    EXPECT_EQ(pages().frame(), Rect(0, 33, 768, 467));
    EXPECT_EQ(view->pageViewDictionary().at(3)->frame(), Rect(3 * 768, 0, 768, 467));

    view->hideLeftLine(true);
    EXPECT_TRUE(view->leftLine()->isHidden());
    EXPECT_FALSE(view->rightLine()->isHidden());
}

TEST_F(TabScrollViewTest, AMissingPageIsMadeLaterOnceOnly) {
    owner->missing = {1};
    layOut();
    EXPECT_EQ(view->pageViewDictionary().count(1), 0u);
    owner->missing.clear();
    view->reloadPageViewAtTab(1);
    // Stops the test here if the page is absent, since at(1) below would throw.
    ASSERT_EQ(view->pageViewDictionary().count(1), 1u);
    EXPECT_EQ(view->pageViewDictionary().at(1)->frame(), Rect(768, 0, 768, 467));
    // Once during layout, answered with null, and once for the reload.
    EXPECT_EQ(owner->pagesAsked[1], 2);
    // A page that exists is kept, and indexes outside the tabs are turned away before the owner is
    // asked.
    view->reloadPageViewAtTab(1);
    view->reloadPageViewAtTab(4);
    view->reloadPageViewAtTab(-1);
    EXPECT_EQ(owner->pagesAsked[1], 2);
    // Uses count because operator[] would insert an entry for tab 4.
    EXPECT_EQ(owner->pagesAsked.count(4), 0u);

    // Selecting a tab whose page is missing asks for it.
    owner->missing = {2};
    // A fresh view with no delegate, laid out by layOut's direct call although it isn't in the
    // window.
    view = ns::make<NQTabScrollView>(Rect(0, 0, 768, 500));
    view->setTabSrollViewDataSource(owner);
    layOut();
    owner->missing.clear();
    view->slideToTabAtIndex(2);
    EXPECT_EQ(view->pageViewDictionary().count(2), 1u);
}

TEST_F(TabScrollViewTest, ReleasedOwnerOrViewEndsTheConversation) {
    layOut();
    std::weak_ptr<NQTabScrollView> weak = view;
    // Keeps the tab row alive beyond its view, to see what it does once its data source is gone.
    auto matrix = view->tabMatrixView();
    // The window and the fixture both own the view, so both must let go. If it is still alive
    // after that, something it owns holds it in a cycle.
    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(weak.expired());
    matrix->reloadData(); // asks no one
    EXPECT_EQ(matrix->numberOfSections(), 0);
}

} // namespace
