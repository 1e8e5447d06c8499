/*
 * A shared pop-up that lists the play records in dataArray_, a snapshot of the local history
 * table, and lets the user open, delete or clear them. Fetching the instance starts a load:
 * offline the table is read directly, with a user id the cloud is merged into it first and the
 * snapshot is taken afterwards. Edit mode keeps its ticks in dataStatusDic_, keyed by record ID
 * and rebuilt by refresh(). With login and network, a deletion changes both cloud and table and
 * then waits for a notification observed between show() and close(), or for a timeout. The counter
 * cloudRequest_ tells a timeout whether its wait is still the current one.
 */
#include "Player/code/MyPage/NQHistoryView.h"

#include "Player/code/MyPage/NQPlayRecordCell.h"
#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/NQAlertView.h"
#include "ui/NQImageView.h"
#include "ui/NQTableView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr double kRowHeight = 50;
// Height of the strip behind the delete and clear buttons; in edit mode the list is shortened by
// the same amount so that its last rows can scroll clear of it.
constexpr double kBarHeight = 47;

std::shared_ptr<NQUIButton> barButton(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<NQUIButton>(frame);
    button->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setBackgroundColor(ui::Color::clearColor());
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    button->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
    return button;
}

// Created hidden and without a frame: refresh() places the button and decides when it shows. The
// tag is what deleteFav() later uses to tell the two buttons apart.
std::shared_ptr<ui::Button> editModeButton(const ui::Color& color, int tag) {
    auto button = std::make_shared<ui::Button>();
    button->setBackgroundImageForState(ui::Image::imageWithColor(color), ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->layer()->setCornerRadius(4);
    button->setClipsToBounds(true);
    button->setTag(tag);
    button->setHidden(true);
    return button;
}

// A missing text counts as 0, and so does text that does not start with a number; "95" gives 95.
int intOf(const OptionalText& text) {
    return text ? std::atoi(text->c_str()) : 0;
}

} // namespace

// More than an accessor: each call also runs loadDynamicUI(), so it can touch the list or start a
// cloud sync. The lock covers creation alone; the steps after it work on views and belong on the
// main thread.
std::shared_ptr<NQHistoryView> NQHistoryView::getInstance() {
    static std::mutex lock;
    static std::shared_ptr<NQHistoryView> shared;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!shared) {
            shared = ns::make<NQHistoryView>(ui::Rect(0, 0, kWidth, kHeight));
            shared->setFTopSpace(0);
            shared->bCloseWhenClickBack = 1;
            shared->bShowAtCenter = 0;
            shared->bShowAtBottom = 0;
            shared->bShowAtRightTop = 1;
        }
    }
    // Pulls the pop-up up by the arrow's height, so that the panel below the arrow, not the
    // arrow's tip, meets the 64 point line. With the fallback height of 10 the offset is 54.
    shared->sizeRightTop = ui::Size{0, 64 - shared->arrowHeight()};
    shared->loadDynamicUI();
    return shared;
}

// The layout in the constructor and in refresh() both subtract this value, so they must keep using
// the same source. Without the image, 10 points stand in.
double NQHistoryView::arrowHeight() const {
    const auto arrow = ui::Image::imageNamed("play_record_arrow");
    return arrow ? arrow->size().height : 10;
}

