/*
 * Replaces the system control's pictures, title attributes and border in one call,
 * setTintColorWithFrame. Nothing is restyled until that call, and a later change of title size
 * needs another one.
 */
#include "ui/NQUI7SgementedControl.h"

#include "Utility/ViewAdditions/ColorImages.h"
#include "Utility/ViewAdditions/NQWobble.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Layer.h"

NQUI7SgementedControl::NQUI7SgementedControl() = default;

NQUI7SgementedControl::NQUI7SgementedControl(const ui::Rect& frame) {
    setFrame(frame);
}

void NQUI7SgementedControl::setTintColorWithFrame(const ui::Color& color, const ui::Rect& frame) {
    setBackgroundImageForStateBarMetrics(imageOfColor(ui::Color::clearColor()), ui::ControlStateNormal,
                                         ui::BarMetrics::Default);
    // The picture is 10 points wide, which leaves 2 flat points between its two 4-point corners.
    // Of the passed frame only the height is used; the control is not resized.
    setBackgroundImageForStateBarMetrics(
        NQWobble::roundedImageWithSizeColorRadius(ui::Size{10, frame.size.height}, &color, 4), ui::ControlStateSelected,
        ui::BarMetrics::Default);

    // An unset size is 0 and so falls back to the default.
    const ui::Font font = ui::Font::systemFont(fontSize_ < 1 ? kDefaultFontSize : fontSize_);
    setTitleTextAttributesForState(ui::TitleAttributes{font, color}, ui::ControlStateNormal);
    setTitleTextAttributesForState(ui::TitleAttributes{font, ui::Color::whiteColor()}, ui::ControlStateSelected);

    // One divider picture serves both sides of the normal state here.
    setDividerImage(imageOfColor(color));

    layer()->setCornerRadius(4);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(color);
}
