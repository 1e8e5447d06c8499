/*
 * Keeps a flag that a repeating timer flips, and calls the owner back after each flip. show starts
 * again from the lit phase, hide stops the timer, and draw paints in the lit phase alone.
 */
#include "platform/uikit/Caret.h"

#include "platform/foundation/Timer.h"
#include "platform/uikit/GraphicsContext.h"

namespace ui {

Caret::Caret(std::function<void()> changed) : changed_(std::move(changed)) {}

Caret::~Caret() {
    if (timer_) {
        timer_->invalidate();
    }
}

void Caret::show() {
    if (timer_) {
        // Left running, the old timer would flip on_ as well and upset the rhythm.
        timer_->invalidate();
    }
    shown_ = true;
    on_ = true;
    // The timer holds this caret only while it lives: the caret invalidates it when it goes.
    timer_ = ns::Timer::scheduled(kBlink, true, [this] {
        on_ = !on_;
        if (changed_) {
            changed_();
        }
    });
    if (changed_) {
        changed_();
    }
}

void Caret::hide() {
    if (timer_) {
        timer_->invalidate();
    }
    timer_.reset();
    // Hiding twice notifies once.
    bool was = shown_;
    shown_ = false;
    on_ = false;
    if (was && changed_) {
        changed_();
    }
}

void Caret::draw(GraphicsContext& ctx, const Rect& rect, const Color& color) const {
    if (isOn()) {
        ctx.fillRect(rect, color);
    }
}

} // namespace ui
