#include "platform/media/MoviePlayerController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MpvHandle.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/media/SingleMediaFormats.h"
#include "platform/network/HeadProbe.h"

#include <mpv/client.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace media {

using detail::MpvEvent;
using detail::MpvHandle;

namespace {

std::mutex& optionsMutex() {
    static std::mutex m;
    return m;
}

detail::MpvOptions& optionsSlot() {
    static detail::MpvOptions options;
    return options;
}

// A core made ahead of its player (prepareCore), with the options it was made with. Main thread only.
struct SpareCore {
    struct Made {
        std::shared_ptr<MpvHandle> core;
        std::string error;
    };
    detail::MpvOptions options;
    std::shared_future<Made> made;
    std::shared_ptr<ns::Timer> expiry;
};

std::optional<SpareCore>& spareSlot() {
    static auto* slot = new std::optional<SpareCore>; // never destroyed: a core is not shut down at exit
    return *slot;
}

// Takes the prepared core out of its slot and shuts it down.
void dropSpareCore() {
    auto& slot = spareSlot();
    if (!slot) {
        return;
    }
    if (slot->expiry) {
        slot->expiry->invalidate();
    }
    auto made = std::move(slot->made);
    slot.reset();
    MpvHandle::retire(made.get().core);
}

// The prepared core when it was made with `options` (waiting for the rest of its making), else null; the slot is
// empty afterwards either way.
std::optional<SpareCore::Made> takeSpareCore(const detail::MpvOptions& options) {
    auto& slot = spareSlot();
    if (!slot) {
        return std::nullopt;
    }
    if (slot->options != options) {
        dropSpareCore();
        return std::nullopt;
    }
    if (slot->expiry) {
        slot->expiry->invalidate();
    }
    auto made = slot->made.get();
    slot.reset();
    if (!made.core) {
        return std::nullopt;
    }
    return made;
}

std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v); // mpv reads '.' (LC_NUMERIC is C)
    return buf;
}

// mpv's length-prefixed quoting, for a value holding the separators of the list it is part of.
std::string quotedOption(const std::string& value) {
    return "%" + std::to_string(value.size()) + "%" + value;
}

constexpr char kPlainProtocols[] = "http,https,tls,tcp,crypto,httpproxy";
constexpr char kSecureProtocols[] = "https,tls,tcp,crypto,httpproxy";

// A local file plays as the one medium it is: no demuxer that opens further files (an HLS or concatenation list
// naming files beside it, whatever the list is called), nothing opened through it (references), file protocol
// only.
std::string singleMediaOptions() {
    std::string lavf =
        "format_whitelist=" + quotedOption(singleMediaDemuxers()) + ",protocol_whitelist=" + quotedOption("file");
    return "access-references=no,demuxer-lavf-o=" + quotedOption(lavf);
}

// The protocols a web stream of this address may open, beneath it and through its playlists and keys (HLS's
// encrypted segments go through "crypto"; https through a proxy through "httpproxy"): no file, device, filter graph
// or other of FFmpeg's protocols, and no plain http entry under https. Null for an address that is no web address.
const char* webProtocols(const std::string& url) {
    std::string scheme;
    for (char c : url.substr(0, url.find(':'))) {
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (url.find("://") != scheme.size()) {
        return nullptr;
    }
    if (scheme == "http") {
        return kPlainProtocols;
    }
    return scheme == "https" ? kSecureProtocols : nullptr;
}

// mpv's own stream opens the address, FFmpeg's demuxer what the stream names (an HLS playlist, its segments): both
// keep to the web's protocols. FFmpeg follows a redirect from https to plain http within the same connection
// object, which no list of protocols stops: a secure stream follows no redirect at all (when its address answers with
// one, the app's transport follows it, and the player opens where it led).
std::string webStreamOptions(const char* protocols) {
    const bool secure = protocols == kSecureProtocols;
    // An appended item's value is taken as it stands; a list's values are quoted.
    std::string out = "stream-lavf-o-append=" + quotedOption("protocol_whitelist=" + std::string(protocols));
    const std::string whitelist = "protocol_whitelist=" + quotedOption(protocols);
    if (secure) {
        out += ",stream-lavf-o-append=max_redirects=0";
    }
    return out + ",demuxer-lavf-o=" + quotedOption(whitelist + (secure ? ",max_redirects=0" : ""));
}

} // namespace

MoviePlayerController::MoviePlayerController() : view_(std::make_shared<MovieView>()) {}

