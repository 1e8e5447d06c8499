/*
 * Builds a small demonstration app: launching puts one page in a window, with a button that counts
 * its taps and another that lays a grid of coloured tiles over the page. The page owns the grid
 * view and a single object that serves it as both data source and delegate. That object supplies
 * the counts, sizes and cells, and answers a tap on a tile with a toast.
 */
#include "DemoAppDelegate.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQToastView.h"
#include "ui/Palette.h"

#include <numbers>
#include <string>

namespace {

// The poster grid of the demo: 20 strips of 30 coloured tiles named "strip-position"; a tap names the tile in a
// toast.
class DemoGrid : public NQMatrixViewExDataSource, public NQMatrixViewExDelegate {
public:
    // The heading and the toast in showMatrix spell out 20 and 30 as text, so a change to these
    // two counts has to be made there as well.
    static constexpr int kStrips = 20;
    static constexpr int kTiles = 30;

    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return kStrips; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int) override { return kTiles; }
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* strip, ns::IndexPath p) override {
        using namespace ui;
        // A recycled cell already has its tile, fonts and turn, so those are set up only when the
        // strip has none to give back. Colour and name are set on every call, because a recycled
        // cell still shows those of its previous position.
        auto cell = strip->dequeueReusableCellWithIdentifier("tile");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "tile");
            cell->setTransform(AffineTransform::rotation(std::numbers::pi / 2)); // upright in the turned strip
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            // Leaves a margin of 8 on each side of the 160 by 180 cell: 8 + 144 + 8 = 160 and 8 +
            // 164 + 8 = 180. It has to follow any change to the two size methods below.
            auto tile = std::make_shared<View>(Rect(8, 8, 144, 164));
            // The tag is how the tile is found again in a recycled cell, where no pointer to it is
            // kept.
            tile->setTag(kTileTag);
            cell->contentView()->insertSubviewAtIndex(tile, 0); // under the name
            cell->setBackgroundColor(Color::clearColor());      // the indicator shows through between tiles
            cell->contentView()->setBackgroundColor(Color::clearColor());
            cell->textLabel()->setTextAlignment(TextAlignment::Center);
            cell->textLabel()->setTextColor(Color::whiteColor());
            cell->textLabel()->setFont(Font::boldSystemFont(22));
            cell->textLabel()->setBackgroundColor(Color::clearColor());
        }
        static const Color palette[] = {palette::brandBlue(), palette::brandRed(), palette::darkText(),
                                        palette::greyText()};
        // Strip 2, position 3 gives 5 % 4 = 1, the red. Each strip starts one colour further on
        // than the one above, so tiles next to each other differ. The 4 must match the length of
        // the palette array.
        cell->contentView()->viewWithTag(kTileTag)->setBackgroundColor(palette[(p.section + p.row) % 4]);
        cell->textLabel()->setText(std::to_string(p.section) + "-" + std::to_string(p.row));
        return cell;
    }
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 160; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 180; }

    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath p) override {
        // The numbers count from zero, as in the tile's name: the first tile is announced as 0 and
        // 0.
        NQToastView::sharedView()->showWithText(true, "第 " + std::to_string(p.section) + " 行第 " +
                                                          std::to_string(p.row) + " 个");
    }
    std::optional<ui::Size> matrixViewIndictorViewSizeInIndex() override { return ui::Size{144, 6}; }

private:
    static constexpr int kTileTag = 77;
};

class DemoPage : public ui::ViewController {
public:
    void viewDidLoad() override {
        using namespace ui;
        view()->setBackgroundColor(Color::whiteColor());

        auto title = std::make_shared<Label>(Rect(0, 120, 1024, 40));
        title->setText("qiro 演示");
        title->setFont(Font::boldSystemFont(28));
        title->setTextAlignment(TextAlignment::Center);
        view()->addSubview(title);

        // Kept in a member, unlike the title, because the tap action below rewrites its text.
        status_ = std::make_shared<Label>(Rect(0, 240, 1024, 30));
        status_->setText("未点击");
        status_->setFont(Font::systemFont(20));
        status_->setTextColor(Color::darkGrayColor());
        status_->setTextAlignment(TextAlignment::Center);
        view()->addSubview(status_);

        auto button = std::make_shared<Button>(Rect(462, 334, 100, 44), ButtonType::Custom);
        button->setBackgroundColor(palette::brandBlue());
        button->setTitleForState("点我", ControlStateNormal);
        button->setTitleColorForState(Color::lightGrayColor(), ControlStateHighlighted);
        button->addTarget(
            ns::weakSelf(this),
            [this](Control*, const Event*) { status_->setText("已点击 " + std::to_string(++taps_) + " 次"); },
            ControlEventTouchUpInside);
        view()->addSubview(button);

        auto matrixButton = std::make_shared<Button>(Rect(462, 420, 100, 44), ButtonType::Custom);
        matrixButton->setBackgroundColor(palette::darkText());
        matrixButton->setTitleForState("海报矩阵", ControlStateNormal);
        matrixButton->addTarget(
            ns::weakSelf(this), [this](Control*, const Event*) { showMatrix(); }, ControlEventTouchUpInside);
        view()->addSubview(matrixButton);
    }

private:
    // Covers the page with the poster grid and tells in a toast what it holds.
    void showMatrix() {
        using namespace ui;
        // The grid is never taken down again, so a further call must not stack a second heading
        // and matrix on the page.
        if (matrix_) {
            return;
        }
        auto title = std::make_shared<Label>(Rect(0, 0, 1024, 60));
        title->setText("海报矩阵 · 20 行 × 30 个");
        title->setFont(Font::boldSystemFont(24));
        title->setTextAlignment(TextAlignment::Center);
        title->setBackgroundColor(Color::whiteColor());
        view()->addSubview(title);

        // Starts right under the heading, which is 60 high, and ends at 60 + 708 = 768.
        matrix_ = ns::make<NQMatrixViewEx>(Rect(0, 60, 1024, 708));
        matrix_->setBackgroundColor(palette::lineGrey());
        matrix_->setMatrixDataSource(grid_);
        matrix_->setMatrixDelegate(grid_);
        matrix_->setFlagBackToTop(true);
        // Made without a frame; DemoGrid gives the indicator's size as 144 by 6, as wide as a
        // tile.
        auto indicator = std::make_shared<View>();
        indicator->setBackgroundColor(palette::brandRed());
        matrix_->setViewIndicator(indicator);
        matrix_->setEdgeIndicator({8, 8, 0, 8});
        view()->addSubview(matrix_);
        // Comes after the data source, delegate and indicator are set, so that the load can ask
        // them for counts, sizes and cells.
        matrix_->reloadData();
        NQToastView::sharedView()->showWithText(true, "已载入 20 行海报");
    }

    std::shared_ptr<ui::Label> status_;
    int taps_ = 0;
    // Declared before the matrix: members are destroyed in reverse order, so the page lets go of
    // the view before the object that feeds it.
    std::shared_ptr<DemoGrid> grid_ = std::make_shared<DemoGrid>();
    std::shared_ptr<NQMatrixViewEx> matrix_;
};

} // namespace

bool DemoAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const ns::Value&) {
    // Held in a member so that the window outlives this call.
    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(std::make_shared<DemoPage>());
    window_->makeKeyAndVisible();
    return true;
}
