#include "advertising/NQAdView.h"

#include "platform/foundation/Log.h"
#include "platform/uikit/Application.h"

bool NQAdView::isAdFrontBrand() const {
    if (!adData_)
        return false;
    const auto* ad = adData_->currentAd();
    return ad && ad->brand && adData_->currentIndex() + 1 >= adData_->ads().size();
}

bool NQAdView::onAdClicked() {
    const auto* ad = adData_ ? adData_->currentAd() : nullptr;
    if (!ad || ad->clickUrl.empty())
        return false;
    // The browser is the one target the client can open for an ad; the application refuses other schemes.
    if (!ui::Application::shared()->openURL(ad->clickUrl)) {
        ns::log::info("ad target not opened");
        return false;
    }
    openedTargets_.push_back(ad->clickUrl);
    return true;
}

bool NQAdView::checkCurrAdCombinePlayFinished(double position) {
    if (!adData_ || !adData_->currentAd())
        return false;
    const double end = adData_->totalDurationOfPreAds() + adData_->adDuration();
    if (position < end)
        return false;
    const std::size_t finished = adData_->currentIndex();
    if (finishedAds_.empty() || finishedAds_.back() != finished)
        finishedAds_.push_back(finished);
    return adData_->advance();
}

void NQAdView::onAdCombinePlayFinished(int status, double adBeginParseTime, double adBeginTime, int playedTime) {
    if (!combineFinishes_.empty())
        return; // the merged ads end once
    combineFinishes_.push_back(CombineFinish{status, adBeginParseTime, adBeginTime, playedTime});
}