MoviePlayerController::MoviePlayerController(std::string contentURL) : MoviePlayerController() {
    contentURL_ = std::move(contentURL);
}

MoviePlayerController::~MoviePlayerController() {
    if (stallTimer_) {
        stallTimer_->invalidate();
    }
    cancelAddressCheck();
    volumeSubscription_.reset();
    MpvHandle::retire(std::move(core_));
}

void MoviePlayerController::setPlayerOptions(std::vector<std::pair<std::string, std::string>> options) {
    std::lock_guard lock(optionsMutex());
    optionsSlot() = std::move(options);
}

std::vector<std::pair<std::string, std::string>> MoviePlayerController::playerOptions() {
    std::lock_guard lock(optionsMutex());
    return optionsSlot();
}

void MoviePlayerController::setLargestPicture(int width, int height) {
    MpvHandle::setLargestPicture(width, height);
}

bool MoviePlayerController::waitForShutdowns(double realCap) {
    if (ns::RunLoop::isMainThread()) {
        dropSpareCore();
    }
    return MpvHandle::waitForRetired(realCap);
}

void MoviePlayerController::prepareCore() {
    auto& slot = spareSlot();
    if (slot) {
        return;
    }
    auto options = playerOptions();
    std::packaged_task<SpareCore::Made()> make([options] {
        SpareCore::Made made;
        made.core = MpvHandle::create(options, nullptr, nullptr, &made.error);
        return made;
    });
    slot.emplace();
    slot->options = std::move(options);
    slot->made = make.get_future().share();
    std::thread(std::move(make)).detach();
    slot->expiry = ns::Timer::scheduled(kSpareCoreLife, false, [] { dropSpareCore(); });
}

bool MoviePlayerController::ensureCore() {
    if (core_) {
        return true;
    }
    auto options = playerOptions();
    auto music = MusicPlayerController::applicationMusicPlayer();
    std::function<void(const std::vector<MpvEvent>&)> handle =
        ns::guard(this, [this](const std::vector<MpvEvent>& batch) { handleEvents(batch); });
    auto events = [handle](std::vector<MpvEvent> batch) {
        ns::dispatchAsyncMain([handle, batch = std::move(batch)] { handle(batch); });
    };
    std::string error;
    if (auto spare = takeSpareCore(options)) {
        core_ = std::move(spare->core);
        error = std::move(spare->error);
        core_->attach(std::move(events), view_->frameReceiver());
        core_->setPropertyAsync("volume", number(music->volume() * 100));
        if (repeatMode_ == MovieRepeatMode::One) {
            core_->setPropertyAsync("loop-file", "inf");
        }
    } else {
        options.insert(options.begin(), {"volume", number(music->volume() * 100)});
        if (repeatMode_ == MovieRepeatMode::One) {
            options.emplace_back("loop-file", "inf");
        }
        core_ = MpvHandle::create(options, std::move(events), view_->frameReceiver(), &error);
    }
    if (!core_) {
        lastError_ = error.empty() ? "mpv could not be made" : error;
        return false;
    }
    lastError_ = error; // an option mpv refused, if any
    volumeSubscription_ = music->observeVolume([core = std::weak_ptr<MpvHandle>(core_)](double volume) {
        if (auto c = core.lock()) {
            c->setPropertyAsync("volume", number(volume * 100));
        }
    });
    return true;
}

void MoviePlayerController::setContentURL(std::string url) {
    replaceContent(std::move(url), false);
}

void MoviePlayerController::setContentFile(std::string path) {
    replaceContent(std::move(path), true);
}

void MoviePlayerController::replaceContent(std::string address, bool file) {
    if (address == contentURL_ && file == contentFile_) {
        return;
    }
    contentURL_ = std::move(address);
    contentFile_ = file;
    cancelAddressCheck();
    if (loadActive_ && core_) {
        core_->commandAsync({"stop"});
        loadActive_ = false;
        fileLoaded_ = false;
        resetMovieFacts();
        setPlaybackState(MoviePlaybackState::Stopped);
    }
}

void MoviePlayerController::setRepeatMode(MovieRepeatMode mode) {
    repeatMode_ = mode;
    if (core_) {
        core_->setPropertyAsync("loop-file", mode == MovieRepeatMode::One ? "inf" : "no");
    }
}

