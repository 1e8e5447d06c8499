#pragma once
// How the download centre fills a grid tile from a row of the download table: an album folder (its episode
// count and sizes), a single download in each status, or an imported file. Every filling sets each part it
// uses, so a reused tile shows nothing of its last content.
// Thread: main thread (the folder figures read the download table).

#include <optional>
#include <string>

class NQDownloadCommand;
class NQDownloadMatrixCell;

namespace download_center {

// 100 x download_size / file_size, capped at 100; 0 when the file size is 0 or less.
double progressPercent(const NQDownloadCommand& record);

// The codes `setDownloadState` takes for a row's status: 1 running, 2 waiting, 3 paused or failed, 4
// finished; 0 for a status that is none of these.
int cellStateForStatus(const std::string& status);

// A folder entry (the album's first row) or a single download; a paused or failed one that stopped by itself
// shows its reason (download_stop) instead of "已暂停". `loadPicture` is NO while the grid scrolls and
// the picture is not in the image cache.
void fillRecordCell(NQDownloadMatrixCell& cell, const NQDownloadCommand& record, bool isFolder, bool loadPicture);

// What the tile of an imported file whose probe failed says (until the file changes).
inline constexpr const char* kUnplayableText = "无法播放";
// A file imported into the documents folder: its name and size, its thumbnail when one was drawn, the
// unplayable text when its probe failed.
void fillImportedFileCell(NQDownloadMatrixCell& cell, const std::string& path);

// The parts every tile shows the same way: the played stamp (hidden where `played` has no mark), the tile's
// place (grid table row, column, entry index) in its touch targets, and the check box, shown only in the delete mode of
// the tile's grid.
void fillPlaceAndMarks(NQDownloadMatrixCell& cell, std::optional<bool> played, bool deleting, int tableRow, int column,
                       int index);

} // namespace download_center