// Builds the views without connecting any actions. The panel is as tall as the content view but
// starts one arrow height lower, so its last points are clipped; heights inside it are therefore
// reckoned from h - a, not h.
NQHistoryView::NQHistoryView(const ui::Rect& frame) : NQHistoryViewBase(frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;
    const double a = arrowHeight();
    const auto& content = viewContent();
    content->setFrame(ui::Rect(0, a, w, h));
    content->setClipsToBounds(true);
    content->setBackgroundColor(ui::Color::clearColor());
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::imageNamed("play_record_arrow"));
    arrow->setFrame(ui::Rect(133, 0, arrow->frame().size.width, arrow->frame().size.height));
    content->addSubview(arrow);
    panel_ = std::make_shared<ui::View>(ui::Rect(0, a, w, h));
    panel_->setBackgroundColor(palette::paleBackground());
    content->addSubview(panel_);

    loginButton_ = barButton(ui::Rect(10, 3, 54, 28), "登录");
    panel_->addSubview(loginButton_);
    editBtn_ = barButton(ui::Rect(w - 64, 3, 54, 28), "编辑");
    panel_->addSubview(editBtn_);
    auto divider = std::make_shared<ui::View>(ui::Rect(0, 35, w, 1));
    divider->setBackgroundColor(palette::lineGrey());
    panel_->addSubview(divider);

    // The list starts at 36, just under the one point divider at 35. It stays hidden until
    // reloadList() has something to show, even if that is the no-record tip.
    historyTableView_ = ns::make<NQTableView>(ui::Rect(0, 36, w, h - a - 36), ui::TableViewStyle::Plain);
    historyTableView_->setIsHistoryView(true);
    historyTableView_->setBackgroundColor(palette::paleBackground());
    historyTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    historyTableView_->setTipsNoData(kNoRecordTip);
    historyTableView_->setHidden(true);
    panel_->addSubview(historyTableView_);

    bgEditBtnImageView_ = std::make_shared<ui::ImageView>();
    bgEditBtnImageView_->setBackgroundColor(palette::darkText());
    bgEditBtnImageView_->setHidden(true);
    panel_->addSubview(bgEditBtnImageView_);
    delBtn_ = editModeButton(palette::brandRed(), kDeleteTag);
    delBtn_->setTitleForState(std::string("删除"), ui::ControlStateNormal);
    panel_->addSubview(delBtn_);
    clearBtn_ = editModeButton(palette::brandBlue(), kClearTag);
    clearBtn_->setTitleForState(std::string("清空"), ui::ControlStateNormal);
    panel_->addSubview(clearBtn_);

    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indicatorView_->setCenter(ui::Point{w / 2, (h - a) / 2});
    indicatorView_->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    indicatorView_->setHidden(true);
    panel_->addSubview(indicatorView_);

    // Not added to the panel: refreshWithAnimatedFirstOpenedFlag() installs it as the list's
    // footer when the cloud is not in use.
    showLoginTipLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 5, w, 40));
    showLoginTipLabel_->setText(kLoginTip);
    showLoginTipLabel_->setTextColor(palette::greyText());
    showLoginTipLabel_->setTextAlignment(ui::TextAlignment::Center);
    showLoginTipLabel_->setFont(ui::Font::systemFont(14));
    showLoginTipLabel_->setBackgroundColor(ui::Color::clearColor());
    showLoginTipLabel_->setHidden(true);
}

NQHistoryView::~NQHistoryView() = default;

// Actions are connected here, not in the constructor, because they need a weak reference to this
// view, which exists only once a shared_ptr owns it.
void NQHistoryView::didMake() {
    loginButton_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            if (auto d = delegate()) {
                d->loginButtonClicked();
            }
        },
        ui::ControlEventTouchUpInside);
    editBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { turnEditMode(); }, ui::ControlEventTouchUpInside);
    for (const auto& button : {delBtn_, clearBtn_}) {
        button->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) {
                if (auto* b = dynamic_cast<ui::Button*>(sender)) {
                    deleteFav(*b);
                }
            },
            ui::ControlEventTouchUpInside);
    }
    historyTableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    historyTableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
}

// Evaluated afresh on each call, so a lost connection switches the next operation to the purely
// local path even while the user stays logged in.
bool NQHistoryView::cloudInUse() const {
    return SettingManager::isUserLogin() && NetworkReachability::connectedToNetwork();
}

void NQHistoryView::reloadList() {
    historyTableView_->reloadData();
    historyTableView_->setHidden(false);
}

