/*
 * Builds a poster item from sizes fixed at construction. The sized constructor creates the pieces,
 * then initLayout adds them and computes every vertical position from the container's height.
 * setDataWithUrlMainTitleSecondTitle later changes only content, so the layout does not react to
 * text or picture.
 */
#include "ui/VideoItemView.h"

#include "Utility/Layout/UIViewExt.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQImageView.h"
#include "ui/Palette.h"

namespace {

// Own size, centred across the item, `top` below its top edge. The item's size is given: while it is being made
// it cannot yet be reached as a superview.
void placeAtTop(const std::shared_ptr<ui::View>& view, ui::Size item, ui::Size size, double top) {
    applyLayoutPropertyWithSuperSizeProperty(view, item,
                                             layout_property_make(static_cast<float>(size.width),
                                                                  static_cast<float>(size.height), 0, 1, 0,
                                                                  static_cast<float>(top), 0, 0));
}

} // namespace

// The pieces stay null here, which is why the data setter checks each one.
VideoItemView::VideoItemView(const ui::Rect& frame) : ui::View(frame) {}

VideoItemView::VideoItemView(ui::Size containerSize, ui::Size imgSize, ui::Size footerBackImgSize,
                             ui::Size mainTitleSize, ui::Size secondTitleSize, const std::string& defaultImg)
    : containerSize_(containerSize), imgSize_(imgSize), footerBackImgSize_(footerBackImgSize),
      mainTitleSize_(mainTitleSize), secondTitleSize_(secondTitleSize), defaultImg_(defaultImg) {
    borderImg_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("poster_shadow_background"));
    footerBackImg_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("poster_shadow"));
    img_ = std::make_shared<NQImageView>();
    img_->setIsNeedClickedShadowEffect(true);
    mainTitle_ = std::make_shared<ui::Label>();
    mainTitle_->setBackgroundColor(ui::Color::clearColor());
    mainTitle_->setTextColor(palette::darkText());
    secondTitle_ = std::make_shared<ui::Label>();
    secondTitle_->setBackgroundColor(ui::Color::clearColor());
    // Must come last: initLayout adds only the pieces that already exist.
    initLayout();
}

void VideoItemView::initLayout() {
    // Gives the item its size and puts it at the origin, so a position set earlier is lost.
    setFrame(ui::Rect(0, 0, containerSize_.width, containerSize_.height));
    // List order is stacking order: the border lies behind the picture, the strip covers its foot
    // and the titles are on top.
    for (const std::shared_ptr<ui::View>& piece :
         std::initializer_list<std::shared_ptr<ui::View>>{borderImg_, img_, footerBackImg_, mainTitle_, secondTitle_}) {
        if (piece) {
            addSubview(piece);
        }
    }
    // The strip overlaps the picture by 20 and the border adds 3 above and below, hence -14. With
    // container height 200, picture 120 and strip 60, B is 166, T is 17, and picture and strip
    // together span 20 to 180.
    const double B = imgSize_.height + footerBackImgSize_.height - 14;
    const double T = (containerSize_.height - B) / 2;
    const double pictureTop = T + 3;
    placeAtTop(borderImg_, containerSize_, {imgSize_.width + 4, B}, T);
    placeAtTop(img_, containerSize_, imgSize_, pictureTop);
    placeAtTop(footerBackImg_, containerSize_, footerBackImgSize_, pictureTop + imgSize_.height - 20);
    // Halves the space the titles leave in the strip below the picture. Continuing the example,
    // titles of 16 and 14 leave 10 of 40, so they start at 145 and 161.
    const double M = pictureTop + imgSize_.height +
                     (footerBackImgSize_.height - 20 - mainTitleSize_.height - secondTitleSize_.height) / 2;
    placeAtTop(mainTitle_, containerSize_, mainTitleSize_, M);
    placeAtTop(secondTitle_, containerSize_, secondTitleSize_, M + mainTitleSize_.height);
}

void VideoItemView::setDataWithUrlMainTitleSecondTitle(const std::string& url, const std::string& mainTitle,
                                                       const std::string& secondTitle) {
    if (img_) {
        img_->setImageWithURL(url, ui::Image::imageNamed(defaultImg_));
    }
    if (mainTitle_) {
        mainTitle_->setText(mainTitle);
    }
    if (secondTitle_) {
        secondTitle_->setText(secondTitle);
    }
}
