/*
 * Adapts the general scanning controller to this app and adds a second way in for devices without
 * a camera. The constructors only store settings; didMake then builds the back button and the
 * overlay and starts listening for finished movies, and loadView puts the pieces on the view. On
 * the picture path, choosePicture lists files and shows a sheet, the sheet's callback turns an
 * index into a path, and scanPictureFile feeds that picture to the same capture machinery the
 * camera uses. offeredPictures_ links the sheet to its callback.
 */
#include "Player/code/MyPage/Services/NQScanningController.h"

#include "Utility/DeviceManager.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/BarcodeReader.h"
#include "platform/media/CaptureSource.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "ui/NQAutocloseToastView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

constexpr const char* kNoPicturesTip = "文稿文件夹中没有图片，请先放入二维码图片";
constexpr const char* kUnreadablePictureTip = "无法读取这张图片";
constexpr const char* kNoCodeInPictureTip = "图片中没有找到二维码";

// Goes by the extension alone, in either letter case: "A.JPG" counts. A file named just ".png" has
// no extension for std::filesystem and is left out.
bool isPictureName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

void showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

bool isPhone() {
    return ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Phone;
}

} // namespace

// The shorter form shows the licence button; only the longer one can turn it off.
NQScanningController::NQScanningController(std::weak_ptr<media::ZXingDelegate> delegate, bool showCancel, bool oneDMode,
                                           std::int32_t scanType)
    : NQScanningController(std::move(delegate), showCancel, oneDMode, true, scanType) {}

NQScanningController::NQScanningController(std::weak_ptr<media::ZXingDelegate> delegate, bool showCancel, bool oneDMode,
                                           bool showLicense, std::int32_t scanType)
    : ZXingWidgetController(std::move(delegate), showCancel, oneDMode, showLicense), scanType_(scanType),
      showLicense_(showLicense) {
    setTitle(kTitle);
}

// Anything that needs a weak reference to this object is set up here and not in the constructor,
// where no shared owner exists yet.
void NQScanningController::didMake() {
    addBackLeftBarButtonItem();
    ui::Rect frame = ui::Screen::mainScreen()->bounds();
    if (scanType_ == 1) {
        // Only the origin moves, to 64 from system version 7.0 on and to 44 before it. The type is
        // read here once, so a later setScanType does not move the overlay.
        frame.origin = {0, DeviceManager::sysVersionCompareWith("7.0") >= 0 ? 64.0 : 44.0};
    }
    overlay_ = ns::make<OverlayView>(frame, showsCancel(), isOneDMode(), showLicense_);
    overlay_->setDelegate(ns::weakSelf<CancelDelegate>(this));
    ns::NotificationCenter::shared()->addObserver(
        ns::weakSelf(this), kMoviePlayerDidFinishNotification, nullptr,
        [this](const ns::Notification& notification) { moviePlayerDidFinish(notification); });
}

void NQScanningController::loadView() {
    ZXingWidgetController::loadView();
    view()->setBackgroundColor(ui::Color::whiteColor());
    if (isPhone()) {
        view()->addSubview(overlay_);
    }
    // With a camera the method ends here and pictureButton_ stays null, which choosePicture has to
    // allow for.
    if (media::CaptureSource::camera()) {
        return;
    }
    const ui::Size size = view()->bounds().size;
    pictureButton_ = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    pictureButton_->setTitleForState(std::string("从图片识别二维码"), ui::ControlStateNormal);
    // Centred, with its lower edge 20 above the bottom: in a 320 x 480 view it starts at (60, 420)
    // and ends at 460. The flexible margins keep it there when the view is resized.
    pictureButton_->setFrame(ui::Rect((size.width - 200) / 2, size.height - 60, 200, 40));
    pictureButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                        ui::ViewAutoresizingFlexibleRightMargin |
                                        ui::ViewAutoresizingFlexibleTopMargin);
    pictureButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { choosePicture(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(pictureButton_);
}

std::vector<std::string> NQScanningController::pictureFiles() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path folder = ns::Sandbox::shared()->documents();
    // A folder that cannot be opened gives the end iterator and so an empty list; an error while
    // stepping ends the loop with the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // symlink_status: a link is never followed out of the folder.
        if (fs::is_regular_file(it->symlink_status()) && isPictureName(it->path())) {
            names.push_back(it->path().filename().string());
        }
    }
    // Sorted before the cut, because a directory is listed in no set order: of 25 pictures the
    // first 20 by name are kept, the same ones each time. The order is by bytes, so "B.png" comes
    // before "a.png".
    std::sort(names.begin(), names.end());
    if (names.size() > kMaxPictures) {
        names.resize(kMaxPictures);
    }
    return names;
}

