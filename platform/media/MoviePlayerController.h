#pragma once

// media::MoviePlayerController: plays a movie from a web address (http, https, HLS) or a local file the app made
// (setContentFile) with libmpv and shows it in view(). Made with std::make_shared: mpv's reports reach it through a
// weak reference, so a player not owned by a shared_ptr never hears from mpv.
//
// Thread: main thread only. Notifications (MediaNotifications.h) are posted on the main thread with this player
// as sender, from the main run loop after mpv reported the change (play/pause/stop/seek post inside the call);
// none arrives after destruction. mpv runs on threads of its own: one drains its events and hands them to the
// main loop, one renders frames for the view; destruction hands the core to a background thread (mpv's
// shutdown may block), so the destructor does not wait.
//
// States: prepareToPlay() loads paused (playing at once with shouldAutoplay); play() loads if needed and plays;
// the end of the movie or an error moves to stopped and posts did-finish (ended 0 / error 1; a lone picture
// without sound is an error, kErrorNotAMovie; a stream whose connection closed early is an error whatever its
// length); stop() unloads and posts did-finish with reason 0 unless this load already finished. Times are NaN/0 until
// mpv knows them.

#include "platform/foundation/Subscription.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/media/MovieView.h"
#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {
class HeadProbe;
} // namespace net

namespace media {

namespace detail {
class MpvHandle;
struct MpvEvent;
} // namespace detail

// The platform's numbers.
enum class MovieSourceType : int { Unknown = 0, File = 1, Streaming = 2 };
enum class MoviePlaybackState : int {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5
};
enum MovieLoadState : unsigned {
    MovieLoadStateUnknown = 0,
    MovieLoadStatePlayable = 1u << 0,
    MovieLoadStatePlaythroughOK = 1u << 1,
    MovieLoadStateStalled = 1u << 2,
};
enum class MovieFinishReason : int { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MovieControlStyle : int { None = 0, Embedded = 1, Fullscreen = 2, Default = 1 };
enum class MovieRepeatMode : int { None = 0, One = 1 };

struct MovieAccessLogEvent {
    std::string URI;
    double observedBitrate = 0;            // bits per second: 8 x the cache's download speed
    double segmentsDownloadedDuration = 0; // seconds of media fetched ahead (the cached end)
    int numberOfStalls = 0;
};
struct MovieErrorLogEvent {
    std::string URI;
    double date = 0;          // wall seconds of the loop's clock
    int errorStatusCode = 0;  // mpv's error code
    std::string errorComment; // mpv's text for it
};
// One event per load, newest last.
struct MovieAccessLog {
    std::vector<MovieAccessLogEvent> events;
};
struct MovieErrorLog {
    std::vector<MovieErrorLogEvent> events;
};

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    MoviePlayerController();
    explicit MoviePlayerController(std::string contentURL);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    // mpv options given to every player made afterwards, after the defaults (tests and the headless host:
    // {"vo", "null"}, {"ao", "null"}, {"untimed", "yes"}...). The default output is the view's software renderer.
    static void setPlayerOptions(std::vector<std::pair<std::string, std::string>> options);
    static std::vector<std::pair<std::string, std::string>> playerOptions();
    // Blocks until the mpv cores of destroyed players (and a prepared core not taken) are shut down, at most
    // realCap seconds (tests, exit).
    static bool waitForShutdowns(double realCap);
    // Starts making a core for the next player on a thread of its own, while the caller resolves what to play:
    // making one holds the main thread some 15 ms otherwise. The next player to load takes it (waiting for the
    // rest of its making) when it was made with the options then in force; one not taken within kSpareCoreLife
    // seconds of the loop's clock is shut down. A second call while one is prepared changes nothing.
    static void prepareCore();
    // Pictures larger than this are handed to the view scaled down to fit (aspect kept); 0 x 0 lifts the bound.
    // Applies to pictures whose size becomes known afterwards. Any thread.
    static void setLargestPicture(int width, int height);
    // The default: the screen (1024 x 768) at twice its points, so every film up to 1080p keeps its own size.
    static constexpr int kLargestPictureWidth = 2048;
    static constexpr int kLargestPictureHeight = 1536;
    static constexpr double kSpareCoreLife = 10;

