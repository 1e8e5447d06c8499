/*
 * Drives a matrix view, an outer table whose rows each hold a strip that is itself a table lying
 * on its side, and checks what it asks, shows and reports. Episodes is both data source and
 * delegate: it records the questions, and its public fields set the answers. Index paths carry the
 * strip in section and the place along it in row. A strip's own y runs sideways on the screen, so
 * sideways scrolling is read from contentOffset().y. Tests that change how strips are made attach
 * a fresh view, so its strips are built under the new answers.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/NQMatrixView.h"
#include "ui/NQMatrixViewEx.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using ns::IndexPath;
using ui::Point;
using ui::Rect;
using Position = ui::TableViewScrollPosition;

// Serves as cell text and in failure messages, so {2, 3} reads 2.3 in both and a cell's text tells
// which question produced it.
std::string name(IndexPath p) {
    return std::to_string(p.section) + "." + std::to_string(p.row);
}

// Strips of episode buttons 100 wide and 80 tall; records what the matrix view asks and tells.
class Episodes : public NQMatrixViewDataSource, public NQMatrixViewDelegate {
public:
    int numberOfSectionsInMatrixView(NQMatrixView*) override { return strips; }
    int matrixViewNumberOfCellsInSection(NQMatrixView*, int section) override {
        // A set, because what matters is which strips were asked about, not how often a table
        // repeats the question.
        countsAsked.insert(section);
        return section == 1 ? cellsInStrip1 : cells;
    }
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView*, ui::TableView* strip, IndexPath p) override {
        // Recorded before the early return, so questions answered with no cell are counted too.
        cellsAsked.push_back(p);
        if (noCells) {
            return nullptr;
        }
        auto cell = strip->dequeueReusableCellWithIdentifier("episode");
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "episode");
            cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        }
        // Set on new and reused cells alike; a reused one would otherwise still carry the name of
        // its former place.
        cell->textLabel()->setText(name(p));
        return cell;
    }
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView*, IndexPath p) override {
        widthsAsked.push_back(p);
        return 100;
    }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView*, IndexPath p) override {
        heightsAsked.push_back(p);
        return height;
    }

    void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrix, IndexPath p) override {
        selected.push_back(p);
        // The tapped cell still shows selected while the delegate hears of it.
        auto cell = matrix->matrixCellForRowAtIndexPath(p);
        selectedWhileTold = cell && cell->isSelected();
    }
    // Hears from the outer table and from the strips alike; the pointer tells which of them moved.
    void matrixViewDidScroll(ui::ScrollView* view) override { scrolled.insert(view); }
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixView*) override { return allowScrolled; }
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixView*) override { return always; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixView*, IndexPath) override {
        return identifier;
    }

    int strips = 12;
    int cells = 40;
    int cellsInStrip1 = 40;
    double height = 80;
    bool noCells = false;
    // Empty means the delegate leaves the question unanswered, which is not the same as false:
    // unanswered strips scroll, while false alone stops them.
    std::optional<bool> allowScrolled;
    std::optional<bool> always;
    std::optional<std::string> identifier;

    std::vector<IndexPath> cellsAsked, widthsAsked, heightsAsked, selected;
    std::set<int> countsAsked;
    std::set<ui::ScrollView*> scrolled;
    bool selectedWhileTold = false;
};

class OlderMatrixViewTest : public ::testing::Test {
protected:
    OlderMatrixViewTest() { attach(ns::make<NQMatrixView>(Rect(0, 0, 800, 400))); }

    // Sources are set before the first load, and layoutIfNeeded makes the rows at once, so tests
    // can look up strips right away. A former view leaves the window first, so the two do not
    // share it.
    void attach(std::shared_ptr<NQMatrixView> view) {
        if (matrix) {
            matrix->removeFromSuperview();
        }
        matrix = std::move(view);
        matrix->setMatrixDataSource(episodes);
        matrix->setMatrixDelegate(episodes);
        window->addSubview(matrix);
        matrix->reloadData();
        matrix->layoutIfNeeded();
    }
    static std::string text(const std::shared_ptr<ui::TableViewCell>& cell) {
        return cell ? cell->textLabel()->text() : "(none)";
    }
    // Converting to nullptr gives window coordinates, so the strip's turn is worked in and the
    // rectangles read as the user sees them.
    static Rect onScreen(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    // Built from window, so it has to be declared after it.
    ui::TestDriver driver{window};
    std::shared_ptr<Episodes> episodes = std::make_shared<Episodes>();
    std::shared_ptr<NQMatrixView> matrix;
};

TEST_F(OlderMatrixViewTest, AsksItsDataSourceStripByStrip) {
    EXPECT_EQ(matrix->rowNumber(), 12);
    EXPECT_EQ(matrix->cellHeight(), 80);
    EXPECT_EQ(matrix->cellWidth(), 100);
    EXPECT_EQ(matrix->visibleCells().size(), 5u); // 400 / 80
    EXPECT_FALSE(matrix->showsVerticalScrollIndicator());
    EXPECT_EQ(matrix->backgroundColor(), ui::Color::clearColor());

    for (int s = 0; s < 5; ++s) {
        auto strip = matrix->sectionTableAtSection(s);
        ASSERT_TRUE(strip) << s;
        EXPECT_EQ(strip->tag(), 1000);
        EXPECT_EQ(strip->horizontalRowNumber(), s);
        EXPECT_EQ(onScreen(*strip), Rect(0, 80.0 * s, 800, 80));
        EXPECT_EQ(strip->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    }
    // Position 3 of strip 2 lies at x = 3 x 100 and y = 2 x 80.
    auto cell = matrix->matrixCellForRowAtIndexPath({2, 3});
    EXPECT_EQ(text(cell), "2.3");
    EXPECT_EQ(onScreen(*cell), Rect(300, 160, 100, 80));
    EXPECT_EQ(matrix->indexPathForMatrixCell(cell.get()), (IndexPath{2, 3}));
    EXPECT_EQ(matrix->visibleMatrixCells().size(), 5u * 8);
    // Cells come strip by strip, 800 / 100 = 8 to a strip, so index 9 is the second cell of strip
    // 1.
    EXPECT_EQ(text(matrix->visibleMatrixCells()[9]), "1.1");

    // Strips in `section`, positions in `row`; strip heights asked with row 0; counts asked per strip.
    for (IndexPath p : episodes->cellsAsked) {
        EXPECT_TRUE(p.section < 5 && p.row < 8) << name(p);
    }
    for (IndexPath p : episodes->heightsAsked) {
        EXPECT_EQ(p.row, 0);
    }
    // Widths are asked down to position 39, far out of sight, because a table adds up its row
    // sizes to know its full length. Cells are asked just for the places in sight.
    EXPECT_TRUE(std::set<IndexPath>(episodes->widthsAsked.begin(), episodes->widthsAsked.end()).count({4, 39}));
    EXPECT_TRUE(episodes->countsAsked.count(4));

    // Without a data source the outer answers are 0, and 0 is stored.
    matrix->setMatrixDataSource({});
    matrix->reloadData();
    EXPECT_EQ(matrix->rowNumber(), 0);
    EXPECT_EQ(matrix->numberOfSections(), 0);
    // Called directly, as a table without strips has no row to ask about.
    EXPECT_EQ(matrix->tableViewHeightForRowAtIndexPath(matrix.get(), {0, 0}), 0);
    EXPECT_EQ(matrix->cellHeight(), 0);
}

TEST_F(OlderMatrixViewTest, StripsAskedForEveryRowFallBackToABlankCell) {
    episodes->noCells = true;
    attach(ns::make<NQMatrixView>(Rect(0, 0, 800, 400)));
    auto strip = matrix->sectionTableAtSection(0);
    // The strip still has its eight visible rows, since their number comes from the count
    // question. Each gets an empty cell where the data source returned null.
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->visibleCells().size(), 8u);
    EXPECT_EQ(text(strip->visibleCells()[0]), "");

    // The cell question is not held back by the count: each row the strip has is asked for.
    episodes->noCells = false;
    episodes->cellsAsked.clear();
    // Reloading the strip alone, not the whole matrix view, limits the recorded questions to the
    // eight visible places of strip 0.
    strip->reloadData();
    EXPECT_EQ(episodes->cellsAsked.size(), 8u);
    EXPECT_EQ(text(matrix->matrixCellForRowAtIndexPath({0, 7})), "0.7");
}

TEST_F(OlderMatrixViewTest, TappedCellIsReportedAndLetGo) {
    driver.tap({350, 120}); // strip 1, position 3
    EXPECT_EQ(episodes->selected, (std::vector<IndexPath>{{1, 3}}));
    EXPECT_TRUE(episodes->selectedWhileTold);
    auto strip = matrix->sectionTableAtSection(1);
    // The strip's selection is gone once the tap returns. The cells' own selected state is looked
    // at half a second later, which leaves time for the deselection to finish.
    EXPECT_FALSE(strip->indexPathForSelectedRow());
    driver.wait(0.5);
    for (const auto& cell : matrix->visibleMatrixCells()) {
        EXPECT_FALSE(cell->isSelected()) << text(cell);
    }

    driver.tap({350, 120}); // the same cell again is reported again
    driver.tap({50, 20});   // strip 0, position 0
    EXPECT_EQ(episodes->selected, (std::vector<IndexPath>{{1, 3}, {1, 3}, {0, 0}}));
    EXPECT_FALSE(matrix->sectionTableAtSection(0)->indexPathForSelectedRow());

    // A delegate that lets go of the matrix view while it is told.
    class Dropper : public NQMatrixViewDelegate {
    public:
        // Gives up both holds the test has on the matrix view, the window's and the fixture's,
        // while the view is still inside its report. The view has to get through the rest of that
        // call, and m must not be used after the reset.
        void matrixViewDidSelectCellAtIndexPath(NQMatrixView* m, IndexPath) override {
            m->removeFromSuperview();
            owner->reset();
        }
        std::shared_ptr<NQMatrixView>* owner = nullptr;
    };
    auto dropper = std::make_shared<Dropper>();
    dropper->owner = &matrix;
    matrix->setMatrixDelegate(dropper);
    driver.tap({150, 20});
    EXPECT_FALSE(matrix);
}

TEST_F(OlderMatrixViewTest, StripShapeFollowsTheDelegateAnswers) {
    struct Case {
        std::optional<bool> allowScrolled;
        std::optional<bool> always;
        bool scrolls;
        bool bouncesVertical;
        bool bouncesHorizontal;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, false, false}, // unanswered: no bounce beyond the cells
        {false, std::nullopt, false, false, false},
        {false, true, true, true, false}, // answering the second question at all lets strips scroll
        {true, false, true, false, false},
    };
    for (const auto& c : cases) {
        episodes->allowScrolled = c.allowScrolled;
        episodes->always = c.always;
        attach(ns::make<NQMatrixView>(Rect(0, 0, 800, 400)));
        auto strip = matrix->sectionTableAtSection(0);
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->isScrollEnabled(), c.scrolls);
        // As the strip lies on its side, its vertical bounce is the one the user sees as sideways.
        EXPECT_EQ(strip->alwaysBounceVertical(), c.bouncesVertical);
        EXPECT_EQ(strip->alwaysBounceHorizontal(), c.bouncesHorizontal);
        EXPECT_EQ(strip->scrollIndicatorInsets(), (ui::EdgeInsets{0, 0, 0, 72}));
        EXPECT_EQ(strip->backgroundColor(), ui::Color::clearColor());
    }

    // The identifier is this class's own: the newer matrix view's stays as it was.
    const std::string newer = NQMatrixViewEx::sectionIdentifier();
    episodes->identifier = "episodeStrip";
    attach(ns::make<NQMatrixView>(Rect(0, 0, 800, 400)));
    // This is an outer row, not an episode cell: the identifier belongs to the rows that carry the
    // strips.
    EXPECT_EQ(matrix->cellForRowAtIndexPath({0, 0})->reuseIdentifier(), "episodeStrip");
    EXPECT_EQ(NQMatrixView::sectionIdentifier(), "episodeStrip");
    EXPECT_EQ(NQMatrixViewEx::sectionIdentifier(), newer);
}

TEST_F(OlderMatrixViewTest, ScrollingToAStripLeavesItsSidewaysPositionAlone) {
    matrix->sectionTableAtSection(3)->setContentOffset({0, 250});
    // Strip 3 starts at 3 x 80 = 240. Position 30 has no effect in this form; otherwise the strip
    // would leave 250 for 3000. The clock then gives the animated scroll time to arrive.
    matrix->scrollToMatrixCellAtIndexPath({3, 30}, Position::Top, true);
    clock.advance(0.5);
    EXPECT_EQ(matrix->contentOffset(), (Point{0, 240}));
    EXPECT_EQ(matrix->sectionTableAtSection(3)->contentOffset(), (Point{0, 250}));

    // Strips run from 0 to 11, so these are one past the end and one before the start. Both
    // requests are ignored and the offset stays.
    for (IndexPath p : {IndexPath{12, 0}, IndexPath{-1, 0}}) {
        matrix->scrollToMatrixCellAtIndexPath(p, Position::Top, false);
        EXPECT_EQ(matrix->contentOffset(), (Point{0, 240})) << name(p);
    }

    // The two-position form moves both, as in the newer matrix view.
    matrix->scrollToMatrixCellAtIndexPath({4, 10});
    EXPECT_EQ(matrix->contentOffset(), (Point{0, 320}));
    EXPECT_EQ(matrix->sectionTableAtSection(4)->contentOffset(), (Point{0, 1000}));
}

TEST_F(OlderMatrixViewTest, ReusedRowsStartTheirStripAtTheFirstCell) {
    auto first = matrix->sectionTableAtSection(0);
    // Moved off its start first, so that a row reused with its old offset is noticed: it would
    // begin with position 7 instead of 0. The lowest outer offset is 12 x 80 - 400 = 560, seven
    // strips down.
    first->setContentOffset({0, 700});
    matrix->setContentOffset({0, matrix->maximumContentOffset().y}); // strips 7 to 11 reuse the rows
    auto reused = matrix->sectionTableAtSection(11);
    ASSERT_TRUE(reused);
    for (int s = 7; s < 12; ++s) {
        auto strip = matrix->sectionTableAtSection(s);
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->contentOffset(), (Point{0, 0})) << s;
        EXPECT_EQ(strip->horizontalRowNumber(), s);
        EXPECT_EQ(text(strip->visibleCells()[0]), std::to_string(s) + ".0");
    }
    EXPECT_TRUE(episodes->scrolled.count(matrix.get()));
    // The pointer keeps the strip that was moved at the start, whichever row it may serve by now.
    EXPECT_TRUE(episodes->scrolled.count(first.get()));
}

} // namespace
