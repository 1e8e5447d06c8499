// The result rows no page builds yet: the video tile with its press cover, the row that reports a tile's taps,
// and the full-width album row with its episode buttons.
#include "Player/code/Search/NQSearchResultTableCell.h"
#include "Player/code/Search/NQSearchVideoTableCell.h"
#include "Player/code/Search/NQSearchVideoView.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts direct children with the cover's tag instead of asking whether one exists, so that a
// second cover stacked on the first would show up as 2.
int covers(const ui::View& view) {
    int n = 0;
    for (const auto& child : view.subviews()) {
        n += child->tag() == NQSearchVideoView::kCoverTag ? 1 : 0;
    }
    return n;
}

// Keeps the cell's address along with the tag, so the test can check which row reported as well as
// which tile.
struct RowOwner : NQSearchVideoTableCellDelegate {
    void cellClickedIndex(NQSearchVideoTableCell* cell, int tag) override { taps.push_back({cell, tag}); }
    std::vector<std::pair<NQSearchVideoTableCell*, int>> taps;
};

TEST(SearchVideoTile, ThePressCoverShowsOnceWhileATouchLastsAndTheEndReportsTheTileThroughItsRow) {
    auto row = std::make_shared<NQSearchVideoTableCell>(ui::TableViewCellStyle::Subtitle, "row", 2);
    EXPECT_EQ(row->cellType(), 2);
    auto tile = std::make_shared<NQSearchVideoView>(ui::Rect{0, 0, 202, 160});
    tile->setTag(3);
    tile->touchesBegan({}, nullptr);
    // A second begin without an end in between must not add another cover, as the one end that
    // follows has to clear the tile.
    tile->touchesBegan({}, nullptr);
    EXPECT_EQ(covers(*tile), 1) << "two begins, one cover";
    tile->touchesEnded({}, nullptr);
    EXPECT_EQ(covers(*tile), 0) << "no delegate: the cover still goes";

    auto owner = std::make_shared<RowOwner>();
    row->setDelegate(owner);
    // This completes the chain: the tile reports to the row, and the row passes the tile's tag, 3,
    // on to the owner. Without either link a tap would not reach the owner.
    tile->setDelegate(std::static_pointer_cast<NQSearchVideoViewDelegate>(row));
    tile->touchesBegan({}, nullptr);
    tile->touchesCancelled({}, nullptr);
    EXPECT_EQ(covers(*tile), 0);
    EXPECT_TRUE(owner->taps.empty()) << "a cancelled touch reports nothing";
    tile->touchesBegan({}, nullptr);
    tile->touchesEnded({}, nullptr);
    // One entry also proves that the cancelled touch before it added nothing. It is an ASSERT
    // because the next lines read taps[0].
    ASSERT_EQ(owner->taps.size(), 1u);
    EXPECT_EQ(owner->taps[0].first, row.get());
    EXPECT_EQ(owner->taps[0].second, 3);

    // A row whose delegate answers none of the tile operations shows nothing.
    auto bare = std::make_shared<NQSearchVideoTableCell>(ui::TableViewCellStyle::Subtitle, "row");
    // The base delegate can be created directly, so its operations have default bodies; this row
    // must cope with those alone.
    bare->setDelegate(std::make_shared<NQSearchVideoTableCellDelegate>());
    bare->makeSlots(0);
    bare->fill(0);
    EXPECT_FALSE(bare->viewWithTag(NQSearchVideoTableCell::kElemTagBase));
}

// Writes both kinds of call into one log, so a single comparison checks the targets and their
// order.
struct Episodes : NQSearchResultTableCellDelegate {
    void enterDetail(int album) override { log.push_back("detail " + std::to_string(album)); }
    void enterMoviePlayerJujiIndex(int album, int episode) override {
        log.push_back("play " + std::to_string(album) + "/" + std::to_string(episode));
    }
    std::vector<std::string> log;
};

std::vector<std::string> titles(const NQSearchResultTableCell& row) {
    std::vector<std::string> out;
    for (const auto& child : row.jujiView()->subviews()) {
        // Children that are not buttons are passed over, and a button without a title counts as
        // empty text.
        if (auto button = std::dynamic_pointer_cast<NQUIButton>(child)) {
            out.push_back(button->titleForState(ui::ControlStateNormal).value_or(""));
        }
    }
    return out;
}

TEST(SearchResultRow, UpToTwentyThreeEpisodeButtonsThenAllOrTheDescriptionAlone) {
    struct Case {
        const char* type;
        int count;
        std::size_t buttons;
        std::string last;
        bool description;
    };
    // Up to 23 episodes get a button each. From 24 on there are 23 and then "全部", so 24 and 80
    // episodes both give 24 buttons. Type 4 shows the description in place of the buttons, while
    // type 1 with no episodes shows neither, though its button area is not hidden.
    const Case cases[] = {
        {"4", 30, 0, "", true},     {"1", 0, 0, "", false},       {"1", 5, 5, "5", false},
        {"1", 23, 23, "23", false}, {"1", 24, 24, "全部", false}, {"1", 80, 24, "全部", false},
    };
    for (const Case& c : cases) {
        auto row = ns::make<NQSearchResultTableCell>(ui::TableViewCellStyle::Default, "album");
        row->setJujiLayout(c.type, c.count, "一段很长的简介", 7);
        const auto shown = titles(*row);
        EXPECT_EQ(shown.size(), c.buttons) << c.type << " " << c.count;
        if (!shown.empty()) {
            EXPECT_EQ(shown.back(), c.last) << c.count;
        }
        EXPECT_EQ(!row->descriptionLabel()->isHidden(), c.description) << c.type;
        EXPECT_EQ(row->jujiView()->isHidden(), c.description) << c.type;
    }

    auto row = ns::make<NQSearchResultTableCell>(ui::TableViewCellStyle::Default, "album");
    auto episodes = std::make_shared<Episodes>();
    row->setDelegate(episodes);
    row->setJujiLayout("2", 40, "", 7);
    const auto& buttons = row->jujiView()->subviews();
    // Checked before indexing, as the lines below reach up to button 23.
    ASSERT_EQ(buttons.size(), 24u);
    EXPECT_EQ(buttons[13]->frame(), (ui::Rect{66, 48, 48, 34})) << "the second row";
    std::static_pointer_cast<NQUIButton>(buttons[2])->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    std::static_pointer_cast<NQUIButton>(buttons[23])->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The 7 is the album index given to setJujiLayout, and episodes count from 0, so the third
    // button plays 2. The last button opens the detail page instead of playing episode 23.
    EXPECT_EQ(episodes->log, (std::vector<std::string>{"play 7/2", "detail 7"}));
}

} // namespace
