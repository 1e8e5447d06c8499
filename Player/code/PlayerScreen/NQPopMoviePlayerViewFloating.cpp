// The floating window of the player container: in half-screen style one finger drags the player down into a small
// window at the bottom-right corner, with the app's pages visible around it; dragging it up restores the
// half-screen player, sliding it sideways far enough closes the player.
//
// Everything here is measured in the interface as the user sees it: the landscape screen, W wide and H high (the
// platform's portrait bounds turned), with the touch and the container's frame taken in the root controller's
// view, which carries the interface's turn. The container is a pop-up on the window, so its frame is converted
// there; its margins are already measured from the edges as the user sees them.

#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Player/code/PlayerScreen/PlayerScreenMetrics.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "ui/NQImageView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAnimation = 0.25;
constexpr double kEdge = 5;
constexpr double kMoveThreshold = 2;
constexpr double kSlideLimit = -30;
constexpr double kSlideCloseBeyond = 20;
constexpr int kSlotBottom = 2;
constexpr int kSlotBehind = 6;

using playerscreen::floatingFrame;
using playerscreen::interfaceH;
using playerscreen::interfaceW;

// The window's top edge, where the floating window's full film ends 5 points above the screen's bottom.
double floatingTop() {
    return floatingFrame().origin.y;
}

ui::Point floatingOrigin() {
    return floatingFrame().origin;
}

ui::Rect fullFrame() {
    return {0, 0, interfaceW(), interfaceH()};
}

// Frames pass through the window's quarter turns exactly; the tolerance only absorbs float margins.
bool sameOrigin(const ui::Rect& frame, const ui::Point& origin) {
    return std::abs(frame.origin.x - origin.x) < 1e-3 && std::abs(frame.origin.y - origin.y) < 1e-3;
}

std::shared_ptr<ui::View> appRootView() {
    const auto app = ui::Application::shared();
    const auto delegate = app ? app->delegate() : nullptr;
    const auto window = delegate ? delegate->window() : nullptr;
    const auto root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

void setRootAlpha(double alpha) {
    if (auto root = appRootView()) {
        root->setAlpha(std::clamp(alpha, 0.0, 1.0));
    }
}

double truncated(double value) {
    return std::trunc(value);
}

} // namespace

ui::Rect NQPopMoviePlayerView::interfaceFrame() const {
    const auto root = appRootView();
    if (!root || !superview()) {
        return frame();
    }
    return convertRectToView(bounds(), root.get());
}

void NQPopMoviePlayerView::setInterfaceFrame(const ui::Rect& rect) {
    const auto root = appRootView();
    const auto super = superview();
    if (!root || !super) {
        setFrame(rect);
        return;
    }
    setFrame(root->convertRectToView(rect, super.get()));
}

void NQPopMoviePlayerView::handleZoomPan() {
    if (!zoomGesture_) {
        return;
    }
    const auto root = appRootView();
    const ui::Point location = zoomGesture_->locationInView(root ? root.get() : superviewPointer());
    handleZoomPan(static_cast<int>(zoomGesture_->state()), location);
}

void NQPopMoviePlayerView::handleZoomPan(int state, const ui::Point& location) {
    if (!popMoivePlayer_ || popMoivePlayer_->playerStyle() == 1) {
        return;
    }
    // Closing lets the shared reference go; this event still finishes on a live container.
    const auto keep = weak_from_this().lock();
    if (state == 1) {
        aTouchStartLocation_ = location;
        isGestureConfiged_ = false;
        isTouchMoving_ = false;
        isStartFromZoomIn_ = false;
        isSlideToFinish_ = false;
        if (sameOrigin(interfaceFrame(), floatingOrigin())) {
            isStartFromZoomIn_ = true;
        }
        if (backgroundView_) {
            backgroundView_->setHidden(true);
        }
        if (auto bottom = popMoivePlayer_->getPlayControlViewForLayout(kSlotBottom)) {
            bottom->setHidden(true);
        }
    } else if (state == 2) {
        dragMoved(location);
    } else if (state == 3) {
        if (isSlideToFinish_) {
            finishSlide();
        } else {
            const bool restore = location.y < interfaceH() / 2;
            settleDrag(restore, false);
            const bool floating = sameOrigin(interfaceFrame(), floatingOrigin());
            isFloating_ = floating;
            if (floating) {
                ui::Application::shared()->setStatusBarStyle(
                    playerscreen::systemSevenOrLater() ? ui::StatusBarStyle::Default : ui::StatusBarStyle::BlackOpaque);
            } else {
                ui::Application::shared()->setStatusBarStyle(ui::StatusBarStyle::LightContent);
                if (backgroundView_) {
                    backgroundView_->setHidden(false);
                }
            }
            popMoivePlayer_->updateFloating(isFloating_);
        }
        resetDrag();
    }
}

