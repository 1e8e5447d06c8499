/*
 * Stacks a title, a table of actions and, when the actions need more height than the screen
 * allows, a button that holds the last action in place. The constructor builds the title and
 * table, didMake connects the table once a weak self exists, and fitContent sizes everything,
 * again after each added action. Whether pinnedLastAction_ is set decides the table's row count,
 * so the button must be settled before the table reloads. Row taps, the button and Escape with
 * actions present end in reportAction, with an index into the full title list.
 */
#include "ui/NQCustomActionSheet.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "ui/NQPopActionCell.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSheetCellIdentifier = "customActionSheetCellIdentifier";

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

    // This height is provisional: fitContent sets the frame again and turns scrolling on if the
    // rows do not fit.
    tblAction_ = std::make_shared<ui::TableView>(
        ui::Rect(0, kTitleHeight, width, kRowHeight * double(arrayActionTitles_.size())));
    tblAction_->setBackgroundColor(ui::Color::clearColor());
    tblAction_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tblAction_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tblAction_->setScrollEnabled(false);
    panel->addSubview(tblAction_);
}

// The table gets its data source before fitContent runs, because fitContent reloads it.
void NQCustomActionSheet::didMake() {
    tblAction_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tblAction_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    // The pinned action's target needs the sheet's weak self.
    fitContent();
}

// On a 320 by 568 screen the room is 320 - 40 = 280. Five actions need 33 + 5 * 43 = 248 and fit.
// Six need 291, so floor((280 - 33 - 43) / 43) = 4 rows stay in sight, the last action is pinned
// at y = 205 and the panel is again 248 high.
void NQCustomActionSheet::fitContent() {
    const ui::Rect label = lblTiltle_->frame();
    const double top = label.origin.y + label.size.height;
    const double width = viewContent()->frame().size.width;
    const std::size_t count = arrayActionTitles_.size();
    const ui::Size screen = ui::Screen::mainScreen()->bounds().size;
    // Measured on the shorter side of the screen, so the height suits either orientation.
    const double room = std::min(screen.width, screen.height) - 2 * kScreenMargin;
    // Fewer than two actions count as fitting, so pinning never meets an empty title list and
    // never leaves the table without a row.
    const bool fits = count < 2 || top + kRowHeight * double(count) <= room;
    // Whole rows of the others between the title and the last action.
    const double rows = fits ? double(count) : std::max(1.0, std::floor((room - top - kRowHeight) / kRowHeight));
    tblAction_->setFrame(ui::Rect(0, top, width, kRowHeight * rows));
    tblAction_->setScrollEnabled(!fits);
    // Must come before reloadData, since the row count is one less while the button exists.
    pinLastAction(!fits, top + kRowHeight * rows);
    tblAction_->reloadData();
    const double bottom = top + kRowHeight * (fits ? rows : rows + 1);
    // The panel is resized last: on the first pass its children are still 0 wide and stretch to
    // kWidth through their flexible width.
    viewContent()->setFrame(ui::Rect(0, 0, kWidth, bottom));
}

// The button is made once and then moved and retitled on later calls, as an added action becomes
// the new last one. Pinning needs at least one title.
void NQCustomActionSheet::pinLastAction(bool pinned, double y) {
    if (!pinned) {
        if (pinnedLastAction_) {
            pinnedLastAction_->removeFromSuperview();
            pinnedLastAction_.reset();
        }
        return;
    }
    const double width = viewContent()->frame().size.width;
    if (!pinnedLastAction_) {
        pinnedLastAction_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        pinnedLastAction_->setFrame(ui::Rect(0, y, width, kRowHeight));
        pinnedLastAction_->titleLabel()->setFont(ui::Font::systemFont(14));
        pinnedLastAction_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        pinnedLastAction_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        auto line = std::make_shared<ui::View>(ui::Rect(0, 0, width, 1));
        line->setBackgroundColor(nq_pop::actionLineColor());
        line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        pinnedLastAction_->addSubview(line);
        pinnedLastAction_->addTarget(
            ns::weakSelf(this),
            [this](ui::Control*, const ui::Event*) { reportAction(int(arrayActionTitles_.size()) - 1); },
            ui::ControlEventTouchUpInside);
        viewContent()->addSubview(pinnedLastAction_);
    }
    pinnedLastAction_->setFrame(ui::Rect(0, y, width, kRowHeight));
    pinnedLastAction_->setTitleForState(arrayActionTitles_.back(), ui::ControlStateNormal);
}

// With three actions already in the list, the new one gets index 3. Earlier indices stay valid
// because titles are only appended.
int NQCustomActionSheet::addActionWithTitle(const std::string& title) {
    arrayActionTitles_.push_back(title);
    fitContent();
    return int(arrayActionTitles_.size()) - 1;
}

std::string NQCustomActionSheet::titleAtIndex(int index) const {
    return nq_pop::actionTitleAt(arrayActionTitles_, index);
}

int NQCustomActionSheet::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    return 1;
}

// With six titles and the last one pinned, the table has five rows. Row numbers still match title
// indices, since the pinned title is the one at the end.
int NQCustomActionSheet::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return int(arrayActionTitles_.size()) - (pinnedLastAction_ ? 1 : 0);
}

double NQCustomActionSheet::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                             ns::IndexPath /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQCustomActionSheet::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                       ns::IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kSheetCellIdentifier);
    // The line is added just when a cell is made, so a reused cell does not gather a second one.
    // The title is set on both paths.
    if (!cell) {
        cell = nq_pop::makeActionCell(kSheetCellIdentifier, 14);
        auto line = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 1));
        line->setBackgroundColor(nq_pop::actionLineColor());
        line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        cell->addSubview(line);
    }
    cell->textLabel()->setText(titleAtIndex(indexPath.row));
    return cell;
}

void NQCustomActionSheet::tableViewDidSelectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath indexPath) {
    reportAction(indexPath.row);
}

// Without actions there is no index to report, so the sheet closes itself. The answer is true in
// both cases.
bool NQCustomActionSheet::accessibilityPerformEscape() {
    if (arrayActionTitles_.empty()) {
        close(true);
    } else {
        reportAction(int(arrayActionTitles_.size()) - 1);
    }
    return true;
}

// Without a delegate nothing happens and the sheet stays as it is.
void NQCustomActionSheet::reportAction(int index) {
    const auto keep = weak_from_this().lock(); // the delegate may close and let go of us
    if (auto dg = delegate()) {
        dg->customActionSheetActionAtIndex(this, index);
    }
}
