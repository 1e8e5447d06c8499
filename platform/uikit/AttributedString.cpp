/*
 * Stores a text with one record per UTF-16 unit, each holding the byte offset of its code point
 * and indexes into the font and colour tables. The setters turn a range into unit positions, find
 * or add the attribute in its table and write the index to those units. Reading the runs back
 * joins neighbouring units with equal indexes and cuts the UTF-8 text at their byte offsets.
 */
#include "platform/uikit/AttributedString.h"

#include <algorithm>

namespace ui {

namespace {
// Length in bytes of the UTF-8 sequence starting with lead (1 for stray bytes).
std::size_t sequenceLength(unsigned char lead) {
    // Tested from the highest lead down, since a four-byte lead would also pass the lower limits.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}
} // namespace

AttributedString::AttributedString(std::string text, Font font, Color color)
    : text_(std::move(text)), fonts_{std::move(font)}, colors_{color} {
    for (std::size_t i = 0; i < text_.size();) {
        // A sequence cut off by the end of the text is shortened to the bytes that are left.
        std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(text_[i])), text_.size() - i);
        units_.push_back({i, 0, 0});
        if (n == 4) {
            // The shared offset is what marks a pair: "a" followed by an emoji gives offsets 0, 1,
            // 1.
            units_.push_back({i, 0, 0}); // a surrogate pair: two units of one code point
        }
        i += n;
    }
}

// Equal values share one index, which lets runs be compared by index alone. Entries are only
// appended, so stored indexes stay valid.
template <class T> std::size_t AttributedString::intern(std::vector<T>& table, const T& value) {
    auto it = std::find(table.begin(), table.end(), value);
    if (it != table.end()) {
        return static_cast<std::size_t>(it - table.begin());
    }
    table.push_back(value);
    return table.size() - 1;
}

std::pair<std::size_t, std::size_t> AttributedString::clamp(ns::Range range) const {
    std::size_t begin = std::min(range.location, units_.size());
    // The length is limited before the addition, so a huge length cannot overflow the sum.
    std::size_t end = std::min(begin + std::min(range.length, units_.size()), units_.size());
    // Widen to whole code points.
    while (begin > 0 && units_[begin - 1].byteOffset == units_[begin].byteOffset) {
        --begin;
    }
    while (end > 0 && end < units_.size() && units_[end - 1].byteOffset == units_[end].byteOffset) {
        ++end;
    }
    return {begin, end};
}

void AttributedString::setFont(const Font& font, ns::Range range) {
    auto [begin, end] = clamp(range);
    std::size_t index = intern(fonts_, font);
    for (std::size_t i = begin; i < end; ++i) {
        units_[i].font = index;
    }
}

void AttributedString::setColor(const Color& color, ns::Range range) {
    auto [begin, end] = clamp(range);
    std::size_t index = intern(colors_, color);
    for (std::size_t i = begin; i < end; ++i) {
        units_[i].color = index;
    }
}

Font AttributedString::fontAt(std::size_t location) const {
    // Past the end, the answer is the first table entry, the font the text was created with.
    return location < units_.size() ? fonts_[units_[location].font] : fonts_.front();
}

Color AttributedString::colorAt(std::size_t location) const {
    return location < units_.size() ? colors_[units_[location].color] : colors_.front();
}

std::vector<TextRun> AttributedString::runs() const {
    std::vector<TextRun> runs;
    std::size_t i = 0;
    while (i < units_.size()) {
        std::size_t j = i + 1;
        while (j < units_.size() && units_[j].font == units_[i].font && units_[j].color == units_[i].color) {
            ++j;
        }
        std::size_t from = units_[i].byteOffset;
        // The last run ends at the end of the text, as no next unit gives an offset.
        std::size_t to = j < units_.size() ? units_[j].byteOffset : text_.size();
        runs.push_back({text_.substr(from, to - from), fonts_[units_[i].font], colors_[units_[i].color]});
        i = j;
    }
    return runs;
}

} // namespace ui
