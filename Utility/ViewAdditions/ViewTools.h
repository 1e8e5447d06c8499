#pragma once

// Buttons and labels made in one call. Main thread only; button actions run inside the touch dispatch.

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class Image;
class Label;
} // namespace ui

class ViewTools {
public:
    ViewTools() = delete;
    using Image = std::shared_ptr<ui::Image>;

    // A custom button with a zero frame: titles and background images for the normal, highlighted and
    // disabled states, and the action for touch-up-inside keyed by `target` (removeTarget(target) drops it).
    static std::shared_ptr<ui::Button> buttonWithTitleDownTitleDisableTitleNormalImgDownImgDisableImgTargetClick(
        const std::optional<std::string>& title, const std::optional<std::string>& downTitle,
        const std::optional<std::string>& disableTitle, Image normalImg, Image downImg, Image disableImg,
        const void* target, ui::Control::Action click);
    // The disabled title is the title and the disabled image the normal image.
    static std::shared_ptr<ui::Button>
    buttonWithTitleDownTitleNormalImgDownImgTargetClick(const std::optional<std::string>& title,
                                                        const std::optional<std::string>& downTitle, Image normalImg,
                                                        Image downImg, const void* target, ui::Control::Action click);
    // The highlighted title is the title.
    static std::shared_ptr<ui::Button>
    buttonWithTitleNormalImgDownImgTargetClick(const std::optional<std::string>& title, Image normalImg, Image downImg,
                                               const void* target, ui::Control::Action click);
    // The title in all three states.
    static std::shared_ptr<ui::Button>
    buttonWithTitleNormalImgDownImgDisableImgTargetClick(const std::optional<std::string>& title, Image normalImg,
                                                         Image downImg, Image disableImg, const void* target,
                                                         ui::Control::Action click);
    // The title for the normal and highlighted states.
    static std::shared_ptr<ui::Button> buttonWithTitleDisableTitleNormalImgDownImgDisableImgTargetClick(
        const std::optional<std::string>& title, const std::optional<std::string>& disableTitle, Image normalImg,
        Image downImg, Image disableImg, const void* target, ui::Control::Action click);
    // A zero-frame label with a clear background.
    static std::shared_ptr<ui::Label> labelWithTextTextColorFont(const std::string& text, const ui::Color& textColor,
                                                                 const ui::Font& font);
};
