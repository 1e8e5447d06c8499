/*
 * Turns the touches on a view into control events and runs the actions registered for them. The
 * touch handlers first bring the tracking, inside and highlighted state up to date and then pass a
 * mask of events to sendActionsForControlEvents, so an action that asks the control sees the new
 * state. The state setters report a visual change only when the value really changes.
 */
#include "platform/uikit/Control.h"

#include "platform/uikit/TapGestureRecognizer.h"

#include <algorithm>

namespace ui {

Control::Control() : Control(Rect{}) {}

Control::Control(const Rect& frame) : View(frame) {}

Control::~Control() = default;

void Control::addTarget(const void* owner, Action action, unsigned events) {
    if (!action || events == 0) {
        return;
    }
    targets_.push_back(Target{owner, {}, false, std::move(action), events});
}

void Control::addTarget(std::weak_ptr<const void> owner, Action action, unsigned events) {
    if (!action || events == 0) {
        return;
    }
    // Read before the move below empties the weak pointer. The address serves comparison only, so
    // removeTarget and hasTarget can match a guarded owner as well.
    const void* identity = owner.lock().get();
    targets_.push_back(Target{identity, std::move(owner), true, std::move(action), events});
}

void Control::removeTarget(const void* owner, unsigned events) {
    for (auto& target : targets_) {
        if (!owner || target.owner == owner) {
            // Clears just the given bits: an action for TouchDown and TouchUpInside (0x41) keeps
            // 0x01 when TouchUpInside is removed. The entry goes once no bit is left.
            target.events &= ~events;
        }
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
    // Copy: an action may add or remove targets, or release this control's last owner.
    const auto keep = weak_from_this().lock();
    // An action removed during this send still runs in it, and one added waits for the next send.
    const auto targets = targets_;
    for (const auto& target : targets) {
        if ((target.events & events) == 0) {
            continue;
        }
        // A weakly held owner is held through its action, which may let go of the owner's last reference.
        const auto owner = target.guard.lock();
        // An unguarded target's guard is empty and locks to null too, so the flag is needed to
        // tell it from an owner that is gone.
        if (target.guarded && !owner) {
            continue; // the owner is gone
        }
        target.action(this, event);
    }
    // Cleans the live list, not the copy, so targets added by the actions stay. Expired owners go
    // even if their events did not match.
    std::erase_if(targets_, [](const Target& t) { return t.guarded && t.guard.expired(); });
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (const auto& target : targets_) {
        all |= target.events;
    }
    return all;
}

bool Control::hasTarget(const void* owner) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return t.owner == owner; });
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        // Set directly, so the one noteVisualChange below covers both changes.
        highlighted_ = false;
    }
    noteVisualChange();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    noteVisualChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    noteVisualChange();
}

// The flags combine: a control that is disabled and selected answers 2 | 4 = 6.
unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) {
        s |= ControlStateHighlighted;
    }
    if (!enabled_) {
        s |= ControlStateDisabled;
    }
    if (selected_) {
        s |= ControlStateSelected;
    }
    return s;
}

void Control::setContentHorizontalAlignment(ControlContentHorizontalAlignment a) {
    horizontalAlignment_ = a;
    setNeedsLayout();
    noteVisualChange();
}

void Control::setContentVerticalAlignment(ControlContentVerticalAlignment a) {
    verticalAlignment_ = a;
    setNeedsLayout();
    noteVisualChange();
}

bool Control::withinSlop(Point p) const {
    // Negative insets grow the rectangle: bounds of 100 x 40 at the origin reach from -70 to 170
    // across and from -70 to 110 down.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event* event) {
    auto touch = touches.anyObject();
    if (!touch || !enabled_ || tracking_) {
        return;
    }
    const auto keep = weak_from_this().lock();
    // A false answer only switches off the later tracking hooks; the highlight and the control
    // events go on.
    tracking_ = beginTrackingWithTouch(*touch, event);
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touch->tapCount() > 1) {
        events |= ControlEventTouchDownRepeat;
    }
    sendActionsForControlEvents(events, event);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event) {
    auto touch = touches.anyObject();
    if (!touch || !enabled_) {
        return;
    }
    const auto keep = weak_from_this().lock();
    const bool wasInside = touchInside_;
    touchInside_ = withinSlop(touch->locationInView(this));
    setHighlighted(touchInside_);
    if (tracking_) {
        tracking_ = continueTrackingWithTouch(*touch, event);
    }
    unsigned events = touchInside_ ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge adds to the same mask, so leaving sends DragOutside | DragExit (0x28) in
    // one pass and an action listening to both runs once.
    if (wasInside != touchInside_) {
        events |= touchInside_ ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    }
    sendActionsForControlEvents(events, event);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event) {
    auto touch = touches.anyObject();
    if (!touch) {
        return;
    }
    // touchInside_ is written after the actions have run, and one of them may drop the control's
    // last owner; this reference keeps it alive until the return.
    const auto keep = weak_from_this().lock();
    touchInside_ = withinSlop(touch->locationInView(this));
    const bool wasTracking = tracking_;
    tracking_ = false;
    setHighlighted(false);
    if (wasTracking) {
        endTrackingWithTouch(touch.get(), event);
    }
    // A control disabled in mid-touch has still ended its tracking and highlight above; only the
    // touch-up event is withheld.
    if (!enabled_) {
        return;
    }
    sendActionsForControlEvents(touchInside_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside, event);
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet&, const Event* event) {
    const auto keep = weak_from_this().lock();
    const bool wasTracking = tracking_;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    if (wasTracking) {
        cancelTrackingWithEvent(event);
    }
    // Sent even when the control is disabled, unlike the touch-up events.
    sendActionsForControlEvents(ControlEventTouchCancel, event);
}

std::shared_ptr<View> Control::hitTest(Point p, const Event* event) {
    if (!enabled_) {
        return nullptr;
    }
    return View::hitTest(p, event);
}

bool Control::preventsGestureRecognizerOfAncestor(const GestureRecognizer& recognizer) const {
    const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    // A double-tap or two-finger tap recognizer of an ancestor is not held back, nor is a
    // recognizer that is not a tap, for which the cast gives null.
    return tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1;
}

} // namespace ui
