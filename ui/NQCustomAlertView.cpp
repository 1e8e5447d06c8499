/*
 * Stacks a title, a body and a row of actions on the pop-up's panel once, in the constructor, and
 * then answers the row's questions as its data source and delegate. The row is hooked up
 * separately in didMake, which needs the alert to be owned already. Cells are built on demand from
 * the stored titles. A tap on a cell, and Escape when there are titles, end in reportAction, which
 * passes an index to the delegate and leaves the closing to it.
 */
#include "ui/NQCustomAlertView.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/NQPopActionCell.h"

#include <numbers>

namespace {

constexpr const char* kActionCellIdentifier = "matrixActionCell";

} // namespace

NQCustomAlertView::NQCustomAlertView(std::weak_ptr<NQCustomAlertViewDelegate> delegate, const std::string& title,
                                     const std::string& message, std::shared_ptr<ui::View> content,
                                     std::vector<std::string> actionTitles)
    : NQCustomPopView(ui::Rect()), delegate_(std::move(delegate)), arrayActionTitles_(std::move(actionTitles)) {
    bCloseWhenClickBack = 0;
    const auto& panel = viewContent();
    nq_pop::styleActionPanel(*panel);
    // Everything below is made while the panel is 0 wide and grows with it to the width of the actions.
    const double width = panel->frame().size.width;

    // Running bottom edge of what has been stacked so far. A title ends at 15 + 24 = 39, the
    // message label adds 82, and so the action row starts at 121; without a title the body starts
    // at 0.
    double top = 0;
    if (!isBlankString(title)) {
        lblTiltle_ = std::make_shared<ui::Label>(ui::Rect(0, 15, width, 24));
        lblTiltle_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        lblTiltle_->setBackgroundColor(ui::Color::clearColor());
        lblTiltle_->setTextColor(ui::Color::whiteColor());
        lblTiltle_->setFont(ui::Font::boldSystemFont(16));
        lblTiltle_->setTextAlignment(ui::TextAlignment::Center);
        lblTiltle_->setText(title);
        panel->addSubview(lblTiltle_);
        top = lblTiltle_->frame().origin.y + lblTiltle_->frame().size.height;
    }

    alertContent_ = std::move(content);
    if (!alertContent_ && !isBlankString(message)) {
        auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, width, 82));
        label->setBackgroundColor(ui::Color::clearColor());
        label->setNumberOfLines(3);
        label->setTextColor(ui::Color::whiteColor());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFont(14));
        label->setText(message);
        alertContent_ = label;
    }
    if (alertContent_) {
        alertContent_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        // Only y is changed. The height a caller gave its content view decides where the action
        // row starts, so it has to be set before the alert is made.
        ui::Rect f = alertContent_->frame();
        f.origin.y = top;
        alertContent_->setFrame(f);
        panel->addSubview(alertContent_);
        top = f.origin.y + f.size.height;
    }

    matrixAction_ = ns::make<NQMatrixView>(ui::Rect(0, top, width, kActionHeight));
    matrixAction_->setBackgroundColor(ui::Color::clearColor());
    matrixAction_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    panel->addSubview(matrixAction_);

    // The panel gets its size last, because widening it from 0 is what stretches the
    // flexible-width subviews. Three actions with a title and a message make it 270 by 121 + 43 =
    // 164.
    const ui::Rect row = matrixAction_->frame();
    panel->setFrame(ui::Rect(0, 0, kActionWidth * double(arrayActionTitles_.size()), row.origin.y + row.size.height));
}

void NQCustomAlertView::didMake() {
    // A weak reference to the alert can't be had in the constructor, where no shared_ptr owns it
    // yet. Weak also avoids a cycle, since the alert owns the row.
    matrixAction_->setMatrixDataSource(ns::weakSelf<NQMatrixViewDataSource>(this));
    matrixAction_->setMatrixDelegate(ns::weakSelf<NQMatrixViewDelegate>(this));
}

int NQCustomAlertView::numberOfSectionsInMatrixView(NQMatrixView* /*matrixView*/) {
    return 1;
}

int NQCustomAlertView::matrixViewNumberOfCellsInSection(NQMatrixView* /*matrixView*/, int /*section*/) {
    return int(arrayActionTitles_.size());
}

double NQCustomAlertView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* /*matrixView*/,
                                                                ns::IndexPath /*indexPath*/) {
    // The same unit the panel's width is counted in, so the cells fill the row exactly and there
    // is nothing to scroll.
    return kActionWidth;
}

double NQCustomAlertView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView,
                                                                  ns::IndexPath /*indexPath*/) {
    return matrixView->frame().size.height;
}

std::optional<bool> NQCustomAlertView::matrixViewAllowSectionScrolled(NQMatrixView* /*matrixView*/) {
    return false;
}

std::shared_ptr<ui::TableViewCell> NQCustomAlertView::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixView* matrixView, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    auto cell = sectionTableView->dequeueReusableCellWithIdentifier(kActionCellIdentifier);
    // The turn and both lines are added to new cells only; a reused cell still has them, and
    // adding them again would pile up views.
    if (!cell) {
        cell = nq_pop::makeActionCell(kActionCellIdentifier, 12);
        // Upright in the turned strip.
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));

        auto topLine = std::make_shared<ui::View>(ui::Rect(0, 0, kActionWidth, 1));
        topLine->setBackgroundColor(nq_pop::actionLineColor());
        topLine->setTag(kTopLineTag);
        cell->addSubview(topLine);
        const double height = matrixView->frame().size.height;
        auto rightLine = std::make_shared<ui::View>(ui::Rect(kActionWidth - 1, 1, 1, height - 1));
        rightLine->setBackgroundColor(nq_pop::actionLineColor());
        rightLine->setTag(kRightLineTag);
        cell->addSubview(rightLine);
    }
    const int row = indexPath.row;
    // Title and separator are set on each pass, as a reused cell may have served another action.
    // With three actions the line is hidden at row 2.
    cell->textLabel()->setText(nq_pop::actionTitleAt(arrayActionTitles_, row));
    for (const auto& child : cell->subviews()) {
        if (child->tag() == kRightLineTag) {
            // No separator after the last action.
            child->setHidden(row == int(arrayActionTitles_.size()) - 1);
        }
    }
    return cell;
}

void NQCustomAlertView::matrixViewDidSelectCellAtIndexPath(NQMatrixView* /*matrixView*/, ns::IndexPath indexPath) {
    reportAction(indexPath.row);
}

bool NQCustomAlertView::accessibilityPerformEscape() {
    if (arrayActionTitles_.empty()) {
        close(true);
    } else {
        reportAction(0);
    }
    return true;
}

void NQCustomAlertView::reportAction(int index) {
    const auto keep = weak_from_this().lock(); // the delegate may close and let go of us
    // An expired delegate drops the report, and the alert stays open.
    if (auto dg = delegate()) {
        dg->customAlertViewActionAtIndex(this, index);
    }
}
