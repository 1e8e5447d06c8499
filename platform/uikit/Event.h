#pragma once

// ui::Event: one touch, motion or remote-control event, and the window's event routing the hosts call.
//
// Touch routing (dispatchTouches): a finger that goes down is hit-tested in the window; its view and the
// enabled gesture recognizers of that view and its ancestors receive it until it lifts. A recognizer that
// recognizes with cancelsTouchesInView makes the view's touches cancelled. Touch-up reaches the view only once
// the recognizers attached to the touch have decided (the platform's delaysTouchesEnded); touch-down waits
// while a recognizer with delaysTouchesBegan is undecided.
// Thread: main thread only; responders and recognizers are called inside the dispatch call.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/Touch.h"

#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class EventType : int { Touches = 0, Motion = 1, RemoteControl = 2 };

class Event {
public:
    explicit Event(EventType type, EventSubtype subtype = EventSubtype::None, double timestamp = 0)
        : type_(type), subtype_(subtype), timestamp_(timestamp) {}

    EventType type() const { return type_; }
    EventSubtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    // Every finger currently down (or lifting in this event).
    const TouchSet& allTouches() const { return touches_; }
    TouchSet touchesForView(const View* view) const;
    TouchSet touchesForGestureRecognizer(const GestureRecognizer* recognizer) const;

    void setTouches(TouchSet touches) { touches_ = std::move(touches); }

private:
    EventType type_;
    EventSubtype subtype_;
    double timestamp_;
    TouchSet touches_;
};

// One finger's change as a host reports it: `finger` identifies it from down to up.
struct TouchInput {
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location; // window coordinates
};

// Delivers finger changes to the tree of `window` (its root view) at the loop clock's time. Fingers not
// named stay stationary. Tap counts come from the time and place of earlier taps in this window.
void dispatchTouches(const std::shared_ptr<View>& window, const std::vector<TouchInput>& changes);
void dispatchTouch(const std::shared_ptr<View>& window, int finger, TouchPhase phase, Point location);
// Cancels every finger down in the window (focus lost, a modal alert).
void cancelAllTouches(const std::shared_ptr<View>& window);
// Number of fingers down in the window.
int touchesDown(const std::shared_ptr<View>& window);
// A shake and other motions: to the first responder, else the window; began then ended.
void dispatchMotion(const std::shared_ptr<View>& window, EventSubtype motion);
// Remote-control events: to the first responder, else the window.
void dispatchRemoteControl(const std::shared_ptr<View>& window, EventSubtype subtype);

// Between gesture recognizers and the touch routing; not for app code.
namespace detail {
// A recognizer began or recognized: cancel the views' touches it covers and fail the rivals over fingers that
// are still down.
void recognizerRecognized(GestureRecognizer* recognizer);
// A recognizer reached a decision: deliver touch-ups that waited for it.
void recognizerDecided();
// A recognizer left its view: it no longer watches the fingers that are down, nor holds their ends.
void recognizerDetached(const GestureRecognizer* recognizer);
// Recognizers attached to fingers this one also watches (down, or lifted and waiting).
std::vector<std::shared_ptr<GestureRecognizer>> recognizersSharingTouches(const GestureRecognizer* recognizer);
// The views first hit by the fingers this recognizer watches.
std::vector<std::shared_ptr<View>> hitViewsOf(const GestureRecognizer* recognizer);
} // namespace detail

} // namespace ui
