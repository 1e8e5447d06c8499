/*
 * A pop-up covers the screen less four margins, turns with the device and places its content
 * inside itself; these tests fix the geometry, the closing rules and the fade timing. The window
 * is 768 x 1024 while the user sees a 1024 x 768 landscape screen, so frames are checked in window
 * coordinates and corners and taps in screen coordinates. Margin setters, show and rotation
 * notifications all lead to a layout. The fixture sets content and margins first, and tests then
 * drive time through the harness to see fades finish.
 */
#include "ui/NQCustomPopView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Device.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Counts finished shows and closes, not requests for them, so a test can tell a running fade from
// a completed one. The close override passes on to the base so that the base's own work still
// happens.
class CountingPopView : public NQCustomPopView {
public:
    using NQCustomPopView::NQCustomPopView;
    void showFinishedAction() override { ++shown; }
    void closeFinishedAction() override {
        ++closed;
        NQCustomPopView::closeFinishedAction();
    }
    int shown = 0;
    int closed = 0;
};

// Four different values, so that a margin applied to the wrong edge changes the expected frame.
// Together they leave 1024 - 70 = 954 by 768 - 30 = 738.
constexpr float kTop = 10, kBottom = 20, kLeft = 30, kRight = 40;

class NQCustomPopViewTest : public ::testing::Test {
protected:
    // Declared before the pop-up so that the harness exists when the pop-up is built and outlives
    // it.
    PopUpHarness h;
    std::shared_ptr<CountingPopView> pop = std::make_shared<CountingPopView>(ui::Rect(0, 0, 200, 100));

    void SetUp() override {
        pop->viewContent()->setFrame(ui::Rect(0, 0, 200, 100));
        pop->setFTopSpace(kTop);
        pop->setFBottomSpace(kBottom);
        pop->setFLeftSpace(kLeft);
        pop->setFRightSpace(kRight);
    }

    // The status bar orientation is set first, so that it already holds the new value when the
    // notification reaches the pop-up.
    void rotateTo(ui::InterfaceOrientation orientation) {
        ui::Application::shared()->setStatusBarOrientation(orientation);
        ns::NotificationCenter::shared()->post(ui::DeviceOrientationDidChangeNotification);
    }

    // A point of the pop-up's own space as the user sees it on the landscape screen.
    ui::Point onScreen(ui::Point p) const { return h.window->pointToPresentation(pop->convertPointToView(p, nullptr)); }
};

