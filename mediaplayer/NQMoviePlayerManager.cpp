#include "mediaplayer/NQMoviePlayerManager.h"

#include "Utility/SettingManager.h"
#include "mediaplayer/NQMoviePlayerManagerDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

NQMoviePlayerManager::SoftwarePlayerMaker& softwarePlayerMaker() {
    static NQMoviePlayerManager::SoftwarePlayerMaker maker;
    return maker;
}

// A file URL's path (unescaped); anything else is taken as a path already.
std::string filePath(const std::string& url) {
    if (auto parsed = ns::URL::parse(url); parsed && parsed->isFileURL()) {
        return parsed->decodedPath();
    }
    return url;
}

// The largest rectangle of aspect ratio width/height that fits the area, centred in it; null without a size.
std::optional<ui::Rect> fitInArea(ui::Size video, double areaWidth, double areaHeight, double k) {
    if (!(video.width > 0) || !(video.height > 0) || !(areaHeight > 0)) {
        return std::nullopt;
    }
    double r = video.width / video.height;
    double w, h;
    if (r > areaWidth / areaHeight) {
        w = k * areaWidth;
        h = k * areaWidth / r;
    } else {
        h = k * areaHeight;
        w = k * areaHeight * r;
    }
    return ui::Rect((areaWidth - w) / 2, (areaHeight - h) / 2, w, h);
}

} // namespace

void NQMoviePlayerManager::setSoftwarePlayerMaker(SoftwarePlayerMaker maker) {
    softwarePlayerMaker() = std::move(maker);
}

void NQMoviePlayerManager::prepareForPlay() {
    media::MoviePlayerController::prepareCore();
}

std::shared_ptr<NQMoviePlayerManager> NQMoviePlayerManager::create(const std::string& contentURL, int mediaSourceType,
                                                                   int movieSourceType, double adDuration) {
    if (mediaSourceType != kPlayerTypeSystem && mediaSourceType != kPlayerTypeSoftware) {
        return nullptr;
    }
    auto manager = std::make_shared<NQMoviePlayerManager>(Token{}, mediaSourceType, adDuration);
    bool made = mediaSourceType == kPlayerTypeSystem ? manager->makeSystemPlayer(contentURL, movieSourceType)
                                                     : manager->makeSoftwarePlayer(contentURL);
    return made ? manager : nullptr;
}

NQMoviePlayerManager::NQMoviePlayerManager(Token, int playerType, double adDuration)
    : playerType_(playerType), adduration_(adDuration > 0 ? adDuration : 0),
      scalingMode_(SettingManager::getMoviePlayingMPMovieScalingMode()) {
    // The screen reports portrait bounds; the play area is landscape.
    ui::Rect bounds = ui::Screen::mainScreen()->bounds();
    areaWidth_ = bounds.size.height;
    areaHeight_ = bounds.size.width;
}

NQMoviePlayerManager::~NQMoviePlayerManager() {
    releasePlayer();
    stopRelayingVolume();
    delegate_.reset();
}

bool NQMoviePlayerManager::makeSystemPlayer(const std::string& url, int movieSourceType) {
    auto player = std::make_shared<media::MoviePlayerController>();
    player->setMovieSourceType(static_cast<media::MovieSourceType>(movieSourceType));
    // Only the app's own files (a download, an import) open as files; every other address is a web address.
    if (player->movieSourceType() == media::MovieSourceType::File) {
        player->setContentFile(filePath(url));
    } else {
        player->setContentURL(url);
    }
    player->setRepeatMode(media::MovieRepeatMode::None);
    player->setShouldAutoplay(false);
    player->setUseApplicationAudioSession(false);
    player->setAllowsAirPlay(true);
    systemPlayer_ = std::move(player);
    systemPlayer_->setControlStyle(media::MovieControlStyle::None);
    observeSystemPlayer();
    return true;
}

bool NQMoviePlayerManager::makeSoftwarePlayer(const std::string& url) {
    const auto& maker = softwarePlayerMaker();
    auto player = maker ? maker(filePath(url)) : nullptr;
    if (!player) {
        return false;
    }
    ui::Application::sharedApplication()->setIdleTimerDisabled(true);
    softwarePlayer_ = std::move(player);
    observeSoftwarePlayer();
    return true;
}

