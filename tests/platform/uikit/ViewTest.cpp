/*
 * Checks the view tree: geometry, ordering, window membership, hooks, autoresizing, layout timing
 * and change counting. A frame is derived from center, bounds and transform, so setting one is
 * observed through the others. A layout request leaves a mark, and the marked views are laid out
 * when the manual clock drains the run loop, unless layoutIfNeeded forces them earlier; tests
 * therefore drain and clear the log before measuring. Visual changes climb from a view or its
 * layer to the root, whose counter is compared before and after.
 */
#include "platform/uikit/View.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Layer.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using ui::AffineTransform;
using ui::Point;
using ui::Rect;
using ui::Size;
using ui::View;

constexpr double kPi = std::numbers::pi;

// Records hooks and layout passes into a shared log.
class LoggingView : public View {
public:
    // The log is borrowed and has to outlive the view; the tests declare it ahead of the views,
    // which destroys it after them.
    LoggingView(std::string name, std::vector<std::string>* log, const Rect& frame = {})
        : View(frame), name_(std::move(name)), log_(log) {}

    void willMoveToSuperview(View* s) override {
        // The suffix marks a removal, where the new superview is null. The did hooks receive no
        // argument and log the same text for both directions.
        log_->push_back(name_ + ".willMoveToSuperview" + (s ? "" : "(null)"));
    }
    void didMoveToSuperview() override { log_->push_back(name_ + ".didMoveToSuperview"); }
    void willMoveToWindow(View* w) override { log_->push_back(name_ + ".willMoveToWindow" + (w ? "" : "(null)")); }
    void didMoveToWindow() override { log_->push_back(name_ + ".didMoveToWindow"); }
    void didAddSubview(View*) override { log_->push_back(name_ + ".didAddSubview"); }
    void willRemoveSubview(View*) override { log_->push_back(name_ + ".willRemoveSubview"); }
    void layoutSubviews() override { log_->push_back(name_ + ".layoutSubviews"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class ViewTest : public ::testing::Test {
protected:
    ns::ManualClockScope clock_;
};

TEST_F(ViewTest, FrameFollowsCenterBoundsAndTransform) {
    struct Case {
        const char* name;
        AffineTransform transform;
        Rect frame;      // set
        Size boundsSize; // expected
        Point center;    // expected
    };
    // The center is the middle of the frame less the translation, and the bounds size is the frame
    // size taken back through the transform. A quarter turn swaps the sides, so 1024 x 200 gives
    // bounds 200 x 1024; scale (2, 0.5) turns 200 x 50 into 100 x 100; translation by 10 gives
    // center x 70 - 10 = 60.
    const Case cases[] = {
        {"identity", AffineTransform::identity(), {10, 20, 300, 100}, {300, 100}, {160, 70}},
        {"quarter turn back", AffineTransform::rotation(-kPi / 2), {0, 0, 1024, 200}, {200, 1024}, {512, 100}},
        {"quarter turn", AffineTransform::rotation(kPi / 2), {0, 300, 150, 200}, {200, 150}, {75, 400}},
        {"half turn", AffineTransform::rotation(kPi), {5, 5, 40, 30}, {40, 30}, {25, 20}},
        {"axis scale", AffineTransform::scale(2, 0.5), {0, 0, 200, 50}, {100, 100}, {100, 25}},
        {"translation", AffineTransform::translation(10, 0), {20, 0, 100, 100}, {100, 100}, {60, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
        // The transform must be in place before the frame, because setFrame works out bounds and
        // center from the current transform.
        view->setTransform(c.transform);
        view->setFrame(c.frame);
        EXPECT_EQ(view->bounds().size, c.boundsSize);
        EXPECT_EQ(view->bounds().origin, (Point{0, 0}));
        EXPECT_EQ(view->center(), c.center);
        EXPECT_EQ(view->frame(), c.frame); // exact: quarter turns and axis scales keep integral frames
    }
}

TEST_F(ViewTest, TransformChangesFrameButNotBounds) {
    auto view = std::make_shared<View>(Rect(0, 0, 200, 700));
    view->setTransform(AffineTransform::rotation(-kPi / 2));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 200, 700));
    // The center stays at (100, 350) and the turned box is 700 x 200, so the origin is (100 - 350,
    // 350 - 100).
    EXPECT_EQ(view->frame(), Rect(-250, 250, 700, 200));
}

TEST_F(ViewTest, TreeOperationsKeepZOrder) {
    auto parent = std::make_shared<View>();
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto c = std::make_shared<View>();
    auto d = std::make_shared<View>();
    // Spells the subviews from back to front, one letter per view, so the order can be compared as
    // a string; a ? would be a view outside the four.
    auto order = [&] {
        std::string s;
        for (auto& v : parent->subviews()) {
            s += v == a ? "a" : v == b ? "b" : v == c ? "c" : v == d ? "d" : "?";
        }
        return s;
    };
    parent->addSubview(a);
    parent->addSubview(b);
    EXPECT_EQ(order(), "ab");
    parent->insertSubviewAtIndex(c, 0);
    EXPECT_EQ(order(), "cab");
    parent->insertSubviewAboveSubview(d, c.get());
    EXPECT_EQ(order(), "cdab");
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(order(), "dabc");
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(order(), "bdac");
    parent->insertSubviewBelowSubview(c, b.get()); // a move within the same parent
    EXPECT_EQ(order(), "cbda");
    parent->addSubview(c); // re-adding moves to the front
    EXPECT_EQ(order(), "bdac");
    parent->exchangeSubviewAtIndexWithSubviewAtIndex(0, 3);
    EXPECT_EQ(order(), "cdab");
    a->removeFromSuperview();
    EXPECT_EQ(order(), "cdb");
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(b->superview(), parent);

    // Moving to another parent leaves the first.
    auto other = std::make_shared<View>();
    other->addSubview(b);
    EXPECT_EQ(order(), "cd");
    EXPECT_EQ(b->superview(), other);

    // Cycles are refused.
    b->addSubview(other);
    EXPECT_EQ(other->superview(), nullptr);
    b->addSubview(b);
    EXPECT_TRUE(b->subviews().empty());
}

TEST_F(ViewTest, SuperviewIsWeakAndWindowIsTheRootWindow) {
    auto child = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        // The child does not own its parent, so the parent dies at the end of the block although
        // the child lives on.
        parent->addSubview(child);
        EXPECT_EQ(child->window(), nullptr);
        auto window = std::make_shared<TestWindow>();
        window->addSubview(parent);
        // The window is found through the parent, so attaching or detaching the parent changes the
        // answer for the child as well.
        EXPECT_EQ(child->window(), window);
        parent->removeFromSuperview();
        EXPECT_EQ(child->window(), nullptr);
    }
    EXPECT_EQ(child->superview(), nullptr); // the parent went away
    EXPECT_EQ(child->rootView(), child.get());
}

TEST_F(ViewTest, MoveHooksInOrder) {
    std::vector<std::string> log;
    auto window = std::make_shared<TestWindow>();
    auto parent = std::make_shared<LoggingView>("parent", &log);
    auto child = std::make_shared<LoggingView>("child", &log);
    parent->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"child.willMoveToSuperview", "child.didMoveToSuperview",
                                             "parent.didAddSubview"}));
    log.clear();
    window->addSubview(parent);
    // The will hooks go down the branch before the first did hook runs, so the child hears of the
    // coming window before the parent's move is reported done. The window is a plain TestWindow
    // and logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.willMoveToSuperview", "parent.willMoveToWindow",
                                             "child.willMoveToWindow", "parent.didMoveToSuperview",
                                             "parent.didMoveToWindow", "child.didMoveToWindow"}));
    log.clear();
    child->removeFromSuperview();
    // The old parent is told first, and both null moves are announced before the did hooks.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.willRemoveSubview", "child.willMoveToSuperview(null)",
                                             "child.willMoveToWindow(null)", "child.didMoveToSuperview",
                                             "child.didMoveToWindow"}));
}

