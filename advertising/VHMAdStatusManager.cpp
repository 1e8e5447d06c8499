/*
 * Turns the host's reports of one ad's start, click, end and failure into tracker requests and
 * statistics records. Apart from the load report, each event copies the player's times into the
 * item's extraInfo through setTimeToAd. An in-stream start also schedules a repeating timer, whose
 * ticks refresh those times and send the progress trackers that are due. The player is held weakly
 * and let go at an end or an error, after which both time getters give 0.
 */
#include "advertising/VHMAdStatusManager.h"

#include "advertising/VHMAdStatistics.h"
#include "platform/foundation/Timer.h"

#include <cmath>

namespace {

// One for the process: any manager's start, end or error stops the one that runs. Main thread.
std::shared_ptr<ns::Timer>& progressTimer() {
    // Returned by reference, so adPlayStart can put a new timer in place and clearTimer can empty
    // it.
    static std::shared_ptr<ns::Timer> timer;
    return timer;
}

bool isInStream(const VHMCommonAdItem& item) {
    // The slot type in extraInfo wins over the item's own when both exist.
    const int type = item.extraInfo ? item.extraInfo->azType : item.azType;
    return type == VHMAdSlotCuePoint || type == VHMAdSlotPreRoll;
}

} // namespace

VHMAdStatusManager::VHMAdStatusManager(std::shared_ptr<VHMCommonAdItem> item) : item_(std::move(item)) {
    if (item_ && item_->extraInfo) {
        clientInfo_ = item_->extraInfo->clientInfo;
    }
    // The player is looked up once, here: one set on the client info later does not reach this
    // manager.
    if (clientInfo_) {
        statusDelegate_ = clientInfo_->playerStatusDelegate();
    }
}

// Another manager may have replaced the timer since, and the pointer comparison leaves that one
// running.
VHMAdStatusManager::~VHMAdStatusManager() {
    // A gone manager's timer would tick for nothing.
    if (const auto timer = startedTimer_.lock(); timer && timer == progressTimer()) {
        clearTimer();
    }
}

bool VHMAdStatusManager::isProgressTimerRunning() {
    return progressTimer() && progressTimer()->isValid();
}

void VHMAdStatusManager::clearTimer() {
    if (auto& timer = progressTimer()) {
        timer->invalidate();
        timer.reset();
    }
}

double VHMAdStatusManager::adCurrentTime() const {
    const auto delegate = statusDelegate_.lock();
    return delegate ? delegate->adCurrentTime() : 0;
}

double VHMAdStatusManager::videoCurrentTime() const {
    const auto delegate = statusDelegate_.lock();
    return delegate ? delegate->videoCurrentTime() * 1000 : 0;
}

void VHMAdStatusManager::setTimeToAd() {
    if (!item_ || !item_->extraInfo) {
        return;
    }
    // Both times are cut towards zero: 12.9 seconds is stored as 12, and a film time of 61.2345
    // seconds as 61234 milliseconds.
    item_->extraInfo->adCurrentTime = static_cast<std::int64_t>(std::trunc(adCurrentTime()));
    item_->extraInfo->videoCurrentTime = static_cast<std::int64_t>(std::trunc(videoCurrentTime()));
}

void VHMAdStatusManager::adPlayStart() {
    VHMDebugManager::showZotDebugInfo("Ad Play Start.");
    VHMAdTrackingManager::onImpression(item_);
    // Runs for every slot type, so an ad that starts no timer still stops the one left by an
    // earlier ad.
    clearTimer();
    if (item_ && isInStream(*item_)) {
        progressTimer() = ns::Timer::scheduled(1.0, true, ns::guard(this, [this] { getVideoAndAdTime(); }));
        startedTimer_ = progressTimer();
    }
    setTimeToAd();
    VHMViewEventStatManager::onAdImpression(item_);
}

void VHMAdStatusManager::getVideoAndAdTime() {
    // Logged before clearTimer, which ends the ticks for good; only another adPlayStart brings
    // them back.
    if (statusDelegate_.expired()) {
        VHMDebugManager::showZotDebugInfo("getVideoAndAdTime no delegate");
    }
    if (statusDelegate_.expired() || !item_ || !isInStream(*item_)) {
        clearTimer();
        return;
    }
    setTimeToAd();
    VHMAdTrackingManager::onProgress(item_, adCurrentTime());
}

void VHMAdStatusManager::adClicked() {
    if (!item_) {
        return;
    }
    setTimeToAd();
    VHMAdTrackingManager::onClicked(item_);
    VHMViewEventStatManager::onAdClicked(item_);
}

void VHMAdStatusManager::adPlayComplete() {
    VHMDebugManager::showZotDebugInfo("Ad Play Complete");
    setTimeToAd();
    if (item_) {
        // The record carries the film's position, so it is taken before the player stops reporting.
        const auto player = statusDelegate_.lock();
        const std::optional<double> filmTime =
            player ? std::optional<double>(player->videoCurrentTime() * 1000) : std::nullopt;
        // The client info is shared by the host's requests: the next ad reports its own times.
        if (clientInfo_) {
            clientInfo_->setPlayerStatusDelegate({});
        }
        // The client info no longer knows the player here, so the film time travels as an
        // argument.
        VHMAdTrackingManager::onPlayComplete(item_);
        VHMViewEventStatManager::onAdPlayComplete(item_, filmTime);
    }
    clearTimer();
    statusDelegate_.reset();
}

void VHMAdStatusManager::adLoadError() {
    loadError(std::nullopt);
}

void VHMAdStatusManager::adLoadError(const std::string& description) {
    // The record needs the item, so the item is dropped only afterwards.
    loadError(description);
    item_.reset();
}

void VHMAdStatusManager::loadError(const std::optional<std::string>& description) {
    VHMDebugManager::showZotDebugInfo("Ad Load Error");
    setTimeToAd();
    VHMViewEventStatManager::onAdLoadError(item_, description);
    clearTimer();
    statusDelegate_.reset();
}

void VHMAdStatusManager::adLoadComplete(long loadTime) {
    if (item_ && item_->extraInfo) {
        item_->extraInfo->getMediaFileTime = loadTime;
    }
    VHMDebugManager::showZotDebugInfo("Ad Load Complete. " + std::to_string(loadTime));
}
