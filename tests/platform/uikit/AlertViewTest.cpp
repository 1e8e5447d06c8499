/*
 * Exercises alerts, action sheets and popovers on a key, visible window while a manual clock
 * controls time. One recorder acts as delegate for all three controls and turns their callbacks
 * into short strings, so comparing one vector checks both which callbacks came and in what order.
 * Visible alerts are reached through static functions rather than through the fixture, so teardown
 * dismisses whatever a test left up. Popover tests also check geometry, working out the expected
 * box from the anchor rectangle.
 */
#include "platform/uikit/AlertView.h"

#include "platform/foundation/ManualClock.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Rect;

// The tests compare these strings literally, so a changed prefix breaks their expectations. The
// number is the button index the control reported.
struct AlertLog : ui::AlertViewDelegate, ui::ActionSheetDelegate, ui::PopoverControllerDelegate {
    std::vector<std::string> log;
    void alertViewClickedButtonAtIndex(ui::AlertView&, int i) override {
        log.push_back("clicked " + std::to_string(i));
    }
    void alertViewWillDismissWithButtonIndex(ui::AlertView&, int i) override {
        log.push_back("will " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int i) override {
        log.push_back("did " + std::to_string(i));
    }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int i) override {
        log.push_back("sheet " + std::to_string(i));
    }
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { log.push_back("popover dismissed"); }
};

class AlertViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    // A test may end with an alert still showing, as the one with two stacked alerts does. Without
    // this, that alert would still be in the static list when the next test counts visible alerts.
    void TearDown() override {
        for (auto& a : ui::AlertView::visibleAlerts()) {
            a->dismissWithClickedButtonIndexAnimated(0, false);
        }
    }
    // Declared first, so it exists before the window and the log are built and is destroyed after
    // them.
    ns::ManualClockScope clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<AlertLog> log = std::make_shared<AlertLog>();
};

TEST_F(AlertViewTest, ButtonIndexesFollowTheCancelButton) {
    auto withCancel =
        std::make_shared<ui::AlertView>("提示", "网络异常", log, "取消", std::vector<std::string>{"重试"});
    // The cancel title takes index 0 and the one other title 1, so a button added later gets the
    // next index, 2.
    EXPECT_EQ(withCancel->cancelButtonIndex(), 0);
    EXPECT_EQ(withCancel->firstOtherButtonIndex(), 1);
    EXPECT_EQ(withCancel->addButtonWithTitle("设置"), 2);
    // With std::nullopt there is no cancel button: its index reads -1 and the other titles start
    // at 0 instead of 1.
    auto without = std::make_shared<ui::AlertView>("提示", "", log, std::nullopt, std::vector<std::string>{"好"});
    EXPECT_EQ(without->cancelButtonIndex(), -1);
    EXPECT_EQ(without->buttonTitleAtIndex(0), "好");
}

TEST_F(AlertViewTest, TappingAButtonClicksThenDismisses) {
    // Watches the alert without owning it. The only strong pointer held by the test ends with the
    // block below, so whatever keeps the alert alive after that is the showing itself.
    std::weak_ptr<ui::AlertView> weak;
    {
        auto alert =
            std::make_shared<ui::AlertView>("提示", "确定退出?", log, "取消", std::vector<std::string>{"退出"});
        alert->show();
        weak = alert;
    }
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u); // kept alive while shown
    EXPECT_TRUE(weak.lock()->window());
    // Index 1 is the second title, since the cancel button holds 0. A tap reports the click before
    // the will and did pair.
    EXPECT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    EXPECT_EQ(log->log, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // Dismissal drops the last owner, so the weak pointer is empty. With no alert up, a further
    // tap answers false.
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(ui::AlertView::tapButtonOfTopAlert(0));
}

