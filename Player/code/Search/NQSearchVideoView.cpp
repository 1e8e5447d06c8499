/*
 * Builds a poster tile with fixed subviews and turns touches on it into a highlight and a tap
 * report. A touch begin lays a half-transparent cover over the tile; both the end and the cancel
 * of the touch take it away again, but only the end tells the delegate. The cover is tracked
 * twice, by its tag and by coverView_, which is null between touches.
 */
#include "Player/code/Search/NQSearchVideoView.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace {

std::shared_ptr<ui::Label> textLine(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setNumberOfLines(2);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(palette::darkText());
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

NQSearchVideoView::NQSearchVideoView(const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;
    // The background takes the image's own width, not the tile's, and the shadow and favourite
    // button are placed from that background. A missing image gives width 0 instead of a null
    // dereference.
    const auto backImage = ui::Image::imageNamed("liveCell_bg");
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, backImage ? backImage->size().width : 0, h});
    background->setImage(backImage);
    background->setClipsToBounds(true);
    background->setBackgroundColor(ui::Color::clearColor());
    addSubview(background);
    const ui::Size back = background->frame().size;
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect{2, 2, 145, 109});
    imageView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(imageView_);
    const auto shadowImage = ui::Image::imageNamed("poster_shadow_290X290");
    const ui::Size shadow = shadowImage ? shadowImage->size() : ui::Size{0, 0};
    // The shadow's bottom edge ends 4 points above the background's: a background 170 high and a
    // shadow 60 high put its top at 170 - 60 - 4 = 106.
    auto shadowView =
        std::make_shared<ui::ImageView>(ui::Rect{2, back.height - shadow.height - 4, shadow.width, shadow.height});
    shadowView->setImage(shadowImage);
    shadowView->setBackgroundColor(ui::Color::clearColor());
    addSubview(shadowView);
    mainLabel_ = textLine({5, h - 60, w - 25, 60});
    addSubview(mainLabel_);
    subLabel_ = textLine({5, h - 30, w - 25, 30});
    addSubview(subLabel_);
    favBtn_ = std::make_shared<NQUIButton>(ui::Rect{back.width - 48, back.height - 40, 48, 40});
    favBtn_->setBackgroundColor(ui::Color::clearColor());
    favImg_ = std::make_shared<ui::ImageView>(ui::Rect{22, 14, 18, 18});
    favImg_->setImage(ui::Image::imageNamed("fav_common_normal"));
    favImg_->setBackgroundColor(ui::Color::clearColor());
    favImg_->setTag(kFavImageTag);
    favBtn_->addSubview(favImg_);
    addSubview(favBtn_);
}

void NQSearchVideoView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    ui::View::touchesBegan(touches, event);
    // A second touch begin without an end replaces the cover instead of stacking another.
    while (auto old = viewWithTag(kCoverTag)) {
        old->removeFromSuperview();
    }
    const ui::Size size = frame().size;
    coverView_ = std::make_shared<ui::View>(ui::Rect{2, 2, size.width - 4, size.height - 4});
    coverView_->setBackgroundColor(palette::brandBlue().colorWithAlphaComponent(0.5));
    coverView_->setTag(kCoverTag);
    // The cover takes no touches, so it does not get in the way of the views under it.
    coverView_->setUserInteractionEnabled(false);
    addSubview(coverView_);
}

void NQSearchVideoView::touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) {
    ui::View::touchesCancelled(touches, event);
    removeCoverView();
}

void NQSearchVideoView::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    ui::View::touchesEnded(touches, event);
    // The cover goes before the delegate is called, so the tile is already back to normal when the
    // delegate acts on the tap.
    removeCoverView();
    if (auto delegate = delegate_.lock()) {
        delegate->searchVideoViewClicked(this);
    }
}

// Does nothing when there is no cover, so a repeated call is harmless.
void NQSearchVideoView::removeCoverView() {
    if (coverView_) {
        coverView_->removeFromSuperview();
        coverView_.reset();
    }
}
