/*
 * Shows the scanner on a page and decides what happens with each code it reads. didMake embeds the
 * scanning controller, didMoveToWindow turns capture on and off, and a result arrives in
 * zxingControllerDidScanResult. From there a web address waits for an alert, a login code for the
 * service's answer, and the remaining kinds restart scanning at once. widController_ is the state
 * that the steps share: a cancel resets it, and answers or window changes that come later check it
 * before going on.
 */
#include "Player/code/MyPage/Services/NQScanningView.h"

#include "Player/code/MyPage/Services/NQScanLogin.h"
#include "Player/code/MyPage/Services/NQScanningController.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/media/BarcodeReader.h"
#include "platform/media/CaptureSource.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQAddLoadingDelegate.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutocloseToastView.h"

#include <vector>

namespace {

// The three sizes belong together: 5 + 500 + 5 makes the 510 of the frame image, so the picture
// sits inside its border.
constexpr double kFrameSide = 510;
constexpr double kPictureInset = 5;
constexpr double kPictureSide = 500;
constexpr const char* kSuccessTip = "同步登录成功";
constexpr const char* kExpiredTip = "登录信息已过期,请重新登录";
constexpr const char* kNotWebAddressTip = "只能在浏览器中打开网页地址";

} // namespace

NQScanningView::NQScanningView(const ui::Rect& frame) : ui::View(frame) {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText("正在扫描二维码......");
    titleLabel_->setFont(ui::Font::systemFont(20));
    titleLabel_->setTextColor(ui::Color(0, 160 / 255.0, 233 / 255.0, 1));
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    // The label must have its final size before it is measured: its width centres it, and its
    // height places the frame image 20 below it.
    titleLabel_->sizeToFit();
    const ui::Size label = titleLabel_->frame().size;
    titleLabel_->setFrame(ui::Rect((frame.size.width - label.width) / 2, 40, label.width, label.height));
    addSubview(titleLabel_);

    frameView_ = std::make_shared<ui::ImageView>(
        ui::Rect((frame.size.width - kFrameSide) / 2, 40 + label.height + 20, kFrameSide, kFrameSide));
    frameView_->setImage(ui::Image::imageNamed("codescanning"));
    addSubview(frameView_);
}

// widController() hands out shared pointers, so the controller may outlive this view. It is
// stopped and loses its delegate here instead of being left running.
NQScanningView::~NQScanningView() {
    if (widController_) {
        widController_->stopCapture();
        widController_->setDelegate({});
    }
}

void NQScanningView::didMake() {
    widController_ = ns::make<NQScanningController>(ns::weakSelf<media::ZXingDelegate>(this), false, false, 1);
    const ui::Point corner = frameView_->frame().origin;
    // The controller's view is placed in this view's coordinates, moved in by the border on both
    // axes.
    widController_->view()->setFrame(
        ui::Rect(corner.x + kPictureInset, corner.y + kPictureInset, kPictureSide, kPictureSide));
    addSubview(widController_->view());

    scanLine_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("scan_line.png"));
    scanLine_->setBackgroundColor(ui::Color::clearColor());
    scanLine_->setAlpha(0.6);
    // Added after the controller's view, so the line is drawn over the picture.
    addSubview(scanLine_);
    scanAnimation();

    // Limits the scanner to QR codes; other barcode kinds give no result here.
    widController_->setReaders({media::BarcodeReader({media::BarcodeKind::QRCode})});
    widController_->setSoundToPlay(ns::Bundle::mainBundle()->pathForResource("beep-beep", "aiff"));
}

void NQScanningView::setCaptureSource(std::shared_ptr<media::CaptureSource> source) {
    // Has an effect only between didMake and a cancel, while there is a controller; otherwise the
    // source is dropped.
    if (widController_) {
        widController_->setCaptureSource(std::move(source));
    }
}

void NQScanningView::didMoveToWindow() {
    if (!widController_) {
        return;
    }
    // The embedded controller hears of its view's appearance from here: capture runs only while on screen.
    if (window()) {
        widController_->viewWillAppear(true);
        widController_->viewDidAppear(true);
    } else {
        widController_->viewDidDisappear(true);
    }
}

void NQScanningView::scanAnimation() {
    // The numbers are fixed, not taken from the frame. They fit a view 844 wide, where the picture
    // starts at (844 - 510) / 2 + 5 = 172, and the travel from 89 to 589 equals the picture's side
    // of 500. Change them together with the sizes above.
    scanLine_->setFrame(ui::Rect(172, 89, 500, 10));
    // Each sweep starts the next from its completion, after jumping back to the top. The guard
    // ties that call to the view's lifetime, so the loop does not go on after the view is gone.
    ui::View::animate(
        kScanSeconds, 0, ui::ViewAnimationOptionCurveLinear,
        [this] { scanLine_->setFrame(ui::Rect(172, 589, 500, 10)); },
        ns::guard(this, [this](bool) { scanAnimation(); }));
}

void NQScanningView::showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

