/*
 * Exercises the feedback form in a test window: the phone check, the length limit, the two kinds
 * of message and the layout around the keyboard. A suggestion is signed with the configured salt
 * and sent to a demo service, whose routes keep what they accept; a problem report goes to a
 * callback set by the test. The tests fill both boxes, tell the page about the change, submit, and
 * run the main loop until the form is emptied or an alert comes up. Both endings can be told apart
 * by the texts, which are cleared on success and kept on failure.
 */
#include "Player/code/MyPage/Services/FeedbackView.h"

#include "Player/code/MyPage/Services/FeedbackParts.h"
#include "demo/src/DemoService.h"
#include "demo/src/FeedbackRoutes.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Value.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/TestWindow.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQUIButton.h"
#include "ui/PlaceHolderTextView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr double kIoCap = 20.0;

class FeedbackViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        // The routes get the same salt the page signs with, so signs match by default; a test that
        // changes the configured salt afterwards makes them differ. The configuration has to be in
        // place first, as the salt is read from it.
        routes = demo::FeedbackRoutes::install(service, (*config)->salt("feedback"));
        NQApiClient::resetSharedClients();
        page = ns::make<FeedbackView>(ui::Rect(0, 0, 780, 640));
        window->addSubview(page);
    }
    void TearDown() override {
        // The list of visible alerts is shared by the process, so one left up would be read by the
        // next test's alertTitle().
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
        // A reporter set by a test captures that test's local variables by reference and must not
        // be called once they are gone.
        FeedbackView::setProblemReporter(nullptr);
        NQApiClient::resetSharedClients();
        service.stop();
    }

    // Types `text` at the end of `box` as the keyboard would: asked first, then changed.
    static bool type(FeedbackView& page, PlaceHolderTextView& box, const std::string& text) {
        // The range has length zero, so nothing is replaced and the new text comes on top of what
        // the box holds.
        if (!page.textViewShouldChangeTextInRangeReplacementText(box, ns::Range{0, 0}, text)) {
            // The box isn't touched here after a refusal, so a text that is shorter afterwards was
            // cut by the page itself.
            return false;
        }
        box.setText(box.text() + text);
        page.textViewDidChange(box);
        return true;
    }

    // Setting the texts doesn't by itself tell the page, so the change is reported by hand. One
    // report after both are set is enough, because the page looks at both boxes to decide about
    // the send button.
    void fill(const std::string& text, const std::string& phone) {
        page->editingTextView()->setText(text);
        page->contactView()->setText(phone);
        page->textViewDidChange(*page->contactView());
    }

    // No alert gives nullopt, which stays different from an alert with an empty title.
    static std::optional<std::string> alertTitle() {
        const auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? std::nullopt : std::optional<std::string>(alerts.back()->title());
    }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<demo::FeedbackRoutes> routes;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>();
    std::shared_ptr<FeedbackView> page;
};

TEST_F(FeedbackViewTest, ASignedSuggestionArrivesAndEmptiesTheForm) {
    EXPECT_FALSE(page->submitButton()->isEnabled());
    // The space, & and = would split or change the text on its way if it were not escaped in the
    // request.
    fill("播放页面的字幕能不能大一点？ a&b=c", "13912345678");
    EXPECT_TRUE(page->submitButton()->isEnabled());
    page->submitButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The emptied box is the sign of success, so the wait ends on it and the service's record can
    // be read right after.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return page->editingTextView()->text().empty(); }, kIoCap));
    const auto kept = routes->suggestions();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "播放页面的字幕能不能大一点？ a&b=c");
    EXPECT_EQ(kept[0].mobile, "13912345678");
    EXPECT_TRUE(page->contactView()->text().empty());
    EXPECT_FALSE(page->submitButton()->isEnabled());
    EXPECT_EQ(NQAutocloseToastView::sharedView()->lblToast()->text(), "已发送，谢谢");
    EXPECT_EQ(alertTitle(), std::nullopt);
}

