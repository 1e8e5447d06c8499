#pragma once

// ui::Responder: the base of everything that takes events (views, view controllers, the application).
// Main thread only. Events that a responder does not handle travel to nextResponder(); a view's next responder
// is its view controller when it has one, else its superview.

namespace ui {

class Event;
class TouchSet;

// Numbers as the platform has them (a shake is motion subtype 1).
enum class EventSubtype : int {
    None = 0,
    MotionShake = 1,
    RemoteControlPlay = 100,
    RemoteControlPause = 101,
    RemoteControlStop = 102,
    RemoteControlTogglePlayPause = 103,
    RemoteControlNextTrack = 104,
    RemoteControlPreviousTrack = 105
};

class Responder {
public:
    virtual ~Responder();

    // Raw because it is only followed during one dispatch on the main thread.
    virtual Responder* nextResponder() const { return nullptr; }

    // The defaults pass the call on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);
    virtual void motionBegan(EventSubtype motion, const Event* event);
    virtual void motionEnded(EventSubtype motion, const Event* event);
    virtual void motionCancelled(EventSubtype motion, const Event* event);
    virtual void remoteControlReceived(const Event* event);

    // First responder: one per process (there is one window). Keys and text go to it.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* currentFirstResponder();
    // Drops the first responder without asking it (forced end of editing).
    static void clearFirstResponder();
};

} // namespace ui
