/*
 * Builds the views of a poster cell once and then only moves and refills them. The constructor
 * creates the parts, turns the cell and ends with one of two layouts, which place the border,
 * picture, chart badge and title. The stamp is placed separately, by setStampType, from the
 * picture's frame at that moment, so a layout has to be chosen before the stamp is set. Owners
 * reach the remaining content through the accessors.
 */
#include "ui/NQMatrixCell.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"
#include "ui/StyleLabel.h"

#include <numbers>

namespace {

const ui::Color kTitleColour = ui::Color::colorWithWhiteAlpha(0.937, 1);

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double fontSize, ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

// The order of insertion is the stacking order: the border covers the picture, and the stamp and
// its text lie over both. Frames given here to the picture, border and chart badge are
// provisional, since the layout call at the end replaces them.
NQMatrixCell::NQMatrixCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool flagHorizon)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    const auto& content = contentView();
    content->setBackgroundColor(ui::Color::clearColor());

    pickFrame_ = std::make_shared<ui::ImageView>(ui::Rect::zero());
    // Index 0 keeps this view behind the rest of the content view.
    content->insertSubviewAtIndex(pickFrame_, 0);

    thumbnail_ = std::make_shared<ui::ImageView>(ui::Rect(8, 4, 81, 90));
    thumbnail_->setBackgroundColor(ui::Color::clearColor());
    thumbnail_->setOpaque(true);
    content->addSubview(thumbnail_);

    iconBorder_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 89, 117));
    iconBorder_->setBackgroundColor(ui::Color::clearColor());
    content->addSubview(iconBorder_);

    stamp_ = createImageView();
    stamp_->setImage(ui::Image::imageNamed("common_stamp"));
    stamp_->setHidden(true);

    stampLabel_ = createLabel();
    stampLabel_->setFont(ui::Font::boldSystemFont(9));
    stampLabel_->setTextColor(ui::Color::whiteColor());
    stampLabel_->setShadowColor(ui::Color::colorWithWhiteAlpha(0, 0.3));
    stampLabel_->setShadowOffset({0, 1});
    stampLabel_->setTextAlignment(ui::TextAlignment::Center);
    stampLabel_->setHidden(true);

    // The provisional 81 by 90 picture, not the final one. The state label's frame comes from it:
    // top 0.632 * 90 = 56.88, height 0.37 * 90 = 33.3.
    const ui::Rect picture = thumbnail_->frame();
    stateLabel_ = makeLabel(ui::Rect(0, 0.632 * picture.size.height, picture.size.width, 0.37 * picture.size.height),
                            11, ui::TextAlignment::Center);
    stateLabel_->setBackgroundColor(ui::Color::clearColor());
    stateLabel_->setOpaque(true);
    stateLabel_->setTextColor(ui::Color::blackColor());
    stateLabel_->setNumberOfLines(1);

    detailButton_ = std::make_shared<NQUIButton>();
    detailButton_->setBackgroundColor(ui::Color::clearColor());
    content->addSubview(detailButton_);

    titleLabel_ = makeLabel(ui::Rect::zero(), 12, ui::TextAlignment::Left);
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setTextColor(kTitleColour);
    // The title is a child of the button, so its frame is in the button's coordinates and it moves
    // along with the button.
    detailButton_->addSubview(titleLabel_);

    maskLabel_ = makeLabel(ui::Rect(-2, 107, 93, 14), 10, ui::TextAlignment::Right);
    maskLabel_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.6));
    maskLabel_->setTextColor(kTitleColour);
    maskLabel_->setHidden(true);
    thumbnail_->addSubview(maskLabel_);

    chartLabel_ = std::make_shared<StyleLabel>(ui::Rect(picture.origin.x - 1, picture.origin.y - 1, 46, 46), 0);
    chartLabel_->setHidden(true);
    addSubview(chartLabel_);

    // Sits at (55, 72), the bottom right corner of the provisional picture. Neither layout method
    // moves it, so a changed picture size does not carry it along.
    payMask_ =
        makeLabel(ui::Rect(picture.size.width - 26, picture.size.height - 18, 26, 18), 11, ui::TextAlignment::Center);
    payMask_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.6));
    payMask_->setTextColor(ui::Color::clearColor());
    payMask_->setHidden(true);
    thumbnail_->addSubview(payMask_);

    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2)); // upright in a turned strip
    // Has to come last, because the layouts use the border, picture, badge, button and title
    // without null checks.
    if (flagHorizon) {
        setHorizontalLayout();
    } else {
        setVerticalLayout();
    }
}

