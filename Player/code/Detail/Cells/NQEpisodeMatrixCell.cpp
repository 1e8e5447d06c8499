/*
 * Builds and dresses one table cell for an episode, as a turned grid square, a flat list row or a
 * plain tab. The constructor makes the subviews once with empty frames; the configure calls then
 * set fonts, colours, text and visibility. Since a cell may be reused for another video, the main
 * configure call first wipes the status image and fill, then takes either the grid branch, which
 * returns early, or the list branch. Both branches apply the playing look first and let the
 * episode type adjust it or take it back, so the order of those steps decides the result.
 */
#include "Player/code/Detail/Cells/NQEpisodeMatrixCell.h"

#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "platform/uikit/CellFactory.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"
#include "service/VideoModel.h"

#include <numbers>

using namespace nq_episode_cell;

namespace {

// The line starts hidden and without size; the configure code gives it a frame and decides whether
// it shows.
std::shared_ptr<ui::ImageView> line(const ui::Color& color) {
    auto view = std::make_shared<ui::ImageView>(ui::Rect());
    view->setBackgroundColor(color);
    view->setHidden(true);
    return view;
}

} // namespace

NQEpisodeMatrixCell::NQEpisodeMatrixCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    statusBackground_ = std::make_shared<ui::ImageView>(ui::Rect());
    statusBackground_->setBackgroundColor(ui::Color::clearColor());
    // Subviews stack in the order they are added: the fill lies lowest, then the status image,
    // then the label, whose clear background lets both show through, and the lines on top.
    addSubview(statusBackground_);
    statusImageView_ = std::make_shared<ui::ImageView>(ui::Rect());
    statusImageView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(statusImageView_);
    contentLabel_ = std::make_shared<ui::Label>(ui::Rect());
    contentLabel_->setBackgroundColor(ui::Color::clearColor());
    contentLabel_->setFont(ui::Font::systemFont(15));
    contentLabel_->setTextColor(ui::Color::darkGrayColor());
    contentLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(contentLabel_);
    cellBackground_ = std::make_shared<ui::ImageView>(ui::Rect());
    cellBackground_->setBackgroundColor(ui::Color::clearColor());
    setBackgroundView(cellBackground_);
    seperatorLine_ = line(lineGrey);
    addSubview(seperatorLine_);
    thLine_ = line(grey);
    lvLine_ = line(grey);
    rvLine_ = line(grey);
    bhLine_ = line(grey);
    for (const auto& l : {thLine_, lvLine_, rvLine_, bhLine_}) {
        addSubview(l);
    }
}

NQEpisodeMatrixCell::~NQEpisodeMatrixCell() = default;

void NQEpisodeMatrixCell::registerCellClass() {
    if (ui::CellFactory::isRegistered(kClassName)) {
        return;
    }
    ui::CellFactory::registerClass(kClassName, [](ui::TableViewCellStyle style, const std::string& reuseId) {
        return std::make_shared<NQEpisodeMatrixCell>(style, reuseId);
    });
}

void NQEpisodeMatrixCell::configureForHalfScreenEpisode() {
    // Leaves the label as the only visible one of the cell's own subviews. Its text and frame are
    // not set here, so the caller has to supply them.
    for (const auto& v :
         {statusBackground_, statusImageView_, thLine_, lvLine_, rvLine_, bhLine_, seperatorLine_, cellBackground_}) {
        v->setHidden(true);
    }
    contentLabel_->setFont(ui::Font::systemFont(12));
    contentLabel_->setTextAlignment(ui::TextAlignment::Center);
}

