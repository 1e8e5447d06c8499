/*
 * Builds the fixed layout of one album card; the texts, images and extra views are filled in from
 * outside through its accessors. The constructor places each element from the frame of an earlier
 * one, so moving the poster or the name shifts what follows. The reuse identifier decides between
 * the left and right position, and the cell type between a half-width card, turned for the grid,
 * and one across the full width. Taps on the poster, connected in didMake, go to the delegate with
 * the index path last set on the cell.
 */
#include "Player/code/Search/NQSearchAlbumTableCell.h"

#include "Player/code/Search/NQSearchSourceView.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/NQImageView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <numbers>

namespace {

constexpr double kScreenLong = 1024;
constexpr double kHalf = 512;

// The label is returned without a parent; the caller has to add it to the cell.
std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, double size, ui::Color colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

// The height of a label's text in its width, at most `lines` lines and `limit` points; 0 without text.
double fittedHeight(const ui::Label& label, int lines, double limit) {
    if (label.text().empty()) {
        return 0;
    }
    return ui::TextMeasurer::shared()
        ->sizeOfText(label.text(), label.font(), {label.frame().size.width, limit}, ui::LineBreakMode::CharacterWrap,
                     lines)
        .height;
}

} // namespace

NQSearchAlbumTableCell::NQSearchAlbumTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int cellType)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), cellType_(cellType) {
    const bool special = cellType_ == kSpecialAlbum;
    // Within its 512-point half, a left card covers 15 to 505 and a right card 7 to 497. That
    // leaves 15 points at the outer edges and 7 + 7 = 14 between the two cards.
    const double cardX = this->reuseIdentifier() == kLeftIdentifier ? 15 : 7;
    auto card = std::make_shared<ui::View>(special ? ui::Rect{15, 13, kScreenLong - 30, 230}
                                                   : ui::Rect{cardX, 13, kHalf - 22, 230});
    card->setBackgroundColor(ui::Color::whiteColor());
    card->layer()->setMasksToBounds(false);
    card->layer()->setShadowColor(ui::Color::blackColor());
    card->layer()->setShadowOffset({0, 1});
    card->layer()->setShadowOpacity(0.15);
    card->layer()->setShadowRadius(1);
    addSubview(card);

    // The poster is a sibling of the white card, not its child, so its frame is in cell
    // coordinates. It lies 15 points inside the card's left, top and bottom edges: 28 to 228
    // within 13 to 243.
    posterImageView_ = std::make_shared<NQImageView>(ui::Rect{card->frame().origin.x + 15, 28, 150, 200});
    posterImageView_->setIsNeedClickedShadowEffect(true);
    addSubview(posterImageView_);
    addStampView(*posterImageView_);
    const double posterRight = posterImageView_->frame().maxX();
    episodeNameLabel_ = cardLabel({posterRight + 20, 25, kHalf - posterRight - 40, 20}, 17, palette::darkText());
    addSubview(episodeNameLabel_);
    const ui::Color grey = palette::greyText();
    // From here each line hangs on the one above: the name ends at 45, the fact lines cover 53 to
    // 67 and 75 to 89, and the source caption 100 to 114.
    const double factsX = episodeNameLabel_->frame().origin.x;
    const double factsWidth = kHalf - 25 - 150 - 20 - 10;
    oneLabel_ = cardLabel({factsX, episodeNameLabel_->frame().maxY() + 8, factsWidth, 14}, 14, grey);
    addSubview(oneLabel_);
    twoLabel_ = cardLabel({factsX, oneLabel_->frame().maxY() + 8, factsWidth, 14}, 14, grey);
    addSubview(twoLabel_);
    // Measured so that the source strip can start 5 points after the caption. The text and font
    // size must match what the label later shows, or the strip will overlap it or stand too far
    // away.
    const double captionWidth = ui::TextMeasurer::shared()->sizeOfLine("来源：", ui::Font::systemFont(14)).width;
    sourceLabel_ = cardLabel({factsX, twoLabel_->frame().maxY() + 11, captionWidth, 14}, 14, grey);
    addSubview(sourceLabel_);
    // Raising the 28-point strip by 7 centres it on the 14-point caption. It ends at 121, the y at
    // which NQSearchAlbumHeaderView places the episode grid or programme list.
    sourceView_ = ns::make<NQSearchSourceView>(
        ui::Rect{sourceLabel_->frame().maxX() + 5, sourceLabel_->frame().origin.y - 7, 64, 28});
    addSubview(sourceView_);

    const ui::Color blue = palette::brandBlue();
    enterButton_ =
        std::make_shared<NQUIButton>(ui::Rect{posterRight + 15, posterImageView_->frame().maxY() - 29, 103, 30});
    enterButton_->setBackgroundColor(ui::Color::clearColor());
    enterButton_->setTitleForState("查看更多", ui::ControlStateNormal);
    enterButton_->titleLabel()->setFont(ui::Font::systemFont(16));
    enterButton_->setTitleColorForState(blue, ui::ControlStateNormal);
    // While pressed, the button fills with blue and its title turns white, as a blue title would
    // vanish on that background.
    enterButton_->setBackgroundImageForState(ui::Image::imageWithColor(blue), ui::ControlStateHighlighted);
    enterButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    enterButton_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    addSubview(enterButton_);

    if (!special) {
        // The grid draws its rows turned a quarter the other way.
        setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
}

void NQSearchAlbumTableCell::didMake() {
    posterImageView_->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
}

// The stamp is a child of the poster, in its top right corner, 5 points from the right edge. If
// the image cannot be loaded, the stamp and its label get size zero.
void NQSearchAlbumTableCell::addStampView(ui::View& poster) {
    const auto image = ui::Image::imageNamed("stamp_vip");
    const ui::Size size = image ? image->size() : ui::Size{0, 0};
    stampImageView_ = std::make_shared<ui::ImageView>(
        ui::Rect{poster.frame().size.width - size.width - 5, 0, size.width, size.height});
    stampImageView_->setImage(image);
    stampImageView_->setBackgroundColor(ui::Color::clearColor());
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, size.width, size.height});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(10));
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("VIP");
    stampImageView_->addSubview(label);
    poster.addSubview(stampImageView_);
}

// Measures the texts the labels hold now, so it must run after they are set and again when they
// change. The other labels stay where they are.
void NQSearchAlbumTableCell::resetSpecialAlbumLabelHeight() {
    episodeNameLabel_->setNumberOfLines(2);
    ui::Rect name = episodeNameLabel_->frame();
    name.size.height = fittedHeight(*episodeNameLabel_, 2, 44);
    episodeNameLabel_->setFrame(name);
    oneLabel_->setNumberOfLines(6);
    oneLabel_->setBackgroundColor(ui::Color::clearColor());
    ui::Rect description = oneLabel_->frame();
    // The description follows the measured name: a name 40 high ends at 65 and puts it at 80,
    // while an empty name has height 0 and puts it at 40.
    description.origin.y = name.maxY() + 15;
    description.size.height = fittedHeight(*oneLabel_, 6, 150);
    oneLabel_->setFrame(description);
}

void NQSearchAlbumTableCell::NQImageViewTouchEnd(NQImageView* /*view*/) {
    if (auto owner = delegate_.lock()) {
        // Cells are reused, so indexPath_ has to be renewed with each use; otherwise the tap would
        // report the album shown before.
        owner->posterImageViewClicked(indexPath_);
    }
}
