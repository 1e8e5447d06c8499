#pragma once

// The front ad before a live channel (type 4): the base view with a counter button showing the seconds left.
//
// Thread: main thread.

#include "advertising/NQAdView.h"

namespace ui {
class Button;
}

class NQAdViewLivingFront : public NQAdView {
public:
    using NQAdView::NQAdView;
    std::string className() const override { return "NQAdViewLivingFront"; }
    void refreshCounter() override;
    const std::shared_ptr<ui::Button>& btnCounter() const { return btnCounter_; }

private:
    std::shared_ptr<ui::Button> btnCounter_;
};
