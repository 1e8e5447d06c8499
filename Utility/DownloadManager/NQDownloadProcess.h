#pragma once
// The download process. The download queue itself is not built yet: processDownloadData only reads the download
// table and tells whether rows are downloading or waiting (the app keeps the screen on while there are).
// Its network-state object watches the default route; the root tab bar starts its notifier once the boot screen
// has ended.
//
// Thread: main thread.
#include <functional>
#include <memory>

class NetworkReachability;

class NQDownloadProcess {
public:
    static constexpr const char* kDownloadingStatus = "1";
    static constexpr const char* kWaitingStatus = "16";

    NQDownloadProcess();

    void processDownloadData() { checkDownloadStatus(); }
    // Calls the state handler with YES when a row is downloading (1) or waiting (16), else NO.
    void checkDownloadStatus();
    // The app delegate's setIsDownloading.
    void setDownloadingStateHandler(std::function<void(bool)> handler) { stateHandler_ = std::move(handler); }

    const std::shared_ptr<NetworkReachability>& networkReachability() const { return networkReachability_; }

private:
    std::shared_ptr<NetworkReachability> networkReachability_;
    std::function<void(bool)> stateHandler_;
};
