#pragma once

// An immutable bitmap: premultiplied ARGB32 in native byte order (Cairo's format; the same bytes as SDL's
// ARGB8888), a scale (2 for "@2x" artwork) and optional stretch caps. Images are shared and never change
// after creation, so any thread may read them; imageNamed and its cache are for the main thread (it is
// locked, so a worker decoding downloads is safe too).

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Image {
public:
    // Artwork from the resources' images folder: "name", "name.png" or "name.jpg"; "name@2x.png" is preferred
    // (scale 2), then "name.svg" (our own drawings at kArtworkScale: the picture rendered at build time,
    // <artworkFolder>/name.art, when it is no older than the drawing, else the drawing rendered now). A name
    // without artwork answers a neutral placeholder whose size (points) comes from resources/images/sizes (a
    // debug log line says so); an unknown name gets a 1 x 1 placeholder. Never null for a non-empty name; cached
    // by name.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // The screen's scale, at which drawn artwork is rendered.
    static constexpr double kArtworkScale = 2.0;
    // An SVG file rendered at scale: its width and height are the image's size in points. Null when missing,
    // unreadable or over the pixel budget.
    static std::shared_ptr<Image> imageWithSVGFile(const std::string& path, double scale = kArtworkScale);
    // PNG or JPEG file; "@2x" in the file name gives scale 2. Null when missing or undecodable.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // Pictures declaring more pixels than this (four screens at scale 2) are refused from their header, before any
    // buffer is made: a few bytes must not cost gigabytes.
    static constexpr std::uint64_t kMaxDecodedPixels = 4ull * 2048 * 1536;
    // PNG or JPEG bytes; null when undecodable or over the pixel budget.
    static std::shared_ptr<Image> imageWithData(std::span<const std::uint8_t> bytes, double scale = 1.0);
    static std::shared_ptr<Image> imageWithData(const std::string& bytes, double scale = 1.0);
    // A plain colour of size (points, scale 1).
    static std::shared_ptr<Image> imageWithColor(const Color& color, Size size = {1, 1});
    // Packed RGB24 rows (stride bytes apart), as decoded video frames come.
    static std::shared_ptr<Image> fromRGB24(int width, int height, int stride, const std::uint8_t* bytes);
    // Premultiplied ARGB32 rows; the bytes are copied.
    static std::shared_ptr<Image> fromARGB32(int width, int height, int stride, const std::uint8_t* bytes,
                                             double scale = 1.0);
    // A neutral box of size points (what missing artwork draws).
    static std::shared_ptr<Image> placeholder(Size size, const std::string& name = {});

    // Where imageNamed looks: $QIRO_RESOURCES/images, else the bundle's resources. Empty: not found.
    static std::string imagesFolder();
    // Where the drawings rendered at build time are kept: $QIRO_ARTWORK when set (empty: none), else the
    // resources' "artwork" folder when there is one (an installed app), else the build tree's. Empty: none.
    static std::string artworkFolder();
    // A drawing as the build keeps it: the premultiplied pixels as they are, bit for bit, rows as runs of one
    // colour and literal pixels (quick to read back for flat drawings), with the size, scale and a checksum.
    std::vector<std::uint8_t> artworkData() const;
    bool writeArtwork(const std::string& path) const;
    // Null when missing, truncated, damaged or not written by writeArtwork.
    static std::shared_ptr<Image> imageWithArtworkFile(const std::string& path);
    // The placeholder size table, "name width height" per line; cleared names are reloaded on next use, and a name
    // the table lacks is logged again.
    static void reloadSizeTable();

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const; // points: pixels / scale
    double scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    int stride() const;
    const std::uint8_t* pixels() const;
    std::uint32_t pixelAt(int x, int y) const; // premultiplied ARGB32; 0 outside
    const std::string& name() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }

    // Caps: the middle stretches, the caps keep their size. stretchableImage stretches the one column after
    // the left cap (right cap = width - left - 1) and the one row after the top cap; a zero cap stretches
    // that whole direction.
    std::shared_ptr<Image> stretchableImage(double leftCapWidth, double topCapHeight) const;
    std::shared_ptr<Image> resizableImage(const EdgeInsets& capInsets) const;
    const EdgeInsets& capInsets() const { return caps_; }
    bool hasCaps() const;
    double leftCapWidth() const { return caps_.left; }
    double topCapHeight() const { return caps_.top; }

    // The region rect (points) of this image; null when the rect misses it.
    std::shared_ptr<Image> cropped(const Rect& rect) const;
    // A Gaussian blur whose standard deviation is radius pixels; same size (edges extend).
    std::shared_ptr<Image> gaussianBlur(double radius) const;

    // PNG file bytes (straight alpha); empty on failure.
    std::vector<std::uint8_t> pngData() const;
    bool writePNG(const std::string& path) const;
    // JPEG bytes of the opaque composite over black; quality 0-1.
    std::vector<std::uint8_t> jpegData(double quality) const;

    // For the drawing code: the Cairo surface over the pixels (owned by the image; do not modify).
    cairo_surface_t* cairoSurface() const { return surface_; }

private:
    Image(cairo_surface_t* surface, double scale);
    std::shared_ptr<Image> withCaps(const EdgeInsets& caps) const;

    cairo_surface_t* surface_ = nullptr; // owns one reference
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
    EdgeInsets caps_;
    std::string name_;
    bool placeholder_ = false;
};

} // namespace ui
