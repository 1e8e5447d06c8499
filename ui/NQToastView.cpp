/*
 * Shows short texts through one reusable pop-up. Every show method picks a bottom space and a
 * delay and ends in showAfter, which sizes the box, shows it and schedules a close. The counter
 * shared by showAfter and closeToast ties each timer to its own show, so old timers need not be
 * cancelled.
 */
#include "ui/NQToastView.h"

#include "Utility/ExtensionNSString/Common.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"

#include <cmath>
#include <mutex>

namespace {

bool isPortrait() {
    const auto o = ui::Application::shared()->statusBarOrientation();
    return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
}

// Half the screen's height as the user holds it.
double halfHeight() {
    // In landscape the bounds' width is taken as the height, so this counts on bounds that do not
    // turn with the device: 320 by 568 gives 284 upright and 160 sideways.
    const ui::Rect s = ui::Screen::shared()->bounds();
    return isPortrait() ? s.size.height * 5 / 10 : s.size.width * 5 / 10;
}

} // namespace

std::shared_ptr<NQToastView> NQToastView::sharedView() {
    static std::mutex lock;
    static std::shared_ptr<NQToastView> instance;
    // Held until the flags are set too, so no other thread can get a half-configured instance.
    std::lock_guard guard(lock);
    if (!instance) {
        instance = std::make_shared<NQToastView>(ui::Rect(0, 0, 320, 200));
        instance->bCloseWhenClickBack = 0;
        instance->bShowAtCenter = 0;
        instance->bShowAtBottom = 1;
    }
    return instance;
}

NQToastView::NQToastView(const ui::Rect& frame) : NQCustomPopView(frame), lblToast_(std::make_shared<ui::Label>()) {
    auto content = viewContent();
    content->setFrame(frame);
    content->layer()->setCornerRadius(6);
    content->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    lblToast_->setTextAlignment(ui::TextAlignment::Left);
    lblToast_->setTextColor(ui::Color::whiteColor());
    lblToast_->setNumberOfLines(2);
    lblToast_->setFont(ui::Font::systemFont(15));
    lblToast_->setBackgroundColor(ui::Color());
    content->addSubview(lblToast_);
    setUserInteractionEnabled(false);
}

// The upper limit comes before the lower one in the arguments: (20, 60, 46) returns 46.
int NQToastView::getValueWithMaxWithMin(int value, int max, int min) {
    if (value < min) {
        return min;
    }
    return value > max ? max : value;
}

void NQToastView::setAutoSizeRect(const std::string& text) {
    ui::Size s{0, 0};
    if (!text.empty()) {
        // The size 15 must match the label's font, and 156 is the widest box, 200, less the 44
        // points of side padding.
        s = getAutoSizeSizeWithFontWithWidth(text, 15, 156);
    }
    // A text of 100 by 18 gives a box of 144 by 46 with the label at (22, 14). An empty text gets
    // the smallest box, 130 by 46.
    const int height = getValueWithMaxWithMin(static_cast<int>(std::trunc(s.height + 28)), 60, 46);
    const int width = getValueWithMaxWithMin(static_cast<int>(std::trunc(s.width + 44)), 200, 130);
    viewContent()->setFrame({0, 0, double(width), double(height)});
    lblToast_->setFrame({(width - s.width) / 2, (height - s.height) / 2, s.width, s.height});
}

void NQToastView::showAfter(bool animated, const std::string& text, double bottomSpace, double delay) {
    setAutoSizeRect(text);
    lblToast_->setText(text);
    setFBottomSpace(bottomSpace);
    show(animated);
    ++counter_;
    // The timer carries its own copy of the number. If show 1 starts at 0 s and show 2 at 1 s,
    // both with 1.5 s delays, the timer at 1.5 s finds 1 against 2 and does nothing; the one at
    // 2.5 s closes the toast.
    const std::string tag = std::to_string(counter_);
    ns::RunLoop::main().performAfter(delay, ns::PerformKey{this, "closeToast:", tag},
                                     ns::guard(this, [this, tag] { closeToast(tag); }));
}

void NQToastView::showWithText(bool animated, const std::string& text) {
    showAfter(animated, text, halfHeight(), 1.5);
}

void NQToastView::showInFullScreenWithText(bool animated, const std::string& text) {
    showAfter(animated, text, halfHeight(), 3);
}

void NQToastView::showInHalfScreenWithText(bool animated, const std::string& text) {
    // Upright, three quarters of the height: 426 points on a 568-point screen.
    const double bottom = isPortrait() ? ui::Screen::shared()->bounds().size.height * 3 * 0.25 : halfHeight();
    showAfter(animated, text, bottom, 3);
}

void NQToastView::showInFullAndCenterWithText(bool animated, const std::string& text) {
    lblToast_->setTextAlignment(ui::TextAlignment::Center);
    showInFullScreenWithText(animated, text);
}

void NQToastView::showInHalfAndCenterWithText(bool animated, const std::string& text) {
    lblToast_->setTextAlignment(ui::TextAlignment::Center);
    showInHalfScreenWithText(animated, text);
}

void NQToastView::closeToast(const std::string& counter) {
    if (counter == std::to_string(counter_)) {
        close(true);
    }
}
