/*
 * Passes touch, motion and remote-control events along the nextResponder() chain and keeps the
 * process's first responder in one raw pointer. An event travels until an override keeps it or the
 * chain ends. becomeFirstResponder and resignFirstResponder work as a pair on that pointer: the
 * newcomer has the holder resign before it takes the place.
 */
#include "platform/uikit/Responder.h"

namespace ui {

namespace {
Responder* gFirstResponder = nullptr; // main thread only
} // namespace

// Without this, currentFirstResponder() would hand out a pointer to a destroyed object.
Responder::~Responder() {
    if (gFirstResponder == this) {
        gFirstResponder = nullptr;
    }
}

// The call on the next responder is virtual, so an override that does not call the base ends the
// journey; with no next responder the event is dropped.
void Responder::touchesBegan(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder()) {
        next->touchesBegan(touches, event);
    }
}

void Responder::touchesMoved(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder()) {
        next->touchesMoved(touches, event);
    }
}

void Responder::touchesEnded(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder()) {
        next->touchesEnded(touches, event);
    }
}

void Responder::touchesCancelled(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder()) {
        next->touchesCancelled(touches, event);
    }
}

void Responder::motionBegan(EventSubtype motion, const Event* event) {
    if (auto* next = nextResponder()) {
        next->motionBegan(motion, event);
    }
}

void Responder::motionEnded(EventSubtype motion, const Event* event) {
    if (auto* next = nextResponder()) {
        next->motionEnded(motion, event);
    }
}

void Responder::motionCancelled(EventSubtype motion, const Event* event) {
    if (auto* next = nextResponder()) {
        next->motionCancelled(motion, event);
    }
}

void Responder::remoteControlReceived(const Event* event) {
    if (auto* next = nextResponder()) {
        next->remoteControlReceived(event);
    }
}

bool Responder::becomeFirstResponder() {
    if (gFirstResponder == this) {
        return true;
    }
    // Asked before the holder resigns, so a responder that cannot take over does not cost the
    // current one its place.
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // The holder may refuse, and then it stays first responder.
    if (gFirstResponder && !gFirstResponder->resignFirstResponder()) {
        return false;
    }
    gFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder() {
    // Not holding the place counts as having given it up.
    if (gFirstResponder != this) {
        return true;
    }
    if (!canResignFirstResponder()) {
        return false;
    }
    gFirstResponder = nullptr;
    return true;
}

bool Responder::isFirstResponder() const {
    return gFirstResponder == this;
}

Responder* Responder::currentFirstResponder() {
    return gFirstResponder;
}

void Responder::clearFirstResponder() {
    gFirstResponder = nullptr;
}

} // namespace ui
