/*
 * Does rectangle arithmetic, converts geometry values to and from brace-delimited text, and places
 * content inside bounds. Most rectangle operations work on the min and max edges, which absorb
 * negative sizes, and treat an infinite origin as the null rectangle, tested first so that
 * infinities stay out of the arithmetic. Text is written through one number formatter and read by
 * a small cursor-based reader. The strict parsers report malformed text, and the lenient size and
 * rect readers wrap them to give zero values instead.
 */
#include "platform/uikit/Geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace ui {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Shortest text that reads back as the same double, with a dot as decimal separator whatever the
// locale. Infinity comes out as "inf", which the reader below refuses, so a null rectangle does
// not survive a round trip through text.
std::string number(double v) {
    if (v == 0) {
        v = 0; // no "-0"
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buf, end);
}

// A tiny reader of "{a, b}" and "{{a, b}, {c, d}}".
struct Reader {
    // Held by reference: the string must outlive the reader.
    const std::string& text;
    std::size_t pos = 0;

    void skipSpace() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) {
            ++pos;
        }
    }
    // Consumes c only on a match; on a mismatch just the leading blanks are skipped.
    bool expect(char c) {
        skipSpace();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool readNumber(double& out) {
        skipSpace();
        if (pos >= text.size()) {
            return false;
        }
        // strtod needs the terminating NUL that c_str supplies, and end shows how far it read.
        const char* begin = text.c_str() + pos;
        char* end = nullptr;
        out = std::strtod(begin, &end);
        // An unmoved end means no number was there. The finite check also turns away "inf", "nan"
        // and overflowing values, so no parsed rectangle can be null.
        if (end == begin || !std::isfinite(out)) {
            return false;
        }
        pos += static_cast<std::size_t>(end - begin);
        return true;
    }
    bool readPair(double& a, double& b) {
        // Stops at the first failure, by which time a may already be written, so callers must drop
        // both values when this returns false.
        return expect('{') && readNumber(a) && expect(',') && readNumber(b) && expect('}');
    }
    bool atEnd() {
        skipSpace();
        return pos == text.size();
    }
};

} // namespace

// With origin.x 10 and width -4 the rectangle spans 6 to 10, so this gives 6 and maxX gives 10.
double Rect::minX() const {
    return size.width < 0 ? origin.x + size.width : origin.x;
}
double Rect::maxX() const {
    return size.width < 0 ? origin.x : origin.x + size.width;
}
// Needs no sign test: 10 + (-4) / 2 is 8, the middle of 6 to 10.
double Rect::midX() const {
    return origin.x + size.width / 2;
}
double Rect::minY() const {
    return size.height < 0 ? origin.y + size.height : origin.y;
}
double Rect::maxY() const {
    return size.height < 0 ? origin.y : origin.y + size.height;
}
double Rect::midY() const {
    return origin.y + size.height / 2;
}
double Rect::width() const {
    return std::fabs(size.width);
}
double Rect::height() const {
    return std::fabs(size.height);
}

// One infinite origin coordinate is enough; the size is not consulted.
bool Rect::isNull() const {
    return std::isinf(origin.x) || std::isinf(origin.y);
}
bool Rect::isEmpty() const {
    return isNull() || size.width == 0 || size.height == 0;
}

Rect Rect::null() {
    return Rect(kInf, kInf, 0, 0);
}

