#pragma once

// NQAutocloseToastView: the shared notice of the pages' showTip, a light box of up to five lines of dark text
// centred in the window less the margins its caller sets, closed 3 s after the newest show. It takes no
// touches. sharedView resets the margins on every call, so one caller's margins never carry over to the next.
//
// Thread: main thread only, except the creation inside sharedView (under a lock; never released).
// Callbacks: the delayed close runs on the main run loop.

#include "platform/uikit/Label.h"
#include "ui/NQCustomPopView.h"

#include <cstdint>
#include <memory>
#include <string>

class NQAutocloseToastView : public NQCustomPopView {
public:
    static std::shared_ptr<NQAutocloseToastView> sharedView();
    explicit NQAutocloseToastView(const ui::Rect& frame);

    void showWithText(bool animated, const std::string& text);
    // Closes the toast when `counter` names the newest show; an older show's timer does nothing.
    void closeToast(const std::string& counter);

    std::shared_ptr<ui::Label> lblToast() const { return lblToast_; }
    std::uint64_t showCounter() const { return counter_; }

private:
    std::shared_ptr<ui::Label> lblToast_;
    // Never wraps in practice, so an old timer can never match a newer show.
    std::uint64_t counter_ = 0;
};
