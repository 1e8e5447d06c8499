#pragma once

// The ad view of the boot screen's ad (type 10); the boot screen counts its seconds itself. Nothing beyond the base
// view.
//
// Thread: main thread.

#include "advertising/NQAdView.h"

class NQAdViewBooting : public NQAdView {
public:
    using NQAdView::NQAdView;
    std::string className() const override { return "NQAdViewBooting"; }
};
