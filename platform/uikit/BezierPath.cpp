/*
 * Records a shape as a list of elements and hands the whole path to the current GraphicsContext to
 * paint. The ready-made shapes go through the same move, line, curve and arc calls that callers
 * use, and arcs become cubic curves as they are added, so transforming and measuring have just
 * five element kinds to handle. The current point and the bounds are not stored but worked out
 * from the list on each call.
 */
#include "platform/uikit/BezierPath.h"

#include "platform/uikit/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.moveToPoint({r.minX(), r.minY()});
    p.addLineToPoint({r.maxX(), r.minY()});
    p.addLineToPoint({r.maxX(), r.maxY()});
    p.addLineToPoint({r.minX(), r.maxY()});
    p.closePath();
    return p;
}

BezierPath BezierPath::ovalInRect(const Rect& r) {
    // Four cubic quarter arcs.
    constexpr double k = 0.5522847498307936;
    // The curves start at the rightmost point and run through the bottom, left and top back to it.
    // k is what the arc method's formula gives for a quarter turn, 4/3 * tan(pi/8); multiplying it
    // by rx and ry separately stretches the circle into an ellipse.
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    BezierPath p;
    p.moveToPoint({cx + rx, cy});
    p.addCurveToPointControlPoint1ControlPoint2({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
    p.addCurveToPointControlPoint1ControlPoint2({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
    p.addCurveToPointControlPoint1ControlPoint2({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
    p.addCurveToPointControlPoint1ControlPoint2({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
    p.closePath();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius) {
    // The radius stops at half the shorter side, so opposite corners can meet but not overlap: a
    // 100 x 40 rect asked for radius 30 gets 20. Zero or a negative radius gives the plain rect.
    double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rad <= 0) {
        return rect(r);
    }
    const double pi = std::numbers::pi;
    BezierPath p;
    p.moveToPoint({r.minX() + rad, r.minY()});
    p.addLineToPoint({r.maxX() - rad, r.minY()});
    // With y pointing down, -pi/2 is the top of the circle and 0 its right side. Each arc begins
    // where the edge before it ended, so the joining line the arc method adds has no length.
    p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.maxX() - rad, r.minY() + rad}, rad, -pi / 2, 0, true);
    p.addLineToPoint({r.maxX(), r.maxY() - rad});
    p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.maxX() - rad, r.maxY() - rad}, rad, 0, pi / 2, true);
    p.addLineToPoint({r.minX() + rad, r.maxY()});
    p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.minX() + rad, r.maxY() - rad}, rad, pi / 2, pi, true);
    p.addLineToPoint({r.minX(), r.minY() + rad});
    p.addArcWithCenterRadiusStartAngleEndAngleClockwise({r.minX() + rad, r.minY() + rad}, rad, pi, 1.5 * pi, true);
    p.closePath();
    return p;
}

void BezierPath::moveToPoint(Point p) {
    elements_.push_back({ElementKind::MoveTo, {p, {}, {}}});
}

void BezierPath::addLineToPoint(Point p) {
    elements_.push_back({ElementKind::LineTo, {p, {}, {}}});
}

void BezierPath::addQuadCurveToPointControlPoint(Point end, Point control) {
    elements_.push_back({ElementKind::QuadTo, {control, end, {}}});
}

void BezierPath::addCurveToPointControlPoint1ControlPoint2(Point end, Point c1, Point c2) {
    elements_.push_back({ElementKind::CurveTo, {c1, c2, end}});
}

void BezierPath::addArcWithCenterRadiusStartAngleEndAngleClockwise(Point center, double radius, double start,
                                                                   double end, bool clockwise) {
    // Split into cubic segments of at most a quarter turn. Angles grow clockwise on screen (y down).
    const double pi = std::numbers::pi;
    // The end angle is moved by full turns until the sweep has the sign of the asked direction.
    // Clockwise from 0 to -pi/2 becomes 1.5 pi, the long way round; equal angles leave a sweep of
    // 0.
    double sweep = end - start;
    if (clockwise) {
        while (sweep < 0) {
            sweep += 2 * pi;
        }
    } else {
        while (sweep > 0) {
            sweep -= 2 * pi;
        }
    }
    Point first{center.x + radius * std::cos(start), center.y + radius * std::sin(start)};
    // An arc added to a path that already has elements is joined to it by a straight line; on an
    // empty path it starts the figure itself.
    if (elements_.empty()) {
        moveToPoint(first);
    } else {
        addLineToPoint(first);
    }
    // The small slack keeps rounding from turning an exact quarter into two pieces, and the
    // minimum of one keeps the division below defined when the sweep is 0. A sweep of 1.5 pi gives
    // 3 segments.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (pi / 2) - 1e-9)));
    double step = sweep / segments;
    // Length of the control handles as a share of the radius. It takes the sign of step, so the
    // same control point formulas serve both directions.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        Point p0{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        Point p3{center.x + radius * std::cos(b), center.y + radius * std::sin(b)};
        Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        addCurveToPointControlPoint1ControlPoint2(p3, c1, c2);
        a = b;
    }
}

void BezierPath::appendPath(const BezierPath& other) {
    // Takes over the elements alone; this path keeps its own line width, cap and join.
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

void BezierPath::closePath() {
    elements_.push_back({ElementKind::Close, {}});
}

void BezierPath::applyTransform(const AffineTransform& t) {
    for (auto& e : elements_) {
        // All three slots are transformed, used or not. That does no harm, as currentPoint and
        // bounds read just the slots that belong to the element's kind.
        for (auto& p : e.points) {
            p = t.apply(p);
        }
    }
}

Point BezierPath::currentPoint() const {
    // Replays the list, since closing a figure moves the current point back to the latest MoveTo,
    // which the Close element itself does not hold. An empty path gives a default Point.
    Point start;
    Point current;
    for (const auto& e : elements_) {
        switch (e.kind) {
        case ElementKind::MoveTo:
            start = current = e.points[0];
            break;
        case ElementKind::LineTo:
            current = e.points[0];
            break;
        case ElementKind::QuadTo:
            current = e.points[1];
            break;
        case ElementKind::CurveTo:
            current = e.points[2];
            break;
        case ElementKind::Close:
            current = start;
            break;
        }
    }
    return current;
}

Rect BezierPath::bounds() const {
    // Starting from the null rect keeps the origin out of the union; a path without points is
    // turned into a default Rect at the end.
    Rect r = Rect::null();
    for (const auto& e : elements_) {
        int n = e.kind == ElementKind::Close     ? 0
                : e.kind == ElementKind::QuadTo  ? 2
                : e.kind == ElementKind::CurveTo ? 3
                                                 : 1;
        for (int i = 0; i < n; ++i) {
            r = r.unionWith(Rect(e.points[i].x, e.points[i].y, 0, 0));
        }
    }
    return r.isNull() ? Rect() : r;
}

void BezierPath::fill() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) {
        ctx->fillPath(*this, ctx->fillColor());
    }
}

void BezierPath::stroke() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) {
        ctx->strokePath(*this, ctx->strokeColor());
    }
}

} // namespace ui
