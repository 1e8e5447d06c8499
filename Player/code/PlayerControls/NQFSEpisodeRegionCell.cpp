/*
 * Builds a page header with either a grid or a list below it, chosen once by the show style at
 * construction, and refills it for each region item it is given. Filling sets the title, the arrow
 * and the inner height, passes the videos, type and vid to the episode data source, then reloads
 * the inner table, which asks that source for its cells. The row height uses the same arithmetic
 * as the inner height, so the two agree. Taps from either inner table end in pick, which looks the
 * video up in the same source and hands it to the controller.
 */
#include "Player/code/PlayerControls/NQFSEpisodeRegionCell.h"

#include "Player/code/Detail/Cells/NQFSEpisodeCell.h"
#include "Player/code/Detail/Cells/NQFSEpisodeMatrixCell.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "Player/code/PlayerControls/NQFSEpisodeMatrixDataSource.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionItem.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/Palette.h"

namespace {

constexpr const char* kArrowOpen = "mp_odum_arrow_down.png";
constexpr const char* kArrowClosed = "mp_odum_arrow_right.png";

// Fills one episode cell of a region, grid or list alike.
void configureEpisodeCell(const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<VideoModel>& video,
                          int episodeType, int showStyle, const std::string& playingVid) {
    // The cell's real class decides here, not the show style; a cell of neither class is left as
    // it is.
    if (auto* grid = dynamic_cast<NQFSEpisodeMatrixCell*>(cell.get())) {
        grid->configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(video, episodeType, showStyle, playingVid);
    } else if (auto* row = dynamic_cast<NQFSEpisodeCell*>(cell.get())) {
        row->configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(video, episodeType, showStyle, playingVid);
    }
}

int gridRows(int episodes) {
    const int columns = NQFSEpisodeMatrixDataSource::kGridColumns;
    return episodes / columns + (episodes % columns != 0 ? 1 : 0);
}

// Ten episodes take 3 x 46 = 138 points as a grid and 10 x 60 = 600 as a list.
double innerHeight(int episodes, int showStyle) {
    if (showStyle == nq_episode::kShowStyleGrid) {
        return NQFSEpisodeMatrixDataSource::kGridCellHeight * gridRows(episodes);
    }
    return NQFSEpisodeRegionCell::kListRowHeight * episodes;
}

bool isLastPage(int pageIndex, int total) {
    return pageIndex == nq_episode::pageCount(total) - 1;
}

} // namespace

NQFSEpisodeRegionCell::NQFSEpisodeRegionCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int showStyle)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = frame().size.width;
    const auto& content = contentView();

    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(0, 0, width, kHeaderHeight));
    lblTitle_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    lblTitle_->setBackgroundColor(palette::lineGrey());
    lblTitle_->setTextColor(ui::Color::colorWithWhiteAlpha(130.0 / 255, 1));
    lblTitle_->setFont(ui::Font::systemFont(16));
    lblTitle_->setTextAlignment(ui::TextAlignment::Left);
    lblTitle_->setNumberOfLines(2);
    content->addSubview(lblTitle_);

    imgViewSwitch_ = std::make_shared<ui::ImageView>(
        ui::Rect(lblTitle_->frame().size.width - kArrowSide - kArrowInset, 0, kArrowSide, kArrowSide));
    imgViewSwitch_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    imgViewSwitch_->setContentMode(ui::ContentMode::Center);
    content->addSubview(imgViewSwitch_);

    // Starts without videos; configuring the cell supplies them. The inner view gets only a weak
    // reference, so this member keeps the source alive.
    episodeMatrixDataSource_ = std::make_shared<NQFSEpisodeMatrixDataSource>(nullptr, configureEpisodeCell, showStyle);

    std::shared_ptr<ui::TableView> inner;
    if (showStyle == nq_episode::kShowStyleGrid) {
        matrixEpisode_ = ns::make<NQMatrixView>(ui::Rect(0, kHeaderHeight, width, 0));
        matrixEpisode_->setMatrixDataSource(std::weak_ptr<NQMatrixViewDataSource>(episodeMatrixDataSource_));
        matrixEpisode_->setShowsHorizontalScrollIndicator(false);
        inner = matrixEpisode_;
    } else {
        tableEpisode_ = std::make_shared<ui::TableView>(ui::Rect(0, kHeaderHeight, width, 0));
        tableEpisode_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(episodeMatrixDataSource_));
        tableEpisode_->setRowHeight(kListRowHeight);
        inner = tableEpisode_;
    }
    inner->setBackgroundColor(ui::Color::clearColor());
    inner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    inner->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    inner->setScrollEnabled(false);
    content->addSubview(inner);

    // Thin lines at the top and bottom of the header, at y 0 and 35. They are added after the
    // title so that its background does not cover them.
    for (double y : {0.0, kHeaderHeight - 1}) {
        auto line = std::make_shared<ui::View>(ui::Rect(0, y, width, 1));
        line->setBackgroundColor(palette::greyText());
        line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        content->addSubview(line);
    }
}

