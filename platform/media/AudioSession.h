#pragma once

// media::AudioSession: the app's audio session, as state (there is one output, the speaker). It keeps the
// category, the active flag, the route override, and calls the listeners the platform's audio session services
// had: an interruption listener (given at initialize) and property listeners for route changes and input
// availability. Tests and the host raise interruptions and route changes from any thread.
//
// Thread: any. Listeners run on the session's own audio thread, one at a time, in the order raised (as on the
// platform: callers hop to main themselves). The interruption and route-change notifications are posted on the
// main thread (ns::dispatchAsyncMain) with the sender = this session.
// Shared instance: shared(); tests replace it with ns::ScopedOverride.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

inline constexpr char AudioSessionCategoryPlayback[] = "AVAudioSessionCategoryPlayback";
inline constexpr char AudioSessionCategoryAmbient[] = "AVAudioSessionCategoryAmbient";
inline constexpr char AudioSessionCategorySoloAmbient[] = "AVAudioSessionCategorySoloAmbient";

// Key of the route-change dictionary and its reasons.
inline constexpr char AudioSessionRouteChangeReasonKey[] = "OutputDeviceDidChange_Reason";
inline constexpr char AudioSessionRouteChangeOldRouteKey[] = "OutputDeviceDidChange_OldRoute";
enum AudioSessionRouteChangeReason : int {
    kAudioSessionRouteChangeReasonUnknown = 0,
    kAudioSessionRouteChangeReasonNewDeviceAvailable = 1,
    kAudioSessionRouteChangeReasonOldDeviceUnavailable = 2,
    kAudioSessionRouteChangeReasonCategoryChange = 3,
    kAudioSessionRouteChangeReasonOverride = 4,
};

// Property ids as the platform numbered them.
enum AudioSessionPropertyID : std::uint32_t {
    kAudioSessionProperty_AudioRouteChange = 0x726F6368,    // 'roch': value = dictionary with the reason
    kAudioSessionProperty_AudioInputAvailable = 0x61696176, // 'aiav': value = 0 or 1
};

enum AudioSessionInterruptionState : std::uint32_t {
    kAudioSessionEndInterruption = 0,
    kAudioSessionBeginInterruption = 1
};
enum class AudioRouteOverride : int { None = 0, Speaker = 0x73706B72 };

// Posted on main. userInfo: "AVAudioSessionInterruptionTypeKey" 1 began / 0 ended; the route change carries
// "AVAudioSessionRouteChangeReasonKey".
inline constexpr char AudioSessionInterruptionNotification[] = "AVAudioSessionInterruptionNotification";
inline constexpr char AudioSessionInterruptionTypeKey[] = "AVAudioSessionInterruptionTypeKey";
inline constexpr char AudioSessionRouteChangeNotification[] = "AVAudioSessionRouteChangeNotification";
inline constexpr char AudioSessionRouteChangeNotificationReasonKey[] = "AVAudioSessionRouteChangeReasonKey";

class AudioSession : public std::enable_shared_from_this<AudioSession> {
public:
    using InterruptionListener = std::function<void(void* clientData, std::uint32_t state)>;
    using PropertyListener = std::function<void(void* clientData, std::uint32_t property, const ns::Value& value)>;

    AudioSession();
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    static std::shared_ptr<AudioSession> shared();
    static std::shared_ptr<AudioSession> exchangeShared(std::shared_ptr<AudioSession> replacement);

    // Known categories only; false (and *error) otherwise.
    bool setCategory(const std::string& category, std::string* error = nullptr);
    std::string category() const;
    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const;

    // Services. Status 0 = done. initialize() again replaces the interruption listener.
    int initialize(void* clientData, InterruptionListener listener = nullptr);
    int addPropertyListener(std::uint32_t property, PropertyListener listener, void* clientData);
    // Removes the listeners of `property` registered with clientData.
    int removePropertyListener(std::uint32_t property, void* clientData);
    // "Speaker" unless a test routed elsewhere ("Headphone…" and "HeadsetInOut" mean headphones).
    std::string currentRouteName() const;
    int overrideAudioRoute(AudioRouteOverride route);
    // Every override asked for, in order.
    std::vector<AudioRouteOverride> routeOverrides() const;

    // --- Raised by tests and the host; any thread ---
    void raiseInterruption(bool begin);
    // Sets the new route name, then tells route-change listeners with the reason.
    void raiseRouteChange(int reason, const std::string& newRoute = "Speaker");
    void raiseInputAvailable(bool available);
    // Blocks until everything raised before the call was delivered (tests); false after `realCap` seconds.
    bool waitUntilDelivered(double realCap = 10.0);

private:
    struct Worker;
    struct PropertyEntry {
        std::uint32_t property;
        PropertyListener fn;
        void* clientData;
    };
    void deliver(std::function<void()> fn);

    mutable std::mutex mutex_;
    std::string category_ = AudioSessionCategorySoloAmbient; // mutex_
    bool active_ = false;                                    // mutex_
    bool initialized_ = false;                               // mutex_
    void* clientData_ = nullptr;                             // mutex_
    InterruptionListener interruption_;                      // mutex_
    std::vector<PropertyEntry> properties_;                  // mutex_
    std::string route_ = "Speaker";                          // mutex_
    std::vector<AudioRouteOverride> overrides_;              // mutex_
    std::unique_ptr<Worker> worker_;                         // the audio thread
};

} // namespace media
