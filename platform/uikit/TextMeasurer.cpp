/*
 * Hands out the shared measurer and implements the arithmetic one. Text is split into glyphs that
 * carry their font size, wrap groups the glyphs into lines, and the FixedTextMeasurer methods turn
 * those lines into sizes, line counts and a caret position. They share the one wrap function, so
 * they agree on where lines break. Nothing is cached: a call splits and wraps its text afresh.
 */
#include "platform/uikit/TextMeasurer.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/PangoTextMeasurer.h"
#include "platform/uikit/TextLineLimits.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ui {

namespace {

// One code point of UTF-8 from text at pos; advances pos. Invalid bytes count as one character.
std::string nextChar(const std::string& text, std::size_t& pos) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    // The lead byte alone gives the length: 0xe4 >> 4 is 0xe, so three bytes. A stray continuation
    // byte such as 0x80 matches no pattern and counts as one.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    // Text that ends inside a character yields the bytes that are left. With pos inside the text n
    // is at least 1, which is what lets appendGlyphs loop without an increment of its own.
    n = std::min(n, text.size() - pos);
    std::string ch = text.substr(pos, n);
    pos += n;
    return ch;
}

// A character with the size of its font: wide (non-ASCII) characters are one size across, ASCII half.
struct Glyph {
    std::string ch;
    double size = 0;
    bool wide() const { return static_cast<unsigned char>(ch[0]) >= 0x80; }
    double width() const { return wide() ? size : size * 0.5; }
};
using GlyphLine = std::vector<Glyph>;

void appendGlyphs(GlyphLine& out, const std::string& text, double size) {
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back({nextChar(text, pos), size});
    }
}

// Trailing spaces hang past the edge, as the platform's wrapping let them.
double visibleWidth(const GlyphLine& line) {
    // At size 10 "ab" with two spaces after it measures 10, not 20; a line of spaces alone
    // measures 0.
    std::size_t end = line.size();
    while (end > 0 && line[end - 1].ch == " ") {
        --end;
    }
    double w = 0;
    for (std::size_t i = 0; i < end; ++i) {
        w += line[i].width();
    }
    return w;
}

// A blank line holds no glyph to take a size from, since wrap drops the "\n", so the caller
// supplies the fallback.
double lineSize(const GlyphLine& line, double fallback) {
    double size = 0;
    for (const auto& g : line) {
        size = std::max(size, g.size);
    }
    return line.empty() ? fallback : size;
}

// Greedy wrapping: breaks after spaces and around wide characters (every character for character wrap); a
// word longer than the line breaks between characters; "\n" always breaks.
std::vector<GlyphLine> wrap(const GlyphLine& glyphs, double width, LineBreakMode mode) {
    // A zero, negative, infinite or NaN width turns wrapping off, and then only "\n" starts a new
    // line.
    const bool bounded = width > 0 && std::isfinite(width);
    std::vector<GlyphLine> out;
    std::size_t pos = 0;
    while (true) {
        GlyphLine chars;
        while (pos < glyphs.size() && glyphs[pos].ch != "\n") {
            chars.push_back(glyphs[pos++]);
        }
        // Tells a "\n" from the end of the text. A final "\n" therefore adds one empty line, and
        // empty input still gives one line. The step past the end below does no harm, because the
        // loop then stops.
        const bool more = pos < glyphs.size();
        ++pos;
        if (!bounded) {
            out.push_back(std::move(chars));
        } else {
            // A token is what must stay together, a word or one character, plus the spaces after
            // it. Keeping the spaces with the word before them lets them hang at the line's end
            // instead of indenting the next line.
            std::vector<GlyphLine> tokens;
            for (std::size_t i = 0; i < chars.size();) {
                GlyphLine tok;
                if (mode == LineBreakMode::CharacterWrap || chars[i].wide()) {
                    tok.push_back(chars[i++]);
                } else {
                    while (i < chars.size() && !chars[i].wide() && chars[i].ch != " ") {
                        tok.push_back(chars[i++]);
                    }
                }
                // Also what moves i past spaces that open a paragraph: the word loop above takes
                // none of them, so they become a token of their own.
                while (i < chars.size() && chars[i].ch == " ") {
                    tok.push_back(chars[i++]);
                }
                tokens.push_back(std::move(tok));
            }
            GlyphLine line;
            // At size 10 and width 30, "hello world" gives "hello " (25 visible) and then "world",
            // since both together would need 55.
            for (auto& tok : tokens) {
                GlyphLine candidate = line;
                candidate.insert(candidate.end(), tok.begin(), tok.end());
                // The small tolerance keeps rounding in the summed widths from pushing out a token
                // that fits exactly.
                if (visibleWidth(candidate) <= width + 1e-9) {
                    line = std::move(candidate);
                    continue;
                }
                if (!line.empty()) {
                    out.push_back(std::move(line));
                    line.clear();
                }
                if (visibleWidth(tok) <= width + 1e-9) {
                    line = tok;
                    continue;
                }
                // The line is empty here, so the long word starts at the left edge. At size 10 and
                // width 30, "abcdefgh" becomes "abcdef" and "gh".
                for (auto& g : tok) {
                    line.push_back(g);
                    // The size check lets a single glyph wider than the line stand alone; without
                    // it an empty line would be emitted before that glyph.
                    if (visibleWidth(line) > width + 1e-9 && line.size() > 1) {
                        line.pop_back();
                        out.push_back(std::move(line));
                        line.clear();
                        line.push_back(g);
                    }
                }
            }
            out.push_back(std::move(line));
        }
        if (!more) {
            break;
        }
    }
    return out;
}

} // namespace