TEST_F(AlertViewTest, NewerAlertLiesOnTopAndProgrammaticDismissSkipsClicked) {
    auto first = std::make_shared<ui::AlertView>("一", "", log, "好", std::vector<std::string>{});
    auto second = std::make_shared<ui::AlertView>("二", "", log, "好", std::vector<std::string>{});
    first->show();
    second->show();
    ui::TestDriver driver(window);
    auto centre = window->convertPointFromView({1024 / 2.0, 768 / 2.0}, window->subviews().back().get());
    (void)centre;
    // Takes a point 5 by 5 inside the second alert's button, converts it to window coordinates and
    // hit-tests it. A hit inside the second alert shows that the first one does not cover it.
    auto hit = window->hitTest(driver.windowPoint(*second->buttonViewAtIndex(0), {5, 5}), nullptr);
    EXPECT_TRUE(hit && hit->isDescendantOfView(second.get()));
    first->setMessage("已更新");
    EXPECT_EQ(first->message(), "已更新");
    // Dismissing from code logs will and did but no clicked entry, which is kept for taps. The
    // first alert stays up.
    second->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_EQ(log->log, (std::vector<std::string>{"will 0", "did 0"}));
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(AlertViewTest, TextInputStyles) {
    auto alert = std::make_shared<ui::AlertView>("登录", "", log, "取消", std::vector<std::string>{"登录"});
    // The style decides which fields exist: index 0 is plain text and index 1 secure, and an index
    // past the end gives null. Going back to Default takes both away.
    alert->setAlertViewStyle(ui::AlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(alert->textFieldAtIndex(0));
    ASSERT_TRUE(alert->textFieldAtIndex(1));
    EXPECT_FALSE(alert->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
    EXPECT_FALSE(alert->textFieldAtIndex(2));
    alert->setAlertViewStyle(ui::AlertViewStyle::Default);
    EXPECT_FALSE(alert->textFieldAtIndex(0));
}

TEST_F(AlertViewTest, ActionSheetOrdersButtonsAndCancelsOutside) {
    auto sheet =
        std::make_shared<ui::ActionSheet>("分享", log, "取消", "删除", std::vector<std::string>{"微博", "微信"});
    // The destructive button comes first at 0, the two others follow at 1 and 2, and cancel goes
    // last at 3, whatever the order of the constructor arguments.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(window);
    EXPECT_TRUE(sheet->tapButtonAtIndex(2));
    EXPECT_EQ(log->log, (std::vector<std::string>{"sheet 2"}));
    sheet->showInView(window);
    // A tap outside counts as pressing cancel, so the delegate hears index 3. The sheet had been
    // shown a second time after its first tap, so one object can be reused.
    EXPECT_TRUE(sheet->tapOutside());
    EXPECT_EQ(log->log.back(), "sheet 3");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(AlertViewTest, PopoverDismissesOnTapOutsideOnly) {
    auto content = std::make_shared<ui::ViewController>();
    auto popover = std::make_shared<ui::PopoverController>(content);
    popover->setDelegate(log);
    popover->setPopoverContentSize({190, 200});
    auto anchorView = std::make_shared<ui::View>(Rect{0, 0, 1024, 768});
    window->placeFullScreen(*anchorView);
    window->addSubview(anchorView);
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated({500, 40, 40, 30}, anchorView,
                                                                          ui::PopoverArrowDirectionUp, true);
    ASSERT_TRUE(popover->isPopoverVisible());
    Rect box = popover->containerView()->frame();
    EXPECT_EQ(box.size, (ui::Size{190, 200}));
    // The anchor spans y 40 to 70, and with the arrow pointing up the box hangs one arrow height
    // below 70. It is centred on the anchor: 500 + 40 / 2 = 520.
    EXPECT_DOUBLE_EQ(box.origin.y, 70 + ui::PopoverController::kArrowHeight);
    EXPECT_DOUBLE_EQ(box.origin.x + box.size.width / 2, 520);
    // A tap inside the content does not dismiss.
    ui::TestDriver driver(window);
    driver.tap(*content->view());
    EXPECT_TRUE(popover->isPopoverVisible());
    // Dismissing from code tells the delegate nothing, whereas the outside tap further down logs
    // an entry.
    popover->dismissPopoverAnimated(true);
    EXPECT_TRUE(log->log.empty());
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated({500, 40, 40, 30}, anchorView,
                                                                          ui::PopoverArrowDirectionUp, true);
    EXPECT_TRUE(popover->tapOutside());
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(log->log, (std::vector<std::string>{"popover dismissed"}));
    // Anchored at the screen's right edge, the box stays clear of it.
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated({906, 64, 100, 34}, anchorView,
                                                                          ui::PopoverArrowDirectionUp, true);
    // The anchor's centre is 906 + 50 = 956, so a centred box 190 wide would reach 956 + 95 =
    // 1051, past the 1024 edge. It is therefore shifted left until its right side keeps the
    // margin.
    box = popover->containerView()->frame();
    EXPECT_DOUBLE_EQ(box.origin.x + box.size.width, 1024 - ui::PopoverController::kEdgeMargin);
    popover->dismissPopoverAnimated(false);
}

} // namespace