void NQEpisodeMatrixCell::configureForVideoShowStyleAndEpisodeTypeAndPlayingVidAndIndexPath(
    const std::shared_ptr<VideoModel>& video, int showStyle, int episodeType, const std::string& playingVid,
    ns::IndexPath indexPath) {
    // Without a video the cell keeps whatever it showed before.
    if (!video) {
        return;
    }
    const bool playingNow = isPlaying(*video, playingVid);
    const bool recorded = video->isAlreadyDownloaded();

    // Wipe what an earlier video left, because the image and the fill below are set only when they
    // apply.
    statusBackground_->setImage(nullptr);
    statusBackground_->setBackgroundColor(ui::Color::clearColor());
    statusImageView_->setImage(nullptr);
    statusImageView_->setBackgroundColor(ui::Color::clearColor());
    if (video->isAlreadyDownloadComplete()) {
        statusImageView_->setImage(ui::Image::imageNamed("download_complete"));
    }
    // Type 2 is download mode. For a grid square this fill is final; the list branch works its
    // fill out again.
    if (recorded && episodeType == 2) {
        statusBackground_->setBackgroundColor(lineGrey);
    }

    // The playing border sits on the label in the grid, but on the fill view in a list row.
    auto* labelLayer = contentLabel_->layer();
    auto* fillLayer = statusBackground_->layer();
    if (showStyle == 0) {
        setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        seperatorLine_->setHidden(true);
        // The lines are half a point thick and lie inside the square: with a side of 53, the right
        // one starts at x = 52.5 and the bottom one at y = 52.5.
        thLine_->setFrame(ui::Rect(0, 0, kGridSide, 0.5));
        lvLine_->setFrame(ui::Rect(0, 0, 0.5, kGridSide));
        rvLine_->setFrame(ui::Rect(kGridSide - 0.5, 0, 0.5, kGridSide));
        bhLine_->setFrame(ui::Rect(0, kGridSide - 0.5, kGridSide, 0.5));
        // The square at section 1, row 2 draws just its right and bottom lines; its top and left
        // edges come from the neighbours above and before it.
        thLine_->setHidden(indexPath.section != 0);
        lvLine_->setHidden(indexPath.row != 0);
        rvLine_->setHidden(false);
        bhLine_->setHidden(false);
        contentLabel_->setTextAlignment(ui::TextAlignment::Center);
        contentLabel_->setBackgroundColor(ui::Color::clearColor());
        if (playingNow) {
            labelLayer->setBorderColor(blue);
            labelLayer->setBorderWidth(1);
            contentLabel_->setBackgroundColor(playingFill);
            contentLabel_->setTextColor(playingText);
        } else {
            labelLayer->setBorderColor(ui::Color::clearColor());
            labelLayer->setBorderWidth(0);
            contentLabel_->setTextColor(ui::Color::darkGrayColor());
        }
        statusBackground_->setFrame(ui::Rect(0, 0, kGridSide, kGridSide));
        contentLabel_->setFrame(ui::Rect(0, 0, kGridSide, kGridSide));
        contentLabel_->setFont(ui::Font::systemFont(15));
        if (episodeType == 1) {
            // The mark ends 5 points short of the right and bottom edges: 36 + 12 = 48 and 39 + 9
            // = 48, out of 53.
            statusImageView_->setFrame(ui::Rect(36, 39, 12, 9));
            // Must follow the playing look: light grey text wins even when this is the playing
            // video, while its border and fill stay.
            if (!video->isPlaySupported()) {
                contentLabel_->setTextColor(ui::Color::lightGrayColor());
            }
        } else {
            // Outside play mode the playing look set above is undone, so the text colour depends
            // on download support alone.
            labelLayer->setBorderColor(ui::Color::clearColor());
            labelLayer->setBorderWidth(0);
            contentLabel_->setBackgroundColor(ui::Color::clearColor());
            contentLabel_->setTextColor(video->isDownloadSupported() ? ui::Color::darkGrayColor()
                                                                     : ui::Color::lightGrayColor());
        }
        contentLabel_->setText(video->episodeInfo().value_or(""));
        return;
    }

    const double W = ui::Screen::mainScreen()->bounds().size.width;
    const double H = ui::Screen::mainScreen()->bounds().size.height;
    // Clears the quarter turn a reused cell may still carry from the grid branch.
    setTransform(ui::AffineTransform());
    seperatorLine_->setHidden(false);
    rvLine_->setHidden(true);
    bhLine_->setHidden(true);
    contentLabel_->setTextAlignment(ui::TextAlignment::Left);
    statusBackground_->setFrame(ui::Rect(0, 0, W, kListRowHeight));
    statusImageView_->setFrame(ui::Rect(H - 17, 27, 12, 12));
    // The label ends 17 points before the right edge: at W = 320 it is 298 wide and runs from 5 to
    // 303.
    contentLabel_->setFrame(ui::Rect(5, 0, W - 22, kListRowHeight));
    seperatorLine_->setFrame(ui::Rect(0, 43.5, W, 0.5));
    if (!(recorded && episodeType == 2)) {
        statusBackground_->setBackgroundColor(ui::Color::clearColor());
    }
    if (playingNow) {
        fillLayer->setBorderColor(blue);
        fillLayer->setBorderWidth(1);
        statusBackground_->setBackgroundColor(playingFill);
        contentLabel_->setTextColor(playingText);
    } else {
        fillLayer->setBorderColor(ui::Color::clearColor());
        fillLayer->setBorderWidth(0);
        contentLabel_->setTextColor(ui::Color::darkGrayColor());
    }
    if (episodeType == 1) {
        statusBackground_->setHidden(false);
        if (!video->isPlaySupported()) {
            contentLabel_->setTextColor(ui::Color::lightGrayColor());
        }
    } else {
        // Other types drop the playing border and fill. The grey fill was cleared with them, so it
        // is set again below, and here it needs download support as well as a download record.
        fillLayer->setBorderColor(ui::Color::clearColor());
        fillLayer->setBorderWidth(0);
        statusBackground_->setBackgroundColor(ui::Color::clearColor());
        statusImageView_->setHidden(false);
        statusBackground_->setHidden(false);
        if (!video->isDownloadSupported()) {
            contentLabel_->setTextColor(ui::Color::lightGrayColor());
        } else {
            if (recorded) {
                statusBackground_->setBackgroundColor(lineGrey);
            }
            contentLabel_->setTextColor(ui::Color::darkGrayColor());
        }
    }
    // A list row shows the name where a grid square shows the episode info; a missing value gives
    // empty text.
    contentLabel_->setText(video->nameCn().value_or(""));
}