void NQPopMoviePlayerView::dragMoved(const ui::Point& location) {
    const double W = interfaceW();
    const double H = interfaceH();
    const double dx = truncated(location.x - aTouchStartLocation_.x);
    const double dy = truncated(location.y - aTouchStartLocation_.y);
    if (!isTouchMoving_) {
        // A finger that has not moved on both axes has not started a drag; the start point stays.
        if (std::abs(dy) < kMoveThreshold || std::abs(dx) < kMoveThreshold) {
            return;
        }
        isTouchMoving_ = true;
    }
    if (!isGestureConfiged_) {
        // The kind of the drag is decided once, at its first moving event.
        if (isStartFromZoomIn_ && std::abs(dy) < std::abs(dx)) {
            isSlideToFinish_ = true;
        }
        isGestureConfiged_ = true;
    }
    aTouchCurLocation_ = location;

    const ui::Rect current = interfaceFrame();
    if (isSlideToFinish_) {
        if (location.x != aTouchStartLocation_.x) {
            const double newX = std::max(kSlideLimit, current.origin.x + dx);
            const double f = W / 2 - kEdge;
            const double r = newX < f ? (f - newX) / (W / 2 - kSlideLimit) : (newX - f) / ((W / 2) / 3);
            setAlpha(std::clamp(1 - r, 0.0, 1.0));
            setFLeftSpace(static_cast<float>(newX));
            setFTopSpace(static_cast<float>(floatingTop()));
            setFRightSpace(static_cast<float>(std::max(0.0, W / 2 - newX)));
        }
    } else if (location.y != aTouchStartLocation_.y) {
        // The player shrinks towards the bottom-right corner, which stays where it is.
        double x = current.origin.x + dy * W / (2 * H);
        x = std::max(0.0, std::min(x, W / 2 - kEdge));
        double y = current.origin.y + dy;
        if (y > floatingTop()) {
            y = floatingTop();
        }
        y = std::max(0.0, y);
        setInterfaceFrame(ui::Rect(x, y, W - x, H - y));
        if (auto delegate = playControlDelegate()) {
            delegate->NQPlayControlRefreshLout(ui::Rect(0, y, W - x, H - y));
        }
        if (viewBack()) {
            viewBack()->setAlpha(std::clamp(1 - 2 * x / W, 0.0, 1.0));
        }
        // The app fades in behind the shrinking player.
        setRootAlpha(y / (H - 120));
        setFLeftSpace(static_cast<float>(x));
        setFTopSpace(static_cast<float>(y));
    }
    aTouchStartLocation_ = aTouchCurLocation_;
}

void NQPopMoviePlayerView::finishSlide() {
    const double W = interfaceW();
    const double left = interfaceFrame().origin.x;
    if (left < W / 4 || left > W / 2 + kSlideCloseBeyond) {
        dismiss(false);
    } else {
        const double H = interfaceH();
        ui::View::animate(kAnimation, 0, ui::ViewAnimationOptionNone, ns::guard(this, [this, W, H] {
                              setFLeftSpace(static_cast<float>(W / 2 - kEdge));
                              setFTopSpace(static_cast<float>(floatingTop()));
                              setFRightSpace(0);
                              setAlpha(1.0);
                          }));
    }
    setRootAlpha(1.0);
}

void NQPopMoviePlayerView::settleDrag(bool restore, bool showBackdrop) {
    const double W = interfaceW();
    const double H = interfaceH();
    ui::View::animate(kAnimation, 0, ui::ViewAnimationOptionNone,
                      ns::guard(this,
                                [this, restore, W, H] {
                                    const ui::Rect target = restore ? fullFrame() : floatingFrame();
                                    setInterfaceFrame(target);
                                    if (auto delegate = playControlDelegate()) {
                                        delegate->NQPlayControlRefreshLout(restore ? ui::Rect(0, 0, W, H) : target);
                                    }
                                    if (const auto& player = popMoivePlayer_) {
                                        if (auto behind = player->getPlayControlViewForLayout(kSlotBehind)) {
                                            behind->setAlpha(restore ? 1.0 : 0.0);
                                        }
                                        if (auto bottom = player->getPlayControlViewForLayout(kSlotBottom)) {
                                            bottom->setHidden(!restore);
                                        }
                                    }
                                    setRootAlpha(1.0);
                                }),
                      ns::guard(this, [this, restore, showBackdrop, W, H](bool) {
                          if (restore) {
                              setFLeftSpace(0);
                              setFTopSpace(0);
                              if (auto delegate = playControlDelegate()) {
                                  delegate->NQPlayControlRefreshLout(ui::Rect(0, 0, W, H));
                              }
                              if (showBackdrop) {
                                  if (backgroundView_) {
                                      backgroundView_->setHidden(false);
                                  }
                                  ui::Application::shared()->setStatusBarStyle(ui::StatusBarStyle::LightContent);
                              }
                          } else {
                              setFLeftSpace(static_cast<float>(W / 2 - kEdge));
                              setFTopSpace(static_cast<float>(floatingTop()));
                          }
                      }));
}

void NQPopMoviePlayerView::resetDrag() {
    isTouchMoving_ = false;
    aTouchStartLocation_ = ui::Point();
    aTouchCurLocation_ = ui::Point();
}

void NQPopMoviePlayerView::applicationDidBecomeActive() {
    // A container that is not on screen has no drag to settle.
    if (!popMoivePlayer_ || popMoivePlayer_->playerStyle() == 1 || !superview()) {
        return;
    }
    const auto keep = weak_from_this().lock();
    if (isSlideToFinish_) {
        finishSlide();
    } else {
        settleDrag(interfaceFrame().origin.y < interfaceH() / 2, false);
        isFloating_ = sameOrigin(interfaceFrame(), floatingOrigin());
        popMoivePlayer_->updateFloating(isFloating_);
    }
    resetDrag();
}

void NQPopMoviePlayerView::switchFloatingToZoomIn() {
    auto container = sharedPopMoviePlayerIfExisted();
    if (!container || !container->isFloating_) {
        return;
    }
    container->isFloating_ = false;
    if (container->popMoivePlayer_) {
        container->popMoivePlayer_->updateFloating(false);
    }
    container->settleDrag(true, true);
}