// The frame is in the unturned window, so the screen's margins land on other sides. For
// LandscapeRight x runs from 20 to 758, leaving the bottom margin at the low end and the top
// margin of 10 at the high end. For LandscapeLeft x runs from 10 to 748, and y starts at the right
// margin, 40.
TEST_F(NQCustomPopViewTest, CoversTheScreenLessItsMarginsInEveryOrientation) {
    struct Case {
        ui::InterfaceOrientation orientation;
        double angle;
        ui::Rect frame;
    } cases[] = {
        {ui::InterfaceOrientation::LandscapeRight, std::numbers::pi / 2,
         ui::Rect(kBottom, kLeft, 768 - kTop - kBottom, 1024 - kLeft - kRight)},
        {ui::InterfaceOrientation::LandscapeLeft, -std::numbers::pi / 2,
         ui::Rect(kTop, kRight, 768 - kTop - kBottom, 1024 - kLeft - kRight)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // No notification is posted here, so show itself has to read the new orientation, also on
        // the second turn when the pop-up is already on the window.
        ui::Application::shared()->setStatusBarOrientation(c.orientation);
        pop->show(false);
        ASSERT_EQ(pop->superview(), h.window);
        EXPECT_EQ(pop->lastOrientation(), static_cast<int>(c.orientation));
        EXPECT_EQ(pop->transform(), ui::AffineTransform::rotation(c.angle));
        EXPECT_EQ(pop->frame(), c.frame);
        // The pop-up's inner space is measured as the user sees it, 954 x 738, with width and
        // height swapped against its frame.
        const ui::Size across{1024 - kLeft - kRight, 768 - kTop - kBottom};
        EXPECT_EQ(pop->viewBack()->frame(), ui::Rect(0, 0, across.width, across.height));
        // What the user sees: the landscape screen inset by the margins on its own edges.
        const ui::Point topLeft = onScreen({0, 0});
        const ui::Point bottomRight = onScreen({across.width, across.height});
        EXPECT_NEAR(topLeft.x, kLeft, 1e-9);
        EXPECT_NEAR(topLeft.y, kTop, 1e-9);
        EXPECT_NEAR(bottomRight.x, 1024 - kRight, 1e-9);
        EXPECT_NEAR(bottomRight.y, 768 - kBottom, 1e-9);
        // Centred content.
        EXPECT_EQ(pop->viewContent()->frame(),
                  ui::Rect(std::trunc((across.width - 200) / 2), std::trunc((across.height - 100) / 2), 200, 100));
    }
}

// The last orientation, 3 for LandscapeRight, is what lets a layout skip work when nothing has
// turned.
TEST_F(NQCustomPopViewTest, FollowsRotationWhileOnTheWindowOnly) {
    pop->show(false);
    rotateTo(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(pop->transform(), ui::AffineTransform::rotation(-std::numbers::pi / 2));
    rotateTo(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(pop->transform(), ui::AffineTransform::rotation(std::numbers::pi / 2));
    EXPECT_EQ(pop->lastOrientation(), 3);

    // A second layout in the same orientation leaves the transform alone.
    pop->setTransform(ui::AffineTransform());
    // The identity transform set above serves as a marker: with the orientation still 3, this call
    // must leave it in place. The right rotation is then put back by hand.
    pop->setViewTransform();
    EXPECT_EQ(pop->transform(), ui::AffineTransform());
    pop->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));

    pop->close(false);
    EXPECT_EQ(pop->superview(), nullptr);
    rotateTo(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(pop->lastOrientation(), 3); // closed: rotations are ignored
}

TEST_F(NQCustomPopViewTest, TapOutsideTheContentClosesIt) {
    pop->show(true);
    // The alpha has its final value as soon as the fade starts; only the finished callback,
    // counted in shown, waits for the fade to end.
    EXPECT_DOUBLE_EQ(pop->alpha(), 1.0);
    EXPECT_EQ(pop->shown, 0);
    h.driver.wait(0.25);
    EXPECT_EQ(pop->shown, 1);

    for (auto orientation : {ui::InterfaceOrientation::LandscapeRight, ui::InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        rotateTo(orientation);
        // Needed on the second turn, because the first one closed the pop-up and a closed pop-up
        // ignores the rotation above.
        pop->show(false);
        ASSERT_EQ(pop->superview(), h.window);
        // The content sits in the middle of the screen: a tap there keeps the pop-up.
        h.driver.tap(h.screen(kLeft + (1024 - kLeft - kRight) / 2, kTop + (768 - kTop - kBottom) / 2));
        h.driver.wait(0.3);
        EXPECT_EQ(pop->superview(), h.window);
        // Outside the pop-up's own area the tap reaches the root view instead.
        h.driver.tap(h.screen(kLeft / 2, kTop / 2));
        h.driver.wait(0.3);
        EXPECT_EQ(pop->superview(), h.window);
        // The count carries over between the two orientations, so each turn compares with its own
        // starting value.
        const int closedBefore = pop->closed;
        // Screen point (35, 15) is 5 inside the margins, so it hits the pop-up but lies far from
        // the content, which starts at (407, 329) on the screen.
        h.driver.tap(h.screen(kLeft + 5, kTop + 5));
        EXPECT_EQ(pop->superview(), h.window); // fading out
        h.driver.wait(0.25);
        EXPECT_EQ(pop->superview(), nullptr);
        EXPECT_EQ(pop->closed, closedBefore + 1);
    }

    // With the flag off, the same tap that closed the pop-up before has to leave it open.
    pop->bCloseWhenClickBack = 0;
    pop->show(false);
    h.driver.tap(h.screen(kLeft + 5, kTop + 5));
    h.driver.wait(0.3);
    EXPECT_EQ(pop->superview(), h.window);
}

TEST_F(NQCustomPopViewTest, ShowWithoutWindowDoesNothing) {
    h.delegate->window_ = nullptr;
    auto other = std::make_shared<CountingPopView>(ui::Rect(0, 0, 10, 10));
    // An unusual alpha shows that show gives up before touching anything: a fade would have ended
    // at 1. The orientation of 0 likewise shows that no layout took place.
    other->setAlpha(0.3);
    other->show(true);
    h.driver.wait(0.3);
    EXPECT_EQ(other->superview(), nullptr);
    EXPECT_DOUBLE_EQ(other->alpha(), 0.3);
    EXPECT_EQ(other->lastOrientation(), 0);
    EXPECT_EQ(other->shown, 0);
}

TEST_F(NQCustomPopViewTest, ShowingAgainBringsItToTheFront) {
    pop->show(false);
    auto cover = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    h.window->addSubview(cover);
    ASSERT_EQ(h.window->subviews().back(), cover);
    // The content is moved off its place so that the check below can tell a new layout from a
    // leftover one.
    pop->viewContent()->setFrame(ui::Rect(3.6, 4.2, 200, 100));
    pop->show(false);
    EXPECT_EQ(h.window->subviews().back(), pop);
    EXPECT_EQ(pop->viewContent()->frame().origin, (ui::Point{377, 319})); // laid out again

    // A pop-up that sits in another view stays there.
    auto elsewhere = std::make_shared<CountingPopView>(ui::Rect(0, 0, 10, 10));
    cover->addSubview(elsewhere);
    elsewhere->show(false);
    EXPECT_EQ(elsewhere->superview(), cover);
}

// Centring is on by default, which is why the other rows clear it. Where several flags are set,
// centre beats bottom and bottom beats top.
TEST_F(NQCustomPopViewTest, ContentPlacementFlags) {
    // Back view 954 x 738 in landscape with the margins; content 200 x 100.
    struct Placement {
        const char* name;
        void (*set)(NQCustomPopView&);
        ui::Point origin;
    } cases[] = {
        {"centre", [](NQCustomPopView&) {}, {377, 319}},
        {"bottom", [](NQCustomPopView& p) { p.bShowAtCenter = 0, p.bShowAtBottom = 1; }, {377, 638}},
        {"right top",
         [](NQCustomPopView& p) {
             // The pair is the distance from the right edge and from the top: x = 954 - 200 - 15 =
             // 739 and y = 25.
             p.bShowAtCenter = 0, p.bShowAtRightTop = 1, p.sizeRightTop = {15, 25};
         },
         {739, 25}},
        {"top", [](NQCustomPopView& p) { p.bShowAtCenter = 0, p.bShowAtTop = 1; }, {377, 0}},
        {"left bottom",
         [](NQCustomPopView& p) {
             // The second number counts up from the bottom edge here: y = 738 - 100 - 25 = 613.
             p.bShowAtCenter = 0, p.bShowAtLeftBottom = 1, p.sizeLeftBottom = {15, 25};
         },
         {15, 613}},
        {"right bottom",
         [](NQCustomPopView& p) {
             p.bShowAtCenter = 0, p.bShowAtRightBottom = 1, p.sizeRightBottom = {15, 25};
         },
         {739, 613}},
        {"first flag wins", [](NQCustomPopView& p) { p.bShowAtBottom = 1, p.bShowAtTop = 1; }, {377, 319}},
        {"bottom before top",
         [](NQCustomPopView& p) { p.bShowAtCenter = 0, p.bShowAtTop = 1, p.bShowAtBottom = 1; },
         {377, 638}},
        {"none keeps and truncates", [](NQCustomPopView& p) { p.bShowAtCenter = 0; }, {10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = std::make_shared<NQCustomPopView>(ui::Rect(0, 0, 200, 100));
        p->viewContent()->setFrame(ui::Rect(10.7, -0.5, 200, 100));
        p->setFTopSpace(kTop);
        p->setFBottomSpace(kBottom);
        p->setFLeftSpace(kLeft);
        p->setFRightSpace(kRight);
        c.set(*p);
        // Set again because the margin setters above already laid out with centring on and moved
        // the content. Without this the row with no flags would not start from (10.7, -0.5), which
        // truncates toward zero to (10, 0); rounding down would give -1.
        p->viewContent()->setFrame(ui::Rect(10.7, -0.5, 200, 100));
        p->show(false);
        EXPECT_EQ(p->viewContent()->frame(), ui::Rect(c.origin.x, c.origin.y, 200, 100));
        p->close(false);
    }
}

// Odd sizes leave halves: (954 - 201) / 2 = 376.5 becomes 376 and (738 - 101) / 2 = 318.5 becomes
// 318.
TEST_F(NQCustomPopViewTest, OddSizesTruncateAndPausedContentStays) {
    pop->viewContent()->setFrame(ui::Rect(0, 0, 201, 101));
    pop->show(false);
    EXPECT_EQ(pop->viewContent()->frame().origin, (ui::Point{376, 318}));

    // While this is set, a rotation still turns the pop-up but leaves the content's origin alone,
    // without even truncating it.
    pop->isPauseClickedAdWebView = true;
    pop->viewContent()->setFrame(ui::Rect(10.7, 3.3, 201, 101));
    rotateTo(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(pop->transform(), ui::AffineTransform::rotation(-std::numbers::pi / 2));
    const ui::Rect kept = pop->viewContent()->frame();
    EXPECT_NEAR(kept.origin.x, 10.7, 1e-9);
    EXPECT_NEAR(kept.origin.y, 3.3, 1e-9);
}

// A margin setter lays out at once, without a superview. In LandscapeRight the top margin comes
// off the high end of x, so the width becomes 704 and the origin stays at 0.
TEST_F(NQCustomPopViewTest, MarginSetterLaysOutBeforeShowing) {
    auto p = std::make_shared<NQCustomPopView>(ui::Rect(0, 0, 10, 10));
    p->setFTopSpace(64);
    EXPECT_EQ(p->superview(), nullptr);
    EXPECT_EQ(p->lastOrientation(), 3);
    EXPECT_EQ(p->frame(), ui::Rect(0, 0, 768 - 64, 1024));
}

// Without a root controller the orientation is 0 and nothing is turned. The left margin of 5 cuts
// the width to 763 with x still 0, and the bottom margin of 7 becomes the y origin and cuts the
// height to 1017.
TEST_F(NQCustomPopViewTest, NoRootControllerLaysOutUnturned) {
    h.window->setRootViewController(nullptr);
    auto p = std::make_shared<NQCustomPopView>(ui::Rect(0, 0, 10, 10));
    p->setFLeftSpace(5);
    p->setFBottomSpace(7);
    EXPECT_EQ(p->lastOrientation(), 0);
    EXPECT_EQ(p->transform(), ui::AffineTransform());
    EXPECT_EQ(p->frame(), ui::Rect(0, 7, 768 - 5, 1024 - 7));
}

} // namespace

// A fade that has been overtaken by a newer show or close must do nothing when it ends. The waits
// rely on a fade lasting more than 0.15 and at most 0.25.
TEST_F(NQCustomPopViewTest, ShownAgainDuringTheCloseFadeStays) {
    pop->show(false);
    pop->close(true);
    h.driver.wait(0.1);
    pop->show(false); // e.g. the next toast in the shared view
    h.driver.wait(0.3);
    EXPECT_EQ(pop->superview(), h.window) << "the old fade's completion must not remove the new showing";
    EXPECT_EQ(pop->closed, 0);

    // The close that is current still removes it.
    pop->close(true);
    h.driver.wait(0.1);
    pop->close(true);
    // Now 0.25 after the first close, whose fade has ended, but only 0.15 after the second, whose
    // fade is still running.
    h.driver.wait(0.15);
    EXPECT_EQ(pop->closed, 0) << "only the second close is current";
    h.driver.wait(0.1);
    EXPECT_EQ(pop->superview(), nullptr);
    EXPECT_EQ(pop->closed, 1);
}
