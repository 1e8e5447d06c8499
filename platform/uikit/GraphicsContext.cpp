/*
 * Draws shapes, pictures and text through Cairo and Pango, and keeps resampled copies of pictures
 * for later frames to reuse. Shapes become a Cairo path that is filled or stroked with a colour or
 * a repeating image; pictures go through drawRegion, which aligns them to device pixels and
 * consults ScaledCache; text goes through showLines over a Pango layout. Drawing methods also
 * widen a device-space ink rectangle, which takeInk returns and clears. Path extents must be noted
 * before the fill or stroke, because Cairo then discards the path. The current context is kept per
 * thread, while the scaled cache is shared by the process and guarded by locks.
 */
#include "platform/uikit/GraphicsContext.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/PangoTextMeasurer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace ui {

namespace {

// Each thread has its own stack, so a context pushed on one thread is not current on another. The
// pointers own nothing: a pushed context must stay alive until it is popped.
thread_local std::vector<GraphicsContext*> currentStack;

// Adds to whatever path cr already holds, so callers that want this path alone call cairo_new_path
// first. In each element the control points come before the end point.
void appendCairoPath(cairo_t* cr, const BezierPath& path) {
    for (const auto& e : path.elements()) {
        switch (e.kind) {
        case BezierPath::ElementKind::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case BezierPath::ElementKind::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case BezierPath::ElementKind::QuadTo: {
            // Cairo has cubics only: raise the degree.
            double x0 = 0, y0 = 0;
            // The start of the curve is not stored in the element; it is Cairo's current point, or
            // 0, 0 when there is none.
            if (cairo_has_current_point(cr)) {
                cairo_get_current_point(cr, &x0, &y0);
            }
            const Point& c = e.points[0];
            const Point& p = e.points[1];
            // Each cubic control point lies two thirds of the way from an end of the curve to the
            // quadratic control point. From (0, 0) with control (3, 3) and end (6, 0), they are
            // (2, 2) and (4, 2).
            cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), p.x + 2.0 / 3 * (c.x - p.x),
                           p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
            break;
        }
        case BezierPath::ElementKind::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case BezierPath::ElementKind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
    // The radius is limited to half the shorter side, so a 100 by 40 rectangle asked for radius 30
    // gets 20 and has fully round ends.
    double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rad <= 0) {
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    const double pi = std::numbers::pi;
    // Without a new sub-path, cairo_arc would draw a line from any existing current point to the
    // first corner.
    cairo_new_sub_path(cr);
    // Angles run from the x axis toward positive y, so with y pointing down -pi/2 is the top. The
    // arcs go top right, bottom right, bottom left, top left, and Cairo joins them with the
    // straight sides.
    cairo_arc(cr, r.maxX() - rad, r.minY() + rad, rad, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - rad, r.maxY() - rad, rad, 0, pi / 2);
    cairo_arc(cr, r.minX() + rad, r.maxY() - rad, rad, pi / 2, pi);
    cairo_arc(cr, r.minX() + rad, r.minY() + rad, rad, pi, 1.5 * pi);
    cairo_close_path(cr);
}

cairo_line_cap_t cairoCap(LineCap cap) {
    switch (cap) {
    case LineCap::Round:
        return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square:
        return CAIRO_LINE_CAP_SQUARE;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t cairoJoin(LineJoin join) {
    switch (join) {
    case LineJoin::Round:
        return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::Bevel:
        return CAIRO_LINE_JOIN_BEVEL;
    default:
        return CAIRO_LINE_JOIN_MITER;
    }
}

// The layouts text is drawn from: the shared measurer's when it is Pango, else one of our own.
PangoTextMeasurer& drawingMeasurer() {
    auto shared = TextMeasurer::shared();
    if (auto* pango = dynamic_cast<PangoTextMeasurer*>(shared.get())) {
        return *pango;
    }
    static PangoTextMeasurer* own = new PangoTextMeasurer(); // main thread; lives for the process
    return *own;
}

// Pixels that land on pixels (quarter turns, whole offsets) are copied; downscaling averages; else bilinear.
cairo_filter_t filterFor(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Accepts 0, 1 and -1 within rounding error, so quarter turns and mirrored pictures qualify
    // for plain copying as well. The offset must be whole too: a shift of 10.5 puts every pixel
    // between two others.
    auto unit = [](double v) { return std::fabs(v) < 1e-9 || std::fabs(std::fabs(v) - 1) < 1e-9; };
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
    if (unit(m.xx) && unit(m.xy) && unit(m.yx) && unit(m.yy) && whole(m.x0) && whole(m.y0)) {
        return CAIRO_FILTER_NEAREST;
    }
    // The lengths of the transformed axes, which a rotation leaves unchanged. A scale of 0.5 gives
    // the averaging filter, while 0.8 or 2 gives bilinear.
    double sx = std::hypot(m.xx, m.yx);
    double sy = std::hypot(m.xy, m.yy);
    return sx < 0.75 || sy < 0.75 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

// The pixels of the region (sx, sy, sw, sh) of surface, clipped to the region and painted through the current
// matrix of cr with filter (the matrix maps region pixels, from 0, 0, to device pixels).
void paintRegion(cairo_t* cr, cairo_surface_t* surface, const Image& image, double sx, double sy, double sw, double sh,
                 cairo_filter_t filter, double alpha) {
    // A leftover path would become part of the clip. The clip set here stays on cr, so a caller
    // that goes on using cr must save and restore around the call.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_clip(cr);
    bool whole = sx <= 0 && sy <= 0 && sw >= image.pixelWidth() && sh >= image.pixelHeight();
    // A sub-region samples only inside itself, so stretched edges do not blend with their neighbours.
    cairo_surface_t* source =
        whole ? cairo_surface_reference(surface) : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    // A surface made for a rectangle has its own origin at the region's corner, so the source
    // offset is 0, 0 in both cases.
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Padding repeats the border pixels outward, so the filter does not mix transparency into the
    // picture's edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filter);
    if (alpha >= 1) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, alpha);
    }
    // Balances either the added reference or the new sub-surface; cr holds its own reference for
    // as long as it needs the source.
    cairo_surface_destroy(source);
}

// Resampling a picture to another size is the costliest step of a frame (a poster grid shrinks every poster),
// while the same pictures are shown at the same size frame after frame. So a region drawn scaled onto whole
// device pixels of an axis-aligned matrix is resampled into a surface of its device size, kept, and copied by
// later frames. An entry is made the second time a key is drawn, so pictures shown once (video frames) never
// fill it. Bounded by bytes, least recently used first out.
class ScaledCache {
public:
    static constexpr std::size_t kBudgetBytes = GraphicsContext::kScaledImageCacheBudget;
    // When this many keys have been seen only once, all of them are forgotten. The cost is that
    // each must be drawn twice again before it is kept.
    static constexpr std::size_t kMaxPending = 4096;
    // Larger results are drawn directly each time (they would crowd out everything else).
    static constexpr double kMaxPixels = 1024.0 * 1024.0;

    // Scales are compared exactly, so a slightly different size is another entry. The position is
    // left out because cached pictures start on whole device pixels, which lets one entry serve a
    // picture as it scrolls.
    struct Key {
        std::uint64_t serial;
        double sx, sy, sw, sh, kx, ky;
        int filter;
        bool operator==(const Key& o) const {
            return serial == o.serial && sx == o.sx && sy == o.sy && sw == o.sw && sh == o.sh && kx == o.kx &&
                   ky == o.ky && filter == o.filter;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = k.serial * 0x9E3779B97F4A7C15ull;
            for (double d : {k.sx, k.sy, k.sw, k.sh, k.kx, k.ky}) {
                std::uint64_t bits;
                // Doubles are hashed by their bit pattern, and memcpy reads those bits without
                // breaking the aliasing rules.
                std::memcpy(&bits, &d, sizeof bits);
                h = (h ^ bits) * 0x100000001B3ull;
            }
            return static_cast<std::size_t>(h ^ static_cast<std::uint64_t>(k.filter));
        }
    };

    static ScaledCache& shared() {
        // Never destroyed, so a surface freed during process exit can still report to sourceGone.
        static ScaledCache* cache = new ScaledCache(); // lives for the process
        return *cache;
    }

    // A new reference to the resampled pixels of key, made now when key was asked for before; null when the
    // caller should draw directly.
    cairo_surface_t* find(const Key& key, const std::function<cairo_surface_t*()>& make) {
        // The lock is held while make runs, so make must not call find, bytes, count or clear. A
        // surface freed meanwhile is no problem, since sourceGone takes only deadMutex_.
        std::lock_guard lock(mutex_);
        dropDead();
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            if (pending_.size() >= kMaxPending) {
                pending_.clear();
            }
            // The first request only records the key and returns null. The second finds it
            // recorded, removes it and makes the surface; if that fails, the key starts over as
            // unseen.
            auto [at, added] = pending_.emplace(key, 0);
            if (added) {
                return nullptr;
            }
            pending_.erase(at);
            cairo_surface_t* surface = make();
            if (!surface) {
                return nullptr;
            }
            // Stride times height is the real memory used, including any row padding. At 4 bytes
            // per pixel, a 400 by 300 copy takes about 480,000 bytes.
            std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                                static_cast<std::size_t>(cairo_image_surface_get_height(surface));
            // The new key goes in front, and its list iterator is kept in the entry. List
            // iterators survive changes to other nodes, so a later hit can move the key to the
            // front without searching.
            order_.push_front(key);
            it = entries_.emplace(key, Entry{surface, bytes, order_.begin()}).first;
            bytes_ += bytes;
            trim();
            // Trimming removes from the back and reaches the new entry last, but it does remove it
            // if that entry alone exceeds the budget. The iterator may then be invalid, hence the
            // second lookup.
            it = entries_.find(key);
            if (it == entries_.end()) {
                return nullptr;
            }
        } else {
            order_.splice(order_.begin(), order_, it->second.place);
        }
        // The caller gets its own reference and must destroy it. The pixels therefore survive even
        // if the entry is evicted while they are being painted.
        return cairo_surface_reference(it->second.surface);
    }

    // A source surface went: its entries are dropped on the next use (the surface may go on any thread, and
    // while the cache is busy).
    void sourceGone(std::uint64_t serial) {
        std::lock_guard lock(deadMutex_);
        dead_.push_back(serial);
    }

    std::size_t bytes() {
        std::lock_guard lock(mutex_);
        dropDead();
        return bytes_;
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        dropDead();
        return entries_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        // This releases only the cache's references; a surface a caller still holds lives on.
        // Serials waiting in dead_ can stay, as they will simply match nothing.
        for (auto& [key, entry] : entries_) {
            cairo_surface_destroy(entry.surface);
        }
        entries_.clear();
        order_.clear();
        pending_.clear();
        bytes_ = 0;
    }

private:
    // Owns one reference to the surface. The byte count is stored so that removal subtracts
    // exactly what insertion added, and place is this key's node in order_.
    struct Entry {
        cairo_surface_t* surface;
        std::size_t bytes;
        std::list<Key>::iterator place;
    };
    // Must be called with mutex_ held. The list of dead serials is swapped out under its own short
    // lock, so threads freeing surfaces do not wait for the sweep.
    void dropDead() {
        std::vector<std::uint64_t> dead;
        {
            std::lock_guard lock(deadMutex_);
            dead.swap(dead_);
        }
        if (dead.empty()) {
            return;
        }
        // Sorted so that each key can be tested by binary search.
        std::sort(dead.begin(), dead.end());
        auto gone = [&](const Key& k) { return std::binary_search(dead.begin(), dead.end(), k.serial); };
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (gone(it->first)) {
                bytes_ -= it->second.bytes;
                cairo_surface_destroy(it->second.surface);
                // The list node goes first, because its iterator is stored in the entry erased on
                // the next line.
                order_.erase(it->second.place);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(pending_, [&](const auto& entry) { return gone(entry.first); });
    }
    // Must be called with mutex_ held. order_ and entries_ gain and lose keys together, so the
    // lookup of the last key always succeeds.
    void trim() {
        while (bytes_ > kBudgetBytes && !order_.empty()) {
            auto it = entries_.find(order_.back());
            bytes_ -= it->second.bytes;
            cairo_surface_destroy(it->second.surface);
            entries_.erase(it);
            order_.pop_back();
        }
    }
    // Guards everything except dead_, which has deadMutex_. Where both are needed, mutex_ is taken
    // first.
    std::mutex mutex_;
    std::mutex deadMutex_;
    std::vector<std::uint64_t> dead_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    // Used as a set of keys requested once; the mapped number has no meaning.
    std::unordered_map<Key, int, KeyHash> pending_;
    // Most recently used key first.
    std::list<Key> order_;
    std::size_t bytes_ = 0;
};

// A number of its own for each surface drawn scaled, never reused, so a freed surface's cache entries cannot
// be taken for those of a later surface at the same address.
std::uint64_t surfaceSerial(cairo_surface_t* surface) {
    // Cairo identifies user data by the address of its key, so the key must be one static object.
    static const cairo_user_data_key_t key{};
    static std::atomic<std::uint64_t> next{1};
    if (auto* serial = static_cast<std::uint64_t*>(cairo_surface_get_user_data(surface, &key))) {
        return *serial;
    }
    auto* serial = new std::uint64_t(next++);
    // Cairo runs this when the surface is destroyed, on whichever thread that happens.
    auto forget = [](void* p) {
        auto* number = static_cast<std::uint64_t*>(p);
        ScaledCache::shared().sourceGone(*number);
        delete number;
    };
    // If the number cannot be attached, nothing would report the surface's end, so 0 is returned
    // and drawRegion skips the cache. Real serials start at 1.
    if (cairo_surface_set_user_data(surface, &key, serial, forget) != CAIRO_STATUS_SUCCESS) {
        delete serial;
        return 0;
    }
    return *serial;
}

// Draws source pixels (sx, sy, sw, sh) of image into dest (points).
void drawRegion(cairo_t* cr, const Image& image, double sx, double sy, double sw, double sh, const Rect& dest,
                double alpha) {
    // Zero or negative sizes stop here, before the divisions below. Nine-part drawing relies on
    // this for caps of zero width or height.
    if (sw <= 0 || sh <= 0 || dest.size.width <= 0 || dest.size.height <= 0) {
        return;
    }
    // Points per source pixel: 200 pixels drawn into 100 points give 0.5. After the scale, one
    // user unit is one source pixel.
    double kx = dest.size.width / sw;
    double ky = dest.size.height / sh;
    cairo_save(cr);
    cairo_translate(cr, dest.origin.x, dest.origin.y);
    cairo_scale(cr, kx, ky);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // An upright picture lands on whole device pixels: at a fractional scroll offset it then moves by whole pixels
    // and is copied (or its resampled copy reused) instead of being resampled frame after frame.
    if (std::abs(m.xy) < 1e-9 && std::abs(m.yx) < 1e-9 && std::isfinite(m.x0) && std::isfinite(m.y0) &&
        std::abs(m.x0) < 1e6 && std::abs(m.y0) < 1e6) {
        // Only the offset is rounded, for example 10.4 to 10; the scale stays as it was, so the
        // picture keeps its size.
        m.x0 = std::round(m.x0);
        m.y0 = std::round(m.y0);
        cairo_set_matrix(cr, &m);
    }
    const cairo_filter_t filter = filterFor(cr);
    // The size in device pixels. With 200 source pixels, 0.5 points per pixel and a context scale
    // of 1.5, m.xx is 0.75 and w is 150.
    const double w = sw * m.xx;
    const double h = sh * m.yy;
    auto whole = [](double v) { return std::isfinite(v) && std::abs(v) < 1e6 && std::fabs(v - std::round(v)) < 1e-6; };
    // Only an upright, unmirrored picture that exactly fills whole device pixels can be replaced
    // by a copy. A width of 150 qualifies, while 150.5 would leave a partly covered edge column.
    // Plain copying needs no cache.
    if (filter != CAIRO_FILTER_NEAREST && std::abs(m.xy) < 1e-9 && std::abs(m.yx) < 1e-9 && m.xx > 0 && m.yy > 0 &&
        whole(m.x0) && whole(m.y0) && whole(w) && whole(h) && w * h <= ScaledCache::kMaxPixels) {
        ScaledCache::Key key{surfaceSerial(image.cairoSurface()), sx, sy, sw, sh, m.xx, m.yy, static_cast<int>(filter)};
        auto resample = [&]() -> cairo_surface_t* {
            cairo_surface_t* s =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, static_cast<int>(std::round(w))),
                                           std::max(1, static_cast<int>(std::round(h))));
            if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(s);
                return nullptr;
            }
            // Drawn in the device coordinates of where it lands.
            cairo_surface_set_device_offset(s, -std::round(m.x0), -std::round(m.y0));
            cairo_t* into = cairo_create(s);
            cairo_set_matrix(into, &m);
            // Resampled at full opacity; the caller's alpha is applied when the copy is painted,
            // so one entry serves every alpha.
            paintRegion(into, image.cairoSurface(), image, sx, sy, sw, sh, filter, 1);
            cairo_destroy(into);
            cairo_surface_flush(s);
            // The offset was only needed while drawing. Removed, the copy's top left pixel is at
            // 0, 0 and can be placed anywhere.
            cairo_surface_set_device_offset(s, 0, 0);
            return s;
        };
        // Not yet cached: resampled the same way all the same, so a partial redraw of the picture matches what
        // is around it, whichever frame resampled it.
        cairo_surface_t* scaled = key.serial != 0 ? ScaledCache::shared().find(key, resample) : nullptr;
        if (!scaled) {
            scaled = resample();
        }
        if (scaled) {
            // The copy is already at device size, so it is painted without the matrix, one pixel
            // to one.
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, scaled, std::round(m.x0), std::round(m.y0));
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            if (alpha >= 1) {
                cairo_paint(cr);
            } else {
                cairo_paint_with_alpha(cr, alpha);
            }
            // Drops the reference from find or the surface just made; the cache keeps its own.
            cairo_surface_destroy(scaled);
            cairo_restore(cr);
            return;
        }
    }
    // Reached by pictures that are copied as they are, turned, mirrored, not ending on whole
    // pixels or too large to cache, and when the temporary surface could not be created.
    paintRegion(cr, image.cairoSurface(), image, sx, sy, sw, sh, filter, alpha);
    cairo_restore(cr);
}

} // namespace

