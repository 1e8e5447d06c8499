/*
 * Checks two kinds of poster cell: their frames, view nesting, stamps, picture loading, touch
 * cover and callbacks. Cells are reused, so many tests fill or relayout the same cell repeatedly
 * and then check that nothing is left from the round before and no views pile up. One test scrolls
 * a whole matrix of cells, where the strips hand cells back and the data source refills them. The
 * newer cell loads pictures through a shared source, which its fixture swaps for a recording one
 * and puts back afterwards.
 */
#include "Player/code/Detail/Cells/RecommendItem.h"
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/RemoteImageSource.h"
#include "platform/uikit/Touch.h"
#include "ui/NQMatrixCell.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQNewMatrixCell.h"
#include "ui/NQUIButton.h"
#include "ui/StyleLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using ui::Rect;

// Compares the four rotation and scale values with a tolerance, since the cosine of pi / 2 is not
// exactly 0 in floating point. The translation part is left out.
bool sameTransform(const ui::AffineTransform& a, const ui::AffineTransform& b) {
    return std::abs(a.a - b.a) < 1e-6 && std::abs(a.b - b.b) < 1e-6 && std::abs(a.c - b.c) < 1e-6 &&
           std::abs(a.d - b.d) < 1e-6;
}

// Frames set through centre and size may differ from the given numbers in the last bits.
::testing::AssertionResult near(const Rect& a, const Rect& b) {
    const double e = 1e-9;
    if (std::abs(a.origin.x - b.origin.x) < e && std::abs(a.origin.y - b.origin.y) < e &&
        std::abs(a.size.width - b.size.width) < e && std::abs(a.size.height - b.size.height) < e) {
        return ::testing::AssertionSuccess();
    }
    // Returns both rects in the message, as a bare false would not show which of the four numbers
    // is off.
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                         << a.size.height << ") vs (" << b.origin.x << ", " << b.origin.y << ", "
                                         << b.size.width << ", " << b.size.height << ")";
}

TEST(NQMatrixCellTest, VerticalAndHorizontalLayoutsStandUprightInTheirStrip) {
    struct Case {
        bool horizon;
        const char* border;
        Rect borderFrame;
        Rect picture;
        Rect button;
        double titleTop;
    };
    // The picture is centred on the border image. Vertical: the border's middle is (5 + 97 / 2,
    // 128 / 2) = (53.5, 64), and a 90 x 120 picture around it starts at (8.5, 4). Horizontal: the
    // middle is (53, 37), and 90 x 68 starts at (8, 3).
    const Case cases[] = {
        {false, "channel_icon_border.png", Rect(5, 0, 97, 128), Rect(8.5, 4, 90, 120), Rect(8, 123, 89, 30), 2},
        {true, "channel_icon_border_horizon.png", Rect(5, 0, 96, 74), Rect(8, 3, 90, 68), Rect(4, 78, 98, 30), 0},
    };
    for (const Case& c : cases) {
        auto cell = std::make_shared<NQMatrixCell>(ui::TableViewCellStyle::Default, "poster", c.horizon);
        // The cell carries a quarter turn of its own, so in a strip table turned the other way its
        // content stands upright.
        EXPECT_TRUE(sameTransform(cell->transform(), ui::AffineTransform::rotation(std::numbers::pi / 2)));
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
        EXPECT_EQ(cell->iconBorder()->image(), ui::Image::imageNamed(c.border)) << c.border;
        EXPECT_EQ(cell->iconBorder()->frame(), c.borderFrame);
        EXPECT_EQ(cell->thumbnail()->frame(), c.picture) << c.border; // centred on the frame image
        const Rect p = c.picture;
        // The rank badge is a 34 x 34 square in the picture's lower right corner; in the vertical
        // case it starts at (64.5, 90).
        EXPECT_EQ(cell->chartLabel()->frame(), Rect(p.maxX() - 34, p.maxY() - 34, 34, 34));
        EXPECT_EQ(cell->detailButton()->frame(), c.button);
        EXPECT_EQ(cell->titleLabel()->frame(), Rect(0, c.titleTop, c.button.size.width, 30));
        EXPECT_EQ(cell->titleLabel()->numberOfLines(), 2);

        // Where each piece lives.
        EXPECT_EQ(cell->contentView()->subviews().front(), cell->pickFrame());
        EXPECT_EQ(cell->thumbnail()->superview(), cell->contentView());
        EXPECT_EQ(cell->titleLabel()->superview(), cell->detailButton());
        EXPECT_EQ(cell->maskLabel()->superview(), cell->thumbnail());
        EXPECT_EQ(cell->payMask()->superview(), cell->thumbnail());
        // The badge belongs to the cell itself, not to the content view as the picture does. Code
        // that walks the views has to look in both places.
        EXPECT_EQ(cell->chartLabel()->superview(), cell);
        // The state label exists but has no parent, so it is not on screen until something adds
        // it.
        EXPECT_FALSE(cell->stateLabel()->superview());
        EXPECT_TRUE(cell->chartLabel()->isHidden());
        EXPECT_TRUE(cell->maskLabel()->isHidden());
        EXPECT_TRUE(cell->payMask()->isHidden());
        // Gives (55, 72) in both layouts: the mark is positioned for a picture of 81 x 90 and does
        // not move when the picture gets its final size.
        EXPECT_EQ(cell->payMask()->frame(), Rect(81 - 26, 90 - 18, 26, 18)); // placed on the first picture size
    }
}

