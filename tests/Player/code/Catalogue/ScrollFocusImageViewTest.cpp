/*
 * Checks the focus-image carousel: slot layout, timed advance, page reports, taps, swipes,
 * lifetime and reload. A recording delegate supplies the pages and logs what it is asked and told,
 * and a small fixture struct attaches it to a carousel and loads it. Each test sets up its manual
 * clock before the carousel, then steps through ticks or idle turns of the run loop. Slot tags
 * tell a copy at either end from the real page it repeats, which page numbers alone cannot.
 */
#include "Player/code/Catalogue/ScrollFocusImageView.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "ui/NQImageView.h"
#include "ui/NQPageControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers from a plain page count and logs the calls that name a page. The asked list keeps load
// order, so it doubles as a record of which page went into which slot.
class Pages : public ScrollFocusImageViewDelegate {
public:
    explicit Pages(int count) : count(count) {}
    int numberOfFocusPages() override { return count; }
    std::shared_ptr<NQImageView> viewForFocusPage(int page) override {
        asked.push_back(page);
        return std::make_shared<NQImageView>(ui::Rect{0, 0, 984, 288});
    }
    std::optional<int> widthOfScollFocusImage() override { return 984; }
    void onFocusImageSelected(int page) override { tapped.push_back(page); }
    void focusPageDidAppearFocusView(int page, NQImageView*) override { shown.push_back(page); }

    int count;
    std::vector<int> asked;
    std::vector<int> tapped;
    std::vector<int> shown;
};

struct Carousel {
    // The int parameter hides the member of the same name, hence this->pages in the body. The
    // delegate goes in before reloadData, because loading asks it for the pages.
    explicit Carousel(int pages) : pages(std::make_shared<Pages>(pages)) {
        view->setDelegate(this->pages);
        view->reloadData();
    }
    // The tag of the slot at the strip's offset, 0 when none.
    int shownTag() const {
        // Positions are compared exactly, so a strip resting between two slots also gives 0. Slot
        // tags start at 1000 and cannot be mistaken for it.
        for (const auto& slot : view->scrollView()->subviews()) {
            if (slot->frame().origin.x == view->scrollView()->contentOffset().x) {
                return slot->tag();
            }
        }
        return 0;
    }
    std::shared_ptr<ScrollFocusImageView> view = ns::make<ScrollFocusImageView>(ui::Rect{0, 0, 984, 288});
    std::shared_ptr<Pages> pages;
};

TEST(ScrollFocusImageViewTest, SlotsWrapAroundThePages) {
    ns::ManualClockScope clock;
    Carousel three(3);
    // Three pages make five slots, with a copy of the last page in front and a copy of the first
    // behind. Slot s holds page (s + 2) % 3: slot 0 gives 2, slot 1 gives 0, slot 4 gives 0.
    EXPECT_EQ(three.pages->asked, (std::vector<int>{2, 0, 1, 2, 0}));
    std::vector<int> tags;
    for (const auto& slot : three.view->scrollView()->subviews()) {
        tags.push_back(slot->tag());
    }
    EXPECT_EQ(tags, (std::vector<int>{1000, 1001, 1002, 1003, 1004}));
    EXPECT_EQ(three.view->scrollView()->contentOffset().x, 984);
    EXPECT_EQ(three.view->scrollView()->contentSize().width, 5 * 984);
    EXPECT_EQ(three.view->pageControl()->numberOfPages(), 3);

    Carousel one(1);
    ASSERT_EQ(one.view->scrollView()->subviews().size(), 1u);
    EXPECT_EQ(one.view->scrollView()->contentOffset().x, 0);
    clock.advance(10);
    EXPECT_EQ(one.view->scrollView()->contentOffset().x, 0) << "a single page neither moves nor wraps";
    // Ten seconds are two ticks, and each reports page 0 again although the strip stays put.
    EXPECT_EQ(one.pages->shown, (std::vector<int>{0, 0}));

    Carousel none(0);
    EXPECT_TRUE(none.view->scrollView()->subviews().empty());
    EXPECT_EQ(none.view->pageControl()->numberOfPages(), 0);
    clock.advance(10);
    EXPECT_TRUE(none.pages->shown.empty());
}

