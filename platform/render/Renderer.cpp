#include "platform/render/Renderer.h"

#include "platform/foundation/Clock.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"
#include "platform/uikit/VisualChanges.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace render {

namespace {

using ui::AffineTransform;
using ui::Color;
using ui::Point;
using ui::Rect;

void concat(cairo_t* cr, const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

void roundedRect(cairo_t* cr, const Rect& r, double radius) {
    double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    cairo_new_path(cr);
    if (rad <= 0) {
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - rad, r.minY() + rad, rad, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - rad, r.maxY() - rad, rad, 0, pi / 2);
    cairo_arc(cr, r.minX() + rad, r.maxY() - rad, rad, pi / 2, pi);
    cairo_arc(cr, r.minX() + rad, r.minY() + rad, rad, pi, 1.5 * pi);
    cairo_close_path(cr);
}

double ease(ui::ViewAnimationCurve curve, double t) {
    switch (curve) {
    case ui::ViewAnimationCurve::Linear:
        return t;
    case ui::ViewAnimationCurve::EaseIn:
        return t * t;
    case ui::ViewAnimationCurve::EaseOut:
        return t * (2 - t);
    case ui::ViewAnimationCurve::EaseInOut:
    default:
        return t * t * (3 - 2 * t);
    }
}

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// One frame's drawing: the time it shows and whether anything was moving in it.
struct Frame {
    double now = 0;
    bool animating = false;
};

// What a view shows now: the model values, or in-between values of its running animations.
struct Shown {
    Rect bounds;
    Point center;
    AffineTransform transform;
    double alpha;
    Color background;
};

// --- Layer animation records ---

using AnimValue = ui::Animation::Value;

double timing(ui::TimingFunction f, double t) {
    switch (f) {
    case ui::TimingFunction::Linear:
        return t;
    case ui::TimingFunction::EaseIn:
        return t * t;
    case ui::TimingFunction::EaseOut:
        return t * (2 - t);
    case ui::TimingFunction::EaseInEaseOut:
        return t * t * (3 - 2 * t);
    case ui::TimingFunction::Default:
    default:
        return t * t * (3 - 2 * t) * 0.5 + t * 0.5; // gentle ease
    }
}

std::optional<AnimValue> lerp(const AnimValue& a, const AnimValue& b, double t) {
    if (a.index() != b.index()) {
        return std::nullopt;
    }
    if (auto* x = std::get_if<double>(&a)) {
        return mix(*x, std::get<double>(b), t);
    }
    if (auto* x = std::get_if<Point>(&a)) {
        const Point& y = std::get<Point>(b);
        return Point{mix(x->x, y.x, t), mix(x->y, y.y, t)};
    }
    if (auto* x = std::get_if<ui::Size>(&a)) {
        const ui::Size& y = std::get<ui::Size>(b);
        return ui::Size{mix(x->width, y.width, t), mix(x->height, y.height, t)};
    }
    if (auto* x = std::get_if<Rect>(&a)) {
        const Rect& y = std::get<Rect>(b);
        return Rect(mix(x->origin.x, y.origin.x, t), mix(x->origin.y, y.origin.y, t),
                    mix(x->size.width, y.size.width, t), mix(x->size.height, y.size.height, t));
    }
    const auto& x = std::get<AffineTransform>(a);
    const auto& y = std::get<AffineTransform>(b);
    return AffineTransform{mix(x.a, y.a, t), mix(x.b, y.b, t),   mix(x.c, y.c, t),
                           mix(x.d, y.d, t), mix(x.tx, y.tx, t), mix(x.ty, y.ty, t)};
}

std::optional<AnimValue> add(const AnimValue& a, const AnimValue& b) {
    if (a.index() != b.index()) {
        return std::nullopt;
    }
    if (auto* x = std::get_if<double>(&a)) {
        return *x + std::get<double>(b);
    }
    if (auto* x = std::get_if<Point>(&a)) {
        return Point{x->x + std::get<Point>(b).x, x->y + std::get<Point>(b).y};
    }
    return b;
}

// A point at fraction t along a path (by segment count, then by curve parameter: close enough for motion).
std::optional<Point> pointOnPath(const ui::BezierPath& path, double t) {
    struct Seg {
        Point p0, c1, c2, p3;
    };
    std::vector<Seg> segs;
    Point start, cur;
    for (const auto& e : path.elements()) {
        using K = ui::BezierPath::ElementKind;
        switch (e.kind) {
        case K::MoveTo:
            start = cur = e.points[0];
            break;
        case K::LineTo:
            segs.push_back({cur, cur, e.points[0], e.points[0]});
            cur = e.points[0];
            break;
        case K::QuadTo: {
            Point c = e.points[0], p = e.points[1];
            segs.push_back({cur,
                            {cur.x + 2.0 / 3 * (c.x - cur.x), cur.y + 2.0 / 3 * (c.y - cur.y)},
                            {p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y)},
                            p});
            cur = p;
            break;
        }
        case K::CurveTo:
            segs.push_back({cur, e.points[0], e.points[1], e.points[2]});
            cur = e.points[2];
            break;
        case K::Close:
            segs.push_back({cur, cur, start, start});
            cur = start;
            break;
        }
    }
    if (segs.empty()) {
        return std::nullopt;
    }
    double pos = std::clamp(t, 0.0, 1.0) * static_cast<double>(segs.size());
    std::size_t i = std::min(segs.size() - 1, static_cast<std::size_t>(pos));
    double u = pos - static_cast<double>(i);
    const Seg& g = segs[i];
    double v = 1 - u;
    return Point{v * v * v * g.p0.x + 3 * v * v * u * g.c1.x + 3 * v * u * u * g.c2.x + u * u * u * g.p3.x,
                 v * v * v * g.p0.y + 3 * v * v * u * g.c1.y + 3 * v * u * u * g.c2.y + u * u * u * g.p3.y};
}

// The model value of a key path, the base of non-specified from/to values.
std::optional<AnimValue> modelValue(const std::string& keyPath, const Shown& s) {
    if (keyPath == "opacity") {
        return s.alpha;
    }
    if (keyPath == "position") {
        return s.center;
    }
    if (keyPath == "bounds") {
        return s.bounds;
    }
    if (keyPath == "transform") {
        return s.transform;
    }
    if (keyPath.rfind("transform.scale", 0) == 0) {
        return 1.0;
    }
    if (keyPath.rfind("transform.translation", 0) == 0) {
        return keyPath == "transform.translation" ? AnimValue(ui::Size{0, 0}) : AnimValue(0.0);
    }
    if (keyPath.rfind("transform.rotation", 0) == 0) {
        return 0.0;
    }
    return std::nullopt;
}

void applyValue(const std::string& keyPath, const AnimValue& v, bool additive, Shown& s) {
    auto number = [&](double& out) {
        if (auto* d = std::get_if<double>(&v)) {
            out = *d;
            return true;
        }
        return false;
    };
    double d = 0;
    if (keyPath == "opacity" && number(d)) {
        s.alpha = additive ? s.alpha + d : d;
    } else if (keyPath == "position") {
        if (auto* p = std::get_if<Point>(&v)) {
            s.center = additive ? Point{s.center.x + p->x, s.center.y + p->y} : *p;
        }
    } else if (keyPath == "bounds") {
        if (auto* r = std::get_if<Rect>(&v)) {
            s.bounds = *r;
        }
    } else if (keyPath == "transform") {
        if (auto* t = std::get_if<AffineTransform>(&v)) {
            s.transform = additive ? t->concat(s.transform) : *t;
        }
    } else if (keyPath.rfind("transform.", 0) == 0) {
        // Sub-paths act on top of the model transform (its own rotation/scale/translation parts are rarely
        // combined with an animation of the same part).
        AffineTransform step;
        if (keyPath.rfind("transform.rotation", 0) == 0 && number(d)) {
            step = AffineTransform::rotation(d);
        } else if (keyPath == "transform.scale" && number(d)) {
            step = AffineTransform::scale(d, d);
        } else if (keyPath == "transform.scale.x" && number(d)) {
            step = AffineTransform::scale(d, 1);
        } else if (keyPath == "transform.scale.y" && number(d)) {
            step = AffineTransform::scale(1, d);
        } else if (keyPath == "transform.translation.x" && number(d)) {
            step = AffineTransform::translation(d, 0);
        } else if (keyPath == "transform.translation.y" && number(d)) {
            step = AffineTransform::translation(0, d);
        } else if (auto* sz = std::get_if<ui::Size>(&v); keyPath == "transform.translation" && sz) {
            step = AffineTransform::translation(sz->width, sz->height);
        } else {
            return;
        }
        s.transform = step.concat(s.transform);
    }
}

// Applies animation at local time t (seconds since it started) to s.
void applyLayerAnimation(const ui::Animation& animation, double t, Shown& s, Frame& frame) {
    double d = animation.duration();
    if (t < 0 || d <= 0 || t >= animation.activeDuration()) {
        return;
    }
    frame.animating = true;
    double cycle = animation.autoreverses() ? 2 * d : d;
    double c = std::fmod(t, cycle);
    double progress = c <= d ? c / d : (cycle - c) / d;
    if (auto* group = dynamic_cast<const ui::AnimationGroup*>(&animation)) {
        for (const auto& child : group->animations()) {
            if (child && c < d) {
                applyLayerAnimation(*child, c - child->beginOffset(), s, frame);
            }
        }
        return;
    }
    auto* prop = dynamic_cast<const ui::PropertyAnimation*>(&animation);
    if (!prop) {
        return;
    }
    double p = timing(animation.timingFunction(), progress);
    const std::string& keyPath = prop->keyPath();
    std::optional<AnimValue> value;
    if (auto* basic = dynamic_cast<const ui::BasicAnimation*>(prop)) {
        auto model = modelValue(keyPath, s);
        std::optional<AnimValue> from = basic->fromValue() ? basic->fromValue() : model;
        std::optional<AnimValue> to = basic->toValue();
        if (!to && from && basic->byValue()) {
            to = add(*from, *basic->byValue());
        }
        if (!to) {
            to = model;
        }
        if (from && to) {
            value = lerp(*from, *to, p);
        }
    } else if (auto* key = dynamic_cast<const ui::KeyframeAnimation*>(prop)) {
        if (key->path() && keyPath == "position") {
            if (auto pt = pointOnPath(*key->path(), p)) {
                value = *pt;
            }
        } else if (!key->values().empty()) {
            const auto& values = key->values();
            std::size_t n = values.size();
            if (n == 1) {
                value = values[0];
            } else {
                const auto& times = key->keyTimes();
                std::size_t i = 0;
                double local = 0;
                if (times.size() == n) {
                    while (i + 2 < n && p > times[i + 1]) {
                        ++i;
                    }
                    double span = times[i + 1] - times[i];
                    local = span > 0 ? std::clamp((p - times[i]) / span, 0.0, 1.0) : 1.0;
                } else {
                    double pos = p * static_cast<double>(n - 1);
                    i = std::min(n - 2, static_cast<std::size_t>(pos));
                    local = pos - static_cast<double>(i);
                }
                value = lerp(values[i], values[i + 1], local);
            }
        }
    }
    if (value) {
        applyValue(keyPath, *value, prop->isAdditive(), s);
    }
}

Shown shownValues(const ui::View& view, Frame& frame) {
    const double now = frame.now;
    Shown s{view.bounds(), view.center(), view.transform(), view.alpha(), view.backgroundColor()};
    for (const auto& rec : view.propertyAnimations()) {
        double end = rec.beginTime + rec.duration;
        if (now >= end || rec.duration <= 0) {
            continue;
        }
        frame.animating = true;
        double t = now <= rec.beginTime ? 0 : ease(rec.curve, (now - rec.beginTime) / rec.duration);
        using P = ui::ViewPropertyAnimation::Property;
        switch (rec.property) {
        case P::Bounds:
            if (auto* a = std::get_if<Rect>(&rec.from); a && std::holds_alternative<Rect>(rec.to)) {
                const Rect& b = std::get<Rect>(rec.to);
                s.bounds = Rect(mix(a->origin.x, b.origin.x, t), mix(a->origin.y, b.origin.y, t),
                                mix(a->size.width, b.size.width, t), mix(a->size.height, b.size.height, t));
            }
            break;
        case P::Center:
            if (auto* a = std::get_if<Point>(&rec.from); a && std::holds_alternative<Point>(rec.to)) {
                const Point& b = std::get<Point>(rec.to);
                s.center = {mix(a->x, b.x, t), mix(a->y, b.y, t)};
            }
            break;
        case P::Transform:
            if (auto* a = std::get_if<AffineTransform>(&rec.from);
                a && std::holds_alternative<AffineTransform>(rec.to)) {
                const AffineTransform& b = std::get<AffineTransform>(rec.to);
                s.transform = {mix(a->a, b.a, t), mix(a->b, b.b, t),   mix(a->c, b.c, t),
                               mix(a->d, b.d, t), mix(a->tx, b.tx, t), mix(a->ty, b.ty, t)};
            }
            break;
        case P::Alpha:
            if (auto* a = std::get_if<double>(&rec.from); a && std::holds_alternative<double>(rec.to)) {
                s.alpha = mix(*a, std::get<double>(rec.to), t);
            }
            break;
        case P::BackgroundColor:
            if (auto* a = std::get_if<Color>(&rec.from); a && std::holds_alternative<Color>(rec.to)) {
                const Color& b = std::get<Color>(rec.to);
                if (!a->patternImage() && !b.patternImage()) {
                    s.background = Color(mix(a->red(), b.red(), t), mix(a->green(), b.green(), t),
                                         mix(a->blue(), b.blue(), t), mix(a->alpha(), b.alpha(), t));
                }
            }
            break;
        case P::Contents:
            break;
        }
    }
    if (const ui::Layer* layer = view.layer()) {
        for (const auto& [key, animation] : layer->animations()) {
            applyLayerAnimation(*animation, now - animation->startTime(), s, frame);
        }
    }
    return s;
}

bool castsShadow(const ui::Layer* layer) {
    return layer && layer->shadowOpacity() > 0 && layer->shadowColor().alpha() > 0;
}

// An opaque background fills the box, and with clipping (or nothing above it) nothing shows outside it: its
// shadow is the box's. Any other view's shadow follows the alpha of what it draws.
bool shadowFollowsDrawing(const ui::View& view, const Color& background) {
    if (!castsShadow(view.layer())) {
        return false;
    }
    const bool opaqueBox = background.alpha() >= 1 && !background.patternImage();
    return !(opaqueBox && (view.clipsToBounds() || view.subviews().empty()));
}

// A soft shadow of the view's rounded rectangle: a few widening layers stand in for the blur.
void drawShadow(cairo_t* cr, const ui::Layer& layer, const Rect& box) {
    double opacity = std::clamp(layer.shadowOpacity(), 0.0, 1.0);
    const Color& color = layer.shadowColor();
    if (opacity <= 0 || color.alpha() <= 0) {
        return;
    }
    Rect r = box.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
    double radius = std::max(0.0, layer.shadowRadius());
    int steps = radius < 0.5 ? 1 : std::min(6, static_cast<int>(std::ceil(radius)));
    double each = opacity * color.alpha() / steps;
    for (int i = 0; i < steps; ++i) {
        double grow = steps == 1 ? 0 : radius * (static_cast<double>(i) / (steps - 1) - 0.5);
        roundedRect(cr, r.insetBy(-grow, -grow).isNull() ? r : r.insetBy(-grow, -grow),
                    layer.cornerRadius() + std::max(0.0, grow));
        cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), each);
        cairo_fill(cr);
    }
}

