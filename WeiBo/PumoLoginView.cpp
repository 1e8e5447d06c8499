/*
 * Lays out the login dialog in the constructor, connects its events in didMake() and turns taps
 * and the Return key into calls on a weakly held delegate. The login button and the Return key
 * both reach login(), which checks the address, then the password, and passes the entries on only
 * if the delegate agrees to take them. Cancelling has two paths: the button sends a code and
 * leaves closing to the delegate, while cancel() tells the delegate and then closes. Methods that
 * call the delegate take a strong reference to the dialog, since the delegate may release it.
 */
#include "WeiBo/PumoLoginView.h"

#include "Utility/ExtensionNSString/UserCenter.h"
#include "WeiBo/PumoLoginDelegate.h"
#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQDoubleTapView.h"

#include <optional>
#include <vector>

namespace {

constexpr double kRowWidth = 276;
constexpr double kRowHeight = 33;
constexpr double kButtonWidth = 91;
constexpr double kButtonHeight = 30;

void alertTitled(const std::string& title, int tag = 0) {
    auto alert = std::make_shared<ui::AlertView>(title, "", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::optional<std::string>("确定"), std::vector<std::string>());
    alert->setTag(tag);
    alert->show();
}

// Spaces and tabs only: the check then sees the address as the user meant it.
std::string trimSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text has no first character to start from, and substr() throws when asked to start at
    // npos, so it must return before the cut.
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::shared_ptr<ui::Button> dialogButton(const ui::Rect& frame, const std::string& title, const char* background,
                                         const ui::Color& titleColor) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(ui::Color::clearColor());
    button->setBackgroundImageForState(ui::Image::imageNamed(background), ui::ControlStateNormal);
    // The font first: the title is laid out for the font it has when set.
    button->titleLabel()->setFont(ui::Font::systemFont(17));
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setTitleColorForState(titleColor, ui::ControlStateNormal);
    return button;
}

} // namespace

PumoLoginView::PumoLoginView() : ui::View(ui::Rect(0, 0, kWidth, kHeight)) {
    // The desktop is a pad: the pad layout is the one this client shows.
    pumoZazeView();
}

PumoLoginView::~PumoLoginView() = default;

// Each part is placed from the bottom edge of the one above. Counted from the logo's lower edge,
// the account row starts at 30, the password row at 71, the buttons at 122, and the content ends
// at 202.
void PumoLoginView::pumoZazeView() {
    setBackgroundColor(ui::Color::clearColor());
    contentScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, kWidth, kHeight));
    contentScrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    contentScrollView_->setBackgroundColor(ui::Color::whiteColor());
    contentScrollView_->setAlwaysBounceVertical(true);
    contentScrollView_->setScrollEnabled(true);
    addSubview(contentScrollView_);

    const double width = contentScrollView_->frame().width();
    tapView_ = std::make_shared<NQDoubleTapView>(ui::Rect(0, 0, width, kHeight));
    tapView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    tapView_->setBackgroundColor(ui::Color::clearColor());
    // Added before the logo, rows and buttons, so it lies beneath them: they get their own touches
    // and it gets those on the free area.
    contentScrollView_->addSubview(tapView_);

    auto logo = ui::Image::imageNamed("pumo_login_logo.png");
    const ui::Size logoSize = logo->size();
    // Scales the logo to the full width and keeps its proportions: 1390 x 200 becomes 695 x 100. A
    // logo without a width gets height 0 instead of a division by zero.
    const double logoHeight = logoSize.width > 0 ? width * logoSize.height / logoSize.width : 0;
    picView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, logoHeight));
    picView_->setImage(logo);
    contentScrollView_->addSubview(picView_);

    auto userRow = entryRow(picView_->frame().maxY() + 30, "帐号:", userLabel_, userTextField_);
    userTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
    auto passwordRow = entryRow(userRow->frame().maxY() + 8, "密码:", passwordLabel_, passwordTextField_);
    passwordTextField_->setSecureTextEntry(true);
    passwordTextField_->setClearsOnBeginEditing(true);

    const double centre = width / 2;
    const double buttonsY = passwordRow->frame().maxY() + 18;
    // The pair is centred with a gap of 50: at width 695 the centre is 347.5, login spans 231.5 to
    // 322.5 and cancel 372.5 to 463.5.
    loginBtn_ = dialogButton(ui::Rect(centre - kButtonWidth - 25, buttonsY, kButtonWidth, kButtonHeight), "登录",
                             "pumo_loginBtn.png", ui::Color::whiteColor());
    contentScrollView_->addSubview(loginBtn_);
    cacelBtn_ = dialogButton(ui::Rect(centre + 25, buttonsY, kButtonWidth, kButtonHeight), "取消", "pumo_cacelBtn.png",
                             ui::Color::blackColor());
    contentScrollView_->addSubview(cacelBtn_);
    contentScrollView_->setContentSize(ui::Size{picView_->frame().width(), cacelBtn_->frame().maxY() + 50});
}

