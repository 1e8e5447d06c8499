#pragma once

// 2-D affine transforms (the platform's row-vector convention: x' = a x + c y + tx, y' = b x + d y + ty).
// Rotations by multiples of pi/2 are exact (sine and cosine snapped to 0 and +-1), so rotated strips keep
// integral frames. Plain values: any thread.

#include "platform/uikit/Geometry.h"

namespace ui {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform rotation(double angle); // positive turns clockwise on screen (y grows down)
    static AffineTransform scale(double sx, double sy);
    static AffineTransform translation(double tx, double ty);

    // this, then other.
    AffineTransform concat(const AffineTransform& other) const;
    // The platform's rotate/scale/translate: the new step is applied before this transform.
    AffineTransform rotated(double angle) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform translated(double tx, double ty) const;
    // The inverse, or this transform unchanged when it is not invertible (as the platform answered).
    AffineTransform inverted() const;
    bool isInvertible() const;
    bool isIdentity() const;

    Point apply(Point p) const;
    Size apply(Size s) const;        // linear part only, no translation
    Rect apply(const Rect& r) const; // bounding box of the transformed corners

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// The platform's function names.
inline AffineTransform affineTransformMakeRotation(double angle) {
    return AffineTransform::rotation(angle);
}
inline AffineTransform affineTransformMakeScale(double sx, double sy) {
    return AffineTransform::scale(sx, sy);
}
inline AffineTransform affineTransformMakeTranslation(double tx, double ty) {
    return AffineTransform::translation(tx, ty);
}
inline AffineTransform affineTransformRotate(const AffineTransform& t, double angle) {
    return t.rotated(angle);
}
inline AffineTransform affineTransformScale(const AffineTransform& t, double sx, double sy) {
    return t.scaled(sx, sy);
}
inline AffineTransform affineTransformTranslate(const AffineTransform& t, double tx, double ty) {
    return t.translated(tx, ty);
}
inline AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return t1.concat(t2);
}
inline AffineTransform affineTransformInvert(const AffineTransform& t) {
    return t.inverted();
}
inline bool affineTransformIsIdentity(const AffineTransform& t) {
    return t.isIdentity();
}
inline Point pointApplyAffineTransform(Point p, const AffineTransform& t) {
    return t.apply(p);
}
inline Size sizeApplyAffineTransform(Size s, const AffineTransform& t) {
    return t.apply(s);
}
inline Rect rectApplyAffineTransform(const Rect& r, const AffineTransform& t) {
    return t.apply(r);
}

} // namespace ui
