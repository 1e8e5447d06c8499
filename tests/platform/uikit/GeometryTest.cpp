/*
 * Checks the value types for points, sizes, rects and affine transforms, with their text forms and
 * the placement of content inside bounds. The cases are mostly tables of input and expected
 * result, compared exactly where the arithmetic allows it and with a tolerance elsewhere. Exact
 * quarter turns matter most: the frame tables and the exact inverse rest on them. Special values
 * get their own checks: null and empty rects, negative sizes, malformed text and transforms that
 * cannot be inverted.
 */
#include "platform/uikit/Geometry.h"

#include "platform/uikit/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

constexpr double kPi = std::numbers::pi;

// A view's frame as the view layer derives it: the bounds size turned by the transform about the center.
Rect frameOf(Point center, Size boundsSize, const AffineTransform& t) {
    // The rect is centred on the origin so that the transform turns and scales it about the view's
    // centre; the offset then moves it into place. For a 1024 by 120 strip turned by -pi/2, (-512,
    // -60, 1024, 120) becomes (-60, -512, 120, 1024), and the centre (384, 512) moves it to (324,
    // 0).
    Rect local(-boundsSize.width / 2, -boundsSize.height / 2, boundsSize.width, boundsSize.height);
    return t.apply(local).offsetBy(center.x, center.y);
}

} // namespace