// The delegates are set here rather than in the constructor because a weak reference to the cell
// needs a shared pointer that already owns it. Only one of the two inner views exists.
void NQFSEpisodeRegionCell::didMake() {
    if (matrixEpisode_) {
        matrixEpisode_->setMatrixDelegate(ns::weakSelf<NQMatrixViewDelegate>(this));
    }
    if (tableEpisode_) {
        tableEpisode_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    }
}

NQFSEpisodeRegionCell::~NQFSEpisodeRegionCell() = default;

// A null item or a style without regions gets height 0. An open grid region of 10 episodes is 36 +
// 138 = 174 points high, a closed one 36.
double NQFSEpisodeRegionCell::heightForRegion(const NQFSEpisodeRegionItem* item, int showStyle) {
    if (!item || (showStyle != nq_episode::kShowStyleGrid && showStyle != nq_episode::kShowStyleList)) {
        return 0;
    }
    if (!item->isOpen()) {
        return kHeaderHeight;
    }
    return kHeaderHeight + innerHeight(item->episodeCount(), showStyle);
}

void NQFSEpisodeRegionCell::configureWithRegionItemAndEpisodeTypeShowStyle(
    const std::shared_ptr<NQFSEpisodeRegionItem>& item, int episodeType, int showStyle) {
    setBackgroundColor(ui::Color::clearColor());
    if (!item) {
        return;
    }
    const int from = nq_episode::firstNumberOfPage(item->pageIndex);
    // The last page ends at the total, not at a full page: of 130 episodes, page 1 ends at 120 and
    // page 2 at 130.
    const int to = isLastPage(item->pageIndex, item->totalNum) ? item->totalNum : (item->pageIndex + 1) * 60;
    lblTitle_->setText("  " + formateJujiAndJuji(from, to));
    imgViewSwitch_->setImage(ui::Image::imageNamed(item->isOpen() ? kArrowOpen : kArrowClosed));
    if (matrixEpisode_) {
        // A reused cell may still hold another page's grid, so the grid is hidden when this region
        // has no videos and shown again when it has.
        matrixEpisode_->setHidden(item->videoList == nullptr);
    }

    std::shared_ptr<ui::TableView> inner;
    if (showStyle == nq_episode::kShowStyleGrid) {
        inner = matrixEpisode_;
    } else {
        inner = tableEpisode_;
    }
    // The inner view is null when the style differs from the one the cell was made with. A hidden
    // grid stops here too, keeping its old frame and data until it is next shown.
    if (!inner || inner->isHidden()) {
        return;
    }
    const ui::Rect frame = inner->frame();
    inner->setFrame(
        ui::Rect(frame.origin.x, frame.origin.y, frame.size.width, innerHeight(item->episodeCount(), showStyle)));
    // All three values go in before the reload, which reads them back for the cells.
    episodeMatrixDataSource_->updateVideoList(item->videoList);
    episodeMatrixDataSource_->updateEpisodeType(episodeType);
    episodeMatrixDataSource_->updatePlayingVid(item->playingVid);
    inner->reloadData();
}

void NQFSEpisodeRegionCell::pick(ns::IndexPath indexPath) {
    auto video = episodeMatrixDataSource_->itemAtIndexPath(indexPath);
    auto controller = playControlDelegate();
    // Nothing is sent for a path outside the page, or once the controller is gone.
    if (!video || !controller) {
        return;
    }
    // The controller may reload the pane, and so reuse this cell, while it answers.
    const auto keep = weak_from_this().lock();
    controller->NQPlayControlSelectEpisodeWithPlayerStyle(video, 1);
}

void NQFSEpisodeRegionCell::matrixViewDidSelectCellAtIndexPath(NQMatrixView* /*matrixView*/, ns::IndexPath indexPath) {
    pick(indexPath);
}

void NQFSEpisodeRegionCell::tableViewDidSelectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath indexPath) {
    pick(indexPath);
}
