#pragma once

// The banner of the detail pop-up (type 9): the base view with a close button that ends the ad (status 3).
//
// Thread: main thread. Use create(): the button's action needs the view's weak reference.

#include "advertising/NQAdView.h"

namespace ui {
class Button;
}

class NQAdViewDetailBanner : public NQAdView {
public:
    using NQAdView::NQAdView;
    static std::shared_ptr<NQAdViewDetailBanner> create(const ui::Rect& frame);
    std::string className() const override { return "NQAdViewDetailBanner"; }
    void onAdShowBegan() override;
    const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }

private:
    std::shared_ptr<ui::Button> btnClose_;
};
