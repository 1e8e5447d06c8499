/*
 * Shows two package tabs above a scrolling page of promotion picture, video list and privilege
 * strip. loadViewWithType is the centre: it stores the tab, recolours the buttons, then either
 * reloads the three parts or, offline, swaps the page for a failure view with a retry button.
 * Picture and videos come from models kept in members. A missing model is requested, and its
 * answer stores the model and runs the same reload with request set to false, so an answer never
 * starts another request. Handlers and delegates are connected in didMake, after construction.
 */
#include "Player/code/Membership/NQVipPurchaseView.h"

#include "Player/code/Membership/NQVipControlButton.h"
#include "Player/code/Membership/NQVipPrivilegeCell.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/Palette.h"

#include <algorithm>
#include <numbers>

namespace {

// Serves twice: frames wider than this get full scale, and it is the unscaled width of the two tab
// buttons together (2 x 350), used to centre them.
constexpr double kWideFrame = 700;
constexpr double kButtonWidth = 350;
constexpr double kButtonHeight = 56;
// The parts add up to 140 + 230 + 30 + 112 = 512, which leaves 40 free below the strip. Changing
// one of these constants means adjusting this one too.
constexpr double kContentHeight = 552;
constexpr double kListTop = 140;
constexpr double kListHeight = 230;
constexpr double kPrivilegeStripGap = 30; // from the privileges' title to their strip
constexpr double kPrivilegeCardWidth = 150;
constexpr double kPrivilegeCardHeight = 112;

// Counts as empty: absent or null, a dictionary or array without entries, and an empty text. Other
// values go on to the mapping, which may still refuse them.
bool isEmptyBody(const ns::Value& body) {
    return body.isAbsentOrNull() || ((body.isDictionary() || body.isArray()) && body.count() == 0) ||
           (body.isText() && body.text().empty());
}

} // namespace

// The scale is chosen once and used for every measure here. A frame of exactly 700 is not wider
// than the limit, so it gets 0.85: the buttons are 297.5 wide and start at (700 - 595) / 2 = 52.5.
NQVipPurchaseView::NQVipPurchaseView(const ui::Rect& frame)
    : ui::View(frame), interfaceScale_(frame.width() > kWideFrame ? 1.0 : 0.85) {
    const double s = interfaceScale_;
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundColor(ui::Color::clearColor());

    vipControlButton_ = std::make_shared<NQVipControlButton>(
        ui::Rect((w - kWideFrame * s) / 2, 0, kButtonWidth * s, kButtonHeight * s));
    vipControlButton_->setButtonWithImageTitleSubTitleScale("vip_icon_normal_larger.png", "会员移动版套餐",
                                                            "享受电脑、Pad、手机服务", s);
    addSubview(vipControlButton_);
    seniorVipControlButton_ = std::make_shared<NQVipControlButton>(
        ui::Rect(vipControlButton_->frame().maxX(), 0, kButtonWidth * s, kButtonHeight * s));
    seniorVipControlButton_->setButtonWithImageTitleSubTitleScale("vip_icon_senior_larger.png", "会员TV版套餐",
                                                                  "享受电视、盒子、电脑、Pad、手机服务", s);
    addSubview(seniorVipControlButton_);
    // Added after the buttons, so it is drawn over their lowest 3 points and joins the selected
    // tab to the page.
    auto bar = std::make_shared<ui::View>(ui::Rect(0, kButtonHeight * s - 3 * s, w, 3 * s));
    bar->setBackgroundColor(palette::brandBlue());
    addSubview(bar);

    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, kButtonHeight * s, w, h - kButtonHeight * s));
    scrollView_->setBackgroundColor(ui::Color::clearColor());
    scrollView_->setContentSize(ui::Size{w, kContentHeight * s});
    addSubview(scrollView_);

    promotionView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, 140 * s));
    promotionView_->setBackgroundColor(ui::Color::clearColor());
    scrollView_->addSubview(promotionView_);

    vipVideoListView_ = ns::make<NQVipVideoListView>(ui::Rect(-4 * s, kListTop * s, w + 6 * s, kListHeight * s));
    vipVideoListView_->setScale(s);
    scrollView_->addSubview(vipVideoListView_);

    vipPrivilegeTitleLabel_ = std::make_shared<ui::Label>(ui::Rect(0, (kListTop + kListHeight) * s, w, 16 * s));
    vipPrivilegeTitleLabel_->setBackgroundColor(ui::Color::clearColor());
    vipPrivilegeTitleLabel_->setFont(ui::Font::boldSystemFont(15 * s));
    vipPrivilegeTitleLabel_->setTextColor(palette::brandBlue());
    scrollView_->addSubview(vipPrivilegeTitleLabel_);

    // A table turned a quarter turn: its rows run from left to right.
    vipPrivilegeListView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, kPrivilegeCardHeight * s, w));
    vipPrivilegeListView_->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    // Set after the turn, so this is the box the strip takes up in the scroll view: w wide and one
    // card high. The frame it was created with had the two sides swapped.
    vipPrivilegeListView_->setFrame(
        ui::Rect(0, (kListTop + kListHeight + kPrivilegeStripGap) * s, w, kPrivilegeCardHeight * s));
    vipPrivilegeListView_->setBackgroundColor(ui::Color::clearColor());
    vipPrivilegeListView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    vipPrivilegeListView_->setShowsVerticalScrollIndicator(false);
    vipPrivilegeListView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->addSubview(vipPrivilegeListView_);
}

