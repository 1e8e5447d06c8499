#include "ui/NQCustomActionSheet.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/NQPopActionCell.h"

namespace {

constexpr const char* kActionCellIdentifier = "customActionSheetCellIdentifier";

} // namespace

NQCustomActionSheet::NQCustomActionSheet(std::weak_ptr<NQCustomActionSheetDelegate> delegate, const std::string& title,
                                         std::vector<std::string> actionTitles)
    : NQCustomPopView(ui::Rect()), delegate_(std::move(delegate)), arrayActionTitles_(std::move(actionTitles)) {
    bCloseWhenClickBack = 0;
    const auto& panel = viewContent();
    nq_pop::styleActionPanel(*panel);
    // Made while the panel is 0 wide; both grow with it.
    const double width = panel->frame().size.width;

    lblTiltle_ = std::make_shared<ui::Label>(ui::Rect(0, 0, width, kTitleHeight));
    lblTiltle_->setText(isBlankString(title) ? std::string() : title);
    lblTiltle_->setBackgroundColor(ui::Color::clearColor());
    lblTiltle_->setTextColor(ui::Color::colorWithWhiteAlpha(0.7, 1));
    lblTiltle_->setFont(ui::Font::boldSystemFont(13));
    lblTiltle_->setTextAlignment(ui::TextAlignment::Center);
    lblTiltle_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    panel->addSubview(lblTiltle_);

    tblAction_ = std::make_shared<ui::TableView>(
        ui::Rect(0, kTitleHeight, width, kRowHeight * double(arrayActionTitles_.size())));
    tblAction_->setBackgroundColor(ui::Color::clearColor());
    tblAction_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tblAction_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tblAction_->setScrollEnabled(false);
    panel->addSubview(tblAction_);

    fitContent();
}

void NQCustomActionSheet::didMake() {
    tblAction_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tblAction_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
}

void NQCustomActionSheet::fitContent() {
    const ui::Rect list = tblAction_->frame();
    viewContent()->setFrame(ui::Rect(0, 0, kWidth, list.origin.y + list.size.height));
}

int NQCustomActionSheet::addActionWithTitle(const std::string& title) {
    arrayActionTitles_.push_back(title);
    const ui::Rect label = lblTiltle_->frame();
    tblAction_->setFrame(ui::Rect(0, label.origin.y + label.size.height, viewContent()->frame().size.width,
                                  kRowHeight * double(arrayActionTitles_.size())));
    tblAction_->reloadData();
    fitContent();
    return int(arrayActionTitles_.size()) - 1;
}

std::string NQCustomActionSheet::titleAtIndex(int index) const {
    return nq_pop::actionTitleAt(arrayActionTitles_, index);
}

int NQCustomActionSheet::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    return 1;
}

int NQCustomActionSheet::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return int(arrayActionTitles_.size());
}

double NQCustomActionSheet::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                             ns::IndexPath /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQCustomActionSheet::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                       ns::IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kActionCellIdentifier);
    if (!cell) {
        cell = nq_pop::makeActionCell(kActionCellIdentifier, 14);
        auto line = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 1));
        line->setBackgroundColor(nq_pop::actionLineColor());
        line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        cell->addSubview(line);
    }
    cell->textLabel()->setText(titleAtIndex(indexPath.row));
    return cell;
}

void NQCustomActionSheet::tableViewDidSelectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath indexPath) {
    const auto keep = weak_from_this().lock(); // the delegate may close and let go of us
    if (auto dg = delegate()) {
        dg->customActionSheetActionAtIndex(this, indexPath.row);
    }
}
