/*
 * Runs the page of the user's vouchers: a header row, a table filled page by page, and an empty
 * state that takes the place of both. Appearing finds the user record, in the settings or through
 * the user centre engine, and only then asks for vouchers. Each answer is kept in voucherModel_,
 * and its batches are appended to itemArray_, which feeds the table. The counters page_,
 * currentPageSize_ and totalSize_ decide which page is asked for next and whether there is one, so
 * they have to change together with the array. Both buttons end by asking the delegate to close
 * the page.
 */
#include "Player/code/Membership/MyVoucherViewController.h"

#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Account/UserInfo.h"
#include "Player/code/Membership/MembershipViewParts.h"
#include "Player/code/Membership/MyVoucherTableCell.h"
#include "Player/code/Membership/NQPopVipPreView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/ScrollView.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/NQDropDownRefreshTableView.h"
#include "ui/Palette.h"

#include <algorithm>

namespace {

using membership_views::fittedLabel;

constexpr const char* kCellIdentifier = "VoucherCell";
// The least distance kept between the invite button and the foot of the empty state.
constexpr double kInviteButtonFootMargin = 20;

} // namespace

MyVoucherViewController::MyVoucherViewController() = default;
MyVoucherViewController::~MyVoucherViewController() = default;

// The base builds first, because the title label and content view it provides are used straight
// away. The table and the empty state lie over the same area and both start hidden, so only the
// headers show until an answer picks one of them.
void MyVoucherViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText("我的观影券");
    const double contentWidth = viewContent()->frame().width();
    const double contentHeight = viewContent()->frame().height();

    topView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kPageWidth, kTitleBarHeight));
    topView_->setBackgroundColor(ui::Color::clearColor());
    // The same left edge as the first column in MyVoucherTableCell; the headers stand over their
    // columns only while both start at 30 and step by the same gaps.
    double x = 30;
    // Each gap is the distance to the next header. The last is 0 because no header follows; the
    // gap after that column matters only to the cells, which place their button there.
    const std::pair<const char*, double> headers[] = {{"名称", gap_nameAndNumber_},
                                                      {"赠送数量", gap_numberAndDate_},
                                                      {"有效期至", gap_dateAndvariable_},
                                                      {"剩余可用观影券", 0}};
    for (const auto& [text, gap] : headers) {
        auto label = fittedLabel(text, 14, ui::Color::blackColor(), ui::TextAlignment::Left);
        const ui::Size size = label->frame().size;
        label->setFrame(ui::Rect(x, (kTitleBarHeight - size.height) / 2, size.width, size.height));
        topView_->addSubview(label);
        x += gap;
    }
    viewContent()->addSubview(topView_);

    tableView_ = std::make_shared<NQDropDownRefreshTableView>(
        ui::Rect(0, kTitleBarHeight, kPageWidth, contentHeight - kTitleBarHeight - 40));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(ui::Color::clearColor());
    tableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    tableView_->setRefreshDelegate(ns::weakSelf<NQDropDownRefreshViewDelegate>(this));
    tableView_->setShowsVerticalScrollIndicator(true);
    tableView_->setShowsHorizontalScrollIndicator(false);
    tableView_->setHidden(true);
    viewContent()->addSubview(tableView_);

    errorView_ =
        std::make_shared<ui::View>(ui::Rect(0, kTitleBarHeight, contentWidth, contentHeight - kTitleBarHeight - 40));
    errorView_->setBackgroundColor(ui::Color::clearColor());
    errorView_->setHidden(true);
    viewContent()->addSubview(errorView_);

    // Leaves scrolling to the table inside, so that the content view does not move along with it.
    viewContent()->setScrollEnabled(false);
    page_ = 0;
    currentPageSize_ = 0;
    totalSize_ = 0;
}

