#pragma once

// ui::Caret: the blinking insertion mark of the text views that take typed text (TextField, TextView). While
// shown it blinks on the loop clock (0.5 s on, 0.5 s off); every edit shows it solid again and restarts the
// blink, as desktop editors do. The owner draws it where its text ends when isOn(); `changed` asks the owner
// to redraw. Main thread only; the timer goes with the caret.

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <functional>
#include <memory>

namespace ns {
class Timer;
}

namespace ui {

class GraphicsContext;

class Caret {
public:
    static constexpr double kBlink = 0.5;
    static constexpr double kWidth = 2;

    explicit Caret(std::function<void()> changed);
    ~Caret();
    Caret(const Caret&) = delete;
    Caret& operator=(const Caret&) = delete;

    void show(); // editing began or the text changed: on, blinking from now
    void hide(); // editing ended
    bool isShown() const { return shown_; }
    bool isOn() const { return shown_ && on_; }

    // The caret's rectangle: kWidth wide, lineHeight tall, its left edge at the text's end.
    static Rect rectAt(Point end, double lineHeight) { return {end.x, end.y, kWidth, lineHeight}; }
    void draw(GraphicsContext& ctx, const Rect& rect, const Color& color) const;

private:
    std::function<void()> changed_;
    std::shared_ptr<ns::Timer> timer_;
    bool shown_ = false;
    bool on_ = false;
};

} // namespace ui
