/*
 * Lays out a poster cell and shows a cover on it while it is touched. The constructor hangs the
 * shadow image in the content view and moves the inherited labels into it; configureForRecommend
 * swaps that shadow for one inside the picture, and which of the two is in place decides the
 * coordinates later code must use. A touch adds the cover, its end tells the delegate and removes
 * the cover, and a cancel only removes it.
 */
#include "ui/NQNewMatrixCell.h"

#include "Utility/GlobalInterface.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <vector>

namespace {

// Read at each layout call; a cell keeps the sizes worked out from the width at that moment until
// it is laid out again.
double screenWidth() {
    return ui::Screen::mainScreen()->bounds().size.width;
}

ui::Color grey(int level) {
    return ui::Color::rgb255(level, level, level);
}

} // namespace

NQNewMatrixCell::NQNewMatrixCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool flagHorizon)
    : NQMatrixCell(style, reuseIdentifier, flagHorizon) {
    setBackgroundColor(ui::Color::clearColor());
    // Two pictures share the width with 30 points of gaps. At a width of 320, c is 145 and the
    // picture 145 x 108.75, while the shadow is a 145-point square, so it reaches below the
    // picture and leaves a band for the labels.
    const double c = (screenWidth() - 30) / 2;
    thumbnail_->setFrame(ui::Rect(10, 10, c, 0.75 * c));

    backgroudMaskImg_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("poster_shadow_290X290"));
    backgroudMaskImg_->setFrame(ui::Rect(10, 10, c, c));
    backgroudMaskImg_->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(backgroudMaskImg_);

    auto border = ui::Image::imageNamed("liveCell_bg");
    iconBorder_->setFrame(ui::Rect({8, 8}, border->size()));
    iconBorder_->setImage(border);
    iconBorder_->setClipsToBounds(true);
    iconBorder_->setBackgroundColor(ui::Color::clearColor());

    // The labels become children of the shadow, so the frames given to them below count from the
    // shadow's corner, not the cell's.
    titleLabel_->removeFromSuperview();
    maskLabel_->removeFromSuperview();
    backgroudMaskImg_->addSubview(titleLabel_);
    backgroudMaskImg_->addSubview(maskLabel_);

    const ui::Size mask = backgroudMaskImg_->bounds().size;
    // The button is a child of the content view, where the shadow starts at (10, 10). With a
    // shadow of 145 it sits at (107, 115) and ends at (155, 155), exactly on the shadow's bottom
    // right corner.
    favBtn_ = std::make_shared<NQUIButton>(ui::Rect(mask.width - 38, mask.height - 30, 48, 40));
    favBtn_->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(favBtn_);
    favImg_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("fav_common_normal"));
    favImg_->setFrame(ui::Rect(22, 14, 18, 18));
    favImg_->setBackgroundColor(ui::Color::clearColor());
    favImg_->setTag(kFavImageTag);
    favBtn_->addSubview(favImg_);

    titleLabel_->setFrame(ui::Rect(8, mask.height - 40, c - 28, 15));
    titleLabel_->setFont(ui::Font::systemFont(GlobalInterface::formatFontSize(30)));
    titleLabel_->setTextColor(grey(57));

    maskLabel_->setHidden(false);
    maskLabel_->setFrame(ui::Rect(titleLabel_->frame().origin.x, mask.height - 19, c - 28, 11));
    maskLabel_->setBackgroundColor(ui::Color::clearColor());
    maskLabel_->setTextAlignment(ui::TextAlignment::Left);
    maskLabel_->setFont(ui::Font::systemFont(GlobalInterface::formatFontSize(22)));
    maskLabel_->setTextColor(grey(150));
}

void NQNewMatrixCell::configureForRecommend(const std::string& title, const std::string& pictureUrl,
                                            ns::IndexPath /*indexPath*/) {
    // Three pictures share the width here: at 320, w is about 93.3 and the picture about 70 high.
    const double w = (screenWidth() - 40) / 3;
    resetCell();
    thumbnail_->setFrame(ui::Rect(12, 10, w, 0.75 * w));

    // Made once per cell and reused: a reused cell must not collect shadow views. The shadow made at creation
    // (and the favourite button laid out on it) has no place in a related-video cell.
    if (backgroudMaskImg_->superviewPointer() != thumbnail_.get()) {
        backgroudMaskImg_->removeFromSuperview();
        backgroudMaskImg_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("poster_upshadow_180X180"));
        backgroudMaskImg_->setBackgroundColor(ui::Color::clearColor());
        thumbnail_->addSubview(backgroudMaskImg_);
    }
    backgroudMaskImg_->setFrame(ui::Rect(0, 0, w, w));

    // On the first call the labels still hang in the discarded shadow, so they are detached and
    // only the title joins the new one. The second label stays out of the view tree and hidden.
    titleLabel_->removeFromSuperview();
    maskLabel_->removeFromSuperview();
    maskLabel_->setHidden(true);
    backgroudMaskImg_->addSubview(titleLabel_);
    // Two lines of title fill the lowest 34 points of the shadow, which is w high and so ends a
    // quarter of w below the picture.
    titleLabel_->setFrame(ui::Rect(5, w - 34, w - 10, 34));
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setFont(ui::Font::systemFont(GlobalInterface::formatFontSize(20)));
    titleLabel_->setTextColor(grey(57));
    titleLabel_->setText(title);

    thumbnail_->setImageWithURL(pictureUrl, ui::Image::imageNamed("default_load_w.png"));

    iconBorder_->setFrame(ui::Rect(10, 7, w + 3, 95));
    iconBorder_->setImage(ui::Image::imageNamed("myself_backShadow"));
}