// Needs contentScrollView_ to exist, since the row is centred in it and added to it: (695 - 276) /
// 2 puts it at x 209.5. The label and field references are the members to fill; the returned row
// lets the caller stack the next one below.
std::shared_ptr<ui::View> PumoLoginView::entryRow(double y, const std::string& caption,
                                                  std::shared_ptr<ui::Label>& label,
                                                  std::shared_ptr<ui::TextField>& field) {
    auto row = std::make_shared<ui::View>(
        ui::Rect((contentScrollView_->frame().width() - kRowWidth) / 2, y, kRowWidth, kRowHeight));
    row->setBackgroundColor(ui::Color::clearColor());
    auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kRowWidth, kRowHeight));
    background->setImage(ui::Image::imageNamed("pumo_login_inputBg.png"));
    row->addSubview(background);
    label = std::make_shared<ui::Label>(ui::Rect(6, 0, 40, kRowHeight));
    label->setText(caption);
    label->setTextColor(ui::Color::blackColor());
    label->setFont(ui::Font::systemFont(15));
    label->setBackgroundColor(ui::Color::clearColor());
    row->addSubview(label);
    field = std::make_shared<ui::TextField>(ui::Rect(46, 0, 224, kRowHeight));
    field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    field->setBackgroundColor(ui::Color::clearColor());
    field->setTextColor(ui::Color::blackColor());
    field->setFont(ui::Font::systemFont(15));
    field->setTextAlignment(ui::TextAlignment::Left);
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    row->addSubview(field);
    contentScrollView_->addSubview(row);
    return row;
}

// This cannot be done in the constructor, where no shared pointer owns the object yet and a weak
// reference to it would be empty.
void PumoLoginView::didMake() {
    contentScrollView_->setDelegate(ns::weakSelf<ui::ScrollViewDelegate>(this));
    tapView_->setDelegateTapView(ns::weakSelf<NQDoubleTapViewDelegate>(this));
    userTextField_->setDelegate(ns::weakSelf<ui::TextFieldDelegate>(this));
    passwordTextField_->setDelegate(ns::weakSelf<ui::TextFieldDelegate>(this));
    loginBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { login(); }, ui::ControlEventTouchUpInside);
    cacelBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { cancelLogin(); }, ui::ControlEventTouchUpInside);
}

void PumoLoginView::show(bool /*animated*/) {
    // The pad places the dialog in the caller's screen, through the sharing engine's result delegate.
    WeiboSharedEngine::sharedWeiboSharedEngine()->showLoginView(weak_from_this().lock());
}

void PumoLoginView::close(bool /*animated*/) {
    resignFields();
    removeFromSuperview();
}

void PumoLoginView::resignFields() {
    userTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
}

// The trimmed copy serves the check alone; login() passes on the text as typed. A non-zero result
// from check_email_format counts as malformed. A blank entry also gets the focus, a malformed one
// only the alert.
bool PumoLoginView::isValidEmail(const std::string& text) {
    const std::string trimmed = trimSpacesAndTabs(text);
    if (trimmed.empty()) {
        alertTitled("登录邮箱不可为空");
        userTextField_->becomeFirstResponder();
        return false;
    }
    if (check_email_format(trimmed.c_str())) {
        alertTitled("请使用邮箱登录", kMalformedEmailAlertTag);
        return false;
    }
    return true;
}

bool PumoLoginView::isValidPassword(const std::string& text) {
    if (text.empty()) {
        alertTitled("登录密码不可为空");
        passwordTextField_->becomeFirstResponder();
        return false;
    }
    return true;
}

void PumoLoginView::login() {
    const auto keep = weak_from_this().lock();
    // The || stops at the first failure, so one attempt raises at most one alert.
    if (!isValidEmail(userTextField_->text()) || !isValidPassword(passwordTextField_->text())) {
        return;
    }
    auto receiver = delegate();
    if (!receiver || !receiver->answersLoginDelegateWithUserIDPassword()) {
        return;
    }
    resignFields();
    receiver->loginDelegateWithUserIDPassword(userTextField_->text(), passwordTextField_->text());
}

void PumoLoginView::cancelLogin() {
    const auto keep = weak_from_this().lock();
    if (auto receiver = delegate()) {
        receiver->pumoLoginViewDidReceiveAuthorizeCode(*this, kCancelCode);
    }
}

void PumoLoginView::cancel() {
    const auto keep = weak_from_this().lock();
    resignFields();
    if (auto receiver = delegate()) {
        receiver->pumoLoginViewCancel(*this, true);
    }
    // Still needs the dialog, even if the delegate has just released it; keep makes that hold.
    close(false);
}

void PumoLoginView::downloadPumo() {
    const std::string page = ShareConfiguration::shared()->pumoStorePage;
    if (!page.empty()) {
        ui::Application::sharedApplication()->openURL(page);
    }
}

void PumoLoginView::singleTap(NQDoubleTapView* /*view*/) {
    resignFields();
}

void PumoLoginView::doubleTap(NQDoubleTapView* /*view*/) {
    resignFields();
}

bool PumoLoginView::textFieldShouldReturn(ui::TextField& /*field*/) {
    // Has to come before login(): a failed check there gives an empty field the focus, which
    // resigning afterwards would take away again.
    resignFields();
    login();
    return true;
}

bool PumoLoginView::textFieldShouldBeginEditing(ui::TextField& field) {
    editingTextField_ = &field;
    return true;
}

void PumoLoginView::textFieldDidBeginEditing(ui::TextField& field) {
    editingTextField_ = &field;
}

bool PumoLoginView::textFieldShouldEndEditing(ui::TextField& /*field*/) {
    return true;
}

void PumoLoginView::textFieldDidEndEditing(ui::TextField& field) {
    // When the focus moves between fields, the new one may already be recorded before the old one
    // ends; the comparison keeps the old field's end from clearing it.
    if (editingTextField_ == &field) {
        editingTextField_ = nullptr;
    }
}
