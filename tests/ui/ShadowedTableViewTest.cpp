/*
 * Runs one set of checks on both view classes that carry a separate outline view, then a scrolling
 * check on the table class alone. The outline is a sibling of its view, not a child, so its place
 * is read from the superview's list of subviews. The typed fixture supplies two equal superviews
 * and the view under test. The tests move that view between them, change its geometry and
 * visibility, and read the outline back after each step.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Layer.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQViewWithShadow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ui::Rect;

// The shadowed view and the shadowed table keep their outline the same way.
template <class T> class ShadowedViewTest : public ::testing::Test {
protected:
    // A child that is not in the list gives the list's size and no error, so the outline's
    // presence is checked before its index is used.
    static std::size_t indexIn(const ui::View& parent, const ui::View* child) {
        const auto& subs = parent.subviews();
        return std::size_t(std::find_if(subs.begin(), subs.end(), [&](const auto& v) { return v.get() == child; }) -
                           subs.begin());
    }
    // The outline sits directly under the view, once.
    static void expectOutlineJustBelow(const T& view, const ui::View& parent) {
        const auto& shadow = view.viewShadow();
        // A failed assertion here leaves only this helper; the calling test goes on with its next
        // step.
        ASSERT_EQ(shadow->superviewPointer(), &parent);
        EXPECT_EQ(std::count(parent.subviews().begin(), parent.subviews().end(), shadow), 1);
        EXPECT_EQ(indexIn(parent, shadow.get()) + 1, indexIn(parent, &view));
    }

    // Declared first, so the clock is in place before the views are built and goes away after
    // them.
    ns::ManualClockScope clock;
    std::shared_ptr<ui::View> parent = std::make_shared<ui::View>(Rect(0, 0, 1024, 768));
    std::shared_ptr<ui::View> other = std::make_shared<ui::View>(Rect(0, 0, 1024, 768));
    std::shared_ptr<T> view = std::make_shared<T>(Rect(20, 30, 400, 300));
};

using ShadowedTypes = ::testing::Types<NQViewWithShadow, NQTableViewWithShadow>;
TYPED_TEST_SUITE(ShadowedViewTest, ShadowedTypes);

TYPED_TEST(ShadowedViewTest, OutlineIsMadeOnceAndFollowsTheViewBetweenSuperviews) {
    auto& view = this->view;
    // A copy of the pointer, so the comparison after the later makes is against this first outline
    // even if the view had replaced it.
    const auto shadow = view->viewShadow();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->frame(), Rect(20, 31, 400, 300));
    EXPECT_EQ(shadow->backgroundColor(), ui::Color::clearColor());
    EXPECT_EQ(shadow->layer()->cornerRadius(), 10);
    EXPECT_EQ(shadow->layer()->borderWidth(), 1);
    EXPECT_EQ(shadow->layer()->borderColor(), ui::Color(1, 1, 1, 0.2));
    EXPECT_TRUE(shadow->clipsToBounds());
    EXPECT_FALSE(shadow->superviewPointer()); // made before the view had a superview

    // Siblings on both sides; adding at the end, at the front and by moving between superviews.
    this->parent->addSubview(std::make_shared<ui::View>(Rect(0, 0, 10, 10)));
    this->parent->addSubview(view);
    this->expectOutlineJustBelow(*view, *this->parent);
    this->other->addSubview(std::make_shared<ui::View>(Rect(0, 0, 10, 10)));
    this->other->insertSubviewAtIndex(view, 0);
    this->expectOutlineJustBelow(*view, *this->other);
    EXPECT_EQ(this->parent->subviews().size(), 1u); // nothing left behind
    this->parent->addSubview(view);
    this->expectOutlineJustBelow(*view, *this->parent);
    EXPECT_EQ(this->other->subviews().size(), 1u);

    // A second make, and re-adding within the same superview, pile nothing up.
    view->createShadow();
    this->parent->addSubview(view);
    view->createShadow();
    EXPECT_EQ(view->viewShadow(), shadow);
    this->expectOutlineJustBelow(*view, *this->parent);
    // The plain sibling, the outline and the view. A second outline would make four.
    EXPECT_EQ(this->parent->subviews().size(), 3u);

    view->removeFromSuperview();
    EXPECT_FALSE(shadow->superviewPointer());
    EXPECT_EQ(this->parent->subviews().size(), 1u);
}

TYPED_TEST(ShadowedViewTest, OutlineFollowsGeometryAlphaAndVisibility) {
    auto& view = this->view;
    this->parent->addSubview(view);
    const auto& shadow = view->viewShadow();

    view->setFrame(Rect(50, 60, 200, 100));
    EXPECT_EQ(shadow->frame(), Rect(50, 61, 200, 100));
    view->setCenter({300, 300}); // half a point below, not one
    EXPECT_EQ(shadow->center(), (ui::Point{300, 300.5}));
    EXPECT_EQ(shadow->frame().size, (ui::Size{200, 100}));
    view->setBounds(Rect(0, 0, 120, 80));
    // The one-point drop goes into the origin of the bounds here, while the size is copied as it
    // is.
    EXPECT_EQ(shadow->bounds(), Rect(0, 1, 120, 80));

    view->setAlpha(0.4);
    EXPECT_DOUBLE_EQ(shadow->alpha(), 0.4);
    view->setHidden(true);
    EXPECT_TRUE(shadow->isHidden());
    view->setHidden(false);
    EXPECT_FALSE(shadow->isHidden());

    // Without an outline the view still works.
    view->setViewShadow(nullptr);
    // Frame, visibility and removal are all passed on to the outline when there is one, so each of
    // these calls has to cope with null.
    view->setFrame(Rect(0, 0, 10, 10));
    view->setHidden(true);
    view->removeFromSuperview();
    EXPECT_EQ(this->parent->subviews().size(), 1u); // the old outline stays where it was
}

TEST(NQTableViewWithShadowTest, ScrollingKeepsTheOutlineInPlaceAndStyleIsKept) {
    ns::ManualClockScope clock;
    auto parent = std::make_shared<ui::View>(Rect(0, 0, 1024, 768));
    auto table = std::make_shared<NQTableViewWithShadow>(Rect(100, 100, 400, 200), ui::TableViewStyle::Grouped);
    EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
    parent->addSubview(table);
    table->setContentSize({400, 1000});
    // In UIKit a scroll offset is the origin of the bounds, which the outline otherwise copies.
    // Scrolling by 250 must still leave the outline at y 100 + 1.
    table->setContentOffset({0, 250});
    EXPECT_EQ(table->viewShadow()->frame(), Rect(100, 101, 400, 200));
    EXPECT_EQ(parent->subviews().size(), 2u);
}

} // namespace
