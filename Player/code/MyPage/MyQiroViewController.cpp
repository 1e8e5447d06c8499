/*
 * Runs a two-column page in which one row number, masterSelectedIndex_, decides the highlighted
 * icon, the position of the sliding strip and the view on the right. Taps, the jump notification
 * and the first build of the page all end in setMasterSelectedIndex, which drops the old item
 * view, moves the marks and asks makeItemView for a new one. Before the page is loaded that call
 * just stores the row, and loadView picks it up at its end. The icon arrays, the switch in
 * makeItemView and kItemCount share one row order and have to change together.
 */
#include "Player/code/MyPage/MyQiroViewController.h"

#include "Player/code/Membership/NQUserInfoView.h"
#include "Player/code/Membership/NQVipPurchaseView.h"
#include "Player/code/MyPage/NQMasterCell.h"
#include "Player/code/MyPage/Services/FeedbackView.h"
#include "Player/code/MyPage/Services/NQScanningView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Toolbar.h"
#include "ui/LoadingView.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQBrowserOpener.h"
#include "ui/Palette.h"

#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// Built on first use and shared by every instance of the page. settings() hands out a reference to
// this same object, so a reference taken earlier shows the values of a later setSettings.
MyQiroViewController::Settings& storedSettings() {
    static MyQiroViewController::Settings settings;
    return settings;
}

// strtod reads the leading number and stops at a second dot, so "7.1.2" counts as 7.1 and "10.3"
// as 10.3, which a plain text comparison would sort before "7". A version text without a leading
// number gives 0 and so false.
bool systemSevenOrLater() {
    return std::strtod(ui::Device::currentDevice()->systemVersion().c_str(), nullptr) >= 7;
}

} // namespace

const MyQiroViewController::Settings& MyQiroViewController::settings() {
    return storedSettings();
}

void MyQiroViewController::setSettings(Settings settings) {
    storedSettings() = std::move(settings);
}

MyQiroViewController::MyQiroViewController() {
    resetMaskTableViewDataSource();
    setTitle(kTitle);
}

// Another holder of the shared pointers may keep these two views alive after the page, so they are
// cut off from it first.
MyQiroViewController::~MyQiroViewController() {
    if (followView_) {
        followView_->setDelegate({});
    }
    if (aboutView_) {
        aboutView_->setDelegate({});
    }
}

// The handlers capture a bare this; the weak reference passed beside them names the owner they
// depend on. That reference needs an owning shared pointer, which the constructor does not have
// yet.
void MyQiroViewController::didMake() {
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), ViewControllerNavManager::kJumpToMyQiroNotification, nullptr,
                        [this](const ns::Notification&) { jumpToMyQiro(); });
    for (const char* name : {kUserLoginSuccessNotification, kLogoutNotification}) {
        center->addObserver(ns::weakSelf(this), name, nullptr,
                            [this](const ns::Notification&) { reloadMaskTableView(); });
    }
}

// Position in the arrays is the row number, so both lists must keep the same order and length. Row
// 0 alone varies: the "keep" pictures need a user who is both logged in and a VIP, while a
// logged-in user without membership gets the "open" ones.
void MyQiroViewController::resetMaskTableViewDataSource() {
    const bool keep = SettingManager::isUserLogin() && SettingManager::isVipUser();
    imageNormalArray_ = {keep ? "myqiro_keep_vip_normal.png" : "myqiro_open_vip_normal.png",
                         "myqiro_fav_normal.png",
                         "myqiro_follow_normal.png",
                         "myqiro_setting_normal.png",
                         "myqiro_qrcode_normal",
                         "myqiro_feedback_normal.png",
                         "myqiro_about_normal.png"};
    imageSelectedArray_ = {keep ? "myqiro_keep_vip_selected.png" : "myqiro_open_vip_selected.png",
                           "myqiro_fav_selected.png",
                           "myqiro_follow_selected.png",
                           "myqiro_setting_selected.png",
                           "myqiro_qrcode_selected",
                           "myqiro_feedback_selected.png",
                           "myqiro_about_selected.png"};
}

// Refreshes the names even when there is no table yet, so a login before loadView still shows the
// right icon later. The chosen row and the item view on the right stay as they are.
void MyQiroViewController::reloadMaskTableView() {
    resetMaskTableViewDataSource();
    if (masterTableView_) {
        masterTableView_->reloadData();
    }
}

// Row 4 is the QR scan in makeItemView. If the page is not loaded yet, the row is kept and opened
// by loadView.
void MyQiroViewController::jumpToMyQiro() {
    setMasterSelectedIndex(4);
}

// --- Building ---

