/*
 * Covers the launch with a full-screen picture, either the cached booting ad or a boot picture
 * from the table, and closes after a countdown or a page curl. didMake hooks up the gestures and
 * asks for the local ad; show picks the picture, sets counter_ and starts the one-second timer.
 * The timer ends in onBootingShowFinished, a touch in the corner in onBootingViewJump; both post
 * kBootingShowFinishedNotification and close. With nothing to show, the notification is still
 * posted, with "0".
 */
#include "Player/code/AppShell/NQBootingView.h"

#include "Player/code/AppShell/BootImageCommand.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "advertising/NQMovieAdvertiseData.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "service/ImageCacheManager.h"
#include "ui/NQImageView.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kWidth = 1024;
constexpr double kHeight = 768;
constexpr double kCounterSide = 57;

// Set when a page curl starts and cleared in its completion block; cornerGesture ignores touches
// in between, on whichever booting view they fall.
bool gCurling = false; // main thread

ui::Size imageSize(const char* name) {
    const auto image = ui::Image::imageNamed(name);
    return image ? image->size() : ui::Size{};
}

} // namespace

NQBootingView::NQBootingView(const ui::Rect& frame) : NQCustomPopView(frame) {
    viewBack()->setBackgroundColor(ui::Color::clearColor());
    const ui::Rect full(0, 0, kWidth, kHeight);
    auto content = viewContent();
    content->setFrame(full);
    content->setBackgroundColor(ui::Color::clearColor());
    content->setClipsToBounds(true);

    viewImgAdvertise_ = std::make_shared<ui::ImageView>(full);
    viewImgAdvertise_->setBackgroundColor(ui::Color::clearColor());
    const ui::Size corner = imageSize("bootAdvertiseAnimationImage1");
    bendingAngleView_ = std::make_shared<ui::ImageView>(
        ui::Rect(kWidth - corner.width, kHeight - corner.height, corner.width, corner.height));
    std::vector<std::shared_ptr<ui::Image>> frames;
    // Picture 4 fills four of the ten frames, so the animation rests on it for 40 percent of a
    // cycle before running back to 1.
    for (int n : {1, 2, 3, 4, 4, 4, 4, 3, 2, 1}) {
        frames.push_back(ui::Image::imageNamed(ns::format("bootAdvertiseAnimationImage%d", n)));
    }
    bendingAngleView_->setAnimationImages(std::move(frames));
    bendingAngleView_->setAnimationDuration(kCornerCycleSeconds);
    bendingAngleView_->setAnimationRepeatCount(0);
    viewImgAdvertise_->addSubview(bendingAngleView_);
    content->addSubview(viewImgAdvertise_);

    backView_ = std::make_shared<ui::View>(full);
    backView_->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(0.2, 0.2, 0.2, 1));
    content->addSubview(backView_);
    // The gray view waits behind the picture until onBootingViewJump brings it forward as the page
    // under the curl.
    content->sendSubviewToBack(backView_.get());

    const double screenHeight = ui::Screen::mainScreen()->bounds().height();
    // The x position comes from the screen's height: at 1024 the button spans 957 to 1014, 10
    // points short of the content's right edge.
    btnCounter_ = std::make_shared<ui::Button>(
        ui::Rect(screenHeight - kCounterSide - 10, 10, kCounterSide, kCounterSide), ui::ButtonType::Custom);
    btnCounter_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    btnCounter_->setBackgroundImageForState(ui::Image::imageNamed("mp_advertise_counter_bg.png"),
                                            ui::ControlStateNormal);
    btnCounter_->titleLabel()->setFont(ui::Font::systemFont(18));
    btnCounter_->setTitleColorForState(ui::Color::colorWithRedGreenBlueAlpha(159 / 255.0, 7 / 255.0, 7 / 255.0, 1),
                                       ui::ControlStateNormal);
    content->addSubview(btnCounter_);

    recognizerView_ = std::make_shared<ui::View>(full);
    recognizerView_->setBackgroundColor(ui::Color::clearColor());
    content->addSubview(recognizerView_);
    // Lying on top, the clear view receives the touches for the whole picture, the counter
    // included.
    content->bringSubviewToFront(recognizerView_.get());

    bCloseWhenClickBack = 0;
    bShowAtCenter = 1;
    bShowAtBottom = 0;
    setFLeftSpace(0);
    setFRightSpace(0);
    setFTopSpace(0);
    setFBottomSpace(0);
}

