#pragma once

// What the player's gesture and layout layer asks of and reports to its owner (the player controller). Every
// method is optional. Called on the main thread.
//
// Slot views: the layer rebuilds its slots only when the delegate implements NQPlayControlViewViewForLayout,
// and says so by answering implements(Method::ViewForLayout) with true (an implemented method that answers
// null for a slot differs from no method at all: the slot's old view then leaves the screen).

#include <memory>

namespace ui {
class View;
}
class NQPlayControlView;

class NQPlayControlViewDelegate {
public:
    virtual ~NQPlayControlViewDelegate() = default;

    enum class Method { ViewForLayout };
    virtual bool implements(Method) const { return false; }

    // Slots: 0 player picture, 1 top bar, 2 bottom bar, 3 left panel, 4 right panel, 5 centre overlay,
    // 6 panel below the player rectangle. Null: nothing in that slot now.
    virtual std::shared_ptr<ui::View> NQPlayControlViewViewForLayout(NQPlayControlView* /*view*/, int /*slot*/) {
        return nullptr;
    }
    // false keeps the controls shown (a request to hide shows them instead).
    virtual bool NQPlayControlControlHideSupported() { return true; }
    // Gesture codes: 0 single tap, 1 double tap, 2 two-finger swipe up, 3 two-finger swipe down.
    virtual void NQPlayControlViewDidTriggerGesture(NQPlayControlView* /*view*/, int /*gesture*/) {}
};
