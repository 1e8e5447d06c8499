// The cards of a star found by a search, with Chinese names and texts longer than their lines: what each shows,
// the works strip and where its taps go, drawn as the user sees them.
#include "Player/code/Search/NQStarInfoView.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/Snapshot.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQPlayBillCell.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Maps star records from hand-written JSON, hands them to the star card and to the view that joins
// the card with a strip of works, and checks texts, cells and taps. star() counts ids from zero
// but titles from one, so the work at row 1 has aid 300001 and is called part 2. Some tests call
// the strip's data source and delegate methods directly, one scrolls a laid-out strip to force
// cell reuse, and the last renders the views and measures the ink in their rectangles.
std::shared_ptr<NQSearchStarInfoData> star(int works, bool withDetails = true) {
    std::string list;
    for (int i = 0; i < works; ++i) {
        // The comma goes before every work but the first, so zero works leave a valid empty array.
        list += std::string(i ? "," : "") + R"({"aid":"30000)" + std::to_string(i) +
                R"(","name":"长河岁月之漫漫归途第)" + std::to_string(i + 1) + R"(部","images":{}})";
    }
    // Without details the three keys are missing altogether, not empty. The text carries its own
    // trailing comma, so the JSON is valid either way.
    const std::string details =
        withDetails
            ? R"("areaName":"中国大陆","professional":"演员、歌手、导演、编剧、制片人","birthday":"1978-03-12",)"
            : "";
    auto json = ns::JSONSerialization::parse(R"({"name":"欧阳长河·阿不都热合曼",)" + details +
                                             R"("images":{},"works":[)" + list + "]}");
    return NQJSONModel::modelWithJSON<NQSearchStarInfoData>(*json);
}

// Each callback writes its own prefix, so the log shows which route a tap took as well as what it
// carried. The optionals are dereferenced unchecked, which holds because star() fills every name
// and aid.
struct Taps : NQStarInfoAndWorksViewDelegate {
    void moreWorksButtonClicked(const std::shared_ptr<NQSearchStarInfoData>& s) override {
        log.push_back("more:" + *s->name());
    }
    void playVideoClicked(const std::shared_ptr<NQSearchStarWorksData>& w) override {
        log.push_back("play:" + *w->aid());
    }
    void moreWorkCellClicked(const std::shared_ptr<NQSearchStarInfoData>& s) override {
        log.push_back("all:" + *s->name());
    }
    std::vector<std::string> log;
};

class StarViewsTest : public ::testing::Test {
protected:
    // Draws the view at the top of the screen, on the grey of the result page.
    std::unique_ptr<render::Renderer> draw(const std::shared_ptr<ui::View>& view, const char* file) {
        // The landscape screen inside the portrait-native window, as the app runs.
        auto window = std::make_shared<ui::View>(ui::Rect{0, 0, 768, 1024});
        // The quarter turn is about the centre, so the centre is set instead of the origin.
        // Unturned, the 1024 by 768 screen around (384, 512) would span x from -128 to 896;
        // turned, it covers the 768 by 1024 window exactly.
        auto screen = std::make_shared<ui::View>(ui::Rect{0, 0, 1024, 768});
        screen->setCenter({384, 512});
        screen->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        screen->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
        window->addSubview(screen);
        screen->addSubview(view);
        // Lays out the whole tree before rendering, so nested views have their frames and cells
        // when they are drawn.
        window->layoutIfNeeded();
        auto renderer = std::make_unique<render::Renderer>();
        renderer->setRoot(window);
        testsupport::renderAndKeep(*renderer, file);
        window_ = window; // the renderer holds it weakly
        screen_ = screen;
        // A second call replaces window_ and screen_, so the ink of one drawing has to be measured
        // before the next is made.
        return renderer;
    }
    // The share of a part's rectangle of the drawn screen that is ink (text, a picture) rather than plain box.
    double inkOf(const render::Renderer& drawn, const std::shared_ptr<ui::View>& part) const {
        // Converts into the landscape screen's coordinates, before the turn, so callers can pass a
        // view at any depth.
        return testsupport::inkWithin(drawn, part->convertRectToView(part->bounds(), screen_.get()));
    }

