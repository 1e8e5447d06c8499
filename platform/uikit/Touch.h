#pragma once

// ui::Touch: one finger on the screen, from touch-down to lift; ui::TouchSet: the touches of one call.
// Locations are kept in the window's coordinates and converted on request. Made by the window's touch
// dispatch (Event.h); the same object is passed for the whole life of the finger.
// Thread: main thread only.

#include "platform/uikit/Geometry.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class Touch {
public:
    Touch(Point windowLocation, double timestamp, int tapCount = 1);

    // In view's bounds space; null: the window's space.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    // 2 for a second tap within 0.4 s near the first, and so on.
    int tapCount() const { return tapCount_; }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; } // loop clock, monotonic seconds
    // The view hit at touch-down (it keeps receiving this touch) and its window.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<View> window() const { return window_.lock(); }
    const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Dispatch side (the window's touch routing and tests).
    void setPhase(TouchPhase phase) { phase_ = phase; }
    void moveTo(Point windowLocation, double timestamp);
    void setTapCount(int count) { tapCount_ = count; }
    void setView(const std::shared_ptr<View>& view) { view_ = view; }
    void setWindow(const std::shared_ptr<View>& window) { window_ = window; }
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    Point windowLocation() const { return location_; }

private:
    Point convert(Point windowPoint, const View* view) const;

    Point location_;
    Point previous_;
    double timestamp_ = 0;
    int tapCount_ = 1;
    TouchPhase phase_ = TouchPhase::Began;
    std::weak_ptr<View> view_;
    std::weak_ptr<View> window_;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
};

// A missing touch reads (0, 0), as a message to nothing answered on the platform.
Point locationOfTouch(const std::shared_ptr<Touch>& touch, const View* view);

class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::vector<std::shared_ptr<Touch>> touches) : touches_(std::move(touches)) {}

    // Any member (the first), or null when empty.
    std::shared_ptr<Touch> anyObject() const { return touches_.empty() ? nullptr : touches_.front(); }
    std::size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    bool contains(const Touch* touch) const;
    void add(const std::shared_ptr<Touch>& touch);
    const std::vector<std::shared_ptr<Touch>>& all() const { return touches_; }
    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }

private:
    std::vector<std::shared_ptr<Touch>> touches_;
};

} // namespace ui
