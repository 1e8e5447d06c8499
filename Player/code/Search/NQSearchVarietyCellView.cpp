/*
 * Lists an album's first programmes as outlined rows and opens the one that is tapped.
 * relayoutView stores the shared album record and reloads the table, whose callbacks read the
 * programme list and the chosen index straight from that record. A tap goes to playWithIndex,
 * which writes the choice back into the record, reloads so the highlight moves, and then opens the
 * programme through the delegate or the player.
 */
#include "Player/code/Search/NQSearchVarietyCellView.h"

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/Search/SearchResultViewController.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/Palette.h"

namespace {} // namespace

NQSearchVarietyCell::NQSearchVarietyCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // The box is 30 high at y 3, which leaves 3 points below it in a 36-point row. The label's
    // frame is relative to the box, not the cell.
    borderView_ = std::make_shared<ui::View>(ui::Rect{0, 3, 250, 30});
    borderView_->setBackgroundColor(ui::Color::clearColor());
    borderView_->setClipsToBounds(true);
    borderView_->layer()->setCornerRadius(5);
    borderView_->layer()->setBorderWidth(1);
    borderView_->layer()->setBorderColor(palette::lineGrey());
    label_ = std::make_shared<ui::Label>(ui::Rect{8, 0, 232, 30});
    label_->setBackgroundColor(ui::Color::clearColor());
    label_->setFont(ui::Font::systemFont(15));
    label_->setTextColor(palette::darkText());
    borderView_->addSubview(label_);
    contentView()->addSubview(borderView_);
}

NQSearchVarietyCellView::NQSearchVarietyCellView(const ui::Rect& frame) : ui::TableView(frame) {
    setBackgroundColor(ui::Color::clearColor());
    setSeparatorColor(ui::Color::clearColor());
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

void NQSearchVarietyCellView::didMake() {
    setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
}

void NQSearchVarietyCellView::relayoutView(std::shared_ptr<NQSearchAlbumData> album) {
    searchAlbumData_ = std::move(album);
    reloadData();
}

// No album gives no rows, and a longer list is cut: 5 programmes give min(5, 2) = 2 rows.
int NQSearchVarietyCellView::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    const auto count = searchAlbumData_ ? static_cast<int>(modelfields::countOf(searchAlbumData_->videoList())) : 0;
    return std::min(count, kMaxRows);
}

std::shared_ptr<ui::TableViewCell> NQSearchVarietyCellView::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                           ns::IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<NQSearchVarietyCell>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<NQSearchVarietyCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::whiteColor());
        cell->contentView()->setBackgroundColor(ui::Color::whiteColor());
    }
    const auto k = static_cast<std::size_t>(path.row);
    if (searchAlbumData_ && path.row >= 0 && k < modelfields::countOf(searchAlbumData_->videoList())) {
        const auto& programme = (*searchAlbumData_->videoList())[k];
        cell->label()->setText(programme ? programme->name().value_or("") : "");
        // Both colours are set whether or not the row is chosen, because a reused cell still
        // carries those of its last row.
        const bool chosen = ns::intValue(searchAlbumData_->selectedIndex().value_or("")) == path.row;
        cell->label()->setTextColor(chosen ? palette::brandBlue() : palette::darkText());
        cell->borderView()->layer()->setBorderColor(chosen ? palette::brandBlue() : palette::lineGrey());
    }
    return cell;
}

// Accepts an index into the whole programme list, not just the rows on show: with 5 programmes, 4
// is valid although only rows 0 and 1 are drawn. Without an album, or outside the list, nothing
// changes.
void NQSearchVarietyCellView::playWithIndex(int index) {
    if (!searchAlbumData_ || index < 0 ||
        static_cast<std::size_t>(index) >= modelfields::countOf(searchAlbumData_->videoList())) {
        return;
    }
    auto& album = *searchAlbumData_;
    // The choice is recorded before the null check, so a null programme's row still turns blue
    // though nothing opens.
    album.setSelectedIndex(std::to_string(index));
    reloadData();
    const auto& programme = (*album.videoList())[static_cast<std::size_t>(index)];
    if (!programme) {
        return;
    }
    // A src of 2 takes the web page route and returns even when the delegate is gone, so it does
    // not fall through to the player.
    if (ns::intValue(album.src().value_or("")) == 2) {
        if (const auto delegate = cellDelegate_.lock()) {
            delegate->pushToWebViewWithUrlTitle(programme->url().value_or(""), programme->name().value_or(""));
        }
        return;
    }
    ViewControllerNavManager::enterMoviePlayWithPidWithVid(album.aid().value_or(""), programme->vid().value_or(""));
}

void NQSearchVarietyCellView::enterView() {
    if (searchAlbumData_) {
        search_pages::openAlbumDetail(searchAlbumData_->aid().value_or(""), searchAlbumData_->name().value_or(""));
    }
}
