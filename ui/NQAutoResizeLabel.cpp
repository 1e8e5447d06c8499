/*
 * Fits the label's height to its text by estimating the line count from the one-line width, so
 * font, width and limit must be set before the text.
 */
#include "ui/NQAutoResizeLabel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"

#include <cmath>

NQAutoResizeLabel::NQAutoResizeLabel() = default;

NQAutoResizeLabel::NQAutoResizeLabel(const ui::Rect& frame) : ui::Label(frame) {}

void NQAutoResizeLabel::setText(const std::string& text) {
    const bool blank = isBlankString(text);
    ui::Label::setText(blank ? std::string() : text);
    const ui::Size line = ui::TextMeasurer::shared()->sizeOfLine(ui::Label::text(), font());
    ui::Rect rect = frame();
    int lines = 1;
    if (!blank) {
        // A zero-width label would need unboundedly many lines: the limit then.
        const double needed = rect.size.width > 0 ? std::trunc(line.width / rect.size.width + 1) : INFINITY;
        // A 250 wide text in a 100 wide label gives trunc(3.5) = 3 lines; a limit of 0 gives
        // height 0.
        lines = needed >= nMaxLines_ ? nMaxLines_ : static_cast<int>(needed);
    }
    setNumberOfLines(lines);
    rect.size.height = lines * line.height;
    setFrame(rect);
}
