#pragma once

// A path of lines and curves (points), filled or stroked by GraphicsContext. Value type; any thread.

#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Geometry.h"

#include <vector>

namespace ui {

enum class LineCap : int { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : int { Miter = 0, Round = 1, Bevel = 2 };

class BezierPath {
public:
    enum class ElementKind { MoveTo, LineTo, QuadTo, CurveTo, Close };
    struct Element {
        ElementKind kind;
        Point points[3]; // end point last: MoveTo/LineTo use [0]; QuadTo control [0], end [1]; CurveTo c1, c2, end
    };

    BezierPath() = default;
    static BezierPath rect(const Rect& rect);
    static BezierPath ovalInRect(const Rect& rect);
    static BezierPath roundedRect(const Rect& rect, double cornerRadius);

    void moveToPoint(Point p);
    void addLineToPoint(Point p);
    void addQuadCurveToPointControlPoint(Point end, Point control);
    void addCurveToPointControlPoint1ControlPoint2(Point end, Point control1, Point control2);
    // Angles in radians from the x axis; clockwise on screen when clockwise is true.
    void addArcWithCenterRadiusStartAngleEndAngleClockwise(Point center, double radius, double start, double end,
                                                           bool clockwise);
    void appendPath(const BezierPath& other);
    void closePath();
    void removeAllPoints() { elements_.clear(); }
    void applyTransform(const AffineTransform& t);

    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const;
    Rect bounds() const; // of all points, control points included
    const std::vector<Element>& elements() const { return elements_; }

    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    LineCap lineCapStyle() const { return lineCap_; }
    void setLineCapStyle(LineCap cap) { lineCap_ = cap; }
    LineJoin lineJoinStyle() const { return lineJoin_; }
    void setLineJoinStyle(LineJoin join) { lineJoin_ = join; }

    // Draw into GraphicsContext::current() (no-op without one).
    void fill() const;
    void stroke() const;

private:
    std::vector<Element> elements_;
    double lineWidth_ = 1.0;
    LineCap lineCap_ = LineCap::Butt;
    LineJoin lineJoin_ = LineJoin::Miter;
};

} // namespace ui