Rect Rect::standardized() const {
    if (isNull()) {
        return *this;
    }
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::integral() const {
    if (isNull()) {
        return *this;
    }
    Rect s = standardized();
    // Edges are rounded, not the size: x 1.2 with width 2.1 ends at 3.3, so the result runs from 1
    // to 4 with width 3. Rounding the width alone could leave part of the rectangle uncovered.
    double x0 = std::floor(s.minX());
    double y0 = std::floor(s.minY());
    double x1 = std::ceil(s.maxX());
    double y1 = std::ceil(s.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Negative amounts grow the rectangle. A width of 10 inset by 5 leaves a zero-width rectangle,
// still not null; inset by 6 it would be -2, and the answer is null.
Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    Rect s = standardized();
    Rect r(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    if (r.size.width < 0 || r.size.height < 0) {
        return null();
    }
    return r;
}

// Works on the raw fields: left and right insets of 6 on a width of 10 give width -2, which the
// edge functions then read as a flipped rectangle.
Rect Rect::insetBy(const EdgeInsets& in) const {
    // The platform's edge-inset function does not standardize or refuse negative results.
    return Rect(origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
                size.height - in.top - in.bottom);
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::intersection(const Rect& other) const {
    // Two null operands would otherwise reach infinity minus infinity below and give a NaN size.
    if (isNull() || other.isNull()) {
        return null();
    }
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    // Strict comparison: spans 0 to 10 and 10 to 20 share an edge and give a zero-width rectangle
    // at 10, not null, although intersects() answers false for two such non-empty rectangles.
    if (x1 < x0 || y1 < y0) {
        return null();
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Only null operands are ignored. An empty one still counts by its position: a zero rectangle at
// the origin joined with {{10, 10}, {5, 5}} gives {{0, 0}, {15, 15}}.
Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) {
        return other.standardized();
    }
    if (other.isNull()) {
        return standardized();
    }
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::contains(Point p) const {
    if (isEmpty()) {
        return false;
    }
    // Half-open, so a point on the edge shared by two adjacent rectangles belongs to just one of
    // them.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return false;
    }
    // Closed on both sides, unlike the point test: a rectangle contains itself, and also a
    // zero-size one lying on its max edge.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return false;
    }
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    if (isEmpty() || other.isEmpty()) {
        return x0 <= x1 && y0 <= y1; // a zero-size rect lying on or inside the other
    }
    return x0 < x1 && y0 < y1; // touching edges do not intersect
}

std::string stringFromPoint(Point p) {
    return "{" + number(p.x) + ", " + number(p.y) + "}";
}
std::string stringFromSize(Size s) {
    return "{" + number(s.width) + ", " + number(s.height) + "}";
}
std::string stringFromRect(const Rect& r) {
    return "{" + stringFromPoint(r.origin) + ", " + stringFromSize(r.size) + "}";
}
std::string stringFromEdgeInsets(const EdgeInsets& in) {
    return "{" + number(in.top) + ", " + number(in.left) + ", " + number(in.bottom) + ", " + number(in.right) + "}";
}

std::optional<Size> parseSize(const std::string& text) {
    Reader r{text};
    Size s;
    // The end check refuses trailing text, so "{1, 2} x" fails while surrounding blanks pass.
    if (!r.readPair(s.width, s.height) || !r.atEnd()) {
        return std::nullopt;
    }
    return s;
}

std::optional<Rect> parseRect(const std::string& text) {
    Reader r{text};
    Rect rect;
    // The chain follows the nesting of "{{x, y}, {w, h}}" from left to right; each step depends on
    // the cursor left by the one before.
    if (!r.expect('{') || !r.readPair(rect.origin.x, rect.origin.y) || !r.expect(',') ||
        !r.readPair(rect.size.width, rect.size.height) || !r.expect('}') || !r.atEnd()) {
        return std::nullopt;
    }
    return rect;
}

Point pointFromString(const std::string& text) {
    Reader r{text};
    Point p;
    if (!r.readPair(p.x, p.y) || !r.atEnd()) {
        // Returns a fresh zero point because p may be half filled: "{5, x}" has already stored 5.
        // Callers cannot tell this from a real "{0, 0}".
        return {};
    }
    return p;
}

Size sizeFromString(const std::string& text) {
    return parseSize(text).value_or(Size{});
}
Rect rectFromString(const std::string& text) {
    return parseRect(text).value_or(Rect{});
}

Rect rectForContentMode(ContentMode mode, const Rect& bounds, Size content) {
    const double bw = bounds.size.width;
    const double bh = bounds.size.height;
    const double cw = content.width;
    const double ch = content.height;
    // Places content at its own size by sharing out the spare room: width 40 in bounds of 100
    // leaves 60, so fx 0.5 shifts it by 30 and fx 1 by 60. Larger content makes the spare room
    // negative and overhangs.
    auto at = [&](double fx, double fy) {
        // fx, fy: 0 = min edge, 0.5 = centred, 1 = max edge
        return Rect(bounds.origin.x + (bw - cw) * fx, bounds.origin.y + (bh - ch) * fy, cw, ch);
    };
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Guards the divisions below against a zero content size.
        if (cw <= 0 || ch <= 0) {
            return bounds;
        }
        double sx = bw / cw;
        double sy = bh / ch;
        // For 20 by 20 content in 100 by 50 bounds the ratios are 5 and 2.5. Fit takes 2.5, giving
        // 50 by 50 shifted right by 25; fill takes 5, giving 100 by 100 starting 25 above the
        // bounds.
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double w = cw * s;
        double h = ch * s;
        return Rect(bounds.origin.x + (bw - w) / 2, bounds.origin.y + (bh - h) / 2, w, h);
    }
    case ContentMode::Center:
        return at(0.5, 0.5);
    case ContentMode::Top:
        return at(0.5, 0);
    case ContentMode::Bottom:
        return at(0.5, 1);
    case ContentMode::Left:
        return at(0, 0.5);
    case ContentMode::Right:
        return at(1, 0.5);
    case ContentMode::TopLeft:
        return at(0, 0);
    case ContentMode::TopRight:
        return at(1, 0);
    case ContentMode::BottomLeft:
        return at(0, 1);
    case ContentMode::BottomRight:
        return at(1, 1);
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it is treated like
    // ScaleToFill.
    return bounds;
}

} // namespace ui
