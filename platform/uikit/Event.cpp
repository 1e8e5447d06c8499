/*
 * Routes finger changes to gesture recognizers and views. dispatchTouches keeps one record per
 * finger in a shared table, picks its view and recognizers at touch-down, and then works in the
 * order began, moved, ended, cancelled, feeding recognizers before views. The functions in detail
 * act on a recognizer's outcome: they cancel the view's touch, fail rivals, or release touch-downs
 * and touch-ups that were held back. A record leaves the table once its finger has lifted and its
 * view is done. Motion and remote-control events skip the table and go to the first responder, or
 * to the window if there is none.
 */
#include "platform/uikit/Event.h"

#include "platform/foundation/Clock.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

// A null view selects the touches that have no view.
TouchSet Event::touchesForView(const View* view) const {
    TouchSet set;
    for (const auto& touch : touches_) {
        if (touch->view().get() == view) {
            set.add(touch);
        }
    }
    return set;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const {
    TouchSet set;
    for (const auto& touch : touches_) {
        if (recognizer && recognizer->tracksTouch(touch.get())) {
            set.add(touch);
        }
    }
    return set;
}

namespace {

// Measured from the lift of the last tap to the next touch-down, since the tap memory is written
// when a touch ends.
constexpr double kMultiTapInterval = 0.4;
constexpr double kMultiTapDistance = 40;
// A finger that was once farther than this from its start is no tap, even if it comes back:
// movedFar is never cleared.
constexpr double kTapMovement = 10;

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// One finger from touch-down until its view was told how it ended. Main thread only.
struct TouchRecord {
    int finger = 0;
    // Weak, so the table does not keep a closed window alive; dispatchTouches drops records whose
    // window has expired.
    std::weak_ptr<View> window;
    std::shared_ptr<Touch> touch;
    std::weak_ptr<View> view;
    // Filled at touch-down, deepest view's first, and shortened only by recognizerDetached.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    Point start;
    bool movedFar = false;
    // Set on end and on cancel alike. From then on the finger number is free for a new touch, even
    // if this record still waits for recognizers.
    bool lifted = false;
    bool viewCancelled = false; // a recognizer took the touch over
    bool viewDone = false;      // the view heard ended or cancelled
    bool endPending = false;    // ended, waiting for the recognizers to decide
    bool beganHeld = false;     // touch-down not yet told to the view (delaysTouchesBegan)
    // The event of the lift, kept so that a late touchesEnded carries the time and touches of that
    // moment.
    std::shared_ptr<Event> pendingEvent;
};

struct TapMemory {
    std::weak_ptr<View> window;
    // Minus infinity makes the gap to any first touch infinite, so it can't count as a second tap.
    double time = -std::numeric_limits<double>::infinity();
    Point location;
    int count = 0;
};

struct Routing {
    std::vector<std::shared_ptr<TouchRecord>> records;
    std::vector<TapMemory> taps;
};

Routing& routing() {
    static Routing r;
    return r;
}

// The reference holds only until the next call, which may erase or add entries and so move them.
TapMemory& tapMemory(const std::shared_ptr<View>& window) {
    auto& taps = routing().taps;
    std::erase_if(taps, [](const TapMemory& m) { return m.window.expired(); });
    for (auto& m : taps) {
        if (m.window.lock() == window) {
            return m;
        }
    }
    TapMemory memory;
    memory.window = window;
    taps.push_back(memory);
    return taps.back();
}

// Lifted records are passed over, so a finger that comes down again gets a fresh record while its
// old one is still waiting.
std::shared_ptr<TouchRecord> findDown(const std::shared_ptr<View>& window, int finger) {
    for (auto& record : routing().records) {
        if (!record->lifted && record->finger == finger && record->window.lock() == window) {
            return record;
        }
    }
    return nullptr;
}

// True while an enabled recognizer that wants touch-downs delayed has not decided; the view's
// touchesBegan then waits.
bool holdsBegan(const TouchRecord& record) {
    return std::any_of(record.recognizers.begin(), record.recognizers.end(),
                       [](const auto& r) { return r->isUndecided() && r->delaysTouchesBegan() && r->isEnabled(); });
}

// Counts only recognizers that delay the end. One that is undecided but does not delay it never
// holds up touchesEnded.
bool undecided(const TouchRecord& record) {
    return std::any_of(record.recognizers.begin(), record.recognizers.end(),
                       [](const auto& r) { return r->isUndecided() && r->delaysTouchesEnded() && r->isEnabled(); });
}

// Both conditions are needed: a lifted finger whose touchesEnded is still pending must stay for
// recognizerDecided to find.
void dropFinished() {
    std::erase_if(routing().records, [](const auto& r) { return r->lifted && r->viewDone; });
}

// Every finger of the window that is down, plus those changing now, for Event::allTouches.
TouchSet touchesOf(const std::shared_ptr<View>& window, const std::vector<std::shared_ptr<TouchRecord>>& current) {
    TouchSet set;
    for (auto& record : routing().records) {
        if (!record->lifted && record->window.lock() == window) {
            set.add(record->touch);
        }
    }
    // Fingers that end or cancel in this batch are already marked lifted, so the loop above misses
    // them and this one adds them.
    for (auto& record : current) {
        set.add(record->touch);
    }
    return set;
}

using RecognizerCall = void (GestureRecognizer::*)(const TouchSet&, const Event&);
using ViewCall = void (Responder::*)(const TouchSet&, const Event*);

// Feeds the recognizers attached to these records, deepest view's first, each once with its own touches.
void feedRecognizers(const std::vector<std::shared_ptr<TouchRecord>>& records, const Event& event,
                     RecognizerCall call) {
    // Collected first so that a recognizer following two fingers gets one call with both touches,
    // not two calls.
    std::vector<std::shared_ptr<GestureRecognizer>> order;
    for (auto& record : records) {
        for (auto& recognizer : record->recognizers) {
            if (std::find(order.begin(), order.end(), recognizer) == order.end()) {
                order.push_back(recognizer);
            }
        }
    }
    for (auto& recognizer : order) {
        // Built just before the call: an earlier recognizer's handler may have detached this one,
        // which leaves the set empty and skips it.
        TouchSet mine;
        for (auto& record : records) {
            if (std::find(record->recognizers.begin(), record->recognizers.end(), recognizer) !=
                record->recognizers.end()) {
                mine.add(record->touch);
            }
        }
        if (!mine.empty()) {
            ((*recognizer).*call)(mine, event);
        }
    }
}

// Delivers to each view its touches of these records (skipping those a recognizer took over).
void feedViews(const std::vector<std::shared_ptr<TouchRecord>>& records, const Event& event, ViewCall call,
               bool finishing) {
    // Grouping is finished before any view is called, so two fingers on one view arrive as one
    // set. The strong pointers keep the views alive through the calls.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
    for (auto& record : records) {
        auto view = record->view.lock();
        // No call for a view that is gone, was cancelled, is done, or has not yet heard the
        // touch-down. When finishing, the record is marked done all the same, or dropFinished
        // would never remove it.
        if (!view || record->viewCancelled || record->viewDone || record->beganHeld) {
            if (finishing) {
                record->viewDone = true;
            }
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == view; });
        if (it == groups.end()) {
            groups.emplace_back(view, TouchSet{});
            it = groups.end() - 1;
        }
        it->second.add(record->touch);
        // Marked before the view is called, so a recognizer that decides inside that call can't
        // make recognizerDecided deliver the end again.
        if (finishing) {
            record->viewDone = true;
        }
    }
    for (auto& [view, touches] : groups) {
        ((*view).*call)(touches, &event);
    }
}

// Runs once after all phases of the batch, so a recognizer that finished in an early phase is not
// reset before the later ones are delivered.
void afterDispatch(const std::vector<std::shared_ptr<TouchRecord>>& records) {
    std::vector<std::shared_ptr<GestureRecognizer>> seen;
    for (auto& record : records) {
        for (auto& recognizer : record->recognizers) {
            seen.push_back(recognizer);
        }
    }
    for (auto& recognizer : seen) {
        recognizer->resetIfFinished();
    }
    dropFinished();
}

} // namespace