TEST(GeometryTest, EdgesOfPlainAndNegativeRects) {
    // Edges are given for the area covered, whatever the sign of the size. Origin 10 with width
    // -30 covers -20 to 10, so minX is -20, maxX is 10 and width() answers 30.
    struct Case {
        Rect r;
        double minX, midX, maxX, minY, midY, maxY, w, h;
    } cases[] = {
        {{10, 20, 30, 40}, 10, 25, 40, 20, 40, 60, 30, 40},
        {{10, 20, -30, -40}, -20, -5, 10, -20, 0, 20, 30, 40},
        {{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stringFromRect(c.r));
        EXPECT_EQ(c.r.minX(), c.minX);
        EXPECT_EQ(c.r.midX(), c.midX);
        EXPECT_EQ(c.r.maxX(), c.maxX);
        EXPECT_EQ(c.r.minY(), c.minY);
        EXPECT_EQ(c.r.midY(), c.midY);
        EXPECT_EQ(c.r.maxY(), c.maxY);
        EXPECT_EQ(c.r.width(), c.w);
        EXPECT_EQ(c.r.height(), c.h);
    }
    // Standardizing moves the origin to the smallest corner, 10 - 30 = -20 and 20 - 40 = -20, and
    // makes the size positive.
    EXPECT_EQ(Rect(10, 20, -30, -40).standardized(), Rect(-20, -20, 30, 40));
    // Rounding goes outward so the result covers the original: x runs from 0.5 to 10.5 and becomes
    // 0 to 11, y runs from 1.2 to 11.2 and becomes 1 to 12.
    EXPECT_EQ(Rect(0.5, 1.2, 10, 10).integral(), Rect(0, 1, 11, 11));
}

TEST(GeometryTest, IntersectionUnionAndContainment) {
    Rect a(0, 0, 100, 50);
    EXPECT_EQ(a.intersection({50, 25, 100, 100}), Rect(50, 25, 50, 25));
    // Rects that do not meet give the null rect. Null stays null in an intersection but is neutral
    // in a union, so a union can be built up starting from it.
    EXPECT_TRUE(a.intersection({200, 0, 10, 10}).isNull());
    EXPECT_TRUE(a.intersection(Rect::null()).isNull());
    EXPECT_EQ(a.unionWith({150, 60, 10, 10}), Rect(0, 0, 160, 70));
    EXPECT_EQ(a.unionWith(Rect::null()), a);
    EXPECT_EQ(Rect::null().unionWith(a), a);

    // Touching edges do not intersect; overlap does.
    EXPECT_FALSE(a.intersects({100, 0, 10, 10}));
    EXPECT_TRUE(a.intersects({99, 0, 10, 10}));
    EXPECT_FALSE(a.intersects(Rect::null()));

    // Points on the min edges are inside, on the max edges outside.
    EXPECT_TRUE(a.contains(Point{0, 0}));
    EXPECT_TRUE(a.contains(Point{99.9, 49.9}));
    EXPECT_FALSE(a.contains(Point{100, 10}));
    EXPECT_FALSE(a.contains(Point{10, 50}));
    // An empty rect contains no point, not even its own origin.
    EXPECT_FALSE(Rect(5, 5, 0, 0).contains(Point{5, 5}));
    // For a rect inside a rect a shared max edge is allowed: 10 + 90 = 100 still fits, 10 + 91 =
    // 101 does not.
    EXPECT_TRUE(a.contains(Rect(10, 10, 90, 40)));
    EXPECT_FALSE(a.contains(Rect(10, 10, 91, 40)));

    EXPECT_EQ(a.insetBy(10, 5), Rect(10, 5, 80, 40));
    // Taking 60 from both sides of a width of 100 would leave -20, which gives null and not a
    // flipped rect.
    EXPECT_TRUE(a.insetBy(60, 0).isNull());
    // The insets are top, left, bottom, right: x = 2, y = 1, width 100 - 2 - 4 = 94, height 50 - 1
    // - 3 = 46.
    EXPECT_EQ(a.insetBy(EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 94, 46));
    EXPECT_EQ(a.offsetBy(-5, 7), Rect(-5, 7, 100, 50));
    // One zero side is enough to make a rect empty.
    EXPECT_TRUE(Rect(3, 3, 0, 10).isEmpty());
    EXPECT_FALSE(a.isEmpty());
}

TEST(GeometryTest, StringsRoundTripAndMalformedTextGivesZero) {
    EXPECT_EQ(stringFromSize({640, 360}), "{640, 360}");
    // Negative zero is written without its sign, and whole numbers without a decimal point.
    EXPECT_EQ(stringFromSize({0.5, -0.0}), "{0.5, 0}");
    EXPECT_EQ(stringFromRect({1, 2.25, 300, 400}), "{{1, 2.25}, {300, 400}}");
    EXPECT_EQ(stringFromPoint({-3, 4}), "{-3, 4}");

    EXPECT_EQ(sizeFromString("{640, 360}"), (Size{640, 360}));
    EXPECT_EQ(sizeFromString(" {640,360} "), (Size{640, 360}));
    EXPECT_EQ(rectFromString("{{1, 2.25}, {300, 400}}"), Rect(1, 2.25, 300, 400));
    EXPECT_EQ(pointFromString("{-3, 4}"), (Point{-3, 4}));
    for (const char* bad : {"", "640x360", "{640}", "{640, 360", "{a, b}", "{640, 360} extra", "{{1, 2}, {3}}"}) {
        SCOPED_TRACE(bad);
        // Bad text gives the zero value, which looks the same as a parsed "{0, 0}". The parse
        // functions return an optional and so can tell the two apart.
        EXPECT_EQ(sizeFromString(bad), Size{});
        EXPECT_EQ(rectFromString(bad), Rect{});
        EXPECT_FALSE(parseSize(bad).has_value() && parseRect(bad).has_value());
    }
    EXPECT_FALSE(parseSize("{1, 2").has_value());
    EXPECT_TRUE(parseRect("{{0,0},{1,1}}").has_value());
}

TEST(GeometryTest, ContentModesPlaceContent) {
    // The origin is not zero, so a mode that forgets to add it fails. Fitting scales by the
    // smaller ratio, min(200/50, 100/50) = 2, giving 100 by 100 centred at x = 10 + 50. Filling
    // scales by the larger, 4, giving 200 by 200, which overhangs by 50 above and below: y = 20 -
    // 50 = -30.
    Rect bounds(10, 20, 200, 100);
    Size content{50, 50};
    struct Case {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        {ContentMode::ScaleToFill, bounds},
        {ContentMode::ScaleAspectFit, {60, 20, 100, 100}},
        {ContentMode::ScaleAspectFill, {10, -30, 200, 200}},
        {ContentMode::Center, {85, 45, 50, 50}},
        {ContentMode::Top, {85, 20, 50, 50}},
        {ContentMode::Bottom, {85, 70, 50, 50}},
        {ContentMode::Left, {10, 45, 50, 50}},
        {ContentMode::Right, {160, 45, 50, 50}},
        {ContentMode::TopLeft, {10, 20, 50, 50}},
        {ContentMode::TopRight, {160, 20, 50, 50}},
        {ContentMode::BottomLeft, {10, 70, 50, 50}},
        {ContentMode::BottomRight, {160, 70, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(rectForContentMode(c.mode, bounds, content), c.expected);
    }
    // Empty content has no aspect ratio to keep, so the whole bounds are answered.
    EXPECT_EQ(rectForContentMode(ContentMode::ScaleAspectFit, bounds, {0, 0}), bounds);
}

TEST(GeometryTest, QuarterTurnsAreExact) {
    // In floating point the sine of pi is a tiny number and not 0, so plain sine and cosine would
    // fail this comparison. It covers two full turns in both directions.
    for (int k = -8; k <= 8; ++k) {
        AffineTransform t = AffineTransform::rotation(k * kPi / 2);
        for (double v : {t.a, t.b, t.c, t.d}) {
            EXPECT_TRUE(v == 0 || v == 1 || v == -1) << k << " " << v;
        }
    }
    AffineTransform r = AffineTransform::rotation(kPi / 2);
    EXPECT_EQ(r.apply(Point{1, 0}), (Point{0, 1})); // clockwise on screen
    EXPECT_EQ(AffineTransform::rotation(kPi).apply(Point{3, 4}), (Point{-3, -4}));
    EXPECT_NEAR(AffineTransform::rotation(kPi / 4).a, std::sqrt(0.5), 1e-15);
}

// Frames of views turned and scaled about their centres: a strip of cells turned by -pi/2 with cells turned
// back by +pi/2 keeps whole-pixel frames.
TEST(GeometryTest, RotatedAndScaledFrames) {
    // The last row turns first and scales second: 40 by 20 becomes 20 by 40, then doubling x gives
    // 40 by 40. In the mirror row the negative scale leaves the frame's size positive, since the
    // frame is the box around the transformed corners.
    struct Case {
        const char* name;
        Point center;
        Size bounds;
        AffineTransform t;
        Rect frame;
    } cases[] = {
        {"identity", {50, 20}, {100, 40}, {}, {0, 0, 100, 40}},
        {"strip -pi/2", {384, 512}, {1024, 120}, AffineTransform::rotation(-kPi / 2), {324, 0, 120, 1024}},
        {"cell +pi/2", {60, 75}, {150, 120}, AffineTransform::rotation(kPi / 2), {0, 0, 120, 150}},
        {"root landscape right", {384, 512}, {1024, 768}, AffineTransform::rotation(kPi / 2), {0, 0, 768, 1024}},
        {"root landscape left", {384, 512}, {1024, 768}, AffineTransform::rotation(-kPi / 2), {0, 0, 768, 1024}},
        {"half turn", {10, 10}, {20, 6}, AffineTransform::rotation(kPi), {0, 7, 20, 6}},
        {"scale 2", {100, 100}, {50, 30}, AffineTransform::scale(2, 2), {50, 70, 100, 60}},
        {"scale 0.5 x", {100, 100}, {50, 30}, AffineTransform::scale(0.5, 1), {87.5, 85, 25, 30}},
        {"mirror", {100, 100}, {50, 30}, AffineTransform::scale(-1, 1), {75, 85, 50, 30}},
        {"turned then scaled", {0, 0}, {40, 20}, AffineTransform::scale(2, 1).rotated(kPi / 2), {-20, -20, 40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameOf(c.center, c.bounds, c.t), c.frame);
    }
}

TEST(GeometryTest, ConcatOrderFollowsThePlatform) {
    // translated() applies the translation before the existing transform: (p + t) * s.
    AffineTransform s = AffineTransform::scale(2, 3);
    // The origin moves to (10, 10) and is then scaled by 2 and 3.
    EXPECT_EQ(s.translated(10, 10).apply(Point{0, 0}), (Point{20, 30}));
    // concat: this first, then the other.
    EXPECT_EQ(s.concat(AffineTransform::translation(10, 10)).apply(Point{0, 0}), (Point{10, 10}));
    // The free function takes its arguments in the same order: move to (1, 0), then turn that to
    // (0, 1).
    EXPECT_EQ(affineTransformConcat(AffineTransform::translation(1, 0), AffineTransform::rotation(kPi / 2))
                  .apply(Point{0, 0}),
              (Point{0, 1}));
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(AffineTransform::rotation(0.1).isIdentity());
    EXPECT_TRUE(AffineTransform::rotation(2 * kPi).isIdentity());
}

TEST(GeometryTest, InversionUndoesTransforms) {
    // The rows go from a pure turn to a general matrix with skew, so that each of the six fields
    // takes part in the inverse.
    AffineTransform cases[] = {
        AffineTransform::rotation(kPi / 2),
        AffineTransform::rotation(-kPi / 2).translated(30, -12),
        AffineTransform::scale(2, 0.5).rotated(0.3).translated(7, 9),
        AffineTransform{1, 0.2, -0.4, 1.5, 100, -50},
    };
    for (const auto& t : cases) {
        AffineTransform inv = t.inverted();
        AffineTransform both = t.concat(inv);
        EXPECT_NEAR(both.a, 1, 1e-12);
        EXPECT_NEAR(both.b, 0, 1e-12);
        EXPECT_NEAR(both.c, 0, 1e-12);
        EXPECT_NEAR(both.d, 1, 1e-12);
        EXPECT_NEAR(both.tx, 0, 1e-12);
        EXPECT_NEAR(both.ty, 0, 1e-12);
        // A point is sent through and back as well, because this also exercises apply() and not
        // just the product of the matrices.
        Point p{13.5, -4};
        Point back = inv.apply(t.apply(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    // Quarter turns invert exactly.
    AffineTransform q = AffineTransform::rotation(kPi / 2).translated(10, 20);
    EXPECT_EQ(q.concat(q.inverted()), AffineTransform::identity());
    // A singular transform is answered unchanged.
    AffineTransform singular = AffineTransform::scale(0, 1);
    // Scaling x by 0 flattens the plane, so there is no inverse. The result does not show the
    // failure; callers that care must ask isInvertible() first.
    EXPECT_FALSE(singular.isInvertible());
    EXPECT_EQ(singular.inverted(), singular);
}

TEST(GeometryTest, RectsTransformToBoundingBoxes) {
    AffineTransform t = AffineTransform::rotation(kPi / 4);
    Rect box = t.apply(Rect(0, 0, 10, 10));
    // The corner (0, 10) turns to x = -10 * sin(45°), about -7.07, the square root of 50. The box
    // is as wide and high as the square's diagonal, about 14.14.
    EXPECT_NEAR(box.minX(), -std::sqrt(50.0), 1e-9);
    EXPECT_NEAR(box.width(), std::sqrt(200.0), 1e-9);
    EXPECT_NEAR(box.height(), std::sqrt(200.0), 1e-9);
    EXPECT_TRUE(t.apply(Rect::null()).isNull());
    // A size is turned like a vector and keeps its signs, so the width can come out negative.
    EXPECT_EQ(AffineTransform::rotation(kPi / 2).apply(Size{10, 4}), (Size{-4, 10})); // linear part only
}
