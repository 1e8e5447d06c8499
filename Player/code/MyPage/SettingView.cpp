/*
 * Shows a table of four one-row sections: three switches described by kSwitchRows, then the cache
 * row with its size button. A switch change goes straight into SettingManager, and two of the
 * three handlers also post a notification for the rest of the program. Cleaning starts on the main
 * thread, deletes files on a background queue and comes back to the main thread in refreshData.
 * That call takes the loading pop-up down and reloads the table, which is how the size on the
 * button gets measured again.
 */
#include "Player/code/MyPage/SettingView.h"

#include "Utility/AlertTexts.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/network/ImageDownloader.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/Palette.h"

#include <cstdio>

namespace {

constexpr double kRowHeight = 44;
// A factor, not a size: bytes are multiplied by it. 5,242,880 bytes give 5.00.
constexpr double kMebibyte = 1.0 / (1024.0 * 1024.0);

// One row's control: the switch's setting and what a change does.
struct SwitchRow {
    const char* text;
    bool (*value)();
    void (SettingView::*changed)(ui::Switch&);
};

// The index is the table section, so the order here is the order on screen. The cell code reads
// entries 0 to 2, and section 3 is the cache row; adding a switch means changing those bounds, the
// section count and the row selection too.
const SwitchRow kSwitchRows[] = {
    {SettingView::kOperatorNetText, &SettingManager::operatorNetIsAllowed, &SettingView::operatorNetChanged},
    {SettingView::kSkipTitlesText, &SettingManager::operatorMovieJumpHeadTipIsAllowed,
     &SettingView::operatoMovieJumpValueChanged},
    {SettingView::kPushText, &SettingManager::getStatusOfPush, &SettingView::pushAction},
};

} // namespace

SettingView::SettingView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
    // Four 44-point rows and three 10-point gaps take 206 points, so everything fits in the 250
    // without scrolling.
    settingTableView_ =
        std::make_shared<ui::TableView>(ui::Rect(25, 35, frame.size.width - 50, 250), ui::TableViewStyle::Plain);
    settingTableView_->setBackgroundColor(ui::Color::clearColor());
    settingTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    settingTableView_->setBounces(false);
    settingTableView_->setRowHeight(kRowHeight);
    addSubview(settingTableView_);
}

SettingView::~SettingView() = default;

// The table gets weak references to this view, which need a shared owner; there is none yet while
// the constructor runs, so the connection is made here.
void SettingView::didMake() {
    settingTableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    settingTableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    settingTableView_->reloadData();
}

// Each call asks both caches for their size anew, and nothing is remembered between calls. The two
// sizes are added before rounding to two decimals, so 1.004 and 1.004 show as 2.01M.
std::string SettingView::getCleanCacheButtonTitle() {
    const auto local = static_cast<float>(FileManager::getLocalCacheSize()) * static_cast<float>(kMebibyte);
    const auto images =
        static_cast<float>(net::ImageDownloader::shared()->diskCacheSize()) * static_cast<float>(kMebibyte);
    char text[64];
    std::snprintf(text, sizeof text, "%0.2fM", static_cast<double>(local + images));
    return text;
}

// The setting is stored before the post, so an observer that reads it back gets the new value.
void SettingView::operatorNetChanged(ui::Switch& sender) {
    SettingManager::setOperatorNetIsAllowed(sender.isOn());
    ns::NotificationCenter::shared()->post(kNetworkReachabilityChangedNotification);
}

void SettingView::operatoMovieJumpValueChanged(ui::Switch& sender) {
    SettingManager::setOperatorMovieJumpHeadTipIsAllowed(sender.isOn());
}

void SettingView::pushAction(ui::Switch& sender) {
    SettingManager::setStatusOfPush(sender.isOn());
    ns::NotificationCenter::shared()->post(kOpenPushNotification);
}

// Reached from the button and from a tap on the row. The worker calls only the static
// cleanCacheInfo and so needs no member of this view; everything that touches the interface waits
// for the closure sent back to the main thread.
void SettingView::cleanCache() {
    if (auto d = delegate()) {
        d->addLoading(kCacheLoadingType);
    }
    auto done = ns::guard(this, [this] { refreshData(); });
    // The lambda is mutable because it moves its captured closure on to the main queue.
    ns::dispatchGlobal(ns::DispatchPriority::Default, [done = std::move(done)]() mutable {
        cleanCacheInfo();
        ns::dispatchAsyncMain(std::move(done));
    });
}

