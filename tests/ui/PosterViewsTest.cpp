/*
 * Checks the layout and contents of the poster tiles: NQSimpleView alone, the same tile inside an
 * NQPlayBillCell, and VideoItemView. Expected frames are worked out from the tile's size, its
 * scale and the sizes of the named pictures, then compared with what the views report. FollowList
 * feeds the cells to a table turned on its side, where scrolling shows that a reused cell takes on
 * its new row's contents. Remote pictures go to a recording source, swapped in for the shared one,
 * so the requested address can be read back.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/RemoteImageSource.h"
#include "platform/uikit/TableView.h"
#include "ui/NQImageView.h"
#include "ui/NQPlayBillCell.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"
#include "ui/VideoItemView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using ui::Rect;

TEST(NQSimpleViewTest, BigScaledAndSmallTilesLayTheirPiecesOut) {
    // One tile to build and the frames and font sizes expected of it. The picture's height matters
    // beyond its own check, because both title positions are counted from its bottom edge.
    struct Case {
        bool big;
        double scale;
        Rect frame;
        Rect picture;
        double titleFont;
        double subFont;
    };
    const Case cases[] = {
        {true, 1, Rect(30, 40, 184, 184), Rect(0, 0, 184, 138), 16, 14},
        {true, 0.5, Rect(30, 40, 92, 92), Rect(0, 0, 92, 69), 8, 7},
        {false, 0.5, Rect(30, 40, 130, 165), Rect(8, 5, 114, 122), 16, 14}, // the scale is for big tiles
    };
    for (const Case& c : cases) {
        auto tile = std::make_shared<NQSimpleView>(ui::Point{30, 40}, "霸王别姬", c.big, c.scale);
        // The factor the tile is expected to use. The small tile is given 0.5 but keeps its full
        // 130 by 165 size, so its offsets are checked with 1.
        const double s = c.big ? c.scale : 1;
        const double W = c.frame.size.width;
        const double H = c.frame.size.height;
        const double P = c.picture.size.height;
        EXPECT_EQ(tile->frame(), c.frame);
        EXPECT_EQ(tile->imageView()->frame(), c.picture);
        EXPECT_EQ(tile->imageView()->backgroundColor(), ui::Color::blackColor());
        EXPECT_TRUE(tile->imageView()->clipsToBounds());
        EXPECT_EQ(tile->frameImageView()->frame(), Rect(0, -0.5, W, H));
        // The shadow keeps its picture's own height, whatever the scale, and is stretched only in
        // width. Its bottom edge meets the tile's.
        const double shadowHeight = ui::Image::imageNamed("poster_shadow")->size().height;
        EXPECT_EQ(tile->shadowImageView()->frame(), Rect(0, H - shadowHeight, W, shadowHeight));
        EXPECT_EQ(tile->mainTitleLabel()->text(), "霸王别姬");
        // At scale 0.5 the picture is 69 high, so the title is at (2.5, 71.5), 89.5 wide and 8
        // high. It runs to the tile's right edge because only the left inset is taken off the
        // width.
        EXPECT_EQ(tile->mainTitleLabel()->frame(), Rect(5 * s, P + 5 * s, W - 5 * s, 16 * s));
        EXPECT_EQ(tile->mainTitleLabel()->font().pointSize(), c.titleFont);
        EXPECT_EQ(tile->mainTitleLabel()->textColor(), ui::Color::rgb255(57, 57, 57));
        // 27 is the title's offset of 5, its height of 16 and a gap of 6. At scale 1 the subtitle
        // of a big tile starts at 138 + 27 = 165.
        EXPECT_EQ(tile->subTitleLabel()->frame(), Rect(5 * s, P + 27 * s, W - 5 * s, 16 * s));
        EXPECT_EQ(tile->subTitleLabel()->font().pointSize(), c.subFont);
        EXPECT_EQ(tile->subTitleLabel()->textColor(), ui::Color::rgb255(161, 161, 161));
        EXPECT_EQ(tile->subTitleLabel()->text(), "");
        EXPECT_TRUE(tile->numberOfPeriodsLabel()->isHidden());
        EXPECT_TRUE(tile->stampView()->isHidden());
        // The stamp hangs in the frame picture and its text in the stamp, so neither appears in
        // the tile's own list of subviews below.
        EXPECT_EQ(tile->stampView()->superview(), tile->frameImageView());
        EXPECT_EQ(tile->stampLabel()->superview(), tile->stampView());
        const ui::Size st = ui::Image::imageNamed("stamp_vip")->size();
        EXPECT_EQ(tile->stampView()->frame(), Rect(184 * s - st.width - 5 * s, 0, st.width * s, st.height * s));

        // Bottom to top.
        std::vector<std::shared_ptr<ui::View>> order;
        // Only a big tile has the background, and it must be the lowest view. It starts 2 points
        // outside the tile on the left and top.
        if (c.big) {
            order.push_back(tile->backgroundView());
            EXPECT_EQ(tile->backgroundView()->frame(),
                      Rect({-2, -2}, ui::Image::imageNamed("poster_shadow_background")->size()));
        } else {
            EXPECT_FALSE(tile->backgroundView());
        }
        for (std::shared_ptr<ui::View> v : std::initializer_list<std::shared_ptr<ui::View>>{
                 tile->imageView(), tile->frameImageView(), tile->shadowImageView(), tile->mainTitleLabel(),
                 tile->subTitleLabel(), tile->numberOfPeriodsLabel()}) {
            order.push_back(v);
        }
        // Comparing the whole list catches a piece added twice or out of order, not just a missing
        // one.
        EXPECT_EQ(tile->subviews(), order);
    }
}

TEST(NQSimpleViewTest, StampAndEpisodeBadge) {
    auto tile = std::make_shared<NQSimpleView>(ui::Point{0, 0}, "", true);
    // The rows run in order on one tile, and the hidden ones depend on it: code 0 still reads
    // "VIP" from code 10 before it, and code 11 still reads "NEW" from code 1. Reordering the rows
    // changes the expected texts.
    struct Case {
        int code;
        const char* image;
        bool shown;
        const char* text;
    };
    // A hidden stamp keeps the text it had.
    const Case cases[] = {{9, "stamp_vip", true, "微"},       {10, "stamp_vip", true, "VIP"},
                          {0, "stamp_normal", false, "VIP"},  {1, "stamp_normal", true, "NEW"},
                          {11, "stamp_normal", false, "NEW"}, {2, "stamp_normal", true, "HOT"}};
    for (const Case& c : cases) {
        tile->setStampType(c.code);
        // This compares pointers, not pixels, so it needs imageNamed to answer the same object for
        // the same name.
        EXPECT_EQ(tile->stampView()->image(), ui::Image::imageNamed(c.image)) << c.code;
        EXPECT_EQ(tile->stampView()->isHidden(), !c.shown) << c.code;
        EXPECT_EQ(tile->stampLabel()->text(), c.text) << c.code;
    }

    auto& badge = tile->numberOfPeriodsLabel();
    tile->setNumberOfPeriods("12");
    ASSERT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "12");
    // Measured after the text is set, since the badge grows with its text: the text's width plus
    // 8.
    const double tw = badge->sizeThatFits({0, 0}).width;
    EXPECT_GT(tw, 0);
    // Flush with the picture's right edge, 25 high, 10 above its bottom.
    EXPECT_EQ(badge->frame(), Rect(184 - tw - 8, 138 - 35, tw + 8, 25));
    EXPECT_EQ(badge->backgroundColor(), ui::Color::colorWithWhiteAlpha(0, 0.65));
    for (const char* blank : {"", "  ", "(null)"}) {
        // Shows the badge first, so that each blank has something to hide. Without this only the
        // first blank would prove anything.
        tile->setNumberOfPeriods("12");
        tile->setNumberOfPeriods(blank);
        EXPECT_TRUE(badge->isHidden()) << blank;
    }

    // The update-info views are never made: nothing shows, nothing breaks.
    const std::size_t pieces = tile->subviews().size();
    tile->setUpdateInfoAndVipTag("更新至20集", "VIP");
    tile->setUpadateScoreLabelWithHiddenFlag("9.1", false);
    EXPECT_EQ(tile->subviews().size(), pieces);
    EXPECT_FALSE(tile->lblUpdateInfo());
    tile->setItemID("album-42");
    EXPECT_EQ(tile->itemID(), "album-42");
}

TEST(NQPlayBillCellTest, CellHoldsATileAndAHiddenCloseButtonTurnedAQuarter) {
    struct Case {
        bool big;
        Rect tile;
        Rect button;
    };
    // The 29-point button lies over the tile's top right corner. For the big tile that corner is
    // (8 + 184, 10) = (192, 10), inside the button's span of 176 to 205 across and -2 to 27 down.
    for (const Case& c : {Case{true, Rect(8, 10, 184, 184), Rect(176, -2, 29, 29)},
                          Case{false, Rect(20, 15, 130, 165), Rect(130, 2, 29, 29)}}) {
        auto cell = std::make_shared<NQPlayBillCell>(ui::TableViewCellStyle::Default, "follow", c.big);
        EXPECT_EQ(cell->simpleView()->superview(), cell);
        EXPECT_EQ(cell->simpleView()->frame(), c.tile);
        EXPECT_EQ(cell->simpleView()->mainTitleLabel()->text(), "");
        EXPECT_EQ(cell->editButton()->superview(), cell);
        EXPECT_EQ(cell->editButton()->frame(), c.button);
        EXPECT_TRUE(cell->editButton()->isHidden());
        EXPECT_EQ(cell->editButton()->backgroundImageForState(ui::ControlStateNormal),
                  ui::Image::imageNamed("close_popDownload.png"));
        EXPECT_EQ(cell->editButton()->backgroundImageForState(ui::ControlStateSelected),
                  ui::Image::imageNamed("close_popDownload.png"));
        // For a quarter turn a is the cosine and b the sine of 90 degrees. The cosine of a rounded
        // pi / 2 isn't exactly 0, hence the tolerance.
        const auto t = cell->transform();
        EXPECT_NEAR(t.a, 0, 1e-6);
        EXPECT_NEAR(t.b, 1, 1e-6);
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    }
}

// A follow list: a table turned a quarter turn back, one poster cell a row.
class FollowList : public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 200; }
    // Takes a cell from the table's reuse pool, or makes one and counts it when the pool has none
    // of the right type. A reused cell still holds its former row's contents, so everything a row
    // can change is set each time, on both paths.
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* t, ns::IndexPath p) override {
        auto cell = std::dynamic_pointer_cast<NQPlayBillCell>(t->dequeueReusableCellWithIdentifier("follow"));
        if (!cell) {
            cell = std::make_shared<NQPlayBillCell>(ui::TableViewCellStyle::Default, "follow", true);
            ++made;
        }
        cell->simpleView()->mainTitleLabel()->setText("剧集" + std::to_string(p.row));
        cell->simpleView()->setStampType(p.row % 2 ? 1 : 0);
        // Rows 0, 5, 10 and so on get an empty string, which hides the badge. It has to be passed
        // on: skipping the call would leave the old number showing.
        cell->simpleView()->setNumberOfPeriods(p.row % 5 ? std::to_string(p.row) : "");
        cell->editButton()->setHidden(!editing);
        return cell;
    }
    // Cells built, as opposed to rows served. The gap between the two is what shows reuse at work.
    int made = 0;
    // Read each time a cell is handed out, so set it before the table loads.
    bool editing = false;
};

TEST(NQPlayBillCellTest, SidewaysListReusesCellsAsItScrolls) {
    ns::ManualClockScope clock;
    auto list = std::make_shared<FollowList>();
    auto table = std::make_shared<ui::TableView>(Rect(0, 0, 240, 1024));
    // Turns the table back by the quarter each cell is turned forward, so the rows run sideways
    // and the posters stand upright.
    table->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    table->setRowHeight(200);
    table->setDataSource(list);
    list->editing = true;
    table->reloadData();
    // A fresh cell's subview count. A reused cell that gained views along the way would no longer
    // match it.
    const std::size_t pieces = table->visibleCells().front()->subviews().size();
    // The step is shorter than a row and doesn't divide 200, so rows are cut at different places:
    // offsets 130, 260 and 390 lie 130, 60 and 190 points into a row.
    for (double x = 0; x <= table->maximumContentOffset().y; x += 130) {
        table->setContentOffset({0, x});
        for (const auto& any : table->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<NQPlayBillCell>(any);
            // The row is looked up from the table rather than from the cell's text, so a stale
            // cell can't vouch for itself.
            const int row = table->indexPathForCell(cell.get())->row;
            EXPECT_EQ(cell->simpleView()->mainTitleLabel()->text(), "剧集" + std::to_string(row));
            EXPECT_EQ(cell->simpleView()->stampView()->isHidden(), row % 2 == 0);
            EXPECT_EQ(cell->simpleView()->numberOfPeriodsLabel()->isHidden(), row % 5 == 0);
            EXPECT_FALSE(cell->editButton()->isHidden());
            EXPECT_EQ(cell->subviews().size(), pieces);
        }
    }
    EXPECT_LE(list->made, 8); // 1024 / 200 on screen, plus the edges
}

TEST(VideoItemViewTest, PiecesAreCentredAndStackedFromTheBorder) {
    auto source = std::make_shared<ui::RecordingRemoteImageSource>();
    // From here on picture requests go to the recorder. The former source is kept so it can be put
    // back once the loads are read.
    auto previous = ui::RemoteImageSource::exchangeShared(source);
    // Container exactly picture + footer - 14 high: the border starts at the top.
    auto item = std::make_shared<VideoItemView>(ui::Size{140, 156}, ui::Size{100, 130}, ui::Size{120, 40},
                                                ui::Size{110, 8}, ui::Size{90, 6}, "default_load_w.png");
    EXPECT_EQ(item->frame(), Rect(0, 0, 140, 156));
    // The border is the picture's width plus 4 and 130 + 40 - 14 = 156 high. Centred in 140 by 156
    // it lands at ((140 - 104) / 2, 0).
    EXPECT_EQ(item->borderImg()->frame(), Rect(18, 0, 104, 156));
    EXPECT_EQ(item->img()->frame(), Rect(20, 3, 100, 130));
    // The footer starts 20 points above the picture's bottom edge, 3 + 130 - 20 = 113, and ends at
    // 153, 3 short of the border's end.
    EXPECT_EQ(item->footerBackImg()->frame(), Rect(10, 113, 120, 40));
    // Titles centred in the strip below the picture: 3 + 130 + (40 - 20 - 8 - 6) / 2 = 136.
    EXPECT_EQ(item->mainTitle()->frame(), Rect(15, 136, 110, 8));
    // Directly under the main title, 136 + 8 = 144, and centred by its own width: (140 - 90) / 2 =
    // 25.
    EXPECT_EQ(item->secondTitle()->frame(), Rect(25, 144, 90, 6));
    EXPECT_EQ(item->subviews(),
              (std::vector<std::shared_ptr<ui::View>>{item->borderImg(), item->img(), item->footerBackImg(),
                                                      item->mainTitle(), item->secondTitle()}));
    EXPECT_TRUE(item->img()->isNeedClickedShadowEffect());
    EXPECT_EQ(item->borderImg()->image(), ui::Image::imageNamed("poster_shadow_background"));
    EXPECT_EQ(item->footerBackImg()->image(), ui::Image::imageNamed("poster_shadow"));
    EXPECT_EQ(item->mainTitle()->textColor(), ui::Color::rgb255(57, 57, 57));

    // A taller container centres the block: T = (200 - 156) / 2.
    auto tall = std::make_shared<VideoItemView>(ui::Size{140, 200}, ui::Size{100, 130}, ui::Size{120, 40},
                                                ui::Size{110, 8}, ui::Size{90, 6}, "default_load_w.png");
    EXPECT_EQ(tall->borderImg()->frame().origin.y, 22);
    // The picture keeps its 3-point inset from the border: 22 + 3 = 25.
    EXPECT_EQ(tall->img()->frame().origin.y, 25);

    item->setDataWithUrlMainTitleSecondTitle("http://pics/works/7", "英雄", "2002");
    EXPECT_EQ(item->mainTitle()->text(), "英雄");
    EXPECT_EQ(item->secondTitle()->text(), "2002");
    ASSERT_EQ(source->loads.size(), 1u);
    EXPECT_EQ(source->loads[0].url, "http://pics/works/7");
    // The request has only been recorded, so the default picture is what shows.
    EXPECT_EQ(item->img()->image(), ui::Image::imageNamed("default_load_w.png"));
    ui::RemoteImageSource::exchangeShared(previous);

    // Built from a frame alone, the view makes none of its pieces.
    auto plain = std::make_shared<VideoItemView>(Rect(0, 0, 50, 50));
    EXPECT_TRUE(plain->subviews().empty());
}

} // namespace
