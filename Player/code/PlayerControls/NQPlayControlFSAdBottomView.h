#pragma once

// NQPlayControlFSAdBottomView: the clear bar along the bottom of the player while a front ad plays, with the
// "跳过广告" button at its right end. A touch on the button tells the delegate NQPlayControlSkipAd; the player
// screen decides whether the button shows.
//
// playControlDelegate is weak. Thread: main thread only.

#include "platform/uikit/View.h"

#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui
class NQPlayControlDelegate;

class NQPlayControlFSAdBottomView : public ui::View {
public:
    static constexpr double kBarHeight = 52;

    static std::shared_ptr<NQPlayControlFSAdBottomView> create(const ui::Rect& frame);
    explicit NQPlayControlFSAdBottomView(const ui::Rect& frame); // use create()

    std::string className() const override { return "NQPlayControlFSAdBottomView"; }

    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }

    void updateSkipAdBtnHidden(bool hidden);
    // The button's action.
    void skipButtonClicked();

    const std::shared_ptr<ui::Button>& skipButton() const { return btnSkipAd_; }
    const std::shared_ptr<ui::Label>& skipLabel() const { return skipLabel_; }

private:
    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<ui::Button> btnSkipAd_;
    std::shared_ptr<ui::Label> skipLabel_;
};
