/*
 * The two live cells are built directly, without a table, and their frames, layering and initial
 * state are compared with fixed values. Both are expected to be rotated, which a shared helper
 * checks.
 */
#include "Player/code/Live/NQLiveBillCell.h"
#include "Player/code/Live/NQLiveCell.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Turned a quarter turn: (1, 0) goes to (0, 1).
void expectQuarterTurn(const ui::TableViewCell& cell) {
    // For a quarter turn a is the cosine, 0, and b the sine, 1; the tolerance absorbs rounding.
    const ui::AffineTransform t = cell.transform();
    EXPECT_NEAR(t.a, 0, 1e-6);
    EXPECT_NEAR(t.b, 1, 1e-6);
}

TEST(NQLiveCellTest, TheSelectedLookIsAColouredSquareUnderAnInsetWhiteOne) {
    NQLiveCell cell(ui::TableViewCellStyle::Default, NQLiveCell::kReuseIdentifier);
    EXPECT_EQ(cell.highlightImageView()->frame(), ui::Rect(10, 15, 110, 110));
    // Inset by 2 on each side, 110 - 2 * 2 = 106, so a coloured border of 2 stays visible.
    EXPECT_EQ(cell.normalImageView()->frame(), ui::Rect(12, 17, 106, 106));
    EXPECT_EQ(cell.liveIconView()->frame(), ui::Rect(35, 40, 60, 60));
    EXPECT_EQ(cell.liveLable()->frame(), ui::Rect(10, 135, 110, 20));
    EXPECT_EQ(cell.highlightImageView()->layer()->cornerRadius(), 6);
    // The white square lies over the coloured one.
    const auto& views = cell.subviews();
    // Later subviews are drawn on top, so the position in the list stands for the depth.
    const auto at = [&](const std::shared_ptr<ui::ImageView>& v) {
        return std::find(views.begin(), views.end(), v) - views.begin();
    };
    EXPECT_LT(at(cell.highlightImageView()), at(cell.normalImageView()));
    EXPECT_EQ(cell.selectionStyle(), ui::TableViewCellSelectionStyle::None);
    expectQuarterTurn(cell);

    // A reused cell keeps the highlight of its last fill until the page sets it again.
    cell.highlightImageView()->setHidden(true);
    cell.prepareForReuse();
    EXPECT_TRUE(cell.highlightImageView()->isHidden());
}

TEST(NQLiveBillCellTest, AFreshCellShowsNothingUntilLaidOut) {
    NQLiveBillCell cell(ui::TableViewCellStyle::Default, NQLiveBillCell::kReuseIdentifier);
    // Creation alone sets no frames.
    EXPECT_EQ(cell.billLabel()->frame(), ui::Rect());
    EXPECT_EQ(cell.underLine()->frame(), ui::Rect());
    EXPECT_TRUE(cell.underLine()->isHidden());
    EXPECT_EQ(cell.billLabel()->text(), "");
    expectQuarterTurn(cell);
}

} // namespace