TEST_F(FeedbackViewTest, AFailedSendKeepsTheTexts) {
    // The service refuses a sign made with another salt.
    (*config)->setSalt("feedback", "another0salt00");
    fill("建议", "15012345678");
    page->submitFeedback();
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return alertTitle().has_value(); }, kIoCap));
    EXPECT_EQ(alertTitle(), "发送失败，请重试！");
    EXPECT_EQ(page->editingTextView()->text(), "建议");
    EXPECT_TRUE(routes->suggestions().empty());
}

TEST_F(FeedbackViewTest, OnlyMainlandMobileNumbersAreSent) {
    // Length and prefix both count: 154 and 170 fail with eleven digits, while 139 fails with ten
    // or twelve.
    const std::pair<const char*, bool> numbers[] = {
        {"13912345678", true},  {"14512345678", true}, {"15012345678", true},   {"15412345678", false},
        {"17012345678", false}, {"1391234567", false}, {"139123456789", false}, {"", false},
    };
    for (const auto& [number, valid] : numbers) {
        SCOPED_TRACE(number);
        fill("好", number);
        // Earlier valid numbers have already added requests, so the count is compared with its
        // value just before this one.
        const std::size_t before = service.requestCount();
        // Called directly because the button is off for an empty number, which still has to meet
        // the phone check.
        page->submitFeedback();
        // The alert has to be up as soon as submitFeedback returns, before the run loop turns. The
        // two truths must be opposite: a valid number must not raise this title.
        EXPECT_EQ(alertTitle() == std::optional<std::string>("请输入正确的手机号码！"), !valid);
        if (valid) {
            // Waits for the request to reach the service, not for its answer.
            EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return service.requestCount() > before; }, kIoCap));
        } else {
            EXPECT_EQ(service.requestCount(), before);
        }
        // Dismissed so that the next number starts without an alert.
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
    }
}

TEST_F(FeedbackViewTest, TheTextIsCappedAt200Units) {
    PlaceHolderTextView& box = *page->editingTextView();
    box.setText(std::string(200, 'a'));
    EXPECT_FALSE(type(*page, box, "b"));
    EXPECT_EQ(box.text(), std::string(200, 'a'));
    // An empty replacement is a deletion and is let through at the limit; otherwise a full box
    // could not be shortened.
    EXPECT_TRUE(page->textViewShouldChangeTextInRangeReplacementText(box, ns::Range{199, 1}, "")); // deleting
    EXPECT_FALSE(type(*page, box, "\n"));

    // 199 one-byte units take one Chinese character; the next key cuts it off again and is refused.
    box.setText(std::string(199, 'a'));
    // The box holds 199 units, still below 200, so the key is let in and 中 with its 2 units makes
    // 201. The next key finds the text over the limit and takes the whole character off, which
    // leaves 199.
    EXPECT_TRUE(type(*page, box, "中"));
    EXPECT_FALSE(type(*page, box, "b"));
    EXPECT_EQ(box.text(), std::string(199, 'a'));

    // 100 Chinese characters fill it; a character outside the first plane is never cut in half.
    std::string chinese;
    // 100 characters of 2 units make exactly 200, so the box is full but nothing has to be cut. In
    // UTF-8 they take 300 bytes, so units are not bytes.
    for (int i = 0; i < 100; ++i) {
        chinese += "字";
    }
    box.setText(chinese);
    EXPECT_FALSE(type(*page, box, "a"));
    EXPECT_EQ(box.text(), chinese);
    // 197 + 4 = 201, one over the limit. Taking one unit off would split the character, so it goes
    // as a whole and 197 are left.
    box.setText(std::string(197, 'a') + "😀");
    EXPECT_FALSE(type(*page, box, "a"));
    EXPECT_EQ(box.text(), std::string(197, 'a'));
    EXPECT_EQ(FeedbackView::unitsOf("a中😀"), 1 + 2 + 4);
}