NQVipPurchaseView::~NQVipPurchaseView() = default;

// Weak references to this view exist only once it is owned, so the connections cannot be made in
// the constructor. Both tabs share one handler, which tells them apart by the sender.
void NQVipPurchaseView::didMake() {
    vipVideoListView_->setDelegate(ns::weakSelf<NQVipVideoListViewDelegate>(this));
    vipPrivilegeListView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    vipPrivilegeListView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    for (const auto& button : {vipControlButton_, seniorVipControlButton_}) {
        button->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { controlButtonAction(static_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchUpInside);
    }
}

// Each entry is the text first, then the image name. The lists are built on first use and live
// until the program ends, so the returned reference stays valid. Any type but 1 gets the first
// list.
const std::vector<NQVipPurchaseView::Privilege>& NQVipPurchaseView::privilegesOfTab(int type) {
    static const std::vector<Privilege> mobile = {
        {"免费独享会员片库", "vip_privilege_all_video"}, {"播放无广告", "vip_privilege_no_ad"},
        {"点播片库免费看", "vip_privilege_ticket"},      {"1080P高清画质", "vip_privilege_hd"},
        {"高速播放通道", "vip_privilege_high_speed"},
    };
    static const std::vector<Privilege> tv = {
        {"TV畅享全频道视频", "vip_privilege_all_video"},
        {"赠送PC移动会员特权", "vip_privilege_pc"},
        {"震撼3D影院", "vip_privilege_3d"},
        {"完美杜比音效", "vip_privilege_dolby"},
        {"播放无广告", "vip_privilege_no_ad"},
    };
    return type == 1 ? tv : mobile;
}

std::string NQVipPurchaseView::privilegeTitleOfTab(int type) {
    return type == 1 ? "会员TV版套餐特权" : "会员移动版套餐特权";
}

// The type is stored first because all the reloads below read it. It is stored even when offline,
// so the retry button later loads the tab the user chose last.
void NQVipPurchaseView::loadViewWithType(int type) {
    selectedVipType_ = type;
    reloadControlButtons();
    if (NetworkReachability::connectedToNetwork()) {
        hideRequestFailView();
        reloadVipPromotionViewWithRequest(true);
        reloadVipVideoListViewWithRequest(true);
        reloadVipPrivilegeListView();
    } else {
        if (auto d = loadingDelegate()) {
            d->removeLoading();
        }
        showRequestFailView();
    }
}

void NQVipPurchaseView::reloadControlButtons() {
    vipControlButton_->resetButtonForSelected(selectedVipType_ == 0);
    seniorVipControlButton_->resetButtonForSelected(selectedVipType_ != 0);
}

// Tapping the tab already shown does nothing, even when its load failed; trying again goes through
// the retry button.
void NQVipPurchaseView::controlButtonAction(ui::Button* sender) {
    const int type = sender == seniorVipControlButton_.get() ? 1 : 0;
    if (type == selectedVipType_) {
        return;
    }
    loadViewWithType(type);
}

// Hiding comes first, so a tab without its model does not show the other tab's picture while its
// request runs. If the user moves from tab 0 to tab 1 before the answer for tab 0 arrives, that
// answer is stored, this runs with request false, finds no model for tab 1 and leaves the picture
// hidden until tab 1 has its own.
void NQVipPurchaseView::reloadVipPromotionViewWithRequest(bool request) {
    promotionView_->setHidden(true);
    const auto& model = selectedVipType_ == 1 ? superVipPrivilegeModel_ : vipPrivilegeModel_;
    if (model) {
        const auto& focus = model->focusInfo();
        if (focus && !modelfields::blank(focus->padPic())) {
            promotionView_->setImageWithURL(*focus->padPic());
        }
        // A blank picture keeps whatever the view showed before.
        promotionView_->setHidden(false);
    } else if (request) {
        requestVipPrivilegeInfo(selectedVipType_ == 1);
    }
}

// Being offline, an error, an empty body and a body that does not map all end silently and leave
// the stored model as it was. A tab still without a model asks again the next time it is loaded.
void NQVipPurchaseView::requestVipPrivilegeInfo(bool senior) {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    const std::string svip = senior ? "9" : "1";
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVipProduct, {"1", svip}, "GET", ns::Value(),
        ns::guard(this,
                  [this, svip](const ns::Value& answer) {
                      const ns::Value body = answer.value("body");
                      if (isEmptyBody(body)) {
                          return;
                      }
                      auto model = NQJSONModel::modelWithJSON<NQVIPPrivilegeModel>(body);
                      if (!model) {
                          return;
                      }
                      // Filed under the tab this answer was asked for, whatever tab shows now.
                      (svip == "1" ? vipPrivilegeModel_ : superVipPrivilegeModel_) = std::move(model);
                      reloadVipPromotionViewWithRequest(false);
                  }),
        [](const std::optional<net::Error>&) {});
}

