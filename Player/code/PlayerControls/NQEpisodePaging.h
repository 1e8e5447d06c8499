#pragma once

// The episode model both episode panes of the player share: an album's episodes come in pages of 60, one page
// loaded at a time; the page range names the loaded page (location) and whether one has arrived (length 1, else
// 0); the total is the album's count as its detail reports it, not the size of the loaded page. Show styles and
// episode types are the integers the controller hands to every pane, data source and cell.
//
// The marks a cell draws come from VideoModel itself (isPlaySupported, isDownloadSupported,
// isAlreadyDownloaded, isAlreadyDownloadComplete) and from the playing vid (isPlayingVideo).
// Pure functions; any thread.

#include "platform/foundation/Strings.h"

#include <memory>
#include <string>

class VideoListModel;
class VideoModel;

namespace nq_episode {

inline constexpr int kPageSize = 60;

// Show style of an album (MovieDetailModel::getMovieShowStyle).
inline constexpr int kShowStyleGrid = 0;   // episode numbers in a grid
inline constexpr int kShowStyleList = 1;   // one titled row per video
inline constexpr int kShowStyleSingle = 2; // no episode choice

// Episode type: the mode in which episodes are offered.
inline constexpr int kEpisodeTypeNone = 0; // the full-screen list is folded
inline constexpr int kEpisodeTypePlay = 1;
inline constexpr int kEpisodeTypeDownload = 2;

// Pages of a total: total / 60 rounded up; 0 for a total below 1.
int pageCount(int total);
// The 1-based numbers page p shows: p x 60 + 1 to min((p + 1) x 60, total).
int firstNumberOfPage(int page);
int lastNumberOfPage(int page, int total);
// "first-last" of page p.
std::string pageRangeText(int page, int total);
// The page that holds the 0-based position.
int pageOfPosition(int position);

// The range of one loaded page.
inline ns::Range loadedPageRange(int page) {
    return ns::Range{static_cast<std::size_t>(page < 0 ? 0 : page), 1};
}

// True when the video's id equals the playing vid, which is not blank.
bool isPlayingVideo(const VideoModel& video, const std::string& playingVid);
// Position in the loaded page of the first video whose id is the playing vid; -1 when the vid is blank, no list
// is loaded, the list is empty or the playing episode lies on another page.
int playingIndex(const std::shared_ptr<VideoListModel>& list, const std::string& playingVid);
// Videos of the loaded page (0 without a list).
int videoCount(const std::shared_ptr<VideoListModel>& list);
// The video at a position of the loaded page; null outside it.
std::shared_ptr<VideoModel> videoAt(const std::shared_ptr<VideoListModel>& list, int index);

} // namespace nq_episode