void NQBootingView::didMake() {
    auto gesture = ns::guard(this, [this](ui::GestureRecognizer& recognizer) { cornerGesture(recognizer); });
    auto tap = std::make_shared<ui::TapGestureRecognizer>(gesture);
    recognizerView_->addGestureRecognizer(tap);
    swipe_ = std::make_shared<ui::SwipeGestureRecognizer>(gesture);
    swipe_->setDirection(ui::SwipeGestureRecognizerDirectionUp);
    recognizerView_->addGestureRecognizer(swipe_);

    auto center = ns::NotificationCenter::shared();
    // The observer is registered before the ad is requested below, so a load reported during that
    // call is not missed.
    adLoadObservation_ =
        center->addObserver(kNQAdDidLoadNotification, nullptr,
                            ns::guard(this, [this](const ns::Notification& n) { adDidLoadNotification(n); }));
    adFinishObservation_ = center->addObserver(kNQAdDidFinishNotification, nullptr, [](const ns::Notification&) {});
    // The booting ad from its cache file (the home page refreshes the file from the network for the next start).
    NQAdvertiseManager::sharedManager()->requestLocalADWithType(kBootAdType);
}

NQBootingView::~NQBootingView() {
    adLoadObservation_.reset();
    adFinishObservation_.reset();
    if (closeTimer_) {
        closeTimer_->invalidate();
    }
    NQAdvertiseManager::sharedManager()->removeAdWithType(kBootAdType);
}

bool NQBootingView::isCurling() {
    return gCurling;
}

ui::Rect NQBootingView::cornerHitArea() {
    const ui::Size s = imageSize("bootAdvertiseBendingAngle");
    // The area is twice the corner picture each way, to be easier to hit: a picture of 100 by 80
    // gives 200 by 160, starting at (824, 608).
    return ui::Rect(kWidth - 2 * s.width, kHeight - 2 * s.height, 2 * s.width, 2 * s.height);
}

// Gives nullptr for a blank address, a picture not in the cache, or a file that does not decode.
// Deleting such a file lets shouldShowCMSBooting find it absent next time and ask for it again.
std::shared_ptr<ui::Image> NQBootingView::cachedPicture(const std::string& url) {
    if (isBlankString(url) || !ImageCacheManager::isExistFileFromUrlStringWithType(url, kAdImageCacheType)) {
        return nullptr;
    }
    const std::string path = ImageCacheManager::getLocalFilePathFromUrlStringWithType(url, kAdImageCacheType);
    auto image = ui::Image::imageWithContentsOfFile(path);
    if (!image) {
        // A broken download would otherwise stay "cached" for good.
        ns::log::warning("boot screen: the cached picture " + path + " is no image; skipped");
        ImageCacheManager::deleteCacheImageWithUrlAndType(url, kAdImageCacheType);
    }
    return image;
}

void NQBootingView::show(bool animated) {
    enum class Path { Ad, Picture, None } path = Path::None;
    // The two checks do more than test: on success they have already set the picture, and the ad
    // check has opened the ad. The boot pictures, and the step of their stored index, are reached
    // only when no ad is shown.
    if (SettingManager::isAdvertiseConfiged() && shouldShowAdBooting()) {
        path = Path::Ad;
    } else if (shouldShowCMSBooting()) {
        path = Path::Picture;
    }
    bendingAngleView_->startAnimating();
    if (path == Path::None) {
        // Nothing goes on screen and no timer starts; this call also stops the corner animation
        // started above.
        onBootingShowFinished("0");
        return;
    }
    if (path == Path::Ad) {
        // Without ad data the count is 0: the view shows "0" and closes on the first tick.
        counter_ = adViewBooting_ && adViewBooting_->adData() ? adViewBooting_->adData()->adDuration() : 0;
    } else {
        counter_ = kBootPictureSeconds;
    }
    NQCustomPopView::show(animated);
    // Comes after the view is shown, since the direction is worked out in window coordinates.
    updateSwipeDirection();
    btnCounter_->setTitleForState(ns::format("%d", counter_), ui::ControlStateNormal);
    startCloseViewTimer();
}

bool NQBootingView::shouldShowAdBooting() {
    const auto rows = BootImageCommand::searchNotOutOfDateByPriority(BootImageCommand::kAdPriority);
    if (rows.empty()) {
        return false;
    }
    // Only the ad row with the lowest ID is tried; if its picture is not cached, show falls back
    // to the boot pictures.
    auto image = cachedPicture(rows.front().name);
    if (!image) {
        return false;
    }
    viewImgAdvertise_->setImage(image);
    NQAdvertiseManager::sharedManager()->openAdWithType(kBootAdType);
    return true;
}