TEST_F(ViewTest, ViewWithTagSearchesSelfFirstThenDepthFirst) {
    auto root = std::make_shared<View>();
    auto first = std::make_shared<View>();
    auto deep = std::make_shared<View>();
    auto second = std::make_shared<View>();
    root->addSubview(first);
    root->addSubview(second);
    first->addSubview(deep);
    deep->setTag(7);
    second->setTag(7);
    // deep wins although second is closer to the root, because the whole branch of first is
    // searched before second.
    EXPECT_EQ(root->viewWithTag(7), deep);
    root->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), root);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
    EXPECT_EQ(second->viewWithTag(0), nullptr);
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    // Parent 100 x 100 grows to 200 x 150; the child starts at (20, 10, 40, 40): left 20, width 40, right 40;
    // top 10, height 40, bottom 50.
    using namespace ui;
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // The change, 100 across and 50 down, is split in proportion to the current sizes of the
    // flexible parts. Left 20 and width 40 take 100/3 and 200/3; with the right margin flexible
    // too, 20:40:40 grows by 20, 40 and 40, so left becomes 40 and width 80. Mask 63 sets all six
    // flags and applies this on both axes.
    const Case cases[] = {
        {ViewAutoresizingNone, {20, 10, 40, 40}},
        {ViewAutoresizingFlexibleWidth, {20, 10, 140, 40}},
        {ViewAutoresizingFlexibleLeftMargin, {120, 10, 40, 40}},
        {ViewAutoresizingFlexibleRightMargin, {20, 10, 40, 40}},
        {ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleRightMargin,
         {40, 10, 80, 40}},
        {ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleWidth, {20 + 100.0 / 3, 10, 40 + 200.0 / 3, 40}},
        {ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleRightMargin, {20, 10, 90, 40}},
        {ViewAutoresizingFlexibleHeight, {20, 10, 40, 90}},
        {ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin, {20, 10 + 50.0 / 6, 40, 40}},
        {ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleHeight | ViewAutoresizingFlexibleBottomMargin,
         {20, 15, 40, 60}},
        {63, {40, 15, 80, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto child = std::make_shared<View>(Rect(20, 10, 40, 40));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 200, 150));
        const Rect f = child->frame();
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9);
        // Shrinking back restores the frame.
        parent->setFrame(Rect(0, 0, 100, 100));
        // The way back uses the same rule. With the three horizontal parts flexible, 40:80:80
        // loses 20, 40 and 40, which gives the starting 20:40:40.
        EXPECT_NEAR(child->frame().origin.x, 20, 1e-9);
        EXPECT_NEAR(child->frame().size.width, 40, 1e-9);
        EXPECT_NEAR(child->frame().origin.y, 10, 1e-9);
        EXPECT_NEAR(child->frame().size.height, 40, 1e-9);
    }
}

