/*
 * Lays the delegate's page views side by side in a scroll view and finds the current page by
 * comparing the scroll offset with the slot frames, so the offset is the only record of the
 * position. View tags turn a slot into a page index for dots, reports and taps. reloadData has to
 * run before there is anything to show; after that the timer and the user's swipes both move the
 * offset, and a drag stops the timer so that they do not compete.
 */
#include "Player/code/Catalogue/ScrollFocusImageView.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "ui/NQImageView.h"
#include "ui/NQPageControl.h"
#include "ui/Palette.h"

#include <cmath>

namespace {

constexpr double kLogoWidth = 300;
constexpr double kLogoHeight = 90;

// Rounded down to whole points: a page width of 1024 gives x = (1024 - 300) / 2 = 362.
ui::Rect logoFrame(double pageWidth, double height) {
    return {std::floor((pageWidth - kLogoWidth) / 2), std::floor((height - kLogoHeight) / 2), kLogoWidth, kLogoHeight};
}

} // namespace

ScrollFocusImageView::ScrollFocusImageView(const ui::Rect& frame) : ui::View(frame) {
    const double width = frame.size.width;
    const double height = frame.size.height;
    const ui::Rect bounds{0, 0, width, height};

    // The logo lies behind the clear scroll view, so it shows wherever no page covers it, as
    // before the first reloadData or with no pages.
    backgroundView_ = std::make_shared<ui::View>(bounds);
    backgroundView_->setBackgroundColor(palette::lineGrey());
    logoView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("index_logo.png"));
    logoView_->setFrame(logoFrame(kDefaultPageWidth, height));
    backgroundView_->addSubview(logoView_);
    addSubview(backgroundView_);

    scrollView_ = std::make_shared<ui::ScrollView>(bounds);
    scrollView_->setBackgroundColor(ui::Color::clearColor());
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    addSubview(scrollView_);

    dotsBackground_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("indexInfo.png"));
    dotsBackground_->setFrame({0, height - 20, width, 20});
    addSubview(dotsBackground_);

    pageControl_ = std::make_shared<NQPageControl>(ui::Rect{0, height - 22, width, 20});
    pageControl_->setBackgroundColor(ui::Color::clearColor());
    addSubview(pageControl_);
}

void ScrollFocusImageView::didMake() {
    scrollView_->setDelegate(ns::weakSelf<ui::ScrollViewDelegate>(this));
}

ScrollFocusImageView::~ScrollFocusImageView() {
    stopTimer();
}

void ScrollFocusImageView::reloadData() {
    auto owner = delegate();
    focusImageWidth_ = kDefaultPageWidth;
    if (owner) {
        focusImageWidth_ = owner->widthOfScollFocusImage().value_or(kDefaultPageWidth);
    }
    logoView_->setFrame(logoFrame(focusImageWidth_, frame().size.height));

    // Walks a copy, because each removal changes the strip's own list.
    for (auto view : std::vector<std::shared_ptr<ui::View>>(scrollView_->subviews())) {
        view->removeFromSuperview();
    }

    pageCount_ = owner ? std::max(0, owner->numberOfFocusPages()) : 0;
    // With 3 pages there are 5 slots showing pages 2, 0, 1, 2, 0 under tags 1000 to 1004.
    const int slots = pageCount_ > 1 ? pageCount_ + 2 : pageCount_;
    for (int slot = 0; slot < slots; ++slot) {
        int page = slot - 1;
        if (pageCount_ == 1 || slot == 0) {
            page = pageCount_ == 1 ? 0 : pageCount_ - 1;
        } else if (slot == pageCount_ + 1) {
            page = 0;
        }
        // owner is set here: without a delegate pageCount_ is 0 and the loop does not run. A null
        // view leaves its slot empty while the later slots keep their places.
        auto view = owner->viewForFocusPage(page);
        if (!view) {
            continue;
        }
        view->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
        view->setTag(kFirstSlotTag + (pageCount_ == 1 ? 1 : slot));
        view->setClipsToBounds(true); // a page never draws over its neighbours, and off-screen pages are skipped
        ui::Rect frame = view->frame();
        // Only the height of the delegate's frame is kept; position and width come from the slot.
        view->setFrame({slot * static_cast<double>(focusImageWidth_), 0, static_cast<double>(focusImageWidth_),
                        frame.size.height});
        scrollView_->addSubview(view);
    }

    pageControl_->setNumberOfPages(pageCount_);
    if (pageControl_->currentPage() >= pageCount_) {
        pageControl_->setCurrentPage(0);
    }

    const ui::Size stripSize = scrollView_->frame().size;
    // Paging moves by the strip's own width, while slots sit at multiples of focusImageWidth_. The
    // two must be equal for shownPageView to find a slot after a swipe.
    scrollView_->setContentSize({slots * stripSize.width, stripSize.height});
    scrollView_->setContentOffset({pageCount_ > 1 ? static_cast<double>(focusImageWidth_) : 0, 0});
    startTimer();
}

