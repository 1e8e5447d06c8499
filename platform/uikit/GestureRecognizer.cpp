/*
 * Turns routed touches into state changes and action calls, and settles which of several
 * recognizers over the same fingers wins. The route methods update touches_ and pass events to the
 * subclass hooks, which call setState. From Possible, that runs shouldBegin and then checks
 * required_, ending in applyRecognition, in didFail, or in a held recognition marked by pending_.
 * Both outcomes reach dependents_ through dependencyResolved, so one decision can cascade. A final
 * state stays until resetIfFinished finds no fingers left.
 */
#include "platform/uikit/GestureRecognizer.h"

#include "platform/uikit/Event.h"
#include "platform/uikit/View.h"

#include <algorithm>

namespace ui {

namespace {

// Recognized has the same value as Ended, so a discrete recognition counts as final here too.
bool isFinal(GestureRecognizerState state) {
    return state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled ||
           state == GestureRecognizerState::Failed;
}

bool isActive(GestureRecognizerState state) {
    return state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed;
}

} // namespace

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) {
        targets_.push_back({std::move(action), nullptr});
    }
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action, const void* owner) {
    if (action) {
        targets_.push_back({std::move(action), owner});
    }
}

// Owners are compared by address only. The constructor's action has a null owner, so only the null
// call, which clears everything, removes it.
void GestureRecognizer::removeTarget(const void* owner) {
    if (!owner) {
        targets_.clear();
        return;
    }
    std::erase_if(targets_, [&](const Target& t) { return t.owner == owner; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        // A gesture under way is cancelled so its actions hear the end; an undecided one fails
        // without calling them, which releases recognizers waiting on it.
        if (isActive(state_)) {
            setState(State::Cancelled);
        } else if (state_ == State::Possible) {
            pending_ = false;
            didFail();
        }
        // The resets tried inside setState and didFail are refused while fingers are tracked, so
        // the list is emptied and the reset tried again.
        touches_.clear();
        resetIfFinished();
    }
}

void GestureRecognizer::detachFromView() {
    view_.reset();
    touches_.clear();
    // Put back on a view, it would otherwise look undecided over fingers it no longer watches and hold their ends.
    detail::recognizerDetached(this);
    // Assigned directly, not through setState, so no action runs for a gesture ended by detaching.
    if (isActive(state_)) {
        state_ = State::Cancelled;
    }
    resetIfFinished();
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (!other || other.get() == this) {
        return;
    }
    // Both links are weak, so neither recognizer keeps the other alive. This one must already be
    // owned by a shared_ptr, or weak_from_this is empty and other has nobody to notify.
    required_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

Point GestureRecognizer::centroidInWindow() const {
    if (touches_.empty()) {
        return lastLocation_;
    }
    // Touches at (10, 20) and (30, 40) give (20, 30). The empty case has returned above, so the
    // count is never zero here.
    Point sum;
    for (const auto& touch : touches_) {
        sum.x += touch->windowLocation().x;
        sum.y += touch->windowLocation().y;
    }
    return {sum.x / double(touches_.size()), sum.y / double(touches_.size())};
}

Point GestureRecognizer::locationInView(const View* view) const {
    const Point p = centroidInWindow();
    return view ? view->convertPointFromView(p, nullptr) : p;
}

Point GestureRecognizer::locationOfTouchInView(std::size_t index, const View* view) const {
    if (index >= touches_.size()) {
        return {};
    }
    return touches_[index]->locationInView(view);
}

std::vector<std::shared_ptr<View>> GestureRecognizer::touchedViews() const {
    return detail::hitViewsOf(this);
}

bool GestureRecognizer::tracksTouch(const Touch* touch) const {
    return std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) { return t.get() == touch; });
}

// --- Routing ---

void GestureRecognizer::routeTouchesBegan(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        return;
    }
    for (const auto& touch : touches) {
        if (!tracksTouch(touch.get())) {
            touches_.push_back(touch);
        }
    }
    lastLocation_ = centroidInWindow();
    // Fingers that land after the gesture began, or while a recognition is held, are tracked but
    // not passed to the hook.
    if (state_ == State::Possible && !pending_) {
        touchesBegan(touches, event);
    }
}

void GestureRecognizer::routeTouchesMoved(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        return;
    }
    lastLocation_ = centroidInWindow();
    if ((state_ == State::Possible && !pending_) || isActive(state_)) {
        touchesMoved(touches, event);
    }
}

void GestureRecognizer::routeTouchesEnded(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        return;
    }
    // Measured while the lifting fingers are still in touches_, so the last centroid remains
    // available once the list is empty.
    lastLocation_ = centroidInWindow();
    const auto keep = weak_from_this().lock(); // an action may drop the last owner
    if ((state_ == State::Possible && !pending_) || isActive(state_)) {
        touchesEnded(touches, event);
    }
    // Reset waits for the end of the dispatch, so the routing still sees this recognizer's decision.
    std::erase_if(touches_, [&](const auto& t) { return touches.contains(t.get()); });
}

void GestureRecognizer::routeTouchesCancelled(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        return;
    }
    const auto keep = weak_from_this().lock();
    if ((state_ == State::Possible && !pending_) || isActive(state_)) {
        touchesCancelled(touches, event);
    }
    // Reset waits for the end of the dispatch, so the routing still sees this recognizer's decision.
    std::erase_if(touches_, [&](const auto& t) { return touches.contains(t.get()); });
}

// Does nothing unless the state is final, no finger is tracked and no recognition is held, so
// callers can try it at any point. recognized_ is cleared only here, which lets setState see an
// earlier recognition in the same touch sequence.
void GestureRecognizer::resetIfFinished() {
    if (!isFinal(state_) || !touches_.empty() || pending_) {
        return;
    }
    state_ = State::Possible;
    recognized_ = false;
    reset();
}