bool NQBootingView::shouldShowCMSBooting() {
    const auto rows = BootImageCommand::searchNotOutOfDateExceptPriority(BootImageCommand::kAdPriority);
    if (rows.empty()) {
        return false;
    }
    const int count = static_cast<int>(rows.size());
    // The index steps on from the last stored one and wraps: with three rows, 0 gives 1 and 2
    // gives 0. A negative index starts at 0.
    const int stored = SettingManager::getBootingIndex();
    // Widened: a settings file may hold any stored index, the largest int included.
    const int position = stored < 0 ? 0 : static_cast<int>((static_cast<long long>(stored) + 1) % count);
    SettingManager::setBootingIndex(position);
    if (auto image = cachedPicture(rows[position].name)) {
        viewImgAdvertise_->setImage(image);
        return true;
    }
    // The row in turn has no usable picture, so the first cached one is shown and its index
    // stored. Rows passed on the way are requested for download; if none is cached, that is every
    // row, and the stored index stays at position.
    for (int i = 0; i < count; ++i) {
        if (auto image = cachedPicture(rows[i].name)) {
            viewImgAdvertise_->setImage(image);
            SettingManager::setBootingIndex(i);
            return true;
        }
        ImageCacheManager::addCacheImageViaWifiWithUrlAndType(rows[i].name, kAdImageCacheType);
    }
    return false;
}

// Finds which way the view's own "up" points in the window, by converting two points 100 apart,
// and lets the larger component decide. Unrotated, dy is -100 and the swipe is up; with the view's
// top turned to the right, dx is 100 and the swipe is right.
void NQBootingView::updateSwipeDirection() {
    const ui::Point bottom = recognizerView_->convertPointToView({0, 100}, nullptr);
    const ui::Point top = recognizerView_->convertPointToView({0, 0}, nullptr);
    const double dx = top.x - bottom.x;
    const double dy = top.y - bottom.y;
    if (std::fabs(dx) > std::fabs(dy)) {
        swipe_->setDirection(dx > 0 ? ui::SwipeGestureRecognizerDirectionRight
                                    : ui::SwipeGestureRecognizerDirectionLeft);
    } else {
        swipe_->setDirection(dy > 0 ? ui::SwipeGestureRecognizerDirectionDown : ui::SwipeGestureRecognizerDirectionUp);
    }
}

void NQBootingView::startCloseViewTimer() {
    if (closeTimer_) {
        return;
    }
    closeTimer_ =
        ns::Timer::scheduled(1.0, true, ns::guard(this, [this] { onCloseViewTimerFun(); }), ns::RunLoopMode::Common);
}

void NQBootingView::stopCloseViewTimer() {
    if (closeTimer_ && closeTimer_->isValid()) {
        closeTimer_->invalidate();
    }
    closeTimer_.reset();
}

// Shows the count first and lowers it afterwards. Starting from 3, the ticks show 3, 2 and 1, and
// the fourth one finds 0 and finishes.
void NQBootingView::onCloseViewTimerFun() {
    if (counter_ != 0) {
        btnCounter_->setTitleForState(ns::format("%d", counter_), ui::ControlStateNormal);
    } else {
        stopCloseViewTimer();
        onBootingShowFinished("1");
    }
    --counter_;
}

void NQBootingView::onBootingShowFinished(const std::string& finished) {
    // An ad view exists only if its load was reported; it gets the outcome as a flag, "1" being
    // true, before the notification carries the same text to the observers.
    if (adViewBooting_) {
        adViewBooting_->onAdShowFinished(std::atoi(finished.c_str()) == 1);
    }
    ns::NotificationCenter::shared()->post(kBootingShowFinishedNotification, this, ns::Value(finished));
    bendingAngleView_->stopAnimating();
    close(true);
}

void NQBootingView::cornerGesture(ui::GestureRecognizer& recognizer) {
    if (gCurling) {
        return;
    }
    const bool isTap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer) != nullptr;
    if (isTap && recognizer.state() != ui::GestureRecognizerState::Ended) {
        return;
    }
    if (!cornerHitArea().contains(recognizer.locationInView(recognizerView_.get()))) {
        return;
    }
    // The countdown must stop first, or a tick during the curl would finish the view a second
    // time.
    stopCloseViewTimer();
    onBootingViewJump();
}

void NQBootingView::onBootingViewJump() {
    gCurling = true;
    bendingAngleView_->stopAnimating();
    // The completion block holds the view through self, so it lives until the curl has ended. This
    // needs the view to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<NQBootingView>(shared_from_this());
    auto content = viewContent();
    ui::View::transition(
        content, kCurlSeconds, ui::ViewAnimationOptionTransitionCurlUp,
        [this, content] {
            content->bringSubviewToFront(backView_.get());
            setUserInteractionEnabled(false);
        },
        [self](bool) {
            ns::NotificationCenter::shared()->post(kBootingShowFinishedNotification, self.get(), ns::Value("1"));
            self->close(true);
            gCurling = false;
            self->setUserInteractionEnabled(true);
        });
}

void NQBootingView::adDidLoadNotification(const ns::Notification& notification) {
    const ns::Value& info = notification.userInfo;
    if (!info.value("adView").exists() || info.value("adType").intValue() != kBootAdType) {
        return;
    }
    adViewBooting_ = NQAdvertiseManager::sharedManager()->getAdViewWithType(kBootAdType);
    // One matching load is enough; later notifications no longer replace adViewBooting_.
    adLoadObservation_.reset();
}
