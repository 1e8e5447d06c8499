#pragma once

// Follows one shown ad from its start to its end or failure and turns the host's reports into tracker calls. An
// in-stream ad (pre-roll or cue point) runs the process's one-second progress timer, which reads the play times
// from the player and fires the progress trackers that have become due. One manager per shown ad.
//
// Thread: main thread; the timer ticks on the main run loop.

#include "advertising/VHMAdTracking.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace ns {
class Timer;
}

class VHMAdStatusManager : public ns::Object, public std::enable_shared_from_this<VHMAdStatusManager> {
public:
    // Made with ns::make; takes the player's time reports from the item's client info.
    explicit VHMAdStatusManager(std::shared_ptr<VHMCommonAdItem> item);
    ~VHMAdStatusManager() override;

    void adPlayStart();
    void adClicked();
    void adPlayComplete();
    void adLoadError(); // the ad stays: its clicks still count
    // The host's error description; the ad is dropped, so later events fire nothing.
    void adLoadError(const std::string& description);
    void adLoadComplete(long loadTime);

    const std::shared_ptr<VHMCommonAdItem>& commonAdItem() const { return item_; }
    double adCurrentTime() const;    // seconds; 0 without a player
    double videoCurrentTime() const; // milliseconds; 0 without a player

    // The process's progress timer runs (tests).
    static bool isProgressTimerRunning();

private:
    void getVideoAndAdTime();
    void setTimeToAd();
    void loadError(const std::optional<std::string>& description);
    static void clearTimer();

    std::shared_ptr<VHMCommonAdItem> item_;
    std::weak_ptr<VHMPlayerStatusDelegate> statusDelegate_;
    std::shared_ptr<VHMClientInfo> clientInfo_;
    std::weak_ptr<ns::Timer> startedTimer_; // the process timer when this manager started it
};