void NQScanningView::restartScanning() {
    if (!widController_) {
        return;
    }
    // Stopped even when the view is off screen; only the start depends on the window. The start
    // goes through the same two calls as didMoveToWindow.
    widController_->stopCapture();
    if (!window()) {
        return; // off screen the camera stays off
    }
    widController_->viewWillAppear(true);
    widController_->viewDidAppear(true);
}

void NQScanningView::zxingControllerDidScanResult(media::ZXingWidgetController& /*controller*/,
                                                  const std::string& text) {
    // There is no default case, so a new Kind needs its own branch here. A branch that neither
    // restarts nor leaves an alert or a request pending would leave the scanner idle.
    switch (NQScanLogin::kindOfText(text)) {
    case NQScanLogin::Kind::Blank:
        restartScanning();
        return;
    case NQScanLogin::Kind::WebAddress: {
        // The alert's callback gets only the alert and a button index, so the address has to be
        // kept until then.
        urlString_ = text;
        auto alert = std::make_shared<ui::AlertView>("是否在浏览器中打开此连接？", text,
                                                     ns::weakSelf<ui::AlertViewDelegate>(this), std::string("取消"),
                                                     std::vector<std::string>{"确定"});
        alert->setTag(kOpenAddressAlertTag);
        alert->show();
        return;
    }
    case NQScanLogin::Kind::LoginCode:
        sendScanLogin(text);
        return;
    case NQScanLogin::Kind::TooLong:
    case NQScanLogin::Kind::ControlCharacter:
    case NQScanLogin::Kind::OtherScheme:
        showTip(NQScanLogin::refusalText(NQScanLogin::kindOfText(text)));
        restartScanning();
        return;
    }
}

void NQScanningView::sendScanLogin(const std::string& text) {
    // Another screen is logged in as this user: without one nothing is sent.
    if (!SettingManager::isUserLogin()) {
        showTip(AlertTexts::kLoginFirstTip);
        return;
    }
    // Put up before the request is sent, so that the outcome finds the loading display there to
    // remove.
    if (auto host = loadingDelegate()) {
        host->addLoading(kLoadingType);
    }
    NQScanLogin::send(text, ns::guard(this, [this](bool succeeded, const std::string& code) {
                          handleScanResultErrorCode(succeeded, code);
                      }));
}

void NQScanningView::handleScanResultErrorCode(bool success, const std::string& errorCode) {
    if (!widController_) {
        // The cancel has already removed the loading display, so nothing is left to tidy up.
        return; // cancelled meanwhile
    }
    if (auto host = loadingDelegate()) {
        host->removeLoading();
    }
    if (success) {
        showTip(kSuccessTip);
        restartScanning();
        return;
    }
    // An expired login cannot be cured by another try, so the stored user is reset and no retry is
    // offered.
    if (errorCode == NQScanLogin::kExpiredCode) {
        showTip(kExpiredTip);
        SettingManager::resetUserInfo();
        return;
    }
    std::shared_ptr<NQAlertView> alert = NQAlertView::alertWithIdentifier(
        kScanLoginFailedAlertId, ns::weakSelf<ui::AlertViewDelegate>(this), std::string("取消"), {"重试"});
    // Without an alert for this identifier one is built with fixed text. The tag is set afterwards
    // for either, since the callback tells alerts apart by tag alone.
    if (!alert) {
        alert = std::make_shared<NQAlertView>("", "同步登录失败, 是否重试?", ns::weakSelf<ui::AlertViewDelegate>(this),
                                              std::string("取消"), std::vector<std::string>{"重试"});
    }
    alert->setTag(kScanLoginFailedAlertTag);
    alert->show();
}

void NQScanningView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Both buttons lead here: a retry means scanning the code again, not sending the old text once
    // more.
    if (alert.tag() == kScanLoginFailedAlertTag) {
        restartScanning();
        return;
    }
    if (alert.tag() != kOpenAddressAlertTag) {
        return;
    }
    // Index 1 is the confirming button; any other choice goes back to scanning.
    if (index != 1 || urlString_.empty()) {
        restartScanning();
        return;
    }
    // Only an address that is itself http(s) opens, as one argument; a text merely holding one does not.
    const auto address = NQScanLogin::openableAddress(urlString_);
    if (!address || !ui::Application::shared()->canOpenURL(*address)) {
        showTip(kNotWebAddressTip);
        restartScanning();
        return;
    }
    // The user is leaving for the browser, so capture stops and is not restarted here.
    if (widController_) {
        widController_->stopCapture();
    }
    ui::Application::shared()->openURL(*address);
}

void NQScanningView::zxingControllerDidCancel(media::ZXingWidgetController& /*controller*/) {
    // Without this local reference the reset below could destroy the controller while one of its
    // methods is still running.
    const auto keep = widController_; // the controller is still in its own call
    widController_.reset();
    if (auto host = loadingDelegate()) {
        host->removeLoading();
    }
}

void NQScanningView::rotateToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/) {
    // The capture source hands its pictures over upright whichever way the screen is turned, so the embedded
    // picture keeps its turn.
}