void NQMatrixCell::setVerticalLayout() {
    iconBorder_->setImage(ui::Image::imageNamed("channel_icon_border.png"));
    iconBorder_->setFrame(ui::Rect(5, 0, 97, 128));
    thumbnail_->setFrame(ui::Rect(9, 4, 90, 120));
    // Centring overrides the origin set just above: the border's centre is (53.5, 64), so the 90
    // by 120 picture starts at (8.5, 4).
    thumbnail_->setCenter(iconBorder_->center());
    // Read after centring, so that the badge meets the picture's real corner: 98.5 - 34 = 64.5 and
    // 124 - 34 = 90.
    const ui::Rect p = thumbnail_->frame();
    chartLabel_->setFrame(ui::Rect(p.maxX() - 34, p.maxY() - 34, 34, 34));
    detailButton_->setFrame(ui::Rect(8, 123, 89, 30));
    // Takes the button's size but starts 2 points lower, so the title's box ends 2 points below
    // the button.
    titleLabel_->setFrame(ui::Rect({0, 2}, detailButton_->bounds().size));
    titleLabel_->setNumberOfLines(2);
}

void NQMatrixCell::setHorizontalLayout() {
    iconBorder_->setImage(ui::Image::imageNamed("channel_icon_border_horizon.png"));
    iconBorder_->setFrame(ui::Rect(5, 0, 96, 74));
    thumbnail_->setFrame(ui::Rect(8, 3, 90, 68));
    // The border's centre is (53, 37), which gives the picture the origin (8, 3) and puts the
    // badge at (64, 37).
    thumbnail_->setCenter(iconBorder_->center());
    const ui::Rect p = thumbnail_->frame();
    chartLabel_->setFrame(ui::Rect(p.maxX() - 34, p.maxY() - 34, 34, 34));
    detailButton_->setFrame(ui::Rect(4, 78, 98, 30));
    titleLabel_->setFrame(ui::Rect({0, 0}, detailButton_->bounds().size));
    titleLabel_->setNumberOfLines(2);
}

// Chooses image and text first and places them afterwards, since the position depends on the
// image's size. Call it again after a change of layout, as the layout methods do not move the
// stamp.
void NQMatrixCell::setStampType(int code) {
    if (code == 9 || code == 10) {
        stamp_->setImage(ui::Image::imageNamed("stamp_vip"));
        stamp_->setHidden(false);
        stampLabel_->setText(code == 9 ? " 微" : "VIP");
        stampLabel_->setHidden(false);
    } else {
        stamp_->setImage(ui::Image::imageNamed("stamp_normal"));
        const std::string text = formatVideoStampText(code);
        // A code without text hides both views, so a reused cell does not keep the former row's
        // stamp on show.
        const bool blank = isBlankString(text);
        stamp_->setHidden(blank);
        stampLabel_->setHidden(blank);
        stampLabel_->setText(blank ? "" : text);
    }
    // The picture's top right corner, 5 in from its right edge and 1 above its top; the text takes the
    // stamp's size whatever its length.
    if (const auto& image = stamp_->image()) {
        const ui::Size size = image->size();
        const ui::Rect p = thumbnail_->frame();
        // With a 30 by 20 image in the vertical layout: x = 98.5 - 30 - 5 = 63.5 and y = 4 - 1 =
        // 3. The text goes 2 points higher, at y = 1.
        stamp_->setFrame(ui::Rect(p.maxX() - size.width - 5, p.origin.y - 1, size.width, size.height));
        if (!isBlankString(stampLabel_->text())) {
            const ui::Rect s = stamp_->frame();
            stampLabel_->setFrame(ui::Rect(s.origin.x, s.origin.y - 2, size.width, size.height));
            stampLabel_->setHidden(false);
        }
    }
}

// Changes the picture only: frame and visibility stay as setStampType last left them, and a new
// cell's stamp is hidden.
void NQMatrixCell::setStamp(std::shared_ptr<ui::Image> image) {
    stamp_->setImage(std::move(image));
}

// Shows the line even for empty text, and nothing in this class hides it again. An owner that
// reuses the cell for a row without a mask has to hide it through maskLabel().
void NQMatrixCell::setMaskTitle(const std::string& text) {
    maskLabel_->setHidden(false);
    maskLabel_->setText(text);
}

// Covers the stamp alone. Picture, title, mask and chart badge keep the former row's content until
// the owner refills them.
void NQMatrixCell::resetCell() {
    stamp_->setImage(nullptr);
    stampLabel_->setText("");
}

std::shared_ptr<ui::Label> NQMatrixCell::createLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(label);
    return label;
}

std::shared_ptr<ui::ImageView> NQMatrixCell::createImageView() {
    auto view = std::make_shared<ui::ImageView>();
    view->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(view);
    return view;
}
