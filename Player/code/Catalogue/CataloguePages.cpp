/*
 * Keeps a page's no-network alert in a slot the page owns, and builds its poster grid in steps.
 * showNoNetworkState fills the slot and forgetAlert empties it after a tap. For a tile,
 * makePosterTile creates the view, layPosterTitles arranges its labels and finishPosterTile sets
 * picture and stamp; emptyPosterCell supplies the cleared cell.
 */
#include "Player/code/Catalogue/CataloguePages.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "service/ImageCacheManager.h"
#include "ui/NQAlertView.h"
#include "ui/NQImageView.h"
#include "ui/NQSimpleView.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace catalogue {

void showNoNetworkState(std::shared_ptr<NQAlertView>& alert, std::weak_ptr<ui::AlertViewDelegate> delegate,
                        const std::shared_ptr<ui::View>& requestFailView) {
    if (alert && !alert->isVisible()) {
        alert.reset(); // dismissed without a tap (the page went off screen)
    }
    // A slot still filled here holds a visible alert, so repeated failures do not stack alerts.
    if (!alert) {
        alert = NQAlertView::alertWithIdentifier(kNoNetworkAlertId, std::move(delegate), std::string("确定"), {});
        if (alert) {
            alert->show();
        }
    }
    if (requestFailView) {
        requestFailView->setHidden(false);
        if (auto parent = requestFailView->superview()) {
            parent->bringSubviewToFront(requestFailView.get());
        }
    }
}

void forgetAlert(std::shared_ptr<NQAlertView>& alert, const ui::AlertView& tapped) {
    // Compares addresses: an empty slot, or a tap on some other alert, changes nothing.
    if (alert.get() != &tapped) {
        return;
    }
    alert->setDelegate({});
    alert.reset();
}

std::shared_ptr<ui::TableViewCell> emptyPosterCell(ui::TableView* table, const std::string& identifier) {
    auto cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // Set only at creation, as a reused cell still carries its quarter turn.
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
    cell->setBackgroundColor(ui::Color::clearColor());
    // Walks a copy, because removeFromSuperview changes the list of subviews.
    for (auto old : std::vector<std::shared_ptr<ui::View>>(cell->contentView()->subviews())) {
        old->removeFromSuperview();
    }
    return cell;
}

std::shared_ptr<NQSimpleView> makePosterTile(double cellWidth, const std::string& title, int tag) {
    // Rounding down keeps the tile on a whole point: 15 points of spare width give x = 7, not 7.5.
    auto tile = std::make_shared<NQSimpleView>(ui::Point{std::floor((cellWidth - NQSimpleView::kBigSide) / 2), 10},
                                               title, true);
    tile->setTag(tag);
    tile->imageView()->setIsNeedClickedShadowEffect(true);
    return tile;
}

// Expects a new tile, since the one-line branch does not undo the hidden subtitle, font or height
// set by the two-line one.
void layPosterTitles(NQSimpleView& tile, bool twoLines, const std::string& subtitle) {
    if (twoLines) {
        tile.subTitleLabel()->setHidden(true);
        ui::Rect frame = tile.mainTitleLabel()->frame();
        tile.mainTitleLabel()->setNumberOfLines(2);
        tile.mainTitleLabel()->setFont(ui::Font::systemFont(15));
        tile.mainTitleLabel()->setFrame({frame.origin.x, frame.origin.y, frame.size.width, 35});
    } else {
        tile.mainTitleLabel()->setNumberOfLines(1);
        tile.subTitleLabel()->setText(subtitle);
    }
}

void finishPosterTile(NQSimpleView& tile, const std::string& icon, bool pay) {
    ImageCacheManager::setImageViewWithUrlStringWithDefaultString(tile.imageView(), icon, "default_load.png");
    if (pay) {
        tile.setStampType(10);
    } else {
        tile.stampView()->setHidden(true);
    }
}

} // namespace catalogue