// The offline path shows the local table at once and ends the wait. Otherwise a known user id
// starts a sync, and the list is filled when that finishes.
void NQHistoryView::loadDynamicUI() {
    loginButton_->setHidden(SettingManager::isUserLogin());
    historyTableView_->setIsHistoryView(true);
    historyTableView_->setFlagNoDataTips(true);
    historyTableView_->setTipsNoData(kNoRecordTip);
    if (!NetworkReachability::connectedToNetwork()) {
        hideIndicator();
        dataArray_ = NQPlayHistoryCommand::searchAll();
        refreshUI();
        reloadList();
        return;
    }
    if (!SettingManager::alreadyLoginUserID().empty()) {
        // The spinner also blocks the edit buttons, so it is left out when older rows can stay on
        // screen during the sync.
        if (dataArray_.empty()) {
            showIndicator();
        }
        requestCloudHistoryData();
    }
}

// The sync writes into the local table, so the list is read back from there in the completion;
// reading it earlier would show the state before the merge.
void NQHistoryView::requestCloudHistoryData() {
    NQPlayHistoryCommand::updateDBWithCloudWithFinishBlock(ns::guard(this, [this] {
        // While a deletion is still waiting for its answer the spinner belongs to that wait, and a
        // sync that finishes in between must not unlock the buttons.
        if (!awaitingCloud_) {
            hideIndicator();
        }
        dataArray_ = NQPlayHistoryCommand::searchAll();
        refreshUI();
        reloadList();
    }));
}

// Chooses the data source and footer, then leaves the layout to refresh(). With the cloud in use
// the present dataArray_ is kept; otherwise it is read again from the local table. A first opening
// always starts outside edit mode.
void NQHistoryView::refreshWithAnimatedFirstOpenedFlag(bool animated, bool firstOpened) {
    if (firstOpened) {
        bEditing_ = false;
    }
    if (cloudInUse()) {
        if (!dataArray_.empty()) {
            historyTableView_->setTableFooterView(nullptr);
            refresh(animated);
        } else {
            // When the list has become empty during editing, refresh() ends edit mode; forcing the
            // animated path makes the buttons go away in the animation's completion instead of at
            // once.
            refresh(bEditing_ ? true : animated);
        }
        return;
    }
    dataArray_ = NQPlayHistoryCommand::searchAll();
    // The tip is a footer below the records, so it is hidden when there are none and the no-record
    // tip has the list to itself.
    showLoginTipLabel_->setHidden(dataArray_.empty());
    historyTableView_->setTableFooterView(showLoginTipLabel_);
    refresh(animated);
}

