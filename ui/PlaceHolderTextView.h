#pragma once

// A text view that shows a placeholder text while it is empty (the feedback form). The placeholder label (tag
// 999) is made at the first drawing with a non-empty placeholder and sits behind the text; typing anywhere (the
// text-did-change notification of any text view) and setText show it while the text is empty and hide it
// otherwise. Owns the label; observes the notification from creation to destruction.
// Main thread only; the notification is handled where it is posted (inside the typing call).

#include "platform/foundation/Subscription.h"
#include "platform/uikit/TextView.h"

#include <memory>
#include <string>

namespace ns {
struct Notification;
}
namespace ui {
class Label;
}

class PlaceHolderTextView : public ui::TextView {
public:
    static constexpr int kPlaceholderTag = 999;

    PlaceHolderTextView();
    explicit PlaceHolderTextView(const ui::Rect& frame);
    ~PlaceHolderTextView() override;

    std::string className() const override { return "PlaceHolderTextView"; }

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; }
    const ui::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const ui::Color& color) { placeholderColor_ = color; }
    // Null until the first drawing with a placeholder.
    const std::shared_ptr<ui::Label>& placeHolderLabel() const { return placeHolderLabel_; }

    void textChanged(const ns::Notification& notification);
    // The text view's, then textChanged.
    void setText(const std::string& text) override;

    // Places the placeholder label, then draws the text view.
    void drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) override;

private:
    void observe();

    std::string placeholder_;
    ui::Color placeholderColor_ = ui::Color::lightGrayColor();
    std::shared_ptr<ui::Label> placeHolderLabel_;
    ns::Subscription textObservation_;
};