void MoviePlayerController::load(bool paused, bool fromTheStart) {
    const auto keep = weak_from_this().lock(); // notifications below may drop the caller's reference
    // Every source passes here (films, live channels, ads, imported files): a remote one is a web address, never
    // one of mpv's or FFmpeg's other protocols (a filter graph writing files, a capture device).
    const char* protocols = isLocalAddress() ? nullptr : webProtocols(contentURL_);
    if (!isLocalAddress() && !protocols) {
        failLoad(MPV_ERROR_LOADING_FAILED, "not a web address");
        return;
    }
    if (!ensureCore()) {
        failLoad(MPV_ERROR_UNINITIALIZED);
        return;
    }
    resetMovieFacts();
    core_->setPropertyAsync("pause", paused ? "yes" : "no");
    // A start at 0 is where a load begins anyway; asked for, mpv seeks there once loaded (a second request to
    // a streaming server before the first frame).
    std::string options;
    if (initialPlaybackTime_ > 0 && !fromTheStart) {
        options = "start=" + number(initialPlaybackTime_);
    }
    options += (options.empty() ? "" : ",") + (protocols ? webStreamOptions(protocols) : singleMediaOptions());
    // An https address opens directly, mpv following no redirect under it; only when that open fails does the app's
    // transport follow the address (its trust store, no move to plain http) for a redirect to load instead.
    cancelAddressCheck();
    followOptions_ = protocols == kSecureProtocols ? std::optional<std::string>(options) : std::nullopt;
    issueLoad(contentURL_, options);
    loadActive_ = true;
    fileLoaded_ = false;
    fromTheStart_ = fromTheStart;
    seekedThisLoad_ = false;
    finishPosted_ = false;
    accessLog_.events.push_back(MovieAccessLogEvent{contentURL_});
    updateStallTimer(true); // a stream's opening waits for data as a stall does
}

void MoviePlayerController::issueLoad(const std::string& url, const std::string& options) {
    core_->commandAsync({"loadfile", url, "replace", options});
    if (ns::log::enabled(ns::log::Level::Debug)) {
        ns::log::debug("movie: load " + url.substr(0, url.find_first_of("?#")));
    }
    ++loadsIssued_;
}

void MoviePlayerController::followSecureAddress(std::string options, int error) {
    cancelAddressCheck();
    const std::uint64_t check = ++addressChecks_;
    auto done = ns::guard(this, [this, check, options = std::move(options), error](const net::HeadProbe::Answer& a) {
        if (check != addressCheck_) {
            return; // stopped or replaced meanwhile
        }
        addressCheck_ = 0;
        addressProbe_.reset();
        const int status = a.response ? a.response->statusCode() : 0;
        if (a.response && a.response->url() != contentURL_ && status < 400) {
            issueLoad(a.response->url(), options); // the opening's time-out runs on from the first load
            return;
        }
        loadActive_ = false;
        wantsPlaying_ = false;
        updateStallTimer(false);
        setPlaybackState(MoviePlaybackState::Stopped);
        finish(MovieFinishReason::PlaybackError, error,
               "the address did not open: " +
                   (a.error ? a.error->description() : "HTTP status " + std::to_string(status)));
    });
    addressCheck_ = check;
    // Bounded by the opening's time-out as well, which runs on while it asks.
    addressProbe_ =
        net::HeadProbe::start(net::URLRequest(contentURL_, net::URLRequest::UseProtocolCachePolicy, openingTimeout_),
                              openingTimeout_, std::move(done));
}

void MoviePlayerController::cancelAddressCheck() {
    addressProbe_.reset();
    addressCheck_ = 0;
}

void MoviePlayerController::failLoad(int error, std::string text) {
    loadActive_ = true;
    finishPosted_ = false;
    finish(MovieFinishReason::PlaybackError, error, std::move(text));
    loadActive_ = false;
}

void MoviePlayerController::prepareToPlay() {
    if (loadActive_) {
        return;
    }
    wantsPlaying_ = shouldAutoplay_;
    load(!shouldAutoplay_);
}

void MoviePlayerController::play() {
    const auto keep = weak_from_this().lock();
    wantsPlaying_ = true;
    if (!loadActive_) {
        load(false);
        if (!loadActive_) {
            return; // mpv could not be made: finished with an error
        }
    } else {
        core_->setPropertyAsync("pause", "no");
    }
    updateStallTimer(false);
    if (!seeking_) {
        setPlaybackState(stalled_ ? MoviePlaybackState::Interrupted : MoviePlaybackState::Playing);
    }
}

void MoviePlayerController::pause() {
    const auto keep = weak_from_this().lock();
    wantsPlaying_ = false;
    if (!loadActive_) {
        return;
    }
    core_->setPropertyAsync("pause", "yes");
    updateStallTimer(false);
    if (!seeking_) {
        setPlaybackState(MoviePlaybackState::Paused);
    }
}