// Lays out the panel for the current mode. Edit mode cannot outlast the last record: an empty
// dataArray_ switches it off before any frame is chosen.
void NQHistoryView::refresh(bool animated) {
    const double a = arrowHeight();
    const double width = viewContent()->frame().size.width;
    const double hc = viewContent()->frame().size.height - a;
    // Centres two 87 point buttons with a gap of 16; the second starts 103 further right. For a
    // width of 301, x0 is floor(55.5) = 55 and the second button starts at 158.
    const double x0 = std::floor((width - 87 - 87 - 16) / 2);
    reloadList();
    if (dataArray_.empty()) {
        bEditing_ = false;
    }
    if (animated) {
        ui::View::animate(
            0.5, [] {}, ns::guard(this, [this](bool) {
                // The mode is read again when the completion runs, so buttons stay visible if the
                // user has gone back to editing in the meantime.
                if (!bEditing_) {
                    delBtn_->setHidden(true);
                    clearBtn_->setHidden(true);
                    bgEditBtnImageView_->setHidden(true);
                }
            }));
    }
    if (bEditing_) {
        editBtn_->setTitleForState(std::string("完成"), ui::ControlStateNormal);
        // The buttons sit 7 points below the top of the 47 point bar and, being 32 high, leave 8
        // points beneath them.
        delBtn_->setFrame(ui::Rect(x0, hc - 40, 87, 32));
        clearBtn_->setFrame(ui::Rect(x0 + 103, hc - 40, 87, 32));
        bgEditBtnImageView_->setFrame(ui::Rect(0, hc - kBarHeight, kWidth, kBarHeight));
        for (const auto& v :
             std::initializer_list<std::shared_ptr<ui::View>>{delBtn_, clearBtn_, bgEditBtnImageView_}) {
            v->setHidden(false);
        }
        // Every refresh in edit mode drops earlier ticks and starts each record at "0", which is
        // why the delete count is reset as well. This also removes marks of records no longer in
        // the list.
        dataStatusDic_.clear();
        for (const auto& row : dataArray_) {
            dataStatusDic_[std::to_string(row->ID)] = "0";
        }
        setDeleteButtonCount(0);
        clearBtn_->setEnabled(!dataArray_.empty());
        editBtn_->setEnabled(true);
        editBtn_->setHidden(false);
        // For a visible panel height of 400 the list gets 400 - 36 - 47 = 317 points here, against
        // 364 outside edit mode.
        historyTableView_->setFrame(ui::Rect(0, 36, width, hc - 36 - kBarHeight));
        return;
    }
    editBtn_->setTitleForState(std::string("编辑"), ui::ControlStateNormal);
    if (!animated) {
        delBtn_->setHidden(true);
        clearBtn_->setHidden(true);
        bgEditBtnImageView_->setHidden(true);
    }
    // At y = hc the buttons and bar lie just below the visible part of the panel, where the
    // content view clips them, even before an animated refresh hides them.
    delBtn_->setFrame(ui::Rect(x0, hc, 87, 32));
    clearBtn_->setFrame(ui::Rect(x0 + 103, hc, 87, 32));
    bgEditBtnImageView_->setFrame(ui::Rect(0, hc, kWidth, kBarHeight));
    editBtn_->setEnabled(!dataArray_.empty());
    editBtn_->setHidden(dataArray_.empty());
    historyTableView_->setFrame(ui::Rect(0, 36, width, hc - 36));
}

// Keeps title, colour and enabled state in step with the number of ticks: 3 gives "删除(3)" and an
// active button, 0 a faded, disabled one. The buffer has room for any int; ten digits need 19
// bytes in UTF-8.
void NQHistoryView::setDeleteButtonCount(int selected) {
    if (selected > 0) {
        char title[32];
        std::snprintf(title, sizeof title, "删除(%d)", selected);
        delBtn_->setTitleForState(std::string(title), ui::ControlStateNormal);
        delBtn_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        delBtn_->setEnabled(true);
    } else {
        delBtn_->setTitleForState(std::string("删除"), ui::ControlStateNormal);
        delBtn_->setTitleColorForState(ui::Color::whiteColor().colorWithAlphaComponent(0.6), ui::ControlStateNormal);
        delBtn_->setEnabled(false);
    }
}

void NQHistoryView::show(bool animated) {
    NQHistoryViewBase::show(animated);
    // The flag pairs this registration with the removal in close(), so showing twice does not
    // handle one answer twice. Without a login no cloud answer is observed.
    if (SettingManager::isUserLogin() && !observingCloud_) {
        observingCloud_ = true;
        ns::NotificationCenter::shared()->addObserver(
            ns::weakSelf(this), NQPlayHistoryCommand::kDelCloudRecordNotification, nullptr,
            [this](const ns::Notification& n) { delCloudRecordResult(n.object.text()); });
    }
    if (const auto& back = viewBack()) {
        // Cleared first so that repeated shows do not stack shades and darken the background
        // further. The new shade starts at 64, leaving the strip above undimmed.
        removeSubViews(*back);
        const ui::Rect b = back->frame();
        shade_ = std::make_shared<ui::View>(ui::Rect(b.origin.x, 64, b.size.width, b.size.height));
        shade_->setBackgroundColor(ui::Color::blackColor());
        shade_->setAlpha(0.4);
        back->addSubview(shade_);
    }
}

