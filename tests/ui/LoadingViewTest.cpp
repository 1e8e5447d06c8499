/*
 * Checks the texts, the layout and the showing and closing of two loading overlays. Setting a
 * loading type picks a text, which a server table held by the shared alert manager can replace,
 * and lays out the spinner and label around it. Showing starts the spinner and closing stops it
 * and takes the view out of its window. The harness has to be created before the view, because it
 * fixes text widths and clears the shared table that the view's texts depend on.
 */
#include "ui/LoadingView.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQLoadingView.h"

#include <gtest/gtest.h>

namespace {

struct LoadingHarness : PopUpHarness {
    // Replaces real font metrics with fixed character widths, so the frames below can be
    // calculated by hand and do not depend on installed fonts.
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<NQAlertMsgManager> alerts = NQAlertMsgManager::shareAlertManageInstance();
    // The alert manager is one shared object, so a table loaded by one test would change the texts
    // seen by the next. It is cleared before and after; the destructor body runs before the
    // members go, so the pointer is still valid there.
    LoadingHarness() { alerts->resetForTesting(); }
    ~LoadingHarness() { alerts->resetForTesting(); }
};

TEST(LoadingView, TextOfEachLoadingType) {
    LoadingHarness h;
    auto view = std::make_shared<LoadingView>(ui::Rect(0, 0, 1024, 768));
    // One view runs through the whole list, so a new text has to replace the former one. Type 13
    // must stay last: the check after the loop expects its text to be still showing.
    const std::pair<int, std::string> cases[] = {
        {0, "加载中..."},     {1, "加载中..."},          {2, "加载中..."},           {11, "加载中..."},
        {3, "登录中..."},     {4, "注册中..."},          {5, "验证码发送中..."},     {6, "手机号验证中..."},
        {7, "邮箱验证中..."}, {8, "正在生成订单..."},    {9, "支付中，请勿离开..."}, {10, "提交中..."},
        {12, "即将播放..."},  {13, "已扫描，提交中..."},
    };
    for (const auto& [type, text] : cases) {
        // Adds the type number to a failure message, as several types share the same text.
        SCOPED_TRACE(type);
        view->setLoadingType(type);
        EXPECT_EQ(view->loadingType(), type);
        EXPECT_EQ(view->loadingLabel()->text(), text);
    }
    view->setLoadingType(99); // an unknown type keeps the text
    EXPECT_EQ(view->loadingLabel()->text(), "已扫描，提交中...");
}

TEST(LoadingView, ServerTextsReplaceTheBuiltInOnesOnceLoaded) {
    LoadingHarness h;
    auto view = std::make_shared<LoadingView>(ui::Rect(0, 0, 1024, 768));
    // The table is keyed by id strings. It arrives after the view was made, so the view has to
    // look the text up when the type is set and not when it is created.
    h.alerts->tableDidArrive(ns::Value::dictionaryOf({
        {"40023", ns::Value::dictionaryOf({{"title", ""}, {"message", "正在注册"}})},
        {"40001", ns::Value::dictionaryOf({{"message", "  "}})}, // blank: the built-in text stays
    }));
    view->setLoadingType(4);
    EXPECT_EQ(view->loadingLabel()->text(), "正在注册");
    view->setLoadingType(12);
    EXPECT_EQ(view->loadingLabel()->text(), "即将播放...");
    // Three results must stay distinct: a title that is present but empty, a title that is not in
    // the arrived table ("提示"), and no title at all. A plain string could not tell the first from
    // the last.
    EXPECT_EQ(h.alerts->getNQAlertTitleByAlertID(130), std::optional<std::string>(""));
    EXPECT_EQ(h.alerts->getNQAlertTitleByAlertID(1), std::optional<std::string>("提示"));
    EXPECT_EQ(h.alerts->getNQAlertTitleByAlertID(2), std::nullopt);
    EXPECT_EQ(h.alerts->getNQAlertMsgByAlertID(104), ""); // no text anywhere
    EXPECT_EQ(h.alerts->getNQAlertMsgByAlertID(0), "");
}

TEST(LoadingView, SpinnerAndTextStayCentredAsAPair) {
    LoadingHarness h; // fixed measurer: an ASCII character of the 18-point font is 9 wide
    auto view = std::make_shared<LoadingView>(ui::Rect(0, 0, 1024, 768));
    view->loadingLabel()->setText(std::string(11, 'x')); // 99 wide
    // Type 99 has no text of its own, so this call keeps the label's text and just runs the layout
    // again.
    view->setLoadingType(99);
    EXPECT_DOUBLE_EQ(view->loadingLabel()->frame().origin.x, 84); // trunc(47 + (220 - 47 - 99) / 2)
    EXPECT_DOUBLE_EQ(view->loadingLabel()->frame().size.width, 99);
    // Both expected spinner centres are half the label's x, cut to a whole number: 84 / 2 = 42
    // here, and 133 / 2 = 66.5 becomes 66 for the empty text.
    EXPECT_DOUBLE_EQ(view->activityIndicatorView()->center().x, 42);
    view->loadingLabel()->setText("");
    view->setLoadingType(99);
    // With no text the sum is 47 + (220 - 47 - 0) / 2 = 133.5, cut to 133.
    EXPECT_DOUBLE_EQ(view->loadingLabel()->frame().origin.x, 133);
    EXPECT_DOUBLE_EQ(view->loadingLabel()->frame().size.width, 0);
    EXPECT_DOUBLE_EQ(view->activityIndicatorView()->center().x, 66);
    EXPECT_DOUBLE_EQ(view->loadingLabel()->frame().origin.y, 0); // y and height untouched
    EXPECT_DOUBLE_EQ(view->loadingLabel()->frame().size.height, 90);
}

TEST(LoadingView, ShowSpinsAndCoversTheWindowUntilClosed) {
    LoadingHarness h;
    auto view = std::make_shared<LoadingView>(ui::Rect(0, 0, 1024, 768));
    view->setFTopSpace(64);
    view->setFBottomSpace(50);
    view->setLoadingType(0);
    view->show(false);
    EXPECT_EQ(view->superview(), h.window);
    EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
    // The top and bottom spaces are taken off the height: 768 - 64 - 50 = 654. They are set before
    // show, which applies them.
    EXPECT_EQ(view->bounds().size, (ui::Size{1024, 768 - 64 - 50}));
    EXPECT_TRUE(view->isUserInteractionEnabled());
    // A tap on the backdrop does not close it.
    h.driver.tap(h.screen(20, 700));
    // Lets a second pass on the manual clock, so a close that was merely delayed would also be
    // noticed.
    h.clock.advance(1);
    EXPECT_EQ(view->superview(), h.window);
    view->close(false);
    // With false the view is gone at once; the clock is not advanced between the close and this
    // check.
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_FALSE(view->activityIndicatorView()->isAnimating());
}

TEST(NQLoadingView, FrameFollowsTheShapeAsked) {
    LoadingHarness h;
    EXPECT_EQ(std::make_shared<NQLoadingView>(ui::Rect(0, 0, 1024, 768))->frame(), (ui::Rect{0, 0, 1024, 768}));
    // Only the shape of the given rect counts: 10 x 20 is taller than wide and gives the full
    // portrait screen, whatever its size.
    EXPECT_EQ(std::make_shared<NQLoadingView>(ui::Rect(0, 0, 10, 20))->frame(), (ui::Rect{0, 0, 768, 1024}));
}

TEST(NQLoadingView, BlankTextShowsTheDefaultInAMinimalBox) {
    LoadingHarness h;
    auto view = std::make_shared<NQLoadingView>(ui::Rect(0, 0, 1024, 768));
    EXPECT_EQ(view->loadingStyle(), 1);
    view->show(false);
    EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
    EXPECT_EQ(view->loadingLabel()->text(), "加载中...");
    // No text was set, so the box has its smallest width, 110. The y is worked out with 100, not
    // with the box height of 80, so the box sits 10 above the exact middle.
    const ui::Rect box = view->bgView()->frame();
    EXPECT_EQ(box, (ui::Rect{457, 334, 110, 80})); // landscape: ((1024 - 110) / 2, (768 - 100) / 2)
    EXPECT_EQ(view->loadingLabel()->frame(), (ui::Rect{0, 52, 110, 16}));
    EXPECT_DOUBLE_EQ(view->activityIndicatorView()->center().y, 60 - 32);
    view->close(false);
    EXPECT_FALSE(view->activityIndicatorView()->isAnimating());
    EXPECT_EQ(view->superview(), nullptr);
}

TEST(NQLoadingView, LongTextWidensTheBox) {
    // Ten characters of 14 make a text 140 wide. With 30 added this passes the minimum of 110, so
    // the box grows.
    LoadingHarness h; // fixed measurer: a CJK character of the 14-point font is 14 wide
    auto view = std::make_shared<NQLoadingView>(ui::Rect(0, 0, 1024, 768));
    view->setDrawContentInfo("正在推送到电视请稍候");
    // The view is not in a window here; starting the spinner alone is enough to lay out the box.
    view->startAnimating();
    EXPECT_DOUBLE_EQ(view->bgView()->frame().size.width, 170); // 140 + 30
    view->setIsHalfPlayerMode(true);
    // The mode alone is not what the test relies on: the layout is run again after it is switched.
    // The new x fits a width of 768, as (768 - 170) / 2 = 299, while 1024 would give 427.
    view->updateSubcontrol("正在推送到电视请稍候");
    EXPECT_EQ(view->bgView()->frame(), (ui::Rect{299, 70, 170, 80}));
    view->stopAnimating();
}

} // namespace