void fillBackground(ui::GraphicsContext& ctx, const Color& color, const Rect& box, double radius) {
    if (color.isClear()) {
        return;
    }
    if (radius > 0) {
        ctx.fillRoundedRect(box, radius, color);
    } else {
        ctx.fillRect(box, color);
    }
}

// The box-space rectangle a view paints without its content: its box and its shadow.
Rect paintedBox(const ui::View& view, const Rect& box) {
    Rect r = box;
    if (const ui::Layer* layer = view.layer(); layer && layer->shadowOpacity() > 0) {
        double m = layer->shadowRadius() + 1;
        r = r.unionWith(box.offsetBy(layer->shadowOffset().width, layer->shadowOffset().height).insetBy(-m, -m));
    }
    return r;
}

// What view and its visible subtree can cover, in its own box space (0, 0, bounds size), with room for
// antialiasing, shadows and borders. Content drawn beyond its view's bounds by a non-clipping leaf (rare) is
// covered by the margin only.
Rect subtreeExtent(const ui::View& view, const Rect& box) {
    Rect extent = paintedBox(view, box);
    if (!view.clipsToBounds()) {
        const Rect b = view.bounds();
        for (const auto& child : view.subviews()) {
            if (child->isHidden()) {
                continue;
            }
            Rect childBox(0, 0, child->bounds().size.width, child->bounds().size.height);
            Rect inChild = subtreeExtent(*child, childBox);
            // Child box space -> this view's bounds space -> this view's box space.
            AffineTransform t = AffineTransform::translation(-childBox.size.width / 2, -childBox.size.height / 2)
                                    .concat(child->transform())
                                    .concat(AffineTransform::translation(child->center().x - b.origin.x,
                                                                         child->center().y - b.origin.y));
            extent = extent.unionWith(t.apply(inChild));
        }
    }
    return extent.insetBy(-2, -2);
}

