#pragma once

// Buttons and labels made in one call. Every button made here sends its action on touch-up-inside; `target`
// is the action's owner for removeTarget. Main thread only; actions run inside the touch dispatch.

#include "platform/uikit/Color.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextMeasurer.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Image;
class Label;
class View;
} // namespace ui

class UIButtonConstructor {
public:
    UIButtonConstructor() = delete;
    using Image = std::shared_ptr<ui::Image>;

    // The normal image; the highlight image for the highlighted and selected states; backgrounds of the frame's
    // size: clear for normal, accent blue for highlighted.
    static std::shared_ptr<ui::Button> createButtonWithFrameNormalImageHighlightImageTargetSelector(
        const ui::Rect& frame, Image normalImage, Image highlightImage, const void* target, ui::Control::Action action);
    // The image for normal; backgrounds clear for normal, accent blue for selected and highlighted.
    static std::shared_ptr<ui::Button> createButtonWithFrameImageTargetSelector(const ui::Rect& frame, Image image,
                                                                                const void* target,
                                                                                ui::Control::Action action);
    // Background colour, normal title and title colour, the title label's font; the alignment is not used.
    static std::shared_ptr<ui::Button> createButtonWithFrameBackgroundColorTextTextColorTextAlignmentFontTargetSelector(
        const ui::Rect& frame, const ui::Color& backgroundColor, const std::string& text, const ui::Color& textColor,
        ui::TextAlignment alignment, const ui::Font& font, const void* target, ui::Control::Action action);
    // Background colour and the label as the button's subview.
    static std::shared_ptr<ui::Button>
    createButtonWithFrameBackgroundColorLabelTargetSelector(const ui::Rect& frame, const ui::Color& backgroundColor,
                                                            const std::shared_ptr<ui::Label>& label, const void* target,
                                                            ui::Control::Action action);
    // A zero-frame label.
    static std::shared_ptr<ui::Label> createLabelWithTextBackgroundColorTextColorTextAlignmentFont(
        const std::string& text, const ui::Color& backgroundColor, const ui::Color& textColor,
        ui::TextAlignment alignment, const ui::Font& font);
    // The three-line sign-in pitch stacked over the view's height in secondary grey, system font 15.
    static void createLabelsWithSuperview(ui::View& superview);
};
