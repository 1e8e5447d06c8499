/*
 * Adds press feedback and touch reports to an image view. With the shadow effect on, a beginning
 * touch lays a translucent black cover over the picture, and its end or cancellation takes it off.
 * Each handler then tells the delegate or, if none is alive, the next responder. The title
 * decoration is separate and is built on request.
 */
#include "ui/NQImageView.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"

NQImageView::NQImageView() {
    // Image views ignore touches by default; without this the handlers below would not be called.
    setUserInteractionEnabled(true);
}

NQImageView::NQImageView(const ui::Rect& frame) : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
}

NQImageView::NQImageView(std::shared_ptr<ui::Image> image, std::shared_ptr<ui::Image> highlightedImage)
    : ui::ImageView(std::move(image), std::move(highlightedImage)) {
    setUserInteractionEnabled(true);
}

void NQImageView::removeCover() {
    // Only our own cover: the first direct child with the tag.
    for (const auto& child : subviews()) {
        if (child->tag() == kCoverTag) {
            // The loop must stop here, since removal changes the children being walked.
            child->removeFromSuperview();
            return;
        }
    }
}

void NQImageView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    if (needClickedShadowEffect_) {
        // A second touch may begin while a cover is still up. Removing it first keeps covers from
        // stacking, as the end of a touch takes off only one.
        removeCover();
        const ui::Size size = bounds().size;
        auto cover = std::make_shared<ui::View>(ui::Rect(0, 0, size.width, size.height));
        cover->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.4));
        cover->setClipsToBounds(true);
        cover->setTag(kCoverTag);
        addSubview(cover);
    }
    if (auto d = delegate()) {
        d->NQImageViewTouchBegin(this);
    } else {
        ui::Responder::touchesBegan(touches, event);
    }
}

void NQImageView::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    // The cover goes before the delegate is told, so the picture is already back to normal when it
    // reacts.
    if (needClickedShadowEffect_) {
        removeCover();
    }
    if (auto d = delegate()) {
        d->NQImageViewTouchEnd(this);
    } else {
        ui::Responder::touchesEnded(touches, event);
    }
}

void NQImageView::touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) {
    // A cancelled touch gets no touchesEnded, so the cover has to come off here as well.
    if (needClickedShadowEffect_) {
        removeCover();
    }
    if (auto d = delegate()) {
        d->NQImageViewTouchCancel(this);
    } else {
        ui::Responder::touchesCancelled(touches, event);
    }
}

namespace {

void shadeTitle(ui::Label& label, double fontSize) {
    label.setBackgroundColor(ui::Color::clearColor());
    label.setFont(ui::Font::systemFont(fontSize));
    label.setTextColor(ui::Color::whiteColor());
    label.layer()->setShadowColor(ui::Color::blackColor());
    label.layer()->setShadowOffset({0, 1});
    label.layer()->setShadowRadius(1);
    label.layer()->setShadowOpacity(0.7);
}

} // namespace

void NQImageView::addTitleLabel() {
    // Positions are worked out once from the current bounds, so the view needs its size before
    // this call.
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    const double S = ui::Screen::mainScreen()->bounds().size.width;

    auto shadow = ui::Image::imageNamed("focus_shadow");
    // Without the image the strip has no height, but the labels are still made.
    const double shadowHeight = shadow ? shadow->size().height : 0;
    shadowImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, H - shadowHeight, W, shadowHeight));
    shadowImageView_->setImage(shadow);
    addSubview(shadowImageView_);

    // The labels are added after the strip and so drawn over it. With H = 200 the main line spans
    // 136 to 158 and the second 164 to 180, leaving 20 points below.
    mainLabel_ = std::make_shared<ui::Label>(ui::Rect(20, H - 64, S, 22));
    shadeTitle(*mainLabel_, 22);
    addSubview(mainLabel_);

    subLabel_ = std::make_shared<ui::Label>(ui::Rect(20, H - 36, S, 16));
    shadeTitle(*subLabel_, 16);
    addSubview(subLabel_);
}