TEST_F(FeedbackViewTest, BlankTextsKeepTheSendButtonOffAndKindsKeepTheTexts) {
    // Spaces alone count as blank, in the text here and in the number below; one blank box is
    // enough to keep the button off.
    fill("   ", "13912345678");
    EXPECT_FALSE(page->submitButton()->isEnabled());
    fill("文字", " ");
    EXPECT_FALSE(page->submitButton()->isEnabled());

    page->questionButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(page->isSelectAdvice());
    EXPECT_EQ(page->editingTextView()->placeholder(), FeedbackView::kProblemHint);
    EXPECT_EQ(page->editingTextView()->text(), "文字");
    // Pressing the chosen kind again keeps it: the two buttons are a choice, not switches.
    page->questionButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(page->isSelectAdvice());
    page->addviceButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(page->isSelectAdvice());
    EXPECT_EQ(page->editingTextView()->placeholder(), FeedbackView::kSuggestionHint);
}

TEST_F(FeedbackViewTest, AProblemReportGoesToTheReporter) {
    std::string phone, text;
    std::function<void(const ns::Value&)> answer;
    // Keeps the completion instead of calling it, so the test decides when the answer comes. The
    // failure callback is left unnamed because it isn't used.
    FeedbackView::setProblemReporter([&](const std::string& p, const std::string& t,
                                         std::function<void(const ns::Value&)> completion, std::function<void()>) {
        phone = p;
        text = t;
        answer = std::move(completion);
    });
    page->questionButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    fill("播放时卡住", "18612345678");
    page->submitFeedback();
    EXPECT_EQ(phone, "18612345678");
    EXPECT_EQ(text, "播放时卡住");
    // Fatal, since calling an empty std::function throws.
    ASSERT_TRUE(answer);
    // The page reads the status from the header and takes the text "1" as success; the form is
    // emptied within this call, without a turn of the run loop.
    answer(ns::Value::dictionaryOf({{"header", ns::Value::dictionaryOf({{"status", ns::Value("1")}})}}));
    EXPECT_TRUE(page->editingTextView()->text().empty());
    EXPECT_TRUE(routes->suggestions().empty());
}

TEST_F(FeedbackViewTest, TheBoxesMakeRoomForTheKeyboard) {
    // The keyboard's height is passed as the width of the rect, with 1024 as its height, as a
    // screen turned sideways reports it in portrait coordinates.
    const ui::Rect end(0, 0, ui::Keyboard::kHeight, 1024);
    const double y = page->editingTextView()->frame().minY();
    ns::NotificationCenter::shared()->post(
        ui::KeyboardWillShowNotification, nullptr, {},
        ns::Value::dictionaryOf({{ui::KeyboardFrameEndUserInfoKey, ui::Keyboard::valueFromRect(end)}}));
    // The first turn lets the page start its move; the clock is manual, so the move ends only
    // after the clock is advanced and the loop turns again.
    ns::RunLoop::main().runUntilIdle();
    clock.advance(0.5);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(page->isKeyboardShow());
    // The page is 640 high and the keyboard covers 352 - 51 = 301 of it. Less 10, 44 and the gap
    // of 30 to the contact box, that leaves 255 - y for the text box.
    EXPECT_DOUBLE_EQ(page->editingTextView()->frame().size.height, 640 - (352 - 51) - 10 - 44 - 30 - y);
    EXPECT_DOUBLE_EQ(page->contactView()->frame().minY(), page->editingTextView()->frame().maxY() + 30);
    ns::NotificationCenter::shared()->post(
        ui::KeyboardWillHideNotification, nullptr, {},
        ns::Value::dictionaryOf({{ui::KeyboardFrameEndUserInfoKey, ui::Keyboard::valueFromRect(end)}}));
    clock.advance(0.5);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_DOUBLE_EQ(page->editingTextView()->frame().size.height, FeedbackView::kTextBoxHeight);
}

} // namespace
