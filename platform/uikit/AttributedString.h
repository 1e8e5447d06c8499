#pragma once

// ui::AttributedString: a text with a font and a colour per range (what the attributed-text label shows; no
// links). Ranges count UTF-16 units, as the platform's did. Value type: any thread may copy it.

#include "platform/foundation/Strings.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextMeasurer.h"

#include <string>
#include <vector>

namespace ui {

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, Font font = Font::systemFont(17), Color color = Color::blackColor());

    const std::string& string() const { return text_; }
    std::size_t length() const { return units_.size(); } // UTF-16 units

    // Out-of-range parts of a range are ignored; a range that splits a surrogate pair widens to the pair.
    void setFont(const Font& font, ns::Range range);
    void setColor(const Color& color, ns::Range range);
    void setFont(const Font& font) { setFont(font, {0, length()}); }
    void setColor(const Color& color) { setColor(color, {0, length()}); }

    Font fontAt(std::size_t location) const;
    Color colorAt(std::size_t location) const;

    // Maximal runs of equal attributes, in order (what the measurer and the renderer take).
    std::vector<TextRun> runs() const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    struct Unit {
        std::size_t byteOffset = 0; // where this unit's code point starts in text_
        std::size_t font = 0;       // index into fonts_
        std::size_t color = 0;      // index into colors_
        friend bool operator==(const Unit&, const Unit&) = default;
    };
    template <class T> static std::size_t intern(std::vector<T>& table, const T& value);
    std::pair<std::size_t, std::size_t> clamp(ns::Range range) const;

    std::string text_;
    std::vector<Unit> units_;
    std::vector<Font> fonts_{Font::systemFont(17)};
    std::vector<Color> colors_{Color::blackColor()};
};

} // namespace ui
