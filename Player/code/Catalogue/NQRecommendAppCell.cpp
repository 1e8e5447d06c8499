/*
 * Lays out a card for one app, with icon, two texts and a download button, and tints it while it
 * is touched. The constructor builds the subviews, didMake connects the card's touch callbacks to
 * the cell, and those callbacks add or remove a tint view that is found by its tag.
 */
#include "Player/code/Catalogue/NQRecommendAppCell.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/NQImageView.h"
#include "ui/Palette.h"

#include <numbers>

namespace {} // namespace

NQRecommendAppCell::NQRecommendAppCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // After this quarter turn the cell's x axis runs along its parent's y axis, so the 318 points
    // of card width extend down the parent. The frames below are in the cell's own unturned
    // coordinates.
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    bgView_ = std::make_shared<NQImageView>(ui::Rect{0, 0, 318, 100});
    bgView_->setBackgroundColor(ui::Color::whiteColor());
    contentView()->addSubview(bgView_);
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{15, 18, 64, 64});
    icon_->setBackgroundColor(ui::Color::clearColor());
    icon_->setOpaque(true);
    bgView_->addSubview(icon_);
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{89, 18 + 2, 150, 18});
    titleLabel_->setTextColor(palette::darkText());
    titleLabel_->setFont(ui::Font::systemFont(18));
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    bgView_->addSubview(titleLabel_);
    subTItleLabel_ = std::make_shared<ui::Label>(ui::Rect{89, 20 + 18 + 8, 150, 40});
    subTItleLabel_->setTextColor(palette::greyText());
    subTItleLabel_->setFont(ui::Font::systemFont(16));
    subTItleLabel_->setTextAlignment(ui::TextAlignment::Left);
    subTItleLabel_->setNumberOfLines(2);
    bgView_->addSubview(subTItleLabel_);
    // The left edge is 246, 7 points past the texts, which end at 89 + 150 = 239. The top of 37
    // centres 26 points in the card's 100.
    downloadBtn_ = std::make_shared<ui::Button>(ui::Rect{318 - 52 - 20, 37, 52, 26});
    downloadBtn_->setTitleForState(std::string("下载"), ui::ControlStateNormal);
    downloadBtn_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    downloadBtn_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    downloadBtn_->layer()->setBorderColor(palette::brandBlue());
    downloadBtn_->layer()->setBorderWidth(1);
    downloadBtn_->layer()->setCornerRadius(2);
    bgView_->addSubview(downloadBtn_);
    auto rule = std::make_shared<ui::ImageView>(ui::Rect{10, 199, 318 - 20, 1});
    rule->setBackgroundColor(palette::greyText());
    rule->setClipsToBounds(true);
    bgView_->addSubview(rule);
}

// The delegate is set here and not in the constructor, because a weak reference to the cell needs
// its shared owner to exist.
void NQRecommendAppCell::didMake() {
    bgView_->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
}

NQRecommendAppCell::~NQRecommendAppCell() = default;

void NQRecommendAppCell::NQImageViewTouchBegin(NQImageView* /*view*/) {
    // A second touch begin without an end would otherwise stack two tints: 0.2 over 0.2 covers
    // 0.36.
    if (auto old = contentView()->viewWithTag(kPressTag)) {
        old->removeFromSuperview();
    }
    // bgView_ and the tint share contentView() as parent, so the frame can be taken over
    // unchanged.
    auto press = std::make_shared<ui::View>(bgView_->frame());
    press->setBackgroundColor(palette::brandBlue());
    press->setAlpha(0.2);
    press->setClipsToBounds(true);
    press->setTag(kPressTag);
    contentView()->addSubview(press);
}

void NQRecommendAppCell::NQImageViewTouchCancel(NQImageView* /*view*/) {
    if (auto press = contentView()->viewWithTag(kPressTag)) {
        press->removeFromSuperview();
    }
}

// Lifting the finger only clears the tint, as a cancelled touch does.
void NQRecommendAppCell::NQImageViewTouchEnd(NQImageView* view) {
    NQImageViewTouchCancel(view);
}
