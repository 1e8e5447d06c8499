/*
 * Draws copies of an image into fresh bitmap contexts and returns the bitmaps, leaving the source
 * untouched. The rotating functions share two steps: the size of the upright box that encloses the
 * turned image is computed first, then the image is drawn about the middle of a canvas. One stack
 * function rotates into separate bitmaps and composes them, the other rotates the drawing context
 * and needs a single bitmap. Rotation and stacking give nullptr when the box has no area.
 */
#include "Utility/ViewAdditions/ImageTransforms.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Screen.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// The absolute cosine and sine make the sign of the angle irrelevant, so -6 and 6 degrees need the
// same box. At 90 degrees a 100 x 50 image gives about 50 x 100.
ui::Size rotatedBox(ui::Size size, double radians) {
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    return {size.width * c + size.height * s, size.width * s + size.height * c};
}

// Moves the origin to `center` before rotating, then draws the image with its own middle on that
// origin, so it turns in place. Saving and restoring the state keeps one call's rotation out of
// the next, which imageStackTest2 needs for its three draws on one context.
void drawRotated(ui::GraphicsContext& ctx, const ui::Image& image, ui::Point center, double radians) {
    const ui::Size size = image.size();
    ctx.save();
    ctx.translate(center.x, center.y);
    ctx.rotate(radians);
    ctx.drawImage(image, ui::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
    ctx.restore();
}

double toRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

} // namespace

std::array<std::shared_ptr<ui::Image>, 2> splitImageIntoTwoParts(const ui::Image& image) {
    const ui::Size size = image.size();
    const double scale = ui::Screen::mainScreen()->scale();
    std::array<std::shared_ptr<ui::Image>, 2> halves;
    for (int i = 0; i < 2; ++i) {
        ui::ImageContext context(size, false, scale);
        // The clip has to be set before drawing. The whole image is drawn both times, so each half
        // stays at its original position: for a width of 100 the second keeps x 50 to 100.
        context.context().clipToRect(ui::Rect(i == 0 ? 0 : size.width / 2, 0, size.width / 2, size.height));
        context.context().drawImage(image, ui::Rect(0, 0, size.width, size.height));
        halves[static_cast<std::size_t>(i)] = context.image();
    }
    return halves;
}

std::shared_ptr<ui::Image> imageRotatedByDegrees(const ui::Image& image, double degrees) {
    const double radians = toRadians(degrees);
    const ui::Size box = rotatedBox(image.size(), radians);
    if (box.width <= 0 || box.height <= 0) {
        return nullptr;
    }
    ui::ImageContext context(box);
    drawRotated(context.context(), image, {box.width / 2, box.height / 2}, radians);
    return context.image();
}

std::shared_ptr<ui::Image> imageStackTest1(const ui::Image& image) {
    const auto a = imageRotatedByDegrees(image, -2);
    const auto b = imageRotatedByDegrees(image, -6);
    if (!a || !b) {
        return nullptr;
    }
    // The image's own size counts too, since a very thin image can be wider than its rotated
    // boxes: 200 x 2 turned by 2 degrees is about 199.95 wide.
    const ui::Size canvas{std::max({a->size().width, b->size().width, image.size().width}),
                          std::max({a->size().height, b->size().height, image.size().height})};
    ui::ImageContext context(canvas);
    // Later layers cover earlier ones, so the unrotated image ends on top.
    for (const ui::Image* layer : std::initializer_list<const ui::Image*>{a.get(), b.get(), &image}) {
        const ui::Size s = layer->size();
        context.context().drawImage(
            *layer, ui::Rect((canvas.width - s.width) / 2, (canvas.height - s.height) / 2, s.width, s.height));
    }
    return context.image();
}

std::shared_ptr<ui::Image> imageStackTest2(const ui::Image& image) {
    const ui::Size a = rotatedBox(image.size(), toRadians(-2));
    const ui::Size b = rotatedBox(image.size(), toRadians(-6));
    const ui::Size canvas{std::max(a.width, b.width), std::max(a.height, b.height)};
    if (canvas.width <= 0 || canvas.height <= 0) {
        return nullptr;
    }
    ui::ImageContext context(canvas);
    const ui::Point center{canvas.width / 2, canvas.height / 2};
    drawRotated(context.context(), image, center, toRadians(-2));
    drawRotated(context.context(), image, center, toRadians(-6));
    drawRotated(context.context(), image, center, 0);
    return context.image();
}

std::shared_ptr<ui::Image> makeTextImageAddedStringSubTextRect(const std::shared_ptr<ui::Image>& image,
                                                               const std::string* text, const ui::Rect& rect) {
    if (!image) {
        return image;
    }
    const ui::Size size = image->size();
    // Touching the edge counts as inside: in a 100 x 100 image a rect at 60, 60 of 40 x 40 passes,
    // while one at 61, 60 returns the original image.
    const bool inside = rect.origin.x >= 0 && rect.origin.y >= 0 && rect.origin.x + rect.size.width <= size.width &&
                        rect.origin.y + rect.size.height <= size.height;
    if (!text || !inside) {
        return image;
    }
    ui::ImageContext context(size, false, image->scale());
    auto& ctx = context.context();
    ctx.drawImage(*image, ui::Rect(0, 0, size.width, size.height));
    ctx.setFillColor(ui::Color::redColor());
    ctx.setStrokeColor(ui::Color::redColor());
    // The path is built again for each pass, so the stroke doesn't rely on it surviving the fill.
    for (bool fill : {true, false}) {
        ctx.moveToPoint({rect.origin.x, rect.origin.y});
        ctx.addLineToPoint({rect.origin.x, rect.size.height});
        ctx.addLineToPoint({rect.size.width, rect.origin.y});
        ctx.closePath();
        if (fill) {
            ctx.fillPath();
        } else {
            ctx.strokePath();
        }
    }
    ctx.save();
    ctx.clipToRect(rect);
    ctx.drawText(*text, rect, ui::Font::systemFont(20), ui::Color::whiteColor());
    ctx.restore();
    return context.image();
}