TEST(NQMatrixCellTest, StampCodesChooseImageAndText) {
    auto cell = std::make_shared<NQMatrixCell>(ui::TableViewCellStyle::Default, "poster", false);
    auto& stamp = cell->stampView();
    auto& label = cell->stampLabel();
    EXPECT_TRUE(stamp->isHidden());
    EXPECT_EQ(stamp->image(), ui::Image::imageNamed("common_stamp"));

    struct Case {
        int code;
        const char* image;
        const char* text; // "" hides stamp and label
    };
    // The hidden codes come last, so they have to hide a stamp that the codes before them made
    // visible. Zero, a number past the known ones and a negative one are treated alike.
    const Case cases[] = {{9, "stamp_vip", " 微"}, {10, "stamp_vip", "VIP"}, {1, "stamp_normal", "NEW"},
                          {0, "stamp_normal", ""}, {11, "stamp_normal", ""}, {-4, "stamp_normal", ""}};
    const Rect p = cell->thumbnail()->frame();
    for (const Case& c : cases) {
        cell->setStampType(c.code);
        // Tests the first character: an empty string begins with its terminating zero.
        const bool shown = *c.text != 0;
        EXPECT_EQ(stamp->image(), ui::Image::imageNamed(c.image)) << c.code;
        EXPECT_EQ(label->text(), c.text) << c.code;
        EXPECT_EQ(stamp->isHidden(), !shown) << c.code;
        EXPECT_EQ(label->isHidden(), !shown) << c.code;
        // Top right corner of the picture, 5 in and 1 above; the text takes the stamp image's size.
        const ui::Size size = stamp->image()->size();
        EXPECT_EQ(stamp->frame(), Rect(p.maxX() - size.width - 5, p.origin.y - 1, size.width, size.height));
        if (shown) {
            EXPECT_EQ(label->frame(),
                      Rect(stamp->frame().origin.x, stamp->frame().origin.y - 2, size.width, size.height));
        }
    }

    // Shows a stamp first, so the reset has an image and a text to remove and the visible state
    // can be seen to survive it.
    cell->setStampType(10);
    cell->resetCell(); // empties, keeps the look shown
    EXPECT_FALSE(stamp->image());
    EXPECT_EQ(label->text(), "");
    EXPECT_FALSE(stamp->isHidden());
    EXPECT_FALSE(label->isHidden());

    cell->setMaskTitle("更新至12集");
    // Setting a text also shows the label, which starts hidden.
    EXPECT_FALSE(cell->maskLabel()->isHidden());
    EXPECT_EQ(cell->maskLabel()->text(), "更新至12集");
}