GraphicsContext::ScaledImageCacheUse GraphicsContext::scaledImageCacheUse() {
    // The two numbers are read under separate locks, so with other threads drawing they may
    // describe slightly different moments.
    return {ScaledCache::shared().count(), ScaledCache::shared().bytes()};
}

void GraphicsContext::clearScaledImageCache() {
    ScaledCache::shared().clear();
}

// Takes its own reference, released in the destructor, so the caller may drop its cairo_t earlier.
GraphicsContext::GraphicsContext(cairo_t* cr) : cr_(cairo_reference(cr)) {}

// Returns the device area touched since the last call, or nothing if no ink was noted. When
// rawDrawing_ is set the noted bounds are not relied on, and a rectangle large enough to cover any
// surface is returned instead.
std::optional<Rect> GraphicsContext::takeInk() {
    std::optional<Rect> out;
    if (rawDrawing_) {
        out = Rect(-1e9, -1e9, 2e9, 2e9);
    } else if (hasInk_) {
        out = Rect(ink_[0], ink_[1], ink_[2] - ink_[0], ink_[3] - ink_[1]);
    }
    hasInk_ = false;
    rawDrawing_ = false;
    return out;
}

void GraphicsContext::noteInk(double x0, double y0, double x1, double y1) {
    // Written as negated comparisons so that NaN coordinates are rejected along with empty boxes.
    if (!tracksInk_ || !(x1 > x0) || !(y1 > y0)) {
        return;
    }
    // All four corners are mapped because the matrix may rotate. At 45 degrees, the opposite
    // corners (0, 0) and (1, 1) of a unit square land on x = 0 both, while the square really spans
    // about -0.71 to 0.71.
    double xs[4] = {x0, x1, x0, x1};
    double ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr_, &xs[i], &ys[i]);
        // The first corner sets all four bounds, so stale values from before the last takeInk do
        // not count.
        if (!hasInk_) {
            ink_[0] = ink_[2] = xs[i];
            ink_[1] = ink_[3] = ys[i];
            hasInk_ = true;
        }
        ink_[0] = std::min(ink_[0], xs[i]);
        ink_[1] = std::min(ink_[1], ys[i]);
        ink_[2] = std::max(ink_[2], xs[i]);
        ink_[3] = std::max(ink_[3], ys[i]);
    }
}

