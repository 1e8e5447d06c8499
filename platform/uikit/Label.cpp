/*
 * Measures and draws plain or attributed text, centred vertically and aligned horizontally in the
 * label's bounds. Setters store a value and request a redraw; drawing asks textRectForBounds for
 * the vertical placement, then draws an optional shadow and the text over it. Plain text has a
 * single-line path, which may shrink the font, and a wrapping path for other line counts.
 * Measuring and drawing must choose the same font and wrap mode, or the text will not fit its
 * rectangle.
 */
#include "platform/uikit/Label.h"

#include "platform/uikit/GraphicsContext.h"

#include <algorithm>

namespace ui {

namespace {
// Large but finite, for a width or height that should not constrain the measurement.
constexpr double kUnlimited = 1e7;
}

Label::Label() : Label(Rect()) {}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(const std::string& text) {
    // Equal text still goes through when attributed text is set, because plain text has to replace
    // its styling.
    if (text == text_ && !attributed_) {
        return;
    }
    text_ = text;
    attributed_.reset();
    noteVisualChange();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    // text_ mirrors the attributed string, so the empty checks in drawContent and displayedTexts
    // serve both kinds. It is read before the move below empties the argument.
    text_ = text ? text->string() : std::string();
    attributed_ = std::move(text);
    noteVisualChange();
}

void Label::setFont(const Font& font) {
    font_ = font;
    noteVisualChange();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    noteVisualChange();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
    highlightedTextColor_ = color;
    noteVisualChange();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    noteVisualChange();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0. Only exactly 1 selects the single-line path.
    numberOfLines_ = std::max(0, lines);
    noteVisualChange();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    noteVisualChange();
}

void Label::setShadowColor(std::optional<Color> color) {
    shadowColor_ = color;
    noteVisualChange();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    noteVisualChange();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    noteVisualChange();
}

void Label::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    noteVisualChange();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    noteVisualChange();
}

LineBreakMode Label::wrapMode() const {
    // Modes other than character wrap break at words here; the mode as set reaches the drawing
    // code only for a single line.
    return lineBreakMode_ == LineBreakMode::CharacterWrap ? LineBreakMode::CharacterWrap : LineBreakMode::WordWrap;
}

Color Label::currentColor() const {
    // Highlighting wins over the disabled look, so a disabled label with a highlight colour draws
    // it at full strength.
    if (highlighted_ && highlightedTextColor_) {
        return *highlightedTextColor_;
    }
    if (!enabled_) {
        // Halves the existing alpha instead of setting it: 0.8 becomes 0.4.
        return textColor_.colorWithAlphaComponent(textColor_.alpha() * 0.5);
    }
    return textColor_;
}

Font Label::fittedFont(double width) const {
    // Shrinking applies to single-line labels only, and a width of zero or less gives nothing to
    // fit to.
    if (!adjustsFontSize_ || numberOfLines_ != 1 || width <= 0) {
        return font_;
    }
    auto measurer = TextMeasurer::shared();
    // At least 1 point, so a minimum of 0 cannot shrink the font to nothing.
    double floor = std::max(1.0, minimumFontSize_);
    Font font = font_;
    // Tries one point less each time until the line fits or the floor is reached: from 12.5 with a
    // floor of 11 it tries 11.5, then 11. At the floor the text may still be too wide. A font
    // already below the floor is returned unchanged.
    while (font.pointSize() > floor && measurer->sizeOfLine(text_, font).width > width) {
        font = font.fontWithSize(std::max(floor, font.pointSize() - 1));
    }
    return font;
}

Size Label::sizeThatFits(Size size) const {
    auto measurer = TextMeasurer::shared();
    double width = size.width > 0 ? size.width : kUnlimited;
    if (attributed_) {
        if (attributed_->length() == 0) {
            return {};
        }
        return measurer->sizeOfRuns(attributed_->runs(), width);
    }
    if (text_.empty()) {
        return {};
    }
    // Uses the unshrunk font and ignores the offered width, so the answer is the natural size of
    // the line even when font fitting is on.
    if (numberOfLines_ == 1) {
        return measurer->sizeOfLine(text_, font_);
    }
    return measurer->sizeOfText(text_, font_, {width, kUnlimited}, wrapMode(), numberOfLines_);
}

Rect Label::textRectForBounds(const Rect& bounds) const {
    auto measurer = TextMeasurer::shared();
    Size size;
    if (attributed_) {
        if (attributed_->length() > 0) {
            size = measurer->sizeOfRuns(attributed_->runs(), bounds.width());
        }
    } else if (!text_.empty()) {
        if (numberOfLines_ == 1) {
            // The same fitted font as in drawContent, so the rectangle matches what is drawn.
            size = measurer->sizeOfLine(text_, fittedFont(bounds.width()));
        } else {
            size = measurer->sizeOfText(text_, font_, bounds.size, wrapMode(), numberOfLines_);
        }
    }
    // Clamped before aligning, so overlong text starts at the left edge instead of outside the
    // bounds.
    size.width = std::min(size.width, bounds.width());
    size.height = std::min(size.height, bounds.height());
    double x = bounds.minX();
    if (alignment_ == TextAlignment::Center) {
        x += (bounds.width() - size.width) / 2;
    } else if (alignment_ == TextAlignment::Right) {
        x = bounds.maxX() - size.width;
    }
    // In bounds 200 by 44, centred text of 80 by 20 starts 60 from the left and 12 from the top.
    return {x, bounds.minY() + (bounds.height() - size.height) / 2, size.width, size.height};
}

void Label::drawContent(GraphicsContext& ctx, const Rect& bounds) {
    if (text_.empty()) {
        return;
    }
    Rect textRect = textRectForBounds(bounds);
    // The whole width, so the drawing code aligns the lines the same way the measurement placed them.
    Rect rect{bounds.minX(), textRect.minY(), bounds.width(), textRect.height()};
    // Shared by the shadow and the text. An override colour replaces the colour of every run, so a
    // shadow of multicoloured text has one colour; runs is a local copy, which leaves the stored
    // text alone.
    auto draw = [&](const Rect& r, std::optional<Color> overrideColor) {
        if (attributed_) {
            auto runs = attributed_->runs();
            if (overrideColor) {
                for (auto& run : runs) {
                    run.color = *overrideColor;
                }
            }
            ctx.drawRuns(runs, r, alignment_, numberOfLines_);
        } else if (numberOfLines_ == 1) {
            // Fitted to the full bounds width, as the measurement was.
            ctx.drawText(text_, r, fittedFont(bounds.width()), overrideColor.value_or(currentColor()), alignment_,
                         lineBreakMode_, 1);
        } else {
            ctx.drawText(text_, r, font_, overrideColor.value_or(currentColor()), alignment_, wrapMode(),
                         numberOfLines_);
        }
    };
    // Drawn first so that the text covers it.
    if (shadowColor_ && !shadowColor_->isClear()) {
        draw(rect.offsetBy(shadowOffset_.width, shadowOffset_.height), shadowColor_);
    }
    draw(rect, std::nullopt);
}

std::vector<std::string> Label::displayedTexts() const {
    if (text_.empty()) {
        return {};
    }
    return {text_};
}

} // namespace ui