void dispatchTouches(const std::shared_ptr<View>& window, const std::vector<TouchInput>& changes) {
    if (!window || changes.empty()) {
        return;
    }
    // Read once, so all touches and events of the batch carry the same time.
    const double now = ns::clock().monotonic();
    // Fingers of windows that are gone (an earlier test, a closed host) are forgotten.
    std::erase_if(routing().records, [](const auto& r) { return r->window.expired(); });
    std::vector<std::shared_ptr<TouchRecord>> began, moved, ended, cancelled;

    // Only sorts the changes into the four groups and updates the records; delivery starts after
    // the loop, so fingers landing together reach a view together.
    for (const auto& change : changes) {
        auto record = findDown(window, change.finger);
        if (change.phase == TouchPhase::Began && !record) {
            auto& memory = tapMemory(window);
            int tapCount = 1;
            // After a single tap lifted at 10.0, a touch at 10.3 that is 20 points away gets tap
            // count 2; at 10.5 it would get 1.
            if (now - memory.time <= kMultiTapInterval &&
                distance(memory.location, change.location) <= kMultiTapDistance) {
                tapCount = memory.count + 1;
            }
            record = std::make_shared<TouchRecord>();
            record->finger = change.finger;
            record->window = window;
            record->start = change.location;
            record->touch = std::make_shared<Touch>(change.location, now, tapCount);
            record->touch->setWindow(window);
            // A finger on an exclusive-touch view excludes the others, and the other way round.
            bool excluded = false;
            for (auto& other : routing().records) {
                if (!other->lifted && other->window.lock() == window) {
                    if (auto v = other->view.lock(); v && v->isExclusiveTouch()) {
                        excluded = true;
                    }
                }
            }
            std::shared_ptr<View> hit = excluded ? nullptr : window->hitTest(change.location, nullptr);
            if (hit && hit->isExclusiveTouch()) {
                // The new record is not in the table yet, so any finger found down here is another
                // one.
                for (auto& other : routing().records) {
                    if (!other->lifted && other->window.lock() == window) {
                        hit = nullptr;
                    }
                }
            }
            // A touch without a view is recorded too, with no recognizers, so that its later moves
            // and its lift are matched to it.
            record->view = hit;
            record->touch->setView(hit);
            // A view without multiple touch hears only its first finger; recognizers still see them all.
            if (hit && !hit->isMultipleTouchEnabled()) {
                for (auto& other : routing().records) {
                    if (!other->lifted && other->window.lock() == window && other->view.lock() == hit) {
                        // Starting out as cancelled makes feedViews skip this finger, while
                        // feedRecognizers, which does not look at the flag, still passes it on.
                        record->viewCancelled = true;
                    }
                }
            }
            // Climbs from the hit view to the root, which gives the deepest-first order. A
            // recognizer that is disabled or refused by its delegate now stays out for the whole
            // life of this finger.
            for (View* v = hit.get(); v; v = v->superviewPointer()) {
                for (auto& recognizer : v->gestureRecognizers()) {
                    if (!recognizer->isEnabled()) {
                        continue;
                    }
                    auto delegate = recognizer->delegate();
                    if (delegate && !delegate->gestureRecognizerShouldReceiveTouch(recognizer.get(), *record->touch)) {
                        continue;
                    }
                    record->recognizers.push_back(recognizer);
                    record->touch->addGestureRecognizer(recognizer);
                }
            }
            routing().records.push_back(record);
            began.push_back(record);
            continue;
        }
        if (!record) {
            continue; // a finger we never saw go down
        }
        record->touch->moveTo(change.location, now);
        if (distance(record->start, change.location) > kTapMovement) {
            record->movedFar = true;
        }
        switch (change.phase) {
        // A Began arrives here only for a finger that is already down, and is treated as a move.
        case TouchPhase::Began:
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            record->touch->setPhase(TouchPhase::Moved);
            moved.push_back(record);
            break;
        case TouchPhase::Ended:
            record->touch->setPhase(TouchPhase::Ended);
            record->lifted = true;
            ended.push_back(record);
            if (!record->movedFar) {
                auto& memory = tapMemory(window);
                memory.time = now;
                memory.location = change.location;
                memory.count = record->touch->tapCount();
            } else {
                // Time and place stay as they were, but with the count at 0 even a quick touch
                // nearby gets 0 + 1 = 1.
                tapMemory(window).count = 0;
            }
            break;
        case TouchPhase::Cancelled:
            // The tap memory is left alone: a cancelled touch neither adds to a series of taps nor
            // ends it.
            record->touch->setPhase(TouchPhase::Cancelled);
            record->lifted = true;
            cancelled.push_back(record);
            break;
        }
    }

    std::vector<std::shared_ptr<TouchRecord>> all;
    for (auto* group : {&began, &moved, &ended, &cancelled}) {
        all.insert(all.end(), group->begin(), group->end());
    }
    // Each phase gets an event of its own, but all of them list every finger of the batch, so a
    // view handling touchesBegan can also see one that lifted at the same time.
    auto makeEvent = [&] {
        auto event = std::make_shared<Event>(EventType::Touches, EventSubtype::None, now);
        event->setTouches(touchesOf(window, all));
        return event;
    };

    if (!began.empty()) {
        auto event = makeEvent();
        for (auto& r : began) {
            r->touch->setPhase(TouchPhase::Began);
        }
        feedRecognizers(began, *event, &GestureRecognizer::routeTouchesBegan);
        // Decided after the recognizers have seen the touch-down, so one that recognized or failed
        // on it no longer holds the view back.
        for (auto& r : began) {
            r->beganHeld = !r->viewCancelled && holdsBegan(*r);
        }
        feedViews(began, *event, &Responder::touchesBegan, false);
    }
    if (!moved.empty()) {
        auto event = makeEvent();
        feedRecognizers(moved, *event, &GestureRecognizer::routeTouchesMoved);
        feedViews(moved, *event, &Responder::touchesMoved, false);
    }
    if (!ended.empty()) {
        auto event = makeEvent();
        feedRecognizers(ended, *event, &GestureRecognizer::routeTouchesEnded);
        std::vector<std::shared_ptr<TouchRecord>> deliverNow;
        for (auto& record : ended) {
            // The end also waits when the touch-down is still held, because a view must not hear
            // touchesEnded before touchesBegan.
            if (!record->viewCancelled && !record->viewDone && (undecided(*record) || record->beganHeld)) {
                record->endPending = true; // delivered once the recognizers decide
                record->pendingEvent = event;
            } else {
                // Records whose view was cancelled come here as well; feedViews makes no call for
                // them but marks them done.
                deliverNow.push_back(record);
            }
        }
        feedViews(deliverNow, *event, &Responder::touchesEnded, true);
    }
    if (!cancelled.empty()) {
        auto event = makeEvent();
        feedRecognizers(cancelled, *event, &GestureRecognizer::routeTouchesCancelled);
        // Cancels are never held for a recognizer. A view still waiting for its touch-down hears
        // neither that nor the cancel.
        feedViews(cancelled, *event, &Responder::touchesCancelled, true);
    }
    afterDispatch(all);
}