void GraphicsContext::noteInk(const Rect& r) {
    // The null rectangle is what the text methods pass when no line had visible glyphs.
    if (!r.isNull()) {
        noteInk(r.minX(), r.minY(), r.maxX(), r.maxY());
    }
}

void GraphicsContext::noteFill() {
    if (tracksInk_) {
        double x0, y0, x1, y1;
        // These extents are in user space and ignore the clip, so the noted area can be larger
        // than what is actually painted, but not smaller because of clipping.
        cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
        noteInk(x0, y0, x1, y1);
    }
}

void GraphicsContext::noteStroke() {
    if (tracksInk_) {
        double x0, y0, x1, y1;
        // The extents depend on line width, cap and join, so applyStroke must have run before
        // this.
        cairo_stroke_extents(cr_, &x0, &y0, &x1, &y1);
        noteInk(x0, y0, x1, y1);
    }
}

GraphicsContext::~GraphicsContext() {
    cairo_destroy(cr_);
}

GraphicsContext* GraphicsContext::current() {
    return currentStack.empty() ? nullptr : currentStack.back();
}
void GraphicsContext::pushCurrent(GraphicsContext* ctx) {
    currentStack.push_back(ctx);
}
void GraphicsContext::popCurrent() {
    // A pop without a matching push is ignored.
    if (!currentStack.empty()) {
        currentStack.pop_back();
    }
}