void MyQiroViewController::loadView() {
    // The base class goes first because the top bar, the logo and the page's view used below come
    // from it.
    CommonViewController::loadView();
    btnBack_ = std::make_shared<ui::Button>(ui::Rect(5, 0, 44, 44));
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back.png"), ui::ControlStateNormal);
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back_click.png"), ui::ControlStateHighlighted);
    btnBack_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    btnBack_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { backToNav(); }, ui::ControlEventTouchUpInside);
    topBar()->addSubview(btnBack_);
    imageLogo()->setHidden(true);
    if (logoBtn()) {
        logoBtn()->setHidden(true);
    }
    auto title = std::make_shared<ui::Label>();
    title->setText(kTitle);
    title->setFont(ui::Font::fontWithName("Helvetica-Bold", 20));
    title->setTextColor(palette::darkText());
    title->setBackgroundColor(ui::Color::clearColor());
    // Text and font must be set before this call, and the frame read after it, because the
    // centring below uses the fitted size.
    title->sizeToFit();
    const ui::Size size = title->frame().size;
    title->setFrame(
        ui::Rect((kTopBarWidth - size.width) / 2, (kTopBarHeight - size.height) / 2, size.width, size.height));
    topBar()->addSubview(title);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 43, 1024, 1));
    line->setBackgroundColor(palette::brandRed());
    topBar()->addSubview(line);

    // Both layouts end at the same bottom edge: 64 + 653 and 44 + 673 are each 717. Changing one
    // number of a pair means changing the other.
    const bool seven = systemSevenOrLater();
    const double y0 = seven ? 64 : 44;
    const double height = seven ? 653 : 673;
    masterView_ = std::make_shared<ui::View>(ui::Rect(0, y0, kMasterWidth, height));
    masterView_->setBackgroundColor(palette::paleBackground());
    view()->addSubview(masterView_);

    userInfoView_ = ns::make<NQUserInfoView>(ui::Rect(0, 0, 181, kUserPanelHeight));
    masterView_->addSubview(userInfoView_);

    // Added before the table so that it lies behind it; the table's clear background lets the
    // strip show through under the chosen row.
    slideImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, kUserPanelHeight, 180.5, kRowHeight));
    slideImageView_->setImage(ui::Image::imageNamed("myqiro_slip_bg.png"));
    slideImageView_->setBackgroundColor(ui::Color::clearColor());
    masterView_->addSubview(slideImageView_);

    // The height is 44 * 7 = 308, exactly the seven rows, so the list has nothing to scroll. It
    // ends at 282 + 308 = 590, where the rating button begins.
    masterTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, kUserPanelHeight, 181, kRowHeight * kItemCount),
                                                       ui::TableViewStyle::Plain);
    masterTableView_->setBackgroundColor(ui::Color::clearColor());
    masterTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    masterTableView_->setBounces(false);
    masterTableView_->setRowHeight(kRowHeight);
    masterTableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    masterTableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    masterView_->addSubview(masterTableView_);

    ratingButton_ = std::make_shared<ui::Button>(ui::Rect(0, kUserPanelHeight + kRowHeight * kItemCount, 180, 44));
    ratingButton_->setImageForState(ui::Image::imageNamed("myqiro_rating_normal.png"), ui::ControlStateNormal);
    ratingButton_->setTitleColorForState(ui::Color::rgb255(39, 39, 39), ui::ControlStateNormal);
    ratingButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { ratingAction(); }, ui::ControlEventTouchUpInside);
    masterView_->addSubview(ratingButton_);

    auto divider = std::make_shared<ui::View>(ui::Rect(kMasterWidth, y0, 0.5, height));
    divider->setBackgroundColor(palette::greyText());
    view()->addSubview(divider);

    detailView_ = std::make_shared<ui::View>(ui::Rect(188, y0, 1024 - 188, height));
    detailView_->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(detailView_);

    masterTableView_->reloadData();
    // A row chosen before the page was loaded is opened now: a stored 4 starts at 4, while -1 or 0
    // starts at 0. The index goes back to -1 before the call so that no earlier row is treated as
    // the one to unmark. The view must already count as loaded here, otherwise
    // setMasterSelectedIndex would just store the row again.
    if (masterSelectedIndex_ < 1) {
        masterSelectedIndex_ = -1;
    }
    const int start = masterSelectedIndex_ > 0 ? masterSelectedIndex_ : 0;
    masterSelectedIndex_ = -1;
    setMasterSelectedIndex(start);
}

void MyQiroViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    // Applies the current orientation with no duration, so a scan view that missed a rotation
    // while the page was away is turned before it shows.
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    // The lists and settings may have changed on another page, so the shown one is read again. The
    // pointers are tested as well as the row, since an index alone does not prove that its view
    // was built.
    if ((masterSelectedIndex_ == 1 || masterSelectedIndex_ == 2) && followView_) {
        followView_->refreshData();
    } else if (masterSelectedIndex_ == 3 && settingView_) {
        settingView_->settingTableView()->reloadData();
    }
}