void NQMoviePlayerManager::observeSystemPlayer() {
    auto center = ns::NotificationCenter::shared();
    const void* sender = systemPlayer_.get();
    // Each handler runs on the main thread, inside the player's post; the sender filter keeps out every
    // other player, and a released player's observers are gone.
    auto on = [&](const char* name, std::function<void(const ns::Notification&)> fn) {
        return center->addObserver(name, sender, ns::guard(this, std::move(fn)));
    };
    loadStateObserver_ = on(media::MoviePlayerLoadStateDidChangeNotification, [this](const ns::Notification&) {
        if (!systemPlayer_ || systemPlayer_->loadState() == media::MovieLoadStateUnknown) {
            return;
        }
        loadStateObserver_.reset(); // prepared is reported once
        if (auto d = delegate()) {
            d->NQMoviePlayerPrepared();
        }
    });
    backEndObservers_.push_back(on(media::MoviePlayerPlaybackDidFinishNotification, [this](const ns::Notification& n) {
        bool error = n.userInfo.value(media::MoviePlayerPlaybackDidFinishReasonUserInfoKey).intValue() ==
                     static_cast<int>(media::MovieFinishReason::PlaybackError);
        if (auto d = delegate()) {
            d->NQMoviePlayerPlayBackDidFinish(error);
        }
    }));
    backEndObservers_.push_back(
        on(media::MoviePlayerPlaybackStateDidChangeNotification, [this](const ns::Notification&) {
            if (auto d = delegate()) {
                d->NQMoviePlayerPlayBackDidChange();
            }
        }));
    backEndObservers_.push_back(on(media::MovieDurationAvailableNotification, [this](const ns::Notification&) {
        if (auto d = delegate()) {
            d->NQMovieDurationAvailable();
        }
    }));
    backEndObservers_.push_back(
        on(media::MoviePlayerIsAirPlayVideoActiveDidChangeNotification, [this](const ns::Notification&) {
            if (auto d = delegate(); d && systemPlayer_) {
                d->NQMoviePlayerIsAirPlayVideoActiveDidChange(systemPlayer_->isAirPlayVideoActive());
            }
        }));
}

void NQMoviePlayerManager::observeSoftwarePlayer() {
    auto center = ns::NotificationCenter::shared();
    const void* sender = softwarePlayer_->notificationSender();
    std::weak_ptr<SoftwarePlayer> backEnd = softwarePlayer_;
    // The software player posts on its own threads, some while holding its own lock: the handlers touch
    // nothing of this facade there and never wait, they only hand the event to the main thread. There it
    // counts only while the back-end that raised it is still the current one: a finish after a release (the
    // engine may report its end more than once) must not retry or skip an episode a second time.
    using Call = std::function<void(NQMoviePlayerManagerDelegate&)>;
    std::function<void(const Call&)> tell = ns::guard(this, [this, backEnd](const Call& call) {
        auto current = backEnd.lock();
        if (!current || softwarePlayer_ != current) {
            return;
        }
        if (auto d = delegate()) {
            call(*d);
        }
    });
    auto toMain = [tell](Call call) { ns::dispatchAsyncMain([tell, call = std::move(call)] { tell(call); }); };
    backEndObservers_.push_back(
        center->addObserver(SoftwarePlayer::kPreparedNotification, sender, [toMain, backEnd](const ns::Notification&) {
            toMain([backEnd](auto& d) {
                // A picture's size is what tells the time otherwise: sound alone tells it here, before the
                // prepared report as a film does.
                if (auto player = backEnd.lock()) {
                    const ui::Size size = player->getVideoNaturalSize();
                    if (size.width <= 0 && size.height <= 0 && player->getDuration() > 0) {
                        d.NQMovieDurationAvailable();
                    }
                }
                d.NQMoviePlayerPrepared();
            });
        }));
    backEndObservers_.push_back(center->addObserver(
        SoftwarePlayer::kPlaybackDidFinishNotification, sender, [toMain](const ns::Notification& n) {
            bool error = n.userInfo.value("error").intValue() == 1;
            toMain([error](auto& d) { d.NQMoviePlayerPlayBackDidFinish(error); });
        }));
    double areaWidth = areaWidth_, areaHeight = areaHeight_;
    backEndObservers_.push_back(center->addObserver(
        SoftwarePlayer::kVideoSizePreparedNotification, sender,
        [toMain, backEnd, areaWidth, areaHeight](const ns::Notification& n) {
            // The frame is worked out here and applied by the back-end on the main thread.
            auto player = backEnd.lock();
            if (!player) {
                return;
            }
            if (auto frame = fitInArea(ui::sizeFromString(n.userInfo.text("size")), areaWidth, areaHeight, 1)) {
                player->refreshVideoFrame(*frame);
            }
            toMain([](auto& d) { d.NQMovieDurationAvailable(); });
            // Released meanwhile, this may be the last reference: let it go on the main thread, not inside the
            // back-end's own report.
            ns::dispatchAsyncMain([last = std::move(player)] {});
        }));
}

