#pragma once
// The download table read as the badge, the download centre and the queue read it, with a few of its videos and
// folders looked up again. Each lookup is a statement of its own to prepare, the bulk of an input's time, and one
// more of them reaches no other code: a few are enough.
#include "DownloadManager/NQDownloadCommand.h"
#include "service/VideoModel.h"

#include <cstddef>
#include <set>
#include <string>

namespace fuzzsupport {

inline void readDownloadTable() {
    constexpr std::size_t kMostLookups = 3;
    std::set<std::string> videos;
    for (const auto& record : NQDownloadCommand::searchAll()) {
        const std::string video = record && record->videoModel ? record->videoModel->id().value_or("") : "";
        if (record && videos.size() < kMostLookups && videos.insert(video).second) {
            (void)NQDownloadCommand::searchByVID(video);
        }
    }
    (void)NQDownloadCommand::searchAllDownloading();
    const auto grid = NQDownloadCommand::searchAllForAId();
    for (std::size_t i = 0; i < grid.ids.size() && i < kMostLookups; ++i) {
        (void)NQDownloadCommand::searchAllForSubFolderAId(grid.ids[i]);
        (void)NQDownloadCommand::totalSizeForSubFolder(grid.ids[i]);
        (void)NQDownloadCommand::downloadedSizeForSubFolder(grid.ids[i]);
    }
    (void)NQDownloadCommand::searchAllDownloadFold();
    (void)NQDownloadCommand::countForStatus(NQDownloadCommand::kStatusDownloading);
    (void)NQDownloadCommand::searchAllDownloadedSize();
    (void)NQDownloadCommand::searchAllDownloadFileSize();
}

} // namespace fuzzsupport
