#pragma once

// The drawing API of views' content, over a borrowed cairo_t (coordinates in points, y down). Made by the
// renderer for each view's drawing hook and by ImageContext. current() is the innermost context being
// drawn into on this thread (what a drawing hook or BezierPath::fill uses). Main thread only.

#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/TextMeasurer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace ui {

class Image;

class GraphicsContext {
public:
    explicit GraphicsContext(cairo_t* cr); // takes a reference to cr
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // Raw drawing cannot be followed by the ink below: after it the ink is unbounded.
    cairo_t* cairo() const {
        rawDrawing_ = true;
        return cr_;
    }

    // Where the drawing calls since the last take left ink, as a bounding box in device pixels (the clip not
    // applied); the renderer learns from it how far a view's content reaches. Null when nothing was drawn; a
    // box far larger than any surface after raw drawing.
    void setTracksInk(bool tracks) { tracksInk_ = tracks; }
    std::optional<Rect> takeInk();

    // The innermost context pushed on this thread, or null.
    static GraphicsContext* current();
    static void pushCurrent(GraphicsContext* ctx);
    static void popCurrent();

    void save();
    void restore();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double angle);
    void concat(const AffineTransform& t);
    AffineTransform transform() const; // user space to device space
    // Device pixels per point along user space's x and y when those axes lie on the device's (upright, or turned
    // by quarters as the landscape window is): what a picture drawn here is shown at, pixel for pixel. None for a
    // tilted or degenerate drawing.
    std::optional<Size> pixelsPerPoint() const;

    void clipToRect(const Rect& rect);
    void clipToRoundedRect(const Rect& rect, double radius);
    void clipToPath(const BezierPath& path);
    Rect clipBounds() const; // in user space

    // State for the path calls below.
    void setFillColor(const Color& color) { fill_ = color; }
    void setStrokeColor(const Color& color) { stroke_ = color; }
    void setLineWidth(double width) { lineWidth_ = width; }
    void setLineCap(LineCap cap) { lineCap_ = cap; }
    void setLineJoin(LineJoin join) { lineJoin_ = join; }
    const Color& fillColor() const { return fill_; }
    const Color& strokeColor() const { return stroke_; }
    double lineWidth() const { return lineWidth_; }

    void moveToPoint(Point p);
    void addLineToPoint(Point p);
    void addQuadCurveToPoint(Point control, Point end);
    void addRect(const Rect& rect);
    void addPath(const BezierPath& path);
    void closePath();
    void fillPath();   // fills and clears the current path
    void strokePath(); // strokes and clears the current path

    // Direct calls; a pattern colour tiles its image from the user-space origin.
    void fillRect(const Rect& rect, const Color& color);
    void fillRect(const Rect& rect) { fillRect(rect, fill_); }
    void strokeRect(const Rect& rect, const Color& color, double width); // the line centred on the edge
    void fillRoundedRect(const Rect& rect, double radius, const Color& color);
    void strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width);
    void fillEllipse(const Rect& rect, const Color& color);
    void fillPath(const BezierPath& path, const Color& color);
    void strokePath(const BezierPath& path, const Color& color); // the path's width, cap and join
    void drawLine(Point from, Point to, const Color& color, double width, LineCap cap = LineCap::Round);
    void clearRect(const Rect& rect); // to transparent

    // An image fitted into rect by mode; an image with caps stretches its middle when the mode scales
    // (scaleToFill) and keeps its caps. alpha multiplies.
    void drawImage(const Image& image, const Rect& rect, ContentMode mode = ContentMode::ScaleToFill,
                   double alpha = 1.0);
    void drawImageAtPoint(const Image& image, Point p, double alpha = 1.0); // at its own size
    void drawImageTiled(const Image& image, const Rect& rect);

    // Text laid out by the shared measurer (its Pango layouts, or a private Pango measurer when a fixed
    // one is installed) from rect's top, lines up to numberOfLines (0: as many as fit the rect's height,
    // at least one). Returns the size drawn.
    Size drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap,
                  int numberOfLines = 0);
    Size drawTextAtPoint(const std::string& text, Point p, const Font& font, const Color& color);
    Size drawRuns(const std::vector<TextRun>& runs, const Rect& rect, TextAlignment alignment = TextAlignment::Left,
                  int numberOfLines = 0);

    // Pictures drawn at another size than their pixels are resampled once and kept for later frames (keyed by
    // picture, region, device size and sub-pixel phase; bounded by bytes; a picture's entries go with it).
    struct ScaledImageCacheUse {
        std::size_t entries = 0;
        std::size_t bytes = 0;
    };
    static ScaledImageCacheUse scaledImageCacheUse();
    static void clearScaledImageCache();
    static constexpr std::size_t kScaledImageCacheBudget = std::size_t{48} << 20;

    // Group drawing whose result is composited with alpha (push_group + paint_with_alpha).
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

private:
    void setSource(const Color& color);
    void noteInk(double x0, double y0, double x1, double y1); // user space
    void noteInk(const Rect& r);
    void noteFill();
    void noteStroke();
    void applyStroke(double width, LineCap cap, LineJoin join);

    cairo_t* cr_ = nullptr;
    Color fill_ = Color::blackColor();
    Color stroke_ = Color::blackColor();
    double lineWidth_ = 1.0;
    LineCap lineCap_ = LineCap::Butt;
    LineJoin lineJoin_ = LineJoin::Miter;
    bool tracksInk_ = false;
    bool hasInk_ = false;
    double ink_[4] = {0, 0, 0, 0}; // device x0, y0, x1, y1
    mutable bool rawDrawing_ = false;
};

} // namespace ui
