/*
 * Does the arithmetic between 0-based pages and positions and the 1-based episode numbers shown to
 * the user, and looks up videos in the loaded page, treating a missing list as an empty one.
 */
#include "Player/code/PlayerControls/NQEpisodePaging.h"

#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"

#include <algorithm>

namespace nq_episode {

int pageCount(int total) {
    if (total < 1) {
        return 0;
    }
    // 60 gives 1 page, 61 gives 2.
    return total / kPageSize + (total % kPageSize != 0 ? 1 : 0);
}

int firstNumberOfPage(int page) {
    return page * kPageSize + 1;
}

int lastNumberOfPage(int page, int total) {
    // The total cuts the last page short: page 2 of 130 ends at 130, not 180.
    return std::min((page + 1) * kPageSize, total);
}

std::string pageRangeText(int page, int total) {
    return formateJujiAndJuji(firstNumberOfPage(page), lastNumberOfPage(page, total));
}

int pageOfPosition(int position) {
    // Negative positions need their own case because integer division rounds toward zero: -1 / 60
    // is 0, which would name the first page. Position 59 is on page 0, 60 on page 1.
    return position < 0 ? -1 : position / kPageSize;
}

bool isPlayingVideo(const VideoModel& video, const std::string& playingVid) {
    return nq_episode_cell::isPlaying(video, playingVid);
}

int playingIndex(const std::shared_ptr<VideoListModel>& list, const std::string& playingVid) {
    if (!list || isBlankString(playingVid)) {
        return -1;
    }
    return list->indexOfVideoWithVid(playingVid);
}

int videoCount(const std::shared_ptr<VideoListModel>& list) {
    return list && list->videoInfo() ? static_cast<int>(list->videoInfo()->size()) : 0;
}

std::shared_ptr<VideoModel> videoAt(const std::shared_ptr<VideoListModel>& list, int index) {
    // videoCount is 0 for a null list or absent videoInfo, so this one check also guards the
    // dereference below.
    if (index < 0 || index >= videoCount(list)) {
        return nullptr;
    }
    return (*list->videoInfo())[static_cast<std::size_t>(index)];
}

} // namespace nq_episode
