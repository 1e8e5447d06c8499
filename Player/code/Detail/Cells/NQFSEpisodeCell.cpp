/*
 * Lays out and colours one titled row with an optional download flag at its right end. The
 * constructor places the title and flag inside a container above a bottom line, and autoresizing
 * keeps them in place when the row changes size. Each configure call sets the text, picks colours
 * and flag visibility by episode type, and finally fits the title's width to the outcome, so that
 * last step has to come after the flag is shown or hidden.
 */
#include "Player/code/Detail/Cells/NQFSEpisodeCell.h"

#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/VideoModel.h"

using namespace nq_episode_cell;

NQFSEpisodeCell::NQFSEpisodeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    // A cell created without a size is laid out at 320 x 44, which makes the container 319 x 43
    // with the line filling the last point below it.
    const double W = frame().size.width > 0 ? frame().size.width : kDefaultWidth;
    const double H = frame().size.height > 0 ? frame().size.height : kDefaultHeight;
    viewContainer_ = std::make_shared<ui::View>(ui::Rect(1, 0, W - 1, H - 1));
    viewContainer_->setBackgroundColor(ui::Color::clearColor());
    viewContainer_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                        ui::ViewAutoresizingFlexibleTopMargin);
    addSubview(viewContainer_);
    auto bottomLine = std::make_shared<ui::View>(ui::Rect(1, H - 1, W - 1, 1));
    bottomLine->setBackgroundColor(lineGrey);
    bottomLine->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin);
    addSubview(bottomLine);
    const ui::Size c = viewContainer_->frame().size;
    // In a container of 319 x 43 the flag lands at x = 297, y = 13 and ends 5 points before the
    // right edge. The flexible margins keep it at the right and vertically centred.
    imgViewNote_ =
        std::make_shared<ui::ImageView>(ui::Rect(c.width - 22, (c.height - kFlagSide) / 2, kFlagSide, kFlagSide));
    imgViewNote_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                      ui::ViewAutoresizingFlexibleBottomMargin);
    imgViewNote_->setImage(ui::Image::imageNamed("md_juji_download_ok_flag.png"));
    imgViewNote_->setHidden(true);
    viewContainer_->addSubview(imgViewNote_);
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(5, 0, c.width - 10, c.height));
    lblTitle_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    lblTitle_->setFont(ui::Font::systemFont(18));
    lblTitle_->setTextAlignment(ui::TextAlignment::Left);
    lblTitle_->setNumberOfLines(2);
    viewContainer_->addSubview(lblTitle_);
}

NQFSEpisodeCell::~NQFSEpisodeCell() = default;

void NQFSEpisodeCell::configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(
    const std::shared_ptr<VideoModel>& video, int episodeType, int /*showStyle*/, const std::string& playingVid) {
    if (!video) {
        return;
    }
    const std::string name = video->nameCn().value_or("");
    // A name that is blank but not empty is shown as empty text too.
    lblTitle_->setText(isBlankString(name) ? std::string() : name);
    // Type 2 is download mode and type 1 play mode; another type leaves the colours and the flag
    // as they were.
    if (episodeType == 2) {
        viewContainer_->setBackgroundColor(ui::Color::clearColor());
        if (!video->isDownloadSupported()) {
            lblTitle_->setTextColor(ui::Color::darkGrayColor());
            imgViewNote_->setHidden(true);
        } else if (!video->isAlreadyDownloaded()) {
            lblTitle_->setTextColor(paleText);
            imgViewNote_->setHidden(true);
        } else {
            // The flag follows the download record, not whether the download has finished.
            lblTitle_->setTextColor(downloadedText);
            imgViewNote_->setHidden(false);
        }
    } else if (episodeType == 1) {
        imgViewNote_->setHidden(true);
        const bool playingNow = isPlaying(*video, playingVid);
        if (video->isPlaySupported() && !playingNow) {
            lblTitle_->setTextColor(darkGrey);
            viewContainer_->setBackgroundColor(ui::Color::clearColor());
        } else {
            // The detail pages show a row that cannot be played like the playing one.
            lblTitle_->setTextColor(ui::Color::whiteColor());
            viewContainer_->setBackgroundColor(blue);
        }
    }
    const ui::Rect title = lblTitle_->frame();
    // The width is worked out from the container, not from the title's current width, so repeated
    // calls do not shrink it. At 319 it is 309 without the flag and 292 with it; starting at x =
    // 5, the title then ends at 297, just where the flag begins.
    const double width = viewContainer_->frame().size.width - 10 - (imgViewNote_->isHidden() ? 0 : kFlagSide);
    lblTitle_->setFrame(ui::Rect(title.origin.x, title.origin.y, width, title.size.height));
}
