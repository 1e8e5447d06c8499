/*
 * Draws one episode number on a rounded, bordered back with a download flag in its corner. The
 * title and the flag are children of the back, so they move and are clipped with it. Each
 * configure call first restores turn, frames and font, then picks colours, back image and flag by
 * episode type, and sets the number last.
 */
#include "Player/code/Detail/Cells/NQFSEpisodeMatrixCell.h"

#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "service/VideoModel.h"

#include <numbers>

using namespace nq_episode_cell;

NQFSEpisodeMatrixCell::NQFSEpisodeMatrixCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    imgViewBack_ = std::make_shared<ui::ImageView>(ui::Rect(6.5, 7, 47, 32));
    imgViewBack_->setBackgroundColor(ui::Color::clearColor());
    // Clipping cuts the back image and the flag to the rounded corners.
    imgViewBack_->setClipsToBounds(true);
    imgViewBack_->layer()->setCornerRadius(5);
    imgViewBack_->layer()->setBorderWidth(1);
    imgViewBack_->layer()->setBorderColor(lineGrey);
    addSubview(imgViewBack_);
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 47, 32));
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    lblTitle_->setFont(ui::Font::systemFont(18));
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    imgViewBack_->addSubview(lblTitle_);
    // The flag is added after the title and so lies over it, in the top right corner: 47 - 17 =
    // 30.
    imgViewNote_ = std::make_shared<ui::ImageView>(ui::Rect(30, 0, kFlagSide, kFlagSide));
    imgViewNote_->setImage(ui::Image::imageNamed("md_juji_download_ok_flag.png"));
    imgViewNote_->setHidden(true);
    imgViewBack_->addSubview(imgViewNote_);
}

NQFSEpisodeMatrixCell::~NQFSEpisodeMatrixCell() = default;

void NQFSEpisodeMatrixCell::configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(
    const std::shared_ptr<VideoModel>& video, int episodeType, int /*showStyle*/, const std::string& playingVid) {
    // The turn is set to a fixed angle, not added to the present one, so configuring a reused cell
    // again does not turn it further.
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    setBackgroundColor(ui::Color::clearColor());
    imgViewBack_->setHidden(false);
    imgViewBack_->setFrame(ui::Rect(6.5, 7, 47, 32));
    const ui::Size back = imgViewBack_->frame().size;
    lblTitle_->setFrame(ui::Rect(0, 0, back.width, back.height));
    lblTitle_->setFont(ui::Font::systemFont(18));
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    imgViewNote_->setFrame(ui::Rect(back.width - kFlagSide, 0, kFlagSide, kFlagSide));
    // The layout above is done even without a video; text, colours and flag then stay as they
    // were.
    if (!video) {
        return;
    }
    if (episodeType == 2) {
        if (!video->isDownloadSupported()) {
            lblTitle_->setTextColor(ui::Color::darkGrayColor());
            imgViewBack_->setImage(ui::Image::imageNamed("md_juji_download_disable.png"));
            imgViewNote_->setHidden(true);
        } else if (!video->isAlreadyDownloaded()) {
            lblTitle_->setTextColor(paleText);
            imgViewBack_->setImage(ui::Image::imageNamed("md_juji_download_enable.png"));
            imgViewNote_->setHidden(true);
        } else {
            lblTitle_->setTextColor(downloadedText);
            imgViewBack_->setImage(ui::Image::imageNamed("md_juji_download_enable.png"));
            imgViewNote_->setHidden(false);
        }
    } else if (episodeType == 1) {
        imgViewNote_->setHidden(true);
        const bool playingNow = isPlaying(*video, playingVid);
        // Tested before the playing state, so a video that cannot be played stays black on clear
        // even if it is the playing one. The titled row cell highlights it instead.
        if (!video->isPlaySupported()) {
            lblTitle_->setTextColor(ui::Color::blackColor());
            imgViewBack_->setBackgroundColor(ui::Color::clearColor());
        } else if (playingNow) {
            lblTitle_->setTextColor(ui::Color::whiteColor());
            imgViewBack_->setBackgroundColor(blue);
        } else {
            lblTitle_->setTextColor(darkGrey);
            imgViewBack_->setBackgroundColor(ui::Color::clearColor());
        }
    }
    // The number is set for any episode type, also one that neither branch above handles.
    lblTitle_->setText(video->episodeInfo().value_or(""));
}
