#pragma once

// An image button with its own centred, shadowed text label (textEx) whose colour follows the enabled and
// highlighted states: white, (200, 200, 200) highlighted, (122, 122, 122) disabled.
// Main thread only; actions as ui::Control.

#include "platform/uikit/Button.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

class NQButtonEx : public ui::Button {
public:
    NQButtonEx();
    explicit NQButtonEx(const ui::Rect& frame);
    ~NQButtonEx() override;

    // Named images for the normal, highlighted, selected and disabled states (an empty name sets none).
    static std::shared_ptr<NQButtonEx>
    NQButtonExWithFrameAndTextAndNormalImageStrAndHighlightedImageStrAndSelectedImageStrAndDisabledImageStr(
        const ui::Rect& frame, const std::string& text, const std::string& normalImage,
        const std::string& highlightedImage, const std::string& selectedImage, const std::string& disabledImage);

    std::string className() const override { return "NQButtonEx"; }

    // The label itself (textEx() answers its text).
    const std::shared_ptr<ui::Label>& textExLabel() const { return textEx_; }
    std::string textEx() const;
    // The label's font becomes the system font of fontSize(), then the text is set.
    void setTextEx(const std::string& text);
    int fontSize() const { return fontSize_; }
    // Applies at the next setTextEx.
    void setFontSize(int size) { fontSize_ = size; }

    const ui::Color& normalColor() const { return normalColor_; }
    const ui::Color& highlightedColor() const { return highlightedColor_; }
    const ui::Color& disabledColor() const { return disabledColor_; }
    // Kept for callers; has no effect, the defaults stay.
    void setTextColorWithNormalWithHighlightedWithDisabled(const ui::Color& normal, const ui::Color& highlighted,
                                                           const ui::Color& disabled);

    void setFrame(const ui::Rect& frame) override;
    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;

protected:
    // Makes and adds textEx over the whole button.
    void initSubControl();

private:
    std::shared_ptr<ui::Label> textEx_;
    ui::Color normalColor_ = ui::Color::whiteColor();
    ui::Color highlightedColor_ = ui::Color::rgb255(200, 200, 200);
    ui::Color disabledColor_ = ui::Color::rgb255(122, 122, 122);
    int fontSize_ = 12;
};