    // --- Set-up ---
    const std::string& contentURL() const { return contentURL_; }
    // A new URL stops the current movie (no did-finish) and is loaded by the next prepareToPlay/play. The URL is a
    // web address (http or https) whatever it looks like: a file URL or a path fails at load, having opened nothing
    // (an address from a network answer never opens a local file).
    void setContentURL(std::string url);
    // A local file the app made itself (a download, an imported file), by its absolute path: the only way a file
    // plays. contentURL() answers the path. As setContentURL otherwise.
    void setContentFile(std::string path);
    bool isContentFile() const { return contentFile_; }
    MovieSourceType movieSourceType() const { return sourceType_; }
    void setMovieSourceType(MovieSourceType type) { sourceType_ = type; }
    MovieRepeatMode repeatMode() const { return repeatMode_; }
    void setRepeatMode(MovieRepeatMode mode);
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }
    bool useApplicationAudioSession() const { return useApplicationAudioSession_; }
    void setUseApplicationAudioSession(bool use) { useApplicationAudioSession_ = use; }
    bool allowsAirPlay() const { return allowsAirPlay_; }
    void setAllowsAirPlay(bool allows) { allowsAirPlay_ = allows; }
    bool isAirPlayVideoActive() const { return false; }
    MovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }
    MovieScalingMode scalingMode() const { return view_->scalingMode(); }
    void setScalingMode(MovieScalingMode mode) { view_->setScalingMode(mode); }
    std::shared_ptr<MovieView> view() const { return view_; }

    // --- Playback ---
    void prepareToPlay();
    bool isPreparedToPlay() const { return fileLoaded_; }
    void play();
    void pause();
    void stop();

    // NaN until a position exists; setting seeks (absolute) once the movie is loaded, and is lost before.
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    // Where the next load starts (mpv's start option); -1 (or any negative) starts at the beginning, and so does a
    // time at or past the movie's end (a resume point of a longer movie).
    double initialPlaybackTime() const { return initialPlaybackTime_; }
    void setInitialPlaybackTime(double seconds) { initialPlaybackTime_ = seconds < 0 ? -1 : seconds; }
    double duration() const { return duration_; }
    double playableDuration() const;
    ui::Size naturalSize() const { return naturalSize_; }
    MoviePlaybackState playbackState() const { return playbackState_; }
    unsigned loadState() const { return loadState_; }

    MovieAccessLog accessLog() const { return accessLog_; }
    MovieErrorLog errorLog() const { return errorLog_; }

    // A stream that stays stalled this long while it should play, receiving nothing, has failed, and so has one
    // whose opening (its playlist, its first data) takes this long: the player stops it and finishes with an error
    // (the service's requests time out after as long).
    static constexpr double kStallTimeout = 15;
    // The time the next loads' opening may take, kStallTimeout unless set (a start with several addresses to try in
    // a bound of its own shares the bound out among them).
    void setOpeningTimeout(double seconds) { openingTimeout_ = seconds; }

    // The error code of a load that opened but held no movie: a single picture of a picture format (PNG, JPEG, a
    // one-picture GIF) and no sound, whatever its length. Every address of the same content would end alike (a
    // film, however short, plays; a stream cut off is a failure of its address). mpv's own codes are negative.
    static constexpr int kErrorNotAMovie = 1;

    // Why mpv could not be made (empty when it could); the player then finishes with an error at play.
    const std::string& lastError() const { return lastError_; }