bool MyQiroViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

void MyQiroViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                     double duration) {
    CommonViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // scanningView_ can be null on row 4, because makeItemView shows a login alert in its place
    // when nobody is logged in.
    if (masterSelectedIndex_ == 4 && scanningView_) {
        scanningView_->rotateToInterfaceOrientation(orientation);
    }
}

void MyQiroViewController::backToNav() {
    if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

// With appId "123" the newer form ends in "/app/id123" and the older one in "&id=123". Empty
// settings are not checked here; ratingAction does that before calling.
std::string MyQiroViewController::ratingUrl(bool sevenOrLater) {
    // The store's own scheme has no program here: its web page, which the desktop's browser opens.
    const Settings& s = settings();
    if (sevenOrLater) {
        return "https://" + s.storeHost + "/app/id" + s.appId;
    }
    return "https://" + s.storeHost +
           "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + s.appId;
}

void MyQiroViewController::ratingAction() {
    // Without the store or the app's id there there is no store page to open ("…/app/id" is the store's error page).
    if (settings().storeHost.empty() || settings().appId.empty()) {
        NQAutocloseToastView::sharedView()->showWithText(true, kRatingUnavailable);
        return;
    }
    // Without a browser the shared notice says so.
    nq_browser::open(ratingUrl(systemSevenOrLater()));
}

// --- Choosing an item ---

void MyQiroViewController::releaseItemViews() {
    // Takes the old view off the screen, then drops the page's hold on it. The follow and about
    // views lose their delegate first, in case something else still holds them. Afterwards no item
    // pointer is set, so the one makeItemView fills belongs to the current row.
    removeSubViews(*detailView_);
    vipPurchaseView_.reset();
    if (followView_) {
        followView_->setDelegate({});
    }
    followView_.reset();
    settingView_.reset();
    feedbackView_.reset();
    if (aboutView_) {
        aboutView_->setDelegate({});
    }
    aboutView_.reset();
    scanningView_.reset();
}

// Rows outside 0 to 6 and a missing table are ignored. A row without a cell at the moment gives a
// null cast and is skipped too; when its cell is next built, tableViewCellForRowAtIndexPath picks
// the icon from masterSelectedIndex_.
void MyQiroViewController::setRowIcon(int row, bool chosen) {
    if (row < 0 || row >= kItemCount || !masterTableView_) {
        return;
    }
    auto cell = std::dynamic_pointer_cast<NQMasterCell>(masterTableView_->cellForRowAtIndexPath({0, row}));
    if (cell) {
        const auto& names = chosen ? imageSelectedArray_ : imageNormalArray_;
        cell->itemView()->setImage(ui::Image::imageNamed(names[static_cast<std::size_t>(row)]));
    }
}

// Does not compare with the current row, so calling it again for the same one rebuilds that item's
// view. Taps on the chosen row are filtered out earlier, in tableViewDidSelectRowAtIndexPath.
void MyQiroViewController::setMasterSelectedIndex(int row) {
    if (!isViewLoaded()) {
        // Opened on this row once the page is built.
        masterSelectedIndex_ = row;
        return;
    }
    // Has to come before makeItemView, or it would throw away the view just built.
    releaseItemViews();
    // Kept aside because the block overwrites masterSelectedIndex_. The old row is unmarked before
    // the new one is marked, so when both are the same row it still ends up with the selected
    // icon.
    const int old = masterSelectedIndex_;
    ui::View::animate(0.2, [this, old, row] {
        if (old >= 0) {
            setRowIcon(old, false);
        }
        masterSelectedIndex_ = row;
        setRowIcon(row, true);
        // The strip sits on the chosen row: row 4 gives y = 282 + 44 * 4 = 458.
        slideImageView_->setFrame(ui::Rect(0, kUserPanelHeight + kRowHeight * row, 180.5, kRowHeight));
    });
    // A null item leaves the right side empty although the row is marked, as with the QR scan when
    // nobody is logged in.
    if (auto item = makeItemView(row)) {
        detailView_->addSubview(item);
    }
    // Takes down a loading indicator that the previous item may have left up.
    removeLoading();
}

// Stores the new view in its member and returns the same pointer; the caller puts it on the
// screen. The detail area is 1024 - 188 = 836 wide, so the 780-wide views start at x = (836 - 780)
// / 2 = 28.
std::shared_ptr<ui::View> MyQiroViewController::makeItemView(int row) {
    const double w = detailView_->frame().size.width;
    const double h = detailView_->frame().size.height;
    const ui::Rect whole(0, 0, w, h);
    switch (row) {
    case 0: {
        vipPurchaseView_ = ns::make<NQVipPurchaseView>(ui::Rect((w - 780) / 2, 10, 780, h));
        // Set before the load starts, so that loading messages sent during it already have a
        // receiver.
        vipPurchaseView_->setLoadingDelegate(ns::weakSelf<NQAddLoadingDelegate>(this));
        vipPurchaseView_->loadViewWithType(0);
        return vipPurchaseView_;
    }
    // Both rows use the same view class; the record type passed in decides whether it lists
    // favourites or follows.
    case 1:
    case 2:
        followView_ = ns::make<NQFollowView>(whole, row == 1 ? HistoryCommand::kFavourite : HistoryCommand::kFollow);
        followView_->setDelegate(ns::weakSelf<NQFollowViewDelegate>(this));
        return followView_;
    case 3:
        settingView_ = ns::make<SettingView>(whole);
        settingView_->setDelegate(ns::weakSelf<SettingViewDelegate>(this));
        return settingView_;
    case 4:
        // The alert has no delegate, so closing it changes nothing here and does not lead on to a
        // login.
        if (!SettingManager::isUserLogin()) {
            auto alert =
                std::make_shared<ui::AlertView>("提示", kLoginFirstText, std::weak_ptr<ui::AlertViewDelegate>(),
                                                std::optional<std::string>("确定"), std::vector<std::string>());
            alert->show();
            return nullptr;
        }
        scanningView_ = ns::make<NQScanningView>(whole);
        scanningView_->setLoadingDelegate(ns::weakSelf<NQAddLoadingDelegate>(this));
        return scanningView_;
    case 5:
        feedbackView_ = ns::make<FeedbackView>(ui::Rect((w - 780) / 2, 10, 780, h - 10));
        return feedbackView_;
    case 6:
        aboutView_ = ns::make<BulletinView>(whole);
        // The delegate goes in before the refresh, which may already need it.
        aboutView_->setDelegate(ns::weakSelf<NQBulletinViewDelegate>(this));
        aboutView_->refreshData();
        return aboutView_;
    default:
        return nullptr;
    }
}

// --- Loading and tips ---

void MyQiroViewController::addLoading(int loadingType) {
    // The base call comes first, and the indicator is fetched after it and may be null. The insets
    // keep it off the 180-point master column and the top of the page.
    CommonViewController::addLoading(loadingType);
    if (const auto& loading = ltloadingView()) {
        loading->setFLeftSpace(kMasterWidth);
        loading->setFTopSpace(70);
    }
}

// Covers the whole page. Writing zeros also clears the left and top insets that addLoading may
// have put on the same indicator.
void MyQiroViewController::addScreenLoading(int loadingType) {
    CommonViewController::addLoading(loadingType);
    if (const auto& loading = ltloadingView()) {
        loading->setFLeftSpace(0);
        loading->setFTopSpace(0);
        loading->setFRightSpace(0);
        loading->setFBottomSpace(0);
    }
}

void MyQiroViewController::removeLoading() {
    CommonViewController::removeLoading();
}

void MyQiroViewController::showTip(const std::string& text) {
    CommonViewController::showTip(text);
}

// --- The item list ---

int MyQiroViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return static_cast<int>(imageNormalArray_.size());
}

