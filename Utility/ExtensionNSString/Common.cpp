/*
 * Measures text in a box of the given width and scales the height by the lines that width needs.
 */
#include "Utility/ExtensionNSString/Common.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/TextMeasurer.h"

#include <algorithm>
#include <cmath>

ui::Size getAutoSizeSizeWithFontWithWidth(const std::string& text, int fontSize, int width) {
    // Leaving here for 0 or less also keeps the division and remainder by `width` below from
    // dividing by zero.
    if (width <= 0) {
        return {};
    }
    const ui::Size measured = ui::TextMeasurer::shared()->sizeOfText(
        text, ui::Font::systemFont(fontSize), ui::Size{static_cast<double>(width), 480}, ui::LineBreakMode::WordWrap);
    const long whole = static_cast<long>(measured.width);
    const long lines = whole / width + (whole % width != 0 ? 1 : 0);
    return ui::Size{std::trunc(std::min(static_cast<double>(width), measured.width)),
                    measured.height * static_cast<double>(lines)};
}
