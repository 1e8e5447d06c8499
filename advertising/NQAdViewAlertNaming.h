#pragma once

// The ad view of an alert's naming ad (type 8); the manager makes none. Nothing beyond the base view.
//
// Thread: main thread.

#include "advertising/NQAdView.h"

class NQAdViewAlertNaming : public NQAdView {
public:
    using NQAdView::NQAdView;
    std::string className() const override { return "NQAdViewAlertNaming"; }
};
