/*
 * Builds several small views and table cells directly and reads back their frames, colours, fonts
 * and pictures. The category cell is also run inside a live table, where a test data source deals
 * the cells, a driver taps one, and the recorded row and the button's counter show who got the
 * touch. Cells meant for sideways tables carry a quarter turn that undoes the table's own, so the
 * frames expected inside them are in unturned coordinates.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/support/TestWindow.h"
#include "ui/NQCategoryCell.h"
#include "ui/NQOdumCell.h"
#include "ui/NQRatingView.h"
#include "ui/NQTableViewCellWithCustomSeparator.h"
#include "ui/NQUIButton.h"
#include "ui/RightView.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

using ui::Rect;

// Compares only the four linear terms and ignores any translation. The tolerance is needed because
// the cosine of a quarter turn comes out as a tiny number in floating point, not as zero.
bool nearlyRotatedBy(const ui::AffineTransform& t, double angle) {
    const auto r = ui::AffineTransform::rotation(angle);
    return std::abs(t.a - r.a) < 1e-6 && std::abs(t.b - r.b) < 1e-6 && std::abs(t.c - r.c) < 1e-6 &&
           std::abs(t.d - r.d) < 1e-6;
}

TEST(NQRatingViewTest, FilledWidthIsTheScoresShareOfTheViewCutExactly) {
    auto view = std::make_shared<NQRatingView>(Rect(0, 0, 100, 16), "", "", ui::ContentMode::Left);
    // With a maximum of 10 on a view 100 wide, one point of score is worth 10 points of width.
    view->setMaxRating(10);
    struct Case {
        float rating;
        double width;
    };
    // No rounding to whole stars, no upper clamp; below zero fills nothing.
    for (const Case& c : {Case{7.5f, 75}, Case{0, 0}, Case{10, 100}, Case{3.33f, 33.3}, Case{12, 120}, Case{-2, 0}}) {
        view->setRating(c.rating);
        // The score is kept as given: 12 and -2 read back unchanged, and only the drawn width
        // stops at zero.
        EXPECT_EQ(view->rating(), c.rating);
        // The width is the view's width times score over maximum: 100 * 7.5 / 10 = 75, while 12
        // gives 120, past the view's own edge. A float cannot hold 3.33 exactly, hence the
        // tolerance.
        EXPECT_NEAR(view->foregroundImageView()->frame().size.width, c.width, 1e-4) << c.rating;
        EXPECT_EQ(view->foregroundImageView()->frame().origin, (ui::Point{0, 0}));
        EXPECT_EQ(view->foregroundImageView()->frame().size.height, 16);
        EXPECT_EQ(view->backgroundImageView()->frame(), Rect(0, 0, 100, 16)) << c.rating;
    }

    // A new maximum waits for the next score.
    view->setRating(5);
    view->setMaxRating(20);
    EXPECT_EQ(view->foregroundImageView()->frame().size.width, 50);
    // The same score is set again on purpose. It must be worked out afresh, 100 * 5 / 20 = 25;
    // skipping an unchanged value would leave the old 50.
    view->setRating(5);
    EXPECT_EQ(view->foregroundImageView()->frame().size.width, 25);

    // A zero maximum fills nothing instead of dividing by zero.
    view->setMaxRating(0);
    view->setRating(5);
    EXPECT_EQ(view->foregroundImageView()->frame().size.width, 0);
}

TEST(NQRatingViewTest, StarsByDefaultOtherPicturesByName) {
    NQRatingView stars(Rect(0, 0, 120, 20));
    EXPECT_EQ(stars.maxRating(), 100);
    EXPECT_EQ(stars.backgroundImageView()->image()->name(), "star_1");
    EXPECT_EQ(stars.foregroundImageView()->image()->name(), "star_2");
    // The empty stars span the view; the filled ones keep their picture's size until the first score.
    EXPECT_EQ(stars.backgroundImageView()->frame(), Rect(0, 0, 120, 20));
    EXPECT_EQ(stars.foregroundImageView()->frame().size, stars.foregroundImageView()->image()->size());
    EXPECT_TRUE(stars.foregroundImageView()->clipsToBounds());
    EXPECT_FALSE(stars.backgroundImageView()->clipsToBounds());
    for (auto* v : {stars.backgroundImageView().get(), stars.foregroundImageView().get()}) {
        EXPECT_EQ(v->contentMode(), ui::ContentMode::TopLeft); // drawn from the left: cut, not squeezed
    }
    ASSERT_EQ(stars.subviews().size(), 2u); // empty below, filled above
    EXPECT_EQ(stars.subviews()[0], stars.backgroundImageView());
    EXPECT_EQ(stars.subviews()[1], stars.foregroundImageView());

    // The first name carries its extension and is read back without it. The second is a single
    // space, not an empty string, and still counts as no name.
    NQRatingView bar(Rect(0, 0, 134, 8), "popoption_separetorline.png", " ", ui::ContentMode::ScaleToFill);
    EXPECT_EQ(bar.backgroundImageView()->image()->name(), "popoption_separetorline");
    EXPECT_EQ(bar.foregroundImageView()->image()->name(), "star_2"); // blank falls back
    EXPECT_EQ(bar.foregroundImageView()->contentMode(), ui::ContentMode::ScaleToFill);
}

TEST(NQTableViewCellWithCustomSeparatorTest, LineLiesAlongTheBottomOfTheFirstFrameAboveTheContent) {
    NQTableViewCellWithCustomSeparator cell(ui::TableViewCellStyle::Value1, "form");
    const auto& line = cell.viewSeparator();
    ASSERT_TRUE(line);
    // One point high at the very bottom: 44 - 1 = 43.
    EXPECT_EQ(line->frame(), Rect(0, 43, 320, 1)); // the platform's default cell of 320 x 44
    EXPECT_EQ(line->backgroundColor(), ui::Color::rgb255(223, 223, 223));
    EXPECT_EQ(line->superviewPointer(), &cell);
    EXPECT_EQ(cell.subviews().back(), line); // above the content view

    // The table's sizing leaves it where it is: pages move it themselves.
    cell.setFrame(Rect(0, 0, 600, 60));
    // Forces the pending layout, so a layout pass that moved the line would show up in the next
    // check.
    cell.layoutIfNeeded();
    EXPECT_EQ(line->frame(), Rect(0, 43, 320, 1));
}

// A sideways strip of category cells, as the index and search pages make it.
class CategoryStrip : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 6; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* t, ns::IndexPath path) override {
        auto cell = std::dynamic_pointer_cast<NQCategoryCell>(t->dequeueReusableCellWithIdentifier("cate"));
        if (!cell) {
            cell = std::make_shared<NQCategoryCell>(ui::TableViewCellStyle::Default, "cate");
            // The target is added only when a cell is made. Adding it on reuse as well would count
            // one touch several times. It listens for all touch events, so a mere touch down would
            // be counted too.
            cell->contentButton()->addTarget(
                this, [this](ui::Control*, const ui::Event*) { ++buttonTaps; }, ui::ControlEventAllTouchEvents);
        }
        // Set for new and reused cells alike, because a reused cell still shows the title of its
        // former row.
        cell->contentButton()->setTitleForState("类别" + std::to_string(path.row), ui::ControlStateNormal);
        return cell;
    }
    // The table is turned, so a row's height is its width on screen; it matches the 88 points of
    // the button.
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return 88; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView*, ns::IndexPath path) override { selected.push_back(path.row); }

    int buttonTaps = 0;
    std::vector<int> selected;
};

TEST(NQCategoryCellTest, ButtonStandsUprightAndLeavesTouchesToTheRowSelection) {
    NQCategoryCell cell(ui::TableViewCellStyle::Default, "cate");
    const auto& button = cell.contentButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), Rect(0, 0, 88, 40));
    EXPECT_EQ(button->superview(), cell.contentView());
    // With interaction off, hit testing passes over the button as in UIKit, and the touch goes to
    // the cell, which lets the table select the row.
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 16);
    EXPECT_EQ(button->titleLabel()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted), ui::Color::rgb255(0, 160, 233));
    EXPECT_EQ(cell.selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell.backgroundColor(), ui::Color::clearColor());
    EXPECT_TRUE(nearlyRotatedBy(cell.transform(), std::numbers::pi / 2));

    ns::ManualClockScope clock;
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    auto window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    auto strip = std::make_shared<CategoryStrip>();
    // 40 high on screen, 600 wide: turned, its rows run left to right.
    auto table = std::make_shared<ui::TableView>(Rect(0, 0, 40, 600));
    // A quarter turn back, which the cell's own quarter turn forward cancels. Without either one
    // the titles would lie on their side.
    table->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    // Placed by its centre, because a frame is not meaningful for a turned view. The table then
    // covers x 0 to 600 and y 80 to 120 in the window.
    table->setCenter({300, 100});
    table->setDataSource(strip);
    table->setDelegate(strip);
    window->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();

    // Section 0, row 2. Six rows of 88 take 528 of the table's 600 points, so this row is on
    // screen and has a live cell without scrolling.
    auto third = std::dynamic_pointer_cast<NQCategoryCell>(table->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(third);
    // A null target view stands for the window's coordinates, as in UIKit. If the two turns did
    // not cancel, the size would come out as 40 by 88.
    const Rect onScreen = third->contentButton()->convertRectToView(third->contentButton()->bounds(), nullptr);
    EXPECT_NEAR(onScreen.size.width, 88, 1e-6); // upright again
    EXPECT_NEAR(onScreen.size.height, 40, 1e-6);
    driver.tap(*third->contentButton());
    driver.wait(0.5);
    EXPECT_EQ(strip->selected, std::vector<int>{2});
    // Together with the selected row above, this shows that the tap went through the button to the
    // table and was not handled twice.
    EXPECT_EQ(strip->buttonTaps, 0);
}

TEST(NQOdumCellTest, NarrowAndWideForms) {
    struct Case {
        bool odum;
        Rect title;
        Rect line;
    };
    for (const Case& c :
         {Case{true, Rect(1, 0, 92, 70), Rect(92, 0, 2, 70)}, Case{false, Rect(1, 0, 126, 70), Rect(127, 0, 1, 70)}}) {
        // In the narrow form the title runs from 1 to 93 and the two-point line starts at 92, so
        // they share one point. In the wide form the title ends at 127, just where the one-point
        // line begins.
        NQOdumCell cell(ui::TableViewCellStyle::Default, "odum", c.odum);
        EXPECT_EQ(cell.titleLabel()->frame(), c.title);
        EXPECT_EQ(cell.sepratorLine()->frame(), c.line);
        // Title and line hang on the cell itself, not on its content view, so their frames are in
        // the cell's own coordinates.
        EXPECT_EQ(cell.titleLabel()->superviewPointer(), &cell);
        EXPECT_EQ(cell.sepratorLine()->superviewPointer(), &cell);
        EXPECT_EQ(cell.titleLabel()->textColor(), ui::Color::whiteColor());
        EXPECT_EQ(cell.titleLabel()->font().pointSize(), 20);
        EXPECT_EQ(cell.titleLabel()->textAlignment(), ui::TextAlignment::Center);
        EXPECT_EQ(cell.sepratorLine()->backgroundColor(), ui::Color::whiteColor());
        EXPECT_EQ(cell.selectionStyle(), ui::TableViewCellSelectionStyle::None);
        EXPECT_TRUE(nearlyRotatedBy(cell.transform(), std::numbers::pi / 2));
    }
}

TEST(RightViewTest, EveryLabelInTheSubtreeGetsTheSegmentFont) {
    auto segment = std::make_shared<ui::View>(Rect(0, 0, 200, 40));
    auto top = std::make_shared<ui::Label>(Rect(5, 5, 30, 10));
    auto box = std::make_shared<ui::View>(Rect(3, 3, 50, 20));
    auto nested = std::make_shared<ui::Label>(Rect(1, 1, 10, 10));
    auto insideLabel = std::make_shared<ui::Label>(Rect(2, 2, 5, 5)); // a label's own subviews count too
    segment->addSubview(top);
    segment->addSubview(box);
    box->addSubview(nested);
    nested->addSubview(insideLabel);

    // The fixer is never put into the same tree as the segment; it works on the view it is handed,
    // and its own 10 by 10 frame plays no part.
    RightView fixer(Rect(0, 0, 10, 10));
    fixer.changeSegmentFontWithSegmentWidth(segment.get(), 128);
    for (auto* label : {top.get(), nested.get(), insideLabel.get()}) {
        // Each label is placed at the origin of its own superview, not of the segment, so the
        // nested one still starts at (3, 3) inside the box's parent. The width is the 128 passed
        // in, not the segment's 200.
        EXPECT_EQ(label->frame(), Rect(0, 0, 128, 40));
        EXPECT_EQ(label->font().pointSize(), 18);
        EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
    }
    EXPECT_EQ(segment->frame(), Rect(0, 0, 200, 40)); // other views keep their frames
    EXPECT_EQ(box->frame(), Rect(3, 3, 50, 20));
    fixer.changeSegmentFontWithSegmentWidth(nullptr, 128); // nothing to fix
}

} // namespace
