/*
 * Lays out a poster tile at fixed coordinates and offers a few setters for the parts that change
 * with its content. The constructor's order of adding is the stacking order, apart from the event
 * control, which is raised once the poster, texts and spinner are in. The optional parts start
 * hidden, and the setters touch only pictures, spinner and title alpha, so whoever fills the tile
 * must show or hide the rest through the getters.
 */
#include "Player/code/DownloadCenter/NQDownloadMatrixCell.h"

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/NQRatingView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace {

std::shared_ptr<ui::ImageView> pictureView(const ui::Rect& frame, const std::string& image) {
    auto view = std::make_shared<ui::ImageView>(ui::Image::imageNamed(image));
    view->setFrame(frame);
    return view;
}

std::shared_ptr<ui::Label> tileLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour,
                                     ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setNumberOfLines(1);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(colour);
    return label;
}

} // namespace

NQDownloadMatrixCell::NQDownloadMatrixCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The other frames are worked out from this one: it spans 2 to 186 across and 15.2 to 199.2
    // down, with its centre at (94, 107.2). Moving it means moving them too.
    const ui::Rect poster(2, 15.2, 184, 184);

    eventControl_ = std::make_shared<NQUIButton>(poster);
    eventControl_->setBackgroundColor(ui::Color::clearColor());
    addSubview(eventControl_);

    // Two points larger than the poster on each side, so its rim shows around the picture laid
    // over it.
    imgShadowBack_ = pictureView(ui::Rect(0, 13.2, 188, 188), "poster_shadow_background");
    addSubview(imgShadowBack_);

    imageFrame_ = pictureView(poster, "default_load.png");
    imageFrame_->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill can draw beyond the frame when the picture's proportions differ, so the overflow
    // is cut off here.
    imageFrame_->setClipsToBounds(true);
    addSubview(imageFrame_);

    // Covers the poster's lowest 61 points (138.2 + 61 = 199.2), behind the two title lines added
    // later.
    imgBgFrame_ = pictureView(ui::Rect(2, 138.2, 184, 61), "poster_shadow");
    imgBgFrame_->setUserInteractionEnabled(false);
    addSubview(imgBgFrame_);

    mask_ = std::make_shared<ui::View>(poster);
    mask_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.6));
    mask_->setUserInteractionEnabled(false);
    mask_->setHidden(true);
    addSubview(mask_);

    // Flush with the poster's top right corner: 160 + 26 = 186.
    stampMark_ = pictureView(ui::Rect(160, 15.2, 26, 39), "stampe_mark.png");
    stampMark_->setHidden(true);
    addSubview(stampMark_);

    titleLabel_ = tileLabel(ui::Rect(7, 158.2, 174, 16), 16, palette::darkText(), ui::TextAlignment::Left);
    addSubview(titleLabel_);
    subTitleLabel_ = tileLabel(ui::Rect(7, 180.2, 174, 14), 14, palette::greyText(), ui::TextAlignment::Left);
    addSubview(subTitleLabel_);
    stateLabel_ = tileLabel(stateLabelFrame(), 14, ui::Color::whiteColor(), ui::TextAlignment::Center);
    addSubview(stateLabel_);

    waitingIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    waitingIndicator_->setCenter(
        ui::Point{poster.origin.x + poster.size.width / 2, poster.origin.y + poster.size.height / 2});
    waitingIndicator_->setColor(palette::brandBlue()); // the white one vanishes on the light placeholder
    waitingIndicator_->setHidesWhenStopped(true);
    waitingIndicator_->setHidden(true);
    addSubview(waitingIndicator_);

    // Above the poster and its texts, below the buttons and the bar added next.
    bringSubviewToFront(eventControl_.get());

    // Centred across the poster (65 + 29 = 94) but above its middle, which leaves room for the
    // state text at 126 and the bar at 145.
    downloadButton_ = std::make_shared<NQUIButton>(ui::Rect(65, 55.2, 58, 58));
    downloadButton_->setBackgroundImageForState(ui::Image::imageNamed("download_go.png"), ui::ControlStateNormal);
    downloadButton_->setBackgroundImageForState(ui::Image::imageNamed("download_pause.png"), ui::ControlStateSelected);
    downloadButton_->setHidden(true);
    addSubview(downloadButton_);

    processBar_ = std::make_shared<NQRatingView>(ui::Rect(27, 145, 134, 8), "download_progressBar.png",
                                                 "download_percent.png", ui::ContentMode::ScaleToFill);
    processBar_->layer()->setCornerRadius(4.5);
    processBar_->setClipsToBounds(true);
    processBar_->setRating(0);
    addSubview(processBar_);

    // Added last, so it lies over everything else, and it reaches past the poster's top right
    // corner.
    checkBox_ = std::make_shared<NQUIButton>(ui::Rect(171, 5.2, 29, 29));
    checkBox_->setImageForState(ui::Image::imageNamed("close_popDownload.png"), ui::ControlStateNormal);
    checkBox_->setImageForState(ui::Image::imageNamed("close_popDownload.png"), ui::ControlStateSelected);
    checkBox_->setHidden(true);
    addSubview(checkBox_);
}

// Visibility is left to the indicator, which the constructor set to hide when stopped.
void NQDownloadMatrixCell::setWaiting(bool waiting) {
    if (waiting) {
        waitingIndicator_->startAnimating();
    } else {
        waitingIndicator_->stopAnimating();
    }
}

void NQDownloadMatrixCell::setImageForCell(const std::string& url, bool loadNow, bool /*isFolder*/) {
    if (loadNow) {
        imageFrame_->setImageWithURL(url, ui::Image::imageNamed("default_load"));
    } else {
        // Replaces whatever picture the tile held before, so a reused tile does not keep the
        // poster of its former content.
        imageFrame_->setImage(ui::Image::imageNamed("default_load.png"));
    }
}

// Swaps the picture of the normal state only; the selected state keeps the pause picture given in
// the constructor. State 5 gives the pause picture, 2 the go picture, and 0 or 4 the finished one.
void NQDownloadMatrixCell::setDownloadState(int state) {
    const char* image = "download_over.png";
    if (state == 1 || state == 5) {
        image = "download_pause.png";
    } else if (state == 2 || state == 3) {
        image = "download_go.png";
    }
    downloadButton_->setBackgroundImageForState(ui::Image::imageNamed(image), ui::ControlStateNormal);
    // A button left selected would show the selected state's picture instead of the one just set.
    downloadButton_->setSelected(false);
}

void NQDownloadMatrixCell::setAlphaForTitle(double alpha) {
    titleLabel_->setAlpha(alpha);
    subTitleLabel_->setAlpha(alpha);
}
