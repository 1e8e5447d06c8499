#pragma once

// ui::Label: one text (or an attributed text) in one font and colour, centred vertically in its bounds, laid
// out and measured by the shared ui::TextMeasurer so layout and pixels agree. Not interactive by default.
// Main thread only.

#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/View.h"

#include <optional>
#include <string>

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    std::string className() const override { return "UILabel"; }

    const std::string& text() const { return text_; }
    // Replaces any attributed text.
    virtual void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    // Its runs win over font and textColor while set; text() answers its characters.
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; } // 0 = as many as needed
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Shrinks the font (down to the minimum) to fit one line into the width when drawing.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size) { minimumFontSize_ = size; }

    // The text's size within size (a zero or negative width is unlimited); "" is 0 x 0.
    Size sizeThatFits(Size size) const override;
    // Where the text lands in bounds: the measured size, centred vertically, placed by the alignment.
    Rect textRectForBounds(const Rect& bounds) const;

    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;
    std::vector<std::string> displayedTexts() const override;

private:
    // The mode lines wrap by when more than one line is allowed.
    LineBreakMode wrapMode() const;
    Color currentColor() const;
    Font fittedFont(double width) const;

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    std::optional<Color> highlightedTextColor_;
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    bool highlighted_ = false;
    bool enabled_ = true;
    bool adjustsFontSize_ = false;
    double minimumFontSize_ = 0;
};

} // namespace ui
