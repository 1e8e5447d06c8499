/*
 * Tells an installed handler, on request, whether the download table holds unfinished rows.
 */
#include "Utility/DownloadManager/NQDownloadProcess.h"

#include "Utility/DownloadManager/NQDownloadCommand.h"
#include "Utility/NetworkReachability.h"

#include <algorithm>

NQDownloadProcess::NQDownloadProcess()
    : networkReachability_(NetworkReachability::reachabilityForInternetConnection()) {}

void NQDownloadProcess::checkDownloadStatus() {
    const auto statuses = NQDownloadCommand::searchForAttribute("download_status");
    // Statuses are compared as text. An empty list counts as not busy, so the handler still hears
    // false.
    const bool busy = std::any_of(statuses.begin(), statuses.end(), [](const std::string& status) {
        return status == kDownloadingStatus || status == kWaitingStatus;
    });
    if (stateHandler_)
        stateHandler_(busy);
}
