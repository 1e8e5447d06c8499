#pragma once
// Single-column writes and readings of the download table ("NQDownloadHistory") in the typed form a transfer
// keeps its counts in: sizes are signed 64-bit numbers and statuses integers, stored as the decimal texts the
// table holds. Nothing in the app's live download path uses this class; the table's own operations
// (NQDownloadCommand) do that work, and these are thin forms of them.
//
// Threads: any thread (as NQDownloadCommand). No state, no callbacks.
#include "DownloadManager/NQDownloadCommand.h"

#include <cstdint>
#include <functional>
#include <string>

class NQDownloadDatabaseManager {
public:
    static bool updateWithVIDFileSize(const std::string& vid, std::int64_t fileSize);
    static bool updateWithVIDDownloadSize(const std::string& vid, std::int64_t downloadSize);
    static bool updateWithVIDDownloadStatus(const std::string& vid, int status);
    // Every row downloading (1), waiting (16) or failed (8) becomes paused (2).
    static bool updateAllUnDownloadedToPause();
    // The rows in `status`, ascending row ID.
    static NQDownloadCommand::Records searchAllByStatus(int status);
    // The rows downloading (1).
    static int downloadingCount();
    // The second queue's store start-up: the version check and upgrade steps, every unfinished row paused, the
    // movie files moved and rows without their file removed, then the legacy import on a global queue
    // (`legacyImportDone` after it). Answers the user type (0 first install, 1 upgrade, 2 same version). Nothing
    // in the app calls it; the live download process runs its own start-up.
    static int downloadDatabaseInitialize(std::function<void()> legacyImportDone = {});
};
