/*
 * Builds the panel's two looks on top of each other and switches between them by hiding and moving
 * views. reloadView draws the logged-out look first, then fills in a user record, either from the
 * engine through its delegate callback or from the stored settings when there is no network. Both
 * paths end in reloadWithUserInfo, which decides what is visible and where it sits. Successful
 * logins are not drawn directly: they post the login notice, which this same panel observes and
 * answers with reloadView. One pop-up is shared by the pages the buttons open, and the delegate
 * callbacks close it.
 */
#include "Player/code/Membership/NQUserInfoView.h"

#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Account/UserInfo.h"
#include "Player/code/Account/VipUserInfo.h"
#include "Player/code/Membership/NQUserOrderRecordViewController.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace {

const ui::Color kOrange = ui::Color::rgb255(246, 135, 3);

std::shared_ptr<ui::Label> dateLine(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(palette::greyText());
    label->setFont(ui::Font::systemFont(12));
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

// Moves a view vertically and keeps its x, width and height, so the rows can be restacked without
// knowing their sizes.
void placeAtY(ui::View& view, double y) {
    const ui::Rect f = view.frame();
    view.setFrame(ui::Rect(f.minX(), y, f.width(), f.height()));
}

} // namespace

// Creates and places the views but connects nothing: weak references to this object do not exist
// until a shared pointer owns it, so targets, observer and engine wait for didMake. Subviews are
// added in drawing order, later ones on top.
NQUserInfoView::NQUserInfoView(const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    auto pictureFrame = std::make_shared<ui::ImageView>(ui::Rect((w - 89) / 2, 10, 89, 89));
    pictureFrame->setBackgroundColor(ui::Color::clearColor());
    pictureFrame->setImage(ui::Image::imageNamed("myqiro_person_icon_default"));
    addSubview(pictureFrame);
    // Centred inside the 89-point picture frame: (89 - 78) / 2 = 5.5. Its bottom edge, 14.3 + 78 =
    // 92.3, is the anchor from which the name and the hint are placed, here and on each reload.
    headImageView_ = std::make_shared<ui::ImageView>(ui::Rect(pictureFrame->frame().minX() + 5.5, 14.3, 78, 78));
    headImageView_->setBackgroundColor(ui::Color::clearColor());
    headImageView_->layer()->setCornerRadius(38);
    // The corner radius only cuts the picture itself when clipping is on. A radius of 38 on a
    // 78-point square, whose half is 39, gives nearly a circle.
    headImageView_->setClipsToBounds(true);
    addSubview(headImageView_);
    tipLabel_ = std::make_shared<ui::Label>(ui::Rect(10, headImageView_->frame().maxY() + 15, w - 20, 40));
    tipLabel_->setBackgroundColor(ui::Color::clearColor());
    tipLabel_->setTextColor(palette::greyText());
    tipLabel_->setFont(ui::Font::systemFont(12));
    tipLabel_->setNumberOfLines(2);
    addSubview(tipLabel_);
    registerButton_ = blueButton(ui::Rect((w - 120) / 2, h - 48, 120, 34), "注册");
    loginButton_ = blueButton(ui::Rect((w - 120) / 2, h - 48 - 44, 120, 34), "登录");
    nameLabel_ =
        std::make_shared<NQAutoResizeLabel>(ui::Rect((w - 130) / 2, headImageView_->frame().maxY() + 15.5, 130, 20));
    nameLabel_->setBackgroundColor(ui::Color::clearColor());
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    nameLabel_->setTextColor(palette::darkText());
    nameLabel_->setFont(ui::Font::systemFont(15));
    nameLabel_->setNMaxLines(2);
    addSubview(nameLabel_);
    seniorVipTimeLabel_ = dateLine(ui::Rect(0, nameLabel_->frame().maxY() + 15, w, 15));
    addSubview(seniorVipTimeLabel_);
    vipTimeLabel_ = dateLine(ui::Rect(0, seniorVipTimeLabel_->frame().maxY() + 5, w, 15));
    addSubview(vipTimeLabel_);
    logoutButton_ = blueButton(ui::Rect(w - 48, 5, 43, 27), "注销");
    // This button takes the login button's frame, and the voucher button takes the register
    // button's. Each pair overlaps exactly, so reloadWithUserInfo must keep one of the two hidden.
    orderRecordButton_ = blueButton(loginButton_->frame(), "消费记录");
    filmTicketButton_ = blueButton(registerButton_->frame(), "我的观影券(0)");
    // Recolours the shared blue style to orange. The highlighted title colour is not overridden,
    // so it stays white.
    filmTicketButton_->setBorderColorWithRedWithColorGreenWithColorBlue(246, 135, 3);
    filmTicketButton_->setTitleColorForState(kOrange, ui::ControlStateNormal);
    filmTicketButton_->setBGColorForState(kOrange, ui::ControlStateHighlighted);
    // The badge and its title start with empty frames, since their size depends on the badge image
    // chosen in reloadWithUserInfo.
    vipImageView_ = std::make_shared<ui::ImageView>(ui::Rect());
    vipImageView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(vipImageView_);
    vipTitleLabel_ = std::make_shared<ui::Label>(ui::Rect());
    vipTitleLabel_->setBackgroundColor(ui::Color::clearColor());
    vipTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
    vipTitleLabel_->setFont(ui::Font::systemFont(9));
    vipTitleLabel_->setTextColor(kOrange);
    addSubview(vipTitleLabel_);
    auto line = std::make_shared<ui::View>(ui::Rect(0, h - 0.5, w - 0.5, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(190, 190, 190));
    addSubview(line);
    // Not added as a subview; it has its own fixed size and appears only through showPage.
    popViewWithNavigator_ = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
}

NQUserInfoView::~NQUserInfoView() {
    // The observer's lambda holds a plain pointer to this panel, so the registration must not
    // outlive it.
    ns::NotificationCenter::shared()->removeObserver(this);
}

// Makes a button in the common style and also adds it to the panel, so callers must not add it
// again.
std::shared_ptr<NQUIButton> NQUserInfoView::blueButton(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<NQUIButton>(frame);
    button->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    button->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    button->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setTitleForState(title, ui::ControlStateNormal);
    addSubview(button);
    return button;
}

// Second stage of construction, run once the object is owned and weakSelf can work. Before it has
// run, userCenterEngine_ is null and reloadView must not be called for a logged-in user.
void NQUserInfoView::didMake() {
    const std::pair<std::shared_ptr<NQUIButton>, void (NQUserInfoView::*)()> actions[] = {
        {loginButton_, &NQUserInfoView::loginAction},
        {registerButton_, &NQUserInfoView::registerAction},
        {logoutButton_, &NQUserInfoView::logoutAction},
        {orderRecordButton_, &NQUserInfoView::orderRecordAction},
        {filmTicketButton_, &NQUserInfoView::filmTicketAction},
    };
    for (const auto& [button, action] : actions) {
        // The init capture copies the member pointer into the lambda, as C++17 does not let a
        // lambda capture a structured binding directly. The lambda does not keep the panel alive.
        button->addTarget(
            ns::weakSelf(this), [this, action = action](ui::Control*, const ui::Event*) { (this->*action)(); },
            ui::ControlEventTouchUpInside);
    }
    // This also receives the notice that postLoginSuccess sends, which is how the panel redraws
    // after its own logins.
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this), kUserLoginSuccessNotification, nullptr,
                                                  [this](const ns::Notification&) { reloadView(); });
    userCenterEngine_ = NQUserCenterEngine::userCenterEngine();
    // The delegate is set before the first reloadView, because that call may already ask the
    // engine for the user record.
    userCenterEngine_->setDelegate(ns::weakSelf<NQUserCenterEngineDelegate>(this));
    reloadView();
}