// --- Times ---

double NQMoviePlayerManager::duration() const {
    if (systemPlayer_) {
        return systemPlayer_->duration() - adduration_;
    }
    if (softwarePlayer_) {
        return softwarePlayer_->getDuration() - adduration_;
    }
    return 0;
}

double NQMoviePlayerManager::playableDuration() const {
    if (systemPlayer_) {
        return systemPlayer_->playableDuration() - adduration_;
    }
    if (softwarePlayer_) {
        return softwarePlayer_->getPlayerableDuration() - adduration_;
    }
    return 0;
}

double NQMoviePlayerManager::currentPlaybackTime() const {
    if (systemPlayer_) {
        return systemPlayer_->currentPlaybackTime() - adduration_;
    }
    if (softwarePlayer_) {
        return softwarePlayer_->getCurrentPosition() - adduration_;
    }
    return 0;
}

void NQMoviePlayerManager::setCurrentPlaybackTime(double seconds) {
    if (systemPlayer_) {
        systemPlayer_->setCurrentPlaybackTime(seconds + adduration_);
    } else if (softwarePlayer_) {
        softwarePlayer_->seekTo(seconds + adduration_);
    }
}

double NQMoviePlayerManager::initialPlaybackTime() const {
    return systemPlayer_ ? systemPlayer_->initialPlaybackTime() - adduration_ : 0;
}

void NQMoviePlayerManager::setInitialPlaybackTime(double seconds) {
    if (systemPlayer_) {
        systemPlayer_->setInitialPlaybackTime(seconds + adduration_);
    } else if (softwarePlayer_) {
        softwarePlayer_->seekTo(seconds + adduration_);
    }
}

// --- Other queries ---

int NQMoviePlayerManager::playbackState() const {
    if (!systemPlayer_) {
        return -1;
    }
    int state = static_cast<int>(systemPlayer_->playbackState());
    return state >= 0 && state <= 5 ? state : -1;
}

ui::Size NQMoviePlayerManager::naturalSize() const {
    if (systemPlayer_) {
        return systemPlayer_->naturalSize();
    }
    if (softwarePlayer_) {
        return softwarePlayer_->getVideoNaturalSize();
    }
    return {};
}

double NQMoviePlayerManager::observedBitrate() const {
    if (!systemPlayer_) {
        return 0;
    }
    auto log = systemPlayer_->accessLog();
    if (log.events.empty() || !(log.events.back().segmentsDownloadedDuration > 0)) {
        return 0;
    }
    return log.events.back().observedBitrate;
}

bool NQMoviePlayerManager::endedWithoutAMovie() const {
    if (!systemPlayer_) {
        return false;
    }
    const auto log = systemPlayer_->errorLog();
    return !log.events.empty() && log.events.back().errorStatusCode == media::MoviePlayerController::kErrorNotAMovie;
}

std::shared_ptr<ui::View> NQMoviePlayerManager::viewVideo() const {
    if (systemPlayer_) {
        return systemPlayer_->view();
    }
    if (softwarePlayer_) {
        return softwarePlayer_->viewVideo();
    }
    return nullptr;
}

bool NQMoviePlayerManager::isAdPlaying() const {
    if (!(adduration_ > 0)) {
        return false;
    }
    double t = currentPlaybackTime();
    // A player without a position yet reads as whole second 0: no ad.
    double whole = std::isnan(t) ? 0 : std::trunc(t);
    if (whole >= 0) {
        return false;
    }
    return t >= -adduration_;
}

double NQMoviePlayerManager::getAdPlayCountdown() const {
    if (!isAdPlaying()) {
        return -1;
    }
    double t = currentPlaybackTime();
    if (std::isnan(t) || t <= -adduration_) {
        t = initialPlaybackTime();
    }
    return -t;
}

// --- Commands ---