void NQScanningController::choosePicture() {
    // Kept as a member because the sheet reports only a button index; the list must stay as it was
    // shown until the click arrives.
    offeredPictures_ = pictureFiles();
    if (offeredPictures_.empty()) {
        showTip(kNoPicturesTip);
        return;
    }
    auto sheet = std::make_shared<ui::ActionSheet>("选择二维码图片", ns::weakSelf<ui::ActionSheetDelegate>(this),
                                                   std::string("取消"), std::nullopt, offeredPictures_);
    sheet->showFromRectInViewAnimated(pictureButton_ ? pictureButton_->frame() : view()->bounds(), view(), true);
}

void NQScanningController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    const int first = sheet.firstOtherButtonIndex();
    // Filters out the cancel button and an index outside the list. With the first picture at
    // button 1, a click on button 2 picks offeredPictures_[1].
    if (first < 0 || index < first || index - first >= static_cast<int>(offeredPictures_.size())) {
        return;
    }
    scanPictureFile(ns::Sandbox::shared()->documents() + "/" + offeredPictures_[index - first]);
}

void NQScanningController::scanPictureFile(const std::string& path) {
    const auto picture = ui::Image::imageWithContentsOfFile(path);
    if (!picture) {
        showTip(kUnreadablePictureTip);
        return;
    }
    // The reader would look at a picture without a code for ever without a word: say so at once.
    if (!media::BarcodeReader({media::BarcodeKind::QRCode}).decode(*picture)) {
        showTip(kNoCodeInPictureTip);
        return;
    }
    // Shown once: a stop (every restart after a result) forgets it, so a code is not sent again and again.
    auto source = media::CaptureSource::injected();
    setCaptureSource(source);
    // The order counts: the stop comes before the picture is pushed, since a stop would make the
    // source forget it. The two appearance calls then start capture again on the new source, and
    // the frame goes in last.
    stopCapture();
    viewWillAppear(true);
    viewDidAppear(true);
    source->pushFrame(picture);
}

void NQScanningController::addBackLeftBarButtonItem() {
    auto normal = ui::Image::imageNamed("nav_back_normal");
    // Without the image the button still gets a 44 x 44 area that can be tapped.
    auto button = std::make_shared<ui::Button>(ui::Rect({0, 0}, normal ? normal->size() : ui::Size{44, 44}));
    button->setImageForState(normal, ui::ControlStateNormal);
    button->setImageForState(ui::Image::imageNamed("nav_back_select"), ui::ControlStateHighlighted);
    button->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            // There is no navigator when the controller is embedded in another view; the tap then
            // does nothing.
            if (auto navigator = navigationController()) {
                navigator->popViewControllerAnimated(true);
            }
        },
        ui::ControlEventTouchUpInside);
    navigationItem_.setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
    backButton_ = button;
}

void NQScanningController::viewWillAppear(bool animated) {
    ZXingWidgetController::viewWillAppear(animated);
    const auto navigator = navigationController();
    if (navigator && backButton_ && navigator->navigationBar()) {
        navigator->navigationBar()->addSubview(backButton_);
    }
}

void NQScanningController::viewWillDisappear(bool animated) {
    ZXingWidgetController::viewWillDisappear(animated);
    if (backButton_) {
        // The bar belongs to the navigator and outlives this page, so a button left on it would
        // show over the next page.
        backButton_->removeFromSuperview();
    }
}

bool NQScanningController::isOnScreen() {
    // The loaded check comes first, so view() is asked only once there is a view.
    return isViewLoaded() && view()->window() != nullptr;
}

void NQScanningController::moviePlayerDidFinish(const ns::Notification& /*notification*/) {
    // A movie ending elsewhere must not turn the camera on behind the user's back.
    if (!isOnScreen()) {
        return;
    }
    // Stopped without a cancel: the page embedding the scanner would take a cancel for the end of scanning.
    stopCapture();
    startCapture();
    // Puts the overlay back if it was taken off the view meanwhile; one that still has a superview
    // is left alone.
    if (isPhone() && overlay_->superview() == nullptr) {
        view()->addSubview(overlay_);
    }
    // Removes the marks of the previous scan. setPoints also gives the overlay its translucent
    // white background, even for an empty list.
    overlay_->setPoints({});
}