// Redraws from the current login state. Online, the record arrives later in
// NQUserCenterEngineDidGetUserInfoWithUserInfo; offline, the stored one is drawn at once and the
// voucher count is not requested.
void NQUserInfoView::reloadView() {
    // Until a record arrives the panel shows the logged-out look, even for a logged-in user.
    reloadWithUserInfo(nullptr);
    if (!SettingManager::isUserLogin()) {
        return;
    }
    if (NetworkReachability::connectedToNetwork()) {
        userCenterEngine_->getUserInfo();
    } else {
        reloadWithUserInfo(UserInfo::fromDictionary(SettingManager::userCenterUserInfo()));
    }
}

// Draws the whole panel for one record; null means logged out. Each branch must set the visibility
// of the hint, both date lines, the badge and its title, because the views keep their state from
// the previous call.
void NQUserInfoView::reloadWithUserInfo(const std::shared_ptr<UserInfo>& info) {
    const bool in = info != nullptr;
    headImageView_->setHidden(!in);
    loginButton_->setHidden(in);
    registerButton_->setHidden(in);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (const std::shared_ptr<ui::View>& view :
         {std::static_pointer_cast<ui::View>(nameLabel_), std::static_pointer_cast<ui::View>(logoutButton_),
          std::static_pointer_cast<ui::View>(orderRecordButton_),
          std::static_pointer_cast<ui::View>(filmTicketButton_)}) {
        view->setHidden(!in);
    }
    if (!in) {
        tipLabel_->setHidden(false);
        seniorVipTimeLabel_->setHidden(true);
        vipTimeLabel_->setHidden(true);
        vipImageView_->setHidden(true);
        vipTitleLabel_->setHidden(true);
        // A member-free user's hint sits lower, below the name, so the logged-out position has to
        // be restored here.
        placeAtY(*tipLabel_, headImageView_->frame().maxY() + 15);
        tipLabel_->setText(kLoggedOutTip);
        return;
    }
    nameLabel_->setText(info->nickname().value_or(""));
    // Read after the nickname is set, since the count depends on the text. One line puts the name
    // at 92.3 + 15.5 = 107.8 and adds a gap r of 10 below it; two lines start higher, at 102.3,
    // with r = 0, which leaves room for the second line.
    const bool oneLine = nameLabel_->numberOfLines() <= 1;
    const double r = oneLine ? 10 : 0;
    placeAtY(*nameLabel_, headImageView_->frame().maxY() + (oneLine ? 15.5 : 10));
    const double nameBottom = nameLabel_->frame().maxY();
    if (info->isvip()) {
        vipImageView_->setHidden(false);
        vipTitleLabel_->setHidden(false);
        tipLabel_->setHidden(true);
        const auto& vip = info->vipinfo();
        // A member without package details still gets this line, with nothing after the prefix,
        // and falls into the non-senior branch below.
        vipTimeLabel_->setText("移动版套餐 至" + (vip ? vip->canceltime() : std::string()));
        vipTitleLabel_->setText("会员移动版");
        std::string badge = "vip_icon_normal";
        if (vip && vip->isSeniorVip()) {
            seniorVipTimeLabel_->setHidden(false);
            seniorVipTimeLabel_->setText("TV版套餐 至" + vip->seniorcanceltime());
            vipTitleLabel_->setText("会员TV版");
            badge = "vip_icon_senior";
            // The mobile date is worth a line only if that package outlasts the TV one. With raw
            // values 100 for TV and 200 for mobile both lines show; with 200 and 200, or a later
            // TV end, only the TV line does.
            const bool tvEndsFirst = NQJSONModel::integerOfText(vip->rawSeniorcanceltime()) <
                                     NQJSONModel::integerOfText(vip->rawCanceltime());
            vipTimeLabel_->setHidden(!tvEndsFirst);
            if (tvEndsFirst) {
                // Two rows start closer to the name than a single one. For a one-line name ending
                // at 127.8 the TV row is at 10 + 127.8 + 5 = 142.8 and, being 15 high, puts the
                // mobile row at 162.8. A lone row would be at 152.8.
                placeAtY(*seniorVipTimeLabel_, r + nameBottom + 5);
                placeAtY(*vipTimeLabel_, seniorVipTimeLabel_->frame().maxY() + 5);
            } else {
                placeAtY(*seniorVipTimeLabel_, r + nameBottom + 15);
            }
        } else {
            seniorVipTimeLabel_->setHidden(true);
            vipTimeLabel_->setHidden(false);
            placeAtY(*vipTimeLabel_, r + nameBottom + 15);
        }
        auto picture = ui::Image::imageNamed(badge);
        // A badge image that cannot be loaded gives a default size instead of a null dereference.
        const ui::Size size = picture ? picture->size() : ui::Size{};
        vipImageView_->setImage(picture);
        vipImageView_->setFrame(ui::Rect(10, 5, size.width, size.height));
        // The title is wider than the badge: for a badge 20 wide, spanning x 10 to 30, it spans 2
        // to 40, so the text has room on both sides.
        vipTitleLabel_->setFrame(ui::Rect(2, vipImageView_->frame().maxY(), size.width + 18, 15));
    } else {
        seniorVipTimeLabel_->setHidden(true);
        vipTimeLabel_->setHidden(true);
        vipImageView_->setHidden(true);
        vipTitleLabel_->setHidden(true);
        tipLabel_->setHidden(false);
        // With a one-line name ending at 127.8 the hint starts at 142.8 and, 40 high, ends at
        // 182.8. In a panel 282 high that is just above the order button at 190.
        placeAtY(*tipLabel_, r + nameBottom + 5);
        tipLabel_->setText(kNoMemberTip);
    }
    if (info->picture() && !info->picture()->empty()) {
        headImageView_->setImageWithURL(*info->picture());
    }
}

