/*
 * Reuses one shared box for successive notices: a show replaces the label's text, opens the box
 * and schedules a delayed close that carries the counter's value as its tag. closeToast compares
 * that tag with the current counter, so overlapping shows prolong the display and the newest text
 * is not cut short. Margins have to be set after sharedView, which zeroes them.
 */
#include "ui/NQAutocloseToastView.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Layer.h"

#include <mutex>

std::shared_ptr<NQAutocloseToastView> NQAutocloseToastView::sharedView() {
    static std::mutex lock;
    static std::shared_ptr<NQAutocloseToastView> instance;
    std::shared_ptr<NQAutocloseToastView> view;
    {
        // The lock covers the creation and the copy of the pointer, so two first callers can't
        // build two boxes.
        std::lock_guard guard(lock);
        if (!instance) {
            instance = std::make_shared<NQAutocloseToastView>(ui::Rect());
            instance->bCloseWhenClickBack = 0;
            instance->bShowAtCenter = 1;
            instance->bShowAtBottom = 0;
        }
        view = instance;
    }
    view->setFTopSpace(0);
    view->setFBottomSpace(0);
    view->setFLeftSpace(0);
    view->setFRightSpace(0);
    return view;
}

NQAutocloseToastView::NQAutocloseToastView(const ui::Rect& frame)
    : NQCustomPopView(frame), lblToast_(std::make_shared<ui::Label>()) {
    auto content = viewContent();
    content->setFrame({0, 0, 220, 100});
    content->setBackgroundColor(ui::Color::colorWithWhiteAlpha(223.0 / 255, 1));
    content->setOpaque(true);
    content->layer()->setBorderColor(ui::Color::colorWithWhiteAlpha(161.0 / 255, 1));
    content->layer()->setBorderWidth(0.5);
    content->layer()->setCornerRadius(6);
    const ui::Rect c = content->frame();
    // Insets of 5 turn the 220 x 100 content into a 210 x 90 label, and the flexible mask keeps
    // them when the content is resized.
    lblToast_->setFrame({5, 5, c.size.width - 10, c.size.height - 10});
    lblToast_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    lblToast_->setTextAlignment(ui::TextAlignment::Center);
    lblToast_->setNumberOfLines(5);
    lblToast_->setTextColor(ui::Color::colorWithWhiteAlpha(57.0 / 255, 1));
    lblToast_->setFont(ui::Font::systemFont(18));
    lblToast_->setBackgroundColor(ui::Color());
    content->addSubview(lblToast_);
    setUserInteractionEnabled(false);
}

void NQAutocloseToastView::showWithText(bool animated, const std::string& text) {
    lblToast_->setText(text);
    show(animated);
    ++counter_;
    const std::string tag = std::to_string(counter_);
    // Shows at 0 s and 2 s carry tags "1" and "2": at 3 s "1" no longer equals the counter and is
    // ignored, at 5 s "2" matches and closes.
    ns::RunLoop::main().performAfter(3, ns::PerformKey{this, "closeToast:", tag},
                                     ns::guard(this, [this, tag] { closeToast(tag); }));
}

void NQAutocloseToastView::closeToast(const std::string& counter) {
    if (counter == std::to_string(counter_)) {
        close(true);
    }
}