void NQMoviePlayerManager::prepareToPlay() {
    if (systemPlayer_) {
        systemPlayer_->prepareToPlay();
    } else if (softwarePlayer_) {
        softwarePlayer_->prepareToPlay();
    }
    auto music = media::MusicPlayerController::applicationMusicPlayer();
    if (!generatingVolumeNotifications_) {
        music->beginGeneratingPlaybackNotifications();
        generatingVolumeNotifications_ = true;
    }
    auto center = ns::NotificationCenter::shared();
    // Any sender: the system volume is one for the whole device. The music player posts on the main thread.
    volumeObserver_ = center->addObserver(media::MusicPlayerControllerVolumeDidChangeNotification, nullptr,
                                          ns::guard(this, [this](const ns::Notification&) {
                                              if (auto d = delegate()) {
                                                  d->NQMoviePlayerVolumeDidChange();
                                              }
                                          }));
    // Once now, so the owner reads the volume it starts with.
    center->post(media::MusicPlayerControllerVolumeDidChangeNotification);
}

void NQMoviePlayerManager::play() {
    if (systemPlayer_) {
        systemPlayer_->play();
    } else if (softwarePlayer_) {
        softwarePlayer_->play();
    }
}

void NQMoviePlayerManager::pause() {
    if (systemPlayer_) {
        systemPlayer_->pause();
    } else if (softwarePlayer_) {
        softwarePlayer_->pause();
    }
}

void NQMoviePlayerManager::stop() {
    if (systemPlayer_) {
        systemPlayer_->stop();
    } else if (softwarePlayer_) {
        softwarePlayer_->stop();
    }
}

void NQMoviePlayerManager::releasePlayer() {
    // The main thread's own call runs inline; another thread's runs there while it waits.
    ns::dispatchSyncMain([this] { releaseOnMain(); });
}

void NQMoviePlayerManager::releaseOnMain() {
    if (!systemPlayer_ && !softwarePlayer_) {
        return;
    }
    stopRelayingVolume();
    backEndObservers_.clear();
    loadStateObserver_.reset();
    if (auto software = std::exchange(softwarePlayer_, nullptr)) {
        ui::Application::sharedApplication()->setIdleTimerDisabled(false);
        // Hands the engine's stopping work to a background queue; nothing here waits for its threads.
        software->releasePlayer();
    }
    if (auto system = std::exchange(systemPlayer_, nullptr)) {
        system->stop(); // its did-finish has no observer left
        system->setInitialPlaybackTime(-1);
        // Dropping the last reference hands mpv's shutdown to a background thread.
    }
}

void NQMoviePlayerManager::stopRelayingVolume() {
    if (generatingVolumeNotifications_) {
        media::MusicPlayerController::applicationMusicPlayer()->endGeneratingPlaybackNotifications();
        generatingVolumeNotifications_ = false;
    }
    volumeObserver_.reset();
}

void NQMoviePlayerManager::refreshMoviePlayerViewWithScalePlayerStyle(int scale, int /*playerStyle*/) {
    if (!systemPlayer_ && !softwarePlayer_) {
        return;
    }
    double k = scale >= 1 && scale <= 100 ? scale / 100.0 : 1;
    ui::Rect bounds = ui::Screen::mainScreen()->bounds();
    double areaWidth = std::trunc(bounds.size.height);
    double areaHeight = std::trunc(bounds.size.width);
    if (systemPlayer_) {
        // The player scales the picture inside its view itself.
        auto view = systemPlayer_->view();
        view->setFrame({0, 0, k * areaWidth, k * areaHeight});
        view->setCenter({areaWidth / 2, areaHeight / 2});
    } else if (auto frame = fitInArea(softwarePlayer_->getVideoNaturalSize(), areaWidth, areaHeight, k)) {
        softwarePlayer_->refreshVideoFrame(*frame);
    }
}

void NQMoviePlayerManager::changeMoviePlayScalingMode() {
    if (!systemPlayer_) {
        return;
    }
    switch (systemPlayer_->scalingMode()) {
    case media::MovieScalingMode::AspectFit:
        systemPlayer_->setScalingMode(media::MovieScalingMode::AspectFill);
        scalingMode_ = static_cast<int>(media::MovieScalingMode::AspectFill);
        break;
    case media::MovieScalingMode::AspectFill:
        systemPlayer_->setScalingMode(media::MovieScalingMode::AspectFit);
        scalingMode_ = static_cast<int>(media::MovieScalingMode::AspectFit);
        break;
    default:
        break;
    }
    SettingManager::setMoviePlayingMPMovieScalingMode(scalingMode_);
}