void MoviePlayerController::stop() {
    const auto keep = weak_from_this().lock();
    wantsPlaying_ = false;
    if (!loadActive_) {
        return;
    }
    cancelAddressCheck();
    if (core_) {
        core_->commandAsync({"stop"});
    }
    loadActive_ = false;
    fileLoaded_ = false;
    seeking_ = false;
    position_ = std::numeric_limits<double>::quiet_NaN();
    updateStallTimer(false);
    setPlaybackState(MoviePlaybackState::Stopped);
    finish(MovieFinishReason::PlaybackEnded, 0);
}

double MoviePlayerController::currentPlaybackTime() const {
    if (seeking_) {
        return seekTarget_;
    }
    return position_;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    if (!fileLoaded_ || !loadIsCurrent() || std::isnan(seconds)) {
        return; // a seek while loading is lost, as on the platform; initialPlaybackTime covers it
    }
    const auto keep = weak_from_this().lock();
    double from = std::isnan(position_) ? 0 : position_;
    // The restart that ends this seek is the first one after mpv ran the command (an earlier one may still
    // be on its way from the load).
    core_->commandAsync({"seek", number(seconds), "absolute"}, ++seekSerial_);
    seekQueued_ = false;
    seeking_ = true;
    seekedThisLoad_ = true;
    seekTarget_ = seconds;
    lastPosition_ = seconds;
    setPlaybackState(seconds >= from ? MoviePlaybackState::SeekingForward : MoviePlaybackState::SeekingBackward);
}

double MoviePlayerController::playableDuration() const {
    if (!fileLoaded_) {
        return 0;
    }
    if (isLocal()) {
        return duration_;
    }
    return duration_ > 0 ? std::min(cachedEnd_, duration_) : cachedEnd_;
}

void MoviePlayerController::resetMovieFacts() {
    position_ = std::numeric_limits<double>::quiet_NaN();
    lastPosition_ = position_;
    duration_ = 0;
    cachedEnd_ = 0;
    cacheSpeed_ = 0;
    width_ = height_ = 0;
    naturalSize_ = {};
    seeking_ = false;
    stalled_ = false;
    updateStallTimer(false);
    durationPosted_ = false;
    sizePosted_ = false;
    hasSound_ = false;
    stillPicture_ = false;
    bytesRead_ = 0;
    bytesAnnounced_ = 0;
    loadState_ = MovieLoadStateUnknown;
}

void MoviePlayerController::post(const char* name, ns::Value userInfo) {
    ns::NotificationCenter::shared()->post(name, this, {}, std::move(userInfo));
}

void MoviePlayerController::setPlaybackState(MoviePlaybackState state) {
    if (state != playbackState_) {
        playbackState_ = state;
        post(MoviePlayerPlaybackStateDidChangeNotification);
    }
}

void MoviePlayerController::setLoadState(unsigned state) {
    if (state != loadState_) {
        loadState_ = state;
        post(MoviePlayerLoadStateDidChangeNotification);
    }
}

void MoviePlayerController::finish(MovieFinishReason reason, int error, std::string text) {
    if (finishPosted_) {
        return;
    }
    finishPosted_ = true;
    auto info = ns::Value::dictionaryOf({{MoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<int>(reason)}});
    if (reason == MovieFinishReason::PlaybackError) {
        if (text.empty()) {
            text = error < 0 ? mpv_error_string(error) : "playback failed";
        }
        info.set(MoviePlayerPlaybackDidFinishErrorUserInfoKey,
                 ns::Value::dictionaryOf({{"code", error}, {"description", text}}));
        errorLog_.events.push_back(MovieErrorLogEvent{contentURL_, ns::clock().now(), error, text});
    }
    post(MoviePlayerPlaybackDidFinishNotification, std::move(info));
}