// Strips of matrix cells: title, stamp and rank badge by position.
class CellGrid : public NQMatrixViewExDataSource, public NQMatrixViewExDelegate {
public:
    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return 20; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int) override { return 30; }
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* strip, ns::IndexPath p) override {
        // An empty reuse queue gives a null pointer, and the cast passes it on, so one check
        // covers both a missing cell and one of another type.
        auto cell = std::dynamic_pointer_cast<NQMatrixCell>(strip->dequeueReusableCellWithIdentifier("poster"));
        if (!cell) {
            cell = std::make_shared<NQMatrixCell>(ui::TableViewCellStyle::Default, "poster", false);
            ++made;
        }
        // A reused cell still carries its former poster. The reset empties it but does not hide
        // the stamp, so the stamp code must be set for each row, also when it is 0.
        cell->resetCell();
        cell->titleLabel()->setText(std::to_string(p.section) + "." + std::to_string(p.row));
        // Rows 0, 3, 6 and so on show "VIP"; code 0 gives the others an empty text and hides the
        // stamp.
        cell->setStampType(p.row % 3 == 0 ? 10 : 0);
        cell->chartLabel()->setTextValue(p.row + 1);
        return cell;
    }
    // With 30 cells of 110 a strip is 3300 long, far more than the 1024 wide matrix, so the strips
    // scroll as well.
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 110; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 160; }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override {}
    int made = 0;
};

TEST(NQMatrixCellTest, GridReusesCellsAndEachShowsItsOwnPoster) {
    ns::ManualClockScope clock;
    auto grid = std::make_shared<CellGrid>();
    auto matrix = ns::make<NQMatrixViewEx>(Rect(0, 0, 1024, 768));
    matrix->setMatrixDataSource(grid);
    matrix->setMatrixDelegate(grid);
    matrix->reloadData();
    std::size_t pieces = 0;
    // Steps of 75 are less than half a row of 160, so rows are also met partly on screen while
    // they enter and leave.
    for (double y = 0; y <= matrix->maximumContentOffset().y; y += 75) {
        matrix->setContentOffset({0, y});
        for (int s = 0; s < 20; ++s) {
            // Sections without a strip at the current offset give null and are skipped.
            if (auto strip = matrix->sectionTableAtSection(s)) {
                // The strips are turned tables, so their sideways scrolling is a y offset. They
                // move 225 per step, about two cells, and fmod wraps the value before the strip's
                // end, which also makes them jump back.
                strip->setContentOffset({0, std::fmod(y * 3, strip->maximumContentOffset().y)});
            }
        }
        for (const auto& any : matrix->visibleMatrixCells()) {
            auto cell = std::dynamic_pointer_cast<NQMatrixCell>(any);
            ASSERT_TRUE(cell);
            // The expected texts come from the position the matrix reports for the cell, so a cell
            // still showing a former row fails here.
            auto path = matrix->indexPathForMatrixCell(cell.get());
            ASSERT_TRUE(path);
            EXPECT_EQ(cell->titleLabel()->text(), std::to_string(path->section) + "." + std::to_string(path->row));
            EXPECT_EQ(cell->stampLabel()->text(), path->row % 3 == 0 ? "VIP" : "");
            EXPECT_EQ(cell->chartLabel()->textValue(), path->row + 1);
            const std::size_t n = cell->contentView()->subviews().size() + cell->subviews().size();
            // The first cell seen sets the count that the others must match, so the test does not
            // depend on how many pieces a cell has.
            if (pieces == 0) {
                pieces = n;
            }
            EXPECT_EQ(n, pieces); // refilling adds no views
        }
    }
    // A height of 768 can touch at most 6 rows of 160, and a width of 1024 at most 11 cells of
    // 110; the bound allows one strip more. The count covers the whole scroll, so cells have to be
    // passed on between rows.
    EXPECT_LE(grid->made, 7 * 11); // strips on screen x cells on screen, not 600
}

class Listener : public NQNewMatrixCellDelegate {
public:
    void didSelectItem(int item) override { items.push_back(item); }
    std::vector<int> items;
};

// Swaps the shared picture source for a recording one, so no picture is fetched and a test decides
// when a load finishes. The recorder is a member initialiser and exists before SetUp runs.
class NQNewMatrixCellTest : public ::testing::Test {
protected:
    void SetUp() override { previous = ui::RemoteImageSource::exchangeShared(source); }
    // Puts the former source back, so later tests in the same process do not load through this
    // recorder.
    void TearDown() override { ui::RemoteImageSource::exchangeShared(previous); }

    static RecommendItem item(const std::string& title, const std::string& picture) {
        RecommendItem r;
        r.setTitle(title);
        r.setPicHT(picture);
        return r;
    }
    static std::shared_ptr<NQNewMatrixCell> makeCell() {
        return std::make_shared<NQNewMatrixCell>(ui::TableViewCellStyle::Default, "related", true);
    }

