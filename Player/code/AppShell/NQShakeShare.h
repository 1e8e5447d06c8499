#pragma once
// Shake share of the root tab bar. Started once by the home page after the boot screen (locationUpdating), and
// only while the launch configuration switches the feature on ("shakeConfiged"): then a shake of the device
// ("MotionShake") sends the playing video and the device's position to the service (URL module 105) while a
// video plays, and otherwise sends the position and asks for a video that another user shared (106); when one
// comes back, the prompt "摇一摇" offers to play it (play-from code 8).
//
// The position is the location manager's, (0, 0) unless the user allowed location; neither it nor the device
// id is ever logged. The shared entry comes from the service: it plays only when its album and video ids are
// plain identifiers.
//
// Owns the location manager and the prompt. Observes "MotionShake", "moviePlayerDidPlay" and
// "moviePlayerDidFinish" from locationUpdating to destruction; request answers arrive through weak guards.
// Thread: main thread.
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/AlertView.h"

#include <memory>
#include <string>

namespace sdk {
class LocationManager;
}
class NQAlertView;

class NQShakeShare : public ui::AlertViewDelegate, public std::enable_shared_from_this<NQShakeShare> {
public:
    static constexpr int kShakePlayFrom = 8;
    static constexpr double kDistanceFilter = 10;

    // Nothing plays: isPlaying NO and four empty strings.
    NQShakeShare();
    // A prompt still up loses its delegate and goes as if cancelled, unanimated.
    ~NQShakeShare() override;

    // Starts the feature when it is switched on; later calls do nothing once it runs.
    void locationUpdating();
    void motionShake();
    void moviePlayerDidPlay(const ns::Value& movieInfo);
    void moviePlayerDidFinish();
    // The prompt: "去看看" plays the first shared entry; any button closes it.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // --- State ---
    bool isStarted() const { return started_; }
    const std::shared_ptr<sdk::LocationManager>& locationManager() const { return locationManager_; }
    // [album id, video id, video type ("3" video, "1" album), play position "%f"].
    const ns::Value& movieInfoArray() const { return movieInfoArray_; }
    bool isPlaying() const { return isPlaying_; }
    const std::shared_ptr<NQAlertView>& alertView() const { return alertView_; }
    const ns::Value& shakeBodyArray() const { return shakeBodyArray_; }

private:
    void shakeAnswer(const ns::Value& answer);
    void showPrompt();

    bool started_ = false;
    std::shared_ptr<sdk::LocationManager> locationManager_;
    ns::Value movieInfoArray_;
    bool isPlaying_ = false;
    std::shared_ptr<NQAlertView> alertView_;
    ns::Value shakeBodyArray_;
    ns::Subscription shakeObservation_;
    ns::Subscription playObservation_;
    ns::Subscription finishObservation_;
};