// Asks for the voucher count and writes it into the button's title. The request carries the stored
// user name, hence the login check first.
void NQUserInfoView::requestFilmTicketNumber() {
    if (!SettingManager::isUserLogin()) {
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVoucherCount, {SettingManager::alreadyLoginUserName()}, "GET", ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& answer) {
                      const ns::Value values = answer.value("values");
                      // An answer without values, or without a size in them, leaves the title as
                      // it was. A failed request does the same, as its handler is empty.
                      if (isEmpty(values)) {
                          return;
                      }
                      const ns::Value size = values.value("size");
                      if (isEmpty(size)) {
                          return;
                      }
                      // Printed as it came when above 0.
                      const std::string text = safeString(size);
                      // For example "3" gives 3, while "0" and "-1" both give 0.
                      const std::string count = NQJSONModel::integerOfText(text) > 0 ? text : "0";
                      filmTicketButton_->setTitleForState("我的观影券(" + count + ")", ui::ControlStateNormal);
                  }),
        [](const std::optional<net::Error>&) {});
}

// Makes the page the root of the shared pop-up, so whichever page is open can later be dismissed
// by closePopUp.
void NQUserInfoView::showPage(const std::shared_ptr<ui::ViewController>& page) {
    popViewWithNavigator_->showWithRootViewControllerWithAnimated(page, true);
}

