/*
 * Builds configured controls from the values of one call and keeps no state between calls. The
 * button factories all start from makeButton, which wires the touch action, and then add the
 * images, colours or label of their variant. The label functions stand apart: one hands back a
 * label for the caller to place, the other adds its labels straight to the given view.
 */
#include "ui/UIButtonConstructor.h"

#include "Utility/ViewAdditions/ImageExtensions.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "ui/Palette.h"

namespace {

std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const void* target, ui::Control::Action action) {
    auto button = std::make_shared<ui::Button>(frame);
    // An empty action registers nothing, so the button is still returned but has no handler until
    // the caller adds one.
    if (action) {
        button->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    }
    return button;
}

} // namespace

std::shared_ptr<ui::Button> UIButtonConstructor::createButtonWithFrameNormalImageHighlightImageTargetSelector(
    const ui::Rect& frame, Image normalImage, Image highlightImage, const void* target, ui::Control::Action action) {
    auto button = makeButton(frame, target, std::move(action));
    button->setImageForState(std::move(normalImage), ui::ControlStateNormal);
    // Copied, not moved, because the selected state on the next line needs the same pointer;
    // moving it here would pass null there.
    button->setImageForState(highlightImage, ui::ControlStateHighlighted);
    button->setImageForState(highlightImage, ui::ControlStateSelected);
    // The fill images take the frame's size at this moment; changing the button's frame later does
    // not make new ones.
    button->setBackgroundImageForState(imageWithColorSize(ui::Color::clearColor(), frame.size), ui::ControlStateNormal);
    button->setBackgroundImageForState(imageWithColorSize(palette::brandBlue(), frame.size),
                                       ui::ControlStateHighlighted);
    return button;
}

std::shared_ptr<ui::Button> UIButtonConstructor::createButtonWithFrameImageTargetSelector(const ui::Rect& frame,
                                                                                          Image image,
                                                                                          const void* target,
                                                                                          ui::Control::Action action) {
    auto button = makeButton(frame, target, std::move(action));
    button->setImageForState(std::move(image), ui::ControlStateNormal);
    button->setBackgroundImageForState(imageWithColorSize(ui::Color::clearColor(), frame.size), ui::ControlStateNormal);
    // One image serves both states, so selected and highlighted look the same and the fill is
    // built once.
    const auto blue = imageWithColorSize(palette::brandBlue(), frame.size);
    button->setBackgroundImageForState(blue, ui::ControlStateSelected);
    button->setBackgroundImageForState(blue, ui::ControlStateHighlighted);
    return button;
}

std::shared_ptr<ui::Button>
UIButtonConstructor::createButtonWithFrameBackgroundColorTextTextColorTextAlignmentFontTargetSelector(
    const ui::Rect& frame, const ui::Color& backgroundColor, const std::string& text, const ui::Color& textColor,
    ui::TextAlignment /*alignment*/, const ui::Font& font, const void* target, ui::Control::Action action) {
    auto button = makeButton(frame, target, std::move(action));
    button->setBackgroundColor(backgroundColor);
    button->setTitleForState(text, ui::ControlStateNormal);
    button->setTitleColorForState(textColor, ui::ControlStateNormal);
    // The font belongs to the title label rather than to a state, unlike the title and its colour,
    // which are set for normal.
    button->titleLabel()->setFont(font);
    return button;
}

std::shared_ptr<ui::Button> UIButtonConstructor::createButtonWithFrameBackgroundColorLabelTargetSelector(
    const ui::Rect& frame, const ui::Color& backgroundColor, const std::shared_ptr<ui::Label>& label,
    const void* target, ui::Control::Action action) {
    auto button = makeButton(frame, target, std::move(action));
    button->setBackgroundColor(backgroundColor);
    // A null label is accepted and leaves a plain coloured button. The label's frame is not
    // touched here, so its position and size inside the button must come from the caller.
    if (label) {
        button->addSubview(label);
    }
    return button;
}

std::shared_ptr<ui::Label> UIButtonConstructor::createLabelWithTextBackgroundColorTextColorTextAlignmentFont(
    const std::string& text, const ui::Color& backgroundColor, const ui::Color& textColor, ui::TextAlignment alignment,
    const ui::Font& font) {
    // The text does not size the label: the caller has to give it a frame before it takes up any
    // room.
    auto label = std::make_shared<ui::Label>(ui::Rect());
    label->setText(text);
    label->setBackgroundColor(backgroundColor);
    label->setTextColor(textColor);
    label->setTextAlignment(alignment);
    label->setFont(font);
    return label;
}

void UIButtonConstructor::createLabelsWithSuperview(ui::View& superview) {
    static const char* const kLines[] = {"登录可享受云播放记录、追剧提醒、极速", "下载、多屏互动和1080P速递服务，",
                                         "VIP会员可享专属片库、高清无广告体验。"};
    const ui::Size size = superview.frame().size;
    // The height is read once, so the view needs its final size before the call. A height of 90
    // gives rows of 30 at y 0, 30 and 60. Each call adds three more labels.
    const double third = size.height / 3;
    for (int i = 0; i < 3; ++i) {
        auto label = std::make_shared<ui::Label>(ui::Rect(0, third * i, size.width, third));
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextColor(palette::greyText());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setFont(ui::Font::systemFont(15));
        label->setText(kLines[i]);
        superview.addSubview(label);
    }
}
