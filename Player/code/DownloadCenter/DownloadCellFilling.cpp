/*
 * Turns download rows and imported files into what a grid tile displays. fillRecordCell resets the
 * shared parts and picks the picture, then goes on to the folder or the single download filling;
 * fillImportedFileCell does the whole tile from a path. For a single download, the status text is
 * first mapped to a state code, and that code decides the label, the bar, the button and the mask.
 * fillPlaceAndMarks is separate and adds what depends on the tile's position and the grid's mode.
 * Tiles are reused, so the order of resets and later changes matters.
 */
#include "Player/code/DownloadCenter/DownloadCellFilling.h"

#include "DownloadManager/DownloadStopReasons.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Player/code/DownloadCenter/NQDownloadMatrixCell.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "ui/NQRatingView.h"
#include "ui/NQUIButton.h"

#include <algorithm>
#include <filesystem>

namespace download_center {

namespace {

// Rows keep their sizes as text; arithmetic and formatting go through this conversion.
std::int64_t bytesOf(const std::string& text) {
    return ns::integerValue(text);
}

// The record only supplies the album; counts and sizes are queried by album id over its episodes.
// With 5 of 12 episodes finished the mask stays on and the subtitle reads downloaded/total; with
// 12 of 12 the mask goes and the total stands alone. A record without an album queries with an
// empty id and shows an empty name.
void fillFolder(NQDownloadMatrixCell& cell, const NQDownloadCommand& record) {
    const auto& album = record.movieDetailModel;
    const std::string albumId = album ? album->id().value_or("") : "";
    const int episodes = NQDownloadCommand::countForSubFolder(albumId);
    // Columns and values pair up by position: a_id with the album id, download_status with the
    // finished status.
    const int finished = NQDownloadCommand::countForSubFolderColumnArrayColumnValueArray(
        {"a_id", "download_status"}, {albumId, NQDownloadCommand::kStatusFinished});
    cell.titleLabel()->setText(ns::format("%@ 共%d集", album ? album->nameCn().value_or("") : "", episodes));
    const auto total = formatFileSize(NQDownloadCommand::totalSizeForSubFolder(albumId));
    if (finished == episodes) {
        cell.mask()->setHidden(true);
        cell.subTitleLabel()->setText(total);
    } else {
        cell.mask()->setHidden(false);
        cell.subTitleLabel()->setText(
            ns::format("%@/%@", formatFileSize(NQDownloadCommand::downloadedSizeForSubFolder(albumId)), total));
    }
}

void fillDownload(NQDownloadMatrixCell& cell, const NQDownloadCommand& record) {
    const auto& status = record.download_status;
    const double percent = progressPercent(record);
    cell.titleLabel()->setText(record.videoModel ? record.videoModel->nameCn().value_or("") : "");
    cell.subTitleLabel()->setText(status == NQDownloadCommand::kStatusFinished
                                      ? formatFileSize(bytesOf(record.file_size))
                                      : ns::format("%@/%@", formatFileSize(bytesOf(record.download_size)),
                                                   formatFileSize(bytesOf(record.file_size))));
    cell.stateLabel()->setText("");
    cell.processBar()->setRating(static_cast<float>(percent));
    // Hidden as the starting point; only the running, waiting and paused or failed states show it
    // again below.
    cell.downloadButton()->setHidden(true);

    const int state = cellStateForStatus(status);
    std::string lead;
    switch (state) {
    case 1:
        lead = "正在下载...";
        break;
    case 2:
        lead = "等待下载...";
        break;
    case 3: {
        // A download that stopped by itself says why, also after a restart paused it.
        const std::string why = download_stop::textOf(
            download_stop::reasonOf(record.videoModel ? record.videoModel->id().value_or("") : ""));
        lead = why.empty() ? "已暂停..." : why + "...";
        break;
    }
    default:
        break;
    }
    // The lead is filled for states 1 to 3 and for no other, so this test stands for "not finished
    // and known".
    if (!lead.empty()) {
        // The percentage follows the lead directly: 50 of 200 bytes while running gives
        // "正在下载...25.00%".
        cell.stateLabel()->setText(ns::format("%@%.2f%%", lead, percent));
        if (status == NQDownloadCommand::kStatusDownloading || status == NQDownloadCommand::kStatusPaused) {
            cell.stateLabel()->setTextColor(ui::Color::whiteColor());
        }
        cell.setDownloadState(state);
        cell.processBar()->setHidden(false);
        cell.downloadButton()->setHidden(false);
        // Selected while running or waiting, unselected when paused or failed, in line with a tap
        // that pauses the first two and resumes the others.
        cell.downloadButton()->setSelected(state != 3);
        cell.mask()->setHidden(false);
    } else if (state == 4) {
        cell.setDownloadState(4);
        cell.processBar()->setHidden(true);
        cell.downloadButton()->setHidden(true);
        cell.mask()->setHidden(true);
    } else {
        // A status the queue never writes: the bar shows what is known, the mask stays as it was.
        cell.processBar()->setHidden(false);
    }
    // Videos of type 2 get white text in every status, so this stands outside the branches above.
    if (record.videoModel && record.videoModel->type() == 2) {
        cell.stateLabel()->setTextColor(ui::Color::whiteColor());
    }
}

} // namespace

double progressPercent(const NQDownloadCommand& record) {
    const auto size = static_cast<double>(bytesOf(record.file_size));
    if (size <= 0) {
        return 0;
    }
    // Converting before the division keeps the fraction, so 1 of 3 bytes gives 33.33 and not 0.
    // The cap holds the bar at its end when more bytes are recorded than the file size says: 210
    // of 200 gives 100, not 105.
    return std::min(100.0, 100.0 * static_cast<double>(bytesOf(record.download_size)) / size);
}

int cellStateForStatus(const std::string& status) {
    if (status == NQDownloadCommand::kStatusDownloading) {
        return 1;
    }
    if (status == NQDownloadCommand::kStatusWaiting) {
        return 2;
    }
    // Both share one code, so a tile tells them apart only by the reason text that fillDownload
    // looks up.
    if (status == NQDownloadCommand::kStatusPaused || status == NQDownloadCommand::kStatusFailed) {
        return 3;
    }
    if (status == NQDownloadCommand::kStatusFinished) {
        return 4;
    }
    return 0;
}

void fillRecordCell(NQDownloadMatrixCell& cell, const NQDownloadCommand& record, bool isFolder, bool loadPicture) {
    cell.setTransform(ui::AffineTransform::identity());
    cell.setBackgroundColor(ui::Color::clearColor());
    cell.imageFrame()->setClipsToBounds(true);
    // An imported file that cannot be played moves this label and gives it a dark band; the frame
    // and background are put back here for a tile reused after one.
    cell.stateLabel()->setFrame(NQDownloadMatrixCell::stateLabelFrame());
    cell.stateLabel()->setBackgroundColor(ui::Color::clearColor());

    // A single download prefers its own picture and falls back to the general one when that is
    // blank; a folder takes the general one in either case.
    const std::string picture = isBlankString(record.subIcon) ? record.icon : record.subIcon;
    cell.setImageForCell(isFolder ? record.icon : picture, loadPicture, isFolder);
    // Must run before the filling below, which changes the button and the bar again by status. The
    // state label's visibility is not touched there, so this line is what brings it back after a
    // folder.
    cell.downloadButton()->setHidden(isFolder);
    cell.stateLabel()->setHidden(isFolder);
    cell.processBar()->setHidden(isFolder);
    cell.setAlphaForTitle(1);
    if (isFolder) {
        fillFolder(cell, record);
    } else {
        fillDownload(cell, record);
    }
}

void fillImportedFileCell(NQDownloadMatrixCell& cell, const std::string& path) {
    cell.setTransform(ui::AffineTransform::identity());
    cell.setBackgroundColor(ui::Color::clearColor());
    cell.imageFrame()->setClipsToBounds(true);

    cell.titleLabel()->setText(std::filesystem::path(path).filename().string());
    cell.subTitleLabel()->setText(formatFileSize(FileManager::getFileSizeWithPath(path)));
    cell.downloadButton()->setHidden(true);
    const bool unplayable = NQItunesMovieProcess::sharedItunesMovieProcess()->isUnplayable(path);
    // The text is cleared as well as hidden, so a reused tile keeps no old status.
    cell.stateLabel()->setText(unplayable ? kUnplayableText : "");
    cell.stateLabel()->setHidden(!unplayable);
    // The white mark sits on the light placeholder and its play symbol: a dark band of its own, tall enough for
    // the glyphs, makes it read.
    const ui::Rect line = NQDownloadMatrixCell::stateLabelFrame();
    // The band is centred on the normal line: for a line at x 10, y 60 and 120 wide, x is 10 + 60
    // - 40 = 30 and y is 56, with a size of 80 x 20.
    cell.stateLabel()->setFrame(
        unplayable ? ui::Rect(line.origin.x + line.size.width / 2 - 40, line.origin.y - 4, 80, 20) : line);
    cell.stateLabel()->setBackgroundColor(unplayable ? ui::Color::colorWithWhiteAlpha(0, 0.6)
                                                     : ui::Color::clearColor());
    cell.processBar()->setHidden(true);
    cell.stampMark()->setHidden(true);
    cell.mask()->setHidden(true);
    const auto thumbnail = getThumbnailPathOfItunesMovie(path);
    std::error_code error;
    // The error_code form does not throw on a file system error; it reports false, and the tile
    // takes the default picture. A thumbnail that yields no image ends there too.
    auto image = std::filesystem::exists(thumbnail, error) ? ui::Image::imageWithContentsOfFile(thumbnail) : nullptr;
    cell.imageFrame()->setImage(image ? image : ui::Image::imageNamed("default_load.png"));
}

void fillPlaceAndMarks(NQDownloadMatrixCell& cell, std::optional<bool> played, bool deleting, int tableRow, int column,
                       int index) {
    // No mark and a mark of false both hide the stamp.
    cell.stampMark()->setHidden(!played.value_or(false));
    // All three touch targets carry the same place, so a tap on any of them leads to the same
    // entry. It has to be written again on each filling, as a reused tile still holds its former
    // place.
    for (const auto& target : {cell.eventControl(), cell.downloadButton(), cell.checkBox()}) {
        target->setSection(tableRow); // as the grid's index paths: the section is the table row
        target->setRow(column);
        target->setIndex(index);
    }
    cell.checkBox()->setHidden(!deleting);
}

} // namespace download_center