    std::shared_ptr<ui::RecordingRemoteImageSource> source = std::make_shared<ui::RecordingRemoteImageSource>();
    std::shared_ptr<ui::RemoteImageSource> previous;
    // Stays empty: the tests call the touch methods directly, so the cell must not depend on
    // finding a touch in the set.
    ui::TouchSet touches;
};

TEST_F(NQNewMatrixCellTest, CreationPutsTitleAndLineIntoTheShadow) {
    auto cell = makeCell();
    // Two columns share the width left after 30 points of spacing: (768 - 30) / 2 = 369. The
    // frames below are given in terms of this number.
    const double c = (768 - 30) / 2.0; // the screen is 768 wide in portrait, as the platform reports it
    EXPECT_EQ(cell->thumbnail()->frame(), Rect(10, 10, c, 0.75 * c));
    auto& shadow = cell->backgroudMaskImg();
    // The shadow is a square of 369 while the picture is 0.75 * 369 = 276.75 tall, so the shadow
    // reaches below it. The title at 329 and the line at 350 sit in that lower part.
    EXPECT_EQ(shadow->frame(), Rect(10, 10, c, c));
    EXPECT_EQ(shadow->image(), ui::Image::imageNamed("poster_shadow_290X290"));
    EXPECT_EQ(shadow->superview(), cell->contentView());
    ASSERT_EQ(shadow->subviews().size(), 2u);
    EXPECT_EQ(shadow->subviews()[0], cell->titleLabel());
    EXPECT_EQ(shadow->subviews()[1], cell->maskLabel());
    EXPECT_EQ(cell->titleLabel()->frame(), Rect(8, c - 40, c - 28, 15));
    EXPECT_EQ(cell->titleLabel()->font().pointSize(), 15);
    EXPECT_EQ(cell->maskLabel()->frame(), Rect(8, c - 19, c - 28, 11));
    EXPECT_EQ(cell->maskLabel()->font().pointSize(), 11);
    EXPECT_FALSE(cell->maskLabel()->isHidden());
    EXPECT_EQ(cell->iconBorder()->frame(), Rect({8, 8}, ui::Image::imageNamed("liveCell_bg")->size()));
    // The button's right and bottom edges come to c + 10 = 379, the same values as the shadow's
    // edges.
    EXPECT_EQ(cell->favBtn()->frame(), Rect(c - 38, c - 30, 48, 40));
    EXPECT_EQ(cell->favBtn()->viewWithTag(NQNewMatrixCell::kFavImageTag), cell->favImg());
    EXPECT_EQ(cell->favImg()->frame(), Rect(22, 14, 18, 18));
    EXPECT_TRUE(cell->needClickCoverEffect());
    EXPECT_EQ(cell->cellType(), 0);
}

TEST_F(NQNewMatrixCellTest, ReconfiguringAReusedCellKeepsOneShadowAndLoadsThePicture) {
    auto cell = makeCell();
    cell->setCellType(1);
    // Type 1 fits three columns: (768 - 40) / 3 is about 242.67, and the picture is 0.75 of that,
    // 182 tall.
    const double w = (768 - 40) / 3.0;
    for (int i = 0; i < 5; ++i) {
        // Puts a stamp on before each round, so that the empty stamp image checked below proves
        // that configuring resets the cell.
        cell->setStampType(1);
        cell->configureForRecommendForIndexPath(
            item("相关视频" + std::to_string(i), "http://pics/" + std::to_string(i)), {0, i});
    }
    auto& shadow = cell->backgroudMaskImg();
    // In this type the shadow moves from the content view into the picture, so its frame starts at
    // (0, 0). A shadow that was added without leaving its old parent would show up in the counts
    // below.
    EXPECT_EQ(shadow->superview(), cell->thumbnail());
    EXPECT_EQ(shadow->frame(), Rect(0, 0, w, w));
    EXPECT_EQ(shadow->image(), ui::Image::imageNamed("poster_upshadow_180X180"));
    // One shadow in the picture, none left in the content view.
    std::size_t shadows = 0;
    // Counts image views of any kind, so a second shadow from one of the five rounds would raise
    // the number.
    for (const auto& v : cell->thumbnail()->subviews()) {
        shadows += std::dynamic_pointer_cast<ui::ImageView>(v) != nullptr;
    }
    EXPECT_EQ(shadows, 1u);
    for (const auto& v : cell->contentView()->subviews()) {
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v)) {
            EXPECT_NE(image->image(), ui::Image::imageNamed("poster_shadow_290X290"));
        }
    }
    EXPECT_TRUE(near(cell->thumbnail()->frame(), Rect(12, 10, w, 0.75 * w)));
    EXPECT_EQ(cell->titleLabel()->superview(), shadow);
    EXPECT_EQ(cell->titleLabel()->text(), "相关视频4");
    EXPECT_EQ(cell->titleLabel()->frame(), Rect(5, w - 34, w - 10, 34));
    EXPECT_EQ(cell->titleLabel()->font().pointSize(), 10);
    // This type has just a title; the second line is both hidden and taken out of its parent.
    EXPECT_FALSE(cell->maskLabel()->superview());
    EXPECT_TRUE(cell->maskLabel()->isHidden());
    EXPECT_TRUE(near(cell->iconBorder()->frame(), Rect(10, 7, w + 3, 95)));
    EXPECT_EQ(cell->iconBorder()->image(), ui::Image::imageNamed("myself_backShadow"));
    EXPECT_FALSE(cell->stampView()->image()); // reset before each configuration

    // The newest address loads (the older loads were cancelled); the placeholder shows meanwhile.
    ASSERT_EQ(source->loads.size(), 5u);
    // Five rounds start five loads. If load 3 were not cancelled, it could finish late and put the
    // wrong picture into the reused cell.
    EXPECT_EQ(source->loads.back().url, "http://pics/4");
    EXPECT_TRUE(source->loads[3].cancelled);
    EXPECT_EQ(cell->thumbnail()->image(), ui::Image::imageNamed("default_load_w.png"));
    auto picture = ui::Image::imageWithColor(ui::Color::redColor(), {242, 182});
    // Finishes the load with index 4, the newest, and its picture takes the placeholder's place.
    source->finish(4, picture);
    EXPECT_EQ(cell->thumbnail()->image(), picture);
}