void NQUserInfoView::closePopUp() {
    if (popViewWithNavigator_) {
        popViewWithNavigator_->close(true);
    }
}

// The panel's own observer turns this into reloadView, so callers need not redraw. Close the
// pop-up first, as the callers here do.
void NQUserInfoView::postLoginSuccess() {
    ns::NotificationCenter::shared()->post(kUserLoginSuccessNotification);
}

void NQUserInfoView::loginAction() {
    auto page = ns::make<NQLoginViewController>();
    page->setDelegate(ns::weakSelf<NQLoginViewControllerDelegate>(this));
    showPage(page);
}

void NQUserInfoView::registerAction() {
    auto page = ns::make<NQRegisterViewController>();
    page->setDelegate(ns::weakSelf<NQRegisterViewControllerDelegate>(this));
    showPage(page);
}

void NQUserInfoView::orderRecordAction() {
    showPage(std::make_shared<NQUserOrderRecordViewController>());
}

void NQUserInfoView::filmTicketAction() {
    auto page = std::make_shared<MyVoucherViewController>();
    page->setDelegate(ns::weakSelf<MyVoucherViewControllerDelegate>(this));
    showPage(page);
}

// Only asks; the logout itself happens in alertViewClickedButtonAtIndex. The tag set here is what
// that method checks.
void NQUserInfoView::logoutAction() {
    auto alert = std::make_shared<NQAlertView>("提示", "确定注销吗", ns::weakSelf<ui::AlertViewDelegate>(this),
                                               std::string("取消"), std::vector<std::string>{"确定"});
    alert->setTag(kLogoutAlertTag);
    alert->show(); // a shown alert keeps itself alive
}