// Stops listening for cloud answers and unlocks the buttons, but does not cancel a pending wait:
// its timer still runs and then reloads the local table.
void NQHistoryView::close(bool animated) {
    if (observingCloud_) {
        observingCloud_ = false;
        ns::NotificationCenter::shared()->removeObserver(this, NQPlayHistoryCommand::kDelCloudRecordNotification);
    }
    hideIndicator();
    // Holds the view until the method ends, since the base class's close may release the last
    // other owner while members and the delegate are still needed below.
    const auto keep = weak_from_this().lock();
    NQHistoryViewBase::close(animated);
    if (const auto& back = viewBack()) {
        removeSubViews(*back);
    }
    shade_.reset();
    if (auto d = delegate()) {
        d->historyViewClose();
    }
}

// Handles the cloud's answer to a deletion. "1" syncs again and shows the merged table, "2"
// empties the list directly, and anything else merely ends the wait.
void NQHistoryView::delCloudRecordResult(const std::string& object) {
    // Makes the pending timeout stale: if it was started as request 5, the counter is now 6 and
    // the timer returns without touching the list.
    ++cloudRequest_;
    awaitingCloud_ = false;
    hideIndicator();
    if (object == "1") {
        showIndicator();
        requestCloudHistoryData();
    } else if (object == "2") {
        dataArray_.clear();
        refreshUI();
        reloadList();
    }
}

void NQHistoryView::turnEditMode() {
    bEditing_ = !bEditing_;
    refreshWithAnimatedFirstOpenedFlag(true, false);
}

// Shared by the tick box and by a tap on its row. The button's tag is the record ID; the box is
// flipped first and the mark copied from it, then all marks are recounted for the delete title.
void NQHistoryView::setSelectedStatus(ui::Button& button) {
    button.setSelected(!button.isSelected());
    dataStatusDic_[std::to_string(button.tag())] = button.isSelected() ? "1" : "0";
    int selected = 0;
    for (const auto& [id, mark] : dataStatusDic_) {
        selected += mark == "1" ? 1 : 0;
    }
    setDeleteButtonCount(selected);
}

// Ticked records are deleted without asking, while clearing only puts up an alert; the work is
// done in alertViewClickedButtonAtIndex() once it is confirmed.
void NQHistoryView::deleteFav(ui::Button& sender) {
    if (sender.tag() != kClearTag) {
        delSectedFav();
        return;
    }
    auto alert = NQAlertView::alertWithIdentifier(kClearAlertId, ns::weakSelf<ui::AlertViewDelegate>(this),
                                                  std::string("关闭"), {std::string("确定")});
    if (alert) {
        alert->setTag(kClearAlertTag);
        alert->show();
    }
}

// Deletes the ticked records. Without the cloud the rows just leave the local table; with it, the
// request goes out, the rows are removed locally and the spinner stays until an answer or the
// timeout.
void NQHistoryView::delSectedFav() {
    std::vector<int> ids;
    for (const auto& [id, mark] : dataStatusDic_) {
        if (mark == "1") {
            ids.push_back(std::atoi(id.c_str()));
        }
    }
    if (!cloudInUse()) {
        for (int id : ids) {
            NQPlayHistoryCommand::deleteByID(id);
        }
        ns::dispatchAsyncMain(ns::guard(this, [this] { refreshUI(); }));
        return;
    }
    // The rows are loaded before anything is deleted, because the cloud identifies a record by
    // data held in the row, such as pid and vid, not by the local ID. IDs no longer in the table
    // are skipped, and if none is left no request or wait is started.
    NQPlayHistoryCommand::Rows rows;
    for (int id : ids) {
        if (auto row = NQPlayHistoryCommand::searchByID(std::to_string(id))) {
            rows.push_back(std::move(row));
        }
    }
    if (rows.empty()) {
        return;
    }
    showIndicator();
    if (rows.size() == 1) {
        NQPlayHistoryCommand::deleteFromCloudWithPidAndVid(rows.front()->pid.value_or(""),
                                                           rows.front()->vid.value_or(""));
    } else {
        std::vector<std::shared_ptr<NQCloudRecordItemModel>> items;
        for (const auto& row : rows) {
            items.push_back(NQCloudRecordItemModel::createFromLocalPlayHistory(*row));
        }
        NQPlayHistoryCommand::deleteFromCloud(items);
    }
    for (const auto& row : rows) {
        NQPlayHistoryCommand::deleteByID(row->ID);
    }
    awaitCloudConfirmation();
}

