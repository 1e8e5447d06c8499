/*
 * Drives a text field and a text view through a window and checks when their carets show and where
 * they sit. Time comes from a manual clock, so a blink phase is reached by advancing it an exact
 * amount. Text and keys go in through free functions that name no view, so a view has to become
 * first responder before anything is typed.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;

class CaretTest : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_shared<ui::Window>(); }
    void TearDown() override {
        // The first responder is static state that outlasts a test, so it is cleared before the
        // window goes.
        ui::Responder::clearFirstResponder();
        window.reset();
    }

    ns::ManualClockScope clock;
    std::shared_ptr<ui::Window> window;
};

TEST_F(CaretTest, AFieldsCaretBlinksWhileEditingFollowsTheTextAndTypingHoldsItOn) {
    auto field = std::make_shared<ui::TextField>(Rect{10, 10, 300, 40});
    window->addSubview(field);
    EXPECT_FALSE(field->caret().isShown());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->caret().isOn());
    const double emptyX = field->caretRect().origin.x;
    // The caret flips every 0.5 s: on at 0, off at 0.5, on at 1.0, off at 1.5. Typing therefore
    // starts from an off phase, where showing the caret is a visible change.
    clock.advance(0.5);
    EXPECT_FALSE(field->caret().isOn());
    clock.advance(0.5);
    EXPECT_TRUE(field->caret().isOn());
    clock.advance(0.5);
    ASSERT_FALSE(field->caret().isOn());
    ui::sendText("中文abc");
    EXPECT_TRUE(field->caret().isOn()); // typing shows it at once, for a whole blink
    clock.advance(0.4);
    EXPECT_TRUE(field->caret().isOn());
    EXPECT_GT(field->caretRect().origin.x, emptyX + 40);
    // A long text keeps the caret inside the field.
    ui::sendText(std::string(200, 'w'));
    Rect r = field->caretRect();
    // The caret rect is in the field's own coordinates, so the limit is its width of 300 and not
    // its right edge in the window, 310.
    EXPECT_LE(r.origin.x + r.size.width, 300);
    field->resignFirstResponder();
    EXPECT_FALSE(field->caret().isShown());
    clock.advance(2);
    EXPECT_FALSE(field->caret().isOn());
}

TEST_F(CaretTest, ATextViewScrollsToTheCaretAsItGrows) {
    auto view = std::make_shared<ui::TextView>(Rect{0, 0, 200, 80});
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    Rect first = view->caretRect();
    EXPECT_EQ(first.origin.x, ui::TextView::kInset);
    ui::sendText("ab");
    ui::sendKey(ui::Key::Return);
    Rect second = view->caretRect();
    EXPECT_EQ(second.origin.x, ui::TextView::kInset); // the start of the new line
    EXPECT_GT(second.origin.y, first.origin.y);
    for (int i = 0; i < 12; ++i) {
        ui::sendText("第" + std::to_string(i) + "行");
        ui::sendKey(ui::Key::Return);
    }
    ui::sendText("末尾");
    Rect caret = view->caretRect();
    EXPECT_GT(view->contentOffset().y, 0);
    // Scrolling moves the origin of the bounds, so the caret, which is in content coordinates, can
    // be compared with them directly. The 1e-6 below absorbs rounding when the caret sits exactly
    // on the bottom edge.
    Rect visible = view->bounds();
    EXPECT_GE(caret.origin.y, visible.origin.y);
    EXPECT_LE(caret.origin.y + caret.size.height, visible.origin.y + visible.size.height + 1e-6);
    EXPECT_GT(caret.origin.x, ui::TextView::kInset); // after 末尾
}

} // namespace
