/*
 * Draws a clear bar whose skip button sits in the bottom right corner and passes its press to the
 * delegate. The constructor builds the parts and create() adds the button's action, so a bar made
 * without create() ignores presses.
 */
#include "Player/code/PlayerControls/NQPlayControlFSAdBottomView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

std::shared_ptr<NQPlayControlFSAdBottomView> NQPlayControlFSAdBottomView::create(const ui::Rect& frame) {
    auto bar = std::make_shared<NQPlayControlFSAdBottomView>(frame);
    std::weak_ptr<NQPlayControlFSAdBottomView> weak = bar;
    bar->btnSkipAd_->addTarget(
        bar.get(),
        [weak](ui::Control*, const ui::Event*) {
            if (auto self = weak.lock()) {
                self->skipButtonClicked();
            }
        },
        ui::ControlEventTouchDown);
    return bar;
}

NQPlayControlFSAdBottomView::NQPlayControlFSAdBottomView(const ui::Rect& frame) : ui::View(frame) {
    const double width = frame.size.width;
    const double height = frame.size.height;
    setBackgroundColor(ui::Color::clearColor());
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);

    // Leaves 10 points to the right and below: in a 1024 x 100 frame the button starts at (908,
    // 58). The flexible left and top margins keep that corner when the bar is resized.
    btnSkipAd_ = std::make_shared<ui::Button>(ui::Rect(width - 116, height - 42, 106, 32));
    btnSkipAd_->setBackgroundColor(ui::Color::clearColor());
    btnSkipAd_->setBackgroundImageForState(ui::Image::imageNamed("mp_bg_adremove.png"), ui::ControlStateNormal);
    btnSkipAd_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin);

    // Right-aligned text ends at 86, leaving 7 points before the arrow at 93.
    skipLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 86, 32));
    skipLabel_->setText("跳过广告");
    skipLabel_->setFont(ui::Font::systemFont(16));
    skipLabel_->setTextAlignment(ui::TextAlignment::Right);
    skipLabel_->setTextColor(ui::Color::rgb255(15, 147, 222));
    skipLabel_->setBackgroundColor(ui::Color::clearColor());
    // Label and arrow refuse touches so that presses on them reach the button beneath.
    skipLabel_->setUserInteractionEnabled(false);
    btnSkipAd_->addSubview(skipLabel_);

    auto arrow = std::make_shared<ui::ImageView>(ui::Image::imageNamed("mp_ad_arrow.png"));
    arrow->setFrame(ui::Rect(93, 10, 8, 12));
    arrow->setUserInteractionEnabled(false);
    btnSkipAd_->addSubview(arrow);
    addSubview(btnSkipAd_);
}

void NQPlayControlFSAdBottomView::updateSkipAdBtnHidden(bool hidden) {
    // Hides the button with its label and arrow; the bar itself stays.
    btnSkipAd_->setHidden(hidden);
}

void NQPlayControlFSAdBottomView::skipButtonClicked() {
    if (auto d = playControlDelegate()) {
        d->NQPlayControlSkipAd();
    }
}