// Runs at each appearance, so a user record found in the settings reloads the list from its first
// page. A signed-out user gets the headers alone. Without a stored record the engine is asked for
// one, and its answer starts the voucher request.
void MyVoucherViewController::viewWillAppear(bool animated) {
    CommonPopViewController::viewWillAppear(animated);
    if (!SettingManager::isUserLogin()) {
        return;
    }
    userInfo_ = UserInfo::fromDictionary(SettingManager::userCenterUserInfo());
    if (userInfo_) {
        regetVoucherList();
        return;
    }
    // Created once and kept for later appearances, so the delegate is also set once.
    if (!userCenterEngine_) {
        userCenterEngine_ = NQUserCenterEngine::userCenterEngine();
        userCenterEngine_->setDelegate(ns::weakSelf<NQUserCenterEngineDelegate>(this));
    }
    // Offline nothing is asked for, and no loading indicator goes up that would wait for an
    // answer.
    if (NetworkReachability::connectedToNetwork()) {
        getUserInfo();
    }
}

void MyVoucherViewController::getUserInfo() {
    addLoading();
    userCenterEngine_->getUserInfo();
}

// Second half of the route without a stored record. The indicator put up by getUserInfo stays
// through the voucher request that follows, whose callbacks take it down.
void MyVoucherViewController::NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine& /*engine*/,
                                                                           std::shared_ptr<UserInfo> info) {
    userInfo_ = std::move(info);
    if (!userInfo_) {
        // No record to ask with: the headers stay alone.
        removeLoading();
        return;
    }
    requestVoucherList();
}

// Starts over: the array and the three counters are cleared together, or old rows would mix with
// the new first page. A total of 0 also lets an empty first answer bring up the empty state.
void MyVoucherViewController::regetVoucherList() {
    addLoading();
    page_ = 0;
    totalSize_ = 0;
    currentPageSize_ = 0;
    itemArray_.clear();
    requestVoucherList();
}

void MyVoucherViewController::endPageLoad() {
    tableView_->refreshTableViewDidEndDecelerating(tableView_.get());
}

// page_ counts the pages received so far, so the page asked for is one more: 1 at the start, 3
// after two pages. It moves on only when batches arrive, so a failed or empty request is repeated
// for the same page.
void MyVoucherViewController::requestVoucherList() {
    if (!userInfo_) {
        return;
    }
    const NQDataModelEngine::DynamicValues values = {
        safeString(ns::Value(userInfo_->uid().value_or(std::string()))),
        safeString(ns::Value(std::to_string(page_ + 1))),
        safeString(ns::Value(std::string(kPageSize))),
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVoucherList, values, "GET", ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& answer) {
                      // Stored before anything is shown, because the empty state takes its texts
                      // and picture from this model.
                      voucherModel_ = NQJSONModel::modelWithJSON<MovieVoucherListModel>(answer);
                      removeLoading();
                      // An answer that does not map reads as code 0 without batches.
                      const std::string code = voucherModel_ ? voucherModel_->code() : std::string();
                      // Any other code changes neither rows nor counters, and what is on the
                      // screen stays.
                      if (NQJSONModel::integerOfText(code) == 0) {
                          const auto& values = voucherModel_ ? voucherModel_->values() : nullptr;
                          if (values && values->ticketShows() && !values->ticketShows()->empty()) {
                              const auto& shows = *values->ticketShows();
                              // Counts the batches that really came, not the page size asked for,
                              // so a short last page is added up correctly.
                              currentPageSize_ += static_cast<int>(shows.size());
                              itemArray_.insert(itemArray_.end(), shows.begin(), shows.end());
                              ++page_;
                              totalSize_ = values->total();
                              showErrorView(false);
                              tableView_->reloadData();
                          } else if (totalSize_ <= 0) {
                              // Reached only while no total is known. An empty page after a
                              // counted one leaves the loaded rows in view.
                              showErrorView(true);
                          }
                      }
                      endPageLoad();
                  }),
        ns::guard(this, [this](const std::optional<net::Error>&) {
            // Rows and counters are left as they were, so the user keeps what was loaded.
            endPageLoad();
            removeLoading();
        }));
}

// No user record counts as no membership, so the invitation is offered then too.
bool MyVoucherViewController::isMember() const {
    return userInfo_ && userInfo_->isvip();
}

