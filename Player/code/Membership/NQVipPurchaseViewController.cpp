/*
 * Builds two pop-up pages on CommonPopViewController. The first creates the membership view in
 * loadView, after the base class has made the content area, and loads its tab at each appearance;
 * the view reaches back through the weakly held loading delegate. The second lays out fixed text
 * and requests nothing itself. Both take the loading indicator down when they disappear.
 */
#include "Player/code/Membership/NQVipPurchaseViewController.h"

#include "Player/code/Membership/NQVipPurchaseView.h"
#include "Utility/NetworkReachability.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "ui/NQLabelContainer.h"
#include "ui/Palette.h"

void NQVipPurchaseViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText(kTitle);
    ui::Rect content = viewContent()->frame();
    // Grown before the purchase view is made, because that view takes its height from this rect;
    // the content area itself changes only with setFrame.
    content.size.height += 30;
    viewContent()->setFrame(content);
    vipPurchaseView_ = ns::make<NQVipPurchaseView>(ui::Rect{10, 20, content.size.width - 20, content.size.height});
    vipPurchaseView_->setLoadingDelegate(ns::weakSelf<NQAddLoadingDelegate>(this));
    viewContent()->addSubview(vipPurchaseView_);
}

void NQVipPurchaseViewController::viewWillAppear(bool animated) {
    CommonPopViewController::viewWillAppear(animated);
    // Runs at each appearance with the type given to the constructor, so coming back to the page
    // selects that tab again, whichever was shown before.
    vipPurchaseView_->loadViewWithType(selectedVipType_);
}

void NQVipPurchaseViewController::viewWillDisappear(bool animated) {
    CommonPopViewController::viewWillDisappear(animated);
    removeLoading();
}

void NQVIPServiceListViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText(NQVipPurchaseViewController::kTitle);
    const ui::Color grey = palette::greyText();
    // Centres a column of 520 points: a content width of 620 gives x0 = 50. The heading and the
    // list share it.
    const double x0 = (viewContent()->frame().size.width - 520) / 2;
    auto heading = std::make_shared<ui::Label>(ui::Rect{x0, 319, 520, 22});
    heading->setBackgroundColor(ui::Color::clearColor());
    heading->setFont(ui::Font::systemFont(18));
    heading->setTextColor(grey);
    heading->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin);
    heading->setText(kHeading);
    viewContent()->addSubview(heading);
    list_ = std::make_shared<NQLabelContainer>(ui::Rect{x0, 355, 520, 300});
    list_->setBackgroundColor(ui::Color::clearColor());
    list_->setNMaxLinesOfUnit(1);
    list_->setFFontSize(16);
    list_->setFVGap(12);
    list_->setColorText(grey);
    list_->setContainerAlignment(1);
    list_->setBClipBottomSpace(true);
    list_->setArrayContent(ns::Value::arrayOf({"1、会员可以免费观看会员频道下标识为VIP的视频内容；",
                                               "2、会员可以免费下载会员频道下标识为VIP的部分视频内容；",
                                               "3、会员频道中标识VIP的内容全部为当下实时热播的最新电影、电视剧；"}));
    viewContent()->addSubview(list_);
    // Comes last, once font size, gap, alignment and text are all set, so that the layout takes
    // them into account.
    list_->resetLayout();
}

void NQVIPServiceListViewController::viewDidLoad() {
    CommonPopViewController::viewDidLoad();
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
    }
}

void NQVIPServiceListViewController::viewWillDisappear(bool animated) {
    CommonPopViewController::viewWillDisappear(animated);
    removeLoading();
}