TEST_F(ViewTest, AutoresizingEdgeCases) {
    using namespace ui;
    // Flexible parts that are all zero share equally.
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto filler = std::make_shared<View>(Rect(0, 0, 100, 100));
    filler->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin);
    parent->addSubview(filler);
    parent->setBounds(Rect(0, 0, 200, 100));
    // Both margins are zero, so there are no proportions to go by and the extra 100 is halved: 50
    // on the left.
    EXPECT_EQ(filler->frame(), Rect(50, 0, 100, 100));

    // Only a size change resizes; moving the parent or its content does not.
    parent->setCenter({500, 500});
    parent->setBounds(Rect(30, 0, 200, 100));
    EXPECT_EQ(filler->frame(), Rect(50, 0, 100, 100));

    // Switched off for the parent.
    parent->setAutoresizesSubviews(false);
    parent->setBounds(Rect(0, 0, 300, 100));
    EXPECT_EQ(filler->frame(), Rect(50, 0, 100, 100));

    // A quarter-turned child with a flexible height grows on screen in its frame's height.
    auto strip = std::make_shared<View>(Rect(0, 0, 50, 100));
    strip->setTransform(AffineTransform::rotation(-kPi / 2));
    strip->setFrame(Rect(0, 0, 100, 50));
    // The mask applies to the frame in the parent's coordinates, not to the turned view's own
    // sides: the frame's width grows from 100 to 300, and the bounds height takes up that growth.
    strip->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    auto table = std::make_shared<View>(Rect(0, 0, 100, 100));
    table->addSubview(strip);
    table->setFrame(Rect(0, 0, 300, 100));
    EXPECT_EQ(strip->frame(), Rect(0, 0, 300, 50));
    EXPECT_EQ(strip->bounds().size, (Size{50, 300}));
}

TEST_F(ViewTest, LayoutRunsOnceAtTheEndOfTheTurnParentsFirst) {
    std::vector<std::string> log;
    auto parent = std::make_shared<LoggingView>("parent", &log, Rect(0, 0, 100, 100));
    auto child = std::make_shared<LoggingView>("child", &log, Rect(0, 0, 10, 10));
    parent->addSubview(child);
    // Drains the passes caused by building the tree, so the log below holds just those this test
    // asks for.
    clock_.runUntilIdle();
    log.clear();

    // The child is marked first and twice, yet the pass visits the parent first and lays out both
    // views once.
    child->setNeedsLayout();
    parent->setNeedsLayout();
    child->setNeedsLayout();
    EXPECT_TRUE(log.empty()); // never inside the call
    clock_.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"parent.layoutSubviews", "child.layoutSubviews"}));

    // A size change lays out the view and its superview; a move does not.
    log.clear();
    child->setFrame(Rect(5, 5, 10, 10));
    clock_.runUntilIdle();
    EXPECT_TRUE(log.empty());
    child->setFrame(Rect(5, 5, 20, 10));
    clock_.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"parent.layoutSubviews", "child.layoutSubviews"}));

    // layoutIfNeeded forces a pending layout now, and only once.
    log.clear();
    child->setNeedsLayout();
    child->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"child.layoutSubviews"}));
    clock_.runUntilIdle();
    // The forced layout used up the mark, so neither the posted pass nor a second layoutIfNeeded
    // repeats it.
    EXPECT_EQ(log.size(), 1u);
    child->layoutIfNeeded();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ViewTest, LayoutPassSurvivesARunLoopReset) {
    std::vector<std::string> log;
    auto view = std::make_shared<LoggingView>("view", &log);
    view->setNeedsLayout();
    ns::RunLoop::main().reset(); // drops the posted pass
    // Settles the layout whose posted pass was lost. The next setNeedsLayout then has to post a
    // fresh pass instead of counting on the dropped one.
    view->layoutIfNeeded();
    log.clear();
    view->setNeedsLayout();
    clock_.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"view.layoutSubviews"}));
}

