/*
 * Deletes a download by announcing it and then handing it to a process-wide remover.
 */
#include "Utility/DownloadManager/NQFileDownloadManager.h"

#include "platform/foundation/NotificationCenter.h"

namespace {

// The function's static is built on first use, and the returned reference lets the setter and the
// deletion share it.
std::function<void(const std::string&)>& remover() {
    static std::function<void(const std::string&)> installed;
    return installed;
}

} // namespace

void NQFileDownloadManager::pauseAllDownload() {
    // Nothing runs yet: no task to pause and no record to mark.
}

void NQFileDownloadManager::setDownloadRemover(std::function<void(const std::string& vid)> remover_) {
    remover() = std::move(remover_);
}

void NQFileDownloadManager::deleteFileWithMmsid(const std::string& vid) {
    // The id is part of the notification's name: "42" posts "deleteDownload42".
    ns::NotificationCenter::shared()->post("deleteDownload" + vid, nullptr, ns::Value());
    if (const auto& remove = remover())
        remove(vid);
}
