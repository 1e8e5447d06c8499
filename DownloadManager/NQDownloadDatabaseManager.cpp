/*
 * Turns integer sizes and statuses into the decimal texts the download table stores and passes
 * each call on to the table's operations. The start-up routine alone does more: it runs its steps
 * in a fixed order and leaves the last one to another queue.
 */
#include "DownloadManager/NQDownloadDatabaseManager.h"

#include "DownloadManager/NQDownloadProcess.h"
#include "platform/foundation/Dispatch.h"

bool NQDownloadDatabaseManager::updateWithVIDFileSize(const std::string& vid, std::int64_t fileSize) {
    return NQDownloadCommand::updateByVidFieldFieldValue(vid, "file_size", std::to_string(fileSize));
}

bool NQDownloadDatabaseManager::updateWithVIDDownloadSize(const std::string& vid, std::int64_t downloadSize) {
    return NQDownloadCommand::updateByVidDownloadSize(vid, std::to_string(downloadSize));
}

bool NQDownloadDatabaseManager::updateWithVIDDownloadStatus(const std::string& vid, int status) {
    return NQDownloadCommand::updateByVidDownloadStatus(vid, std::to_string(status));
}

bool NQDownloadDatabaseManager::updateAllUnDownloadedToPause() {
    return NQDownloadCommand::processDataForInitAndTerminate();
}

NQDownloadCommand::Records NQDownloadDatabaseManager::searchAllByStatus(int status) {
    return NQDownloadCommand::searchAllByStatus({std::to_string(status)});
}

int NQDownloadDatabaseManager::downloadingCount() {
    return NQDownloadCommand::countForStatus(NQDownloadCommand::kStatusDownloading);
}

int NQDownloadDatabaseManager::downloadDatabaseInitialize(std::function<void()> legacyImportDone) {
    const int type = NQDownloadProcess::processDataBaseVersion(NQDownloadProcess::Store::Second);
    updateAllUnDownloadedToPause();
    NQDownloadProcess::updateDb(NQDownloadProcess::Store::Second);
    // The import runs on a global queue, so the type can reach the caller before it ends, and
    // `done` runs on that queue too. The test is needed because calling an empty std::function
    // throws.
    ns::dispatchGlobal(ns::DispatchPriority::Default, [done = std::move(legacyImportDone)] {
        NQDownloadProcess::updateDbV38();
        if (done) {
            done();
        }
    });
    return type;
}