void MoviePlayerController::handleEvents(const std::vector<MpvEvent>& events) {
    const auto keep = weak_from_this().lock(); // an observer may drop the last other reference
    for (const auto& e : events) {
        switch (e.kind) {
        case MpvEvent::Kind::StartFile:
            ++startsSeen_;
            break;
        case MpvEvent::Kind::FileLoaded:
            if (loadIsCurrent()) {
                fileLoaded_ = true;
                updateStallTimer(false);
                setLoadState(MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
                if (wantsPlaying_ && playbackState_ != MoviePlaybackState::Playing) {
                    setPlaybackState(MoviePlaybackState::Playing);
                }
            }
            break;
        case MpvEvent::Kind::EndFile:
            handleEnd(e.endReason, e.error);
            break;
        case MpvEvent::Kind::CommandReply:
            if (e.reply == seekSerial_ && seeking_) {
                seekQueued_ = true;
                if (e.error < 0) { // refused (not seekable): no restart will come
                    endSeek();
                }
            }
            break;
        case MpvEvent::Kind::PlaybackRestart:
            if (loadIsCurrent() && seeking_ && seekQueued_) {
                endSeek();
            }
            break;
        case MpvEvent::Kind::Property:
            if (loadIsCurrent()) {
                handleProperty(e);
            }
            break;
        }
    }
}

void MoviePlayerController::endSeek() {
    seeking_ = false;
    position_ = seekTarget_; // until mpv reports the position it reached
    setPlaybackState(wantsPlaying_ ? (stalled_ ? MoviePlaybackState::Interrupted : MoviePlaybackState::Playing)
                                   : MoviePlaybackState::Paused);
}

bool MoviePlayerController::waitsForData() const {
    if (!loadActive_) {
        return false;
    }
    if (!fileLoaded_) {
        return !isLocal(); // a stream opening: its playlist or first data has not come yet
    }
    return stalled_ && wantsPlaying_;
}

void MoviePlayerController::updateStallTimer(bool restart) {
    bool runs = waitsForData();
    if (!runs || restart) {
        if (stallTimer_) {
            stallTimer_->invalidate();
            stallTimer_.reset();
        }
    }
    if (runs && !stallTimer_) {
        stallTimer_ = ns::Timer::scheduled(fileLoaded_ ? kStallTimeout : openingTimeout_, false,
                                           ns::guard(this, [this] { stallTimedOut(); }));
    }
}

void MoviePlayerController::stallTimedOut() {
    stallTimer_.reset();
    // The load is this one even when mpv's report that it started it has not come through yet (mpv held up, the
    // loop busy): a load not started in the time-out has not opened either.
    if (!loadActive_ || !waitsForData()) {
        return;
    }
    cancelAddressCheck(); // the opening's time-out bounds the following of its address too
    // mpv would wait for the read (and ask for the data again) without end: the stream has failed. While opening,
    // mpv's own network time-out would allow each request of a playlist's a minute.
    const bool opening = !fileLoaded_;
    core_->commandAsync({"stop"});
    loadActive_ = false;
    fileLoaded_ = false;
    seeking_ = false;
    wantsPlaying_ = false;
    stalled_ = false;
    position_ = lastPosition_;
    setPlaybackState(MoviePlaybackState::Stopped);
    char text[80];
    std::snprintf(text, sizeof text,
                  opening ? "the stream did not open: no data for %g s" : "the stream stalled: no data for %g s",
                  opening ? openingTimeout_ : kStallTimeout);
    finish(MovieFinishReason::PlaybackError, MPV_ERROR_LOADING_FAILED, text);
}

void MoviePlayerController::handleEnd(int reason, int error) {
    // Ends of replaced or stopped loads are ours already; only the current load's end or error counts.
    if (!loadIsCurrent() || (reason != MPV_END_FILE_REASON_EOF && reason != MPV_END_FILE_REASON_ERROR)) {
        return;
    }
    if (reason == MPV_END_FILE_REASON_ERROR && !fileLoaded_ && followOptions_) {
        followSecureAddress(*std::exchange(followOptions_, std::nullopt), error); // it may have been a redirect
        return;
    }
    // Started at or past the end (mpv shows the last picture, or none, and ends): the movie plays from its start.
    // Without a seek, a load that played from where it started ends at or after that point.
    const bool pastTheEnd = std::isnan(lastPosition_) || lastPosition_ < initialPlaybackTime_ ||
                            (duration_ > 0 && initialPlaybackTime_ >= duration_);
    if (reason == MPV_END_FILE_REASON_EOF && fileLoaded_ && initialPlaybackTime_ > 0 && !fromTheStart_ &&
        !seekedThisLoad_ && pastTheEnd) {
        loadActive_ = false;
        load(!wantsPlaying_, true);
        return;
    }
    loadActive_ = false;
    fileLoaded_ = false;
    seeking_ = false;
    wantsPlaying_ = false;
    updateStallTimer(false);
    // mpv forgets the position when the file ends; the player keeps the last one, so a film played out stands at
    // its end for whoever asks at the finish (an episode's end is told from one stopped early that way).
    position_ = lastPosition_;
    setPlaybackState(MoviePlaybackState::Stopped);
    // mpv calls a stream cut short (a connection closed early, a truncated file) an end; a movie that stops
    // well before its known duration has broken, and so has one whose connection closed before the length it
    // announced (its duration then is only what came).
    double slack = std::max(1.0, duration_ * 0.05);
    if (reason == MPV_END_FILE_REASON_EOF && duration_ > 0 && !std::isnan(lastPosition_) &&
        lastPosition_ < duration_ - slack) {
        finish(MovieFinishReason::PlaybackError, MPV_ERROR_GENERIC, "the movie ended before its duration");
    } else if (reason == MPV_END_FILE_REASON_EOF && !contentFile_ && bytesRead_ > 0 && bytesAnnounced_ > kWholeRead &&
               static_cast<double>(bytesRead_) < kShortRead * static_cast<double>(bytesAnnounced_)) {
        finish(MovieFinishReason::PlaybackError, MPV_ERROR_GENERIC, "the connection closed before the movie's end");
    } else if (reason == MPV_END_FILE_REASON_EOF && stillPicture_ && !hasSound_) {
        // A picture format's single picture (a PNG or JPEG served as the film) is no movie, however short or long
        // a real film is.
        finish(MovieFinishReason::PlaybackError, kErrorNotAMovie, "a still picture, not a movie");
    } else if (reason == MPV_END_FILE_REASON_ERROR) {
        finish(MovieFinishReason::PlaybackError, error);
    } else {
        finish(MovieFinishReason::PlaybackEnded, 0);
    }
}

void MoviePlayerController::handleProperty(const MpvEvent& e) {
    const auto& name = e.name;
    if (name == "time-pos") {
        if (!e.hasValue && !loadActive_) {
            return; // unset by the end of the file: the end keeps the last position
        }
        position_ = e.hasValue ? e.number : std::numeric_limits<double>::quiet_NaN();
        if (e.hasValue) {
            lastPosition_ = e.number;
        }
    } else if (name == "duration") {
        duration_ = e.hasValue && e.number > 0 ? e.number : 0;
        if (duration_ > 0 && !durationPosted_) {
            durationPosted_ = true;
            post(MovieDurationAvailableNotification);
        }
    } else if (name == "demuxer-cache-time") {
        double cached = e.hasValue ? std::max(0.0, e.number) : 0;
        bool grew = cached > cachedEnd_;
        cachedEnd_ = cached;

        if (grew) {
            updateStallTimer(true); // data still arrives: the stall is slow, not dead
        }
        if (!accessLog_.events.empty()) {
            accessLog_.events.back().segmentsDownloadedDuration = cachedEnd_;
        }
    } else if (name == "cache-speed") {
        cacheSpeed_ = e.hasValue ? e.number : 0;
        if (!accessLog_.events.empty()) {
            accessLog_.events.back().observedBitrate = 8 * cacheSpeed_;
        }
    } else if (name == "paused-for-cache") {
        bool stalled = e.hasValue && e.number != 0;
        if (stalled == stalled_) {
            return;
        }
        stalled_ = stalled;
        if (stalled && !accessLog_.events.empty()) {
            ++accessLog_.events.back().numberOfStalls;
        }
        setLoadState(stalled ? MovieLoadStateStalled : MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
        updateStallTimer(false);
        if (wantsPlaying_ && !seeking_) {
            setPlaybackState(stalled ? MoviePlaybackState::Interrupted : MoviePlaybackState::Playing);
        }
    } else if (name == "current-tracks/audio/id") {
        hasSound_ = e.hasValue;
    } else if (name == "current-tracks/video/image") {
        stillPicture_ = e.hasValue && e.number != 0;
    } else if (name == "stream-pos") {
        if (e.hasValue) {
            bytesRead_ = std::max(bytesRead_, static_cast<std::int64_t>(e.number));
        }
    } else if (name == "file-size") {
        if (e.hasValue) {
            bytesAnnounced_ = static_cast<std::int64_t>(e.number);
        }
    } else if (name == "dwidth" || name == "dheight") {
        (name == "dwidth" ? width_ : height_) = e.hasValue ? static_cast<std::int64_t>(e.number) : 0;
        if (width_ > 0 && height_ > 0) {
            naturalSize_ = {static_cast<double>(width_), static_cast<double>(height_)};
            if (!sizePosted_) {
                sizePosted_ = true;
                post(MovieNaturalSizeAvailableNotification);
            }
        }
    }
}

} // namespace media
