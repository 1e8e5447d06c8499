#pragma once

// The download manager: runs the downloads of the download table. Only what the app's folders need of it is
// here so far; the download flow joins it with its own classes.
//
// Thread: main thread.

#include <functional>
#include <string>

class NQFileDownloadManager {
public:
    NQFileDownloadManager() = delete;

    // Pauses every download (running and waiting ones become paused) without starting the next waiting one.
    // No download runs in this build yet, so there is nothing to pause.
    static void pauseAllDownload();

    // Deletes one download by video id: posts "deleteDownload<vid>", then the installed remover takes away the
    // movie file, its resume data and the record. The download flow installs the remover; until then there is
    // no download to remove.
    static void deleteFileWithMmsid(const std::string& vid);
    static void setDownloadRemover(std::function<void(const std::string& vid)> remover);
};