TEST_F(NQNewMatrixCellTest, TouchShowsTheCoverAndItsEndTellsTheDelegate) {
    auto cell = makeCell();
    auto listener = std::make_shared<Listener>();
    cell->setDelegate(listener);
    // The row stored on the favourite button is the number the delegate receives when the touch
    // ends.
    cell->favBtn()->setRow(7);

    cell->touchesBegan(touches, nullptr);
    cell->touchesBegan(touches, nullptr); // a second touch replaces the cover
    auto cover = cell->viewWithTag(NQNewMatrixCell::kCoverTag);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->superview(), cell);
    EXPECT_EQ(cover->frame(), cell->backgroudMaskImg()->frame());
    EXPECT_EQ(cover->backgroundColor(), ui::Color::rgb255(0, 160, 233, 0.5));
    // The cover lies over the cell's content, so it must let touches through or it would block the
    // cell it marks.
    EXPECT_FALSE(cover->isUserInteractionEnabled());
    // A lookup by tag stops at one match; counting the children is what shows that the second
    // touch left no extra cover.
    std::size_t covers = 0;
    for (const auto& v : cell->subviews()) {
        covers += v->tag() == NQNewMatrixCell::kCoverTag;
    }
    EXPECT_EQ(covers, 1u);
    // The end of a touch does two things: it removes the cover and reports the item once, although
    // two touches began.
    cell->touchesEnded(touches, nullptr);
    EXPECT_FALSE(cell->viewWithTag(NQNewMatrixCell::kCoverTag));
    EXPECT_EQ(listener->items, std::vector<int>{7});

    // A related-video cell covers its picture; a cancelled touch (the strip scrolls) tells nobody.
    cell->setCellType(1);
    cell->touchesBegan(touches, nullptr);
    // For type 1 the shadow's frame is relative to the picture, so the cover takes the picture's
    // frame instead.
    EXPECT_EQ(cell->viewWithTag(NQNewMatrixCell::kCoverTag)->frame(), cell->thumbnail()->frame());
    cell->touchesCancelled(touches, nullptr);
    EXPECT_FALSE(cell->viewWithTag(NQNewMatrixCell::kCoverTag));
    EXPECT_EQ(listener->items.size(), 1u);

    // No cover wanted: none shows, the delegate still hears the end.
    cell->setNeedClickCoverEffect(false);
    cell->touchesBegan(touches, nullptr);
    EXPECT_FALSE(cell->viewWithTag(NQNewMatrixCell::kCoverTag));
    cell->touchesEnded(touches, nullptr);
    EXPECT_EQ(listener->items.size(), 2u);

    // Without a delegate nothing breaks.
    cell->setDelegate({});
    cell->touchesBegan(touches, nullptr);
    cell->touchesEnded(touches, nullptr);
    // No cover is present at this point, so this checks that removing a missing one does nothing.
    cell->removeCoverView();
}

