// Front ads (merged in front of the stream or in their own view), pause ads, and the merge of the final address.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "advertising/NQADCombineModel.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"

using namespace playprocess;

// Requests front and pause ads for a play process and settles the address that is finally played.
// prepareAdFront and prepareAdPause register for the load and end notifications before they send a
// request, and both handlers tell the two kinds apart by adType. A merged front ad leaves its
// addresses in playingInfo_ and hands over at load; one in its own view hands over after the last
// ad of the chain, unless the delegate goes on by itself. kIsAdFrontPin records which way was
// taken. getFinalPlayUrl then joins the stored ad addresses with the stream, or falls back to the
// plain stream.
void NQPlayProcess::observeAdNotification(const char* name) {
    // Compared up front so that the handler captures only a bool and does not depend on the name
    // pointer later.
    const bool load = std::string(name) == kNQAdDidLoadNotification;
    ns::NotificationCenter::shared()->removeObserver(this, name); // never twice
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this), name, nullptr,
                                                  ns::guard(this, [this, load](const ns::Notification& note) {
                                                      if (load) {
                                                          adDidLoadNotification(note.userInfo);
                                                      } else {
                                                          adDidFinishNotification(note.userInfo);
                                                      }
                                                  }));
}

// Unlike pauseAdParams, this sends every key each time: a missing text becomes an empty string and
// a missing video gives Duration 0 and IsPay 0.
ns::Value NQPlayProcess::frontAdParams() const {
    auto video = playingInfo_->video();
    auto safe = [](const OptionalText& text) { return text.value_or(std::string()); };
    const int status = playingInfo_->playStatus();
    return ns::Value::dictionaryOf(
        {{"cid", video ? safe(video->cid()) : std::string()},
         {"pid", safe(pid_)},
         {"vid", safe(playingInfo_->vid())},
         {"mmsid", video ? safe(video->mid()) : std::string()},
         {"Duration", std::to_string(video ? video->duration() : 0)},
         {"IsOffline",
          status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ? "1" : "0"},
         {"IsPay", video && video->pay() ? "1" : "0"},
         {"PlayUUID", getPlayUUID()}});
}

// The order of the pairs matters, because a gap also drops the known values behind it. Without a
// video, mmsid is missing, so only cid, pid and vid are sent, and IsOffline and PlayUUID are left
// out although they are known.
ns::Value NQPlayProcess::pauseAdParams() const {
    auto video = playingInfo_->video();
    const int status = playingInfo_->playStatus();
    // In order; the first missing value ends the list.
    const std::vector<std::pair<const char*, OptionalText>> pairs = {
        {"cid", movieDetail_ ? movieDetail_->cid() : OptionalText()},
        {"pid", movieDetail_ ? OptionalText(movieDetail_->getAlbumId()) : OptionalText()},
        {"vid", playingInfo_->vid()},
        {"mmsid", video ? video->mid() : OptionalText()},
        {"Duration", video ? OptionalText(std::to_string(video->duration())) : OptionalText()},
        {"IsOffline",
         std::string(status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ? "1"
                                                                                                             : "0")},
        {"IsPay", video ? OptionalText(video->pay() ? "1" : "0") : OptionalText()},
        {"PlayUUID", getPlayUUID()}};
    ns::Value params = ns::Value::emptyDictionary();
    for (const auto& [key, value] : pairs) {
        if (!value) {
            break;
        }
        params.set(key, *value);
    }
    return params;
}

// Returns true when a request went out, so the flow continues from the notifications. False means
// nothing was requested and no observer was added, so the caller has to carry on itself.
bool NQPlayProcess::prepareAdFront() {
    // Cleared before each attempt, so that an ad which ends without ever loading takes the
    // separate-view path in adDidFinishNotification, and that path leads to the hand-over.
    setPlayFlag(kIsAdFrontPin, false);
    if (playTrialState_ != 0 || hasPlayFlag(kIsForcedToSkipAdvertise)) {
        setPlayFlag(kIsNeedPlayAdvertise, false);
    }
    bool supported = false;
    // An unanswered question compares as false, so a delegate that does not implement this gets no
    // ads.
    sendToDelegate([&](NQPlayProcessDelegate& d) { supported = d.NQPlayProcessAdvertiseSupported() == true; });
    if (!hasPlayFlag(kIsNeedPlayAdvertise) || !networkUsable() || isBlank(playingInfo_->vid()) || !supported) {
        return false;
    }
    observeAdNotification(kNQAdDidLoadNotification);
    observeAdNotification(kNQAdDidFinishNotification);
    getAdPinBeginTime_ = now();
    // The front view always answers with its load or its end (a refusal, a failure or no ad ends it), never
    // inside this call.
    NQAdvertiseManager::sharedManager()->requestADWithTypeAndParams(kFrontAdType, frontAdParams());
    return true;
}