void SettingView::cleanCacheInfo() {
    FileManager::deleteInterfaceCache();
    FileManager::deleteLocalCache();
    net::ImageDownloader::shared()->clearDisk();
}

// The delegate is looked up again, since it is held weakly and may have gone while the files were
// being deleted.
void SettingView::refreshData() {
    if (auto d = delegate()) {
        d->removeLoading();
    }
    showTip(AlertTexts::message(kCacheClearedAlertId));
    settingTableView_->reloadData();
}

void SettingView::showTip(const std::string& text) {
    auto toast = NQAutocloseToastView::sharedView();
    toast->setFLeftSpace(180);
    toast->showWithText(true, text);
}

// --- The table ---

int SettingView::numberOfSectionsInTableView(ui::TableView*) {
    return 4;
}

int SettingView::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return 1;
}

double SettingView::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return kRowHeight;
}

// The first section has neither height nor header view, so the first box starts at the table's top
// edge.
double SettingView::tableViewHeightForHeaderInSection(ui::TableView*, int section) {
    return section == 0 ? 0 : 10;
}

std::shared_ptr<ui::View> SettingView::tableViewViewForHeaderInSection(ui::TableView* tableView, int section) {
    if (section == 0) {
        return nullptr;
    }
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, tableView->frame().size.width, 20));
    header->setBackgroundColor(ui::Color::clearColor());
    return header;
}

std::shared_ptr<ui::TableViewCell> SettingView::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                               ns::IndexPath path) {
    // Rows are few and their controls differ: each is made fresh.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "masterCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clearColor());
    const double width = tableView->frame().size.width;
    // The visible card is this box, not the cell. Clipping keeps its children inside the rounded
    // corners, and also cuts off a control that reaches past the table's width.
    auto box = std::make_shared<ui::View>(ui::Rect(0, 0, width, kRowHeight));
    box->setBackgroundColor(ui::Color::whiteColor());
    box->layer()->setCornerRadius(10);
    box->setClipsToBounds(true);
    box->layer()->setBorderWidth(1);
    box->layer()->setBorderColor(palette::greyText());
    cell->contentView()->addSubview(box);
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 0, width - 20, kRowHeight));
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(palette::darkText());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clearColor());
    box->addSubview(label);
    // The control's position is fixed: a switch ends at 695 + 90 = 785, so the table must be at
    // least that wide to show it whole. Added after the label, it lies on top of it.
    if (path.section >= 0 && path.section < 3) {
        const SwitchRow& row = kSwitchRows[path.section];
        label->setText(row.text);
        auto control = std::make_shared<ui::Switch>(ui::Rect(695, 7, 90, 30));
        control->setBackgroundColor(ui::Color::whiteColor());
        // The stored value is set before the target is added, so filling the row cannot run the
        // change handler.
        control->setOn(row.value());
        // The closure holds a plain pointer and the target is weak. A strong reference would make
        // a cycle from the view through table, cell and switch back to the view.
        control->addTarget(
            ns::weakSelf(this),
            [this, changed = row.changed](ui::Control* sender, const ui::Event*) {
                if (auto* s = dynamic_cast<ui::Switch*>(sender)) {
                    (this->*changed)(*s);
                }
            },
            ui::ControlEventValueChanged);
        box->addSubview(control);
    } else {
        label->setText(kCleanCacheText);
        auto button = std::make_shared<ui::Button>(ui::Rect(675, 7, 90, 30));
        button->setTitleForState(getCleanCacheButtonTitle(), ui::ControlStateNormal);
        button->setTitleColorForState(palette::darkText(), ui::ControlStateNormal);
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { cleanCache(); },
            ui::ControlEventTouchUpInside);
        box->addSubview(button);
    }
    return cell;
}

// A tap on the cache row outside its button cleans as well; the switch rows ignore selection.
void SettingView::tableViewDidSelectRowAtIndexPath(ui::TableView*, ns::IndexPath path) {
    if (path.section == 3) {
        cleanCache();
    }
}