// The owner may give the cell any tag, the cover's included: only the cell's own children are covers.
TEST_F(NQNewMatrixCellTest, ACellTaggedLikeTheCoverStillCoversOnce) {
    // The parent is there to reveal a mistake: a tag search that begins at the cell would find the
    // cell itself, and removing that result would take it out of this view.
    auto parent = std::make_shared<ui::View>(ui::Rect(0, 0, 400, 400));
    auto cell = makeCell();
    cell->setTag(NQNewMatrixCell::kCoverTag);
    parent->addSubview(cell);
    cell->touchesBegan(touches, nullptr);
    cell->touchesBegan(touches, nullptr);
    EXPECT_EQ(cell->superview(), parent);
    std::size_t covers = 0;
    // Looks at direct children, so the cell's own matching tag is not counted.
    for (const auto& v : cell->subviews()) {
        covers += v->tag() == NQNewMatrixCell::kCoverTag;
    }
    EXPECT_EQ(covers, 1u);
    cell->touchesEnded(touches, nullptr);
    EXPECT_EQ(cell->superview(), parent);
}

TEST_F(NQNewMatrixCellTest, FavouriteActionReportsThePathToTheOwner) {
    auto cell = makeCell();
    std::vector<std::pair<ns::IndexPath, int>> events;
    // Without a block the event is dropped, not kept for later: after the block is set, one event
    // is recorded and it is the second.
    cell->favAction({1, 2}); // no block: nothing
    // The block holds events by reference, so it may be called only while this test's local vector
    // exists.
    cell->setCellEventBlock([&](ns::IndexPath p, int action) { events.emplace_back(p, action); });
    cell->favAction({3, 4});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, (ns::IndexPath{3, 4}));
    // The second value tells the owner which action took place; the favourite action is 0.
    EXPECT_EQ(events[0].second, 0);
}

TEST_F(NQNewMatrixCellTest, AlternativeLayouts) {
    auto cell = makeCell();
    const ui::Size border = ui::Image::imageNamed("liveCell_bg")->size();
    // The same cell goes through the layouts one after another, so each call must set all the
    // frames checked here and not build on the former ones.
    cell->resetCellLayOut(1);
    EXPECT_EQ(cell->thumbnail()->frame(), Rect(5, 5, 145, 108));
    EXPECT_EQ(cell->backgroudMaskImg()->frame(), Rect(5, 5, 145, 145));
    EXPECT_EQ(cell->iconBorder()->frame(), Rect({3, 3}, border));
    // Gives (102, 110), so the button ends at (150, 150), the same as the shadow's corner 5 + 145.
    // In layout 2 the shift of the picture to x 10 moves the button to 107 and its right edge to
    // 155.
    EXPECT_EQ(cell->favBtn()->frame(), Rect(145 - 43, 145 - 35, 48, 40));
    cell->resetCellLayOut(2);
    EXPECT_EQ(cell->thumbnail()->frame(), Rect(10, 5, 145, 108));
    EXPECT_EQ(cell->iconBorder()->frame(), Rect({8, 3}, border));
    EXPECT_EQ(cell->favBtn()->frame(), Rect(145 - 38, 145 - 35, 48, 40));

    cell->resetFrameWhenSearch();
    EXPECT_EQ(cell->thumbnail()->frame(), Rect(10, 2, 90, 126));
    // The border is one point wider than the picture on the left and right and two points taller
    // above and below: 90 + 2 = 92 and 126 + 4 = 130.
    EXPECT_EQ(cell->iconBorder()->frame(), Rect(9, 0, 92, 130));
    EXPECT_EQ(cell->backgroudMaskImg()->frame(), cell->thumbnail()->frame());
    EXPECT_EQ(cell->backgroudMaskImg()->image(), ui::Image::imageNamed("poster_upshadow_star_works"));
    // The title starts at 107 and is 20 tall, so it ends at 127, one point past the 126 tall
    // shadow.
    EXPECT_EQ(cell->titleLabel()->frame(), Rect(4, 126 - 19, 85, 20));
    EXPECT_EQ(cell->titleLabel()->numberOfLines(), 1);
}

} // namespace