private:
    bool ensureCore();
    // fromTheStart: at 0 whatever the initial playback time (a start past the movie's end).
    void load(bool paused, bool fromTheStart = false);
    bool loadIsCurrent() const { return loadActive_ && addressCheck_ == 0 && startsSeen_ == loadsIssued_; }
    void handleEvents(const std::vector<detail::MpvEvent>& events);
    void handleProperty(const detail::MpvEvent& e);
    void handleEnd(int reason, int error);
    void endSeek();
    // Runs the stall time-out while the load waits for data (waitsForData), from the last data received.
    void updateStallTimer(bool restart);
    // A stream's load is opening, or it is stalled and wanted playing.
    bool waitsForData() const;
    void stallTimedOut();
    void setPlaybackState(MoviePlaybackState state);
    void setLoadState(unsigned state);
    void finish(MovieFinishReason reason, int error, std::string text = {});
    // A load that cannot start finishes at once with an error.
    void failLoad(int error, std::string text = {});
    // Hands the address to mpv with its per-file options.
    void issueLoad(const std::string& url, const std::string& options);
    // An https address whose direct open failed (`error`) is followed by the app's transport (its trust store, no
    // redirect to plain http) and loaded where it led; a refusal, or no redirect at all, finishes with an error.
    void followSecureAddress(std::string options, int error);
    void cancelAddressCheck();
    void resetMovieFacts();
    void post(const char* name, ns::Value userInfo = {});
    void replaceContent(std::string address, bool file);
    bool isLocal() const { return contentFile_; }
    // The content is an app-made file (setContentFile), whatever the address or the source type says.
    bool isLocalAddress() const { return contentFile_; }

    std::shared_ptr<MovieView> view_;
    std::shared_ptr<detail::MpvHandle> core_;
    ns::Subscription volumeSubscription_;
    std::shared_ptr<ns::Timer> stallTimer_; // runs while the load waits for data

    std::string contentURL_;
    bool contentFile_ = false; // set by setContentFile: contentURL_ is a path
    MovieSourceType sourceType_ = MovieSourceType::Unknown;
    MovieRepeatMode repeatMode_ = MovieRepeatMode::None;
    MovieControlStyle controlStyle_ = MovieControlStyle::Default;
    bool shouldAutoplay_ = true;
    bool useApplicationAudioSession_ = true;
    bool allowsAirPlay_ = false;
    double initialPlaybackTime_ = -1;
    double openingTimeout_ = kStallTimeout;

    // The current load: issued loads vs. start-file events seen, so events of an earlier load are ignored.
    std::uint64_t loadsIssued_ = 0;
    std::uint64_t startsSeen_ = 0;
    std::unique_ptr<net::HeadProbe> addressProbe_;
    std::optional<std::string> followOptions_; // an https load's options, until its address was followed
    std::uint64_t addressCheck_ = 0;           // the https address being followed (0: none)
    std::uint64_t addressChecks_ = 0;
    bool loadActive_ = false;   // a load was issued and has not ended or been stopped
    bool fileLoaded_ = false;   // mpv opened it
    bool fromTheStart_ = false; // the current load ignores the initial playback time
    bool seekedThisLoad_ = false;
    bool finishPosted_ = false; // did-finish posted for the current load
    bool wantsPlaying_ = false; // play() rather than pause() was the last wish
    bool stalled_ = false;
    bool seeking_ = false;
    double seekTarget_ = 0;
    std::uint64_t seekSerial_ = 0; // reply id of the newest seek command
    bool seekQueued_ = false;      // mpv ran the newest seek command
    bool durationPosted_ = false;
    bool sizePosted_ = false;
    bool hasSound_ = false;           // the load has an audio track selected
    bool stillPicture_ = false;       // its video track is a single picture of a picture format
    std::int64_t bytesRead_ = 0;      // the furthest mpv's own stream was read (0: not reported, as for HLS)
    std::int64_t bytesAnnounced_ = 0; // its length as its answer announced it (0: none)
    // A stream that ends having read less of what it announced has been cut off (its connection closed early; a
    // whole film's index at its end is far smaller than the rest).
    static constexpr double kShortRead = 0.8;
    // mpv reports where its demuxer reads, now and then: a stream this small is read whole before it says.
    static constexpr std::int64_t kWholeRead = 64 * 1024;

    double position_ = std::numeric_limits<double>::quiet_NaN();     // until mpv reports one
    double lastPosition_ = std::numeric_limits<double>::quiet_NaN(); // last one known of this load
    double duration_ = 0;
    double cachedEnd_ = 0;  // demuxer-cache-time
    double cacheSpeed_ = 0; // bytes per second
    std::int64_t width_ = 0, height_ = 0;
    ui::Size naturalSize_;
    MoviePlaybackState playbackState_ = MoviePlaybackState::Stopped;
    unsigned loadState_ = MovieLoadStateUnknown;
    MovieAccessLog accessLog_;
    MovieErrorLog errorLog_;
    std::string lastError_;
};

} // namespace media