std::shared_ptr<TextMeasurer> TextMeasurer::shared() {
    return ns::sharedInstance<TextMeasurer>().get([] { return std::make_shared<PangoTextMeasurer>(); });
}

std::shared_ptr<TextMeasurer> TextMeasurer::exchangeShared(std::shared_ptr<TextMeasurer> replacement) {
    return ns::sharedInstance<TextMeasurer>().exchange(std::move(replacement));
}

// Trailing spaces stay in the returned strings, while the "\n" characters do not. Empty text gives
// one empty string.
std::vector<std::string> FixedTextMeasurer::lines(const std::string& text, const Font& font, double width,
                                                  LineBreakMode mode) {
    GlyphLine glyphs;
    appendGlyphs(glyphs, text, font.pointSize());
    std::vector<std::string> out;
    for (const auto& line : wrap(glyphs, width, mode)) {
        std::string s;
        for (const auto& g : line) {
            s += g.ch;
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Width 0 makes wrap leave the line whole.
Size FixedTextMeasurer::sizeOfLine(const std::string& text, const Font& font) {
    return sizeOfText(text, font, {0, 0}, LineBreakMode::WordWrap);
}

Size FixedTextMeasurer::sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                                   int maxLines) {
    if (text.empty()) {
        return {};
    }
    GlyphLine glyphs;
    appendGlyphs(glyphs, text, font.pointSize());
    auto all = wrap(glyphs, constraint.width, mode);
    int cap = textLineCap(constraint.height, lineHeight(font), maxLines);
    // A cap of 0 or less means no limit. Lines past the cap count toward neither the height nor
    // the width.
    std::size_t count = cap > 0 ? std::min<std::size_t>(all.size(), static_cast<std::size_t>(cap)) : all.size();
    double w = 0;
    for (std::size_t i = 0; i < count; ++i) {
        w = std::max(w, visibleWidth(all[i]));
    }
    // A width of 0 or less means unlimited, so it must not serve as a ceiling here.
    if (constraint.width > 0 && (count < all.size() || lineBreakModeTruncates(mode))) {
        w = std::min(w, constraint.width);
    }
    return {w, static_cast<double>(count) * lineHeight(font)};
}

int FixedTextMeasurer::numberOfLines(const std::string& text, const Font& font, double width, LineBreakMode mode) {
    // Needed because lines returns one empty string for empty text, which would count as 1.
    if (text.empty()) {
        return 0;
    }
    return static_cast<int>(lines(text, font, width, mode).size());
}

Point FixedTextMeasurer::endOfText(const std::string& text, const Font& font, double width, LineBreakMode mode) {
    auto all = lines(text, font, width, mode);
    if (all.empty()) {
        return {};
    }
    // The subtraction is unsigned, so an empty list has to leave before it. At size 10, "ab\n" has
    // two lines and puts the caret at y = 12.
    const double y = static_cast<double>(all.size() - 1) * lineHeight(font);
    return {sizeOfLine(all.back(), font).width, y};
}

Size FixedTextMeasurer::sizeOfRuns(const std::vector<TextRun>& runs, double width) {
    // Each character keeps its run's size; a line is as tall as its largest character allows (size x 1.2).
    GlyphLine glyphs;
    double fallback = 0;
    // The largest run size also stands in for blank lines. With "a\n\nb" at size 10 followed by
    // "c" at size 20, unwrapped, the lines are 12, 24 and 24 tall, 60 in all.
    for (const auto& r : runs) {
        appendGlyphs(glyphs, r.text, r.font.pointSize());
        fallback = std::max(fallback, r.font.pointSize());
    }
    if (glyphs.empty()) {
        return {};
    }
    double w = 0, h = 0;
    for (const auto& line : wrap(glyphs, width, LineBreakMode::WordWrap)) {
        w = std::max(w, visibleWidth(line));
        h += lineSize(line, fallback) * 1.2;
    }
    return {w, h};
}

} // namespace ui
