/*
 * Lays a label of its own over an image button and keeps it in step by overriding the frame,
 * enabled and highlighted setters: each passes the change to the base first, then adjusts the
 * label. Both constructors end in initSubControl, which makes the label; text and font reach it
 * only through setTextEx.
 */
#include "ui/NQButtonEx.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"

NQButtonEx::NQButtonEx() : NQButtonEx(ui::Rect()) {}

NQButtonEx::NQButtonEx(const ui::Rect& frame) : ui::Button(frame) {
    // Runs after the base constructor because the label takes its size from frame().
    initSubControl();
}

NQButtonEx::~NQButtonEx() = default;

std::shared_ptr<NQButtonEx>
NQButtonEx::NQButtonExWithFrameAndTextAndNormalImageStrAndHighlightedImageStrAndSelectedImageStrAndDisabledImageStr(
    const ui::Rect& frame, const std::string& text, const std::string& normalImage, const std::string& highlightedImage,
    const std::string& selectedImage, const std::string& disabledImage) {
    auto button = std::make_shared<NQButtonEx>(frame);
    // An empty name becomes a null image without a lookup, so that state gets no picture of its
    // own.
    const auto named = [](const std::string& name) { return name.empty() ? nullptr : ui::Image::imageNamed(name); };
    button->setImageForState(named(normalImage), ui::ControlStateNormal);
    button->setImageForState(named(highlightedImage), ui::ControlStateHighlighted);
    button->setImageForState(named(selectedImage), ui::ControlStateSelected);
    button->setImageForState(named(disabledImage), ui::ControlStateDisabled);
    button->setTextEx(text);
    return button;
}

void NQButtonEx::initSubControl() {
    const ui::Size size = frame().size;
    textEx_ = std::make_shared<ui::Label>(ui::Rect(0, 0, size.width, size.height));
    textEx_->setBackgroundColor(ui::Color::clearColor());
    textEx_->setTextAlignment(ui::TextAlignment::Center);
    // The colour members have their in-class defaults before the constructor body runs, so
    // normalColor_ is already white here.
    textEx_->setTextColor(normalColor_);
    textEx_->setShadowColor(ui::Color::rgb255(18, 18, 18));
    textEx_->setShadowOffset({0, -1});
    addSubview(textEx_);
}

std::string NQButtonEx::textEx() const {
    return textEx_ ? textEx_->text() : std::string();
}

void NQButtonEx::setTextEx(const std::string& text) {
    if (!textEx_) {
        return;
    }
    // setFontSize only stores a number, so the font is rebuilt here: setFontSize(16) leaves the
    // shown text at its old size until the next setTextEx.
    textEx_->setFont(ui::Font::systemFont(fontSize_));
    textEx_->setText(text);
}

void NQButtonEx::setTextColorWithNormalWithHighlightedWithDisabled(const ui::Color& /*normal*/,
                                                                   const ui::Color& /*highlighted*/,
                                                                   const ui::Color& /*disabled*/) {
    // Deliberately empty: every caller relies on the default colours.
}

void NQButtonEx::setFrame(const ui::Rect& frame) {
    ui::Button::setFrame(frame);
    if (textEx_) {
        // The label lives in the button's own coordinates, so only the size is taken over: a frame
        // of (10, 20, 80, 30) gives the label (0, 0, 80, 30).
        textEx_->setFrame(ui::Rect(0, 0, frame.size.width, frame.size.height));
    }
}

void NQButtonEx::setEnabled(bool enabled) {
    ui::Button::setEnabled(enabled);
    if (textEx_) {
        textEx_->setTextColor(enabled ? normalColor_ : disabledColor_);
    }
}

void NQButtonEx::setHighlighted(bool highlighted) {
    ui::Button::setHighlighted(highlighted);
    if (textEx_) {
        textEx_->setTextColor(highlighted ? highlightedColor_ : normalColor_);
    }
}
