#pragma once

// The front ad before a film (type 1): the base view with a counter button showing the seconds left of the whole
// chain (a brand ad closing the chain has none).
//
// Thread: main thread.

#include "advertising/NQAdView.h"

namespace ui {
class Button;
}

class NQAdViewMovieFront : public NQAdView {
public:
    using NQAdView::NQAdView;
    std::string className() const override { return "NQAdViewMovieFront"; }
    void refreshCounter() override;
    const std::shared_ptr<ui::Button>& btnCounter() const { return btnCounter_; }

private:
    std::shared_ptr<ui::Button> btnCounter_;
};
