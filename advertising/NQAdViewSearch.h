#pragma once

// The ad view of the search page's ad (type 11). Nothing beyond the base view.
//
// Thread: main thread.

#include "advertising/NQAdView.h"

class NQAdViewSearch : public NQAdView {
public:
    using NQAdView::NQAdView;
    std::string className() const override { return "NQAdViewSearch"; }
};
