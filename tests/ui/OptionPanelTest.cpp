/*
 * Checks a pop-up panel of 700 by 539 points: its parts, how it is shown, turned and closed, and
 * what it tells its delegate. PopUpHarness supplies the window, the root view behind the panel, a
 * clock and touches. Showing puts the panel on the key window and turns it to the status bar's
 * orientation; closing makes it transparent but leaves it in place, so a later show has to bring
 * the same view forward. Size is read from bounds, because a turned view's frame changes with its
 * transform.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQOptionView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace {

// One list for the three calls keeps their order as well as their number, so a test can compare
// the whole sequence at once.
class RecordingDelegate : public NQOptionViewDelegate {
public:
    void optionViewWillAppear() override { calls.push_back("will"); }
    void optionViewDidAppear() override { calls.push_back("did"); }
    void optionViewDidDisappear() override { calls.push_back("gone"); }
    std::vector<std::string> calls;
};

class OptionPanelTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the panel and outlives the fixture's hold on it.
    PopUpHarness h;
    std::shared_ptr<NQOptionView> panel = ns::make<NQOptionView>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override { panel->setDelegate(delegate); }
    std::shared_ptr<ui::View> rootView() { return h.root->view(); }
};

TEST_F(OptionPanelTest, PartsOfThePanel) {
    EXPECT_EQ(panel->bounds(), ui::Rect(0, 0, 700, 539));
    EXPECT_EQ(panel->backgroundImage()->frame(), ui::Rect(0, 0, 700, 539));
    EXPECT_EQ(panel->backgroundImage()->image(), ui::Image::imageNamed("popoption_background.png"));
    EXPECT_EQ(panel->titleLabel()->frame(), ui::Rect(20, 10, 100, 40));
    EXPECT_EQ(panel->titleLabel()->text(), "悦映视频");
    EXPECT_EQ(panel->titleLabel()->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(panel->titleLabel()->font().pointSize(), 22);
    // The right edge is 639 + 41 = 680, 20 in from the panel's edge, the same margin the title has
    // on the left.
    EXPECT_EQ(panel->closeButton()->frame(), ui::Rect(639, 10, 41, 40));
    const auto closeImage = ui::Image::imageNamed("popoption_closebutton.png");
    EXPECT_EQ(panel->closeButton()->backgroundImageForState(ui::ControlStateNormal), closeImage);
    EXPECT_EQ(panel->closeButton()->backgroundImageForState(ui::ControlStateSelected), closeImage);
    EXPECT_EQ(panel->closeButton()->titleLabel()->font().pointSize(), 27);
    EXPECT_EQ(panel->separetorlineView()->frame(), ui::Rect(10, 50, 680, 3));
    // Starts 10 below the line, 50 + 3 + 10 = 63, and ends at 63 + 466 = 529, 10 above the panel's
    // lower edge.
    EXPECT_EQ(panel->content()->frame(), ui::Rect(20, 63, 660, 466));
    EXPECT_EQ(panel->content()->backgroundColor(), ui::Color::clearColor());
    EXPECT_TRUE(panel->content()->subviews().empty());
}

TEST_F(OptionPanelTest, ShowPutsTheTurnedPanelOnTheKeyWindowAndDarkensTheApp) {
    ui::Application::shared()->setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    panel->showOptionView();
    // Both calls are in before the clock has moved, so "did" does not wait for the fade to run
    // out.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will", "did"}));
    ASSERT_EQ(panel->superview(), h.window);
    EXPECT_EQ(h.window->subviews().back(), panel);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->isOpaque());
    EXPECT_EQ(panel->layer()->cornerRadius(), 14);
    EXPECT_TRUE(panel->clipsToBounds());
    EXPECT_TRUE(panel->isExclusiveTouch());
    EXPECT_EQ(panel->center(), h.window->center());
    EXPECT_EQ(panel->bounds(), ui::Rect(0, 0, 700, 539));
    EXPECT_EQ(panel->transform(), ui::AffineTransform::rotation(std::numbers::pi / 2));
    EXPECT_EQ(rootView()->backgroundColor(), ui::Color::blackColor());
    // Upright for the user: 700 across the landscape screen, 539 down.
    const ui::Point topLeft = h.window->pointToPresentation(panel->convertPointToView({0, 0}, nullptr));
    const ui::Point bottomRight = h.window->pointToPresentation(panel->convertPointToView({700, 539}, nullptr));
    // The turn goes through sine and cosine, which can leave tiny remainders, hence the tolerance.
    // The signs count too: an upside-down panel would give -700 and -539.
    EXPECT_NEAR(bottomRight.x - topLeft.x, 700, 1e-9);
    EXPECT_NEAR(bottomRight.y - topLeft.y, 539, 1e-9);
}

TEST_F(OptionPanelTest, TurnsByOrientation) {
    const struct {
        int orientation;
        ui::AffineTransform transform;
    } cases[] = {
        {1, ui::AffineTransform()},
        {2, ui::AffineTransform::rotation(std::numbers::pi)},
        {3, ui::AffineTransform::rotation(std::numbers::pi / 2)},
        {4, ui::AffineTransform::rotation(3 * std::numbers::pi / 2)},
        {0, ui::AffineTransform::rotation(3 * std::numbers::pi / 2)}, // others keep the last one
        {7, ui::AffineTransform::rotation(3 * std::numbers::pi / 2)},
    };
    // The order of the cases matters: 0 and 7 follow 4 and expect its turn to be still in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Spoils the size on purpose, so the checks below show that turning sets it anew.
        panel->setBounds({0, 0, 10, 10});
        panel->willAnimateRotationToInterfaceOrientation(c.orientation);
        EXPECT_EQ(panel->transform(), c.transform);
        EXPECT_EQ(panel->bounds(), ui::Rect(0, 0, 700, 539));
        EXPECT_EQ(panel->center(), h.window->center());
    }
}

TEST_F(OptionPanelTest, CloseLeavesItInvisibleInTheWindowAndShowBringsItToTheFront) {
    panel->showOptionView();
    // Dimmed beforehand, so the alpha of 1 expected below shows that closing restores it.
    rootView()->setAlpha(0.5);
    panel->closeOptionView();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will", "did", "gone"}));
    EXPECT_EQ(panel->superview(), h.window);
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
    EXPECT_DOUBLE_EQ(h.window->alpha(), 1);
    EXPECT_DOUBLE_EQ(rootView()->alpha(), 1);
    EXPECT_EQ(rootView()->backgroundColor(), ui::Color::colorWithRedGreenBlueAlpha(0.2, 0.2, 0.2, 1));
    // Invisible, it takes no touches: a tap on the close button's place reaches what is below.
    const ui::Point closeAt = h.driver.windowPoint(*panel->closeButton(), {20, 20});
    const auto hit = h.window->hitTest(closeAt, nullptr);
    // Hitting nothing or a view outside the panel both pass; the panel or one of its parts does
    // not.
    EXPECT_TRUE(!hit || !hit->isDescendantOfView(panel.get()));
    h.clock.advance(1);

    // A newer view on top gives the front check something to prove. The count of 1 shows the panel
    // was moved, not listed twice.
    auto other = std::make_shared<ui::View>(ui::Rect(0, 0, 50, 50));
    h.window->addSubview(other);
    panel->showOptionView();
    EXPECT_EQ(h.window->subviews().back(), panel);
    EXPECT_EQ(std::count(h.window->subviews().begin(), h.window->subviews().end(), panel), 1);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
}

TEST_F(OptionPanelTest, CloseButtonClosesThePanel) {
    panel->showOptionView();
    // The fade gets its full time first, so the tap meets a settled panel.
    h.clock.advance(NQOptionView::kFadeDuration);
    h.driver.tap(*panel->closeButton());
    EXPECT_EQ(delegate->calls.back(), "gone");
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
}

TEST_F(OptionPanelTest, DelegateThatAnswersNothingOrNone) {
    // The base class can be created as it is, so a delegate may override just the calls it wants.
    auto silent = std::make_shared<NQOptionViewDelegate>();
    panel->setDelegate(silent);
    panel->showOptionView();
    panel->closeOptionView();
    // With nobody to tell, showing, closing and a direct forwarding call still have to work. The
    // recorder stays empty because it was replaced before the first show.
    panel->setDelegate(std::weak_ptr<NQOptionViewDelegate>());
    panel->showOptionView();
    panel->viewWillAppear();
    panel->closeOptionView();
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(panel->superview(), h.window);
}

TEST_F(OptionPanelTest, ForwardingCallsAndNoKeyWindow) {
    // Called without showing the panel: each passes exactly one call on to the delegate.
    panel->viewWillAppear();
    panel->viewDidAppear();
    panel->viewDidDisAppear();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will", "did", "gone"}));
    delegate->calls.clear();
    ui::Application::shared()->setKeyWindow(nullptr);
    // With no key window to go to, showing stops before "will" is sent, and the panel gets no
    // superview.
    panel->showOptionView();
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(OptionPanelTest, TurningTheDeviceKeepsThePanelsSize) {
    ui::Application::shared()->setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    panel->showOptionView();
    // The orientation is set before the notification goes out, since the post carries just a name
    // and the panel has to find the new orientation elsewhere. The expected turn moves from a
    // quarter to three quarters.
    ui::Application::shared()->setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    ns::NotificationCenter::shared()->post(ui::DeviceOrientationDidChangeNotification);
    EXPECT_EQ(panel->bounds(), ui::Rect(0, 0, 700, 539));
    EXPECT_EQ(panel->center(), h.window->center());
    EXPECT_EQ(panel->transform(), ui::AffineTransform::rotation(3 * std::numbers::pi / 2));
}

} // namespace