// Switches between the list and the empty state. Showing the latter lays it out from scratch,
// since the service's lines may differ with each answer; hiding it only flips visibility and keeps
// the views for next time.
void MyVoucherViewController::showErrorView(bool show) {
    errorView_->setHidden(!show);
    topView_->setHidden(show);
    tableView_->setHidden(show);
    if (!show) {
        return;
    }
    // A copy of the list, because removing a view changes the holder's own list during the loop.
    const auto subviews = errorView_->subviews();
    for (const auto& view : subviews) {
        view->removeFromSuperview();
    }
    // Has to precede the layout below: it creates the label, picture and button on first use and
    // renews the service's lines.
    configureErrorViewItems();
    const double contentWidth = viewContent()->frame().width();
    const double viewWidth = view()->frame().width();
    errorView_->addSubview(emptyLabel_);
    if (voucherModel_ && voucherModel_->servletInfo() && !modelfields::blank(voucherModel_->servletInfo()->padPic())) {
        emptyImageView_->setImageWithURL(*voucherModel_->servletInfo()->padPic());
    }
    double bottom = emptyLabel_->frame().maxY();
    if (!severInfoArray_.empty()) {
        double y = bottom + 57;
        for (const auto& label : severInfoArray_) {
            const ui::Size size = label->frame().size;
            label->setFrame(ui::Rect((contentWidth - size.width) / 2, y, size.width, size.height));
            y = label->frame().maxY() + 15;
            errorView_->addSubview(label);
        }
        emptyImageView_->setFrame(
            ui::Rect((contentWidth - 520) / 2, severInfoArray_.back()->frame().maxY() + 60, 520, 140));
        bottom = emptyImageView_->frame().maxY();
    } else {
        emptyImageView_->setFrame(ui::Rect((contentWidth - 520) / 2, bottom + 60, 520, 140));
    }
    // The empty state reaches the foot of the page, and the button stays inside it: a button below its holder's
    // bounds is drawn but never touched.
    const double holderHeight = viewContent()->frame().height() - kTitleBarHeight;
    // Takes in the 40 points that loadView left free at the foot.
    errorView_->setFrame(ui::Rect(0, kTitleBarHeight, contentWidth, holderHeight));
    // The wanted top gives way to the foot margin: 403 stands in a holder 600 high, where the
    // limit is 532, but becomes 372 in one 440 high.
    const double buttonTop = std::min(bottom + 45, holderHeight - 48 - kInviteButtonFootMargin);
    inviteButton_->setFrame(ui::Rect((viewWidth - 277) / 2, buttonTop, 277, 48));
    errorView_->addSubview(emptyImageView_);
    // The holder was emptied above, so a user who has become a member since the last showing no
    // longer sees the button.
    if (!isMember()) {
        errorView_->addSubview(inviteButton_);
    }
}

// Prepares the parts without adding them to the page; showErrorView places them. Label, picture
// and button are created once and reused, while the service's lines are rebuilt on each call.
void MyVoucherViewController::configureErrorViewItems() {
    const double contentWidth = viewContent()->frame().width();
    if (!emptyLabel_) {
        emptyLabel_ = fittedLabel(kEmptyText, 24, palette::greyText(), ui::TextAlignment::Center);
        const ui::Size size = emptyLabel_->frame().size;
        emptyLabel_->setFrame(ui::Rect((contentWidth - size.width) / 2, 21, size.width, size.height));
    }
    severInfoArray_.clear();
    // The lines are taken only from a mapped answer with code 0 that has both its values object
    // and its service texts. Members get none, just as they get no invite button.
    const bool serverTexts = voucherModel_ && NQJSONModel::integerOfText(voucherModel_->code()) == 0 &&
                             voucherModel_->values() && voucherModel_->servletInfo();
    if (!isMember() && serverTexts && voucherModel_->servletInfo()->content()) {
        for (const std::string& line : *voucherModel_->servletInfo()->content()) {
            severInfoArray_.push_back(fittedLabel(line, 15, palette::greyText(), ui::TextAlignment::Center));
        }
    }
    if (!emptyImageView_) {
        // A provisional frame; showErrorView sets the final one.
        emptyImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, view()->frame().width(), 75));
        emptyImageView_->setBackgroundColor(ui::Color::clearColor());
    }
    if (!inviteButton_) {
        inviteButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 277, 48));
        inviteButton_->setBackgroundColor(ui::Color::clearColor());
        inviteButton_->layer()->setCornerRadius(5);
        inviteButton_->setClipsToBounds(true);
        inviteButton_->setTitleForState(std::string("加入会员"), ui::ControlStateNormal);
        inviteButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        inviteButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
        inviteButton_->titleLabel()->setFont(ui::Font::systemFont(24));
        inviteButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
        inviteButton_->setBackgroundImageForState(ui::Image::imageWithColor(ui::Color::rgb255(246, 135, 3), {277, 48}),
                                                  ui::ControlStateNormal);
        inviteButton_->setBackgroundImageForState(ui::Image::imageWithColor(ui::Color::rgb255(210, 110, 4), {277, 48}),
                                                  ui::ControlStateHighlighted);
        // Registered where the button is created, so repeated showings of the empty state do not
        // add the action again.
        inviteButton_->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { inviteButtonAction(static_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchUpInside);
    }
}

