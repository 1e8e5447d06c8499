// The loading screen's message and spinner: centred together on the view's width, the spinner 42 points left of
// the text, with the built-in text and with a server text that wraps.

#include "Player/code/PlayerControls/NQPlayLoadingView.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Comes to 21.6 points, the height the measurer gives one line of text; the frames below expect
// multiples of it.
constexpr double kLine = 18 * 1.2; // one line of the 18-point message

struct LoadingViewTest : ::testing::Test {
    // The message manager is a singleton that outlives a test, so it is reset on both sides: a
    // server table delivered by one test would otherwise supply the text of the next.
    LoadingViewTest() { NQAlertMsgManager::shareAlertManageInstance()->resetForTesting(); }
    ~LoadingViewTest() override { NQAlertMsgManager::shareAlertManageInstance()->resetForTesting(); }

    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    // CJK characters 18 points wide, ASCII 9, lines 21.6 high.
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<NQPlayLoadingView> view = std::make_shared<NQPlayLoadingView>(ui::Rect(0, 64, 1024, 582));
};

TEST_F(LoadingViewTest, OneLineTextIsCentredWithTheSpinnerBeforeIt) {
    EXPECT_EQ(view->backgroundColor(), ui::Color::blackColor());
    EXPECT_EQ(view->logoView()->frame(), (ui::Rect{(1024 - 277) / 2.0, 146, 277, 80}));
    view->setLoadingType(1);
    EXPECT_EQ(view->loadingType(), 1);
    auto label = view->lblLoading();
    EXPECT_EQ(label->text(), "即将播放...");
    // Four CJK characters and three dots: 4 * 18 + 3 * 9 = 99 points.
    const double w = 4 * 18 + 3 * 9; // "即将播放..."
    // Spinner offset and text form one block of 99 + 42 = 141 points; (1024 - 141) / 2 = 441.5 is
    // cut to 441, so the label starts at 483.
    const double x0 = std::trunc((1024 - (w + 42)) / 2);
    EXPECT_EQ(label->frame(), (ui::Rect{x0 + 42, 330, w, kLine}));
    // The spinner is centred on the text line and its y is cut to a whole point: 330 + (21.6 - 32)
    // / 2 = 324.8 gives 324.
    EXPECT_EQ(view->viewactivityIndicator()->frame(), (ui::Rect{x0, std::trunc(330 + (kLine - 32) / 2), 32, 32}));
}

TEST_F(LoadingViewTest, AWrappingServerTextUsesTheLabelsFullWidth) {
    std::string cjk; // 30 CJK characters: 540 points, two lines at 450
    for (int i = 0; i < 30; ++i) {
        cjk += "播";
    }
    // The table has to arrive before setLoadingType(1), which then takes the message under this
    // key instead of the built-in text.
    NQAlertMsgManager::shareAlertManageInstance()->tableDidArrive(
        ns::Value::dictionaryOf({{"40001", ns::Value::dictionaryOf({{"message", cjk}})}}));
    view->setLoadingType(1);
    auto label = view->lblLoading();
    EXPECT_EQ(label->text(), cjk);
    EXPECT_EQ(label->numberOfLines(), 2);
    // The block counts the label's full 450 points, not the length of the longer line: (1024 -
    // 492) / 2 = 266, with the label at 308.
    const double x0 = std::trunc((1024 - (450 + 42)) / 2.0);
    EXPECT_EQ(label->frame(), (ui::Rect{x0 + 42, 330, 450, 2 * kLine}));
    EXPECT_EQ(view->viewactivityIndicator()->frame().origin.x, x0);
}

TEST_F(LoadingViewTest, RemoveThenAddShowsTheSameText) {
    view->setLoadingType(1);
    // Copied before remove(), so the last check compares with the first layout. remove() sets the
    // type back to 0, and add() alone must still bring back text and position.
    const ui::Rect placed = view->lblLoading()->frame();
    view->add();
    EXPECT_FALSE(view->isHidden());
    EXPECT_TRUE(view->viewactivityIndicator()->isAnimating());
    view->remove();
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->loadingType(), 0);
    EXPECT_FALSE(view->viewactivityIndicator()->isAnimating());
    view->add();
    EXPECT_EQ(view->lblLoading()->text(), "即将播放...");
    EXPECT_EQ(view->lblLoading()->frame(), placed);
}

} // namespace