// Starts a wait that ends with whichever comes first, delCloudRecordResult() or the timer. Each
// wait takes a new number, so a second deletion also outdates the timer of the first.
void NQHistoryView::awaitCloudConfirmation() {
    const int request = ++cloudRequest_;
    awaitingCloud_ = true;
    ns::dispatchAfterMain(kCloudConfirmTimeout, ns::guard(this, [this, request] {
                              if (request != cloudRequest_) {
                                  return;
                              }
                              awaitingCloud_ = false;
                              // No answer came: the local table is what is known now.
                              hideIndicator();
                              dataArray_ = NQPlayHistoryCommand::searchAll();
                              refreshUI();
                          }));
}

// Only button 1 of the clear alert, the confirmation, goes on. With the cloud in use the old rows
// stay on screen, buttons locked, until the answer or the timeout; otherwise the emptied table is
// read back at once, which also ends edit mode.
void NQHistoryView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (alert.tag() != kClearAlertTag || index != 1) {
        return;
    }
    if (cloudInUse()) {
        NQPlayHistoryCommand::clean();
        showIndicator();
        NQPlayHistoryCommand::cleanFromCloud();
        awaitCloudConfirmation();
        return;
    }
    NQPlayHistoryCommand::clean();
    refreshWithAnimatedFirstOpenedFlag(false, false);
}

// Syncs straight after login, so that the cloud's records join those already in the local table.
void NQHistoryView::NQUserCenterEngineDidLogIn(NQUserCenterEngine&) {
    requestCloudHistoryData();
}

// Locks editing along with showing the spinner, so that no second deletion starts from the buttons
// during a wait. The login button and the list still react. Each call needs a later
// hideIndicator(), or the buttons stay dead.
void NQHistoryView::showIndicator() {
    indicatorView_->sizeToFit();
    indicatorView_->setHidden(false);
    indicatorView_->startAnimating();
    for (const auto& button : std::initializer_list<std::shared_ptr<ui::View>>{editBtn_, delBtn_, clearBtn_}) {
        button->setUserInteractionEnabled(false);
    }
}

// Can be called without a preceding showIndicator(); it simply leaves the buttons usable. Calls do
// not nest: one is enough however often the spinner was shown.
void NQHistoryView::hideIndicator() {
    indicatorView_->stopAnimating();
    indicatorView_->setHidden(true);
    for (const auto& button : std::initializer_list<std::shared_ptr<ui::View>>{editBtn_, delBtn_, clearBtn_}) {
        button->setUserInteractionEnabled(true);
    }
}

// --- The list ---

int NQHistoryView::tableViewNumberOfRowsInSection(ui::TableView* tableView, int) {
    return tableView == historyTableView_.get() ? static_cast<int>(dataArray_.size()) : 0;
}

double NQHistoryView::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return kRowHeight;
}