TEST(ScrollFocusImageViewTest, AdvancesEveryFiveSecondsAndWraps) {
    ns::ManualClockScope clock;
    Carousel three(3);
    std::vector<int> tags;
    for (int tick = 0; tick < 5; ++tick) {
        clock.advance(ScrollFocusImageView::kAdvanceInterval);
        tags.push_back(three.shownTag());
    }
    // page 1, page 2, the copy of page 0 (animated), the real page 0 (a jump), page 1
    EXPECT_EQ(tags, (std::vector<int>{1002, 1003, 1004, 1001, 1002}));
    // Page 0 comes twice in a row because its copy in slot 4 and the real slot 1 both report it.
    // The list begins with 1, so loading itself reports nothing.
    EXPECT_EQ(three.pages->shown, (std::vector<int>{1, 2, 0, 0, 1}));
    EXPECT_EQ(three.view->pageControl()->currentPage(), 1);
}

TEST(ScrollFocusImageViewTest, TapsReportTheirPageAndSwipesLandOnRealPages) {
    ns::ManualClockScope clock;
    Carousel three(3);
    const auto& slots = three.view->scrollView()->subviews();
    for (int slot : {4, 0, 2}) {
        three.view->NQImageViewTouchEnd(static_cast<NQImageView*>(slots[static_cast<std::size_t>(slot)].get()));
    }
    EXPECT_EQ(three.pages->tapped, (std::vector<int>{0, 2, 1}));

    auto strip = three.view->scrollView();
    // Back from page 0 onto the copy of page 2: corrected to the real page 2 on the next turn of the loop.
    three.view->scrollViewWillBeginDragging(strip.get());
    EXPECT_FALSE(three.view->isTimerRunning());
    strip->setContentOffset({0, 0});
    three.view->scrollViewDidEndDecelerating(strip.get());
    clock.runUntilIdle();
    EXPECT_EQ(strip->contentOffset().x, 3 * 984);
    EXPECT_TRUE(three.view->isTimerRunning());
    // On from page 2 onto the copy of page 0: corrected to slot 1.
    strip->setContentOffset({4 * 984, 0});
    three.view->scrollViewDidEndDecelerating(strip.get());
    EXPECT_EQ(three.pages->shown.back(), 0) << "the copy already reports page 0";
    clock.runUntilIdle();
    EXPECT_EQ(strip->contentOffset().x, 984);
}

TEST(ScrollFocusImageViewTest, TheTimerDoesNotKeepTheCarouselAlive) {
    ns::ManualClockScope clock;
    std::weak_ptr<ScrollFocusImageView> weak;
    auto pages = std::make_shared<Pages>(3);
    {
        auto view = ns::make<ScrollFocusImageView>(ui::Rect{0, 0, 1024, 387});
        view->setDelegate(pages);
        view->reloadData();
        ASSERT_TRUE(view->isTimerRunning());
        // The end of the block drops the last strong reference only if the running timer holds
        // none; a timer that owned its view would keep the weak pointer from expiring.
        weak = view;
    }
    EXPECT_TRUE(weak.expired()) << "dropping the carousel ends it although its timer ran";
    EXPECT_EQ(ns::RunLoop::main().scheduledCount(), 0u) << "its timer went with it";
    clock.advance(30);
    EXPECT_TRUE(pages->shown.empty());
}

TEST(ScrollFocusImageViewTest, ReloadKeepsAValidDotUntilTheNextTick) {
    ns::ManualClockScope clock;
    Carousel three(3);
    clock.advance(10); // page 2
    ASSERT_EQ(three.view->pageControl()->currentPage(), 2);
    three.view->reloadData();
    EXPECT_EQ(three.shownTag(), 1001) << "page 0 shows";
    EXPECT_EQ(three.view->pageControl()->currentPage(), 2) << "the dot follows at the next tick";
    three.pages->count = 2;
    // With two pages the valid dots are 0 and 1, so the kept 2 is now out of range; with three it
    // was still valid and stayed.
    three.view->reloadData();
    EXPECT_EQ(three.view->pageControl()->currentPage(), 0) << "a dot beyond the pages resets";
}

} // namespace
