/*
 * Shows the matched special albums as rows of a table with scrolling off, reusing the search album
 * card with its site strip and stamp hidden and its enter button shown. The album list is taken at
 * construction, and the table's data source and delegate are attached in didMake. A tap on a
 * card's button or poster ends in the same method, which passes the row number to the delegate.
 */
#include "Player/code/Search/NQSearchSpecialAlbumHeaderView.h"

#include "Player/code/Search/NQSearchSourceView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQImageView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

NQSearchSpecialAlbumHeaderView::NQSearchSpecialAlbumHeaderView(const ui::Rect& frame, Specials specials)
    : ui::View(frame), dataSource_(std::move(specials)) {
    // Scrolling is off, so rows show only as far as the frame reaches: it needs the height
    // heightWithDataSource gives, 3 albums making 3 * 245 = 735.
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, frame.size.width, frame.size.height});
    tableView_->setBackgroundColor(ui::Color::clearColor());
    tableView_->setScrollEnabled(false);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addSubview(tableView_);
}

void NQSearchSpecialAlbumHeaderView::didMake() {
    tableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
}

std::shared_ptr<ui::TableViewCell>
NQSearchSpecialAlbumHeaderView::tableViewCellForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    auto card = std::dynamic_pointer_cast<NQSearchAlbumTableCell>(
        tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!card) {
        card = ns::make<NQSearchAlbumTableCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier,
                                                NQSearchAlbumTableCell::kSpecialAlbum);
        card->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        card->setBackgroundColor(palette::paleBackground());
        card->stampImageView()->setHidden(true);
        card->sourceView()->setHidden(true);
        card->enterButton()->setHidden(false);
        // The handler is attached once per card and reads the row from the button's tag at tap
        // time, so a reused card reports the album it shows now; -1 stands for a missing sender.
        card->enterButton()->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { enterButtonClicked(sender ? sender->tag() : -1); },
            ui::ControlEventTouchUpInside);
        card->enterButton()->setTitleForState("进入官网", ui::ControlStateNormal);
        card->setTransform(ui::AffineTransform::identity());
        card->setDelegate(ns::weakSelf<NQSearchAlbumTableCellDelegate>(this));
    }
    card->setIndexPath(path);
    // The row is checked as a signed number before the cast, and a null entry is skipped rather
    // than dereferenced.
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataSource_.size() && dataSource_[path.row]) {
        const auto& special = *dataSource_[static_cast<std::size_t>(path.row)];
        card->enterButton()->setTag(path.row);
        card->posterImageView()->setImageWithURL(special.images() ? special.images()->getHeightImg() : "",
                                                 ui::Image::imageNamed("default_load1.png"));
        card->episodeNameLabel()->setText(special.name().value_or(""));
        card->oneLabel()->setText(special.subTitle().value_or(""));
        card->resetSpecialAlbumLabelHeight();
    }
    return card;
}

void NQSearchSpecialAlbumHeaderView::enterButtonClicked(int tag) {
    if (auto owner = delegate_.lock()) {
        owner->enterButtonClicked(tag);
    }
}

void NQSearchSpecialAlbumHeaderView::posterImageViewClicked(const ns::IndexPath& indexPath) {
    enterButtonClicked(indexPath.row);
}