// Cells are recycled, so everything that depends on the record or the mode is set on each pass,
// including the layout: a cell built outside edit mode may come back inside it.
std::shared_ptr<ui::TableViewCell> NQHistoryView::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                 ns::IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<NQPlayRecordCell>(tableView->dequeueReusableCellWithIdentifier("PlayRecordCell"));
    if (!cell) {
        cell = std::make_shared<NQPlayRecordCell>(ui::TableViewCellStyle::Default, "PlayRecordCell", bEditing_);
        auto selected = std::make_shared<ui::View>();
        selected->setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(0.1));
        cell->setSelectedBackgroundView(selected);
    }
    cell->setSelectionStyle(bEditing_ ? ui::TableViewCellSelectionStyle::None : ui::TableViewCellSelectionStyle::Gray);
    // The cast turns a negative row into a huge number, so the single bounds check below rejects
    // it too.
    const auto r = static_cast<std::size_t>(path.row);
    if (r >= dataArray_.size() || !dataArray_[r]) {
        return cell;
    }
    const auto& row = *dataArray_[r];
    const auto item = NQCloudRecordItemModel::createFromLocalPlayHistory(row);
    const std::string title = item->title.value_or("");
    // The search finds nothing in an empty title as well, so missing, empty and blank titles all
    // become one space.
    cell->titleLbl()->setText(title.find_first_not_of(" \t\r\n") == std::string::npos ? " " : title);
    cell->playtimesDescLbl()->setText(NQPlayRecordCell::watchedText(intOf(item->htime), intOf(item->vtime)));
    cell->deviceFromImageView()->setImage(
        ui::Image::imageNamed(NQPlayRecordCell::deviceIconName(item->from.value_or(""))));
    cell->titleLbl()->setHidden(false);
    cell->playtimesDescLbl()->setHidden(false);
    const auto& box = cell->selBtn();
    box->setTag(row.ID);
    // A recycled box still carries the action from its previous use. Without this a tap would flip
    // the tick twice and appear to do nothing.
    box->removeTarget(nullptr, ui::ControlEventTouchUpInside);
    box->addTarget(
        ns::weakSelf(this),
        [this](ui::Control* sender, const ui::Event*) {
            if (auto* b = dynamic_cast<ui::Button*>(sender)) {
                setSelectedStatus(*b);
            }
        },
        ui::ControlEventTouchUpInside);
    // The tick is restored from the map, not from the cell, so it follows its record when rows
    // scroll out and back. A record without an entry counts as unticked.
    const auto mark = dataStatusDic_.find(std::to_string(row.ID));
    box->setSelected(mark != dataStatusDic_.end() && mark->second == "1");
    cell->resetLayoutByFlag(bEditing_);
    return cell;
}

// In edit mode a tap anywhere on the row acts like a tap on its tick box; otherwise it opens the
// record.
void NQHistoryView::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    if (bEditing_) {
        auto cell = std::dynamic_pointer_cast<NQPlayRecordCell>(tableView->cellForRowAtIndexPath(path));
        if (cell) {
            setSelectedStatus(*cell->selBtn());
        }
        return;
    }
    openRecord(path.row);
}

// Hands playback to the delegate, resuming at the stored htime, or at 0 when there is none. Rows
// outside the list and a missing delegate are ignored.
void NQHistoryView::openRecord(int row) {
    const auto r = static_cast<std::size_t>(row);
    if (row < 0 || r >= dataArray_.size() || !dataArray_[r]) {
        return;
    }
    const auto item = NQCloudRecordItemModel::createFromLocalPlayHistory(*dataArray_[r]);
    const auto d = delegate();
    if (!d) {
        return;
    }
    const std::string pid = item->pid.value_or("");
    const std::string vid = item->vid.value_or("");
    // The type is "3" when vid equals pid, which includes both being missing, since each then
    // becomes an empty string; otherwise it is "1". A missing vtype falls into the second case and
    // gives 2.
    d->playWithMovieTypeAndPidAndVTypeAndTitleAndVidAndOffset(vid == pid ? "3" : "1", pid,
                                                              item->vtype.value_or("") == "0001" ? 1 : 2,
                                                              item->title.value_or(""), vid, intOf(item->htime));
}
