#pragma once

// The ad manager's alert sponsor ad (app ad type 8) in the form alerts take it; the app installs it at launch
// (NQAlertView::setSponsorAds).
//
// Thread: main thread.

#include "ui/NQAlertView.h"

NQAlertView::SponsorAds alertSponsorAdsOfAdManager();