// The icon is chosen against masterSelectedIndex_, so a reload after a login or logout keeps the
// chosen row marked. Frame and picture are set on reused cells as well, since these may come from
// another row.
std::shared_ptr<ui::TableViewCell> MyQiroViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                        ns::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<NQMasterCell>(tableView->dequeueReusableCellWithIdentifier("masterCell"));
    if (!cell) {
        cell = std::make_shared<NQMasterCell>(ui::TableViewCellStyle::Default, "masterCell");
    }
    const auto row = static_cast<std::size_t>(path.row);
    cell->itemView()->setFrame(ui::Rect(0, 0, 180, kRowHeight));
    if (row < imageNormalArray_.size()) {
        const auto& names = path.row == masterSelectedIndex_ ? imageSelectedArray_ : imageNormalArray_;
        cell->itemView()->setImage(ui::Image::imageNamed(names[row]));
    }
    return cell;
}

double MyQiroViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return kRowHeight;
}

void MyQiroViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    // Tapping the chosen row again must not rebuild its view, which would lose whatever the user
    // has entered or scrolled to there.
    if (path.row == masterSelectedIndex_) {
        return;
    }
    // The highlight is moved here, while setMasterSelectedIndex swaps the icons. It has to happen
    // first, as masterSelectedIndex_ still names the old row at this point.
    if (auto old =
            std::dynamic_pointer_cast<NQMasterCell>(tableView->cellForRowAtIndexPath({0, masterSelectedIndex_}))) {
        old->highlightView()->setHidden(true);
    }
    if (auto cell = std::dynamic_pointer_cast<NQMasterCell>(tableView->cellForRowAtIndexPath(path))) {
        cell->highlightView()->setHidden(false);
    }
    setMasterSelectedIndex(path.row);
}
