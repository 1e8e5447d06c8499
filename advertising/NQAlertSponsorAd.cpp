/*
 * Hands alerts four callbacks that forward to the ad manager with the sponsor type filled in; the
 * shared manager is looked up at each call, so none of them holds on to it.
 */
#include "advertising/NQAlertSponsorAd.h"

#include "advertising/NQAdvertiseManager.h"
#include "platform/uikit/View.h"

namespace {
constexpr int kAlertSponsorAdType = 8;
}

NQAlertView::SponsorAds alertSponsorAdsOfAdManager() {
    return {.adView = [] { return NQAdvertiseManager::sharedManager()->getAdViewWithType(kAlertSponsorAdType); },
            .sponsorName = [] { return NQAdvertiseManager::sharedManager()->getAdNamingWithType(kAlertSponsorAdType); },
            .request = [] { NQAdvertiseManager::sharedManager()->requestADWithType(kAlertSponsorAdType, ns::Value()); },
            .reportShown = [] { NQAdvertiseManager::sharedManager()->openAdWithType(kAlertSponsorAdType); }};
}
