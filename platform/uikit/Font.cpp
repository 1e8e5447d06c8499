/*
 * Builds font values and turns them into drawing terms. The factories fill in name, size and the
 * two style flags, and fontWithName derives the flags from words in the name. Metrics hand the
 * whole value to the shared text measurer, while pangoDescription uses only the size and flags, so
 * the name never changes its result.
 */
#include "platform/uikit/Font.h"

#include "platform/uikit/TextMeasurer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace ui {

namespace {

// Plain substring search, so the word may sit anywhere: "bold" also matches "semibold". Both
// arguments must be lower case.
bool containsWord(const std::string& lowerName, const char* word) {
    return lowerName.find(word) != std::string::npos;
}

} // namespace

Font Font::systemFont(double size) {
    Font f;
    f.size_ = size;
    return f;
}

Font Font::boldSystemFont(double size) {
    Font f;
    f.name_ = "System-Bold";
    f.size_ = size;
    f.bold_ = true;
    return f;
}

Font Font::italicSystemFont(double size) {
    Font f;
    f.name_ = "System-Italic";
    f.size_ = size;
    f.italic_ = true;
    return f;
}

Font Font::fontWithName(const std::string& name, double size) {
    Font f;
    f.name_ = name.empty() ? "System" : name;
    f.size_ = size;
    std::string lower(name);
    // Taking unsigned char matters: tolower is undefined for the negative values that non-ASCII
    // bytes have where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Weights from medium up draw bold: the only other face we have is regular.
    for (const char* w : {"bold", "heavy", "black", "medium", "semibold", "demi", "w6", "w7", "w8", "w9"}) {
        if (containsWord(lower, w)) {
            f.bold_ = true;
        }
    }
    f.italic_ = containsWord(lower, "italic") || containsWord(lower, "oblique");
    return f;
}

Font Font::fontWithSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

double Font::lineHeight() const {
    return TextMeasurer::shared()->lineHeight(*this);
}
double Font::ascender() const {
    return TextMeasurer::shared()->ascender(*this);
}
double Font::descender() const {
    return TextMeasurer::shared()->descender(*this);
}

std::string Font::pangoDescription() const {
    std::string d = "WenQuanYi Micro Hei";
    if (bold_) {
        d += " Bold";
    }
    if (italic_) {
        d += " Italic";
    }
    char buf[32];
    // %g drops trailing zeros: 16 gives " 16px" and 16.5 gives " 16.5px".
    std::snprintf(buf, sizeof buf, " %gpx", size_);
    return d + buf;
}

} // namespace ui
