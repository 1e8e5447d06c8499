/*
 * Builds, combines, inverts and applies 2-D transforms held as six numbers. All composition goes
 * through concat: the rotated, scaled and translated forms make a one-step transform and put it in
 * front of the current one. Nothing is modified in place, so callers must use the returned value.
 */
#include "platform/uikit/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

AffineTransform AffineTransform::rotation(double angle) {
    double s = std::sin(angle);
    double c = std::cos(angle);
    // Quarter turns are exact, so a turned strip keeps integral frames.
    double quarters = angle / (std::numbers::pi / 2);
    double nearest = std::round(quarters);
    // Computed sines miss zero slightly (sin(pi) is about 1.2e-16), so angles this close to a
    // quarter turn take table values.
    if (std::fabs(quarters - nearest) < 1e-9) {
        int k = static_cast<int>(std::fmod(nearest, 4.0));
        // fmod keeps the sign: -pi/2 gives -1, which becomes 3, so sine -1 and cosine 0.
        if (k < 0) {
            k += 4;
        }
        static constexpr double kSin[4] = {0, 1, 0, -1};
        static constexpr double kCos[4] = {1, 0, -1, 0};
        s = kSin[k];
        c = kCos[k];
    }
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::scale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::translation(double tx, double ty) {
    return {1, 0, 0, 1, tx, ty};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    // Order matters: scale 2 then move 10 takes x = 1 to 12, while the reverse order gives 22.
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::rotated(double angle) const {
    return rotation(angle).concat(*this);
}
AffineTransform AffineTransform::scaled(double sx, double sy) const {
    return scale(sx, sy).concat(*this);
}
AffineTransform AffineTransform::translated(double x, double y) const {
    // The step is measured in the untransformed space: scale 2 translated by 5 ends with tx = 10.
    return translation(x, y).concat(*this);
}

bool AffineTransform::isInvertible() const {
    double det = a * d - b * c;
    // The finite test also rejects NaN, which would pass the comparison with zero.
    return det != 0 && std::isfinite(det);
}

AffineTransform AffineTransform::inverted() const {
    if (!isInvertible()) {
        return *this;
    }
    double det = a * d - b * c;
    auto clean = [](double v) { return v == 0 ? 0.0 : v; }; // no -0 to surprise equality of printed values
    // For scale 2 with tx 10, det is 4, a becomes 0.5 and tx becomes -20 / 4 = -5, so 12 maps back
    // to 1.
    return {clean(d / det),
            clean(-b / det),
            clean(-c / det),
            clean(a / det),
            clean((c * ty - d * tx) / det),
            clean((b * tx - a * ty) / det)};
}

bool AffineTransform::isIdentity() const {
    return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0;
}

Point AffineTransform::apply(Point p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const {
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) {
        return r;
    }
    Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    // A 10 x 20 rect at the origin turned by pi/2 becomes x -20, y 0, 20 x 10.
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace ui
