/*
 * Creates buttons and labels already filled with their content but with a zero frame, so the
 * caller has to size and place them. The button makers all end in the one that takes a title and
 * an image for each of three states; the shorter ones only choose which arguments stand in for
 * those left out. A change to that one therefore reaches every button made here.
 */
#include "Utility/ViewAdditions/ViewTools.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

std::shared_ptr<ui::Button> ViewTools::buttonWithTitleDownTitleDisableTitleNormalImgDownImgDisableImgTargetClick(
    const std::optional<std::string>& title, const std::optional<std::string>& downTitle,
    const std::optional<std::string>& disableTitle, Image normalImg, Image downImg, Image disableImg,
    const void* target, ui::Control::Action click) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(ui::Rect());
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setTitleForState(downTitle, ui::ControlStateHighlighted);
    button->setTitleForState(disableTitle, ui::ControlStateDisabled);
    button->setBackgroundImageForState(std::move(normalImg), ui::ControlStateNormal);
    button->setBackgroundImageForState(std::move(downImg), ui::ControlStateHighlighted);
    button->setBackgroundImageForState(std::move(disableImg), ui::ControlStateDisabled);
    // An empty action registers nothing, which leaves a button without a touch handler from here.
    if (click) {
        button->addTarget(target, std::move(click), ui::ControlEventTouchUpInside);
    }
    return button;
}

// `normalImg` is passed twice and so is copied: the order in which arguments are evaluated is
// unspecified, and moving it in one place could leave the other with an empty pointer.
std::shared_ptr<ui::Button> ViewTools::buttonWithTitleDownTitleNormalImgDownImgTargetClick(
    const std::optional<std::string>& title, const std::optional<std::string>& downTitle, Image normalImg,
    Image downImg, const void* target, ui::Control::Action click) {
    return buttonWithTitleDownTitleDisableTitleNormalImgDownImgDisableImgTargetClick(
        title, downTitle, title, normalImg, std::move(downImg), normalImg, target, std::move(click));
}

// Goes through the maker above, so the disabled state also takes the title and the normal image.
// The title therefore never changes with the state; only the highlighted background differs.
std::shared_ptr<ui::Button>
ViewTools::buttonWithTitleNormalImgDownImgTargetClick(const std::optional<std::string>& title, Image normalImg,
                                                      Image downImg, const void* target, ui::Control::Action click) {
    return buttonWithTitleDownTitleNormalImgDownImgTargetClick(title, title, std::move(normalImg), std::move(downImg),
                                                               target, std::move(click));
}

// Calls the full maker directly, because the shorter one would put the normal image in place of
// `disableImg`. Each image is used once and can be moved.
std::shared_ptr<ui::Button>
ViewTools::buttonWithTitleNormalImgDownImgDisableImgTargetClick(const std::optional<std::string>& title,
                                                                Image normalImg, Image downImg, Image disableImg,
                                                                const void* target, ui::Control::Action click) {
    return buttonWithTitleDownTitleDisableTitleNormalImgDownImgDisableImgTargetClick(
        title, title, title, std::move(normalImg), std::move(downImg), std::move(disableImg), target, std::move(click));
}

// Only the disabled title differs from the normal one, for a button whose wording changes when it
// can't be pressed.
std::shared_ptr<ui::Button> ViewTools::buttonWithTitleDisableTitleNormalImgDownImgDisableImgTargetClick(
    const std::optional<std::string>& title, const std::optional<std::string>& disableTitle, Image normalImg,
    Image downImg, Image disableImg, const void* target, ui::Control::Action click) {
    return buttonWithTitleDownTitleDisableTitleNormalImgDownImgDisableImgTargetClick(
        title, title, disableTitle, std::move(normalImg), std::move(downImg), std::move(disableImg), target,
        std::move(click));
}

// The text may be set before the label has any size; nothing here measures it, so the frame stays
// zero until the caller sets one.
std::shared_ptr<ui::Label> ViewTools::labelWithTextTextColorFont(const std::string& text, const ui::Color& textColor,
                                                                 const ui::Font& font) {
    auto label = std::make_shared<ui::Label>(ui::Rect());
    label->setText(text);
    label->setFont(font);
    label->setTextColor(textColor);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}
