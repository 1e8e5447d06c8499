#pragma once

// The ad view of the home page's focus pictures (types 6 and 7). Nothing beyond the base view.
//
// Thread: main thread.

#include "advertising/NQAdView.h"

class NQAdViewFocus : public NQAdView {
public:
    using NQAdView::NQAdView;
    std::string className() const override { return "NQAdViewFocus"; }
};
