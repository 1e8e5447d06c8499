/*
 * Builds images by drawing into an ImageContext or by computing pixels, and makes colours from
 * images or random numbers. The path functions all end in imageWithBezierPathColorBackgroundColor,
 * with a null pointer for a colour left out; the solid-colour ones end in imageWithColorSize of
 * ImageExtensions. A width or height that is not positive gives null instead of an image, so
 * callers must check the result.
 */
#include "Utility/ViewAdditions/ColorImages.h"

#include "Utility/ViewAdditions/ImageExtensions.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"

#include <cstdint>
#include <random>
#include <vector>

std::shared_ptr<ui::Image> clearImage() {
    // Every caller gets this same object, so a change made to it through one pointer would show
    // for all.
    static const std::shared_ptr<ui::Image> image = ui::Image::imageWithColor(ui::Color::clearColor(), {1, 1});
    return image;
}

std::shared_ptr<ui::Image> imageByResizingToSize(const ui::Image& image, ui::Size size) {
    if (size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    ui::ImageContext context(size);
    context.context().drawImage(image, ui::Rect(0, 0, size.width, size.height));
    return context.image();
}

std::shared_ptr<ui::Image> imageByFilledWithColor(const ui::Image& image, const ui::Color& color) {
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Only the top byte of the source pixel, its alpha, is read; the source's own colours
            // are dropped. It is scaled by the fill colour's alpha: 128 under a colour of alpha
            // 0.5 gives a = 128 / 255 * 0.5, about 0.251.
            const double a = static_cast<double>(image.pixelAt(x, y) >> 24) / 255.0 * color.alpha();
            // Colours are stored multiplied by alpha, and adding 0.5 makes the cast round. With a
            // at 0.251, a full red gives 64 in both the alpha and red bytes, so the pixel is
            // 0x40400000. Components must lie in 0 to 1, or a channel would spill into the next
            // byte.
            auto channel = [a](double c) { return static_cast<std::uint32_t>(c * a * 255.0 + 0.5); };
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                (static_cast<std::uint32_t>(a * 255.0 + 0.5) << 24) | (channel(color.red()) << 16) |
                (channel(color.green()) << 8) | channel(color.blue());
        }
    }
    // The rows are packed without padding, hence w * 4 bytes for each; the source's scale goes
    // along with its pixel size.
    return ui::Image::fromARGB32(w, h, w * 4, reinterpret_cast<const std::uint8_t*>(pixels.data()), image.scale());
}

std::shared_ptr<ui::Image> imageWithBezierPathColorBackgroundColor(const ui::BezierPath& path,
                                                                   const ui::Color* strokeColor,
                                                                   const ui::Color* fillColor) {
    const ui::Rect bounds = path.bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0) {
        return nullptr;
    }
    ui::ImageContext context(bounds.size);
    auto& ctx = context.context();
    if (fillColor) {
        ctx.setFillColor(*fillColor);
        ctx.addPath(path);
        ctx.fillPath();
    }
    // Stroking after the fill keeps the whole line width visible; the other way round, the fill
    // would cover the line's inner half.
    if (strokeColor) {
        ctx.setStrokeColor(*strokeColor);
        ctx.addPath(path);
        ctx.strokePath();
    }
    return context.image();
}

std::shared_ptr<ui::Image> imageWithStrokeColorFillColor(const ui::BezierPath& path, const ui::Color* strokeColor,
                                                         const ui::Color* fillColor) {
    return imageWithBezierPathColorBackgroundColor(path, strokeColor, fillColor);
}

std::shared_ptr<ui::Image> imageWithStrokeColor(const ui::BezierPath& path, const ui::Color& strokeColor) {
    return imageWithBezierPathColorBackgroundColor(path, &strokeColor, nullptr);
}

std::shared_ptr<ui::Image> imageWithFillColor(const ui::BezierPath& path, const ui::Color& fillColor) {
    return imageWithBezierPathColorBackgroundColor(path, nullptr, &fillColor);
}

std::shared_ptr<ui::Image> imageOfSize(const ui::Color& color, ui::Size size) {
    return imageWithColorSize(color, size);
}

std::shared_ptr<ui::Image> imageOfColor(const ui::Color& color) {
    return imageOfSize(color, {1, 1});
}

ui::Color patternColor(const std::shared_ptr<ui::Image>& image) {
    return ui::Color::colorWithPatternImage(image);
}

ui::Color patternColorNamed(const std::string& name) {
    return patternColor(ui::Image::imageNamed(name));
}

ui::Color randomColor() {
    // Each thread seeds its own engine once, so concurrent calls share no state and need no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    // The remainder runs from 0 to 100000, so the result is at least 0 and stays below 1: the
    // largest is about 0.99999.
    auto component = [] { return static_cast<double>(engine() % 100001u) / 100001.0; };
    // Separate locals fix the drawing order as red, green, blue; the order of evaluating
    // constructor arguments in parentheses is unspecified.
    const double r = component();
    const double g = component();
    const double b = component();
    return ui::Color(r, g, b, 1.0);
}