// Handles one load. A notification without an adView is ignored and leaves the observer in place;
// otherwise the observer is removed at the end, and the end handler adds it again for the next ad
// of a chain.
void NQPlayProcess::adDidLoadNotification(const ns::Value& userInfo) {
    if (!userInfo.value("adView").exists()) {
        return;
    }
    auto manager = NQAdvertiseManager::sharedManager();
    const int type = userInfo.value("adType").intValue();
    if (type == kFrontAdType) {
        const int material = userInfo.value("adMaterialType").intValue();
        // Merging needs both the setting and material type 1 or 2. Type 3, or type 1 with the
        // setting off, plays in its own view.
        const bool merged = SettingManager::isAdvertisePinConfiged() && (material == 1 || material == 2);
        setPlayFlag(kIsAdFrontPin, merged);
        auto view = manager->getAdViewWithType(kFrontAdType);
        std::shared_ptr<ui::View> shown = view;
        sendToDelegate([&](NQPlayProcessDelegate& d) { d.NQPlayProcessFrontAdviewPreparedWithPinFlag(shown, merged); });
        getAdTime_ = view && view->adData() ? view->adData()->adDuration() : 0;
        if (merged) {
            const ns::Value addresses = userInfo.value("adAddressArray");
            std::vector<std::string> urls;
            if (addresses.isArray()) {
                for (const auto& address : addresses.items()) {
                    urls.push_back(textOf(address));
                }
            }
            // An empty list is stored as no list at all; getFinalPlayUrl treats both as nothing to
            // merge.
            playingInfo_->setAdPlayUrls(urls.empty() ? std::nullopt : std::optional(urls));
            getAdPinEndTime_ = now();
            getAdPinTime_ = getAdPinEndTime_ - getAdPinBeginTime_;
            performAction(kActionHandOver);
        } else {
            // The stage statistics stand still while the ad has its own view;
            // adDidFinishNotification resumes them when the chain is over.
            pausePlayStageStatistics();
        }
    } else if (type == kPauseAdType) {
        auto view = manager->getAdViewWithType(kPauseAdType);
        bool open = false;
        sendToDelegate([&](NQPlayProcessDelegate& d) { open = d.NQPlayProcessPauseAdviewPrepared(view) == true; });
        if (open) {
            // The ad is opened only on an explicit YES from the delegate.
            openAdWithType();
        }
    }
    ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidLoadNotification);
}

// Ends a pause ad, a merged front ad or one ad of a separate front chain. Only the last of these
// can trigger the hand-over.
void NQPlayProcess::adDidFinishNotification(const ns::Value& userInfo) {
    if (!userInfo.value("adView").exists()) {
        return;
    }
    auto manager = NQAdvertiseManager::sharedManager();
    const int type = userInfo.value("adType").intValue();
    if (type == kPauseAdType) {
        manager->removeAdWithType(kPauseAdType);
        sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessPauseAdviewFinished(); });
    } else if (type == kFrontAdType && hasPlayFlag(kIsAdFrontPin)) {
        // No hand-over here, because the load handler already started it for a merged ad.
        manager->removeAdWithType(kFrontAdType);
    } else if (type == kFrontAdType) {
        // The previous load removed this observer, so it has to be back before the next ad is
        // prepared. The end observer stays registered on the early return, so the end of that next
        // ad arrives here too.
        observeAdNotification(kNQAdDidLoadNotification);
        if (manager->prepareNextAdvertiseWithType(kFrontAdType)) {
            return; // the next ad of the chain plays
        }
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidLoadNotification);
        manager->removeAdWithType(kFrontAdType);
        resumePlayStageStatistics();
        // Removed before the delegate is asked, so that an observer registered during its callback
        // is not taken away again.
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidFinishNotification);
        bool goesOn = false;
        sendToDelegate(
            [&](NQPlayProcessDelegate& d) { goesOn = d.NQPlayProcessFrontAdviewFinishedWithPinFlag(false) == true; });
        if (!goesOn) {
            performAction(kActionHandOver);
        }
        // Returns past the shared removal below, which would also drop an end observer added
        // during the delegate call or the hand-over.
        return;
    }
    if (type == kFrontAdType || type == kPauseAdType) {
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidFinishNotification);
    }
}

// Gives up the front ad but still moves playback on. In the merged case the delegate is not asked;
// otherwise it gets the same question as after a normal end.
void NQPlayProcess::cancelAdFront() {
    NQAdvertiseManager::sharedManager()->removeAdWithType(kFrontAdType);
    if (hasPlayFlag(kIsAdFrontPin)) {
        // Cleared before the hand-over, so that getFinalPlayUrl finds nothing to merge and takes
        // the plain stream.
        playingInfo_->setAdPlayUrls(std::nullopt);
        performAction(kActionHandOver);
        return;
    }
    bool goesOn = false;
    sendToDelegate(
        [&](NQPlayProcessDelegate& d) { goesOn = d.NQPlayProcessFrontAdviewFinishedWithPinFlag(false) == true; });
    if (!goesOn) {
        performAction(kActionHandOver);
    }
}

