#include "platform/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"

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

// What a view shows now: the model values, or in-between values of its running animations.
struct Shown {
    Rect bounds;
    Point center;
    AffineTransform transform;
    double alpha;
    Color background;
};

Shown shownValues(const ui::View& view, double now) {
    Shown s{view.bounds(), view.center(), view.transform(), view.alpha(), view.backgroundColor()};
    for (const auto& rec : view.propertyAnimations()) {
        double end = rec.beginTime + rec.duration;
        if (now >= end || rec.duration <= 0) {
            continue;
        }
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
    return s;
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

// What view and its visible subtree can cover, in its own box space (0, 0, bounds size), with room for
// antialiasing, shadows and borders. Content drawn beyond its view's bounds by a non-clipping leaf (rare) is
// covered by the margin only.
Rect subtreeExtent(const ui::View& view, const Rect& box) {
    Rect extent = box;
    if (const ui::Layer* layer = view.layer(); layer && layer->shadowOpacity() > 0) {
        double m = layer->shadowRadius() + 1;
        extent =
            extent.unionWith(box.offsetBy(layer->shadowOffset().width, layer->shadowOffset().height).insetBy(-m, -m));
    }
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

// Draws view into cr, whose user space is the view's own box (0, 0, bounds size) when place is false, or the
// superview's bounds space when true.
void drawView(cairo_t* cr, ui::View& view, double now, bool place) {
    if (view.isHidden()) {
        return;
    }
    Shown shown = shownValues(view, now);
    if (shown.alpha <= 0) {
        return;
    }
    const Rect box(0, 0, shown.bounds.size.width, shown.bounds.size.height);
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
    if (layer) {
        drawShadow(cr, *layer, box);
    }
    cairo_save(cr);
    {
        ui::GraphicsContext ctx(cr);
        if (clips) {
            ctx.clipToRoundedRect(box, radius);
        }
        fillBackground(ctx, shown.background, box, radius);
        // Content and children live in bounds space: the bounds origin scrolls them.
        cairo_translate(cr, -shown.bounds.origin.x, -shown.bounds.origin.y);
        cairo_save(cr);
        ui::GraphicsContext::pushCurrent(&ctx);
        view.drawContent(ctx, shown.bounds);
        ui::GraphicsContext::popCurrent();
        cairo_restore(cr);
        // A copy: a drawing hook should not change the tree, but must not break the walk if it does.
        auto children = view.subviews();
        for (const auto& child : children) {
            drawView(cr, *child, now, true);
        }
    }
    cairo_restore(cr);
    if (layer && layer->borderWidth() > 0 && !layer->borderColor().isClear()) {
        // The border lies inside the bounds, above content and children.
        double bw = layer->borderWidth();
        Rect inner = box.insetBy(bw / 2, bw / 2);
        if (!inner.isNull()) {
            ui::GraphicsContext ctx(cr);
            if (radius > 0) {
                ctx.strokeRoundedRect(inner, std::max(0.0, radius - bw / 2), layer->borderColor(), bw);
            } else {
                ctx.strokeRect(inner, layer->borderColor(), bw);
            }
        }
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, shown.alpha);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

} // namespace

Renderer::Renderer(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
}

Renderer::~Renderer() {
    cairo_surface_destroy(surface_);
}

void Renderer::setRoot(const std::shared_ptr<ui::View>& window) {
    root_ = window;
    drawnOnce_ = false;
}

void Renderer::setInterfaceOrientation(int orientation) {
    if (orientation != orientation_) {
        orientation_ = orientation;
        drawnOnce_ = false;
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

bool Renderer::renderIfNeeded() {
    auto root = root_.lock();
    std::uint64_t generation = root ? root->changeCount() : 0;
    bool animating = ui::View::runningAnimationCount() > 0;
    if (drawnOnce_ && generation == drawnGeneration_ && !animating) {
        return false;
    }
    render();
    return true;
}

void Renderer::render() {
    auto root = root_.lock();
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (root) {
        concat(cr, presentationTransform(orientation_, width_, height_));
        drawView(cr, *root, ns::clock().monotonic(), true);
    }
    cairo_destroy(cr);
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
    drawView(cr, view, ns::clock().monotonic(), false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image =
        ui::Image::fromARGB32(w, h, cairo_image_surface_get_stride(surface), cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
    return image;
}

} // namespace render