void dispatchTouch(const std::shared_ptr<View>& window, int finger, TouchPhase phase, Point location) {
    dispatchTouches(window, {TouchInput{finger, phase, location}});
}

void cancelAllTouches(const std::shared_ptr<View>& window) {
    // Gathered first because dispatchTouches changes the table. Each finger is cancelled where it
    // last was, and with none down the dispatch returns at once.
    std::vector<TouchInput> changes;
    for (auto& record : routing().records) {
        if (!record->lifted && record->window.lock() == window) {
            changes.push_back({record->finger, TouchPhase::Cancelled, record->touch->windowLocation()});
        }
    }
    dispatchTouches(window, changes);
}

// Counts fingers physically down; a lifted one still waiting for its recognizers is left out.
int touchesDown(const std::shared_ptr<View>& window) {
    int count = 0;
    for (auto& record : routing().records) {
        if (!record->lifted && record->window.lock() == window) {
            ++count;
        }
    }
    return count;
}

namespace {

// The first responder wins without a check that it belongs to this window. The result is null only
// when there is neither a responder nor a window, so callers test it.
Responder* motionTarget(const std::shared_ptr<View>& window) {
    if (auto* first = Responder::currentFirstResponder()) {
        return first;
    }
    return window.get();
}

} // namespace

void dispatchMotion(const std::shared_ptr<View>& window, EventSubtype motion) {
    Event event(EventType::Motion, motion, ns::clock().monotonic());
    if (auto* target = motionTarget(window)) {
        target->motionBegan(motion, &event);
    }
    // The responder may have changed in between; the end goes to whoever is first now.
    if (auto* target = motionTarget(window)) {
        target->motionEnded(motion, &event);
    }
}