    ns::testing::TempSandbox sandbox;
    std::shared_ptr<ui::View> window_, screen_;
};

TEST_F(StarViewsTest, TheCardShowsTheStarAndOffersMoreWorksOnlyWhenThereAreSome) {
    struct Case {
        int works;
        bool details;
        std::string description;
        std::string birthday;
        bool button;
    };
    // Area and profession are joined by a slash, and each missing value is printed as "(null)"
    // instead of being dropped.
    const Case cases[] = {
        {3, true, "中国大陆/演员、歌手、导演、编剧、制片人", "生日：1978-03-12", true},
        {0, false, "(null)/(null)", "生日：(null)", false},
    };
    for (const Case& c : cases) {
        // A frame of 500 by 100 differs on purpose from the card's own 385 by 245, to show that
        // the avatar does not follow it.
        auto card = ns::make<NQStarInfoView>(ui::Rect{0, 0, 500, 100}, star(c.works, c.details));
        EXPECT_EQ(card->nameLabel()->text(), "欧阳长河·阿不都热合曼");
        EXPECT_EQ(card->descriptionLabel()->text(), c.description);
        EXPECT_EQ(card->birthdayLabel()->text(), c.birthday);
        // With no works the button is not created at all, so code that uses it has to check the
        // pointer.
        EXPECT_EQ(card->moreWorksButton() != nullptr, c.button);
        EXPECT_EQ(card->avatarImageView()->frame(), (ui::Rect{15, 15, 150, 200})) << "fixed whatever the frame";
        EXPECT_EQ(NQStarInfoView::height(), 245);
        EXPECT_EQ(NQStarInfoView::width(), 385);
    }
}

TEST_F(StarViewsTest, TheWorksStripEndsWithAllWorksAndEveryTapReachesTheOuterDelegate) {
    auto taps = std::make_shared<Taps>();
    auto view = ns::make<NQStarInfoAndWorksView>(ui::Rect{0, 0, 1024, 245}, star(3), taps);
    // A raw pointer, as the matrix methods expect; it is good for as long as the view holds its
    // strip.
    auto* strip = view->worksMatrixView().get();
    ASSERT_EQ(view->matrixViewNumberOfCellsInSection(strip, 0), 4) << "three works and the more-works cell";
    // A bare table has no cells waiting for reuse, so the cells asked for below are newly made.
    ui::TableView table;
    // Rows 0 to 2 are the works, so row 3 is the extra cell.
    auto more = view->matrixViewSectionTableViewMatrixCellForIndexPath(strip, &table, {0, 3});
    auto frameView = more->viewWithTag(NQStarInfoAndWorksView::kMoreFrameTag);
    auto label = std::dynamic_pointer_cast<ui::Label>(more->viewWithTag(NQStarInfoAndWorksView::kMoreLabelTag));
    ASSERT_TRUE(frameView && label);
    EXPECT_EQ(label->text(), "更多作品");
    auto work = std::dynamic_pointer_cast<NQPlayBillCell>(
        view->matrixViewSectionTableViewMatrixCellForIndexPath(strip, &table, {0, 1}));
    ASSERT_TRUE(work);
    EXPECT_FALSE(work->simpleView()->isHidden());
    EXPECT_EQ(work->simpleView()->mainTitleLabel()->text(), "长河岁月之漫漫归途第2部");
    EXPECT_FALSE(work->viewWithTag(NQStarInfoAndWorksView::kMoreLabelTag));

    view->matrixViewDidSelectCellAtIndexPath(strip, {0, 1});
    view->matrixViewDidSelectCellAtIndexPath(strip, {0, 3});
    view->starInfoView()->moreWorksButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps->log,
              (std::vector<std::string>{"play:300001", "all:欧阳长河·阿不都热合曼", "more:欧阳长河·阿不都热合曼"}));

    // The extra cell comes only with works: three works give four cells, but none gives zero, not
    // one.
    auto none = ns::make<NQStarInfoAndWorksView>(ui::Rect{0, 0, 1024, 245}, star(0), taps);
    EXPECT_EQ(none->matrixViewNumberOfCellsInSection(none->worksMatrixView().get(), 0), 0) << "no works, no cell";

    // A delegate that is gone makes a tap do nothing.
    taps.reset();
    // The log went with the delegate, so the check here is simply that both calls return without
    // touching it.
    view->matrixViewDidSelectCellAtIndexPath(strip, {0, 1});
    view->starInfoView()->moreWorksButtonClicked();
}

