#pragma once
// The download process: the one app-wide download controller, made by the app delegate at launch and kept for the
// life of the app. So far it holds the store start-up and tells whether rows are downloading or waiting; the
// queue joins it later. Its network-state object watches the default route; the root tab bar starts its
// notifier once the boot screen has ended.
//
// Store start-up (processDownloadData), at every launch before any download can start:
// 1. the version file "version.info" (protected folder; an old one in Documents is moved there) against the
//    bundle version: the same version runs nothing; a first install (no readable file) runs no step; an upgrade
//    runs the database steps its previous version needs, and at the 5.2.2 step also resets the rows the
//    background transfer left and splits each single downloaded count into the three range counts. All of
//    that is one transaction, and the version file is written only after it committed, so a start stopped in
//    the middle of an upgrade is upgraded again at the next start;
// 2. every row downloading, waiting or failed becomes paused: nothing resumes by itself;
// 3. movie files left in Documents move to the movie folder; rows with downloaded bytes whose file is gone are
//    removed (rows with a name that is no bare file name are kept and logged);
// 4. on a background queue, the legacy table: finished files are kept in Documents as imported files under
//    their title (made one safe file name, never over an existing file), other files are deleted, each row is
//    deleted and the table dropped. A finished file that cannot be moved keeps its row and the table for the
//    next start.
// Every step tolerates running again. Failures are logged (ns::log) and leave rows and finished files as
// they were.
//
// Thread: main thread, except updateDbV38 (any thread; the start-up runs it on a global queue).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class NetworkReachability;

class NQDownloadProcess {
public:
    static constexpr const char* kDownloadingStatus = "1";
    static constexpr const char* kWaitingStatus = "16";
    static constexpr const char* kVersionFileName = "version.info";

    // The app delegate's user type after the start-up.
    static constexpr int kUserTypeFirstRun = 0;
    static constexpr int kUserTypeUpgraded = 1;
    static constexpr int kUserTypeSameVersion = 2;

    NQDownloadProcess();

    // The store start-up, then checkDownloadStatus. `legacyImportDone` runs on the import's thread when the
    // legacy import has ended.
    void processDownloadData(std::function<void()> legacyImportDone = {});
    int userType() const { return userType_; }

    // Steps 1 to 3 of the start-up; answers the user type.
    static int prepareStore();
    // Version check and upgrade steps; answers the user type.
    static int processDataBaseVersion();
    // The rows the background transfer left are reset to an empty paused download; then its stored identifiers
    // and the entries of its download folder are removed.
    static void updateBackgroundTransferData();
    // Spreads each unfinished row's single downloaded count over the three range counts.
    static void updateDownloadDataV522new();
    // Empties the background transfer's download folder, only when that folder lies inside the app's own
    // folders (no links) and holds none of the app's standard folders; otherwise the setting is cleared.
    static void removeBackgroundDownloadFile();
    static void updateDb();
    static void updateDbV38();

    // Called after each step of the start-up with its name; tests stop the process there.
    static void setStepObserver(std::function<void(std::string_view step)> observer);

    // Calls the state handler with YES when a row is downloading (1) or waiting (16), else NO.
    void checkDownloadStatus();
    // The app delegate's setIsDownloading.
    void setDownloadingStateHandler(std::function<void(bool)> handler) { stateHandler_ = std::move(handler); }

    const std::shared_ptr<NetworkReachability>& networkReachability() const { return networkReachability_; }

private:
    std::shared_ptr<NetworkReachability> networkReachability_;
    std::function<void(bool)> stateHandler_;
    int userType_ = kUserTypeSameVersion;
};