void GraphicsContext::save() {
    // Saves Cairo's state only: matrix, clip, source and line settings. The members fill_,
    // stroke_, lineWidth_, lineCap_ and lineJoin_ are not brought back by restore.
    cairo_save(cr_);
}
void GraphicsContext::restore() {
    cairo_restore(cr_);
}
void GraphicsContext::translate(double dx, double dy) {
    concat(AffineTransform::translation(dx, dy));
}
void GraphicsContext::scale(double sx, double sy) {
    concat(AffineTransform::scale(sx, sy));
}
void GraphicsContext::rotate(double angle) {
    concat(AffineTransform::rotation(angle));
}

void GraphicsContext::concat(const AffineTransform& t) {
    if (!t.isInvertible() || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
        // Everything drawn through a flat transform is invisible; Cairo would instead fail the whole context.
        // An empty clip hides it until the next restore.
        cairo_new_path(cr_);
        cairo_rectangle(cr_, 0, 0, 0, 0);
        cairo_clip(cr_);
        return;
    }
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // The new transform is applied to points first and the existing matrix after it, so successive
    // calls nest from the outside in.
    cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Gives a scale only when the axes stay horizontal or vertical; any other angle or a flattened
// axis gives nothing. A quarter turn at scale 2 has a = 0, b = 2, c = -2 and d = 0, and yields 2
// by 2.
std::optional<Size> GraphicsContext::pixelsPerPoint() const {
    const AffineTransform m = transform();
    const bool upright = std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9;
    const bool quarter = std::abs(m.a) < 1e-9 && std::abs(m.d) < 1e-9;
    const Size scale{std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
    if (!(upright || quarter) || !(scale.width > 0) || !(scale.height > 0)) {
        return std::nullopt;
    }
    return scale;
}

void GraphicsContext::clipToRect(const Rect& rect) {
    // Drops any path under construction, as the other clip methods do. A clip only narrows the
    // existing one, and only restore widens it again.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr_);
}

void GraphicsContext::clipToRoundedRect(const Rect& rect, double radius) {
    cairo_new_path(cr_);
    roundedRectPath(cr_, rect, radius);
    cairo_clip(cr_);
}

void GraphicsContext::clipToPath(const BezierPath& path) {
    cairo_new_path(cr_);
    appendCairoPath(cr_, path);
    cairo_clip(cr_);
}

Rect GraphicsContext::clipBounds() const {
    double x0, y0, x1, y1;
    // Measured in current user space, so the same clip gives different numbers after a translate
    // or scale.
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void GraphicsContext::setSource(const Color& color) {
    if (const auto& image = color.patternImage()) {
        cairo_pattern_t* p = cairo_pattern_create_for_surface(image->cairoSurface());
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        // With an image scale of 2, user position 10 reads pattern pixel 20, so a 40-pixel tile
        // repeats every 20 points.
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, image->scale(), image->scale()); // user space -> pattern pixels
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr_, p);
        // cr_ holds its own reference to the pattern.
        cairo_pattern_destroy(p);
        return;
    }
    cairo_set_source_rgba(cr_, color.red(), color.green(), color.blue(), color.alpha());
}

void GraphicsContext::applyStroke(double width, LineCap cap, LineJoin join) {
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, cairoCap(cap));
    cairo_set_line_join(cr_, cairoJoin(join));
}

