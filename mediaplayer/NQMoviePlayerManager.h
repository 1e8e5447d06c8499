#pragma once

// NQMoviePlayerManager: the one player interface the player screen drives, over either back-end chosen at
// creation: the system movie player (type 0, media::MoviePlayerController) for streams and local files it can
// open, or the software player (type 1) for an imported file only it can play.
//
// Film time: ads merged in front of the stream play first, so every time this facade reports or accepts is
// back-end time minus adduration(); the ads occupy film times -adduration() to 0.
//
// Ownership: owns its back-end until releasePlayer(); holds its delegate weakly. Made with create() (a
// shared_ptr: late events reach it through weak references only).
// Thread: main thread (created, driven, laid out, released there). releasePlayer() from another thread runs
// the release on the main thread and waits for it. Delegate calls come on the main thread only: the system
// player reports on the main thread and is relayed at once; the software player reports on its own threads
// and is handed to the main thread without waiting, and a finish whose back-end is no longer the current one
// (released in the meantime) is dropped there. Releasing never makes the main thread wait for a player's
// threads: the system player shuts its core down off the main thread, the software player stops its engine
// on a background queue.

#include "platform/foundation/Subscription.h"
#include "platform/uikit/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {
class MoviePlayerController;
}
namespace ui {
class View;
}

class NQMoviePlayerManagerDelegate;

class NQMoviePlayerManager : public std::enable_shared_from_this<NQMoviePlayerManager> {
public:
    static constexpr int kPlayerTypeSystem = 0;
    static constexpr int kPlayerTypeSoftware = 1;

    // The software back-end as this facade drives it (the file-path player over the own FFmpeg engine
    // implements it). It reports through the shared notification centre with notificationSender() as the
    // sender, from any thread: prepared; finished with userInfo "error" "1" (failed to prepare) or "0" (end);
    // video size with userInfo "size" as "{w, h}".
    class SoftwarePlayer {
    public:
        static constexpr const char* kPreparedNotification = "NQMediaPlayerPreparedNotification";
        static constexpr const char* kPlaybackDidFinishNotification = "NQMediaPlayerPlaybackDidFinishNotification";
        static constexpr const char* kVideoSizePreparedNotification = "NQMediaPlayerVideoSizePreparedNotification";

        virtual ~SoftwarePlayer() = default;
        // The identity its notifications carry as sender.
        virtual const void* notificationSender() const = 0;
        // Main thread.
        virtual void prepareToPlay() = 0;
        virtual void play() = 0;
        virtual void pause() = 0;
        virtual void stop() = 0;
        virtual void seekTo(double seconds) = 0;
        virtual double getDuration() = 0;                  // seconds; 0 when unknown
        virtual double getCurrentPosition() = 0;           // seconds; 0 when unknown
        virtual double getPlayerableDuration() = 0;        // a local file counts as wholly playable
        virtual ui::Size getVideoNaturalSize() = 0;        // zero for a file without video
        virtual std::shared_ptr<ui::View> viewVideo() = 0; // null until a file with video is prepared
        // Any thread: the frame is applied on the main thread.
        virtual void refreshVideoFrame(const ui::Rect& frame) = 0;
        // Main thread; must not wait for the engine's threads.
        virtual void releasePlayer() = 0;
    };
    // Makes the software back-end for a file path (null when it cannot). Until one is installed, type 1 is not
    // available and creation answers null. Main thread.
    using SoftwarePlayerMaker = std::function<std::shared_ptr<SoftwarePlayer>(const std::string& filePath)>;
    static void setSoftwarePlayerMaker(SoftwarePlayerMaker maker);
    // A play is being resolved: the system player's engine is made meanwhile, off the main thread, for the
    // facade that will play it. Main thread.
    static void prepareForPlay();

    // initWithContentURL:andMediaSourceType:andMPMovieSourceType:andAdDuration:. mediaSourceType is the player
    // type (0 system, 1 software); movieSourceType the system player's source type (1 file, 2 stream); a
    // negative ad length counts as 0. Null for another type or when the back-end cannot be made, leaving no
    // observer and the idle timer as it was.
    static std::shared_ptr<NQMoviePlayerManager> create(const std::string& contentURL, int mediaSourceType,
                                                        int movieSourceType, double adDuration);
    ~NQMoviePlayerManager(); // releases the back-end
    NQMoviePlayerManager(const NQMoviePlayerManager&) = delete;
    NQMoviePlayerManager& operator=(const NQMoviePlayerManager&) = delete;

    std::shared_ptr<NQMoviePlayerManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQMoviePlayerManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    int playerType() const { return playerType_; }
    double adduration() const { return adduration_; }
    // The back-end (one of the two, by type); null after releasePlayer().
    std::shared_ptr<media::MoviePlayerController> moviePlayer() const { return systemPlayer_; }
    std::shared_ptr<SoftwarePlayer> softwarePlayer() const { return softwarePlayer_; }

    // --- Times, in film time (seconds); 0 without a back-end ---
    double duration() const;
    double playableDuration() const;
    double currentPlaybackTime() const; // NaN while the system player has no position yet
    void setCurrentPlaybackTime(double seconds);
    double initialPlaybackTime() const;
    void setInitialPlaybackTime(double seconds);

    // --- Other queries ---
    // System player: its state 0-5 (stopped, playing, paused, interrupted, seeking forward/backward); else -1.
    int playbackState() const;
    ui::Size naturalSize() const;
    // Bits per second of the last access-log event when it downloaded anything; else 0.
    double observedBitrate() const;
    // The movie player's load opened and held no movie (a lone picture): no address of the same content plays.
    bool endedWithoutAMovie() const;
    std::shared_ptr<ui::View> viewVideo() const;
    bool isAdPlaying() const;
    // Seconds of merged ads left; -1 when no ad plays.
    double getAdPlayCountdown() const;

    // --- Commands; without a back-end they do nothing ---
    // Prepares the back-end and starts relaying the system volume (one NQMoviePlayerVolumeDidChange at once).
    void prepareToPlay();
    void play();
    void pause();
    void stop();
    void releasePlayer();
    // Lays the video view out at scale percent (1-100, else 100) of the landscape play area, centred; the
    // style is not used.
    void refreshMoviePlayerViewWithScalePlayerStyle(int scale, int playerStyle);
    // System player: aspect fit <-> aspect fill, and the mode is stored as the user's choice.
    void changeMoviePlayScalingMode();

private:
    struct Token {};

public:
    NQMoviePlayerManager(Token, int playerType, double adDuration); // use create()

private:
    bool makeSystemPlayer(const std::string& url, int movieSourceType);
    bool makeSoftwarePlayer(const std::string& url);
    void observeSystemPlayer();
    void observeSoftwarePlayer();
    void releaseOnMain();
    void stopRelayingVolume();

    // Main thread, except where noted.
    int playerType_ = kPlayerTypeSystem;
    double adduration_ = 0;
    int scalingMode_ = 1; // the system player's mode as last known: from the settings, then as switched
    double areaWidth_ = 0, areaHeight_ = 0; // the landscape play area, read at creation (any thread reads)
    std::weak_ptr<NQMoviePlayerManagerDelegate> delegate_;
    std::shared_ptr<media::MoviePlayerController> systemPlayer_;
    std::shared_ptr<SoftwarePlayer> softwarePlayer_;
    std::vector<ns::Subscription> backEndObservers_;
    ns::Subscription loadStateObserver_; // until the first load state that is not unknown
    ns::Subscription volumeObserver_;
    bool generatingVolumeNotifications_ = false;
};