// --- Rules between recognizers ---

bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer* other) {
    // One yes is enough, and each delegate is asked with its own recognizer first. Without
    // delegates the answer is no, so recognizers exclude each other by default.
    if (auto d = delegate()) {
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(this, other)) {
            return true;
        }
    }
    if (auto d = other->delegate()) {
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, this)) {
            return true;
        }
    }
    return false;
}

bool GestureRecognizer::canBePreventedBy(GestureRecognizer* other) {
    return !canRecognizeSimultaneouslyWith(other);
}

bool GestureRecognizer::shouldBegin() {
    auto view = view_.lock();
    if (!view) {
        return false;
    }
    // A control under the finger keeps its own single taps.
    for (auto& hit : detail::hitViewsOf(this)) {
        // Walks from the hit view up to, but not including, the recognizer's own view, and any
        // view on the way can refuse.
        for (View* v = hit.get(); v && v != view.get(); v = v->superviewPointer()) {
            if (v->preventsGestureRecognizerOfAncestor(*this)) {
                return false;
            }
        }
    }
    for (auto& peer : detail::recognizersSharingTouches(this)) {
        if (isActive(peer->state()) && canBePreventedBy(peer.get())) {
            return false;
        }
    }
    if (!view->gestureRecognizerShouldBegin(*this)) {
        return false;
    }
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(this)) {
        return false;
    }
    return true;
}

void GestureRecognizer::setState(State state) {
    const auto keep = weak_from_this().lock();
    if (isFinal(state_) || state == state_) {
        if (state == State::Changed && state_ == State::Changed) {
            callActions(); // every move of a continuous gesture is reported
        }
        return;
    }
    if (state_ == State::Possible) {
        // A held recognition still reads as Possible. Only a failure or cancellation is accepted
        // now, and it drops what was held.
        if (pending_) {
            if (state == State::Failed || state == State::Cancelled) {
                pending_ = false;
                didFail();
            }
            return;
        }
        switch (state) {
        case State::Began:
        case State::Ended: {
            if (!shouldBegin()) {
                didFail();
                return;
            }
            bool waiting = false;
            // A required recognizer that has recognized fails this one at once. An undecided one
            // only makes it wait, and the loop goes on because a later entry may already have
            // recognized.
            for (auto& weak : required_) {
                auto other = weak.lock();
                if (!other) {
                    continue;
                }
                if (other->hasRecognized()) {
                    didFail();
                    return;
                }
                if (other->isUndecided()) {
                    waiting = true;
                }
            }
            if (waiting) {
                // For a single tap that requires a double tap, Ended is stored here while the
                // double tap is Possible and applied when that one fails.
                pending_ = true;
                pendingState_ = state;
                return;
            }
            applyRecognition(state);
            return;
        }
        case State::Failed:
        case State::Cancelled:
            didFail();
            return;
        default:
            return;
        }
    }
    // Began or changed.
    switch (state) {
    case State::Changed:
    case State::Ended:
    case State::Cancelled:
        state_ = state;
        callActions();
        break;
    case State::Failed:
        // A gesture whose start was reported cannot just fail: its actions are told it was
        // cancelled.
        state_ = State::Cancelled;
        callActions();
        break;
    default:
        return;
    }
    if (isFinal(state_)) {
        detail::recognizerDecided();
        resetIfFinished();
    }
}

void GestureRecognizer::applyRecognition(State state) {
    state_ = state;
    recognized_ = true;
    detail::recognizerRecognized(this);
    // Those waiting for this one to fail cannot recognize now.
    const auto dependents = dependents_;
    for (auto& weak : dependents) {
        if (auto dependent = weak.lock()) {
            dependent->dependencyResolved(this, false);
        }
    }
    callActions();
    // The state is read again because an action may have changed it: one that disables this
    // recognizer has already reset it to Possible.
    if (isFinal(state_)) {
        detail::recognizerDecided();
        resetIfFinished();
    }
}

void GestureRecognizer::dependencyResolved(GestureRecognizer* other, bool failed) {
    const auto keep = weak_from_this().lock();
    if (state_ != State::Possible) {
        return;
    }
    // A required recognizer that succeeded fails this one even if it held nothing yet.
    if (!failed) {
        pending_ = false;
        didFail();
        return;
    }
    if (!pending_) {
        return;
    }
    for (auto& weak : required_) {
        auto required = weak.lock();
        if (required && required.get() != other && (required->isUndecided() || required->hasRecognized())) {
            return; // still waiting on another one
        }
    }
    pending_ = false;
    // shouldBegin is not asked again; it passed before the recognition was held.
    applyRecognition(pendingState_);
}

void GestureRecognizer::failBecauseOf(GestureRecognizer*) {
    if (state_ != State::Possible) {
        return;
    }
    // Cleared first, since resetIfFinished refuses to run while a recognition is held.
    pending_ = false;
    didFail();
}

void GestureRecognizer::didFail() {
    const auto keep = weak_from_this().lock();
    state_ = State::Failed;
    const auto dependents = dependents_;
    for (auto& weak : dependents) {
        if (auto dependent = weak.lock()) {
            dependent->dependencyResolved(this, true);
        }
    }
    detail::recognizerDecided();
    resetIfFinished();
}

void GestureRecognizer::callActions() {
    // Actions may add or remove targets. The copy means an added one is first called next time,
    // and a removed one still runs in this round.
    const auto targets = targets_;
    for (const auto& target : targets) {
        target.action(*this);
    }
}

} // namespace ui
