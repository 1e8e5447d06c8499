#pragma once

// The download manager: runs the downloads of the download table. Only what the app's folders need of it is
// here so far; the download flow joins it with its own classes.
//
// Thread: main thread.

class NQFileDownloadManager {
public:
    NQFileDownloadManager() = delete;

    // Pauses every download (running and waiting ones become paused) without starting the next waiting one.
    // No download runs in this build yet, so there is nothing to pause.
    static void pauseAllDownload();
};
