#pragma once

// ui::Control: a view with target-actions for control events and the normal/highlighted/disabled/selected
// states. Tracks a touch from down to up: highlighted while the finger is within the bounds grown by 70 points,
// and a lift there counts as inside.
// Targets: an action may name an owner; the owner is only an identity for removeTarget unless given as a
// shared object, in which case the action is dropped once the owner is gone.
// Thread: main thread only; actions run inside the touch dispatch or sendActionsForControlEvents.

#include "platform/uikit/Event.h"
#include "platform/uikit/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ControlContentHorizontalAlignment : int { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ControlContentVerticalAlignment : int { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

class Control : public View {
public:
    // sender is the control itself (compare by identity); event is null for sendActionsForControlEvents.
    using Action = std::function<void(Control* sender, const Event* event)>;

    // Finger margin within which a touch still counts as inside.
    static constexpr double kTouchSlop = 70;

    Control();
    explicit Control(const Rect& frame);
    ~Control() override;

    std::string className() const override { return "UIControl"; }

    void addTarget(const void* owner, Action action, unsigned events);
    void addTarget(std::weak_ptr<const void> owner, Action action, unsigned events);
    // Removes the owner's actions for those events (every owner's when owner is null).
    void removeTarget(const void* owner, unsigned events = ControlEventAllEvents);
    void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);
    // Union of the events some action listens to.
    unsigned allControlEvents() const;
    bool hasTarget(const void* owner) const;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a);
    ControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a);

    // Tracking hooks (subclasses: sliders, switches); answering false stops tracking.
    virtual bool beginTrackingWithTouch(const Touch& /*touch*/, const Event* /*event*/) { return true; }
    virtual bool continueTrackingWithTouch(const Touch& /*touch*/, const Event* /*event*/) { return true; }
    virtual void endTrackingWithTouch(const Touch* /*touch*/, const Event* /*event*/) {}
    virtual void cancelTrackingWithEvent(const Event* /*event*/) {}

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    // A disabled control lets touches through to what is behind it.
    std::shared_ptr<View> hitTest(Point p, const Event* event) override;
    // Single taps on a control are the control's, not an ancestor's tap recognizer's.
    bool preventsGestureRecognizerOfAncestor(const GestureRecognizer& recognizer) const override;

private:
    struct Target {
        const void* owner = nullptr;
        std::weak_ptr<const void> guard;
        bool guarded = false;
        Action action;
        unsigned events = 0;
    };
    bool withinSlop(Point p) const;

    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ControlContentHorizontalAlignment horizontalAlignment_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment verticalAlignment_ = ControlContentVerticalAlignment::Center;
};

} // namespace ui