void NQUserInfoView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Index 0 is "取消" and index 1 is "确定", so anything but a confirmed logout alert is ignored.
    if (alert.tag() != kLogoutAlertTag || index != 1) {
        return;
    }
    // Observers of the logout notice may release the panel; this reference keeps it alive until
    // reloadView below has finished.
    const auto keep = weak_from_this().lock();
    // The cloud history merges while the login is still stored, then the login goes.
    userCenterEngine_->resetLoginUserID();
    ns::NotificationCenter::shared()->post(kLogoutNotification);
    // Must come after the reset: while a login is still stored, reloadView would fetch or draw the
    // user again.
    reloadView();
}

void NQUserInfoView::NQLoginViewControllerDidSuccess() {
    closePopUp();
    postLoginSuccess();
}

void NQUserInfoView::NQRegisterViewControllerDidSuccessIDPassword(const std::string& name,
                                                                  const std::string& password) {
    // The pop-up stays open while the engine logs in. The engine's callbacks for success, an
    // existing login and failure each close it.
    userCenterEngine_->logInWithUserIDAndPassword(name, password);
}

// Registration by e-mail logs nobody in here: no engine call and no login notice, so the panel
// keeps its current look.
void NQUserInfoView::NQRegisterEmailDidSucess() {
    closePopUp();
}

void NQUserInfoView::NQUserCenterEngineDidLogIn(NQUserCenterEngine& /*engine*/) {
    closePopUp();
    postLoginSuccess();
}

// Handled like a fresh login, so the notice still goes out and the panel reloads.
void NQUserInfoView::NQUserCenterEngineAlreadyLoggedIn(NQUserCenterEngine& /*engine*/) {
    closePopUp();
    postLoginSuccess();
}

// Returns the panel to the logged-out look and shows the engine's message. The alert has an empty
// delegate, so its button does not reach alertViewClickedButtonAtIndex.
void NQUserInfoView::NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine& /*engine*/,
                                                               const std::string& message) {
    closePopUp();
    reloadWithUserInfo(nullptr);
    auto alert = std::make_shared<NQAlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(),
                                               std::string("确定"), std::vector<std::string>{});
    alert->show();
}

// Receives the record that reloadView asked for. Null is drawn as logged out only if nobody is
// logged in or no stored record can be read.
void NQUserInfoView::NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine& /*engine*/,
                                                                  std::shared_ptr<UserInfo> info) {
    // A refresh that brings nothing shows the stored record rather than a logged-out look.
    if (!info && SettingManager::isUserLogin()) {
        info = UserInfo::fromDictionary(SettingManager::userCenterUserInfo());
    }
    reloadWithUserInfo(info);
    // Sent after the redraw, on its own; the button keeps its earlier title until the count
    // arrives.
    requestFilmTicketNumber();
}

void NQUserInfoView::closeVoucher() {
    closePopUp();
}
