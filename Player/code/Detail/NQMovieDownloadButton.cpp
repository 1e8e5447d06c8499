/*
 * Draws a download button from a title, a progress bar, a tick and a delete mark, and drives them
 * from two states, the download status and the delete status. Image names should be set before
 * setStatusDownload(), which picks the background from them. A percent of 100 or more moves the
 * button to kDownloaded by itself. Taps on the button and on its delete mark are passed to the
 * delegate, while deleteSucceededAction() plays the removal and returns the button to kEnabled.
 */
#include "Player/code/Detail/NQMovieDownloadButton.h"

#include "Utility/ViewAdditions/NQWobble.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/NQImageView.h"
#include "ui/NQRatingView.h"
#include "ui/Palette.h"

#include <algorithm>

namespace {

constexpr double kMarkSide = 29;
constexpr double kFlagSide = 27;
constexpr double kShortBar = 80;
constexpr double kLongBar = 550;

// Swaps the image for a plain fill. Radius 4 is half the bar's height of 8, which makes the ends
// half circles.
void roundTrack(ui::ImageView& part, const ui::Color& fill) {
    part.setImage(nullptr);
    part.setBackgroundColor(fill);
    part.layer()->setCornerRadius(4);
}

} // namespace

NQMovieDownloadButton::NQMovieDownloadButton(const ui::Rect& frame) : NQUIButton(frame) {
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect());
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    lblTitle_->setTextAlignment(ui::TextAlignment::Left);
    lblTitle_->setUserInteractionEnabled(false);
    addSubview(lblTitle_);
    progressView_ = std::make_shared<NQRatingView>(ui::Rect(), "", "", ui::ContentMode::ScaleToFill);
    roundTrack(*progressView_->backgroundImageView(), ui::Color::whiteColor());
    roundTrack(*progressView_->foregroundImageView(), palette::brandBlue());
    progressView_->setUserInteractionEnabled(false);
    progressView_->setHidden(true);
    addSubview(progressView_);
    imgOkFlag_ = std::make_shared<ui::ImageView>(ui::Rect());
    imgOkFlag_->setImage(ui::Image::imageNamed("uc_check_on.png"));
    imgOkFlag_->setHidden(true);
    addSubview(imgOkFlag_);
    imgDelete_ = std::make_shared<NQImageView>(ui::Rect());
    imgDelete_->setImage(ui::Image::imageNamed("close_popDownload.png"));
    imgDelete_->setUserInteractionEnabled(true);
    imgDelete_->setHidden(true);
    addSubview(imgDelete_);
    layoutParts(frame.size);
}

void NQMovieDownloadButton::didMake() {
    addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            // The delegate is looked up at tap time, so it may be set late; without one the tap
            // does nothing.
            if (auto owner = delegate()) {
                owner->movieDetailButtonTouchDown(this);
            }
        },
        ui::ControlEventTouchUpInside);
    imgDelete_->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
}

NQMovieDownloadButton::~NQMovieDownloadButton() = default;

void NQMovieDownloadButton::setFrame(const ui::Rect& frame) {
    NQUIButton::setFrame(frame);
    layoutParts(frame.size);
}

// Places the parts by hand, so it must run on every size change. An 82 by 46 button gets a title
// 62 wide and a bar 78 wide at x 2, y 34.
void NQMovieDownloadButton::layoutParts(const ui::Size& size) {
    if (!lblTitle_) {
        return; // the base class sets its frame before the parts exist
    }
    const double w = size.width;
    const double h = size.height;
    lblTitle_->setFrame(ui::Rect(10, 0, std::max(0.0, w - 20), h));
    const double bar = std::max(0.0, std::min(w - 4, w < kWideButton ? kShortBar : kLongBar));
    progressView_->setFrame(ui::Rect((w - bar) / 2, h - 12, bar, 8));
    progressView_->setRating(progressView_->rating());
    imgDelete_->setFrame(ui::Rect(w - kMarkSide, (h - 27) / 2, kMarkSide, kMarkSide));
    imgOkFlag_->setFrame(ui::Rect(w - kMarkSide, (h - 27) / 2, kFlagSide, kFlagSide));
}

// The status is the array index, so values out of range are dropped. Only the name is stored; the
// background changes at the next setStatusDownload().
void NQMovieDownloadButton::setBgImageNameForDownloadStatus(const std::string& name, int status) {
    if (status < kNone || status > kDownloaded) {
        return;
    }
    imageNames_[static_cast<std::size_t>(status)] = name;
}

const std::string& NQMovieDownloadButton::bgImageNameForDownloadStatus(int status) const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string none;
    if (status < kNone || status > kDownloaded) {
        return none;
    }
    return imageNames_[static_cast<std::size_t>(status)];
}

