#include <gtest/gtest.h>

#include "Player/code/AppShell/Base/NQAlertMsgManager.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQAlertView.h"

namespace {

struct AlertHarness : PopUpHarness {
    std::shared_ptr<NQAlertMsgManager> alerts = NQAlertMsgManager::shareAlertManageInstance();
    AlertHarness() { alerts->resetForTesting(); }
    ~AlertHarness() { alerts->resetForTesting(); }
};

TEST(NQAlertView, BuiltInTextsUntilTheServerTableArrives) {
    AlertHarness h;
    auto builtIn = NQAlertView::alertWithIdentifier(28, {}, std::string("确定"), {});
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->message(), "网络连接异常,请检查您的网络");
    EXPECT_EQ(builtIn->title(), ""); // id 28 has no built-in title

    h.alerts->tableDidArrive(ns::Value::dictionaryOf({
        {"1201", ns::Value::dictionaryOf({{"title", "网络"}, {"message", "请检查网络连接"}})},
        {"101", ns::Value::dictionaryOf({{"title", " "}, {"message", "任务已存在"}})},
    }));
    auto server = NQAlertView::alertWithIdentifier(28, {}, std::string("确定"), {"重试", "设置"});
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->title(), "网络");
    EXPECT_EQ(server->message(), "请检查网络连接");
    ASSERT_EQ(server->numberOfButtons(), 3);
    EXPECT_EQ(server->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(server->buttonTitleAtIndex(1), "重试");
    EXPECT_EQ(server->buttonTitleAtIndex(2), "设置");

    // A blank server title wins over the built-in "提示" and gives no title.
    auto blankTitle = NQAlertView::alertWithIdentifier(1, {}, std::string("取消"), {});
    ASSERT_NE(blankTitle, nullptr);
    EXPECT_EQ(blankTitle->title(), "");
    EXPECT_EQ(blankTitle->message(), "任务已存在");
}

TEST(NQAlertView, AnIdWithoutTextMakesNoAlert) {
    AlertHarness h;
    EXPECT_EQ(NQAlertView::alertWithIdentifier(104, {}, std::string("确定"), {}), nullptr);
    EXPECT_EQ(NQAlertView::alertWithIdentifier(0, {}, std::string("确定"), {}), nullptr);
    EXPECT_EQ(NQAlertView::alertWithIdentifier(500, {}, std::string("确定"), {}), nullptr);
}

TEST(NQAlertView, CountsLiveAlertsUntilReleasedNotMerelyDismissed) {
    AlertHarness h;
    const int before = NQAlertView::aliveCount();
    {
        auto alert = NQAlertView::alertWithIdentifier(26, {}, std::string("取消"), {"确定"});
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "提示");
        alert->show();
        EXPECT_EQ(NQAlertView::aliveCount(), before + 1);
        alert->dismissWithClickedButtonIndexAnimated(0, false);
        h.clock.advance(1);
        EXPECT_EQ(NQAlertView::aliveCount(), before + 1);
    }
    EXPECT_EQ(NQAlertView::aliveCount(), before);
}

} // namespace