void NQPlayProcess::prepareAdPause() {
    bool supported = false;
    sendToDelegate([&](NQPlayProcessDelegate& d) { supported = d.NQPlayProcessAdvertiseSupported() == true; });
    const int status = playingInfo_->playStatus();
    // The movie detail is required because pauseAdParams starts with cid and pid from it; without
    // it the parameters would be empty. kStatusLocalCopy is not excluded here, so it is the one
    // status for which a pause request carries IsOffline 1.
    if (!SettingManager::isAdvertiseConfiged() || !supported || !NetworkReachability::connectedToNetwork() ||
        status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLiving ||
        status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer ||
        !movieDetail_ || isBlank(playingInfo_->vid())) {
        return;
    }
    observeAdNotification(kNQAdDidLoadNotification);
    observeAdNotification(kNQAdDidFinishNotification);
    NQAdvertiseManager::sharedManager()->requestADWithTypeAndParams(kPauseAdType, pauseAdParams());
}

// The delegate is told even if no pause ad was showing, so its handler must cope with that.
void NQPlayProcess::cancelAdPause() {
    NQAdvertiseManager::sharedManager()->removeAdWithType(kPauseAdType);
    sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessPauseAdviewFinished(); });
}

// Opens the pause ad on the main thread and waits until that call has returned.
void NQPlayProcess::openAdWithType() {
    ns::dispatchSyncMain([] { NQAdvertiseManager::sharedManager()->openAdWithType(kPauseAdType); });
}

// Answers through block with the address, the total ad length and the length without brand ads.
// The plain stream comes with 0 and 0, and its address may be absent. block may run before this
// method returns, and it is not called at all when the run is outdated or the request was
// cancelled.
void NQPlayProcess::getFinalPlayUrl(const std::function<void(const std::optional<ns::URL>&, int, int)>& block) {
    // Without merged ads the plain stream plays and no ad of the chain is left to show.
    const std::function<void()> fallBack = ns::guard(this, [this, block] {
        if (auto view = NQAdvertiseManager::sharedManager()->getAdViewWithType(kFrontAdType)) {
            // Updating with no status takes the merged ads out of the view's data, in step with
            // the address list cleared below.
            view->setAdData(view->adData() ? view->adData()->updateDataByAhsCombineStatus(std::nullopt) : nullptr);
        }
        playingInfo_->setAdPlayUrls(std::nullopt);
        block(playingInfo_->playUrl(), 0, 0);
    });
    const auto& ads = playingInfo_->adPlayUrls();
    const OptionalText& ddUrl = playingInfo_->ddUrl();
    if (!ads || ads->empty() || isBlank(ddUrl)) {
        fallBack();
        return;
    }
    ns::Value ahl = ns::Value::emptyArray();
    for (const auto& address : *ads) {
        ahl.append(address);
    }
    const double startTime = now();
    // Taken before the request, so that an answer arriving after a newer run has started can be
    // recognised and dropped.
    auto isCurrent = currentRunTest();
    NQDataModelEngine::playUrlMergeWithAhlAndVlAndAts(
        ahl, *ddUrl, ns::Value(),
        ns::guard(this,
                  [this, isCurrent, block, fallBack, startTime](const ns::Value& answer) {
                      if (!isCurrent()) {
                          return;
                      }
                      const NQADCombineModel model(answer);
                      getFinalPlayUrlTime_ = now() - startTime;
                      const std::optional<ns::URL> merged = webURLOf(model.muri());
                      // An answer that reports success but holds no usable address counts as a
                      // failure too.
                      if (model.isCombineFailed() || !merged) {
                          fallBack();
                          return;
                      }
                      int total = 0;
                      int exceptBrand = 0;
                      if (auto view = NQAdvertiseManager::sharedManager()->getAdViewWithType(kFrontAdType)) {
                          if (view->adData()) {
                              view->setAdData(view->adData()->updateDataByAhsCombineStatus(model.ahs()));
                          }
                          // Checked again because the update above replaced the data. The lengths
                          // must come from the updated data to match what was really merged; with
                          // no view or no data both stay 0.
                          if (view->adData()) {
                              total = view->adData()->getAdTotalDuration();
                              exceptBrand = view->adData()->getAdTotalDurationExceptBrand();
                          }
                      }
                      // Replaces the length noted at load, which came from the ad data before the
                      // merge.
                      getAdTime_ = total;
                      block(merged, total, exceptBrand);
                  }),
        ns::guard(this, [isCurrent, fallBack](const std::optional<net::Error>& error) {
            // A cancelled request must not start the plain stream, so only a real error of the
            // current run falls back.
            if (isCurrent() && !wasCancelled(error)) {
                fallBack();
            }
        }));
}
