#pragma once

// The ad view of live naming (type 5): nothing shown, the naming is announced at once. Nothing beyond the base view.
//
// Thread: main thread.

#include "advertising/NQAdView.h"

class NQAdViewLivingNaming : public NQAdView {
public:
    using NQAdView::NQAdView;
    std::string className() const override { return "NQAdViewLivingNaming"; }
};