void GraphicsContext::moveToPoint(Point p) {
    cairo_move_to(cr_, p.x, p.y);
}
void GraphicsContext::addLineToPoint(Point p) {
    cairo_line_to(cr_, p.x, p.y);
}

void GraphicsContext::addQuadCurveToPoint(Point control, Point end) {
    BezierPath p;
    // The arguments swap places here: BezierPath takes the end point first. Going through
    // appendCairoPath keeps the conversion to a cubic in one place.
    p.addQuadCurveToPointControlPoint(end, control);
    appendCairoPath(cr_, p);
}

void GraphicsContext::addRect(const Rect& rect) {
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
}
void GraphicsContext::addPath(const BezierPath& path) {
    appendCairoPath(cr_, path);
}
void GraphicsContext::closePath() {
    cairo_close_path(cr_);
}

// Paints the path built with moveToPoint, addLineToPoint and the like. Methods that take a shape
// and a colour clear the current path before drawing, so they must not be called while one is
// being built.
void GraphicsContext::fillPath() {
    setSource(fill_);
    noteFill();
    cairo_fill(cr_);
}

void GraphicsContext::strokePath() {
    setSource(stroke_);
    applyStroke(lineWidth_, lineCap_, lineJoin_);
    noteStroke();
    cairo_stroke(cr_);
}

