#pragma once

// Taps of an NQDoubleTapView. Each is optional (the default does nothing). Called on the main thread: clickTap
// inside the touch dispatch, singleTap and doubleTap from the main run loop 0.4 s after the tap.

class NQDoubleTapView;

class NQDoubleTapViewDelegate {
public:
    virtual ~NQDoubleTapViewDelegate() = default;
    // Every tap, at once.
    virtual void clickTap(NQDoubleTapView* /*view*/) {}
    virtual void singleTap(NQDoubleTapView* /*view*/) {}
    virtual void doubleTap(NQDoubleTapView* /*view*/) {}
};
