#pragma once

// Points, sizes and rectangles in points (double), edge insets, and the platform's rectangle functions.
// Plain values: any thread.

#include <optional>
#include <string>

namespace ui {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// A rectangle; a negative width or height is read as the standardized rectangle by every function below.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;  // absolute
    double height() const; // absolute
    Point center() const { return {midX(), midY()}; }

    bool isEmpty() const; // zero or negative area, or null
    bool isNull() const;  // the "no rectangle" answer of an empty intersection
    Rect standardized() const;
    Rect integral() const; // smallest integral rectangle holding this one

    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    Rect intersection(const Rect& other) const; // null when they do not meet
    Rect unionWith(const Rect& other) const;    // a null operand is ignored
    bool contains(Point p) const;               // min edges inside, max edges outside
    bool contains(const Rect& other) const;
    bool intersects(const Rect& other) const;

    static Rect null();
    static Rect zero() { return {}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The platform's function names, for code written against them.
inline Point pointMake(double x, double y) {
    return {x, y};
}
inline Size sizeMake(double w, double h) {
    return {w, h};
}
inline Rect rectMake(double x, double y, double w, double h) {
    return {x, y, w, h};
}
inline EdgeInsets edgeInsetsMake(double top, double left, double bottom, double right) {
    return {top, left, bottom, right};
}
inline double rectGetMinX(const Rect& r) {
    return r.minX();
}
inline double rectGetMidX(const Rect& r) {
    return r.midX();
}
inline double rectGetMaxX(const Rect& r) {
    return r.maxX();
}
inline double rectGetMinY(const Rect& r) {
    return r.minY();
}
inline double rectGetMidY(const Rect& r) {
    return r.midY();
}
inline double rectGetMaxY(const Rect& r) {
    return r.maxY();
}
inline double rectGetWidth(const Rect& r) {
    return r.width();
}
inline double rectGetHeight(const Rect& r) {
    return r.height();
}
inline Rect rectInset(const Rect& r, double dx, double dy) {
    return r.insetBy(dx, dy);
}
inline Rect rectOffset(const Rect& r, double dx, double dy) {
    return r.offsetBy(dx, dy);
}
inline Rect rectIntersection(const Rect& a, const Rect& b) {
    return a.intersection(b);
}
inline Rect rectUnion(const Rect& a, const Rect& b) {
    return a.unionWith(b);
}
inline bool rectContainsPoint(const Rect& r, Point p) {
    return r.contains(p);
}
inline bool rectContainsRect(const Rect& r, const Rect& other) {
    return r.contains(other);
}
inline bool rectIntersectsRect(const Rect& a, const Rect& b) {
    return a.intersects(b);
}
inline bool rectIsEmpty(const Rect& r) {
    return r.isEmpty();
}
inline bool rectIsNull(const Rect& r) {
    return r.isNull();
}
inline Rect edgeInsetsInsetRect(const Rect& r, const EdgeInsets& insets) {
    return r.insetBy(insets);
}

// "{640, 360}", "{x, y}", "{{x, y}, {w, h}}", "{top, left, bottom, right}" with shortest round-trip numbers.
std::string stringFromPoint(Point p);
std::string stringFromSize(Size s);
std::string stringFromRect(const Rect& r);
std::string stringFromEdgeInsets(const EdgeInsets& insets);
// Parsers of the same forms; malformed text gives zero values, as the platform did.
Point pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);
// Strict variants that say when the text was malformed.
std::optional<Size> parseSize(const std::string& text);
std::optional<Rect> parseRect(const std::string& text);

// How content (an image, a drawing) is fitted into a view's bounds; the numbers are the platform's.
enum class ContentMode : int {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Where content of contentSize lands in bounds under mode (may overflow bounds for aspectFill and the
// fixed-size modes).
Rect rectForContentMode(ContentMode mode, const Rect& bounds, Size contentSize);

} // namespace ui