void GraphicsContext::fillRect(const Rect& rect, const Color& color) {
    // A clear colour returns before the current path or the ink bounds are touched.
    if (color.isClear()) {
        return;
    }
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
    setSource(color);
    noteFill();
    cairo_fill(cr_);
}

void GraphicsContext::strokeRect(const Rect& rect, const Color& color, double width) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
    setSource(color);
    applyStroke(width, LineCap::Butt, LineJoin::Miter);
    // The stroke is centred on the rectangle's edge, so a width of 2 reaches 1 point outside it;
    // the stroke extents include that outer half.
    noteStroke();
    cairo_stroke(cr_);
}

void GraphicsContext::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
    if (color.isClear()) {
        return;
    }
    cairo_new_path(cr_);
    roundedRectPath(cr_, rect, radius);
    setSource(color);
    noteFill();
    cairo_fill(cr_);
}

void GraphicsContext::strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width) {
    cairo_new_path(cr_);
    roundedRectPath(cr_, rect, radius);
    setSource(color);
    applyStroke(width, LineCap::Butt, LineJoin::Miter);
    noteStroke();
    cairo_stroke(cr_);
}

void GraphicsContext::fillEllipse(const Rect& rect, const Color& color) {
    fillPath(BezierPath::ovalInRect(rect), color);
}

void GraphicsContext::fillPath(const BezierPath& path, const Color& color) {
    cairo_new_path(cr_);
    appendCairoPath(cr_, path);
    setSource(color);
    noteFill();
    cairo_fill(cr_);
}

void GraphicsContext::strokePath(const BezierPath& path, const Color& color) {
    cairo_new_path(cr_);
    appendCairoPath(cr_, path);
    setSource(color);
    // The line settings come from the path itself, not from this context's lineWidth_, lineCap_
    // and lineJoin_.
    applyStroke(path.lineWidth(), path.lineCapStyle(), path.lineJoinStyle());
    noteStroke();
    cairo_stroke(cr_);
}

void GraphicsContext::drawLine(Point from, Point to, const Color& color, double width, LineCap cap) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    setSource(color);
    // With a single segment there is no corner, so the join has no effect. Round and square caps
    // extend the line by half its width at each end.
    applyStroke(width, cap, LineJoin::Round);
    noteStroke();
    cairo_stroke(cr_);
}