int MyVoucherViewController::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    return 1;
}

int MyVoucherViewController::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    // Only the batches loaded so far, not totalSize_, which may promise rows that have not
    // arrived.
    return static_cast<int>(itemArray_.size());
}

double MyVoucherViewController::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath) {
    // The cell centres its columns by its own row height of 54, so the two constants have to
    // agree.
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> MyVoucherViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                           ns::IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<MyVoucherTableCell>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Also taken when the dequeued cell is of another type, as the cast then gives null. The
    // button's action is added only here, because a reused cell already has it; it needs no row,
    // since the action is the same for each batch.
    if (!cell) {
        cell = std::make_shared<MyVoucherTableCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->useButton()->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { useButtonAction(static_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchUpInside);
    }
    // regetVoucherList empties the array without reloading the table, so the table may still ask
    // for a row of the old list. It then gets the cell unconfigured instead of a read past the
    // end.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(itemArray_.size())) {
        // Set before configuring, which takes the column widths from them.
        cell->gap_nameAndNumber = gap_nameAndNumber_;
        cell->gap_numberAndDate = gap_numberAndDate_;
        cell->gap_dateAndvariable = gap_dateAndvariable_;
        cell->gap_variableAndUse = gap_variableAndUse_;
        cell->configureCellWithItemAndIndex(*itemArray_[static_cast<std::size_t>(indexPath.row)], indexPath.row);
    }
    return cell;
}

void MyVoucherViewController::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // Passes on the movement of this page's own table and ignores that of any other scroll view.
    if (scrollView == tableView_.get()) {
        tableView_->refreshTableViewDidScroll(scrollView);
    }
}

// With 23 batches in pages of 10, say, the count goes 10, 20, 23, and the answer turns false at
// 23. Before the first page has arrived it is false as well.
bool MyVoucherViewController::isNeedRefresh() {
    return currentPageSize_ < totalSize_ && page_ > 0;
}

void MyVoucherViewController::DropDownRefreshViewLoadData() {
    // Loads the following page and appends it; starting over is left to regetVoucherList.
    requestVoucherList();
}

void MyVoucherViewController::useButtonAction(ui::Button* /*sender*/) {
    // Holds the page alive to the end of the method, as opening the channel or closing the page
    // may drop the last other reference.
    const auto keep = weak_from_this().lock();
    ViewControllerNavManager::enterChannelWithInitTypeWithFilterArray(kVoucherChannel, 0, ns::Value());
    if (auto d = delegate()) {
        d->closeVoucher();
    }
}

void MyVoucherViewController::inviteButtonAction(ui::Button* /*sender*/) {
    const auto keep = weak_from_this().lock();
    // The pop-up stays on the window after this page has gone.
    vipPopView_ = std::make_shared<NQPopVipPreView>();
    // The page is handed over weakly, so the pop-up does not keep it alive.
    vipPopView_->updateTrialStateAndDelegate(0, ns::weakSelf<NQFinishVipPreviewDelegate>(this));
    vipPopView_->show(true);
    if (auto d = delegate()) {
        d->closeVoucher();
    }
}