// One list serves both tabs, so switching tabs reuses it without a new request. A model without
// blocks is treated like a missing one and is asked for again on the next load.
void NQVipPurchaseView::reloadVipVideoListViewWithRequest(bool request) {
    if (vipVideoListModel_ && vipVideoListModel_->blockCount() > 0) {
        vipVideoListView_->resetViewWithVipVideoListModel(vipVideoListModel_);
        // Must follow the reset, because it measures the blocks just put into the list.
        fitVideoList();
    } else if (request) {
        requestVipVideoList();
    }
}

void NQVipPurchaseView::fitVideoList() {
    // Each block shows whole: a list held to its first height let the next block's title run under the
    // privileges' title.
    const double s = interfaceScale_;
    // Never smaller than the first height. At scale 1, blocks of 300 give a list of 300, the title
    // at 440, the strip at 470 and a content height of 622; blocks of 200 keep 230, 370, 400 and
    // 552.
    const double list = std::max(kListHeight * s, vipVideoListView_->blocksHeight());
    ui::Rect frame = vipVideoListView_->frame();
    frame.size.height = list;
    vipVideoListView_->setFrame(frame);
    const double titleY = kListTop * s + list;
    ui::Rect title = vipPrivilegeTitleLabel_->frame();
    title.origin.y = titleY;
    vipPrivilegeTitleLabel_->setFrame(title);
    ui::Rect strip = vipPrivilegeListView_->frame();
    strip.origin.y = titleY + kPrivilegeStripGap * s;
    vipPrivilegeListView_->setFrame(strip);
    // The content grows by what the list gained over its first height, so the space below the
    // strip stays the same. Working from the constants, not the current size, keeps repeated calls
    // from adding up.
    scrollView_->setContentSize(
        ui::Size{scrollView_->contentSize().width, kContentHeight * s + list - kListHeight * s});
}

void NQVipPurchaseView::requestVipVideoList() {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVipVideoList, {"1"}, "GET", ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& answer) {
                      const ns::Value body = answer.value("body");
                      if (isEmptyBody(body)) {
                          return;
                      }
                      if (auto model = NQJSONModel::modelWithJSON<NQVipVideoListModel>(body)) {
                          vipVideoListModel_ = std::move(model);
                          // With false, a list that arrives without blocks ends here instead of
                          // being requested over and over.
                          reloadVipVideoListViewWithRequest(false);
                      }
                  }),
        [](const std::optional<net::Error>&) {});
}

// The list is exchanged before the reload, because the strip's row count, row sizes and cells are
// all read from it.
void NQVipPurchaseView::reloadVipPrivilegeListView() {
    vipPrivilegeTitleLabel_->setText(privilegeTitleOfTab(selectedVipType_));
    vipPrivilegeList_ = privilegesOfTab(selectedVipType_);
    vipPrivilegeListView_->reloadData();
}

int NQVipPurchaseView::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    return 1;
}

int NQVipPurchaseView::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return static_cast<int>(vipPrivilegeList_.size());
}

// In the turned table a row's height runs along the screen's width. Five entries share a width of
// 1000 as 200 each; at a width of 600 the share of 120 is below the minimum of 150 x 0.85 = 127.5,
// so the rows take 637.5 in all and the strip scrolls. The empty case returns early to avoid
// dividing by zero.
double NQVipPurchaseView::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath /*indexPath*/) {
    if (vipPrivilegeList_.empty()) {
        return 0;
    }
    return std::max(frame().width() / static_cast<double>(vipPrivilegeList_.size()),
                    kPrivilegeCardWidth * interfaceScale_);
}