// The copies map to the page they show: with 3 pages tag 1004 gives 0, tag 1000 gives 2, and the
// real page at 1002 gives 1.
int ScrollFocusImageView::pageIndexOfTag(int tag) const {
    if (tag == pageCount_ + kFirstSlotTag + 1) {
        return 0;
    }
    if (tag == kFirstSlotTag) {
        return pageCount_ - 1;
    }
    return tag - kFirstSlotTag - 1;
}

// A running timer is kept, so repeated calls do not stack timers and reloadData does not restart
// the interval.
void ScrollFocusImageView::startTimer() {
    if (timer_ && timer_->isValid()) {
        return;
    }
    timer_ = ns::Timer::scheduled(kAdvanceInterval, true, ns::guard(this, [this]() { tick(); }));
}

void ScrollFocusImageView::stopTimer() {
    if (timer_) {
        timer_->invalidate();
    }
    timer_.reset();
}

bool ScrollFocusImageView::isTimerRunning() const {
    return timer_ && timer_->isValid();
}

// The exact comparison matches only a strip resting on a slot. Between slots, or with no pages,
// the result is null and the callers do nothing.
NQImageView* ScrollFocusImageView::shownPageView() const {
    const double offset = scrollView_->contentOffset().x;
    for (const auto& view : scrollView_->subviews()) {
        if (auto* page = dynamic_cast<NQImageView*>(view.get()); page && page->frame().origin.x == offset) {
            return page;
        }
    }
    return nullptr;
}

void ScrollFocusImageView::tick() {
    NQImageView* shown = shownPageView();
    if (!shown) {
        return;
    }
    // The copy of page 0 looks the same as the real one, so this move needs no animation. With 3
    // pages of 1024, one tick slides from 3072 to the copy at 4096 and the following tick sets
    // 1024.
    if (shown->tag() == pageCount_ + kFirstSlotTag + 1) {
        scrollView_->setContentOffset({static_cast<double>(focusImageWidth_), 0});
    } else if (pageCount_ > 1) {
        const double next = shown->frame().origin.x + focusImageWidth_;
        // The block holds the strip itself, so it does not depend on the carousel still existing.
        auto strip = scrollView_;
        ui::View::animate(1.0, 0, ui::ViewAnimationOptionCurveEaseInOut, [strip, next]() {
            strip->setContentOffset({next, 0});
        });
    }
    updateDotsAndReport();
}

void ScrollFocusImageView::updateDotsAndReport() {
    NQImageView* shown = shownPageView();
    if (!shown) {
        return;
    }
    pageControl_->setCurrentPage(pageIndexOfTag(shown->tag()));
    if (auto owner = delegate()) {
        owner->focusPageDidAppearFocusView(pageControl_->currentPage(), shown);
    }
}

// Real pages occupy offsets from width to pageCount_ * width, 1024 to 3072 for 3 pages of 1024.
// Beyond the upper end the strip goes to page 0, below the lower end to the last page.
void ScrollFocusImageView::correctBounds() {
    const double width = focusImageWidth_;
    const double offset = scrollView_->contentOffset().x;
    // A single page has no copies to leave: moving it would show an empty strip.
    if (pageCount_ < 2 || (offset <= pageCount_ * width && offset >= width)) {
        return;
    }
    ns::RunLoop::main().post(ns::guard(this, [this, width]() {
        const double x = scrollView_->contentOffset().x;
        if (x > pageCount_ * width) {
            scrollView_->setContentOffset({width, 0});
        } else if (x < width) {
            scrollView_->setContentOffset({pageCount_ * width, 0});
        } else {
            scrollView_->setContentOffset({0, 0});
        }
    }));
}

// A tick may have left the strip on the copy of page 0, which has no slot after it; the correction
// lets the user keep swiping forward.
void ScrollFocusImageView::scrollViewWillBeginDragging(ui::ScrollView* /*scrollView*/) {
    stopTimer();
    correctBounds();
}

void ScrollFocusImageView::scrollViewDidEndDecelerating(ui::ScrollView* /*scrollView*/) {
    correctBounds();
    // correctBounds has only posted its move, so a copy may still be the shown view here. Its tag
    // already yields the real page's index, so dots and report are right.
    updateDotsAndReport();
    startTimer();
}

void ScrollFocusImageView::NQImageViewTouchEnd(NQImageView* view) {
    if (auto owner = delegate()) {
        owner->onFocusImageSelected(pageIndexOfTag(view->tag()));
    }
}