// An empty name clears the background. Both states get the same image, so a press does not change
// it.
void NQMovieDownloadButton::showBackground(const std::string& name) {
    const auto image = name.empty() ? nullptr : ui::Image::imageNamed(name);
    setBackgroundImageForState(image, ui::ControlStateNormal);
    setBackgroundImageForState(image, ui::ControlStateHighlighted);
}

void NQMovieDownloadButton::setStatusDownload(int status) {
    statusDownload_ = status;
    if (status < kNone || status > kDownloaded) {
        return;
    }
    // Empty entries take the kNone name for good: changing that name later does not reach entries
    // already filled here.
    for (int s = kDisabled; s <= kDownloaded; ++s) {
        if (imageNames_[static_cast<std::size_t>(s)].empty()) {
            imageNames_[static_cast<std::size_t>(s)] = imageNames_[kNone];
        }
    }
    showBackground(imageNames_[static_cast<std::size_t>(status)]);
    setEnabled(status != kDisabled);
    const bool running = status == kDownloading || status == kDownloaded;
    lblTitle_->setTextColor(running ? palette::brandBlue() : palette::darkText());
    imgOkFlag_->setHidden(status != kDownloaded);
    progressView_->setHidden(status != kDownloading);
    // Delete mode is kept only while downloading or downloaded; any other valid status drops the
    // mark and the wobble.
    if (!running) {
        setStatusDeleteDownload(kDeleteNormal);
    }
}

// Keeps the raw percent but shows it clamped: 130 is stored as 130, drawn as 100 and sets
// kDownloaded. Below 100 the status is untouched, so the bar shows only if kDownloading was set.
void NQMovieDownloadButton::setProgressDownloaded(int percent) {
    progressDownloaded_ = percent;
    const int clamped = std::clamp(percent, 0, 100);
    if (clamped == 100) {
        setStatusDownload(kDownloaded);
    }
    progressView_->setRating(static_cast<float>(clamped));
}

void NQMovieDownloadButton::setStatusDeleteDownload(int status) {
    statusDeleteDownload_ = status;
    if (status == kDeleteNormal) {
        imgDelete_->setHidden(true);
        stopWobble();
        return;
    }
    if (status != kDeletePressed && status != kDeleteMode) {
        return;
    }
    imgDelete_->setHidden(false);
    if (status == kDeletePressed) {
        stopWobble();
        const ui::Size size = bounds().size;
        // Grows the button by 6 points on each axis: 82 by 46 becomes 88 by 52, with factors of
        // about 1.07 and 1.13. A zero side keeps factor 1 to avoid dividing by zero.
        const double sx = size.width > 0 ? (size.width + 6) / size.width : 1;
        const double sy = size.height > 0 ? (size.height + 6) / size.height : 1;
        ui::View::animate(kDeleteAnimation, [this, sx, sy] { setTransform(ui::AffineTransform::scale(sx, sy)); });
        return;
    }
    // The wobble waits for the scale back to identity to end, so the two do not work on the button
    // at once.
    ui::View::animate(
        kDeleteAnimation, 0, ui::ViewAnimationOptionNone, [this] { setTransform(ui::AffineTransform::identity()); },
        ns::guard(this, [this](bool) {
            // Left delete mode before the animation ended: no wobble on a normal button.
            if (statusDeleteDownload_ == kDeleteMode) {
                startWobble();
            }
        }));
}

void NQMovieDownloadButton::deleteSucceededAction() {
    stopWobble();
    progressView_->setHidden(false);
    if (statusDownload_ == kDownloaded) {
        progressView_->setRating(100);
    }
    // The time follows the fill, so the bar drains at one speed: 100 takes one second, 40 takes
    // 0.4.
    const double seconds = std::max(0.0, static_cast<double>(progressView_->rating()) / 100.0);
    ui::View::animate(
        seconds, 0, ui::ViewAnimationOptionNone,
        [this] {
            setTransform(ui::AffineTransform::identity());
            progressView_->setRating(0);
        },
        ns::guard(this, [this](bool) {
            // Both states are reset before the delegate is told, so it sees the button already
            // back in kEnabled.
            setStatusDeleteDownload(kDeleteNormal);
            setStatusDownload(kEnabled);
            if (auto owner = delegate()) {
                owner->deleteDownloadedMovieActionOver(this);
            }
        }));
}

// Buttons of kWideButton or wider stay still in delete mode and show just the mark.
void NQMovieDownloadButton::startWobble() {
    if (bounds().size.width < kWideButton) {
        NQWobble::startWobble(*this);
    }
}

void NQMovieDownloadButton::stopWobble() {
    NQWobble::stopWobble(*this);
}

// Only passes the request on; the button keeps its look until deleteSucceededAction() is called.
void NQMovieDownloadButton::NQImageViewTouchEnd(NQImageView* view) {
    if (view != imgDelete_.get()) {
        return;
    }
    if (auto owner = delegate()) {
        owner->deleteDownloadedMovieAction(this);
    }
}
