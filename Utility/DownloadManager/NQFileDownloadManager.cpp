#include "Utility/DownloadManager/NQFileDownloadManager.h"

void NQFileDownloadManager::pauseAllDownload() {
    // Nothing runs yet: no task to pause and no record to mark.
}