// Makes a new cell for each call instead of reusing one. A row outside the list gets a card
// without icon or text.
std::shared_ptr<ui::TableViewCell> NQVipPurchaseView::tableViewCellForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                                                     ns::IndexPath indexPath) {
    const double s = interfaceScale_;
    auto cell =
        std::make_shared<NQVipPrivilegeCell>(ui::Rect(0, 0, kPrivilegeCardWidth * s, kPrivilegeCardHeight * s), s);
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(vipPrivilegeList_.size())) {
        const auto& entry = vipPrivilegeList_[static_cast<std::size_t>(indexPath.row)];
        // The entry holds the text first, while the cell wants the image name first, hence the
        // swapped order.
        cell->setCellWithImageText(entry.second, entry.first);
    }
    return cell;
}

// The failure view is built on the first failure and afterwards only hidden and shown again. It is
// a child of this view, not of the scroll view, so it stays visible while the page is hidden.
void NQVipPurchaseView::showRequestFailView() {
    scrollView_->setHidden(true);
    if (!viewRequestFail_) {
        NetworkReachability::theNetOutOfSeverce();
        const double s = interfaceScale_;
        const double w = frame().width();
        const double h = frame().height();
        viewRequestFail_ = std::make_shared<ui::View>(ui::Rect(0, 0, 290 * s, 50 * s));
        viewRequestFail_->setBackgroundColor(ui::Color::clearColor());
        viewRequestFail_->setCenter(ui::Point{w / 2, (h - kButtonHeight * s) / 2});
        auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50 * s, 50 * s));
        image->setImage(ui::Image::imageNamed("common_nodata_tips.png"));
        viewRequestFail_->addSubview(image);
        auto label = std::make_shared<ui::Label>(ui::Rect(55 * s, 0, 160 * s, 50 * s));
        label->setBackgroundColor(ui::Color::clearColor());
        label->setText(AlertTexts::kLoadFailedText);
        label->setFont(ui::Font::systemFont(20 * s));
        label->setTextColor(ui::Color::rgb255(166, 166, 166));
        label->setTextAlignment(ui::TextAlignment::Left);
        viewRequestFail_->addSubview(label);
        reloadButton_ = std::make_shared<ui::Button>(ui::Rect(213 * s, 0, 100 * s, 50 * s));
        reloadButton_->setTitleForState(std::string(AlertTexts::kReloadText), ui::ControlStateNormal);
        reloadButton_->setTitleColorForState(palette::brandRed(), ui::ControlStateNormal);
        reloadButton_->titleLabel()->setFont(ui::Font::systemFont(24 * s));
        reloadButton_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { reloadFailRequestData(); },
            ui::ControlEventTouchUpInside);
        viewRequestFail_->addSubview(reloadButton_);
        addSubview(viewRequestFail_);
    }
    viewRequestFail_->setHidden(false);
    // Its place among the subviews dates from when it was built, so it is raised each time it is
    // shown.
    bringSubviewToFront(viewRequestFail_.get());
}

// Runs on every load with a connection, including those before any failure, when there is no
// failure view to hide yet.
void NQVipPurchaseView::hideRequestFailView() {
    scrollView_->setHidden(false);
    if (viewRequestFail_) {
        viewRequestFail_->setHidden(true);
    }
}

// Loads the stored tab again, which also brings the page back. While still offline, the failure
// view simply stays up.
void NQVipPurchaseView::reloadFailRequestData() {
    if (NetworkReachability::connectedToNetwork()) {
        loadViewWithType(selectedVipType_);
    } else {
        NetworkReachability::theNetOutOfSeverce();
    }
}

void NQVipPurchaseView::tellCloseVipPreviewAndPlayer() {
    if (auto d = vipDelegate()) {
        d->closeVipPreviewAndPlayer();
    }
}

void NQVipPurchaseView::pushToSubchannelViewControllerWithCidTitle(const std::string& cid,
                                                                   const std::string& /*title*/) {
    // Entering a channel may let go of this view's last owner, so a strong reference is held until
    // the delegate has been told; without it the call below could run on a destroyed object.
    const auto keep = weak_from_this().lock();
    ViewControllerNavManager::enterChannelWithInitTypeWithFilterArray(cid, 0, ns::Value());
    tellCloseVipPreviewAndPlayer();
}

// Does only the closing half of what entering a channel does; no navigation starts from here.
void NQVipPurchaseView::showMovieDetailViewSuccess() {
    tellCloseVipPreviewAndPlayer();
}