// Fixed sizes for two columns: an odd n starts at 5, an even one at 10. The button's offset
// follows, so its right edge meets the shadow's: 102 + 48 = 5 + 145 for odd, 107 + 48 = 10 + 145
// for even.
void NQNewMatrixCell::resetCellLayOut(int n) {
    const bool odd = n % 2 != 0;
    const double left = odd ? 5 : 10;
    thumbnail_->setFrame(ui::Rect(left, 5, 145, 108));
    backgroudMaskImg_->setFrame(ui::Rect(left, 5, 145, 145));
    iconBorder_->setFrame(ui::Rect({left - 2, 3}, ui::Image::imageNamed("liveCell_bg")->size()));
    const ui::Size mask = backgroudMaskImg_->bounds().size;
    favBtn_->setFrame(ui::Rect(mask.width - (odd ? 43 : 38), mask.height - 35, 48, 40));
}

void NQNewMatrixCell::resetFrameWhenSearch() {
    thumbnail_->setFrame(ui::Rect(10, 2, 90, 126));
    iconBorder_->setFrame(ui::Rect(9, 0, 92, 130));
    backgroudMaskImg_->setImage(ui::Image::imageNamed("poster_upshadow_star_works"));
    backgroudMaskImg_->setFrame(thumbnail_->frame());
    titleLabel_->setFrame(ui::Rect(4, backgroudMaskImg_->bounds().size.height - 19, 85, 20));
    titleLabel_->setFont(ui::Font::systemFont(13));
    // One line with an ellipsis replaces the two-line setting that configureForRecommend may have
    // left on the label.
    titleLabel_->setNumberOfLines(1);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
}

// Passes section and row on with a fixed 0 as second argument; without a block nothing happens.
void NQNewMatrixCell::favAction(ns::IndexPath indexPath) {
    if (cellEventBlock_) {
        cellEventBlock_(ns::IndexPath{indexPath.section, indexPath.row}, 0);
    }
}

void NQNewMatrixCell::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    NQMatrixCell::touchesBegan(touches, event);
    if (!needClickCoverEffect_) {
        return;
    }
    // The cover is added to the cell itself. In a related-videos cell the shadow's frame counts
    // from the picture, so the picture's frame is used instead. configureForRecommend does not set
    // cellType_; the owner has to.
    const ui::Rect rect = cellType_ == 1 ? thumbnail_->frame() : backgroudMaskImg_->frame();
    // Children only: the cell itself may carry any tag its owner gives it.
    for (const auto& old : std::vector<std::shared_ptr<ui::View>>(subviews())) {
        if (old->tag() == kCoverTag) {
            old->removeFromSuperview();
        }
    }
    coverView_ = std::make_shared<ui::View>(rect);
    coverView_->setBackgroundColor(palette::brandBlue(0.5));
    coverView_->setTag(kCoverTag);
    // The cover must not take touches meant for the views under it.
    coverView_->setUserInteractionEnabled(false);
    addSubview(coverView_);
}

void NQNewMatrixCell::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    NQMatrixCell::touchesEnded(touches, event);
    if (auto dg = delegate()) {
        // The number reported is whatever row was last stored on the favourite button, so the code
        // filling the cell must keep it current.
        dg->didSelectItem(favBtn_->row());
    }
    removeCoverView();
}

void NQNewMatrixCell::touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) {
    NQMatrixCell::touchesCancelled(touches, event);
    removeCoverView();
}

// Can be called with no cover present, as happens when the click effect is off or a touch has
// already been cleaned up.
void NQNewMatrixCell::removeCoverView() {
    if (coverView_) {
        coverView_->removeFromSuperview();
        coverView_ = nullptr;
    }
}