void GraphicsContext::clearRect(const Rect& rect) {
    cairo_save(cr_);
    // This operator erases inside the shape whatever the source colour is. The save and restore
    // keep it from affecting later drawing, and the area counts as ink because its pixels change.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
    noteFill();
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, ContentMode mode, double alpha) {
    if (alpha <= 0 || rect.isEmpty()) {
        return;
    }
    Rect dest = rectForContentMode(mode, rect.standardized(), image.size());
    noteInk(dest.minX(), dest.minY(), dest.maxX(), dest.maxY());
    const double s = image.scale();
    const double pw = image.pixelWidth();
    const double ph = image.pixelHeight();
    bool stretches = dest.size != image.size();
    // A picture without caps, or one drawn at its natural size, needs no splitting.
    if (!image.hasCaps() || !stretches) {
        drawRegion(cr_, image, 0, 0, pw, ph, dest, alpha);
        return;
    }
    // Nine parts: corners keep their size, edges stretch one way, the middle both ways. Caps wider than the
    // destination shrink in proportion.
    EdgeInsets caps = image.capInsets();
    // Caps of 10 and 10 in a destination 15 wide give fx = 0.75, so each becomes 7.5 and the
    // middle vanishes. The tiny minimum avoids dividing by zero when there are no caps on an axis,
    // and fx is then 1.
    double fx = std::min(1.0, dest.size.width / std::max(1e-9, caps.left + caps.right));
    double fy = std::min(1.0, dest.size.height / std::max(1e-9, caps.top + caps.bottom));
    double dl = caps.left * fx, dr = caps.right * fx, dt = caps.top * fy, db = caps.bottom * fy;
    // Source cuts are in pixels and destination cuts in points. For a 60-pixel picture at scale 2
    // with caps of 10 drawn 100 wide from 0, xs is 0, 20, 40, 60 and xd is 0, 10, 90, 100.
    double xs[4] = {0, caps.left * s, pw - caps.right * s, pw};
    double ys[4] = {0, caps.top * s, ph - caps.bottom * s, ph};
    double xd[4] = {dest.minX(), dest.minX() + dl, dest.maxX() - dr, dest.maxX()};
    double yd[4] = {dest.minY(), dest.minY() + dt, dest.maxY() - db, dest.maxY()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            drawRegion(cr_, image, xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row],
                       Rect(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]), alpha);
        }
    }
}

void GraphicsContext::drawImageAtPoint(const Image& image, Point p, double alpha) {
    drawImage(image, Rect(p, image.size()), ContentMode::ScaleToFill, alpha);
}

void GraphicsContext::drawImageTiled(const Image& image, const Rect& rect) {
    cairo_save(cr_);
    // A pattern is fixed to user space when it becomes the source, so moving the origin first
    // makes the tiling start at the rectangle's corner.
    cairo_translate(cr_, rect.minX(), rect.minY());
    // The shared_ptr built here points at image but owns nothing. That works because the colour
    // lasts only for this statement, and the pattern Cairo keeps holds its own reference to the
    // surface.
    fillRect(Rect(0, 0, rect.width(), rect.height()),
             Color::colorWithPatternImage(std::shared_ptr<const Image>(std::shared_ptr<void>(), &image)));
    cairo_restore(cr_);
}

