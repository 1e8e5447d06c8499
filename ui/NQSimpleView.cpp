/*
 * Builds a poster tile in one pass, adding the subviews back to front because later ones are drawn
 * over earlier ones. The stamp and the badge start hidden; setStampType and setNumberOfPeriods
 * fill and reveal them, and either can hide its view again, so a tile can take new content without
 * being rebuilt. Positions are worked out once from size and scale; only the badge is placed anew
 * later, from the picture's frame at that moment.
 */
#include "ui/NQSimpleView.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQImageView.h"
#include "ui/Palette.h"

NQSimpleView::NQSimpleView(ui::Point origin, const std::string& title, bool bigSize, double scale) {
    // The scale counts for the big tile only; the small one has fixed measures, so its factor
    // stays 1 in the sums below.
    const double s = bigSize ? scale : 1;
    const ui::Size tile = bigSize ? ui::Size{kBigSide * s, kBigSide * s} : ui::Size{130, 165};
    const ui::Rect picture = bigSize ? ui::Rect(0, 0, kBigSide * s, 138 * s) : ui::Rect(8, 5, 114, 122);
    const double W = tile.width;
    const double H = tile.height;
    const double P = picture.size.height;
    setFrame(ui::Rect(origin.x, origin.y, W, H));
    setBackgroundColor(ui::Color::clearColor());

    if (bigSize) {
        auto image = ui::Image::imageNamed("poster_shadow_background");
        backgroundView_ = std::make_shared<ui::ImageView>(image);
        backgroundView_->setFrame(ui::Rect({-2, -2}, image->size()));
        backgroundView_->setBackgroundColor(ui::Color::clearColor());
        addSubview(backgroundView_);
    }

    imageView_ = std::make_shared<NQImageView>(picture);
    imageView_->setBackgroundColor(ui::Color::blackColor());
    // Clipping keeps a picture drawn larger than its frame from spilling over the titles.
    imageView_->setClipsToBounds(true);
    addSubview(imageView_);

    frameImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, -0.5, W, H));
    frameImageView_->setOpaque(false);
    addSubview(frameImageView_);

    auto shadow = ui::Image::imageNamed("poster_shadow");
    shadowImageView_ = std::make_shared<ui::ImageView>(shadow);
    // The strip keeps the image's own height and is fitted to the tile's width, with its lower
    // edge on the tile's.
    shadowImageView_->setFrame(ui::Rect(0, H - shadow->size().height, W, shadow->size().height));
    shadowImageView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(shadowImageView_);

    auto makeTitle = [&](double y, double fontSize, ui::Color colour) {
        auto label = std::make_shared<ui::Label>(ui::Rect(5 * s, y, W - 5 * s, 16 * s));
        label->setBackgroundColor(ui::Color::clearColor());
        label->setFont(ui::Font::systemFont(fontSize));
        label->setTextColor(colour);
        addSubview(label);
        return label;
    };
    // P is the picture's height, not its lower edge. On the small tile the title starts at 122 + 5
    // = 127, exactly where the picture ends (5 + 122); on the big one at scale 1 it starts at 143,
    // five below 138.
    mainTitleLabel_ = makeTitle(P + 5 * s, 16 * s, palette::darkText());
    mainTitleLabel_->setText(title);
    // On the small tile this line ends at 122 + 27 + 16 = 165, the tile's full height.
    subTitleLabel_ = makeTitle(P + 27 * s, 14 * s, palette::greyText());

    numberOfPeriodsLabel_ = std::make_shared<ui::Label>(ui::Rect::zero());
    numberOfPeriodsLabel_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.65));
    numberOfPeriodsLabel_->setTextColor(ui::Color::whiteColor());
    numberOfPeriodsLabel_->setFont(ui::Font::systemFont(14 * s));
    numberOfPeriodsLabel_->setTextAlignment(ui::TextAlignment::Center);
    numberOfPeriodsLabel_->setHidden(true);
    addSubview(numberOfPeriodsLabel_);

    // The stamp's x is reckoned from the big tile's width in both sizes.
    auto stamp = ui::Image::imageNamed("stamp_vip");
    const ui::Size st = stamp->size();
    stampView_ = std::make_shared<ui::ImageView>(stamp);
    stampView_->setFrame(ui::Rect(kBigSide * s - st.width - 5 * s, 0, st.width * s, st.height * s));
    stampView_->setHidden(true);
    // As a child of the frame image, the stamp moves and hides together with it.
    frameImageView_->addSubview(stampView_);

    stampLabel_ = std::make_shared<ui::Label>(ui::Rect({0, 0}, st));
    stampLabel_->setBackgroundColor(ui::Color::clearColor());
    stampLabel_->setFont(ui::Font::systemFont(11));
    stampLabel_->setTextColor(ui::Color::whiteColor());
    stampLabel_->setTextAlignment(ui::TextAlignment::Center);
    stampView_->addSubview(stampLabel_);
}

void NQSimpleView::setStampType(int code) {
    // These two codes bring their own label and never reach formatVideoStampText.
    if (code == 9 || code == 10) {
        stampView_->setImage(ui::Image::imageNamed("stamp_vip"));
        stampLabel_->setText(code == 9 ? "微" : "VIP");
        stampView_->setHidden(false);
        return;
    }
    stampView_->setImage(ui::Image::imageNamed("stamp_normal"));
    const std::string text = formatVideoStampText(code);
    if (isBlankString(text)) {
        stampView_->setHidden(true); // the label keeps its previous text
        return;
    }
    stampLabel_->setText(text);
    stampView_->setHidden(false);
}

void NQSimpleView::setNumberOfPeriods(const std::string& text) {
    if (isBlankString(text)) {
        numberOfPeriodsLabel_->setHidden(true);
        return;
    }
    numberOfPeriodsLabel_->setText(text);
    numberOfPeriodsLabel_->setHidden(false);
    // Measured after the text is set, since the width depends on it.
    const double tw = numberOfPeriodsLabel_->sizeThatFits({0, 0}).width;
    const ui::Rect p = imageView_->frame();
    // On the small tile, whose picture ends at x 122 and y 127, a text 40 wide gives the frame
    // (74, 92, 48, 25), flush with the picture's right edge.
    numberOfPeriodsLabel_->setFrame(ui::Rect(p.maxX() - tw - 8, p.maxY() - 35, tw + 8, 25));
}

void NQSimpleView::setUpdateInfoAndVipTag(const std::string& /*updateInfo*/, const std::string& /*vipTag*/) {
    // The views it would lay out are never made; see the header.
}

void NQSimpleView::setUpadateScoreLabelWithHiddenFlag(const std::string& /*text*/, bool /*hidden*/) {}
