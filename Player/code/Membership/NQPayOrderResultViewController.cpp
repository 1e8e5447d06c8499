/*
 * Covers the choice before a payment and the report after it. The first page offers a single
 * purchase or membership and pushes the matching page, handing its order on for the purchase. The
 * second judges the order once, in loadView: a paid one gets a table of details and, if its film
 * is known, a play button, while anything else gets a single line with the service phone number.
 * The cells and the play action use the order without testing it, relying on that check having
 * come first.
 */
#include "Player/code/Membership/NQPayOrderResultViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Membership/NQPayOrderViewController.h"
#include "Player/code/Membership/NQUserCenterVIPViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "service/NQOrderInfo.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/Palette.h"

namespace {} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Payment mode choice

void NQPaymentModeSelectViewController::viewDidLoad() {
    CommonPopViewController::viewDidLoad();
    lblTitle()->setText(NQPayOrderViewController::kTitle);
    const double width = viewContent()->frame().size.width;
    // The height of 92 is two rows of 46, the same row height the result table is sized by.
    table_ = account_form::makeFormTable({account_form::formLeft(width), 50, account_form::kFormWidth, 92});
    // The page owns the table, so the table is given only weak references back to it.
    table_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    table_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    viewContent()->addSubview(table_);
}

std::shared_ptr<ui::TableViewCell>
NQPaymentModeSelectViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    auto cell = account_form::formCell(*tableView, "registerSelectCell", path.row, 2, account_form::RowContent::Text);
    // Font, colour, text and arrow are set on every call, so a row does not depend on what its
    // cell showed before.
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->textLabel()->setTextColor(palette::darkText());
    cell->textLabel()->setText(path.row == 0 ? "单次购买" : "开通会员服务");
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::imageNamed("subject_arrow.png"));
    cell->setAccessoryView(arrow);
    return cell;
}

void NQPaymentModeSelectViewController::tableViewDidSelectRowAtIndexPath(ui::TableView*, ns::IndexPath path) {
    auto navigator = navigationController();
    // Outside a navigation controller there is nowhere to push to, and the tap does nothing.
    if (!navigator) {
        return;
    }
    // Row 0 takes the order along to the payment page; the membership page is opened without it.
    if (path.row == 0) {
        navigator->pushViewController(ns::make<NQPayOrderViewController>(orderInfo_), true);
    } else if (path.row == 1) {
        navigator->pushViewController(ns::make<NQUserCenterVIPViewController>(0), true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Payment result

void NQPayOrderResultViewController::loadView() {
    CommonPopViewController::loadView();
    btnBack()->setHidden(true);
    // A missing order counts as a failed payment. The null test has to stand first, as it guards
    // the call after it.
    const bool success = orderInfo_ && orderInfo_->isPaySuccess();
    lblTitle()->setText(success ? kSuccessTitle : kFailureTitle);
    const double width = viewContent()->frame().size.width;
    const double left = account_form::formLeft(width);
    lblResultInfo_ = std::make_shared<ui::Label>(ui::Rect{left, 60, account_form::kFormWidth, 20});
    lblResultInfo_->setBackgroundColor(ui::Color::clearColor());
    lblResultInfo_->setFont(ui::Font::systemFont(18));
    lblResultInfo_->setTextColor(palette::brandRed());
    lblResultInfo_->setText(success ? std::string(kSuccessLine)
                                    : "支付异常，请稍后到消费记录中查看或拨打" + pay_pages::customerServicePhone() +
                                          "咨询");
    viewContent()->addSubview(lblResultInfo_);
    // On failure the page ends with the message: the table and the play button are not made. Below
    // this point orderInfo_ is known to be set.
    if (!success) {
        return;
    }
    // Four rows of 46 make 184, so the table runs from 95 to 279 and leaves 22 above the play
    // button at 301.
    tblResultInfo_ = account_form::makeFormTable({left, 95, account_form::kFormWidth, 4 * 46});
    tblResultInfo_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tblResultInfo_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    viewContent()->addSubview(tblResultInfo_);
    // Both the film's id and its type are needed to start playback, so a paid order lacking either
    // shows its details without the button. value_or turns a missing value into an empty string
    // for the test.
    if (!isBlankString(orderInfo_->movieId().value_or("")) && !isBlankString(orderInfo_->movieType().value_or(""))) {
        // Centred by width: a content view 1000 wide puts the 400 wide button at x = 300.
        playButton_ = std::make_shared<ui::Button>(ui::Rect{(width - 400) / 2, 301, 400, 40});
        playButton_->setBackgroundImageForState(ui::Image::imageNamed("uc_ok_btn.png"), ui::ControlStateNormal);
        playButton_->setTitleForState("立即观看", ui::ControlStateNormal);
        playButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        playButton_->titleLabel()->setFont(ui::Font::systemFont(18));
        playButton_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { playAction(); },
            ui::ControlEventTouchUpInside);
        viewContent()->addSubview(playButton_);
    }
}

std::shared_ptr<ui::TableViewCell>
NQPayOrderResultViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    // Dereferenced without a test because the table asking for cells is made only for a paid
    // order; giving it a data source earlier in loadView would break that.
    const auto& order = *orderInfo_;
    switch (path.row) {
    case 0:
        return pay_pages::paymentCell(*tableView, 0, 4, "商品名称：" + order.productName().value_or(""), "", "",
                                      palette::brandRed());
    case 1:
        // The status can be fixed text for the same reason: an unpaid order has no table to show
        // it in.
        return pay_pages::paymentCell(*tableView, 1, 4, "订单状态：已支付", "", "", palette::brandRed());
    case 2:
        return pay_pages::paymentCell(*tableView, 2, 4, "订单编号：" + order.orderId().value_or(""), "", "",
                                      palette::brandRed());
    // The fourth row, and also the answer for any row past it, so every path returns a cell. The
    // phone number goes in as a separate argument from its caption.
    default:
        return pay_pages::paymentCell(*tableView, 3, 4, "客服电话：", pay_pages::customerServicePhone(), "",
                                      palette::brandRed());
    }
}

// The button leading here exists only when id and type are filled in. The title was not checked,
// so a missing one is passed on as an empty string.
void NQPayOrderResultViewController::playAction() {
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        2, false, orderInfo_->movieId().value_or(""), orderInfo_->movieType().value_or(""),
        orderInfo_->movieTitle().value_or(""), "", "", 2);
}
