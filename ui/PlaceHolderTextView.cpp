/*
 * Shows a label behind the text of an empty text view. Drawing makes, measures and places the
 * label and reveals it if there is no text; between drawings textChanged, reached from the change
 * notification and from setText, switches its alpha. Until the first drawing has made the label,
 * textChanged finds nothing under the tag and changes nothing.
 */
#include "ui/PlaceHolderTextView.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Label.h"

PlaceHolderTextView::PlaceHolderTextView() {
    observe();
}

PlaceHolderTextView::PlaceHolderTextView(const ui::Rect& frame) : ui::TextView(frame) {
    observe();
}

PlaceHolderTextView::~PlaceHolderTextView() {
    textObservation_.reset();
    placeHolderLabel_.reset();
}

void PlaceHolderTextView::observe() {
    // The subscription ends in the destructor, before `this` goes.
    textObservation_ = ns::NotificationCenter::shared()->addObserver(
        ui::TextViewTextDidChangeNotification, nullptr,
        [this](const ns::Notification& notification) { textChanged(notification); });
}

void PlaceHolderTextView::textChanged(const ns::Notification& /*notification*/) {
    if (placeholder_.empty()) {
        return;
    }
    if (auto label = viewWithTag(kPlaceholderTag)) {
        label->setAlpha(text().empty() ? 1 : 0);
    }
}

void PlaceHolderTextView::setText(const std::string& text) {
    // The base call goes first because textChanged reads text() back; it ignores its argument, so
    // an empty notification will do.
    ui::TextView::setText(text);
    textChanged(ns::Notification{});
}

void PlaceHolderTextView::drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) {
    if (!placeholder_.empty()) {
        if (!placeHolderLabel_) {
            placeHolderLabel_ = std::make_shared<ui::Label>();
            placeHolderLabel_->setTag(kPlaceholderTag);
            placeHolderLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
            placeHolderLabel_->setNumberOfLines(0);
            placeHolderLabel_->setFont(font());
            placeHolderLabel_->setBackgroundColor(ui::Color::clearColor());
            placeHolderLabel_->setTextColor(placeholderColor_);
            // Starts transparent, so a label made while there is already text stays unseen; the
            // check further down reveals it when the text is empty.
            placeHolderLabel_->setAlpha(0);
            addSubview(placeHolderLabel_);
        }
        // Sized to fit within (bounds width - 16) at (8, 8); set once so an unchanged label makes no redraw.
        placeHolderLabel_->setText(placeholder_);
        // The 16 is 8 points on either side: a view 300 wide leaves 284 for the words. The
        // parameter hides the method of the same name, hence this->.
        const ui::Size fit = placeHolderLabel_->sizeThatFits({this->bounds().size.width - 16, 0});
        placeHolderLabel_->setFrame({8, 8, fit.width, fit.height});
        sendSubviewToBack(placeHolderLabel_.get());
    }
    if (text().empty() && !placeholder_.empty()) {
        if (auto label = viewWithTag(kPlaceholderTag)) {
            label->setAlpha(1);
        }
    }
    ui::TextView::drawContent(ctx, bounds);
}