// The strip's cells on screen, in the order the views hold them.
void stripCells(const ui::View& view, std::vector<std::shared_ptr<NQPlayBillCell>>& out) {
    for (const auto& sub : view.subviews()) {
        if (auto cell = std::dynamic_pointer_cast<NQPlayBillCell>(sub)) {
            out.push_back(cell);
        } else {
            stripCells(*sub, out);
        }
    }
}

TEST_F(StarViewsTest, TheMoreWorksCellReusedForAWorkLosesItsFrameAndLabel) {
    auto taps = std::make_shared<Taps>();
    // Eight works take rows 0 to 7, which puts the more-works cell at row 8, the row scrolled to
    // below.
    auto view = ns::make<NQStarInfoAndWorksView>(ui::Rect{0, 0, 1024, 245}, star(8), taps);
    auto screen = std::make_shared<ui::View>(ui::Rect{0, 0, 1024, 768});
    screen->addSubview(view);
    screen->layoutIfNeeded();
    auto strip = view->worksMatrixView();
    strip->scrollToMatrixCellAtIndexPath({0, 8});
    // Scrolling alone is not relied on to change the cells; the layout pass brings in those of the
    // new position.
    screen->layoutIfNeeded();
    std::vector<std::shared_ptr<NQPlayBillCell>> cells;
    stripCells(*strip, cells);
    const auto more = std::find_if(cells.begin(), cells.end(), [](const auto& cell) {
        return cell->simpleView()->isHidden() && cell->viewWithTag(NQStarInfoAndWorksView::kMoreLabelTag);
    });
    ASSERT_NE(more, cells.end()) << "the last cell shows all works";
    // Copies the shared pointer out, because clearing the vector below invalidates the iterator.
    // The copy also keeps the cell alive, so its address cannot be taken by a new one.
    const auto moreCell = *more;
    strip->scrollToMatrixCellAtIndexPath({0, 0});
    screen->layoutIfNeeded();
    cells.clear();
    stripCells(*strip, cells);
    bool reused = false;
    for (const auto& cell : cells) {
        // Cells that are detached or hidden may still carry old content; only those on show have
        // to be right.
        if (cell->superview() && !cell->isHidden()) {
            EXPECT_FALSE(cell->simpleView()->isHidden());
            EXPECT_FALSE(cell->viewWithTag(NQStarInfoAndWorksView::kMoreLabelTag));
            EXPECT_FALSE(cell->viewWithTag(NQStarInfoAndWorksView::kMoreFrameTag));
            // Without this identity check the test would also pass if the more-works cell never
            // came back, and would then prove nothing about reuse.
            reused = reused || cell == moreCell;
        }
    }
    EXPECT_TRUE(reused) << "the more-works cell came back for a work";
}

TEST_F(StarViewsTest, BothCardsAreDrawnWithTheirChineseTexts) {
    auto card = ns::make<NQStarInfoView>(ui::Rect{0, 0, 385, 245}, star(2));
    auto drawn = draw(card, "star-card.png");
    // Each line is measured in its own rectangle, so one blank label cannot hide behind the ink of
    // the others.
    for (const auto& line : {card->nameLabel(), card->descriptionLabel(), card->birthdayLabel()}) {
        EXPECT_GT(inkOf(*drawn, line), 0.02) << line->text();
    }
    EXPECT_GT(inkOf(*drawn, card->moreWorksButton()), 0.02) << "the more-works button's title";

    auto taps = std::make_shared<Taps>();
    auto works = ns::make<NQStarInfoAndWorksView>(ui::Rect{0, 0, 1024, 245}, star(8), taps);
    drawn = draw(works, "star-works.png");
    const auto strip = works->worksMatrixView();
    ASSERT_TRUE(strip);
    // The bar is half that of the single labels, as the titles cover a small part of the whole
    // strip's rectangle.
    EXPECT_GT(inkOf(*drawn, strip), 0.01) << "the works' titles under their pictures";
}

} // namespace
