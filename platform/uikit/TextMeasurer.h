#pragma once

// Measures text for layout. One swappable shared instance: the default lays text out with Pango over the
// pinned WenQuanYi Micro Hei (PangoTextMeasurer, which the renderer also draws from, so layout and pixels
// agree); arithmetic tests install FixedTextMeasurer. Main thread only.

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

// The platform's numbers.
enum class LineBreakMode : int {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };

// One run of attributed text.
struct TextRun {
    std::string text;
    Font font;
    Color color = Color::blackColor();
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    static std::shared_ptr<TextMeasurer> shared(); // a PangoTextMeasurer unless replaced
    static std::shared_ptr<TextMeasurer> exchangeShared(std::shared_ptr<TextMeasurer> replacement);

    // One line, never wrapped (line breaks in the text still start new lines).
    virtual Size sizeOfLine(const std::string& text, const Font& font) = 0;
    // Wrapped within constraint.width (word wrap for WordWrap, character wrap for CharacterWrap, a single
    // line for the clip and truncation modes). The height is in whole lines and never exceeds
    // constraint.height (at least one line); maxLines > 0 caps the lines. The width is the widest line,
    // at most constraint.width.
    virtual Size sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                            int maxLines = 0) = 0;
    // Lines the text takes when wrapped in width (0 for "").
    virtual int numberOfLines(const std::string& text, const Font& font, double width, LineBreakMode mode) = 0;
    // Attributed runs wrapped by words within width.
    virtual Size sizeOfRuns(const std::vector<TextRun>& runs, double width) = 0;
    // Where a caret after the text's last character stands (left-aligned layout, wrapped in width; <= 0: not
    // wrapped): x from the line's start, y the top of its line (whole lines of lineHeight). {0, 0} for "".
    virtual Point endOfText(const std::string& text, const Font& font, double width, LineBreakMode mode) = 0;

    virtual double lineHeight(const Font& font) = 0;
    virtual double ascender(const Font& font) = 0;
    virtual double descender(const Font& font) = 0; // negative
};

// For tests of layout arithmetic: a CJK character (and any non-ASCII character) is size wide, an ASCII
// character size x 0.5, a line size x 1.2 tall. Word wrap breaks after spaces and between CJK characters.
class FixedTextMeasurer : public TextMeasurer {
public:
    Size sizeOfLine(const std::string& text, const Font& font) override;
    Size sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                    int maxLines = 0) override;
    int numberOfLines(const std::string& text, const Font& font, double width, LineBreakMode mode) override;
    Size sizeOfRuns(const std::vector<TextRun>& runs, double width) override;
    Point endOfText(const std::string& text, const Font& font, double width, LineBreakMode mode) override;
    double lineHeight(const Font& font) override { return font.pointSize() * 1.2; }
    double ascender(const Font& font) override { return font.pointSize(); }
    double descender(const Font& font) override { return -font.pointSize() * 0.2; }

    // The lines text breaks into (shared with tests).
    std::vector<std::string> lines(const std::string& text, const Font& font, double width, LineBreakMode mode);
};

} // namespace ui
