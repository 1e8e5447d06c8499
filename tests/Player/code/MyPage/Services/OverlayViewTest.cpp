/*
 * Checks how a scanner overlay's two construction flags change its crop area, point mapping and
 * cancel button. One view is driven through mapping, marking and cancelling, then a second with
 * the flags swapped shows the contrast.
 */
#include "Player/code/MyPage/Services/OverlayView.h"

#include "platform/uikit/Button.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

struct Canceller : CancelDelegate {
    int cancels = 0;
    void cancelled() override { ++cancels; }
};

TEST(OverlayViewTest, QrModeReadsASquareMapsPointsByAQuarterTurnAndKeepsTheNewestFourMarks) {
    ns::testing::TempSandbox sandbox;
    auto overlay = ns::make<OverlayView>(ui::Rect(0, 64, 320, 480), true, false);
    // The crop area is in the view's own coordinates, so the frame's y of 64 plays no part in it.
    EXPECT_EQ(overlay->cropRect(), ui::Rect(0, 10, 320, 320));
    // (x, y) -> (w - (y - h), h + (x - w)) with w = h = 160: the centre stays, a quarter turn moves the rest.
    const std::pair<ui::Point, ui::Point> cases[] = {
        {{160, 160}, {160, 160}}, {{0, 0}, {320, 0}}, {{320, 0}, {320, 320}}, {{100, 40}, {280, 100}}};
    // For (100, 40): x = 160 - (40 - 160) = 280 and y = 160 + (100 - 160) = 100.
    for (const auto& [from, to] : cases) {
        EXPECT_EQ(overlay->map(from), to);
    }
    for (int i = 0; i < 6; ++i) {
        overlay->setPoint({double(i), 0});
    }
    // Points 0 to 5 went in; 0 and 1 were dropped, so the oldest one kept has x = 2.
    ASSERT_EQ(overlay->points().size(), 4u);
    EXPECT_EQ(overlay->points().front().x, 2);

    auto canceller = std::make_shared<Canceller>();
    overlay->setDelegate(canceller);
    overlay->layoutSubviews();
    ASSERT_TRUE(overlay->cancelButton());
    // x = (320 - 100) / 2 = 110 and y = 10 + 320 + 20 = 350.
    EXPECT_EQ(overlay->cancelButton()->frame(), ui::Rect(110, 350, 100, 50)) << "20 below the crop area, centred";
    overlay->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(canceller->cancels, 1);

    auto oneD = ns::make<OverlayView>(ui::Rect(0, 0, 320, 480), false, true);
    EXPECT_EQ(oneD->cropRect(), ui::Rect(0, 0, 320, 480));
    EXPECT_FALSE(oneD->cancelButton());
}

} // namespace