// A flat transform (scaled to 0) or a non-finite geometry shows nothing, and would put the whole frame's cairo
// context into an error state.
bool placeable(const Shown& shown) {
    const AffineTransform& t = shown.transform;
    return t.isInvertible() && std::isfinite(t.tx) && std::isfinite(t.ty) && std::isfinite(shown.center.x) &&
           std::isfinite(shown.center.y) && std::isfinite(shown.bounds.origin.x) &&
           std::isfinite(shown.bounds.origin.y) && std::isfinite(shown.bounds.size.width) &&
           std::isfinite(shown.bounds.size.height);
}

// A device-pixel box (x0, y0) - (x1, y1). A box of no area (a view of zero size) is still a place; none is
// nowhere.
struct Box {
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    bool empty() const { return !(x1 >= x0) || !(y1 >= y0); }
    static Box none() { return {}; }
    static Box of(const Rect& r) {
        if (r.isNull()) {
            return {};
        }
        return {r.minX(), r.minY(), r.maxX(), r.maxY()};
    }
    Box meet(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Box join(const Box& o) const {
        if (empty()) {
            return o;
        }
        if (o.empty()) {
            return *this;
        }
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Box grown(double d) const { return empty() ? *this : Box{x0 - d, y0 - d, x1 + d, y1 + d}; }
    cairo_rectangle_int_t pixels() const {
        if (empty()) {
            return {0, 0, 0, 0};
        }
        auto bound = [](double v) { return std::clamp(v, -1e8, 1e8); };
        int ix0 = static_cast<int>(std::floor(bound(x0)));
        int iy0 = static_cast<int>(std::floor(bound(y0)));
        int ix1 = static_cast<int>(std::ceil(bound(x1)));
        int iy1 = static_cast<int>(std::ceil(bound(y1)));
        return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
    }
};

// Two rounds of box blur (2 * half + 1 wide) across and down an A8 surface: close enough to a gaussian for a
// shadow. Only the rectangle around the non-clear pixels that the blur can reach is worked on.
void blurAlpha(cairo_surface_t* surface, int half) {
    if (half <= 0) {
        return;
    }
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = data + y * stride;
        int first = 0;
        while (first < w && row[first] == 0) {
            ++first;
        }
        if (first == w) {
            continue;
        }
        int last = w - 1;
        while (row[last] == 0) {
            --last;
        }
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) {
        return;
    }
    const int reach = 2 * half;
    x0 = std::max(0, x0 - reach);
    x1 = std::min(w - 1, x1 + reach);
    y0 = std::max(0, y0 - reach);
    y1 = std::min(h - 1, y1 + reach);
    const int rw = x1 - x0 + 1;
    const int rh = y1 - y0 + 1;
    const int window = 2 * half + 1;
    std::vector<std::uint8_t> from(static_cast<std::size_t>(rw) * rh);
    std::vector<int> sums(static_cast<std::size_t>(rw));
    auto at = [&](int x, int y) -> std::uint8_t& { return data[(y0 + y) * stride + x0 + x]; };
    auto was = [&](int x, int y) { return from[static_cast<std::size_t>(y) * rw + x]; };
    auto keep = [&] {
        for (int y = 0; y < rh; ++y) {
            std::memcpy(&from[static_cast<std::size_t>(y) * rw], &at(0, y), static_cast<std::size_t>(rw));
        }
    };
    for (int round = 0; round < 2; ++round) {
        keep();
        for (int y = 0; y < rh; ++y) { // across: a running sum along the row
            int sum = 0;
            for (int x = 0; x < std::min(half, rw); ++x) {
                sum += was(x, y);
            }
            for (int x = 0; x < rw; ++x) {
                sum += x + half < rw ? was(x + half, y) : 0;
                sum -= x - half - 1 >= 0 ? was(x - half - 1, y) : 0;
                at(x, y) = static_cast<std::uint8_t>((sum + window / 2) / window);
            }
        }
        keep();
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = 0; y < std::min(half, rh); ++y) { // down: running sums of whole rows
            for (int x = 0; x < rw; ++x) {
                sums[static_cast<std::size_t>(x)] += was(x, y);
            }
        }
        for (int y = 0; y < rh; ++y) {
            const bool enters = y + half < rh;
            const bool leaves = y - half - 1 >= 0;
            for (int x = 0; x < rw; ++x) {
                int& sum = sums[static_cast<std::size_t>(x)];
                sum += enters ? was(x, y + half) : 0;
                sum -= leaves ? was(x, y - half - 1) : 0;
                at(x, y) = static_cast<std::uint8_t>((sum + window / 2) / window);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

// How far a shadow following a view's drawing reaches past that drawing, in device pixels, for toDevice.
double shadowReach(const ui::Layer& layer, const AffineTransform& toDevice) {
    const ui::Size shift = toDevice.apply(layer.shadowOffset());
    const double scale = std::sqrt(std::abs(toDevice.a * toDevice.d - toDevice.b * toDevice.c));
    return std::hypot(shift.width, shift.height) + (std::max(0.0, layer.shadowRadius()) + 1) * scale;
}

// Draws body (the view's background, content, children and border in its box space, extent its reach) into a
// surface of its own, then the shadow colour through that surface's alpha, offset and blurred, then the surface.
// False when there is nowhere to draw it (the caller then draws body without its shadow).
bool drawWithShadow(cairo_t* cr, const ui::Layer& layer, const Rect& extent,
                    const std::function<void(cairo_t*)>& body) {
    double sx = layer.shadowOffset().width;
    double sy = layer.shadowOffset().height;
    cairo_user_to_device_distance(cr, &sx, &sy);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double scale = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    const double spread = std::max(0.0, layer.shadowRadius()) * scale;
    const int half = spread < 0.5 ? 0 : std::max(1, static_cast<int>(std::lround(spread / 2)));
    if (!std::isfinite(sx) || !std::isfinite(sy) || std::max(std::abs(sx), std::abs(sy)) > 4096) {
        return false;
    }
    const int grow = static_cast<int>(std::ceil(std::max(std::abs(sx), std::abs(sy)))) + 2 * half + 1;

    // The device box around a user-space rectangle's corners.
    auto deviceBox = [cr](double x0, double y0, double x1, double y1) {
        double xs[4] = {x0, x1, x0, x1};
        double ys[4] = {y0, y0, y1, y1};
        Box out;
        for (int i = 0; i < 4; ++i) {
            cairo_user_to_device(cr, &xs[i], &ys[i]);
            out = out.join(Box{xs[i], ys[i], xs[i], ys[i]});
        }
        return out;
    };
    // Where the body can be seen, and around it what lies close enough to cast a shadow there.
    Box area = deviceBox(extent.minX(), extent.minY(), extent.maxX(), extent.maxY());
    // Drawing beyond the clip shows nowhere, and past it by more than the shadow reaches casts nothing into it.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    area = area.meet(deviceBox(cx0, cy0, cx1, cy1).grown(grow));
    const cairo_rectangle_int_t px = area.pixels();
    constexpr long long kMaxPixels = 1LL << 24;
    if (px.width <= 0 || px.height <= 0 ||
        static_cast<long long>(px.width + 2 * grow) * (px.height + 2 * grow) > kMaxPixels) {
        return false;
    }

    cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height);
    cairo_surface_set_device_offset(drawn, -px.x, -px.y);
    cairo_t* inner = cairo_create(drawn);
    cairo_set_matrix(inner, &ctm);
    body(inner);
    cairo_destroy(inner);
    cairo_surface_flush(drawn);

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, px.width + 2 * grow, px.height + 2 * grow);
    cairo_surface_set_device_offset(mask, -px.x + grow, -px.y + grow);
    cairo_t* m = cairo_create(mask);
    cairo_set_source_surface(m, drawn, sx, sy);
    cairo_paint(m);
    cairo_destroy(m);
    blurAlpha(mask, half);

    const Color& color = layer.shadowColor();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(),
                          std::clamp(layer.shadowOpacity(), 0.0, 1.0) * color.alpha());
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_set_source_surface(cr, drawn, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
    cairo_surface_destroy(drawn);
    return true;
}

// Margin around what a view paints for antialiased edges.
constexpr double kEdge = 2;

} // namespace

// What the last frame drew, so the next one redraws only where something changed: per visible view, what decided
// its pixels and where they went.
struct Renderer::Retained {
    struct Record {
        AffineTransform toDevice; // box space -> device pixels
        Rect bounds;
        double alpha = 1;
        double alphaAbove = 1; // product of the ancestors' alphas
        Color background;
        Box clip; // what its ancestors' clipping leaves it
        const ui::View* parent = nullptr;
        std::size_t index = 0;
        Rect painted;             // box space: its box and shadow
        std::optional<Rect> ink;  // its content's reach in box space, from its last drawing
        ui::Size shadowShift;     // a shadow following its drawing: its offset and its margin in box space
        double shadowMargin = -1; // (negative: no such shadow)
        double castAbove = 0;     // device pixels its ancestors' shadows reach past what it draws
        Box own;                  // where its shadow, background, content and border can be
        Box subtree;              // own and its visible descendants'
        std::uint64_t seen = 0;   // the frame that last found it visible
        std::uint64_t drawn = 0;  // the frame that last drew its content
    };
    std::unordered_map<const ui::View*, Record> records;
    std::unordered_set<const ui::View*> changed; // noted since the last frame
    std::uint64_t stamp = 0;
    bool all = true; // the next frame redraws everything
    static constexpr std::size_t kMaxChanged = 1 << 16;

