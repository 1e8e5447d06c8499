#include "platform/uikit/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/uikit/PangoTextMeasurer.h"

namespace ui {

namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<TextMeasurer>& sharedSlot() {
    static std::shared_ptr<TextMeasurer> slot;
    return slot;
}

// One code point of UTF-8 from text at pos; advances pos. Invalid bytes count as one character.
std::string nextChar(const std::string& text, std::size_t& pos) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    n = std::min(n, text.size() - pos);
    std::string ch = text.substr(pos, n);
    pos += n;
    return ch;
}

bool isWide(const std::string& ch) {
    return static_cast<unsigned char>(ch[0]) >= 0x80;
}

double lineWidth(const std::vector<std::string>& chars, double size) {
    double w = 0;
    for (const auto& ch : chars) {
        w += isWide(ch) ? size : size * 0.5;
    }
    return w;
}

std::string joinChars(const std::vector<std::string>& chars) {
    std::string s;
    for (const auto& ch : chars) {
        s += ch;
    }
    return s;
}

// Trailing spaces hang past the edge, as the platform's wrapping let them.
double visibleWidth(std::vector<std::string> chars, double size) {
    while (!chars.empty() && chars.back() == " ") {
        chars.pop_back();
    }
    return lineWidth(chars, size);
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
           mode == LineBreakMode::MiddleTruncation;
}

// Lines allowed by a height (at least one) and a cap; 0 = unlimited.
int lineCap(double height, double lineH, int maxLines) {
    int cap = maxLines > 0 ? maxLines : 0;
    if (height > 0 && std::isfinite(height) && lineH > 0 && height / lineH < 1e6) {
        int fit = std::max(1, static_cast<int>(std::floor(height / lineH + 1e-9)));
        cap = cap > 0 ? std::min(cap, fit) : fit;
    }
    return cap;
}

} // namespace

std::shared_ptr<TextMeasurer> TextMeasurer::shared() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<PangoTextMeasurer>();
    }
    return slot;
}

std::shared_ptr<TextMeasurer> TextMeasurer::exchangeShared(std::shared_ptr<TextMeasurer> replacement) {
    std::lock_guard lock(sharedMutex());
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(replacement);
    return previous;
}

std::vector<std::string> FixedTextMeasurer::lines(const std::string& text, const Font& font, double width,
                                                  LineBreakMode mode) {
    const double size = font.pointSize();
    const bool bounded = width > 0 && std::isfinite(width);
    std::vector<std::string> out;
    std::vector<std::string> line;
    std::size_t pos = 0;
    auto flush = [&] {
        out.push_back(joinChars(line));
        line.clear();
    };
    while (pos <= text.size()) {
        // One hard line.
        std::vector<std::string> chars;
        while (pos < text.size() && text[pos] != '\n') {
            chars.push_back(nextChar(text, pos));
        }
        bool more = pos < text.size();
        ++pos;
        if (!bounded) {
            line = chars;
            flush();
        } else {
            // Tokens: one wide character, or a run of narrow non-spaces with its trailing spaces.
            std::vector<std::vector<std::string>> tokens;
            for (std::size_t i = 0; i < chars.size();) {
                std::vector<std::string> tok;
                if (mode == LineBreakMode::CharacterWrap || isWide(chars[i])) {
                    tok.push_back(chars[i++]);
                } else {
                    while (i < chars.size() && !isWide(chars[i]) && chars[i] != " ") {
                        tok.push_back(chars[i++]);
                    }
                }
                while (i < chars.size() && chars[i] == " ") {
                    tok.push_back(chars[i++]);
                }
                tokens.push_back(std::move(tok));
            }
            for (auto& tok : tokens) {
                std::vector<std::string> candidate = line;
                candidate.insert(candidate.end(), tok.begin(), tok.end());
                if (visibleWidth(candidate, size) <= width + 1e-9) {
                    line = std::move(candidate);
                    continue;
                }
                if (!line.empty()) {
                    flush();
                }
                if (visibleWidth(tok, size) <= width + 1e-9) {
                    line = tok;
                    continue;
                }
                // A word longer than the line breaks between characters.
                for (auto& ch : tok) {
                    line.push_back(ch);
                    if (visibleWidth(line, size) > width + 1e-9 && line.size() > 1) {
                        line.pop_back();
                        flush();
                        line.push_back(ch);
                    }
                }
            }
            flush();
        }
        if (!more) {
            break;
        }
    }
    return out;
}

Size FixedTextMeasurer::sizeOfLine(const std::string& text, const Font& font) {
    return sizeOfText(text, font, {0, 0}, LineBreakMode::WordWrap);
}

Size FixedTextMeasurer::sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                                   int maxLines) {
    if (text.empty()) {
        return {};
    }
    const double size = font.pointSize();
    auto all = lines(text, font, constraint.width, mode);
    int cap = lineCap(constraint.height, lineHeight(font), maxLines);
    std::size_t count = cap > 0 ? std::min<std::size_t>(all.size(), static_cast<std::size_t>(cap)) : all.size();
    double w = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::string> chars;
        for (std::size_t p = 0; p < all[i].size();) {
            chars.push_back(nextChar(all[i], p));
        }
        w = std::max(w, visibleWidth(chars, size));
    }
    if (constraint.width > 0 && (count < all.size() || truncates(mode))) {
        w = std::min(w, constraint.width);
    }
    return {w, static_cast<double>(count) * lineHeight(font)};
}

int FixedTextMeasurer::numberOfLines(const std::string& text, const Font& font, double width, LineBreakMode mode) {
    if (text.empty()) {
        return 0;
    }
    return static_cast<int>(lines(text, font, width, mode).size());
}

Size FixedTextMeasurer::sizeOfRuns(const std::vector<TextRun>& runs, double width) {
    // Runs measured one after another on one line each font; good enough for arithmetic tests.
    std::string all;
    double size = 0;
    for (const auto& r : runs) {
        all += r.text;
        size = std::max(size, r.font.pointSize());
    }
    return sizeOfText(all, Font::systemFont(size), {width, 0}, LineBreakMode::WordWrap);
}

} // namespace ui