// Marks itself in its constructor, before it is shared.
class EagerView : public View {
public:
    // No shared_ptr owns the object while the constructor runs, so the mark is set but a pass
    // cannot reach this view yet.
    EagerView() { setNeedsLayout(); }
    void layoutSubviews() override { ++layouts; }
    int layouts = 0;
};

TEST_F(ViewTest, LayoutMarkedDuringConstructionStillRuns) {
    auto lone = std::make_shared<EagerView>();
    clock_.runUntilIdle();
    EXPECT_EQ(lone->layouts, 0); // not reachable yet
    // The mark left over from the constructor must not swallow this one.
    lone->setNeedsLayout();
    clock_.runUntilIdle();
    EXPECT_EQ(lone->layouts, 1);

    auto parent = std::make_shared<View>();
    auto child = std::make_shared<EagerView>();
    // Joining a shared parent makes the early mark reachable, without a second setNeedsLayout.
    parent->addSubview(child);
    clock_.runUntilIdle();
    EXPECT_EQ(child->layouts, 1);
}

class FittingView : public View {
public:
    Size sizeThatFits(Size) const override { return {42, 17}; }
};

TEST_F(ViewTest, SizeToFitKeepsTheOrigin) {
    auto view = std::make_shared<FittingView>();
    view->setFrame(Rect(10, 20, 100, 100));
    // The center has to move for this: with the origin held at (10, 20) it goes from (60, 70) to
    // (31, 28.5).
    view->sizeToFit();
    EXPECT_EQ(view->frame(), Rect(10, 20, 42, 17));
}

TEST_F(ViewTest, VisualChangesBumpTheRootsCounter) {
    auto root = std::make_shared<TestWindow>(Rect(0, 0, 768, 1024));
    auto child = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto grandchild = std::make_shared<View>(Rect(0, 0, 5, 5));
    root->addSubview(child);
    child->addSubview(grandchild);

    // Gives the growth of the root's counter over one change. Visual changes are checked for more
    // than zero, not for an exact number, so a setter may count more than once.
    auto bumps = [&](const std::function<void()>& change) {
        const auto before = root->changeCount();
        change();
        return root->changeCount() - before;
    };
    EXPECT_GT(bumps([&] { grandchild->setAlpha(0.5); }), 0u);
    EXPECT_EQ(bumps([&] { grandchild->setAlpha(0.5); }), 0u); // same value
    EXPECT_GT(bumps([&] { grandchild->setBackgroundColor(ui::Color::redColor()); }), 0u);
    EXPECT_GT(bumps([&] { grandchild->setHidden(true); }), 0u);
    // Changed on the layer directly, without a view setter, and still counted at the root.
    EXPECT_GT(bumps([&] { grandchild->layer()->setCornerRadius(4); }), 0u);
    EXPECT_GT(bumps([&] { grandchild->setNeedsDisplay(); }), 0u);
    EXPECT_GT(bumps([&] { child->setBounds(Rect(0, 3, 10, 10)); }), 0u);
    // The removal itself counts on the root; from then on changes to the detached view do not.
    EXPECT_GT(bumps([&] { grandchild->removeFromSuperview(); }), 0u);
    EXPECT_EQ(bumps([&] { grandchild->setAlpha(0.2); }), 0u); // no longer in the tree
    EXPECT_EQ(bumps([&] { grandchild->setTag(3); }), 0u);     // not visual
}

TEST_F(ViewTest, AlphaAndClippingAreTheLayersValues) {
    auto view = std::make_shared<View>();
    view->setAlpha(0.25);
    // View and layer share one value, so a write through either side is read back through the
    // other. 0.25 and 0.75 are exact in binary, which lets the checks compare for equality.
    EXPECT_EQ(view->layer()->opacity(), 0.25);
    view->layer()->setOpacity(0.75);
    EXPECT_EQ(view->alpha(), 0.75);
    view->setClipsToBounds(true);
    EXPECT_TRUE(view->layer()->masksToBounds());
    view->layer()->setMasksToBounds(false);
    EXPECT_FALSE(view->clipsToBounds());
}

} // namespace