    Retained();
    ~Retained();
    static void noteChange(const ui::View* view);
};

namespace {

std::vector<Renderer::Retained*>& liveRetained() {
    static auto* live = new std::vector<Renderer::Retained*>(); // main thread; lives for the process
    return *live;
}

} // namespace

Renderer::Retained::Retained() {
    liveRetained().push_back(this);
    ui::setVisualChangeObserver(&Retained::noteChange);
}

Renderer::Retained::~Retained() {
    auto& live = liveRetained();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Renderer::Retained::noteChange(const ui::View* view) {
    for (Retained* r : liveRetained()) {
        if (r->all) {
            continue; // everything is drawn next anyway
        }
        if (r->changed.size() >= kMaxChanged) {
            r->changed.clear(); // a renderer that does not draw for long redraws everything when it does
            r->all = true;
            continue;
        }
        r->changed.insert(view);
    }
}

namespace {

using Retained = Renderer::Retained;

// Where a view's pixels can be: its painted box, its content's ink, the shadow that ink casts, and as far as its
// ancestors' shadows of it reach.
Box ownBox(const Retained::Record& rec, const std::optional<Rect>& ink) {
    Rect local = rec.painted;
    if (ink) {
        local = local.unionWith(*ink);
        if (rec.shadowMargin >= 0) {
            local = local.unionWith(ink->offsetBy(rec.shadowShift.width, rec.shadowShift.height)
                                        .insetBy(-rec.shadowMargin, -rec.shadowMargin));
        }
    }
    return Box::of(rec.toDevice.apply(local)).grown(kEdge + rec.castAbove).meet(rec.clip);
}

// Finds what changed since the last frame, walking the tree as drawView does: the rectangles to redraw go into
// damage (where a changed view was and where it is now; where a view that went was). Returns the subtree's box.
// castAbove: how far the shadows of ancestors that follow their drawing reach past it, in device pixels.
Box survey(Retained& kept, ui::View& view, Frame& frame, const AffineTransform& parentToDevice, const Box& clip,
           double alphaAbove, double castAbove, const ui::View* parent, std::size_t index, std::vector<Box>& damage) {
    if (view.isHidden()) {
        return {};
    }
    Shown shown = shownValues(view, frame);
    if (shown.alpha <= 0) {
        return {};
    }
    if (!placeable(shown)) {
        return {};
    }
    const Rect box(0, 0, shown.bounds.size.width, shown.bounds.size.height);
    const AffineTransform toDevice = AffineTransform::translation(-box.size.width / 2, -box.size.height / 2)
                                         .concat(shown.transform)
                                         .concat(AffineTransform::translation(shown.center.x, shown.center.y))
                                         .concat(parentToDevice);
    const bool clips = view.clipsToBounds();
    if (clips && Box::of(toDevice.apply(box)).meet(clip).empty()) {
        return {}; // drawView draws nothing of a clipping view outside the clip
    }
    auto [it, added] = kept.records.try_emplace(&view);
    Retained::Record& rec = it->second;
    const bool same = !added && rec.toDevice == toDevice && rec.bounds == shown.bounds && rec.alpha == shown.alpha &&
                      rec.alphaAbove == alphaAbove && rec.background == shown.background && rec.clip.x0 == clip.x0 &&
                      rec.clip.y0 == clip.y0 && rec.clip.x1 == clip.x1 && rec.clip.y1 == clip.y1 &&
                      rec.castAbove == castAbove && rec.parent == parent && rec.index == index &&
                      !kept.changed.contains(&view);
    const Box was = rec.own;
    const bool follows = shadowFollowsDrawing(view, shown.background);
    rec.toDevice = toDevice;
    rec.painted = paintedBox(view, box);
    rec.shadowShift = follows ? view.layer()->shadowOffset() : ui::Size{};
    rec.shadowMargin = follows ? std::max(0.0, view.layer()->shadowRadius()) + 1 : -1;
    rec.castAbove = castAbove;
    rec.clip = clip;
    Box own = ownBox(rec, rec.ink);
    if (!same) {
        if (!added) {
            damage.push_back(was);
        }
        damage.push_back(own);
    }
    rec.bounds = shown.bounds;
    rec.alpha = shown.alpha;
    rec.alphaAbove = alphaAbove;
    rec.background = shown.background;
    rec.parent = parent;
    rec.index = index;
    rec.own = own;
    rec.seen = kept.stamp;
    Box inner = clips ? Box::of(toDevice.apply(box)).meet(clip) : clip;
    const AffineTransform childToDevice =
        AffineTransform::translation(-shown.bounds.origin.x, -shown.bounds.origin.y).concat(toDevice);
    Box subtree = own;
    const double castBelow = castAbove + (follows ? shadowReach(*view.layer(), toDevice) : 0);
    const auto& children = view.subviews();
    for (std::size_t i = 0; i < children.size(); ++i) {
        subtree = subtree.join(survey(kept, *children[i], frame, childToDevice, inner, alphaAbove * shown.alpha,
                                      castBelow, &view, i, damage));
    }
    rec.subtree = subtree; // records keep their place while others are added
    return subtree;
}

// What a partial frame redraws, and its records.
struct Redraw {
    Retained* kept = nullptr;
    const cairo_region_t* region = nullptr; // null: no culling
};

// Draws view into cr, whose user space is the view's own box (0, 0, bounds size) when place is false, or the
// superview's bounds space when true.
void drawView(cairo_t* cr, ui::View& view, Frame& frame, bool place, const Redraw* redraw = nullptr) {
    if (view.isHidden()) {
        return;
    }
    Shown shown = shownValues(view, frame);
    if (shown.alpha <= 0) {
        return;
    }
    if (!placeable(shown)) {
        return;
    }
    const Rect box(0, 0, shown.bounds.size.width, shown.bounds.size.height);
    Retained::Record* rec = nullptr;
    if (redraw && redraw->kept) {
        auto it = redraw->kept->records.find(&view);
        if (it != redraw->kept->records.end() && it->second.seen == redraw->kept->stamp) {
            rec = &it->second;
            if (redraw->region) {
                cairo_rectangle_int_t r = rec->subtree.pixels();
                if (r.width <= 0 || r.height <= 0 ||
                    cairo_region_contains_rectangle(redraw->region, &r) == CAIRO_REGION_OVERLAP_OUT) {
                    return;
                }
            }
        }
    }
    cairo_save(cr);
    if (place) {
        cairo_translate(cr, shown.center.x, shown.center.y);
        if (!shown.transform.isIdentity()) {
            concat(cr, shown.transform);
        }
        cairo_translate(cr, -box.size.width / 2, -box.size.height / 2);
    }
    ui::Layer* layer = view.layer();
    const bool clips = view.clipsToBounds();
    const double radius = layer ? layer->cornerRadius() : 0;
    if (clips) {
        // A clipping view wholly outside the current clip shows nothing, children included.
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        if (!Rect(x0, y0, x1 - x0, y1 - y0).intersects(box)) {
            cairo_restore(cr);
            return;
        }
    }
    const bool group = shown.alpha < 1;
    if (group) {
        // The group's surface is as large as the clip: keep it to what the subtree can cover.
        Rect extent = subtreeExtent(view, box);
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, extent.minX(), extent.minY(), extent.width(), extent.height());
        cairo_clip(cr);
        cairo_push_group(cr);
    }
    // Background, content, children and border, in the view's box space.
    auto drawBody = [&](cairo_t* c) {
        cairo_save(c);
        {
            ui::GraphicsContext ctx(c);
            if (clips) {
                ctx.clipToRoundedRect(box, radius);
            }
            fillBackground(ctx, shown.background, box, radius);
            // Content and children live in bounds space: the bounds origin scrolls them.
            cairo_translate(c, -shown.bounds.origin.x, -shown.bounds.origin.y);
            cairo_save(c);
            ui::GraphicsContext::pushCurrent(&ctx);
            ctx.setTracksInk(rec != nullptr);
            view.drawContent(ctx, shown.bounds);
            ui::GraphicsContext::popCurrent();
            cairo_restore(c);
            if (rec) {
                auto ink = ctx.takeInk();
                rec->ink = ink ? std::optional<Rect>(rec->toDevice.inverted().apply(*ink)) : std::nullopt;
                rec->drawn = redraw->kept->stamp;
                ctx.setTracksInk(false);
            }
            // A copy: a drawing hook should not change the tree, but must not break the walk if it does.
            auto children = view.subviews();
            for (const auto& child : children) {
                drawView(c, *child, frame, true, redraw);
            }
        }
        cairo_restore(c);
        if (layer && layer->borderWidth() > 0 && !layer->borderColor().isClear()) {
            // The border lies inside the bounds, above content and children.
            double bw = layer->borderWidth();
            Rect inner = box.insetBy(bw / 2, bw / 2);
            if (!inner.isNull()) {
                ui::GraphicsContext ctx(c);
                if (radius > 0) {
                    ctx.strokeRoundedRect(inner, std::max(0.0, radius - bw / 2), layer->borderColor(), bw);
                } else {
                    ctx.strokeRect(inner, layer->borderColor(), bw);
                }
            }
        }
    };
    if (layer && shadowFollowsDrawing(view, shown.background)) {
        // Content its last drawing put past its bounds casts a shadow too.
        Rect extent = subtreeExtent(view, box);
        if (rec && rec->ink) {
            extent = extent.unionWith(*rec->ink);
        }
        if (!drawWithShadow(cr, *layer, extent, drawBody)) {
            drawBody(cr);
        }
    } else {
        if (castsShadow(layer)) {
            drawShadow(cr, *layer, box);
        }
        drawBody(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, shown.alpha);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

} // namespace

Renderer::Renderer(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), kept_(std::make_unique<Retained>()) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairo_rectangle_int_t whole{0, 0, width_, height_};
    changed_ = cairo_region_create_rectangle(&whole);
}

Renderer::~Renderer() {
    cairo_region_destroy(changed_);
    cairo_surface_destroy(surface_);
}

std::vector<Renderer::PixelRect> Renderer::takeChangedRects() {
    std::vector<PixelRect> rects(static_cast<std::size_t>(cairo_region_num_rectangles(changed_)));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(changed_, static_cast<int>(i), &r);
        rects[i] = {r.x, r.y, r.width, r.height};
    }
    cairo_region_destroy(changed_);
    changed_ = cairo_region_create();
    return rects;
}

bool Renderer::hasChangedRects() const {
    return !cairo_region_is_empty(changed_);
}

void Renderer::setRoot(const std::shared_ptr<ui::View>& window) {
    root_ = window;
    drawnOnce_ = false;
    kept_->all = true;
}

void Renderer::setInterfaceOrientation(int orientation) {
    if (orientation != orientation_) {
        orientation_ = orientation;
        drawnOnce_ = false;
        kept_->all = true;
    }
}

AffineTransform Renderer::presentationTransform(int orientation, int width, int height) {
    const double pi = std::numbers::pi;
    switch (orientation) {
    case 3: // landscape right: the root turned +pi/2 in the window, so the window turns back -pi/2
        return AffineTransform::rotation(-pi / 2).concat(AffineTransform::translation(0, height));
    case 4:
        return AffineTransform::rotation(pi / 2).concat(AffineTransform::translation(width, 0));
    default:
        return AffineTransform::identity();
    }
}

bool Renderer::needsRender() const {
    auto root = root_.lock();
    std::uint64_t generation = root ? root->changeCount() : 0;
    bool animating = lastFrameAnimated_ || ui::View::runningAnimationCount() > 0;
    return !drawnOnce_ || generation != drawnGeneration_ || animating;
}

bool Renderer::renderIfNeeded() {
    if (!needsRender()) {
        return false;
    }
    render();
    return true;
}

void Renderer::redrawAll() {
    kept_->all = true;
    render();
}

void Renderer::render() {
    auto root = root_.lock();
    Retained& kept = *kept_;
    ++kept.stamp;
    Frame frame{ns::clock().monotonic()};
    const Box surfaceBox{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
    const AffineTransform presentation = presentationTransform(orientation_, width_, height_);

    // Where this frame differs from the last.
    std::vector<Box> damage;
    if (root) {
        survey(kept, *root, frame, presentation, surfaceBox, 1, 0, nullptr, 0, damage);
    }
    for (auto it = kept.records.begin(); it != kept.records.end();) {
        if (it->second.seen != kept.stamp) {
            damage.push_back(it->second.own);
            it = kept.records.erase(it);
        } else {
            ++it;
        }
    }
    kept.changed.clear();
    lastFrameAnimated_ = frame.animating;
    cairo_region_t* region = cairo_region_create();
    if (kept.all) {
        cairo_rectangle_int_t whole{0, 0, width_, height_};
        cairo_region_union_rectangle(region, &whole);
        kept.all = false;
    } else {
        for (const Box& b : damage) {
            Box in = b.meet(surfaceBox);
            if (!in.empty()) {
                cairo_rectangle_int_t r = in.pixels();
                cairo_region_union_rectangle(region, &r);
            }
        }
    }

    // Black behind the window, unless the window's own opaque background covers the whole surface anyway.
    bool covered = root && !root->isHidden() && root->alpha() >= 1 && root->backgroundColor().alpha() >= 1 &&
                   !root->backgroundColor().patternImage() && root->propertyAnimations().empty() &&
                   presentation.apply(root->frame()) == ui::Rect(0, 0, width_, height_);
    // A view's content may reach further than it did before it changed: what it reaches beyond the redrawn
    // region is redrawn too, in a second round (a third round would only follow content that changes while
    // drawn; then the whole surface is redrawn).
    cairo_region_t* done = cairo_region_create();
    for (int round = 0; round < 3 && !cairo_region_is_empty(region); ++round) {
        cairo_region_union(done, region);
        cairo_region_union(changed_, region);
        cairo_t* cr = cairo_create(surface_);
        const int count = cairo_region_num_rectangles(region);
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
        if (!covered) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
        if (root) {
            concat(cr, presentation);
            Redraw redraw{&kept, region};
            drawView(cr, *root, frame, true, &redraw);
        }
        cairo_destroy(cr);

        cairo_region_t* beyond = cairo_region_create();
        for (auto& [view, rec] : kept.records) { // views are not touched: a drawing hook may have let one go
            if (rec.drawn != kept.stamp) {
                continue;
            }
            Box own = ownBox(rec, rec.ink);
            const bool within = own.empty() || (own.x0 >= rec.own.x0 && own.y0 >= rec.own.y0 && own.x1 <= rec.own.x1 &&
                                                own.y1 <= rec.own.y1);
            rec.own = rec.own.join(own);
            Box in = own.meet(surfaceBox);
            if (within || in.empty()) {
                continue; // its content reaches no further than was foreseen
            }
            // The views around it reach as far now, for the culling of the next round.
            for (Retained::Record* up = &rec; up;) {
                up->subtree = up->subtree.join(own);
                auto parent = up->parent ? kept.records.find(up->parent) : kept.records.end();
                up = parent != kept.records.end() ? &parent->second : nullptr;
            }
            cairo_rectangle_int_t r = in.pixels();
            if (cairo_region_contains_rectangle(done, &r) != CAIRO_REGION_OVERLAP_IN) {
                cairo_region_union_rectangle(beyond, &r);
            }
        }
        cairo_region_subtract(beyond, done);
        cairo_region_destroy(region);
        region = beyond;
        if (round == 1 && !cairo_region_is_empty(region)) {
            cairo_region_destroy(region);
            region = cairo_region_create();
            cairo_rectangle_int_t whole{0, 0, width_, height_};
            cairo_region_union_rectangle(region, &whole);
        }
    }
    cairo_region_destroy(region);
    cairo_region_destroy(done);
    cairo_surface_flush(surface_);
    drawnGeneration_ = root ? root->changeCount() : 0;
    drawnOnce_ = true;
    ++frames_;
}

int Renderer::stride() const {
    return cairo_image_surface_get_stride(surface_);
}

const std::uint8_t* Renderer::pixels() const {
    return cairo_image_surface_get_data(surface_);
}

std::uint32_t Renderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return reinterpret_cast<const std::uint32_t*>(pixels() + static_cast<std::ptrdiff_t>(y) * stride())[x];
}

std::shared_ptr<ui::Image> Renderer::image() const {
    return ui::Image::fromARGB32(width_, height_, stride(), pixels());
}

bool Renderer::snapshot(const std::string& path) {
    renderIfNeeded();
    auto img = image();
    return img && img->writePNG(path);
}

std::shared_ptr<ui::Image> Renderer::renderView(ui::View& view) {
    Rect bounds = view.bounds();
    int w = std::max(1, static_cast<int>(std::ceil(bounds.width())));
    int h = std::max(1, static_cast<int>(std::ceil(bounds.height())));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    Frame frame{ns::clock().monotonic()};
    drawView(cr, view, frame, false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image =
        ui::Image::fromARGB32(w, h, cairo_image_surface_get_stride(surface), cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
    return image;
}

} // namespace render
