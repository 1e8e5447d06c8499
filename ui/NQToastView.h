#pragma once

// NQToastView: the shared short notice, a dark translucent box of up to two lines of white text just above the
// middle of the screen. It closes itself 1.5 s after a show (3 s in the player's variants); a show while shown
// replaces the text and restarts the time. It takes no touches.
//
// Thread: main thread only, except sharedView (any thread; created once under a lock, never released).
// Callbacks: the delayed close runs on the main run loop.

#include "platform/uikit/Label.h"
#include "ui/NQCustomPopView.h"

#include <cstdint>
#include <memory>
#include <string>

class NQToastView : public NQCustomPopView {
public:
    static std::shared_ptr<NQToastView> sharedView();
    explicit NQToastView(const ui::Rect& frame);

    void showWithText(bool animated, const std::string& text);
    void showInFullScreenWithText(bool animated, const std::string& text);
    void showInHalfScreenWithText(bool animated, const std::string& text);
    // Centre the text from now on, for every later toast of this instance.
    void showInFullAndCenterWithText(bool animated, const std::string& text);
    void showInHalfAndCenterWithText(bool animated, const std::string& text);

    // Sizes the box to the text.
    void setAutoSizeRect(const std::string& text);
    static int getValueWithMaxWithMin(int value, int max, int min);
    // Closes the toast when `counter` names the newest show; an older show's timer does nothing.
    void closeToast(const std::string& counter);

    std::shared_ptr<ui::Label> lblToast() const { return lblToast_; }
    std::uint64_t showCounter() const { return counter_; }

private:
    void showAfter(bool animated, const std::string& text, double bottomSpace, double delay);

    std::shared_ptr<ui::Label> lblToast_;
    // Never wraps in practice, so an old timer can never match a newer show.
    std::uint64_t counter_ = 0;
};