void dispatchRemoteControl(const std::shared_ptr<View>& window, EventSubtype subtype) {
    Event event(EventType::RemoteControl, subtype, ns::clock().monotonic());
    if (auto* target = motionTarget(window)) {
        target->remoteControlReceived(&event);
    }
}

namespace detail {

// For each finger the recognizer follows, takes the touch from the view if the recognizer cancels
// touches, then fails the undecided rivals that may not run beside it. Fingers it does not follow
// are untouched.
void recognizerRecognized(GestureRecognizer* recognizer) {
    // A copy, since the views and recognizers called below may come back into this routing and
    // change the table.
    const auto records = routing().records;
    for (auto& record : records) {
        auto it = std::find_if(record->recognizers.begin(), record->recognizers.end(),
                               [&](const auto& r) { return r.get() == recognizer; });
        if (it == record->recognizers.end()) {
            continue;
        }
        // The view hears nothing at all here: with no touchesBegan delivered, a touchesCancelled
        // would have no counterpart. Setting viewCancelled also keeps the block below from sending
        // one.
        if (record->beganHeld && (recognizer->cancelsTouchesInView() || recognizer->delaysTouchesBegan())) {
            record->beganHeld = false; // the view never heard of this finger
            record->viewCancelled = true;
            record->endPending = false;
            if (record->lifted) {
                record->viewDone = true;
            }
        }
        if (recognizer->cancelsTouchesInView() && !record->viewCancelled && !record->viewDone) {
            // Set before the call, so a second recognition from inside the view's handler does not
            // cancel the touch twice.
            record->viewCancelled = true;
            if (auto view = record->view.lock()) {
                Event event(EventType::Touches, EventSubtype::None, ns::clock().monotonic());
                TouchSet touches;
                touches.add(record->touch);
                event.setTouches(touches);
                record->touch->setPhase(TouchPhase::Cancelled);
                view->touchesCancelled(touches, &event);
                // The view sees the phase Cancelled only during its call. The finger itself goes
                // on for the recognizers, so the phase returns to what it really is.
                record->touch->setPhase(record->lifted ? TouchPhase::Ended : TouchPhase::Moved);
            }
            if (record->lifted) {
                record->viewDone = true;
            }
        }
        if (record->lifted) {
            continue; // rivals over lifted fingers may still finish their own gestures (taps, then double taps)
        }
        // Copied so that a recognizer detached while the rivals are failed does not disturb the
        // loop.
        const auto rivals = record->recognizers;
        for (auto& other : rivals) {
            if (other.get() != recognizer && other->isUndecided() &&
                !recognizer->canRecognizeSimultaneouslyWith(other.get())) {
                other->failBecauseOf(recognizer);
            }
        }
    }
    dropFinished();
}

// Delivers what was held for recognizers, in two passes over all fingers: first touch-downs, then
// touch-ups. A quick tap under a recognizer that delays both is released here when that recognizer
// fails, and the view gets touchesBegan and touchesEnded back to back.
void recognizerDecided() {
    const auto records = routing().records;
    // Touch-downs held for a recognizer that has now failed reach their views first.
    for (auto& record : records) {
        if (!record->beganHeld || holdsBegan(*record)) {
            continue;
        }
        record->beganHeld = false;
        auto view = record->view.lock();
        if (!view || record->viewCancelled || record->viewDone) {
            continue;
        }
        TouchSet touches;
        touches.add(record->touch);
        Event event(EventType::Touches, EventSubtype::None, ns::clock().monotonic());
        event.setTouches(touches);
        // The finger may have moved or lifted while it was held. The view sees Began during the
        // call, and the real phase is put back afterwards.
        const TouchPhase phase = record->touch->phase();
        record->touch->setPhase(TouchPhase::Began);
        view->touchesBegan(touches, &event);
        record->touch->setPhase(phase);
    }
    for (auto& record : records) {
        // Another recognizer still holds the touch-down, so the touch-up has to wait with it.
        if (record->beganHeld) {
            continue;
        }
        if (!record->endPending || record->viewDone || undecided(*record)) {
            continue;
        }
        record->endPending = false;
        // Set before the view is called, so a decision made inside its handler does not deliver
        // the same end again.
        record->viewDone = true;
        // A view that lost the touch must not hear touchesEnded on top of that.
        if (record->viewCancelled) {
            continue;
        }
        if (auto view = record->view.lock()) {
            TouchSet touches;
            touches.add(record->touch);
            auto event = record->pendingEvent;
            record->touch->setPhase(TouchPhase::Ended);
            view->touchesEnded(touches, event.get());
        }
        record->pendingEvent.reset();
    }
    dropFinished();
}

// Only takes the recognizer out of the lists. A touch that was held for it is looked at again at
// the next recognizerDecided.
void recognizerDetached(const GestureRecognizer* recognizer) {
    for (auto& record : routing().records) {
        std::erase_if(record->recognizers, [&](const auto& r) { return r.get() == recognizer; });
    }
}

// Finds the other recognizers on any finger this one follows, each listed once: if both follow the
// same two fingers, the peer still appears a single time. Fingers that are lifted and done no
// longer count.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersSharingTouches(const GestureRecognizer* recognizer) {
    std::vector<std::shared_ptr<GestureRecognizer>> peers;
    for (auto& record : routing().records) {
        if (record->viewDone && record->lifted) {
            continue;
        }
        const bool mine = std::any_of(record->recognizers.begin(), record->recognizers.end(),
                                      [&](const auto& r) { return r.get() == recognizer; });
        if (!mine) {
            continue;
        }
        for (auto& other : record->recognizers) {
            if (other.get() != recognizer && std::find(peers.begin(), peers.end(), other) == peers.end()) {
                peers.push_back(other);
            }
        }
    }
    return peers;
}

// Lists each view once, even with several fingers on it, and leaves out views that are gone.
// Lifted fingers count for as long as their record is in the table.
std::vector<std::shared_ptr<View>> hitViewsOf(const GestureRecognizer* recognizer) {
    std::vector<std::shared_ptr<View>> views;
    for (auto& record : routing().records) {
        const bool mine = std::any_of(record->recognizers.begin(), record->recognizers.end(),
                                      [&](const auto& r) { return r.get() == recognizer; });
        if (mine) {
            if (auto view = record->view.lock(); view && std::find(views.begin(), views.end(), view) == views.end()) {
                views.push_back(view);
            }
        }
    }
    return views;
}

} // namespace detail

} // namespace ui