namespace {

// Draws the first `lines` lines of layout into rect with alignment; returns the size drawn.
// ink collects the lines' ink rectangles (user space).
Size showLines(cairo_t* cr, PangoLayout* layout, const Rect& rect, TextAlignment alignment, int lines, bool clip,
               Rect& ink) {
    cairo_save(cr);
    if (clip) {
        // The clip cuts only the sides. It reaches one height above and below the rectangle, so
        // for y = 100 and height 20 it runs from 80 to 140, leaving tall glyphs and overhanging
        // lines whole.
        cairo_rectangle(cr, rect.minX(), rect.minY() - rect.height(), rect.width(), rect.height() * 3);
        cairo_clip(cr);
    }
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    double maxWidth = 0;
    double bottom = 0;
    int index = 0;
    do {
        if (index >= lines) {
            break;
        }
        PangoRectangle logical;
        // These extents place the line within the layout and supply the bottom edge. The ones read
        // below are relative to the line itself and supply its width and left offset.
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle lineLogical;
        pango_layout_line_get_extents(line, nullptr, &lineLogical);
        double width = static_cast<double>(lineLogical.width) / PANGO_SCALE;
        double x = rect.minX();
        if (alignment == TextAlignment::Center) {
            x += (rect.width() - width) / 2;
        } else if (alignment == TextAlignment::Right) {
            x += rect.width() - width;
        }
        // Removes any offset Pango gives the line's left edge, so the logical edge lands exactly
        // on x.
        x -= static_cast<double>(lineLogical.x) / PANGO_SCALE;
        double baseline = rect.minY() + static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        cairo_move_to(cr, x, baseline);
        pango_cairo_show_layout_line(cr, line);
        PangoRectangle lineInk;
        pango_layout_line_get_pixel_extents(line, &lineInk, nullptr);
        if (lineInk.width > 0 && lineInk.height > 0) {
            // Pixel extents are relative to the line's start on the baseline and rounded outward,
            // so the box contains the glyphs completely. Blank lines add nothing.
            ink = ink.unionWith(Rect(x + lineInk.x, baseline + lineInk.y, lineInk.width, lineInk.height));
        }
        maxWidth = std::max(maxWidth, width);
        // Overwritten by each drawn line, so the returned height ends at the last line shown, not
        // at the end of the layout.
        bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cairo_restore(cr);
    // The small subtraction keeps rounding noise from adding a whole point: 20.0000001 stays 20.
    return {std::ceil(maxWidth - 1e-6), std::ceil(bottom - 1e-6)};
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
           mode == LineBreakMode::MiddleTruncation;
}

} // namespace

Size GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                               TextAlignment alignment, LineBreakMode mode, int numberOfLines) {
    if (text.empty() || color.alpha() <= 0) {
        return {};
    }
    PangoTextMeasurer& measurer = drawingMeasurer();
    double lineH = measurer.lineHeight(font);
    int fit = 1;
    if (rect.height() > 0 && lineH > 0) {
        // A height of 50 with lines of 20 fits 2. The small addition keeps an exact multiple from
        // being rounded down a line, and at least one line is drawn however low the rectangle is.
        fit = std::max(1, static_cast<int>(std::floor(rect.height() / lineH + 1e-9)));
    }
    // Zero or a negative number means as many lines as fit; a positive one is still limited by the
    // height.
    int lines = numberOfLines > 0 ? std::min(numberOfLines, fit) : fit;
    // One clipped line is laid out unbounded so it is cut at the edge, not wrapped.
    bool oneClippedLine = lines == 1 && mode == LineBreakMode::Clip;
    // The line limit goes into the layout only for the truncating modes. For the others it is 0,
    // and showLines stops after the wanted number of lines.
    PangoLayout* layout =
        measurer.layout(text, font, oneClippedLine ? 0 : rect.width(), mode, truncates(mode) ? lines : 0);
    setSource(color);
    Rect ink = Rect::null();
    Size drawn = showLines(cr_, layout, rect, alignment, lines, mode == LineBreakMode::Clip, ink);
    noteInk(ink);
    return drawn;
}

Size GraphicsContext::drawTextAtPoint(const std::string& text, Point p, const Font& font, const Color& color) {
    if (text.empty()) {
        return {};
    }
    PangoTextMeasurer& measurer = drawingMeasurer();
    // Laid out without a width limit, so the text does not wrap; every line the layout has is
    // drawn.
    PangoLayout* layout = measurer.layout(text, font, 0, LineBreakMode::Clip, 0);
    setSource(color);
    Rect ink = Rect::null();
    // The rectangle has no size, which does no harm here: left alignment uses only its corner, and
    // clipping is off.
    Size drawn = showLines(cr_, layout, Rect(p.x, p.y, 0, 0), TextAlignment::Left, pango_layout_get_line_count(layout),
                           false, ink);
    noteInk(ink);
    return drawn;
}

Size GraphicsContext::drawRuns(const std::vector<TextRun>& runs, const Rect& rect, TextAlignment alignment,
                               int numberOfLines) {
    if (runs.empty()) {
        return {};
    }
    PangoTextMeasurer& measurer = drawingMeasurer();
    PangoLayout* layout = measurer.runsLayout(runs, rect.width(), numberOfLines);
    int lines = pango_layout_get_line_count(layout);
    // The limit was given to the layout as well, but the count is capped again so that no more
    // lines than asked for are drawn.
    if (numberOfLines > 0) {
        lines = std::min(lines, numberOfLines);
    }
    // Colour attributes inside the layout take precedence over the source, so black shows only for
    // glyphs without one.
    setSource(Color::blackColor());
    Rect ink = Rect::null();
    Size drawn = showLines(cr_, layout, rect, alignment, lines, false, ink);
    noteInk(ink);
    return drawn;
}

void GraphicsContext::beginTransparencyLayer() {
    // Drawing goes to a temporary surface until the matching endTransparencyLayer. Cairo also
    // saves its state here and restores it at the end, so clips and transforms made inside the
    // layer do not outlive it.
    cairo_push_group(cr_);
}

void GraphicsContext::endTransparencyLayer(double alpha) {
    cairo_pop_group_to_source(cr_);
    // The alpha applies to the finished layer as a whole. Two overlapping opaque black shapes at
    // 0.5 come out evenly half covered, where drawing each at 0.5 would make the overlap 0.75.
    cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0));
}

} // namespace ui
