#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQToastView.h"

#include <gtest/gtest.h>

namespace {

// The shared toasts outlive each case's window: start and end every case with them off screen.
struct ToastHarness : PopUpHarness {
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<NQToastView> toast = NQToastView::sharedView();
    ToastHarness() {
        toast->removeFromSuperview();
        NQAutocloseToastView::sharedView()->removeFromSuperview();
    }
    ~ToastHarness() {
        toast->removeFromSuperview();
        NQAutocloseToastView::sharedView()->removeFromSuperview();
    }
    bool onWindow(const std::shared_ptr<ui::View>& v) const { return v->superview() == window; }
};

TEST(NQToastView, TwelveQuickShowsAreClosedOnlyByTheTwelfthShowsTimer) {
    ToastHarness h;
    for (int i = 0; i < 12; ++i) {
        h.toast->showWithText(false, "第" + std::to_string(i) + "条");
        h.clock.advance(0.1); // all twelve inside 1.5 s
    }
    // Now 1.2 s after the first show; the first eleven timers fire up to 1.5 s after the eleventh show.
    h.clock.advance(1.35); // 0.05 s before the twelfth timer
    EXPECT_TRUE(h.onWindow(h.toast));
    EXPECT_EQ(h.toast->lblToast()->text(), "第11条");
    h.clock.advance(0.1); // the twelfth timer fires and the 0.2 s fade starts
    EXPECT_TRUE(h.onWindow(h.toast));
    h.clock.advance(0.25);
    EXPECT_FALSE(h.onWindow(h.toast));
}

TEST(NQToastView, ASecondShowRestartsTheTime) {
    ToastHarness h;
    h.toast->showWithText(true, "一");
    h.clock.advance(1.0);
    h.toast->showWithText(true, "二");
    h.clock.advance(0.8); // the first timer fired at 1.5 s and found a newer show
    EXPECT_TRUE(h.onWindow(h.toast));
    EXPECT_EQ(h.toast->lblToast()->text(), "二");
    h.clock.advance(0.6); // 2.4 s: the second timer has not fired yet
    EXPECT_TRUE(h.onWindow(h.toast));
    h.clock.advance(0.35); // 2.5 s plus the fade
    EXPECT_FALSE(h.onWindow(h.toast));
}

TEST(NQToastView, PlayerVariantsWaitThreeSeconds) {
    ToastHarness h;
    h.toast->showInFullScreenWithText(false, "全屏");
    h.clock.advance(2.9);
    EXPECT_TRUE(h.onWindow(h.toast));
    h.clock.advance(0.4);
    EXPECT_FALSE(h.onWindow(h.toast));
}

TEST(NQToastView, BoxFollowsTheText) {
    ToastHarness h; // fixed measurer: an ASCII character of the 15-point font is 7.5 wide, a line 18 tall
    struct Case {
        std::string text;
        ui::Rect box;
        ui::Rect label;
    };
    const Case cases[] = {
        {"", {0, 0, 130, 46}, {65, 23, 0, 0}},
        {"abcd", {0, 0, 130, 46}, {50, 14, 30, 18}},
        {std::string(20, 'x'), {0, 0, 194, 46}, {22, 14, 150, 18}},
        // Wrapped at 156: three lines of 20 characters; the height stops at 60.
        {std::string(60, 'x'), {0, 0, 194, 60}, {22, 3, 150, 54}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        h.toast->setAutoSizeRect(c.text);
        EXPECT_EQ(h.toast->viewContent()->frame(), c.box);
        EXPECT_EQ(h.toast->lblToast()->frame(), c.label);
    }
    EXPECT_EQ(NQToastView::getValueWithMaxWithMin(10, 60, 46), 46);
    EXPECT_EQ(NQToastView::getValueWithMaxWithMin(70, 60, 46), 60);
    EXPECT_EQ(NQToastView::getValueWithMaxWithMin(50, 60, 46), 50);
}

TEST(NQToastView, SitsAboveTheMiddleOfTheLandscapeScreenAndTakesNoTouches) {
    ToastHarness h;
    h.toast->showWithText(false, "提示");
    EXPECT_FALSE(h.toast->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(h.toast->fBottomSpace(), 384);
    // The pop-up spans the upper half as the user sees it; the box's bottom edge lies on the centre line.
    EXPECT_EQ(h.toast->bounds().size, (ui::Size{1024, 384}));
    const ui::Rect box = h.toast->viewContent()->frame();
    EXPECT_DOUBLE_EQ(box.origin.y + box.size.height, 384);
    EXPECT_NEAR(box.origin.x + box.size.width / 2, 512, 1);
}

TEST(NQToastView, CentredTextStaysForLaterToasts) {
    ToastHarness h;
    h.toast->lblToast()->setTextAlignment(ui::TextAlignment::Left);
    h.toast->showInHalfAndCenterWithText(false, "一");
    h.toast->showWithText(false, "二");
    EXPECT_EQ(h.toast->lblToast()->textAlignment(), ui::TextAlignment::Center);
    h.toast->lblToast()->setTextAlignment(ui::TextAlignment::Left);
}

TEST(NQAutocloseToastView, ClosedThreeSecondsAfterTheNewestShowOnly) {
    ToastHarness h;
    auto toast = NQAutocloseToastView::sharedView();
    for (int i = 0; i < 12; ++i) {
        toast->showWithText(false, "提示" + std::to_string(i));
        h.clock.advance(0.2);
    }
    h.clock.advance(2.7); // 0.1 s before the twelfth timer; the others have all fired
    EXPECT_TRUE(h.onWindow(toast));
    EXPECT_EQ(toast->lblToast()->text(), "提示11");
    h.clock.advance(0.4);
    EXPECT_FALSE(h.onWindow(toast));
}

TEST(NQAutocloseToastView, MarginsDoNotCarryOverToTheNextCaller) {
    ToastHarness h;
    auto toast = NQAutocloseToastView::sharedView();
    toast->setFTopSpace(64);
    toast->setFBottomSpace(50);
    toast->showWithText(false, "一");
    EXPECT_EQ(toast->bounds().size, (ui::Size{1024, 768 - 64 - 50}));
    auto again = NQAutocloseToastView::sharedView();
    EXPECT_EQ(again, toast);
    EXPECT_DOUBLE_EQ(again->fTopSpace(), 0);
    EXPECT_DOUBLE_EQ(again->fBottomSpace(), 0);
    EXPECT_EQ(again->bounds().size, (ui::Size{1024, 768}));
    // Centred in the window, and no touches taken.
    const ui::Rect box = again->viewContent()->frame();
    EXPECT_EQ(box, (ui::Rect{402, 334, 220, 100}));
    EXPECT_FALSE(again->isUserInteractionEnabled());
}

} // namespace
