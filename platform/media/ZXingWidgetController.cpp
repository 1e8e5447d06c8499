/*
 * Pulls frames from a capture source on a repeating timer, shows them in the preview and offers
 * them to the barcode readers until one returns a result. startCapture() and stopCapture() switch
 * the source, the timer and both state flags together. A result ends the timer and decoding_ but
 * leaves capturing_ set and the source running, so scanning on takes another startCapture().
 */
#include "platform/media/ZXingWidgetController.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/media/CaptureSource.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

namespace media {

ZXingWidgetController::ZXingWidgetController(std::weak_ptr<ZXingDelegate> delegate, bool showCancel, bool oneDMode,
                                             bool showLicense)
    : delegate_(std::move(delegate)), showCancel_(showCancel), oneDMode_(oneDMode), showLicense_(showLicense) {
    readers_.emplace_back(std::vector<BarcodeKind>{oneDMode ? BarcodeKind::OneD : BarcodeKind::QRCode});
}

ZXingWidgetController::~ZXingWidgetController() {
    if (timer_) {
        timer_->invalidate();
    }
    if (sound_ != 0) {
        SystemSound::disposeSystemSoundID(sound_);
    }
}

void ZXingWidgetController::setSoundToPlay(const std::string& url) {
    // The old sound is disposed of before a new one is made, so the controller owns at most one. A
    // failed creation leaves 0, which decodeTick() treats as silence.
    if (sound_ != 0) {
        SystemSound::disposeSystemSoundID(sound_);
        sound_ = 0;
    }
    soundToPlay_ = url;
    if (!url.empty() && SystemSound::createSystemSoundID(url, &sound_) != 0) {
        sound_ = 0;
    }
}

void ZXingWidgetController::setCaptureSource(std::shared_ptr<CaptureSource> source) {
    // Read before stopCapture() clears it. A null source given while capturing makes
    // startCapture() fall back to the camera.
    bool wasCapturing = capturing_;
    stopCapture();
    source_ = std::move(source);
    if (wasCapturing) {
        startCapture();
    }
}

void ZXingWidgetController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {768, 1024}});
    root->setBackgroundColor(ui::Color::blackColor());
    preview_ = std::make_shared<ui::ImageView>(root->bounds());
    // Stretching to the bounds is what lets decodeTick() convert between points and pixels with
    // one factor for each axis.
    preview_->setContentMode(ui::ContentMode::ScaleToFill);
    preview_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(preview_);
    if (showCancel_) {
        auto cancel = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        cancel->setTitleForState(std::string("Cancel"), ui::ControlStateNormal);
        cancel->setFrame({{20, root->bounds().size.height - 64}, {100, 44}});
        cancel->addTarget(weak_from_this(), ns::guard(this, [this](ui::Control*, const ui::Event*) { cancelled(); }),
                          ui::ControlEventTouchUpInside);
        root->addSubview(cancel);
    }
    setView(root);
}

void ZXingWidgetController::viewWillAppear(bool /*animated*/) {
    // Drops the corners of an earlier scan, so the overlay does not start with them.
    resultPoints_.clear();
}

void ZXingWidgetController::viewDidAppear(bool /*animated*/) {
    startCapture();
}

void ZXingWidgetController::viewDidDisappear(bool /*animated*/) {
    stopCapture();
}

void ZXingWidgetController::startCapture() {
    if (!source_) {
        source_ = CaptureSource::camera();
    }
    capturing_ = true;
    decoding_ = true;
    // Without a camera the source stays null; the timer still runs and decodeTick() returns early.
    if (source_) {
        source_->start();
    }
    // A second startCapture() replaces the timer, so two never tick side by side.
    if (timer_) {
        timer_->invalidate();
    }
    timer_ = ns::Timer::scheduled(kDecodeInterval, true, ns::guard(this, [this] { decodeTick(); }));
}

void ZXingWidgetController::stopCapture() {
    capturing_ = false;
    decoding_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (source_) {
        source_->stop();
    }
}

void ZXingWidgetController::cancelled() {
    // Capture stops first, so the delegate already finds isCapturing() false.
    stopCapture();
    if (auto delegate = delegate_.lock()) {
        delegate->zxingControllerDidCancel(*this);
    }
}

void ZXingWidgetController::decodeTick() {
    if (!decoding_ || !source_) {
        return;
    }
    auto frame = source_->nextFrame();
    if (!frame) {
        return;
    }
    if (preview_) {
        preview_->setImage(frame);
    }
    // The crop rect is in view points over a picture stretched to the bounds.
    ui::Rect crop;
    ui::Size bounds = isViewLoaded() ? view()->bounds().size : ui::Size{};
    // With a 1536 pixel wide frame over 768 points, sx is 2: a crop starting at x 100 is read from
    // pixel 200, and a corner found at pixel 300 is stored as point 150. Without a size the factor
    // is 1.
    double sx = bounds.width > 0 ? frame->pixelWidth() / bounds.width : 1.0;
    double sy = bounds.height > 0 ? frame->pixelHeight() / bounds.height : 1.0;
    if (cropRect_.size.width > 0 && cropRect_.size.height > 0) {
        crop = {{cropRect_.origin.x * sx, cropRect_.origin.y * sy},
                {cropRect_.size.width * sx, cropRect_.size.height * sy}};
    }
    for (const auto& reader : readers_) {
        auto result = reader.decode(*frame, crop);
        if (!result) {
            continue;
        }
        // Decoding ends before the delegate is called, so a startCapture() made inside that call
        // is not undone here. The return right after it also keeps the loop off readers_, which
        // the delegate may have replaced.
        decoding_ = false;
        if (timer_) {
            timer_->invalidate();
            timer_.reset();
        }
        resultPoints_.clear();
        for (const auto& p : result->points) {
            if (resultPoints_.size() < 4) {
                resultPoints_.push_back({p.x / sx, p.y / sy});
            }
        }
        if (sound_ != 0) {
            SystemSound::playSystemSound(sound_);
        }
        if (auto delegate = delegate_.lock()) {
            delegate->zxingControllerDidScanResult(*this, result->text);
        }
        return;
    }
}

} // namespace media
